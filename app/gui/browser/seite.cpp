#include "browser/seite.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "markttraining/konsole.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace browser {

namespace {

// Every page that lives, so that a profile's pages go before the profile.
QList<QPointer<BrowserSeite>>& seiten() {
    static QList<QPointer<BrowserSeite>> liste;
    return liste;
}

// Set on a profile object once it has had a page.
constexpr char HATTE_SEITEN[] = "_kelvaro_hatte_seiten";
// On a page: the address asked for when its last load ended.
constexpr char GELADEN[] = "_kelvaro_geladen";

}  // namespace

// Notes a page whose view takes the user's typing: a run that renews the page's network side
// must not reload it under the user's hands. Only keys that write or delete text count, not
// moving around or shortcuts.
class Eingabewache : public QObject {
public:
    using QObject::QObject;

    // Follows `seite` from now on; a new load starts without input.
    static void beobachten(BrowserSeite* seite) {
        QObject::connect(seite, &QWebEnginePage::loadStarted, seite, [seite] { seite->eingabe_ = false; });
        static QPointer<Eingabewache> eine;
        if (eine || !QCoreApplication::instance()) return;
        eine = new Eingabewache(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(eine);
    }

    bool eventFilter(QObject* ziel, QEvent* ereignis) override {
        if (!schreibt(ereignis)) return false;
        for (QObject* o = ziel; o; o = o->parent())
            if (auto* ansicht = qobject_cast<QWebEngineView*>(o)) {
                if (auto* seite = qobject_cast<BrowserSeite*>(ansicht->page())) seite->eingabe_ = true;
                break;
            }
        return false;
    }

private:
    static bool schreibt(const QEvent* ereignis) {
        if (ereignis->type() == QEvent::InputMethod)
            return !static_cast<const QInputMethodEvent*>(ereignis)->commitString().isEmpty();
        if (ereignis->type() != QEvent::KeyPress) return false;
        const auto* taste = static_cast<const QKeyEvent*>(ereignis);
        if (taste->key() == Qt::Key_Backspace || taste->key() == Qt::Key_Delete) return true;
        const QString text = taste->text();
        const bool kuerzel = taste->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        return !text.isEmpty() && text.at(0).isPrint() && !kuerzel;
    }
};

namespace {

void vermerken(BrowserSeite* seite) {
    seiten().removeIf([](const QPointer<BrowserSeite>& s) { return s.isNull(); });
    seiten().append(seite);
    if (QWebEngineProfile* profil = seite->profile()) profil->setProperty(HATTE_SEITEN, true);
    QObject::connect(seite, &QWebEnginePage::loadFinished, seite,
                     [seite] { seite->setProperty(GELADEN, seite->requestedUrl()); });
    Eingabewache::beobachten(seite);
}

}  // namespace

BrowserSeite::BrowserSeite(QObject* eltern) : QWebEnginePage(eltern) { vermerken(this); }

BrowserSeite::BrowserSeite(QWebEngineProfile* profil, QObject* eltern) : QWebEnginePage(profil, eltern) {
    vermerken(this);
}

bool konsole_debug_an() {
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

void seiten_abbauen(const QWebEngineProfile* profil) {
    const QList<QPointer<BrowserSeite>> liste = seiten();
    for (const QPointer<BrowserSeite>& seite : liste)
        if (seite && (!profil || seite->profile() == profil)) delete seite.data();
    seiten().removeIf([](const QPointer<BrowserSeite>& s) { return s.isNull(); });
}

bool hatte_seiten(const QWebEngineProfile* profil) { return profil && profil->property(HATTE_SEITEN).toBool(); }

QList<QPointer<BrowserSeite>> seiten_von(const QWebEngineProfile* profil) {
    QList<QPointer<BrowserSeite>> liste;
    for (const QPointer<BrowserSeite>& seite : seiten())
        if (seite && seite->profile() == profil) liste << seite;
    return liste;
}

bool am_laden(const BrowserSeite& seite) {
    // Compared with the address asked for, not the one shown: a redirected page shows another.
    return seite.isLoading() || seite.property(GELADEN).toUrl() != seite.requestedUrl();
}

}  // namespace detail

}  // namespace browser
