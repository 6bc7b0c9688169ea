// Adopting the chosen market once a new reading has confirmed it: a saved profile is
// assigned; a market of the market-list pass turns the run's temporary profile, whose
// browser state holds exactly that market, into a lasting profile named after shop and
// market. Assigning selects the profile in the article dialog and, for an article stored
// with the address the check read, writes it into the article at once.
#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/wert.h"
#include "markttraining/rezepte.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace marktpruefung {

using sprache::t;

namespace {

const QString SCHULUNG_PRAEFIX = QStringLiteral("Schulung \u2013 ");
const QString SCHULUNG_ORDNER = QStringLiteral("browser_schulung");

QString text_von(const basis::Json& fund, const char* schluessel) {
    if (!fund.is_object()) return {};
    const auto it = fund.find(schluessel);
    if (it == fund.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

void Marktpruefung::_marktcheck_auto_final_speichern(int token) {
    if (!_marktcheck || _marktcheck->token != token) return;
    if (_marktcheck->phase != QStringLiteral("auto_final_sichern")) return;
    Marktlauf& lauf = *_marktcheck;
    lauf.phase = QStringLiteral("zuordnung_sichern");
    // Every step still pending for the chosen market's page load is dropped from here on.
    lauf.auto_kennung += 1;
    if (lauf.dialog) lauf.dialog->setAbbruchErlaubt(false);
    const basis::Json fund = lauf.final_auswahl.value_or(basis::Json::object());
    QPointer<Marktpruefung> selbst(this);
    const bool uebernommen = _marktcheck_auto_fund_uebernehmen(lauf, fund);
    // The adoption may have asked in a box of its own.
    if (!selbst || !_marktcheck || _marktcheck->token != token) return;
    _marktcheck->ausgewaehlter_markt = uebernommen ? text_von(fund, "markt") : QString();
    _marktcheck->ergebnis_bearbeitet = true;
    _marktcheck->final_auswahl.reset();
    _marktcheck_beenden(false);
}

bool Marktpruefung::_marktcheck_auto_fund_uebernehmen(Marktlauf& lauf, const basis::Json& fund) {
    const QString temp = lauf.temp_profil;
    if (fund.is_object() && !fund.empty()) {
        const auto vorhanden = fund.find("vorhanden");
        if (vorhanden != fund.end() && basis::json_wahr(*vorhanden)) {
            QString profil = text_von(fund, "profil");
            if (profil.isEmpty()) profil = text_von(fund, "markt");
            lauf.auswahl_vorhandenes_profil = true;
            // The temporary profile stays; the end of the check removes it.
            return _marktcheck_profil_zuweisen(profil, lauf);
        }
    }
    if (!fund.is_object() || fund.empty() || temp.isEmpty() || !_dialog.db) return false;
    db::Datenbank& datenbank = *_dialog.db;

    const QString markt = text_von(fund, "markt");
    const QString name = markttraining::freier_profilname(
        markttraining::profilname(db::domain_von(lauf.adresse), markt), datenbank.profilnamen(true), 80);

    std::optional<db::Zeile> zeile;
    for (const db::Zeile& profil : datenbank.profile(true))
        if (db::als_text(profil[u"name"]) == temp) {
            zeile = profil;
            break;
        }
    // Only an unused internal training copy becomes a lasting profile; rows, article rows,
    // registry and folder map move together.
    const bool brauchbar = zeile && db::als_ganz((*zeile)[u"artikel"]).value_or(0) == 0 &&
                           temp.startsWith(SCHULUNG_PRAEFIX) &&
                           db::als_text((*zeile)[u"ordner"]).startsWith(SCHULUNG_ORDNER) &&
                           browser::profil_umbenennen(datenbank, temp, name);
    if (!brauchbar) {
        lauf.zuordnungsfehler = t("Die geprüfte temporäre Sitzung konnte nicht als Marktprofil übernommen werden.");
        rueckfrage::warnung(&_dialog, t("Profil nicht angelegt"), lauf.zuordnungsfehler);
        return false;
    }
    lauf.temp_profil.clear();
    datenbank.profil_notiz_setzen(name, t("Bei der Artikelsuche bestätigt: {markt}", {{u"markt", markt}}));
    if (_dialog.feld_profil) _dialog.feld_profil->addItem(name, name);
    _marktcheck_profil_zuweisen(name, lauf);
    _melden(lauf.zuordnung_gespeichert
                ? t("Geprüfte Browsersitzung und Marktzuordnung sind gespeichert: {name}.", {{u"name", name}})
                : t("Gefundenes Marktprofil angelegt und im Artikel ausgewählt: {name}. Den Artikel anschließend "
                    "speichern.",
                    {{u"name", name}}),
            QStringLiteral("gut"));
    return true;
}

bool Marktpruefung::_marktcheck_profil_zuweisen(const QString& profil, Marktlauf& lauf) {
    QComboBox* box = _dialog.feld_profil;
    const int stelle = box ? box->findData(profil) : -1;
    if (stelle < 0) return false;
    {
        // The box's own change handler must not run here: the switch is applied once below.
        const QSignalBlocker sperre(box);
        box->setCurrentIndex(stelle);
    }
    // Values read in another market no longer apply.
    if (_dialog.felder.is_array())
        for (basis::Json& feld : _dialog.felder)
            if (feld.is_object()) feld["wert"] = "";
    _dialog.tabelle_fuellen();
    _dialog._profil_gewechselt();
    lauf.ausgewaehlter_markt = profil;

    if (!_dialog.artikel_id || !_dialog.db) return true;
    const std::optional<db::Zeile> zeile = _dialog.db->artikel(*_dialog.artikel_id);
    if (!zeile || basis::trimmen(db::als_text((*zeile)[u"url"])) != basis::trimmen(lauf.adresse)) return true;
    _dialog.db->artikel_aktualisieren(*_dialog.artikel_id, {{QStringLiteral("browserprofil"), profil}});
    lauf.zuordnung_gespeichert = true;
    if (_dialog.btn_abbruch) {
        _dialog.btn_abbruch->setText(t("Schließen"));
        _dialog.btn_abbruch->setToolTip(t("Die Marktzuordnung ist bereits gespeichert. Schließen nimmt sie nicht "
                                          "zurück; weitere ungespeicherte Artikeländerungen werden verworfen."));
    }
    emit _dialog.marktZugeordnet(int(*_dialog.artikel_id));
    return true;
}

}  // namespace marktpruefung
