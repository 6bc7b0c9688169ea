#include "browser/seite.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "markttraining/konsole.h"
#include "sprache/sprache.h"
#include "webjs/skriptdatei.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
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
// The world of the page's own watch, apart from the program's page scripts and the shop's.
constexpr quint32 WACHE_WELT = QWebEngineScript::UserWorld + 1;

// An address as the engine and the document's timing entries both name it.
QString anfrageadresse(const QUrl& adresse) { return adresse.toString(QUrl::RemoveFragment | QUrl::FullyEncoded); }
// What the page's watch in a frame of another origin writes to the console for each of the
// frame's requests that ended, followed by the request's address.
const QString ANFRAGE_BEENDET = QStringLiteral("kelvaro-anfrage-beendet ");
// At most this many addresses are kept per document from what the page tells.
constexpr std::size_t ADRESSEN_HOECHSTENS = 10000;

}  // namespace

// Counts, by address, the requests the page's scripts start that change something at the
// shop (anything but GET and HEAD: an "add to cart", a login): one cut by a run's renewal of
// the network side loses its answer and the cookies the answer sets. Reads (long polls,
// trackers) are not counted; a run need not wait for them. The engine asks it only about
// requests the profile's interceptor left as they were, as it leaves these.
class Anfragezaehler : public QWebEngineUrlRequestInterceptor {
public:
    explicit Anfragezaehler(BrowserSeite* seite) : QWebEngineUrlRequestInterceptor(seite), seite_(seite) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeXhr) return;
        const QByteArray methode = info.requestMethod().toUpper();
        if (methode == "GET" || methode == "HEAD") return;
        seite_->gestartet_[anfrageadresse(info.requestUrl())].push_back(detail::jetzt_ms());
    }

private:
    BrowserSeite* seite_;
};

// What the page's watch answers about the document shown: whether it is one a later load
// has begun to replace (marked as the load started), its ready state, and whether the user
// changed what it holds.
struct Seitenstand {
    static void merken(BrowserSeite* seite) {
        QObject::connect(seite, &QWebEnginePage::loadStarted, seite, [seite] {
            ++seite->ladung_;
            seite->dokument_da_ = false;
            // The requests of the document left end with it.
            seite->gestartet_.clear();
            seite->beendet_.clear();
            seite->beendet_im_rahmen_.clear();
            seite->runJavaScript(QStringLiteral("window.__kelvaro_alt = true;"), WACHE_WELT);
        });
        QWebEngineScript wache;
        wache.setName(QStringLiteral("kelvaro-eingabewache"));
        wache.setSourceCode(webjs::skript(u"browser/skripte/eingabewache.js"));
        wache.setInjectionPoint(QWebEngineScript::DocumentCreation);
        wache.setWorldId(WACHE_WELT);
        wache.setRunsOnSubFrames(true);
        seite->scripts().insert(wache);
        seite->setUrlRequestInterceptor(new Anfragezaehler(seite));
    }

    // Whether a request counted at its start up to `bis_ms`, and at most `frist_ms` before,
    // has not ended: the requests of one address end in the order they began, as far as the
    // watch can tell them apart.
    static bool anfragen_offen(const BrowserSeite& seite, qint64 bis_ms, qint64 frist_ms) {
        const auto zahl = [](const std::map<QString, int>& karte, const QString& adresse) {
            const auto da = karte.find(adresse);
            return da == karte.end() ? std::size_t(0) : std::size_t(std::max(0, da->second));
        };
        for (const auto& [adresse, beginne] : seite.gestartet_) {
            const std::size_t fertig = zahl(seite.beendet_, adresse) + zahl(seite.beendet_im_rahmen_, adresse);
            for (std::size_t i = fertig; i < beginne.size(); ++i)
                if (beginne[i] <= bis_ms && bis_ms - beginne[i] <= frist_ms) return true;
        }
        return false;
    }

    static void beendet_merken(BrowserSeite& seite, const QVariantMap& beendet) {
        std::map<QString, int> fertig;
        for (auto eintrag = beendet.begin(); eintrag != beendet.end(); ++eintrag)
            if (fertig.size() < ADRESSEN_HOECHSTENS) fertig[anfrageadresse(QUrl(eintrag.key()))] += eintrag.value().toInt();
        seite.beendet_ = std::move(fertig);
    }

    static bool dokument_da(const BrowserSeite& seite) { return seite.dokument_da_; }

    static void abfragen(BrowserSeite* seite, QObject* kontext, std::function<void()> danach) {
        QPointer<QObject> halter(kontext);
        QPointer<BrowserSeite> gefragt(seite);
        if (!seite) {
            if (halter) QTimer::singleShot(0, halter.data(), danach);
            return;
        }
        // An answer counts for the load under way when asked: one sent before a load began
        // may come from the document that load replaces.
        const int ladung = seite->ladung_;
        const bool laedt = seite->isLoading();
        seite->runJavaScript(
            // The cookie read waits in the engine for every cookie the document set before it.
            QStringLiteral("[!!window.__kelvaro_alt, document.readyState, !!window.__kelvaro_eingabe, "
                           "(function () { try { return document.cookie.length; } catch (e) { return -1; } })(), "
                           "(function () { try { const b = window.__kelvaro_beobachter; "
                           "if (b && b.takeRecords) { const r = b.takeRecords(); if (r.length) window.__kelvaro_beendet(r); } "
                           "} catch (e) {} return window.__kelvaro_fertig || {}; })()]"),
            WACHE_WELT,
            [halter, gefragt, ladung, laedt, danach](const QVariant& wert) {
                if (gefragt && gefragt->ladung_ == ladung) {
                    const QVariantList teile = wert.toList();
                    if (teile.size() == 5 && !teile.at(0).toBool()) {
                        if (laedt && teile.at(1).toString() != u"loading") gefragt->dokument_da_ = true;
                        if (teile.at(2).toBool() && gefragt->bedient_) gefragt->eingabe_ = true;
                        beendet_merken(*gefragt, teile.at(4).toMap());
                    }
                }
                if (halter) danach();
            });
    }
};

// Notes a page whose view takes the user's typing: a run that renews the page's network side
// must not reload it under the user's hands. Keys that write or delete text, paste keys and
// drops count at once, not moving around or other shortcuts; what the page's watch sees
// (pasted or dropped text, choices, ticks) counts as it is asked.
class Eingabewache : public QObject {
public:
    using QObject::QObject;

    // Follows `seite` from now on; a new load starts without input.
    static void beobachten(BrowserSeite* seite) {
        QObject::connect(seite, &QWebEnginePage::loadStarted, seite, [seite] {
            seite->eingabe_ = false;
            seite->bedient_ = false;
        });
        Seitenstand::merken(seite);
        static QPointer<Eingabewache> eine;
        if (eine || !QCoreApplication::instance()) return;
        eine = new Eingabewache(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(eine);
    }

    bool eventFilter(QObject* ziel, QEvent* ereignis) override {
        if (!bedient_durch(ereignis)) return false;
        for (QObject* o = ziel; o; o = o->parent())
            if (auto* ansicht = qobject_cast<QWebEngineView*>(o)) {
                if (auto* seite = qobject_cast<BrowserSeite*>(ansicht->page())) {
                    seite->bedient_ = true;
                    if (schreibt(ereignis)) seite->eingabe_ = true;
                }
                break;
            }
        return false;
    }

private:
    // What the user does in a view that may change what the page holds: a key, a pointer or
    // touch press (a tick, a choice, a paste from the context menu), a drop, a composed text.
    static bool bedient_durch(const QEvent* ereignis) {
        switch (ereignis->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::Drop:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
        }
    }

    static bool schreibt(const QEvent* ereignis) {
        if (ereignis->type() == QEvent::InputMethod)
            return !static_cast<const QInputMethodEvent*>(ereignis)->commitString().isEmpty();
        if (ereignis->type() == QEvent::Drop) return true;
        if (ereignis->type() != QEvent::KeyPress) return false;
        const auto* taste = static_cast<const QKeyEvent*>(ereignis);
        if (taste->key() == Qt::Key_Backspace || taste->key() == Qt::Key_Delete) return true;
        if (taste->matches(QKeySequence::Paste) || taste->matches(QKeySequence::Cut)) return true;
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

QString neu_laden_hinweis(Anlass anlass) {
    switch (anlass) {
    case Anlass::suche:
        return sprache::t("Eine Suche hat die Verbindung dieses Profils erneuert.");
    case Anlass::lauf:
        return sprache::t("Ein Lauf des Programms hat die Verbindung dieses Profils erneuert.");
    case Anlass::preisabruf:
        break;
    }
    return sprache::t("Ein Preisabruf hat die Verbindung dieses Profils erneuert.");
}

bool konsole_debug_an() {
    return basis::trimmen(qEnvironmentVariable("KELVARO_BROWSER_DEBUG")) == QLatin1String("1");
}

void BrowserSeite::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel stufe, const QString& nachricht, int zeile,
                                            const QString& quelle) {
    // Anyone on the page may write this; at worst a step does not wait for the page's own write.
    if (nachricht.startsWith(ANFRAGE_BEENDET)) {
        const QString adresse = anfrageadresse(QUrl(nachricht.mid(ANFRAGE_BEENDET.size())));
        if (beendet_im_rahmen_.count(adresse) || beendet_im_rahmen_.size() < ADRESSEN_HOECHSTENS)
            ++beendet_im_rahmen_[adresse];
        return;
    }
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
    if (seite.isLoading()) return !Seitenstand::dokument_da(seite);
    // Compared with the address asked for, not the one shown: a redirected page shows another.
    // A move inside the document changes that address at once, with the history's entry and
    // without a load; a load asked for keeps the entry shown until its document comes.
    const QUrl gefragt = seite.requestedUrl();
    if (seite.property(GELADEN).toUrl() == gefragt) return false;
    const QWebEngineHistoryItem eintrag = seite.history()->currentItem();
    return !eintrag.isValid() || (eintrag.originalUrl() != gefragt && eintrag.url() != gefragt);
}

void stand_abfragen(BrowserSeite* seite, QObject* kontext, std::function<void()> danach) {
    Seitenstand::abfragen(seite, kontext, std::move(danach));
}

bool anfragen_offen(const BrowserSeite& seite, qint64 bis_ms, qint64 frist_ms) {
    return Seitenstand::anfragen_offen(seite, bis_ms, frist_ms);
}

namespace {
qint64 uhr_vorlauf_ms = 0;
}

qint64 jetzt_ms() {
    static const QElapsedTimer uhr = [] {
        QElapsedTimer u;
        u.start();
        return u;
    }();
    return uhr.elapsed() + uhr_vorlauf_ms;
}

void anfragenuhr_vorstellen(qint64 ms) { uhr_vorlauf_ms += std::max<qint64>(0, ms); }

}  // namespace detail

}  // namespace browser
