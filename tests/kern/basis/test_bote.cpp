// The way back from a worker: an answer runs on the receiver's thread while the receiver
// lives, and is let go elsewhere without posting; the end of the application with answers
// still queued ends the process.
#include "basis/bote.h"
#include "basis/fehler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Notes the thread it is let go on (where it was not moved away from).
struct Spur {
    std::shared_ptr<std::atomic<QThread*>> weg;
    explicit Spur(std::shared_ptr<std::atomic<QThread*>> w) : weg(std::move(w)) {}
    Spur(Spur&& andere) noexcept : weg(std::move(andere.weg)) {}
    Spur(const Spur&) = delete;
    ~Spur() {
        if (weg) weg->store(QThread::currentThread());
    }
};

using Ort = std::shared_ptr<std::atomic<QThread*>>;

Ort neuer_ort() { return std::make_shared<std::atomic<QThread*>>(nullptr); }

// The child: a worker sends an answer that holds the last share of an object of this thread
// whose deleter posts (deleteLater); the application goes with the answer still queued.
int abbau_im_kind(int argc, char** argv, const QByteArray& art) {
    bool gesendet = false;
    {
        QCoreApplication app(argc, argv);
        QObject* ziel = art == "ziel_geht_mit" ? new QObject(&app) : new QObject;  // the other one stays
        if (art == "nach_dem_ausgang") basis::Bote::alle_schliessen();
        const basis::Bote bote = basis::Bote::an(ziel);
        auto anteil = std::shared_ptr<QObject>(new QObject, [](QObject* o) { o->deleteLater(); });
        std::thread faden([&, anteil = std::move(anteil)]() mutable {
            gesendet = bote.senden([a = std::move(anteil)] {});
        });
        faden.join();
        if (gesendet == (art == "nach_dem_ausgang")) return 3;
    }
    return 0;
}

}  // namespace

class TestBote : public QObject {
    Q_OBJECT

private slots:
    void init() { basis::fehlermelder_setzen(nullptr); }

    // Answers from a worker run on the receiver's thread, in the order sent; what they hold
    // is let go there.
    void antworten_in_folge() {
        QObject ziel;
        const basis::Bote bote = basis::Bote::an(&ziel);
        QVERIFY(bote.offen());
        QStringList folge;
        std::vector<QThread*> faeden;
        const Ort ort = neuer_ort();
        std::atomic<int> angenommen = 0;
        std::thread faden([&, spur = Spur(ort)]() mutable {
            for (int i = 0; i < 2; ++i)
                angenommen += bote.senden([&, i] {
                    folge << QString::number(i);
                    faeden.push_back(QThread::currentThread());
                });
            angenommen += bote.senden([&, s = std::move(spur)] {
                folge << QStringLiteral("2");
                faeden.push_back(QThread::currentThread());
            });
        });
        faden.join();
        QCOMPARE(angenommen.load(), 3);
        QVERIFY(folge.isEmpty());
        QCOMPARE(ort->load(), nullptr);
        QTRY_COMPARE(folge, QStringList({s("0"), s("1"), s("2")}));
        for (QThread* f : faeden) QCOMPARE(f, QThread::currentThread());
        QCOMPARE(ort->load(), QThread::currentThread());
    }

    // Where the receiver has gone, or the program quits, an answer is dropped on the sender's
    // thread, with nothing posted; one that waits when the receiver goes never runs and is let
    // go on the receiver's thread.
    void ohne_empfaenger_data() {
        QTest::addColumn<QString>("wann");
        QTest::newRow("vor dem Senden weg") << s("vorher");
        QTest::newRow("mit wartender Antwort weg") << s("wartend");
        QTest::newRow("leerer Bote") << s("leer");
    }
    void ohne_empfaenger() {
        QFETCH(QString, wann);
        auto ziel = std::make_unique<QObject>();
        const basis::Bote bote = wann == u"leer" ? basis::Bote() : basis::Bote::an(ziel.get());
        if (wann == u"vorher") ziel.reset();
        bool gelaufen = false;
        bool angenommen = true;
        QThread* sender = nullptr;
        const Ort ort = neuer_ort();
        std::thread faden([&, spur = Spur(ort)]() mutable {
            sender = QThread::currentThread();
            angenommen = bote.senden([&gelaufen, s = std::move(spur)] { gelaufen = true; });
            // Let go within the call, not with the thread.
            if (!angenommen && ort->load() != sender) angenommen = true;
        });
        faden.join();
        QCOMPARE(angenommen, wann == u"wartend");
        if (wann == u"wartend") {
            QCOMPARE(ort->load(), nullptr);
            ziel.reset();
            QCOMPARE(ort->load(), QThread::currentThread());
        }
        QVERIFY(!bote.offen());
        QCoreApplication::processEvents();
        QVERIFY(!gelaufen);
    }

    // An answer that throws is reported by the program's guard; the next one still runs.
    void fehler_bleibt_drinnen() {
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString& ort, const QString&) { gemeldet << ort; });
        QObject ziel;
        const basis::Bote bote = basis::Bote::an(&ziel);
        bool zweite = false;
        std::thread faden([&] {
            bote.senden([] { throw std::runtime_error("kaputt"); });
            bote.senden([&] { zweite = true; });
        });
        faden.join();
        QTRY_VERIFY(zweite);
        QCOMPARE(gemeldet.size(), 1);
    }

    // Every messenger of one receiver shares its way.
    void ein_weg_je_empfaenger() {
        QObject ziel;
        const basis::Bote a = basis::Bote::an(&ziel);
        const basis::Bote b = basis::Bote::an(&ziel);
        QCOMPARE(ziel.children().size(), 1);
        int gelaufen = 0;
        a.senden([&] { ++gelaufen; });
        b.senden([&] { ++gelaufen; });
        QTRY_COMPARE(gelaufen, 2);
    }

    // The application goes while an answer that holds a share with a posting deleter waits:
    // the process ends (before, it waited on Qt's event lock for good at 0 % CPU).
    void ende_mit_wartender_antwort_data() {
        QTest::addColumn<QString>("art");
        QTest::newRow("Empfänger bleibt") << s("ziel_bleibt");
        QTest::newRow("Empfänger geht mit der Anwendung") << s("ziel_geht_mit");
        QTest::newRow("nach dem Ausgang gesendet") << s("nach_dem_ausgang");
    }
    void ende_mit_wartender_antwort() {
        QFETCH(QString, art);
        QProcess kind;
        kind.setProcessChannelMode(QProcess::MergedChannels);
        kind.start(QCoreApplication::applicationFilePath(), {s("--abbau"), art});
        // The child ends in milliseconds; the bound only tells an end from a hang.
        const bool fertig = kind.waitForFinished(60000);
        if (!fertig) {
            kind.kill();
            kind.waitForFinished(10000);
        }
        QVERIFY2(fertig, "the process did not end");
        QCOMPARE(kind.exitStatus(), QProcess::NormalExit);
        QVERIFY2(kind.exitCode() == 0, kind.readAll().constData());
    }
};

int main(int argc, char** argv) {
    if (argc > 2 && qstrcmp(argv[1], "--abbau") == 0) return abbau_im_kind(argc, argv, QByteArray(argv[2]));
    QCoreApplication app(argc, argv);
    TestBote test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_bote.moc"
