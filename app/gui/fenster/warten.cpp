/*
 * Runs a piece of work on the thread pool while the calling thread waits in a local event loop
 * under a progress dialog. The work shares two counters and a cancel flag with the dialog: the job
 * writes the counters, a 100 ms timer reads them, and the cancel button sets the flag. The job's
 * closing signal carries the error text and ends the loop. The shared state is reference-counted,
 * so a job that outlives the wait still writes to valid memory.
 */
#include "fenster/warten.h"

#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace fenster {

using sprache::t;

void im_pool_starten(std::function<void()> arbeit, std::shared_ptr<Jobsignale> signale) {
    QThreadPool::globalInstance()->start([arbeit = std::move(arbeit), signale = std::move(signale)] {
        QString fehler;
        try {
            arbeit();
        } catch (const std::exception& e) {
            fehler = basis::fehlertext(e);
            // An empty text means success to the receiver, so an exception without a message needs
            // a mark of its own.
            if (fehler.isEmpty()) fehler = QStringLiteral("?");
        } catch (...) {
            fehler = QStringLiteral("?");
        }
        emit signale->fertig(fehler);
    });
}

Wartausgang mit_fortschritt_warten(const Warteanzeige& anzeige,
                                   std::function<void(const std::atomic<bool>*, const Fortschritt&)> arbeit) {
    struct Stand {
        std::atomic<bool> abbruch = false;
        std::atomic<qint64> fertig = 0;
        std::atomic<qint64> gesamt = 0;
    };
    auto stand = std::make_shared<Stand>();
    auto signale = auftraege::detail::signale_neu<Jobsignale>();
    Wartausgang ausgang;
    bool fertig = false;
    QEventLoop schleife;
    // The signal comes from a pool thread while the loop lives in this one, so Qt queues it and
    // the locals are written without a lock. With the loop as context, a report after the return
    // reaches nobody.
    QObject::connect(signale.get(), &Jobsignale::fertig, &schleife, [&](const QString& fehler) {
        ausgang.fehler = fehler;
        fertig = true;
        schleife.quit();
    });

    constexpr int STUFEN = 1000;
    QProgressDialog fortschritt(anzeige.text, anzeige.abbrechbar ? t("Abbrechen") : QString(), 0, 0, anzeige.eltern);
    fortschritt.setObjectName(anzeige.name);
    fortschritt.setWindowTitle(anzeige.titel);
    if (anzeige.titel_ganz)
        fortschritt.setMinimumWidth(fortschritt.fontMetrics().horizontalAdvance(fortschritt.windowTitle()) + 160);
    fortschritt.setWindowModality(anzeige.modal);
    fortschritt.setMinimumDuration(0);
    fortschritt.setAutoClose(false);
    fortschritt.setAutoReset(false);
    if (!anzeige.abbrechbar) fortschritt.setCancelButton(nullptr);
    QObject::connect(&fortschritt, &QProgressDialog::canceled, &fortschritt, [&] {
        stand->abbruch.store(true);
        fortschritt.setLabelText(t("Wird abgebrochen …"));
        // QProgressDialog hides itself on cancel; it is shown again because the job still has to
        // notice the flag.
        fortschritt.show();
    });
    // The job counts; the dialog takes the count a few times a second.
    QTimer takt(&fortschritt);
    takt.setInterval(100);
    QObject::connect(&takt, &QTimer::timeout, &fortschritt, [&] {
        if (stand->abbruch.load()) return;
        const qint64 gesamt = stand->gesamt.load();
        if (gesamt <= 0) {
            fortschritt.setMaximum(0);
            return;
        }
        fortschritt.setMaximum(STUFEN);
        // Scaling keeps large counts within int: 3 of 8 gives 375 of 1000, and a count above the
        // total stops at 1000.
        fortschritt.setValue(int(std::min<qint64>(STUFEN, stand->fertig.load() * STUFEN / gesamt)));
    });
    takt.start();
    rueckfrage::bedienbar_machen(&fortschritt);
    fortschritt.show();

    auto los = [arbeit = std::move(arbeit), stand, signale] {
        im_pool_starten(
            [arbeit, stand] {
                arbeit(&stand->abbruch, [stand](qint64 f, qint64 g) {
                    stand->fertig.store(f);
                    stand->gesamt.store(g);
                });
            },
            signale);
    };
    if (anzeige.vorlauf_ms > 0)
        QTimer::singleShot(anzeige.vorlauf_ms, &fortschritt, los);
    else
        los();
    if (!fertig) schleife.exec();
    takt.stop();
    fortschritt.hide();
    // Tells that cancel was pressed; the work may have run to its end all the same.
    ausgang.abgebrochen = stand->abbruch.load();
    ausgang.unvollendet = !fertig;
    return ausgang;
}

}  // namespace fenster
