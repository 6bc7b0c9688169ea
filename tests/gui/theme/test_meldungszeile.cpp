// The status label that wraps a long message: a file path breaks after its separators, never
// inside a name, its text stays as set, and its height follows the lines it needs.
#include "theme/statuszeile.h"
#include "theme/tooltip.h"

#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }
constexpr QChar BRUCH(0x200B);

// The lines `text` takes at `breite` as Qt wraps it (at word boundaries, else anywhere).
QStringList zeilen(const QString& text, const QFont& schrift, int breite) {
    QTextLayout satz(text, schrift);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    satz.setTextOption(option);
    satz.beginLayout();
    QStringList ergebnis;
    for (QTextLine zeile = satz.createLine(); zeile.isValid(); zeile = satz.createLine()) {
        zeile.setLineWidth(breite);
        ergebnis << text.mid(zeile.textStart(), zeile.textLength());
    }
    satz.endLayout();
    return ergebnis;
}

}  // namespace

class TestMeldungszeile : public QObject {
    Q_OBJECT

private slots:
    // Break chances only inside long runs, after the separators of an address or a path.
    void bruchstellen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("kurz bleibt") << s("Gespeichert unter preise.xlsx") << s("Gespeichert unter preise.xlsx");
        QTest::newRow("langer Pfad") << s("Gespeichert unter /home/nutzer/Kelvaro_Preise_2026-12-31.xlsx")
                                     << s("Gespeichert unter /~home/~nutzer/~Kelvaro_~Preise_~2026-~12-~31.~xlsx");
        QTest::newRow("leer") << QString() << QString();
    }
    void bruchstellen() {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(theme::mit_bruchstellen(text), QString(erwartet).replace(u'~', BRUCH));
    }

    // A message with a long path at a narrow status line: every line but the last ends at a
    // blank or a separator, the label's text is the message as set, and the height holds
    // every line.
    void pfad_bricht_an_trennern_data() {
        QTest::addColumn<int>("breite");
        QTest::addColumn<bool>("roh_mitten");  // a plain label breaks inside a name here
        QTest::newRow("170 px") << 170 << true;
        QTest::newRow("260 px") << 260 << false;
    }
    void pfad_bricht_an_trennern() {
        QFETCH(int, breite);
        QFETCH(bool, roh_mitten);
        const QString meldung = s("Gespeichert unter /home/nutzer/Dokumente/Kelvaro_Preisvergleich_2026-12-31_Export.xlsx");
        theme::Meldungszeile zeile(meldung);
        zeile.setWordWrap(true);
        QCOMPARE(zeile.text(), meldung);
        const QStringList teile = zeilen(theme::mit_bruchstellen(meldung), zeile.font(), breite);
        QVERIFY2(teile.size() >= 2, qPrintable(teile.join(u'|')));
        for (qsizetype i = 0; i + 1 < teile.size(); ++i) {
            const QString z = teile[i];
            QVERIFY2(z.endsWith(u' ') || z.endsWith(BRUCH), qPrintable(teile.join(u'|')));
        }
        QVERIFY(zeile.hasHeightForWidth());
        QVERIFY(zeile.heightForWidth(breite) >= int(teile.size()) * zeile.fontMetrics().height());
        // The same message in a plain label breaks inside a name at the narrow width.
        const QStringList roh = zeilen(meldung, zeile.font(), breite);
        const bool mitten = std::any_of(roh.begin(), roh.end() - 1, [](const QString& z) {
            return !z.endsWith(u' ') && !z.endsWith(u'/') && !z.endsWith(u'_') && !z.endsWith(u'-') && !z.endsWith(u'.');
        });
        QVERIFY2(mitten == roh_mitten, qPrintable(roh.join(u'|')));
    }

    // Set to one line, the label keeps one line's height at any width: a message longer than
    // the line ends in "…" and its whole text leads the tool tip; a line break reads as a
    // blank; a message that fits keeps the label's own tip alone.
    void einzeilig_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("gezeigt");  // "…" at the end: elided
        QTest::newRow("passt") << s("Bereit.") << s("Bereit.");
        QTest::newRow("zeilenumbruch") << s("Fertig.\nGut.") << s("Fertig. Gut.");
        QTest::newRow("zu lang") << s("Abfrage abgebrochen. Bereits gelesene Ergebnisse bleiben erhalten. 12 Preise geändert")
                                 << s("…");
    }
    void einzeilig() {
        QFETCH(QString, text);
        QFETCH(QString, gezeigt);
        theme::Meldungszeile zeile(text);
        zeile.einzeilig_setzen(true);
        zeile.setToolTip(s("Eigener Tipp"));
        zeile.resize(200, 40);
        const int hoehe = zeile.fontMetrics().height() + zeile.contentsMargins().top() + zeile.contentsMargins().bottom();
        QVERIFY(!zeile.hasHeightForWidth());
        QVERIFY(!zeile.wordWrap());
        QCOMPARE(zeile.sizeHint().height(), hoehe);
        QCOMPARE(zeile.minimumSizeHint(), QSize(0, hoehe));
        QCOMPARE(zeile.text(), text);
        const bool gekuerzt = gezeigt == s("…");
        QCOMPARE(zeile.gekuerzt(), gekuerzt);
        if (gekuerzt) {
            QVERIFY(zeile.gezeigter_text().endsWith(gezeigt));
            QVERIFY(zeile.fontMetrics().horizontalAdvance(zeile.gezeigter_text()) <= zeile.contentsRect().width());
            QTextDocument tipp;
            tipp.setHtml(zeile.tooltip_text());
            QCOMPARE(tipp.toPlainText().remove(BRUCH), text + u'\n' + zeile.toolTip());
        } else {
            QCOMPARE(zeile.gezeigter_text(), gezeigt);
            QCOMPARE(zeile.tooltip_text(), zeile.toolTip());
        }
        // Back to wrapping, the height follows the lines again.
        zeile.einzeilig_setzen(false);
        QVERIFY(zeile.hasHeightForWidth());
        QVERIFY(zeile.wordWrap());
        QCOMPARE(zeile.gezeigter_text(), text);
        if (gekuerzt) QVERIFY(zeile.heightForWidth(200) >= 2 * zeile.fontMetrics().height());
    }

    // A one-line label given the width it asks for shows its whole message: the width is the
    // text's own, rounded up, so the eliding, which measures fractions, never cuts its end;
    // a width it caps keeps the message elided within it.
    void einzeilig_in_seiner_breite_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("punkte");
        QTest::newRow("zaehler") << s("11.303 Artikel   ·   30.000 Quellen   ·   2.052 Artikel geändert") << 9.0;
        QTest::newRow("meldung") << s("Abfrage läuft: 705 von 30.000 Artikeln · www.shop-a.test") << 9.0;
        QTest::newRow("halbe punkte") << s("Sicherung erstellt: kelvaro_2026-12-31_2215.db") << 10.5;
        QTest::newRow("schmale zeichen") << s("iiiiiiiiiiiiiiiiiiiiilllllllll.,;:") << 11.3;
    }
    void einzeilig_in_seiner_breite() {
        QFETCH(QString, text);
        QFETCH(double, punkte);
        theme::Meldungszeile zeile(text);
        QFont schrift = zeile.font();
        schrift.setPointSizeF(punkte);
        zeile.setFont(schrift);
        zeile.einzeilig_setzen(true);
        zeile.resize(zeile.sizeHint());
        QVERIFY2(!zeile.gekuerzt(), qPrintable(zeile.gezeigter_text()));
        zeile.wunschbreite_begrenzen(zeile.sizeHint().width() / 2);
        QVERIFY(zeile.sizeHint().width() > 0);
        zeile.resize(zeile.sizeHint());
        QVERIFY(zeile.gekuerzt());
        zeile.wunschbreite_begrenzen(0);
        zeile.resize(zeile.sizeHint());
        QVERIFY(!zeile.gekuerzt());
    }
};

QTEST_MAIN(TestMeldungszeile)
#include "test_meldungszeile.moc"
