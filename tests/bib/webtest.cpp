#include "bib/webtest.h"

#include "plattform/rechte.h"
#include "webjs/produktdaten.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <stdexcept>

namespace testbib {

namespace {
Testweb* aktuelles_web = nullptr;
bool umgebung_aktiv = false;

const char* const webvariablen[] = {"QTWEBENGINE_CHROMIUM_FLAGS", "QTWEBENGINE_DISABLE_SANDBOX",
                                    "QT_QPA_PLATFORM", "QT_QUICK_BACKEND"};
}  // namespace

QByteArray webtest_flaggen(quint16 port) {
    // Offscreen there is no GPU; without these Chromium tries and logs GL failures. The proxy
    // takes every host name, including the shop names that have no DNS entry.
    return "--disable-gpu --disable-gpu-compositing --proxy-server=http://127.0.0.1:" +
           QByteArray::number(port) + " --ignore-certificate-errors";
}

Webumgebung::Webumgebung() {
    if (aktuelles_web || umgebung_aktiv)
        throw std::logic_error("Webumgebung: nur eine je Prozess");
    umgebung_aktiv = true;
    for (const char* name : webvariablen)
        gesichert_.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});

    ordner_ = std::make_unique<Datenordner>();
    // Only the superuser runs the engine without its sandbox. A variable inherited by anyone
    // else goes, so the tests always run the engine sandboxed where they can (the program
    // keeps what a user set, with a warning).
    if (plattform::als_root())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    else
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a GPU the view's scene graph paints nothing unless it renders in software.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

Testweb& Webumgebung::starten() {
    if (!QCoreApplication::instance())
        throw std::logic_error("Webumgebung::starten: erst die QApplication anlegen");
    if (web_)
        return *web_;
    web_ = std::make_unique<Testweb>();
    web_->shops_einbinden();
    aktuelles_web = web_.get();

    // Flags a developer adds by hand (e.g. --enable-logging) come after ours.
    QByteArray flaggen = webtest_flaggen(web_->port());
    const QByteArray vorher = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
    if (!vorher.isEmpty())
        flaggen += ' ' + vorher;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flaggen);
    return *web_;
}

Webumgebung::~Webumgebung() {
    aktuelles_web = nullptr;
    web_.reset();
    for (const auto& [name, wert] : gesichert_) {
        if (wert)
            qputenv(name.constData(), *wert);
        else
            qunsetenv(name.constData());
    }
    ordner_.reset();
    umgebung_aktiv = false;
}

Testweb& testweb() {
    if (!aktuelles_web)
        throw std::logic_error("testweb(): kein Webtest aktiv (KELVARO_WEBTEST_MAIN fehlt)");
    return *aktuelles_web;
}

bool laden(QWebEnginePage& seite, const QUrl& adresse, int zeit_ms) {
    QEventLoop schleife;
    bool fertig = false;
    bool ok = false;
    const auto verbindung = QObject::connect(&seite, &QWebEnginePage::loadFinished, &schleife, [&](bool erfolg) {
        fertig = true;
        ok = erfolg;
        schleife.quit();
    });
    QTimer::singleShot(zeit_ms, &schleife, &QEventLoop::quit);
    seite.load(adresse);
    if (!fertig)
        schleife.exec();
    QObject::disconnect(verbindung);
    return fertig && ok;
}

namespace {

QVariant skript_in(QWebEnginePage& seite, const QString& js, quint32 welt, int zeit_ms, bool* fertig_aus) {
    // The callback may come after a timeout, when this frame is gone: it writes into shared state.
    struct Zustand {
        bool fertig = false;
        QVariant wert;
        QEventLoop schleife;
    };
    auto zustand = std::make_shared<Zustand>();
    std::weak_ptr<Zustand> schwach = zustand;
    seite.runJavaScript(js, welt, [schwach](const QVariant& wert) {
        if (auto z = schwach.lock()) {
            z->fertig = true;
            z->wert = wert;
            z->schleife.quit();
        }
    });
    if (!zustand->fertig) {
        QTimer::singleShot(zeit_ms, &zustand->schleife, &QEventLoop::quit);
        zustand->schleife.exec();
    }
    if (fertig_aus)
        *fertig_aus = zustand->fertig;
    return zustand->wert;
}

}  // namespace

QVariant skript(QWebEnginePage& seite, const QString& js, int zeit_ms, bool* fertig) {
    return skript_in(seite, js, QWebEngineScript::MainWorld, zeit_ms, fertig);
}

bool taste_an_seite(QWebEnginePage& seite, QWidget* ziel, Qt::Key taste) {
    // Counted in the capture phase of the document, before any handler of the page.
    const QString zaehler = QStringLiteral(
        "(function(){ if (window.__kvTastenZaehler === undefined) { window.__kvTastenZaehler = 0;"
        " document.addEventListener('keydown', function(){ window.__kvTastenZaehler++; }, true); }"
        " return window.__kvTastenZaehler; })()");
    const int vorher = skript(seite, zaehler).toInt();
    for (int versuch = 0; versuch < 3; ++versuch) {
        QTest::keyClick(ziel, taste);
        if (warten_bis([&] { return skript(seite, zaehler).toInt() > vorher; }, 2000)) return true;
    }
    return false;
}

QVariant skript_in_welt(QWebEnginePage& seite, const QString& js, int zeit_ms) {
    return skript_in(seite, js, webjs::DATEN_WELT, zeit_ms, nullptr);
}

bool warten_auf(QWebEnginePage& seite, const QString& bedingung, int zeit_ms) {
    QElapsedTimer uhr;
    uhr.start();
    const QString js = QStringLiteral("(function(){ try { return !!(%1); } catch (e) { return false; } })()").arg(bedingung);
    for (;;) {
        const qint64 rest = zeit_ms - uhr.elapsed();
        if (rest <= 0)
            return false;
        if (skript(seite, js, int(rest)).toBool())
            return true;
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        pause.exec();
    }
}

Webseite::Webseite()
    : profil_(std::make_unique<QWebEngineProfile>()), seite_(std::make_unique<QWebEnginePage>(profil_.get())) {}

Webseite::~Webseite() {
    seite_.reset();
    profil_.reset();
}

QString Webseite::text(const QString& selektor, int zeit_ms) {
    // The selector travels as a JSON string literal, so quotes in it cannot break the script.
    const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{selektor}).toJson(QJsonDocument::Compact));
    const QString js = QStringLiteral("(function(){ var e = document.querySelector(%1[0]); return e ? e.textContent : ''; })()")
                           .arg(literal);
    return skript(js, zeit_ms).toString();
}

}  // namespace testbib
