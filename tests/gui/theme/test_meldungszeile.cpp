// The status label that wraps a long message: a file path breaks after its separators, never
// inside a name, its text stays as set, and its height follows the lines it needs.
#include "theme/statuszeile.h"
#include "theme/tooltip.h"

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
};

QTEST_MAIN(TestMeldungszeile)
#include "test_meldungszeile.moc"
