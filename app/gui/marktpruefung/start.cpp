// Starting a market check: preconditions and their messages, the profiles to check, the
// progress dialog, and the run record, made last so a failure on the way leaves no
// half-made run behind.
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "marktpruefung/eintraege.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/fortsetzung.h"
#include "marktpruefung/marktpruefung.h"
#include "marktpruefung/zeittext.h"
#include "markttraining/rezepte.h"
#include "picker/artikeldialog.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace marktpruefung {

using sprache::t;
using sprache::t_n;

namespace {

// A stored whole number; anything else counts as 0 (the store has checked the index).
qint64 ganzzahl(const basis::Json& satz, const char* schluessel) {
    const auto it = satz.find(schluessel);
    if (it == satz.end()) return 0;
    if (it->is_number_integer()) return it->get<qint64>();
    if (it->is_number_float()) return qint64(it->get<double>());
    return 0;
}

}  // namespace

Marktpruefung::Marktpruefung(picker::ArtikelDialog& dialog) : QObject(&dialog), _dialog(dialog) {}

bool Marktpruefung::zuordnung_laeuft() const {
    if (!_marktcheck) return false;
    if (_marktcheck->final_auswahl && basis::json_wahr(*_marktcheck->final_auswahl)) return true;
    return _marktcheck->phase == QStringLiteral("zuordnung_sichern");
}

void Marktpruefung::_melden(const QString& text, const QString& art) { _dialog._melden(text, art); }

QString Marktpruefung::_zeittext(int erledigt, int gesamt) const {
    return marktcheck_zeittext(_marktcheck ? &*_marktcheck : nullptr, erledigt, gesamt);
}

void Marktpruefung::_profile_pruefen() {
    // A second click while a run goes on ends it as cancelled and starts nothing.
    if (_marktcheck) {
        _marktcheck_beenden(true);
        return;
    }
    if (!_dialog.db) return;
    const QString text = _dialog.feld_url ? basis::trimmen(_dialog.feld_url->text()) : QString();
    if (text.isEmpty()) {
        _melden(t("Bitte zuerst die Produktadresse eintragen."), QStringLiteral("warnung"));
        if (_dialog.feld_url) _dialog.feld_url->setFocus();
        return;
    }
    // The scheme is tested in any letter case; an address of another scheme is refused
    // instead of being made "https://ftp://…".
    const QString adresse = basis::adresse_ergaenzen(text);
    if (!basis::ist_web_adresse(adresse)) {
        _melden(t("Die Adresse „{adresse}“ wird nicht geöffnet: Geladen werden nur http- und https-Adressen.",
                  {{u"adresse", adresse}}),
                QStringLiteral("warnung"));
        return;
    }
    const QStringList profile = _passende_marktprofile(adresse);
    if (profile.isEmpty()) {
        _melden(t("Für diesen Händler ist noch kein Marktprofil vorhanden."), QStringLiteral("warnung"));
        return;
    }
    const QString domain = db::domain_von(adresse);
    const basis::Json rezept =
        domain.isEmpty() ? basis::Json::object() : markttraining::rezept_fuer(*_dialog.db, domain);
    QString aktuell = _dialog.feld_profil ? _dialog.feld_profil->currentData().toString() : QString();
    if (aktuell.isEmpty()) aktuell = QStringLiteral("Standard");

    // An interrupted run of this article at this address may go on at its first open market.
    // The question is asked before anything of the run exists; the dialog and this object
    // are checked again after it.
    std::optional<basis::Json> gespeichert =
        marktcheck_fortsetzung_laden(*_dialog.db, _dialog.artikel_id, adresse);
    if (gespeichert) {
        const qint64 erledigt = ganzzahl(*gespeichert, "auto_index");
        const auto maerkte = gespeichert->find("auto_maerkte");
        const qsizetype gesamt = maerkte != gespeichert->end() && maerkte->is_array() ? qsizetype(maerkte->size()) : 0;
        QPointer<Marktpruefung> selbst(this);
        const QMessageBox::StandardButton antwort = rueckfrage::frage(
            &_dialog, t("Unvollständige Marktprüfung fortsetzen?"),
            t("Für diesen Artikel ist eine unterbrochene Marktprüfung gespeichert ({erledigt} von {gesamt} "
              "Dropdown-Märkten).\n\nSoll Kelvaro beim nächsten noch offenen Markt fortfahren?",
              {{u"erledigt", basis::ganz_anzeige(erledigt)}, {u"gesamt", basis::ganz_anzeige(gesamt)}}),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // A run started from inside the box's event loop keeps the field.
        if (!selbst || !_dialog.db || _marktcheck) return;
        if (antwort != QMessageBox::Yes) {
            marktcheck_fortsetzung_loeschen(*_dialog.db);
            gespeichert.reset();
        }
    }

    const int token = _marktcheck_token + 1;
    QPointer<MarktPruefDialog> fortschritt =
        new MarktPruefDialog(t("Marktprüfung wird vorbereitet …"), 0, int(profile.size()), &_dialog);
    fortschritt->setValue(0);
    connect(fortschritt, &MarktPruefDialog::canceled, this,
            basis::geschuetzt_ohne_argumente("Marktpruefung.abbrechen", [this] { _marktcheck_beenden(true); }));
    QPointer<QPushButton> fundknopf = fortschritt->fundknopf;
    if (fundknopf) {
        fundknopf->setToolTip(
            t("Beendet die restliche Prüfung und öffnet sofort den Vergleich der bereits gefundenen Märkte."));
        connect(fundknopf, &QPushButton::clicked, this,
                basis::geschuetzt_ohne_argumente("Marktpruefung.funde_jetzt_waehlen",
                                                 [this] { _marktcheck_funde_jetzt_waehlen(); }));
    }

    // Everything that may fail is done: the record is made in one piece.
    Marktlauf lauf;
    lauf.token = token;
    lauf.adresse = adresse;
    lauf.profile = profile;
    lauf.rezept = rezept.is_object() ? rezept : basis::Json::object();
    lauf.basisprofil = profile.contains(aktuell) ? aktuell : profile.first();
    lauf.gestartet = double(basis::monoton_ms()) / 1000.0;
    lauf.fundknopf = fundknopf;
    lauf.dialog = fortschritt;
    if (gespeichert) {
        const basis::Json& satz = *gespeichert;
        const auto liste = [&satz](const char* schluessel) {
            const auto it = satz.find(schluessel);
            return it != satz.end() ? eintraege_aus_json(*it) : QList<Eintrag>();
        };
        lauf.treffer = liste("treffer");
        lauf.nicht_verfuegbar = liste("nicht_verfuegbar");
        lauf.fehler = liste("fehler");
        const auto maerkte = satz.find("auto_maerkte");
        if (maerkte != satz.end() && maerkte->is_array())
            for (const basis::Json& markt : *maerkte)
                if (markt.is_string()) lauf.auto_maerkte << QString::fromStdString(markt.get<std::string>());
        const auto auto_treffer = satz.find("auto_treffer");
        if (auto_treffer != satz.end() && auto_treffer->is_array())
            for (const basis::Json& fund : *auto_treffer)
                if (fund.is_object()) lauf.auto_treffer.push_back(fund);
        lauf.auto_nicht_verfuegbar = liste("auto_nicht_verfuegbar");
        lauf.auto_fehler = liste("auto_fehler");
        lauf.auto_index = int(ganzzahl(satz, "auto_index"));
        lauf.auto_scan_gestartet = true;
        lauf.fortgesetzt = true;
        fortschritt->setMaximum(int(profile.size() + lauf.auto_maerkte.size()));
        fortschritt->setValue(int(profile.size()) + lauf.auto_index);
    }
    _marktcheck_token = token;
    _marktcheck = std::move(lauf);

    fortschritt->show();
    if (_dialog.btn_profile_pruefen) _dialog.btn_profile_pruefen->setEnabled(false);
    if (_dialog.btn_profil_neu) _dialog.btn_profil_neu->setEnabled(false);
    _marktcheck_fundknopf_aktualisieren(*_marktcheck);
    _marktcheck_beginnen(token);
}

void Marktpruefung::_marktcheck_beginnen(int token) {
    _marktcheck->begonnen = true;
    if (_marktcheck->fortgesetzt) {
        _melden(t("Unterbrochene Marktprüfung wird beim nächsten offenen Dropdown-Markt fortgesetzt …"));
        _marktcheck_fortsetzung_starten(token);
        return;
    }
    _melden(t_n("Marktprüfung gestartet: {n} gespeichertes Profil wird geprüft …",
                "Marktprüfung gestartet: {n} gespeicherte Profile werden nacheinander geprüft …", _marktcheck->profile.size()));
    _marktcheck_naechstes(token);
}

}  // namespace marktpruefung
