// Clipboard copy of table cells: the copy text of a cell and the HTML table of copied rows.
#include "tabellen/kopieren.h"

#include <QTableWidgetItem>
#include <QtTest>

using namespace tabellen;

namespace {
// The frame around the rows is compared character by character, so a changed style or attribute in
// the generated HTML has to be changed here as well.
const QString ANFANG = QStringLiteral(
    "<html><head><meta charset=\"utf-8\"></head><body><table border=\"1\" cellspacing=\"0\" cellpadding=\"0\" "
    "style=\"border-collapse:collapse;font-family:Segoe UI,Arial,sans-serif;font-size:10pt\"><tbody>");
const QString ENDE = QStringLiteral("</tbody></table></body></html>");
// The opening tag only; the expected rows add the text and the closing tag themselves.
const QString ZELLE = QStringLiteral(
    "<td style=\"border:1px solid #b8bec7;padding:4px 7px;vertical-align:top;white-space:nowrap\">");
}  // namespace

class TestKopieren : public QObject {
    Q_OBJECT

private slots:
    // 276 is Qt::UserRole (256) plus 20, clear of the roles Qt itself uses.
    void rolle() { QCOMPARE(KOPIERTEXT_ROLLE, 276); }

    void kopierwert() {
        // A place without an item copies as empty text.
        QCOMPARE(_kopierwert(nullptr), QString());

        QTableWidgetItem gezeigt(QStringLiteral("12,50 €"));
        QCOMPARE(_kopierwert(&gezeigt), QStringLiteral("12,50 €"));

        // The arrow is for show only and must not reach the clipboard.
        QTableWidgetItem anders(QStringLiteral("▸  Milch"));
        anders.setData(KOPIERTEXT_ROLLE, QStringLiteral("Milch"));
        QCOMPARE(_kopierwert(&anders), QStringLiteral("Milch"));

        // An empty copy text wins over the shown text.
        QTableWidgetItem leer(QStringLiteral("sichtbar"));
        // A role holding an empty string is not the same as a role never set: the first copies as
        // nothing, the second falls back to the shown text, as for gezeigt above.
        leer.setData(KOPIERTEXT_ROLLE, QString());
        QCOMPARE(_kopierwert(&leer), QString());

        QTableWidgetItem zahl(QStringLiteral("5,00"));
        // A double keeps a decimal point even when it is whole, so the copy is "5.0" and not the
        // "5,00" on show; the int below gets none.
        zahl.setData(KOPIERTEXT_ROLLE, 5.0);
        QCOMPARE(_kopierwert(&zahl), QStringLiteral("5.0"));
        zahl.setData(KOPIERTEXT_ROLLE, 7);
        QCOMPARE(_kopierwert(&zahl), QStringLiteral("7"));
    }

    void html_data() {
        QTest::addColumn<QList<QStringList>>("zeilen");
        QTest::addColumn<QString>("inhalt");  // between document start and end
        QTest::newRow("keine zeilen") << QList<QStringList>{} << "";
        QTest::newRow("zeile ohne zellen") << QList<QStringList>{{}} << "<tr></tr>";
        QTest::newRow("leere zelle") << QList<QStringList>{{QString()}} << "<tr>" + ZELLE + "</td></tr>";
        QTest::newRow("leerer text") << QList<QStringList>{{""}} << "<tr>" + ZELLE + "</td></tr>";
        QTest::newRow("maskiert") << QList<QStringList>{{"<b> & \"x\" 'y'"}}
                                  << "<tr>" + ZELLE + "&lt;b&gt; &amp; &quot;x&quot; &#x27;y&#x27;</td></tr>";
        // Text that already looks escaped is escaped once more, so a paste shows exactly what the
        // cell held.
        QTest::newRow("schon maskiert") << QList<QStringList>{{"A &amp; B"}}
                                        << "<tr>" + ZELLE + "A &amp;amp; B</td></tr>";
        QTest::newRow("zeilenumbruch") << QList<QStringList>{{"eins\nzwei"}}
                                       << "<tr>" + ZELLE + "eins<br>zwei</td></tr>";
        // Only the line feed becomes a break; tab, carriage return and outer spaces pass
        // unchanged.
        QTest::newRow("unveraendert") << QList<QStringList>{{" a\tb\r\nc ü "}}
                                      << "<tr>" + ZELLE + " a\tb\r<br>c ü </td></tr>";
        // Short rows are not filled up to the length of the longest.
        QTest::newRow("ungleich lang")
            << QList<QStringList>{{"1", "2"}, {"3"}}
            << "<tr>" + ZELLE + "1</td>" + ZELLE + "2</td></tr><tr>" + ZELLE + "3</td></tr>";
    }
    void html() {
        QFETCH(QList<QStringList>, zeilen);
        QFETCH(QString, inhalt);
        QCOMPARE(_kopiertabelle_html(zeilen), ANFANG + inhalt + ENDE);
    }
};

QTEST_MAIN(TestKopieren)
#include "test_kopieren.moc"
