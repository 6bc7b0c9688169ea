// The start of the market-list pass: the article page opened off-screen in a temporary copy
// of the run's base profile, so switching markets there never touches a saved profile.
#include "basis/fehler.h"
#include "browser/kopieren.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "browser/verwerfen.h"
#include "db/datenbank.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "markttraining/rezepte.h"
#include "picker/artikeldialog.h"
#include "sprache/sprache.h"
#include "webjs/ruhe.h"

#include <QPointer>
#include <QWebEnginePage>

namespace marktpruefung {

using sprache::t;

namespace {

// The name the failure list gives the automatic market list, in the interface language.
QString liste_name() { return t("Automatische Marktliste"); }
// The "Schulung – " start gives the profile a training folder: the ordinary profile lists
// leave it out, and only such a folder may be discarded with the training safeguard.
const QString TEMP_NAME = QStringLiteral("Schulung \u2013 Artikelsuche");

}  // namespace

bool Marktpruefung::_marktcheck_temp_profil_anlegen(Marktlauf& lauf) {
    db::Datenbank* datenbank = _dialog.db;
    // A run starts only with a database; without one there is nothing to make a profile in.
    if (!datenbank) return false;
    const QString name = markttraining::freier_profilname(TEMP_NAME, datenbank->profilnamen(true));
    // Row, registry and folder map agree before the engine sees the new name.
    const auto [angelegt, meldung] =
        browser::profil_anlegen(*datenbank, name, t("Temporäre Marktsuche für einen Artikel"));
    if (!angelegt) {
        lauf.fehler.append({liste_name(), meldung});
        return false;
    }

    const QString quelle = lauf.basisprofil.isEmpty() ? browser::STANDARD : lauf.basisprofil;
    // The copy waits in nested event loops, during which the run may end and the dialog
    // go: the record is found again by its token afterwards.
    const bool ist_lauf = _marktcheck && &*_marktcheck == &lauf;
    const int token = lauf.token;
    QPointer<Marktpruefung> selbst(this);
    std::pair<bool, QString> kopie{false, QString()};
    try {
        kopie = browser::profilzustand_kopieren(quelle, name);
    } catch (const std::exception& e) {
        // A folder or profile object that cannot be made is a failed copy like any other.
        kopie = {false, basis::fehlertext(e)};
    }
    // The dialog (and this object with `lauf`) may be gone: from here on only locals, until
    // `selbst` says otherwise.
    const bool lauf_da = selbst && (!ist_lauf || (_marktcheck && _marktcheck->token == token));
    if (kopie.first && lauf_da) {
        lauf.temp_profil = name;
        return true;
    }
    // Nothing of the copy may stay: its storage (only ever a training folder), its row, then
    // the folder map without it. The database belongs to the main window and outlives the
    // dialog.
    browser::profil_verwerfen(name, true);
    datenbank->profil_loeschen(name);
    browser::ordnerzuordnung_aus(*datenbank);
    if (lauf_da)
        lauf.fehler.append({liste_name(), kopie.second.isEmpty() ? t("Die bisherige Sitzung konnte nicht übernommen werden.")
                                                          : kopie.second});
    return false;
}

void Marktpruefung::_marktcheck_marktliste_starten(int token) {
    if (!_marktcheck || _marktcheck->token != token) return;
    // First, so that a start that fails is not tried again in this run.
    _marktcheck->auto_scan_gestartet = true;
    QPointer<Marktpruefung> selbst(this);
    if (!_marktcheck_temp_profil_anlegen(*_marktcheck)) {
        if (selbst && _marktcheck && _marktcheck->token == token) _marktcheck_beenden(false);
        return;
    }
    Marktlauf& lauf = *_marktcheck;
    _marktcheck_seite_entsorgen(lauf);
    QWebEnginePage* seite = browser::neue_seite(&_dialog, lauf.temp_profil, false);
    // Its readings wait for the page's own requests to end (webjs/ruhe.h).
    webjs::ruhe_einrichten(seite);
    lauf.seite = seite;
    lauf.ansicht = _marktcheck_renderansicht(seite);
    // The view lies off-screen; the page still counts as visible for the shop's scripts.
    seite->setVisible(true);
    lauf.phase = QStringLiteral("auto_liste_laden");
    lauf.auto_kennung += 1;
    const int kennung = lauf.auto_kennung;

    // One connection for every later load of the pass in this page.
    QPointer<QWebEnginePage> page(seite);
    connect(seite, &QWebEnginePage::loadFinished, this,
            basis::geschuetzt_als("Marktpruefung.liste_geladen", [this, token, page](bool erfolg) {
                _marktcheck_auto_seite_geladen(token, page, erfolg);
            }));

    if (lauf.dialog) {
        lauf.dialog->setWindowTitle(t("Alle Märkte prüfen"));
        lauf.dialog->setLabelText(t("Gelernte Marktliste wird geöffnet …") + u'\n' +
                                  t("Es werden noch keine dauerhaften Profile angelegt."));
    }
    _melden(t("Gespeicherte Märkte geprüft. Zusätzlich wird jetzt die gelernte Marktliste vollständig und "
              "temporär geprüft …"));
    _marktcheck_geschuetzt_laden(token, seite, lauf.adresse, [this, token, page, kennung] {
        _marktcheck_auto_timeout(token, page, kennung);
    });
}

}  // namespace marktpruefung
