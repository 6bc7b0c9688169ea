// Starting a market check: preconditions and their messages, the profiles to check, the
// progress dialog, and the run record, made last so a failure on the way leaves no
// half-made run behind.
#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "marktpruefung/zeittext.h"
#include "markttraining/rezepte.h"
#include "picker/artikeldialog.h"
#include "sprache/sprache.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace marktpruefung {

using sprache::t;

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

    // The continuation question comes here, before anything of the run exists; the dialog
    // and this object are checked again after it.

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
    _marktcheck_token = token;
    _marktcheck = std::move(lauf);

    fortschritt->show();
    if (_dialog.btn_profile_pruefen) _dialog.btn_profile_pruefen->setEnabled(false);
    if (_dialog.btn_profil_neu) _dialog.btn_profil_neu->setEnabled(false);
    _marktcheck_fundknopf_aktualisieren(*_marktcheck);
    _melden(t("Marktprüfung gestartet: {zahl} gespeicherte Profile werden nacheinander geprüft …",
              {{u"zahl", QString::number(profile.size())}}));
    _marktcheck_naechstes(token);
}

}  // namespace marktpruefung
