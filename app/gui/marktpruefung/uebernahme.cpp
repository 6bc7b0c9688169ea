// The market chosen at the end of a check is not taken on the strength of the earlier
// reading: it is set again in a fresh hidden page (its saved profile, or the run's temporary
// profile) and read again; only a confirmed reading adopts it. Also the removal of the run's
// temporary profile when the check really ends.
#include "basis/fehler.h"
#include "basis/json.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "browser/verwerfen.h"
#include "db/datenbank.h"
#include "kontoschutz/kontoschutz.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"
#include "sprache/sprache.h"
#include "webjs/ruhe.h"

#include <QPointer>
#include <QPushButton>
#include <QWebEnginePage>

namespace marktpruefung {

using sprache::t;

namespace {

QString text_von(const basis::Json& fund, const char* schluessel) {
    if (!fund.is_object()) return {};
    const auto it = fund.find(schluessel);
    if (it == fund.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

bool wahr_in(const basis::Json& fund, const char* schluessel) {
    if (!fund.is_object()) return false;
    const auto it = fund.find(schluessel);
    return it != fund.end() && basis::json_wahr(*it);
}

}  // namespace

bool Marktpruefung::_marktcheck_auto_auswahl_starten(Marktlauf& lauf, const basis::Json& fund) {
    if (!fund.is_object() || fund.empty()) return false;
    const bool vorhanden = wahr_in(fund, "vorhanden");
    if (!vorhanden && lauf.temp_profil.isEmpty()) return false;
    // Paused retailer: no load could start, so no time-out would ever end the take-over. The
    // caller's end goes on instead (report, clean-up, the dialog free again).
    const auto [rest, sperrgrund] = kontoschutz::instanz().blockierung(lauf.adresse);
    if (rest != 0) {
        const QString grund = t("Kontoschutz: Händlerprüfung lokal pausiert – {grund}",
                                {{u"grund", sperrgrund.isEmpty() ? t("Sicherheitsseite erkannt") : sperrgrund}});
        lauf.fehler.append({t("Kontoschutz"), grund});
        _marktcheck_auswahl_gescheitert(lauf, grund);
        return false;
    }

    _marktcheck_seite_entsorgen(lauf);
    QString profil = lauf.temp_profil;
    if (vorhanden) {
        profil = text_von(fund, "profil");
        if (profil.isEmpty()) profil = text_von(fund, "markt");
    }
    QWebEnginePage* seite = browser::neue_seite(&_dialog, profil, false);
    // Its readings wait for the page's own requests to end (webjs/ruhe.h).
    webjs::ruhe_einrichten(seite);
    lauf.seite = seite;
    lauf.ansicht = _marktcheck_renderansicht(seite);
    seite->setVisible(true);
    const int token = lauf.token;
    QPointer<QWebEnginePage> page(seite);
    connect(seite, &QWebEnginePage::loadFinished, this,
            basis::geschuetzt_als("Marktpruefung.auswahl_geladen", [this, token, page](bool erfolg) {
                _marktcheck_auto_seite_geladen(token, page, erfolg);
            }));

    lauf.final_auswahl = fund;
    lauf.auto_ziel = text_von(fund, "markt");
    lauf.auto_modus = false;
    lauf.bestes = basis::Json::object();
    lauf.fester_preis.clear();
    lauf.artikelpreis.clear();
    lauf.preisnachweis.clear();
    lauf.preis_kandidat.reset();
    lauf.auto_artikel_neu_geladen = false;
    lauf.phase = vorhanden ? QStringLiteral("final_profil_laden") : QStringLiteral("auto_laden");
    lauf.auto_kennung += 1;
    const int kennung = lauf.auto_kennung;

    if (lauf.dialog) {
        lauf.dialog->setAbbruchErlaubt(false);
        lauf.dialog->setLabelText(t("Gewählter Markt wird sicher erneut eingestellt und erst danach übernommen …\n{markt}",
                                    {{u"markt", lauf.auto_ziel}}));
        if (lauf.fundknopf) lauf.fundknopf->setVisible(false);
        lauf.dialog->show();
    }
    // The time-out reads the run's token when it fires; page and step counter are its own.
    return _marktcheck_geschuetzt_laden(token, seite, lauf.adresse, [this, page, kennung] {
        _marktcheck_auto_timeout(_marktcheck ? _marktcheck->token : 0, page, kennung);
    });
}

void Marktpruefung::_marktcheck_temp_profil_aufraeumen(Marktlauf* lauf) {
    const QString name = lauf ? lauf->temp_profil : QString();
    if (lauf) lauf->temp_profil.clear();
    if (name.isEmpty()) return;
    // Only an internal training copy is ever discarded; the folder goes once the engine let go.
    browser::profil_verwerfen(name, true);
    if (!_dialog.db) return;
    if (_dialog.db->profilnamen(true).contains(name)) _dialog.db->profil_loeschen(name);
    browser::ordnerzuordnung_aus(*_dialog.db);
}

}  // namespace marktpruefung
