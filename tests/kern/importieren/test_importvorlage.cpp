// The Excel import template: read back through the import it maps every column and holds no
// data rows; its look, validations and column formats as the package stores them; the guide
// sheet; the target path a save dialog's answer becomes; replacing and failing writes.

#include "importieren/leser.h"
#include "importieren/spalten.h"
#include "importieren/vorlage.h"

#include "bib/mappe_lesen.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// Builds the template in memory and serialises it, without touching the disk. If serialising
// fails, the result is an empty array, so a broken build shows up only in the checks of the
// calling test.
QByteArray vorlage_bytes() {
    basis::Arbeitsmappe mappe;
    importieren::vorlage_aufbauen(mappe);
    return mappe.bytes().value_or(QByteArray());
}

// Turns a zero-based index into a column letter: 0 gives A, 19 gives T. It knows single letters
// only, so 26 would give "[" instead of AA.
QString spalte(int c) { return QString(QChar(u'A' + c)); }

}  // namespace

// The slots share no state: each builds its own workbook or works in its own temporary folder, so
// they can run alone or in any order. Content and layout are checked on bytes from vorlage_bytes;
// the slots that call vorlage_schreiben also cover the way through a file.
class TestImportvorlage : public QObject {
    Q_OBJECT

private slots:
    // Written to a file and read by the import reader: all 20 fields recognised, each in its
    // own column in table order, and no data rows.
    void zurueckgelesen() {
        // Deletes the folder and its content when it goes out of scope, so the file must be read
        // back before the slot ends.
        QTemporaryDir ordner;
        const QString pfad = ordner.filePath(s(importieren::VORLAGE_DATEINAME));
        // An empty optional means the file was written; otherwise it holds the error text.
        QCOMPARE(importieren::vorlage_schreiben(pfad), std::optional<QString>());
        const importieren::Tabelle t = importieren::datei_lesen(pfad);
        QCOMPARE(int(t.kopf.size()), 20);
        // The validations and the filter reach down to row 1001, yet none of those prepared rows
        // may come back as an article.
        QVERIFY(t.zeilen.empty());
        const importieren::Zuordnung z = importieren::_spalten_zuordnen(t.kopf);
        QCOMPARE(int(z.size()), 20);
        // The position in this list is the expected column: "url" at index 1 must be found in
        // column B. Moving a column in the template means moving its name here too.
        const QStringList spalten{s("eigene_nummer"),  s("url"),           s("bezeichnung"),     s("bereich"),
                                  s("eigener_preis"),  s("vk_preisbasis"), s("mwst_satz"),       s("quell_preisbasis"),
                                  s("ean"),            s("marke"),         s("hersteller_nr"),   s("inhalt"),
                                  s("wichtig"),        s("notiz"),         s("staffelmenge_1"),  s("staffelpreis_1"),
                                  s("staffelmenge_2"), s("staffelpreis_2"), s("staffelmenge_3"), s("staffelpreis_3")};
        for (int c = 0; c < spalten.size(); ++c) {
            // Checked before the lookup, so that a missing field fails under its own name and not
            // inside at().
            QVERIFY2(z.count(spalten[c]), qPrintable(spalten[c]));
            QCOMPARE(z.at(spalten[c]), c);
        }
    }

    void artikelblatt() {
        const testbib::Gelesen m = testbib::mappe_lesen(vorlage_bytes());
        // Comparing with an empty string instead of testing for emptiness puts the reader's error
        // text into the failure output.
        QCOMPARE(m.fehler, QString());
        QCOMPARE(m.titel(), (QStringList{s("Artikel"), s("Hinweise")}));
        QCOMPARE(m.aktiv, 0);
        const testbib::Gelesenes_blatt& b = m.blaetter.at(0);
        QVERIFY(b.gewaehlt);
        // The last row being 1 and the cell count being 20 together show that only the heading row
        // holds cells, one in each of the columns A to T.
        QCOMPARE(b.letzte_zeile, 1);
        QCOMPARE(int(b.zellen.size()), 20);
        QCOMPARE(b.zelle(s("A1")).text, s("Artikelnummer"));
        QCOMPARE(b.zelle(s("H1")).text, s("Händlerpreisbasis"));
        QCOMPARE(b.zelle(s("T1")).text, s("Staffelpreis 3"));
        for (int c = 0; c < 20; ++c) {
            const testbib::Stil st = b.zelle(spalte(c) + u'1').stil;
            QVERIFY(b.zelle(spalte(c) + u'1').ist_text);
            // Colours are stored as ARGB with the alpha value first, so both start with FF for
            // fully opaque.
            QCOMPARE(st.fuellung, s("FF1F6FEB"));
            QCOMPARE(st.schriftfarbe, s("FFFFFFFF"));
            QVERIFY(st.fett);
            QCOMPARE(st.senkrecht, s("center"));
            QCOMPARE(st.waagrecht, QString());
            QCOMPARE(st.zahlformat, QString());  // the column's format is not the heading's
            // Widths are keyed from 1 while c counts from 0: index 0 looks up key 1, column A.
            QVERIFY(b.breite_eigen.at(c + 1));
        }
        // Stored widths carry the cell padding: 18 characters -> 18.7109375, 105 -> 105.7109375.
        QCOMPARE(b.breiten.at(1), 18.7109375);
        QCOMPARE(b.breiten.at(2), 48.7109375);
        QCOMPARE(b.breiten.at(20), 15.7109375);
        QCOMPARE(b.hoehen.at(1), 24.0);
        // A2 is the first cell that scrolls, so exactly the heading row stays in place and no
        // column does.
        QCOMPARE(b.fixiert, s("A2"));
        QCOMPARE(b.fixiert_zeilen, 1);
        QCOMPARE(b.fixiert_spalten, 0);
        // The range includes the heading, which leaves rows 2 to 1001 for data, the same 1000 rows
        // the validations cover.
        QCOMPARE(b.filter, s("A1:T1001"));
        QVERIFY(b.gitternetz);
    }

    // Four validations in the order F, H, M, G, each on rows 2 to 1001 only, blanks allowed,
    // no alert and no input message, the lists offered as drop-downs.
    void gueltigkeiten() {
        const testbib::Gelesen m = testbib::mappe_lesen(vorlage_bytes());
        // A reference into m, which therefore has to be a named variable: taken from the temporary
        // result of mappe_lesen, it would dangle after this line.
        const auto& g = m.blaetter.at(0).gueltigkeiten;
        // QCOMPARE leaves the slot on failure, so the unchecked accesses g[0] to g[3] below are
        // reached only if all four exist.
        QCOMPARE(g.size(), std::size_t(4));
        const QStringList bereiche{s("F2:F1001"), s("H2:H1001"), s("M2:M1001"), s("G2:G1001")};
        // The quotation marks are part of the stored formula: they make it a literal list, where
        // the bare words would be read as names or references. The fourth entry is no list but the
        // lower limit of the decimal check.
        const QStringList formeln{s("\"brutto,netto\""), s("\"auto,brutto,netto\""), s("\"ja,nein\""), s("0")};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(g[i].bereich, bereiche[i]);
            QCOMPARE(g[i].formel1, formeln[i]);
            QCOMPARE(g[i].art, i < 3 ? s("list") : s("decimal"));
            QVERIFY(g[i].leer_erlaubt);
            QVERIFY(!g[i].fehlermeldung);
            QVERIFY(!g[i].eingabehinweis);
            QVERIFY(!g[i].ohne_auswahl);
        }
        QCOMPARE(g[3].operator_, s("between"));
        // Together with the "0" checked in the loop, this lets column G take decimals from 0 to
        // 100.
        QCOMPARE(g[3].formel2, s("100"));
    }

    // Number formats on the column definitions of E, G and O to T; every other column has none.
    void spaltenformate() {
        const testbib::Gelesen m = testbib::mappe_lesen(vorlage_bytes());
        const auto& st = m.blaetter.at(0).spaltenstile;
        const std::map<int, QString> erwartet{{5, s("#,##0.00")}, {7, s("0.0")},       {15, s("0")},
                                              {16, s("#,##0.00")}, {17, s("0")},       {18, s("#,##0.00")},
                                              {19, s("0")},        {20, s("#,##0.00")}};
        // Equal sizes, and every expected key found below, together prove that no further column
        // carries a style.
        QCOMPARE(st.size(), erwartet.size());
        for (const auto& [c, code] : erwartet) {
            // Keys count from 1, spalte from 0, hence c - 1: key 5 is reported as E.
            QVERIFY2(st.count(c), qPrintable(spalte(c - 1)));
            QCOMPARE(st.at(c).zahlformat, code);
            // A bold column style would carry over to what users type in; bold belongs to the
            // heading cells alone.
            QVERIFY(!st.at(c).fett);
        }
    }

    // The guide is a single column of 13 cells, one per row: the title in row 1, then subheadings
    // in the even rows, each followed by its text in the odd row below.
    void hinweisblatt() {
        const testbib::Gelesen m = testbib::mappe_lesen(vorlage_bytes());
        const testbib::Gelesenes_blatt& b = m.blaetter.at(1);
        QVERIFY(!b.gitternetz);
        QVERIFY(!b.gewaehlt);
        QCOMPARE(b.letzte_zeile, 13);
        QCOMPARE(int(b.zellen.size()), 13);
        QCOMPARE(b.zelle(s("A1")).text, s("Kelvaro-Importvorlage"));
        QCOMPARE(b.zelle(s("A12")).text, s("Leere optionale Felder"));
        QVERIFY(b.zelle(s("A11")).text.startsWith(s("Bis zu 3 Mengenstufen: „Staffelmenge 1“ ist die Menge")));
        QVERIFY(b.zelle(s("A11")).text.contains(s(" der Preis dafür – z. B. ab 10 Stück 5,99.")));
        QCOMPARE(b.breiten.at(1), 105.7109375);
        // The rows set in bold. Height follows the same split: 28 for these, 38 for the text rows,
        // which need room for wrapped lines.
        const QList<int> fett{1, 2, 4, 6, 8, 10, 12};
        for (int r = 1; r <= 13; ++r) {
            const testbib::Stil st = b.zelle(s("A") + QString::number(r)).stil;
            QCOMPARE(st.fett, fett.contains(r));
            QCOMPARE(st.groesse, r == 1 ? 14.0 : 11.0);
            QVERIFY(st.umbruch);
            QCOMPARE(st.senkrecht, s("top"));
            QCOMPARE(b.hoehen.at(r), fett.contains(r) ? 28.0 : 38.0);
        }
    }

    // The ending is compared without regard to case and a matching name keeps its spelling.
    // Anything else gets ".xlsx" appended, with nothing replaced or cut off: "liste.xls" becomes
    // "liste.xls.xlsx" and "liste." becomes "liste..xlsx".
    void pfad_data() {
        QTest::addColumn<QString>("gewaehlt");
        QTest::addColumn<QString>("pfad");
        QTest::newRow("ohne endung") << s("/h/liste") << s("/h/liste.xlsx");
        QTest::newRow("xlsx") << s("/h/liste.xlsx") << s("/h/liste.xlsx");
        QTest::newRow("gross") << s("/h/Liste.XLSX") << s("/h/Liste.XLSX");
        QTest::newRow("gemischt") << s("/h/liste.XlSx") << s("/h/liste.XlSx");
        QTest::newRow("xls") << s("/h/liste.xls") << s("/h/liste.xls.xlsx");
        QTest::newRow("punkt am ende") << s("/h/liste.") << s("/h/liste..xlsx");
        // A cancelled dialog must stay empty; appending the ending here would turn it into a file
        // called ".xlsx".
        QTest::newRow("abgebrochen") << QString() << QString();
    }
    void pfad() {
        QFETCH(QString, gewaehlt);
        QFETCH(QString, pfad);
        QCOMPARE(importieren::vorlage_pfad(gewaehlt), pfad);
    }

    // An existing file is replaced; a folder that does not exist gives the operating
    // system's text and writes nothing.
    void ersetzen_und_scheitern() {
        QTemporaryDir ordner;
        const QString pfad = ordner.filePath(s("vorlage.xlsx"));
        {
            // The inner block closes the file, and so flushes it, before the template is written
            // over it; an open handle can block the replacement on Windows.
            QFile alt(pfad);
            QVERIFY(alt.open(QIODevice::WriteOnly));
            alt.write("alt");
        }
        QCOMPARE(importieren::vorlage_schreiben(pfad), std::optional<QString>());
        QFile neu(pfad);
        QVERIFY(neu.open(QIODevice::ReadOnly));
        // Reading the sheet titles shows that the old content is really gone, which the mere
        // existence of the file would not.
        QCOMPARE(testbib::mappe_lesen(neu.readAll()).titel(), (QStringList{s("Artikel"), s("Hinweise")}));

        const QString fehlt = ordner.filePath(s("fehlt/vorlage.xlsx"));
        const std::optional<QString> fehler = importieren::vorlage_schreiben(fehlt);
        // Must come before the access through ->, which is undefined on an empty optional; QVERIFY
        // leaves the slot if there is no error.
        QVERIFY(fehler);
        // The wording depends on system and language, so only its presence is checked.
        QVERIFY(!fehler->isEmpty());
        QVERIFY(!QFile::exists(fehlt));
    }
};

QTEST_MAIN(TestImportvorlage)
#include "test_importvorlage.moc"
