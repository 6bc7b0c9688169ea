#pragma once
// Qt WebEngine tests against the test web.
//
// A web test file ends with KELVARO_WEBTEST_MAIN(Klasse) instead of QTEST_MAIN. That macro
//   1. before the application exists (Webumgebung):
//      - gives the whole process a temporary data folder (testbib::Datenordner), so whatever
//        the engine writes under HOME, the runtime folder or the temporary folder lands there,
//      - sets QTWEBENGINE_DISABLE_SANDBOX=1 when running as root (Chromium refuses its sandbox
//        as root), as the program does, and removes an inherited one for anyone else,
//        QT_QPA_PLATFORM=offscreen when no platform is set, and
//        QT_QUICK_BACKEND=software when unset (without it a shown QWebEngineView paints nothing
//        offscreen),
//      - sets Qt::AA_ShareOpenGLContexts (Qt WebEngine wants it before QApplication exists);
//   2. creates the QApplication;
//   3. starts one Testweb, maps every folder of tests/daten/web/ as a shop host, and sets
//      QTWEBENGINE_CHROMIUM_FLAGS (see webtest_flaggen) (Webumgebung::starten);
//   4. runs the test class with QTest::qExec.
// Why this order: the Testweb's thread runs a Qt event loop, which needs the application object;
// Qt WebEngine 6.4 reads its flags and the sandbox switch when the first profile or page is made,
// not when the application starts, so setting them in step 3 still comes first. Every page of
// the process therefore goes through the Testweb, and no request can leave 127.0.0.1.
//
// Chromium logs "CertVerifyProcBuiltin for www.shop-b.test failed ... No matching issuer found"
// for each https host: it does not know the test CA, and --ignore-certificate-errors then lets the
// page load. That line is expected.
//
//   class TestPreise : public QObject {
//       Q_OBJECT
//   private slots:
//       void init() { testbib::testweb().anfragen_leeren(); }
//       void laden() {
//           testbib::Webseite w;
//           QVERIFY(w.laden(QUrl("https://www.shop-a.test/produkt.html")));
//           QCOMPARE(w.text(".preis"), QStringLiteral("12,99 €"));
//           QVERIFY(testbib::testweb().anfragen().last().tls);
//       }
//   };
//   KELVARO_WEBTEST_MAIN(TestPreise)
//   #include "test_preise.moc"
//
// Waits run a local event loop; keep each one well under the test's time budget.

#include "bib/datenordner.h"
#include "bib/testweb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <QVariant>
#include <QtTest>

#include <memory>
#include <optional>

class QWebEnginePage;
class QWebEngineProfile;

namespace testbib {

// The process-wide set-up the macro makes. Create exactly one, before QApplication, and call
// starten() once the application exists and before the first web page. Destroying it stops the
// Testweb and restores the environment.
class Webumgebung {
public:
    Webumgebung();
    ~Webumgebung();
    Webumgebung(const Webumgebung&) = delete;
    Webumgebung& operator=(const Webumgebung&) = delete;

    // Starts the Testweb and sets the Chromium flags. Throws std::logic_error without an application.
    Testweb& starten();

private:
    std::unique_ptr<Datenordner> ordner_;
    std::unique_ptr<Testweb> web_;
    QList<QPair<QByteArray, std::optional<QByteArray>>> gesichert_;
};

// The Testweb of the running web test (made by KELVARO_WEBTEST_MAIN / Webumgebung).
Testweb& testweb();

// The Chromium flags for a proxy on `port`: "--disable-gpu --disable-gpu-compositing
// --proxy-server=http://127.0.0.1:PORT --ignore-certificate-errors".
QByteArray webtest_flaggen(quint16 port);

// Loads `adresse` and waits for loadFinished. True when the page loaded; false on a network
// error, an HTTP error status (4xx/5xx: the error body is still shown and scriptable), or when
// `zeit_ms` passed. One navigation at a time per page.
bool laden(QWebEnginePage& seite, const QUrl& adresse, int zeit_ms = 20000);

// Runs `js` in the page's main world and returns its result (numbers, strings, bools, arrays
// and plain objects convert; a Promise does not wait). An invalid QVariant when the script did
// not answer within `zeit_ms`; `*fertig` tells that apart from a script that returned undefined.
QVariant skript(QWebEnginePage& seite, const QString& js, int zeit_ms = 10000, bool* fertig = nullptr);
// The same in the program's own script world, where the page scripts of the program run.
QVariant skript_in_welt(QWebEnginePage& seite, const QString& js, int zeit_ms = 10000);

// Evaluates the JavaScript expression `bedingung` every 50 ms until it is truthy; false after
// `zeit_ms`. For prices that a page writes late.
bool warten_auf(QWebEnginePage& seite, const QString& bedingung, int zeit_ms = 10000);

// Presses `taste` on the view's input widget `ziel` (the view's focusProxy()) until the page's
// document has seen its keydown: now and then the engine drops a key sent right after a page
// or its focus changed. Up to three presses, each waited for up to two seconds; false when none
// arrived. A press that arrives late after a second one was sent counts twice, which the
// caller's check of the outcome then shows.
bool taste_an_seite(QWebEnginePage& seite, QWidget* ziel, Qt::Key taste);

// Runs the event loop until `bedingung()` holds; false after `zeit_ms`. For what the engine
// reports in its own time (cookies, storage).
template <typename F>
bool warten_bis(F bedingung, int zeit_ms = 10000) {
    QElapsedTimer uhr;
    uhr.start();
    while (!bedingung()) {
        if (uhr.elapsed() > zeit_ms) return false;
        QTest::qWait(20);
    }
    return true;
}

// One page in its own off-the-record profile (nothing on disk, cookies kept while it lives).
class Webseite {
public:
    Webseite();
    ~Webseite();
    Webseite(const Webseite&) = delete;
    Webseite& operator=(const Webseite&) = delete;

    QWebEnginePage& seite() { return *seite_; }
    QWebEngineProfile& profil() { return *profil_; }

    bool laden(const QUrl& adresse, int zeit_ms = 20000) { return testbib::laden(*seite_, adresse, zeit_ms); }
    QVariant skript(const QString& js, int zeit_ms = 10000, bool* fertig = nullptr) {
        return testbib::skript(*seite_, js, zeit_ms, fertig);
    }
    bool warten_auf(const QString& bedingung, int zeit_ms = 10000) {
        return testbib::warten_auf(*seite_, bedingung, zeit_ms);
    }
    // textContent of the first element matching the CSS selector, "" when there is none.
    QString text(const QString& selektor, int zeit_ms = 10000);

private:
    std::unique_ptr<QWebEngineProfile> profil_;  // outlives the page
    std::unique_ptr<QWebEnginePage> seite_;
};

}  // namespace testbib

#define KELVARO_WEBTEST_MAIN(Klasse)                                    \
    int main(int argc, char** argv) {                                   \
        testbib::Webumgebung kelvaro_webumgebung;                       \
        QApplication kelvaro_app(argc, argv);                           \
        kelvaro_app.setAttribute(Qt::AA_Use96Dpi, true);                \
        kelvaro_webumgebung.starten();                                  \
        int kelvaro_ergebnis = 0;                                       \
        {                                                               \
            Klasse kelvaro_test;                                        \
            QTEST_SET_MAIN_SOURCE_PATH                                  \
            kelvaro_ergebnis = QTest::qExec(&kelvaro_test, argc, argv); \
        }                                                               \
        return kelvaro_ergebnis;                                        \
    }
