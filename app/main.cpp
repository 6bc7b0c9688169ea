// Kelvaro entry: the one start-up sequence for a start by hand and for the scheduled quiet
// run ("--auto"). The steps themselves live in start/start.cpp.
#include "basis/fehler.h"
#include "basis/programm.h"
#include "browser/profile.h"
#include "browser/instanzen.h"
#include "fenster/fenster.h"
#include "http/http.h"
#include "layouthilfe/layouthilfe.h"
#include "auftraege/auftraege.h"
#include "auftraege/ausgang.h"
#include "mainwindow/hauptfenster.h"
#include "marktlauf/marktlauf.h"
#include "plattform/instanz.h"
#include "plattform/signale.h"
#include "plattform/speicher.h"
#include "plattform/taskleiste.h"
#include "rueckfrage/rueckfrage.h"
#include "shopeinrichtung/assistent.h"
#include "shopregeln/shopregeln.h"
#include "sprache/sprache.h"
#include "start/start.h"

#include <QApplication>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

void ausgeben(std::FILE* ziel, const QString& zeile) {
    std::fputs(zeile.toUtf8().constData(), ziel);
    std::fputc('\n', ziel);
    std::fflush(ziel);
}

}  // namespace

int main(int argc, char** argv) {
    QStringList argumente;
    for (int i = 0; i < argc; ++i) argumente << QString::fromLocal8Bit(argv[i]);

    // Before anything writes a file: a file-size limit gives a write error with its reason.
    plattform::dateigrenze_als_fehler();
    plattform::freigaben_sofort_zusammenlegen();
    start::programmpfad_festlegen(argumente.value(0));
    start::umgebung_vorbereiten();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The network library's global set-up is not safe beside other threads: here, while the
    // main thread is the only one, before any background job can start.
    auftraege::netz_vorbereiten();
    auftraege::auftragsdienste().shopregeln_laden = [] { return shopregeln::laden(); };

    // Two processes must not drive the same browser profiles: a quiet run leaves before it
    // touches any data when another instance is running.
    const bool still = start::still_erkennen(argumente);
    std::optional<plattform::Instanzmarke> marke;
    if (still) {
        marke.emplace();
        if (marke->andere_instanz_laeuft()) {
            // The line in the user's language, read without touching the data.
            start::sprache_lesend_festlegen();
            ausgeben(stdout, sprache::t("{programm} läuft bereits; der automatische Lauf entfällt.",
                                        {{u"programm", basis::PROGRAMM}}));
            return 0;
        }
    }

    // A staged package goes in only while no other instance has the data open.
    if (!marke) marke.emplace();
    start::uebernahme_beim_start(*marke);
    start::cachereste_beim_start(*marke);
    // From the start on, another process on the same data sees this one (and says so).
    browser::andere_instanz_am_datenordner();
    start::sprache_festlegen();
    start::taskleiste_vorbereiten();

    QApplication anwendung(argc, argv);
    // Goes after every window and before the application object: the pools drop their queued
    // work and the running work ends while the program's statics still live.
    auftraege::Ausgang ausgang;
    // Before any window can make a page: the engine reads its sandbox switches then.
    browser::sandkasten_fuer_root();
    QApplication::setApplicationName(basis::PROGRAMM);
    QApplication::setApplicationDisplayName(basis::PROGRAMM);
    QApplication::setOrganizationName(QStringLiteral("Ruvik Orsenhald"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    plattform::desktop_dateiname_setzen();
    sprache::qt_uebersetzung_laden(&anwendung);
    fenster::programm_icon_setzen(&anwendung);
    QObject* filter = fenster::taskleisten_dialoge_installieren(&anwendung);
    anwendung.setProperty("_taskleisten_dialogfilter", QVariant::fromValue(filter));
    QObject::connect(&anwendung, &QCoreApplication::aboutToQuit, [] {
        // The application waits for its pool threads on the way out: no download may hold it.
        http::stopp_setzen();
        // The profiles' end (browser::profile_abbauen) writes their last cookies; the wait here
        // ends once the engine has answered.
        browser::daten_sichern_bis_ruhe(1200, 100);
    });
    start::fehlermelder_einrichten(still);
    // The comparison window and the setup wizard build their market runs through this.
    marktlauf::installieren();
    // The comparison window opens the shop set-up wizard through this.
    shopeinrichtung::installieren();
    // No window or dialog opens with its buttons beyond a small screen.
    layouthilfe::im_bildschirm_halten(&anwendung);
    // Every window takes the keys when it opens, and no size grip covers a button.
    layouthilfe::bedienbar_halten(&anwendung);

    std::unique_ptr<Hauptfenster> fenster;
    const QString datenbank = start::datenbank_beim_start();
    for (;;) {
        // An import of another window holds the store: this start waits for its end.
        if (!still && !start::auf_import_warten(datenbank)) return 0;
        try {
            fenster = std::make_unique<Hauptfenster>(still);
            break;
        } catch (...) {
            // An import that began during the opening: waited for, then the start again.
            if (!still && start::import_hielt_den_start(std::current_exception(), datenbank)) continue;
            // Never a silent end: the user (or the log of the scheduled run) learns why.
            start::startfehler_melden(std::current_exception(), still);
            return 1;
        }
    }
    start::programmende_beachten(*fenster);

    // Cookies the engine has not written yet are kept only when the window with its pages and
    // then the profiles go while the application object still lives, on every way out.
    struct Abbau {
        std::unique_ptr<Hauptfenster>& fenster;
        ~Abbau() {
            fenster.reset();
            browser::profile_abbauen();
        }
    } abbau{fenster};

    if (still) {
        fenster->stiller_lauf();
    } else {
        if (!start::_agb_zustimmung(*fenster)) return 0;
        fenster->show();
    }
    return anwendung.exec();
}
