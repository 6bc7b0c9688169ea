/*
 * Builds web pages on the named profiles, sorts what their scripts write to the console, and
 * answers their dialogs. Each page enters a process-wide list while it is constructed and marks
 * its profile as used; the teardown walks that list, so a profile's pages can go before the
 * profile does. The list has no lock, so pages are made and torn down on one thread.
 */
#include "browser/seite.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "markttraining/konsole.h"

#include <QList>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace browser {

namespace {

// Every page that lives, so that a profile's pages go before the profile.
QList<QPointer<BrowserSeite>>& seiten() {
    static QList<QPointer<BrowserSeite>> liste;
    return liste;
}

// Set on a profile object once it has had a page.
constexpr char HATTE_SEITEN[] = "_kelvaro_hatte_seiten";

// Dead entries are dropped on each new page, so the list does not grow with every page ever made.
// The mark sits on the profile object and therefore outlives the page.
void vermerken(BrowserSeite* seite) {
    seiten().removeIf([](const QPointer<BrowserSeite>& s) { return s.isNull(); });
    seiten().append(seite);
    if (QWebEngineProfile* profil = seite->profile()) profil->setProperty(HATTE_SEITEN, true);
}

}  // namespace

BrowserSeite::BrowserSeite(QObject* eltern) : QWebEnginePage(eltern) { vermerken(this); }

BrowserSeite::BrowserSeite(QWebEngineProfile* profil, QObject* eltern) : QWebEnginePage(profil, eltern) {
    vermerken(this);
}

bool konsole_debug_an() {
    // Read anew on each call; " 1 " counts as on, while "true" or an unset variable counts as off.
    return basis::trimmen(qEnvironmentVariable("KELVARO_BROWSER_DEBUG")) == QLatin1String("1");
}

void BrowserSeite::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel stufe, const QString& nachricht, int zeile,
                                            const QString& quelle) {
    markttraining::Konsolennachricht gelesen = markttraining::konsole_lesen(nachricht);
    switch (gelesen.art) {
    case markttraining::KonsolenArt::ereignis:
        // The engine calls in from its own dispatch: no exception of a receiver may pass.
        basis::geschuetzt("BrowserSeite.skriptmeldung", [&] { emit skriptmeldung(gelesen.daten); });
        return;
    case markttraining::KonsolenArt::verworfen:
        return;
    // Only messages that are not the program's own get this far, and they are printed only in
    // debug mode.
    case markttraining::KonsolenArt::fremd:
        break;
    }
    if (konsole_debug_an())
        QWebEnginePage::javaScriptConsoleMessage(stufe, nachricht, zeile, quelle);
}

void BrowserSeite::javaScriptAlert(const QUrl& herkunft, const QString& nachricht) {
    if (!stumm_) QWebEnginePage::javaScriptAlert(herkunft, nachricht);
}

bool BrowserSeite::javaScriptConfirm(const QUrl& herkunft, const QString& nachricht) {
    if (stumm_) return false;
    return QWebEnginePage::javaScriptConfirm(herkunft, nachricht);
}

bool BrowserSeite::javaScriptPrompt(const QUrl& herkunft, const QString& nachricht, const QString& vorgabe,
                                    QString* ergebnis) {
    // A muted page reports a cancelled prompt and leaves `ergebnis` unwritten.
    if (stumm_) return false;
    return QWebEnginePage::javaScriptPrompt(herkunft, nachricht, vorgabe, ergebnis);
}

QStringList BrowserSeite::chooseFiles(FileSelectionMode modus, const QStringList& bisher, const QStringList& typen) {
    if (stumm_) return {};
    return QWebEnginePage::chooseFiles(modus, bisher, typen);
}

BrowserSeite* neue_seite(QObject* eltern, const QString& name, std::optional<bool> bilder, const Seitenklasse& klasse) {
    QWebEngineProfile* p = profil(name);
    BrowserSeite* seite = klasse ? klasse(p, eltern) : new BrowserSeite(p, eltern);
    // Without a value the page keeps following its profile's image setting; true or false
    // overrides it for this page alone.
    if (bilder) seitenbilder_setzen(seite, *bilder);
    return seite;
}

BrowserSeite* bedienseite(QObject* eltern, const QString& name, const Seitenklasse& klasse) {
    return neue_seite(eltern, name, true, klasse);
}

void seitenbilder_setzen(QWebEnginePage* seite, bool an) {
    if (!seite) return;
    seite->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, an);
}

namespace detail {

// A null `profil` deletes the pages of all profiles.
void seiten_abbauen(const QWebEngineProfile* profil) {
    // Iterates over a copy, since deleting a page may run code that changes the list; the copy's
    // guarded pointers turn null for pages that went meanwhile.
    const QList<QPointer<BrowserSeite>> liste = seiten();
    for (const QPointer<BrowserSeite>& seite : liste)
        if (seite && (!profil || seite->profile() == profil)) delete seite.data();
    seiten().removeIf([](const QPointer<BrowserSeite>& s) { return s.isNull(); });
}

// Stays true after the last page is gone.
bool hatte_seiten(const QWebEngineProfile* profil) { return profil && profil->property(HATTE_SEITEN).toBool(); }

QList<QPointer<BrowserSeite>> lebende_seiten() {
    seiten().removeIf([](const QPointer<BrowserSeite>& s) { return s.isNull(); });
    return seiten();
}

}  // namespace detail

}  // namespace browser
