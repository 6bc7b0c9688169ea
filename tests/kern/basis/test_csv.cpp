// The CSV writer: quoting only where a field needs it, the byte-order mark and CR LF, formula
// neutralisation for spreadsheets (numbers left alone), and writing through a temporary name
// so a failed write leaves the target as it was.
#include "basis/csv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString s(const char* t) { return QString::fromUtf8(t); }
}  // namespace

class TestCsv : public QObject {
    Q_OBJECT

private slots:
    void feld_data() {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<bool>("entschaerfen");
        QTest::addColumn<QString>("geschrieben");
        QTest::newRow("schlicht") << s("Markt Nord") << true << s("Markt Nord");
        QTest::newRow("leer") << QString() << true << QString();
        QTest::newRow("Trenner") << s("a;b") << true << s("\"a;b\"");
        QTest::newRow("Anführung") << s("sagt \"ja\"") << true << s("\"sagt \"\"ja\"\"\"");
        QTest::newRow("Zeilenumbruch") << s("a\nb") << true << s("\"a\nb\"");
        QTest::newRow("Wagenrücklauf") << s("a\rb") << true << s("\"a\rb\"");
        QTest::newRow("Komma bleibt") << s("1,29") << true << s("1,29");
        QTest::newRow("Formel") << s("=HYPERLINK(\"x\")") << true << s("\"'=HYPERLINK(\"\"x\"\")\"");
        QTest::newRow("Plus") << s("+49 30") << true << s("'+49 30");
        QTest::newRow("At") << s("@SUM(A1)") << true << s("'@SUM(A1)");
        QTest::newRow("Minus-Text") << s("-x") << true << s("'-x");
        QTest::newRow("negative Zahl") << s("-3,50") << true << s("-3,50");
        QTest::newRow("Tabulator") << s("\tx") << true << s("'\tx");
        QTest::newRow("maschinenlesbar") << s("=1+1") << false << s("=1+1");
        // Control characters never go out raw, in either kind of file; a NUL before a formula
        // does not hide it.
        QTest::newRow("NUL") << QString::fromUtf16(u"a\u0000b", 3) << true << s("ab");
        QTest::newRow("NUL maschinenlesbar") << QString::fromUtf16(u"a\u0000b\u0001", 4) << false << s("ab");
        QTest::newRow("NUL vor Formel") << QString::fromUtf16(u"\u0000=1+1", 5) << true << s("'=1+1");
        QTest::newRow("DEL und C1") << QString::fromUtf16(u"x\u007f\u0085\u009fy") << true << s("xy");
        QTest::newRow("erstes Zeichen nach C1") << QString::fromUtf16(u"\u00a0x") << true << QString::fromUtf16(u"\u00a0x");
    }
    void feld() {
        QFETCH(QString, feld);
        QFETCH(bool, entschaerfen);
        QFETCH(QString, geschrieben);
        basis::CsvOptionen optionen;
        optionen.formeln_entschaerfen = entschaerfen;
        QCOMPARE(basis::csv_feld(feld, optionen), geschrieben);
    }

    void text() {
        const QByteArray bytes = basis::csv_text({{s("Händler"), s("Status")}, {s("a;b"), QString()}});
        QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF") + s("Händler;Status\r\n\"a;b\";\r\n").toUtf8());
        basis::CsvOptionen optionen;
        optionen.trenner = u',';
        optionen.bom = false;
        QCOMPARE(basis::csv_text({{s("a,b"), s("c;d")}}, optionen), QByteArray("\"a,b\",c;d\r\n"));
        QCOMPARE(basis::csv_text({}), QByteArray("\xEF\xBB\xBF"));
    }

    void schreiben() {
        QTemporaryDir ordner;
        const QString pfad = QDir(ordner.path()).filePath(s("matrix.csv"));
        {
            QFile alt(pfad);
            QVERIFY(alt.open(QIODevice::WriteOnly));
            alt.write("alt");
        }
        QVERIFY(!basis::csv_schreiben(pfad, {{s("a"), s("b")}}));
        QFile datei(pfad);
        QVERIFY(datei.open(QIODevice::ReadOnly));
        QCOMPARE(datei.readAll(), QByteArray("\xEF\xBB\xBF" "a;b\r\n"));
        // Nothing but the file itself is left in the folder.
        QCOMPARE(QDir(ordner.path()).entryList(QDir::Files), QStringList{s("matrix.csv")});
        // A folder that does not exist: an error text, nothing written.
        const QString fehlt = QDir(ordner.path()).filePath(s("fehlt/matrix.csv"));
        const auto fehler = basis::csv_schreiben(fehlt, {{s("a")}});
        QVERIFY(fehler && !fehler->isEmpty());
        QVERIFY(!QFile::exists(fehlt));
    }
};

QTEST_GUILESS_MAIN(TestCsv)
#include "test_csv.moc"
