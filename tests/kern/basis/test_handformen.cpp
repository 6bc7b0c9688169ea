// Numbers and dates reach the screen through the display functions of basis/anzeige.h only. The
// sources are searched for the forms that used to be written by hand (a German date pattern, a
// fixed-point number beside a per cent sign or inside a text's placeholder, an ISO date made for
// the eye) and the English catalogue for German number and date forms; the places that write a
// machine form on purpose are listed with their reason.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <vector>

namespace {

QString quellwurzel() { return QDir(QStringLiteral(KELVARO_TESTDATEN "/../..")).absolutePath(); }

struct Muster {
    const char* name;
    QRegularExpression ausdruck;
};

const std::vector<Muster>& muster() {
    static const std::vector<Muster> liste{
        // "dd.MM.yyyy" and its kin in any literal: the German date written by hand.
        {"deutsches Datum", QRegularExpression(QStringLiteral(R"re("dd\.MM)re"))},
        // QString::number(x, 'f', n) next to a per cent sign or filling a text's placeholder.
        {"Prozent von Hand", QRegularExpression(QStringLiteral(R"re(QString::number\([^;]*'f'.*%|%.*QString::number\([^;]*'f')re"))},
        {"Zahl von Hand im Text", QRegularExpression(QStringLiteral(R"re(\{u"\w+",\s*QString::number\([^;]*'f')re"))},
        // A count filling a text's placeholder without the language's grouping ("30000").
        {"Anzahl von Hand im Text", QRegularExpression(QStringLiteral(R"re(\{u"\w+",\s*QString::number\((?![^;]*'f'))re"))},
        // An ISO date made from a date value.
        {"ISO-Datum", QRegularExpression(QStringLiteral(R"re(toString\((Qt::ISODate|(QStringLiteral\()?u?"yyyy-MM-dd))re"))},
    };
    return liste;
}

// Files that write a machine form with one of the patterns on purpose.
struct Erlaubt {
    const char* datei;  // below app/
    const char* muster;
    const char* grund;
};
constexpr Erlaubt ERLAUBT[] = {
    {"kern/basis/anzeige.cpp", "deutsches Datum", "the display functions themselves"},
    {"kern/basis/zeit.cpp", "ISO-Datum", "the stored ISO 8601 forms"},
    {"kern/exporte/exportdaten.cpp", "deutsches Datum", "export files keep their German form"},
    {"kern/benachrichtigungen/aenderungsbericht_mappe.cpp", "deutsches Datum", "workbook cells of the German report"},
    {"kern/importieren/zellen.cpp", "ISO-Datum", "a workbook cell's date as the import reads it"},
    {"kern/mitteilungen/mitteilungen.cpp", "ISO-Datum", "the day key of a read notice"},
    {"kern/support/support.cpp", "ISO-Datum", "a field of the diagnostics record"},
    {"kern/plattform/aufgabe.cpp", "ISO-Datum", "the scheduled task's start in its XML"},
    {"kern/pruefmatrix/praxistests.cpp", "ISO-Datum", "a stored time and a file name"},
    {"kern/sicherungen/sicherungen.cpp", "ISO-Datum", "a backup's file name"},
    {"kern/uebergabe/uebernahme.cpp", "ISO-Datum", "a folder name"},
    {"kern/exporte/schreiber.cpp", "ISO-Datum", "an export's file name"},
    {"kern/benachrichtigungen/mailauftrag.cpp", "ISO-Datum", "the attachment's file name"},
    {"kern/auswertungen/bericht_regeln.cpp", "ISO-Datum", "the report's file name"},
    {"gui/datenpflegebefehle/pakete.cpp", "ISO-Datum", "the package's proposed file name"},
    {"gui/datenpflegebefehle/vollpaket.cpp", "ISO-Datum", "the hand-over package's file name"},
    {"kern/updater/updater.cpp", "Anzahl von Hand im Text", "an HTTP status code"},
    {"kern/http/http.cpp", "Anzahl von Hand im Text", "an HTTP status code"},
    {"kern/shopregeln/dienst.cpp", "Anzahl von Hand im Text", "an HTTP status code"},
    {"kern/uebergabe/paket.cpp", "Anzahl von Hand im Text", "an archive error code"},
    {"kern/support/support.cpp", "Anzahl von Hand im Text", "an archive error code"},
    {"kern/plattform/geheimnisse_windows.cpp", "Anzahl von Hand im Text", "an operating system error code"},
    {"kern/plattform/geheimnisse_linux.cpp", "Anzahl von Hand im Text", "an operating system error code"},
    {"kern/plattform/mailschutz_windows.cpp", "Anzahl von Hand im Text", "an operating system error code"},
    {"kern/plattform/aufgabe.cpp", "Anzahl von Hand im Text", "a process exit code"},
    {"kern/paket/paket.cpp", "Anzahl von Hand im Text", "a line number of the file"},
    {"kern/importieren/leser_csv.cpp", "Anzahl von Hand im Text", "a line number of the file"},
};

bool erlaubt(const QString& datei, const char* name) {
    for (const Erlaubt& e : ERLAUBT)
        if (datei == QLatin1String(e.datei) && qstrcmp(e.muster, name) == 0) return true;
    return false;
}

}  // namespace

class TestHandformen : public QObject {
    Q_OBJECT

private slots:
    // The patterns find what they are meant to find, and the allow-list names real files.
    void muster_greifen_data() {
        QTest::addColumn<QString>("zeile");
        QTest::addColumn<QString>("name");  // empty: no pattern matches
        QTest::newRow("datum") << QStringLiteral(R"(t.toString(QStringLiteral("dd.MM.yyyy  HH:mm")))") << "deutsches Datum";
        QTest::newRow("achse") << QStringLiteral(R"(tag.toString(u"dd.MM."))") << "deutsches Datum";
        QTest::newRow("prozent") << QStringLiteral(R"(QString::number(q, 'f', 1) + QStringLiteral(" %"))")
                                 << "Prozent von Hand";
        QTest::newRow("platzhalter") << QStringLiteral(R"({u"schwelle", QString::number(v.schwelle, 'f', 1)}})")
                                     << "Zahl von Hand im Text";
        QTest::newRow("iso") << QStringLiteral(R"(d.toString(Qt::ISODate))") << "ISO-Datum";
        QTest::newRow("iso literal") << QStringLiteral(R"(d.toString(QStringLiteral("yyyy-MM-dd")))") << "ISO-Datum";
        QTest::newRow("ganze zahl") << QStringLiteral(R"(QString::number(n) + u'%')") << QString();
        QTest::newRow("anzahl") << QStringLiteral(R"({{u"zahl", QString::number(anzahl)}})") << "Anzahl von Hand im Text";
        QTest::newRow("anzahl gezeigt") << QStringLiteral(R"({{u"zahl", basis::ganz_anzeige(anzahl)}})") << QString();
        QTest::newRow("iso lesen") << QStringLiteral(R"(QDate::fromString(text, Qt::ISODate))") << QString();
        QTest::newRow("stil") << QStringLiteral(R"(QString::number(punkte, 'f', 2) + QStringLiteral("pt;"))") << QString();
    }
    void muster_greifen() {
        QFETCH(QString, zeile);
        QFETCH(QString, name);
        QString gefunden;
        for (const Muster& m : muster())
            if (m.ausdruck.match(zeile).hasMatch()) gefunden = QString::fromUtf8(m.name);
        QCOMPARE(gefunden, name);
    }

    void erlaubte_dateien_gibt_es() {
        for (const Erlaubt& e : ERLAUBT)
            QVERIFY2(QFile::exists(quellwurzel() + QStringLiteral("/app/") + QLatin1String(e.datei)), e.datei);
    }

    void keine_handformen_in_quellen() {
        QStringList funde;
        const QString app = quellwurzel() + QStringLiteral("/app");
        QDirIterator it(app, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        int dateien = 0;
        while (it.hasNext()) {
            const QString pfad = it.next();
            const QString datei = QDir(app).relativeFilePath(pfad);
            QFile f(pfad);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(pfad));
            ++dateien;
            const QStringList zeilen = QString::fromUtf8(f.readAll()).split(u'\n');
            for (qsizetype n = 0; n < zeilen.size(); ++n) {
                const QString zeile = zeilen[n].trimmed();
                if (zeile.startsWith(QStringLiteral("//"))) continue;
                for (const Muster& m : muster())
                    if (m.ausdruck.match(zeile).hasMatch() && !erlaubt(datei, m.name))
                        funde << QStringLiteral("%1:%2 (%3): %4").arg(datei).arg(n + 1).arg(QString::fromUtf8(m.name), zeile);
            }
        }
        QVERIFY(dateien > 100);
        QVERIFY2(funde.isEmpty(), qPrintable(funde.join(u'\n')));
    }

    // The English texts write English numbers and dates, the German ones no decimal point
    // before a per cent sign.
    void katalog_ohne_fremde_formen() {
        QFile datei(quellwurzel() + QStringLiteral("/app/sprachen/en.json"));
        QVERIFY(datei.open(QIODevice::ReadOnly));
        const QJsonObject katalog = QJsonDocument::fromJson(datei.readAll()).object();
        QVERIFY(katalog.size() > 100);
        static const QRegularExpression komma_prozent(QStringLiteral(R"(\d,\d+\s?%)"));
        static const QRegularExpression deutsches_datum(QStringLiteral(R"(\b\d{2}\.\d{2}\.(\d{4})?(\s|$))"));
        static const QRegularExpression punkt_prozent(QStringLiteral(R"(\d\.\d+\s?%)"));
        QStringList funde;
        for (auto it = katalog.begin(); it != katalog.end(); ++it) {
            if (punkt_prozent.match(it.key()).hasMatch()) funde << QStringLiteral("deutsch: ") + it.key();
            QStringList englisch;
            if (it.value().isObject())
                englisch << it.value()[QStringLiteral("one")].toString() << it.value()[QStringLiteral("other")].toString();
            else
                englisch << it.value().toString();
            for (const QString& text : englisch)
                if (komma_prozent.match(text).hasMatch() || deutsches_datum.match(text).hasMatch())
                    funde << QStringLiteral("englisch: ") + text;
        }
        QVERIFY2(funde.isEmpty(), qPrintable(funde.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestHandformen)
#include "test_handformen.moc"
