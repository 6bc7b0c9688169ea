// The market-profile row: switching, renaming and creating profiles.
#include "picker/artikeldialog.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "browser/kopieren.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "marktpruefung/bericht.h"
#include "marktpruefung/berichtsfenster.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace picker {

using sprache::t;

namespace {

const QString STANDARD = QStringLiteral("Standard");

}  // namespace

void ArtikelDialog::_profil_gewechselt() {
    _erkennung_abbrechen();
    _vorlage_geprueft = false;
    // A marking of the old page ends with it.
    _auswahlmodus_beenden();
    const QString name = _gewaehltes_profil();
    if (_seite_da()) {
        QWebEnginePage* alt = ansicht->page();
        ansicht->setPage(browser::bedienseite(ansicht, name));
        _fehlerseite = false;
        if (alt) alt->deleteLater();
    }
    _seite_bereit(false);
    _melden(t("Marktprofil „{name}“ gewählt.", {{u"name", name}}));
    _browser_navigation_aktualisieren();
    if (feld_url && !basis::trimmen(feld_url->text()).isEmpty()) basis::einmal(150, this, [this] { seite_laden(); });
}

void ArtikelDialog::_profil_umbenennen() {
    const QString alt = _gewaehltes_profil();
    if (alt == STANDARD) {
        _melden(t("Das Standardprofil kann nicht umbenannt werden."), QStringLiteral("warnung"));
        return;
    }
    if (!db) return;
    QPointer<ArtikelDialog> selbst(this);
    rueckfrage::Eingabe frage;
    frage.titel = t("Marktname ändern");
    frage.beschriftung = t("Neuer Name für das Marktprofil „{name}“:", {{u"name", alt}});
    frage.vorgabe = alt;
    const std::optional<QString> antwort = rueckfrage::dienst().text_eingabe(this, frage);
    if (!selbst || !antwort) return;
    const QString neu = basis::trimmen(*antwort);
    if (neu.isEmpty() || neu == alt) return;
    // The profile object, its mirror and its folder then answer to the new name; the page
    // stays, it belongs to the same profile.
    if (!browser::profil_umbenennen(*db, alt, neu)) {
        _melden(t("Der Name „{name}“ ist schon vergeben.", {{u"name", neu}}), QStringLiteral("warnung"));
        return;
    }
    if (feld_profil) {
        const QSignalBlocker sperre(feld_profil);
        for (int i = 0; i < feld_profil->count(); ++i) {
            if (feld_profil->itemData(i).toString() != alt) continue;
            feld_profil->setItemText(i, neu);
            feld_profil->setItemData(i, neu);
        }
    }
    _browser_navigation_aktualisieren();
    _melden(t("Marktprofil umbenannt in „{name}“.", {{u"name", neu}}), QStringLiteral("gut"));
}

void ArtikelDialog::_profil_anlegen() {
    if (!db) return;
    const QString quelle = _gewaehltes_profil();
    QPointer<ArtikelDialog> selbst(this);
    rueckfrage::Eingabe frage;
    frage.titel = t("Anderen Markt sicher testen");
    frage.beschriftung = t("Name des neuen Marktprofils (z. B. Ort oder Filiale). Es startet mit einer Kopie der Anmeldung "
                           "aus „{name}“:",
                           {{u"name", quelle}});
    const std::optional<QString> antwort = rueckfrage::dienst().text_eingabe(this, frage);
    if (!selbst || !antwort) return;
    const QString name = basis::trimmen(*antwort);
    const auto [angelegt, meldung] = browser::profil_anlegen(*db, name);
    if (!angelegt) {
        _melden(meldung, QStringLiteral("warnung"));
        return;
    }
    std::pair<bool, QString> kopie;
    try {
        kopie = browser::profilzustand_kopieren(quelle, name);
    } catch (const std::exception& e) {
        kopie = {false, basis::fehlertext(e)};
    }
    // The copy waits in event loops of its own: the dialog may have been closed meanwhile.
    if (!selbst) return;
    if (feld_profil) {
        const QSignalBlocker sperre(feld_profil);
        feld_profil->addItem(name, name);
        feld_profil->setCurrentIndex(feld_profil->count() - 1);
    }
    _markt_einrichtung_aktiv = true;
    _profil_gewechselt();
    // The copy's outcome: a failed one leaves an empty profile, in which the user logs in anew.
    _melden(kopie.second, kopie.first ? QStringLiteral("gut") : QStringLiteral("warnung"));
}

void ArtikelDialog::_profile_pruefen() {
    rueckfrage::noch_nicht_gebaut(this, t("Märkte prüfen …"));
}

void ArtikelDialog::_marktberichte_anzeigen() {
    if (!db) return;
    if (_marktberichte_fenster) {
        _marktberichte_fenster->raise();
        _marktberichte_fenster->activateWindow();
        return;
    }
    auto* fenster = new marktpruefung::MarktBerichtsFenster(marktpruefung::marktcheck_berichte_lesen(*db), this);
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    _marktberichte_fenster = fenster;
    // Window-modal without a nested event loop: a running check's steps go on meanwhile.
    fenster->open();
}

}  // namespace picker
