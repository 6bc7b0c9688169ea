// The market-profile row of the article dialog: the pane follows the chosen profile, the
// chosen profile is renamed once its branch is known, and another market is tried in a copy
// of the chosen profile's login and market state, so the stored market stays as it was.
#include "picker/artikeldialog.h"

#include "basis/text.h"
#include "basis/titelschrift.h"
#include "browser/kopieren.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "browser/stempel.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace picker {

using sprache::t;

namespace {

const QString STANDARD = QStringLiteral("Standard");

// The working name proposed for a new market profile: the retailer's first domain label in
// title case, or a neutral name when the address names no retailer. A profile name is data,
// so it is not translated.
QString vorschlag_fuer(const QString& adresse) {
    const QString domain = db::domain_von(basis::trimmen(adresse));
    if (domain.isEmpty()) return QStringLiteral("Neuer Markt \u2013 in Prüfung");
    return basis::titelschrift(domain.section(QLatin1Char('.'), 0, 0)) + QStringLiteral(" \u2013 neuer Markt");
}

}  // namespace

void ArtikelDialog::_profil_gewechselt() {
    // Detection steps of the old page drop themselves; templates are offered again on the new one.
    _erkennung_abbrechen();
    _vorlage_geprueft = false;
    // A marking of the old page ends with it.
    _auswahlmodus_beenden();
    const QString name = _gewaehltes_profil();
    if (_seite_da()) {
        QWebEnginePage* alt = ansicht->page();
        QWebEnginePage* neu = _neue_seite(name);
        _fehlerseite = false;
        if (alt && alt != neu) alt->deleteLater();
    }
    _seite_bereit(false);
    _melden(t("Profil „{profil}“ gewählt. Änderungen des Standorts auf der Händlerseite werden in diesem Profil sofort "
              "gespeichert. Für einen anderen Markt vorher „Anderen Markt sicher testen“ verwenden.",
              {{u"profil", name}}));
    _browser_navigation_aktualisieren();
    // Only the newest switch reloads: two quick switches load the product page once, in the
    // profile chosen last.
    const quint64 marke = _profilwechsel_stempel.neu();
    if (feld_url && !basis::trimmen(feld_url->text()).isEmpty())
        browser::einmal_gestempelt(150, this, _profilwechsel_stempel, marke, [this] { seite_laden(); },
                                   "ArtikelDialog._profil_gewechselt");
}

void ArtikelDialog::_profil_umbenennen() {
    if (!db) return;
    const QString alt = _gewaehltes_profil();
    if (alt == STANDARD) {
        _melden(t("Das Standardprofil kann nicht umbenannt werden."), QStringLiteral("warnung"));
        return;
    }
    // A running check holds the names of the profiles it reads and assigns; a rename under it
    // would make it assign a name that no longer exists.
    if (_marktcheck_laeuft()) {
        _melden(t("Während einer Marktprüfung lässt sich kein Marktprofil umbenennen."), QStringLiteral("warnung"));
        return;
    }
    QPointer<ArtikelDialog> selbst(this);
    rueckfrage::Eingabe frage;
    frage.titel = t("Marktprofil umbenennen");
    frage.beschriftung = t("Wie heißt der gefundene Betrieb oder Standort?\n\nBeispiel: Markt Innenstadt");
    frage.vorgabe = alt;
    const std::optional<QString> antwort = rueckfrage::dienst().text_eingabe(this, frage);
    // The box waits in an event loop of its own: the dialog, its choice or a check may have
    // changed meanwhile.
    if (!selbst || !antwort || !db || _marktcheck_laeuft() || _gewaehltes_profil() != alt) return;
    const QString neu = basis::trimmen(*antwort);
    if (neu.isEmpty() || neu == alt) return;
    // Record, article rows, registry and folder map move together: the open page keeps
    // running in the same profile under its new name, and the name still finds its folder.
    if (!browser::profil_umbenennen(*db, alt, neu)) {
        rueckfrage::information(this, t("Name nicht möglich"),
                                t("Der Name ist bereits vergeben oder darf nicht verwendet werden."));
        return;
    }
    if (feld_profil) {
        // Same profile, new name: no switch, no reload.
        const QSignalBlocker sperre(feld_profil);
        const int stelle = feld_profil->currentIndex();
        feld_profil->setItemText(stelle, neu);
        feld_profil->setItemData(stelle, neu);
    }
    _browser_navigation_aktualisieren();
    _melden(t("Marktprofil „{alt}“ wurde in „{neu}“ umbenannt. Anmeldung, Marktauswahl und Artikelzuordnungen "
              "bleiben erhalten.",
              {{u"alt", alt}, {u"neu", neu}}),
            QStringLiteral("gut"));
}

void ArtikelDialog::_profil_anlegen() {
    if (!db) return;
    // The check keeps this command off while it runs; a call that still arrives does nothing.
    if (_marktcheck_laeuft()) return;
    const QString quelle = _gewaehltes_profil();
    QPointer<ArtikelDialog> selbst(this);
    rueckfrage::Eingabe frage;
    frage.titel = t("Anderen Markt sicher testen");
    frage.beschriftung =
        t("Kelvaro kopiert zuerst die aktuelle Anmeldung. Danach können Sie in der Kopie verschiedene Betriebe oder "
          "Standorte durchprobieren, ohne „{quelle}“ zu verändern.\n\nDer Arbeitsname kann später unter Händler → "
          "Märkte / Profile umbenannt werden.\n\nName:",
          {{u"quelle", quelle}});
    frage.vorgabe = vorschlag_fuer(feld_url ? feld_url->text() : QString());
    const std::optional<QString> antwort = rueckfrage::dienst().text_eingabe(this, frage);
    if (!selbst || !antwort || !db || _marktcheck_laeuft()) return;
    const QString name = basis::trimmen(*antwort);
    if (name.isEmpty()) return;
    // The record and the folder map together: the copy finds the new profile's folder only
    // through the map, and a name missing there would resolve to the default profile's folder.
    const auto [angelegt, meldung] = browser::profil_anlegen(*db, name);
    if (!angelegt) {
        rueckfrage::information(this, t("Nicht angelegt"), meldung);
        return;
    }
    // Before the new profile is opened anywhere: an opened profile is not copied into.
    const auto [kopiert, hinweis] = browser::profilzustand_kopieren(quelle, name);
    // The copy waits in event loops of its own: the dialog may have been closed meanwhile.
    // The profile stays created; it shows in the profile lists.
    if (!selbst || !_seite_da()) return;
    if (feld_profil) {
        const QSignalBlocker sperre(feld_profil);
        feld_profil->addItem(name, name);
        feld_profil->setCurrentIndex(feld_profil->count() - 1);
    }
    _markt_einrichtung_aktiv = true;
    _profil_gewechselt();
    // A failed copy leaves an empty profile, in which the user logs in and chooses the branch.
    _melden(meldung + QLatin1Char(' ') + hinweis + QLatin1Char(' ') +
                t("Das bisherige Profil bleibt unverändert. Suchen Sie jetzt in der neu geladenen Händlerseite den "
                  "passenden Standort. Ist der Artikel dort verfügbar, speichern Sie ihn. Die Kopie kann später unter "
                  "Händler → Märkte / Profile umbenannt oder gelöscht werden."),
            kopiert ? QStringLiteral("gut") : QStringLiteral("warnung"));
}

}  // namespace picker
