// The import file reader: workbooks written by libxlsxwriter and built part by part, delimited
// texts in their dialects, and the errors a user sees for files it cannot read.

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "importieren/leser.h"

#include "bib/datenordner.h"

#include "importdaten.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <quazip.h>
#include <quazipfile.h>

#include <map>

using importieren::Tabelle;
using importieren::Zellwert;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString BESCHAEDIGT = s("Die Excel-Datei ist beschädigt oder kein gültiges Excel-Dokument.");

// A cell as kind and text: "s:Nr", "i:19", "d:0.899", "b:True", "t:2024-03-01", "-" when empty.
QString zelle(const Zellwert& w) {
    switch (w.index()) {
    case 0: return s("-");
    case 1: return s("s:") + std::get<QString>(w);
    case 2: return s("i:") + importieren::zelltext(w);
    case 3: return s("d:") + importieren::zelltext(w);
    case 4: return s("b:") + importieren::zelltext(w);
    default: return s("t:") + importieren::zelltext(w);
    }
}

// The table as lines "cell|cell", the heading first.
QString darstellung(const Tabelle& t) {
    QStringList zeilen;
    auto zeile = [](const importieren::Zeile& z) {
        QStringList teile;
        for (const Zellwert& w : z) teile << zelle(w);
        return teile.join(u'|');
    };
    if (!t.kopf.empty() || !t.zeilen.empty()) zeilen << zeile(t.kopf);
    for (const auto& z : t.zeilen) zeilen << zeile(z);
    return zeilen.join(u'\n');
}

using Teile = std::map<QString, QByteArray>;

void paket_schreiben(const QString& pfad, const Teile& teile) {
    QuaZip zip(pfad);
    QVERIFY(zip.open(QuaZip::mdCreate));
    for (const auto& [name, inhalt] : teile) {
        QuaZipFile datei(&zip);
        QVERIFY(datei.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
        datei.write(inhalt);
        datei.close();
    }
    zip.close();
}

const QByteArray NS = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

QByteArray blatt(const QByteArray& zeilen) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + NS + "><sheetData>" + zeilen +
           "</sheetData></worksheet>";
}

// A workbook of two sheets (the first active unless `aktiv` says otherwise), with shared
// strings "Nr", "Link", "A-1".
Teile mappe(const QByteArray& erstes, const QByteArray& aktiv = "0") {
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    return {
        {s("[Content_Types].xml"), "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {s("_rels/.rels"), "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"xl/workbook.xml\"/>"
                           "</Relationships>"},
        {s("xl/workbook.xml"), "<workbook " + NS + "><bookViews><workbookView activeTab=\"" + aktiv +
                                   "\"/></bookViews><sheets><sheet name=\"Eins\" sheetId=\"1\" r:id=\"rId1\"/>"
                                   "<sheet name=\"Zwei\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>"},
        {s("xl/_rels/workbook.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + rel + "worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"" + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
         "</Relationships>"},
        {s("xl/sharedStrings.xml"), "<sst " + NS + "><si><t>Nr</t></si><si><r><t>Li</t></r><r><t>nk</t></r>"
                                    "<rPh><t>phon</t></rPh></si><si><t xml:space=\"preserve\"> A-1 </t></si></sst>"},
        {s("xl/worksheets/sheet1.xml"), blatt(erstes)},
        {s("xl/worksheets/sheet2.xml"), blatt("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>zweites</t></is></c></row>")},
    };
}

// The workbook's styles part, linked from its relationships: `xfs` the cell formats (<xf/>
// elements), `formate` the own number formats before them.
void stile_setzen(Teile& teile, const QByteArray& formate, const QByteArray& xfs) {
    teile[s("xl/_rels/workbook.xml.rels")].replace(
        "</Relationships>",
        "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/></Relationships>");
    teile[s("xl/styles.xml")] = "<styleSheet " + NS + ">" + formate + "<cellXfs>" + xfs + "</cellXfs></styleSheet>";
}

// A text as UTF-16, little-endian unless `gross` says big-endian, with or without its
// byte-order mark.
QByteArray utf16_text(const QString& text, bool gross = false, bool marke = true) {
    QByteArray aus;
    if (marke) aus = gross ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char tief = char(c.unicode() & 0xFF), hoch = char(c.unicode() >> 8);
        aus += gross ? hoch : tief;
        aus += gross ? tief : hoch;
    }
    return aus;
}

// A part's XML stored as UTF-16 little-endian with its byte-order mark, as some programs write it.
QByteArray utf16(QByteArray xml) {
    xml.replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
    return utf16_text(QString::fromUtf8(xml));
}

// A line "VmHWM:   1234 kB" of /proc/self/status, in kB; -1 where there is none.
qint64 speicher_kb(const char* schluessel) {
    QFile f(s("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& zeile : f.readAll().split('\n'))
        if (zeile.startsWith(QByteArray(schluessel) + ':')) return zeile.mid(qsizetype(qstrlen(schluessel)) + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

}  // namespace

class TestImportleser : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;

    QString pfad(const QString& name) { return QDir(ordner->pfad()).filePath(name); }
    QString datei(const QString& name, const QByteArray& inhalt) {
        QFile f(pfad(name));
        if (f.open(QIODevice::WriteOnly)) f.write(inhalt);
        return f.fileName();
    }
    // The workbook of the parts `teile` under `name` in the test's folder.
    QString mappe_ablegen(const QString& name, const Teile& teile) {
        paket_schreiben(pfad(name), teile);
        return pfad(name);
    }
    // The workbook libxlsxwriter writes (tests/werkzeug/testmappe.c) under `name`.
    QString testmappe(const QString& name) {
        QProcess p;
        p.start(s(KELVARO_TESTMAPPE), {pfad(name)});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) QTest::qFail("kelvaro-testmappe failed", __FILE__, __LINE__);
        return pfad(name);
    }

private slots:
    void init() { ordner = std::make_unique<testbib::Datenordner>(); }
    void cleanup() { ordner.reset(); }

    // The active second sheet of a workbook libxlsxwriter wrote: shared strings, numbers as
    // numbers (0.899 stays 0.899, 19 a whole number), truth values, a formula's stored result,
    // a date; the empty third row comes back as an empty row.
    void mappe_von_libxlsxwriter() {
        const QString ziel = testmappe(s("Liste.XLSX"));
        if (QTest::currentTestFailed()) return;
        const Tabelle t = importieren::datei_lesen(ziel);
        QCOMPARE(darstellung(t),
                 s("s:Artikelnummer|s:URL|s:Eigener VK|s:MwSt. %|s:Wichtig|s:Summe|s:Datum\n"
                   "s:A-1|s:www.shop-a.test/p/1|d:0.899|i:19|b:True|i:2|t:2024-03-01\n"
                   "\n"
                   "s:A-2|s:https://www.shop-b.test/p/2|d:1234.5|d:7.5|b:False"));
    }

    // The same workbook through to the preview entries: the price cell 0.899 stays 0.899
    // (not 899 as its text would read), the address gets its scheme, TRUE is a yes.
    void mappe_bis_zum_eintrag() {
        const QString ziel = testmappe(s("Liste.xlsx"));
        if (QTest::currentTestFailed()) return;
        importtest::Bestand b;
        const auto e = importtest::bilden(b, importieren::datei_lesen(ziel));
        QCOMPARE(int(e.size()), 2);
        QCOMPARE(e[0].url, s("https://www.shop-a.test/p/1"));
        QCOMPARE(e[0].eigener_preis.value_or(-1), 0.899);
        QCOMPARE(e[0].mwst_satz.value_or(-1), 19.0);
        QCOMPARE(e[0].wichtig.value_or(false), true);
        QCOMPARE(e[0].status, importieren::STATUS_AKTUALISIERT);
        QCOMPARE(e[0].vorhanden_id.value_or(-1), b.a1);
        QCOMPARE(e[1].eigener_preis.value_or(-1), 1234.5);
        QCOMPARE(e[1].mwst_satz.value_or(-1), 7.5);
        QCOMPARE(e[1].wichtig.value_or(true), false);
        QCOMPARE(e[1].status, importieren::STATUS_NEU);
    }

    void mappe_von_hand_data() {
        QTest::addColumn<QByteArray>("zeilen");
        QTest::addColumn<QByteArray>("aktiv");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("geteilte und eingebettete texte")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                          "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" t=\"inlineStr\"><is><r><t>x</t></r>"
                          "<r><t>y</t></r></is></c></row>")
            << QByteArray("0") << s("s:Nr|s:Link\ns: A-1 |s:xy");
        QTest::newRow("formel ohne gespeicherten wert")
            << QByteArray("<row r=\"1\"><c r=\"A1\"><f>B1*2</f></c><c r=\"B1\" t=\"str\"><f>\"a\"</f><v>a</v></c></row>")
            << QByteArray("0") << s("-|s:a");
        QTest::newRow("luecken in zeilen und spalten")
            << QByteArray("<row r=\"1\"><c r=\"C1\"><v>3</v></c></row><row r=\"3\"><c><v>-1.5</v></c><c t=\"b\"><v>0</v>"
                          "</c><c t=\"e\"><v>#DIV/0!</v></c></row>")
            << QByteArray("0") << s("-|-|i:3\n\nd:-1.5|b:False|s:#DIV/0!");
        QTest::newRow("zweites blatt aktiv") << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")
                                             << QByteArray("1") << s("s:zweites");
        QTest::newRow("aktiv zeigt ins leere") << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")
                                               << QByteArray("7") << s("i:1");
        QTest::newRow("leeres blatt") << QByteArray() << QByteArray("0") << QString();
    }
    void mappe_von_hand() {
        QFETCH(QByteArray, zeilen);
        QFETCH(QByteArray, aktiv);
        QFETCH(QString, erwartet);
        QCOMPARE(darstellung(importieren::datei_lesen(mappe_ablegen(s("mappe.xlsx"), mappe(zeilen, aktiv)))), erwartet);
    }

    // Numbers under a date or time format are dates and times; Excel's phantom 29 February
    // 1900 shifts the days before it; the 1904 system counts from 1904.
    void datumszellen_data() {
        QTest::addColumn<QByteArray>("buchansicht");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("1900") << QByteArray() << s("t:2024-03-01|t:12:00:00|t:2024-03-01 06:00:00|t:1900-01-01|d:45352.5");
        QTest::newRow("1904") << QByteArray("<workbookPr date1904=\"1\"/>")
                              << s("t:2028-03-02|t:12:00:00|t:2028-03-02 06:00:00|t:1904-01-02|d:45352.5");
    }
    void datumszellen() {
        QFETCH(QByteArray, buchansicht);
        QFETCH(QString, erwartet);
        Teile teile = mappe("<row r=\"1\"><c s=\"1\"><v>45352</v></c><c s=\"2\"><v>0.5</v></c><c s=\"3\"><v>45352.25</v>"
                            "</c><c s=\"1\"><v>1</v></c><c s=\"4\"><v>45352.5</v></c></row>");
        teile[s("xl/workbook.xml")].replace("<bookViews>", buchansicht + "<bookViews>");
        stile_setzen(teile,
                     "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"[$-407]hh:mm\"/>"
                     "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00 &quot;Stk&quot;\"/></numFmts>",
                     "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"22\"/><xf numFmtId=\"165\"/>");
        QCOMPARE(darstellung(importieren::datei_lesen(mappe_ablegen(s("daten.xlsx"), teile))), erwartet);
    }

    // A number cell under a date or time format, or a date cell (t="d"), in a number column
    // skips its row naming the column, never gives the number its text reads as ("1.5" typed in
    // German Excel is stored as the 1st of May 2026). A number format whose letters stand
    // in quotes or brackets is no date format.
    void mappe_datum_in_zahlspalte_data() {
        QTest::addColumn<int>("spalte");  // 2 VK, 3 MwSt, 4 tier quantity 1, 5 tier price 1
        QTest::addColumn<QByteArray>("zelle");
        QTest::addColumn<QString>("erwartet");
        const QString datum = s("übersprungen – Datum statt Zahl in Spalte ");
        QTest::newRow("eingebautes datum") << 2 << QByteArray("<c s=\"1\"><v>46143</v></c>") << datum + s("Eigener VK.");
        QTest::newRow("eigenes datumsformat") << 2 << QByteArray("<c s=\"2\"><v>46143</v></c>") << datum + s("Eigener VK.");
        QTest::newRow("datum mit zeit") << 2 << QByteArray("<c s=\"3\"><v>46143.5</v></c>") << datum + s("Eigener VK.");
        QTest::newRow("zeit") << 2 << QByteArray("<c s=\"4\"><v>0.5</v></c>") << datum + s("Eigener VK.");
        QTest::newRow("datumszelle") << 2 << QByteArray("<c t=\"d\"><v>2026-05-01T00:00:00</v></c>") << datum + s("Eigener VK.");
        QTest::newRow("mwst") << 3 << QByteArray("<c s=\"1\"><v>46041</v></c>") << datum + s("MwSt.-Satz.");
        QTest::newRow("staffelmenge") << 4 << QByteArray("<c s=\"1\"><v>46143</v></c>") << datum + s("Staffelmenge 1.");
        QTest::newRow("staffelpreis") << 5 << QByteArray("<c s=\"2\"><v>46143</v></c>") << datum + s("Staffelpreis 1.");
        QTest::newRow("buchstaben in anfuehrung") << 2 << QByteArray("<c s=\"5\"><v>5</v></c>") << s("neu");
        QTest::newRow("buchstaben in klammern") << 2 << QByteArray("<c s=\"6\"><v>5</v></c>") << s("neu");
    }
    void mappe_datum_in_zahlspalte() {
        QFETCH(int, spalte);
        QFETCH(QByteArray, zelle);
        QFETCH(QString, erwartet);
        auto text = [](const char* t) { return "<c t=\"inlineStr\"><is><t>" + QByteArray(t) + "</t></is></c>"; };
        QByteArray zeile = text("N-1") + text("www.shop-c.test/1");
        // The other number columns hold what lets the row pass: a tier needs both its values.
        const QByteArray sonst[] = {"<c><v>5</v></c>", "<c><v>19</v></c>", "<c><v>10</v></c>", "<c><v>4</v></c>"};
        for (int i = 2; i <= 5; ++i) zeile += i == spalte ? zelle : sonst[i - 2];
        Teile teile = mappe("<row r=\"1\">" + text("SAP") + text("URL") + text("VK") + text("MwSt") +
                            text("Staffelmenge 1") + text("Staffelpreis 1") + "</row><row r=\"2\">" + zeile + "</row>");
        stile_setzen(teile,
                     "<numFmts><numFmt numFmtId=\"164\" formatCode=\"[$-407]d/ mmm\"/>"
                     "<numFmt numFmtId=\"165\" formatCode=\"0.00 &quot;Tage&quot;\"/><numFmt numFmtId=\"166\" "
                     "formatCode=\"[Red]0.00;[Blue]-0.00\"/></numFmts>",
                     "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"22\"/><xf numFmtId=\"20\"/>"
                     "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/>");
        importtest::Bestand b;
        const auto e = importtest::bilden(b, importieren::datei_lesen(mappe_ablegen(s("datum.xlsx"), teile)));
        QCOMPARE(int(e.size()), 1);
        QCOMPARE(e[0].status, erwartet);
        if (erwartet == u"neu") QCOMPARE(e[0].eigener_preis.value_or(-1), 5.0);
    }

    // Every damaged or foreign package gives the one message; nothing else escapes.
    void mappe_beschaedigt_data() {
        QTest::addColumn<QString>("fall");
        QTest::newRow("text unter xlsx") << s("text");
        QTest::newRow("blatt fehlt") << s("ohne_blatt");
        QTest::newRow("beziehungen fehlen") << s("ohne_beziehungen");
        QTest::newRow("arbeitsmappe fehlt") << s("ohne_mappe");
        QTest::newRow("xml kaputt") << s("xml");
        QTest::newRow("dtd") << s("dtd");
        QTest::newRow("text index ausserhalb") << s("index");
        QTest::newRow("spalte jenseits") << s("spalte");
        QTest::newRow("teil zu gross") << s("gross");
        QTest::newRow("zu viele eintraege") << s("viele");
        QTest::newRow("ziel oberhalb der wurzel") << s("pfad");
        QTest::newRow("ziel oberhalb der wurzel auf vorhandenen teil") << s("pfad_vorhanden");
        QTest::newRow("riesiges attribut") << s("attribut");
    }
    void mappe_beschaedigt() {
        QFETCH(QString, fall);
        const QString ziel = pfad(s("kaputt.xlsx"));
        Teile teile = mappe("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
        importieren::Paketgrenzen grenzen;
        if (fall == u"text") {
            datei(s("kaputt.xlsx"), "Nr;Link\nA;b\n");
        } else {
            if (fall == u"ohne_blatt") teile.erase(s("xl/worksheets/sheet1.xml"));
            if (fall == u"ohne_beziehungen") teile.erase(s("xl/_rels/workbook.xml.rels"));
            if (fall == u"ohne_mappe") teile.erase(s("xl/workbook.xml"));
            if (fall == u"xml") teile[s("xl/worksheets/sheet1.xml")] = "<worksheet><sheetData><row>";
            if (fall == u"dtd")
                teile[s("xl/worksheets/sheet1.xml")] =
                    "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaa\">]><worksheet " + NS +
                    "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&a;</t></is></c></row></sheetData>"
                    "</worksheet>";
            if (fall == u"index") teile[s("xl/worksheets/sheet1.xml")] = blatt("<row><c t=\"s\"><v>3</v></c></row>");
            if (fall == u"spalte") teile[s("xl/worksheets/sheet1.xml")] = blatt("<row><c r=\"XFE1\"><v>1</v></c></row>");
            if (fall == u"gross") {
                teile[s("xl/worksheets/sheet1.xml")] = blatt(QByteArray(5000, ' '));
                grenzen.teil = 4096;
            }
            if (fall == u"viele") grenzen.eintraege = int(teile.size()) - 1;
            if (fall == u"pfad") {
                QByteArray& rels = teile[s("xl/_rels/workbook.xml.rels")];
                rels.replace("Target=\"worksheets/sheet1.xml\"", "Target=\"../../worksheets/sheet1.xml\"");
            }
            // Climbs out of the package and back in: resolved without the root's bound it would
            // name the sheet that is there.
            if (fall == u"pfad_vorhanden") {
                QByteArray& rels = teile[s("xl/_rels/workbook.xml.rels")];
                rels.replace("Target=\"worksheets/sheet1.xml\"", "Target=\"../../xl/worksheets/sheet1.xml\"");
            }
            // A tag of megabytes (an attribute value that a few kilobytes unpack to) is held
            // whole by the XML reader: no workbook has one.
            if (fall == u"attribut")
                teile[s("xl/worksheets/sheet1.xml")] =
                    blatt("<row r=\"1\"><c r=\"A1\" x=\"" + QByteArray(3 << 20, 'x') + "\"><v>1</v></c></row>");
            paket_schreiben(ziel, teile);
        }
        try {
            importieren::xlsx_lesen(ziel, grenzen);
            QFAIL("no error");
        } catch (const basis::Eingabefehler& e) {
            QCOMPARE(e.meldung(), BESCHAEDIGT);
        }
    }

    // A row ends at its last cell that has a value, and cells beyond the last column the
    // headings use are not kept: one empty cell far right must not make every row 16,384
    // cells wide.
    void mappe_zeilenende_data() {
        QTest::addColumn<QByteArray>("zeilen");
        QTest::addColumn<QString>("erwartet");
        const QByteArray kopf = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>";
        QTest::newRow("leere zelle weit rechts")
            << kopf + "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"XFD2\"/></row>" << s("s:Nr|s:Link\ni:1");
        QTest::newRow("wert jenseits der ueberschriften")
            << kopf + "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"C2\"><v>2</v></c><c r=\"XFD2\"><v>3</v></c></row>"
            << s("s:Nr|s:Link\ni:1");
        QTest::newRow("kopf endet am letzten wert")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\"/><c r=\"C1\" t=\"s\"><v>1</v>"
                          "</c><c r=\"D1\"/></row><row r=\"2\"><c r=\"B2\"><v>2</v></c><c r=\"C2\"><v>3</v></c>"
                          "<c r=\"D2\"><v>4</v></c></row>")
            << s("s:Nr|-|s:Link\n-|i:2|i:3");
        QTest::newRow("zeile nur mit leeren zellen")
            << kopf + "<row r=\"2\"><c r=\"A2\" s=\"1\"/><c r=\"XFD2\" s=\"1\"/></row><row r=\"3\"><c r=\"B3\"><v>5</v></c></row>"
            << s("s:Nr|s:Link\n\n-|i:5");
    }
    void mappe_zeilenende() {
        QFETCH(QByteArray, zeilen);
        QFETCH(QString, erwartet);
        const QString ziel = mappe_ablegen(s("breit.xlsx"), mappe(zeilen));
        QCOMPARE(darstellung(importieren::datei_lesen(ziel)), erwartet);
    }

    // A number cell that does not read as a number (beyond the double range, not a number at
    // all, also under a date format) is one bad cell: its row is skipped with the reason, the
    // other rows and a bad cell in a column the import does not use pass.
    void mappe_unlesbare_zahl() {
        QByteArray zeilen = "<row r=\"1\"><c t=\"inlineStr\"><is><t>SAP</t></is></c><c t=\"inlineStr\"><is><t>URL</t></is>"
                            "</c><c t=\"inlineStr\"><is><t>VK</t></is></c><c t=\"inlineStr\"><is><t>Extra</t></is></c></row>";
        const char* werte[] = {"1e400", "-1e400", "abc", "5", "1e400"};
        for (int i = 0; i < 5; ++i) {
            const QByteArray nr = QByteArray::number(i + 1);
            zeilen += "<row><c t=\"inlineStr\"><is><t>N-" + nr + "</t></is></c><c t=\"inlineStr\"><is><t>www.shop-c.test/" +
                      nr + "</t></is></c><c" + (i == 4 ? " s=\"1\"" : "") + "><v>" + werte[i] + "</v></c>" +
                      (i == 3 ? "<c><v>1e999</v></c>" : "") + "</row>";
        }
        Teile teile = mappe(zeilen);
        stile_setzen(teile, {}, "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>");
        importtest::Bestand b;
        const auto e = importtest::bilden(b, importieren::datei_lesen(mappe_ablegen(s("zahlen.xlsx"), teile)));
        QCOMPARE(int(e.size()), 5);
        const QString grund = s("übersprungen – Die Zahl in einer Zelle lässt sich nicht lesen.");
        QCOMPARE(e[0].status, grund);
        QCOMPARE(e[1].status, grund);
        QCOMPARE(e[2].status, grund);
        QCOMPARE(e[3].status, importieren::STATUS_NEU);
        QCOMPARE(e[3].eigener_preis.value_or(-1), 5.0);
        QCOMPARE(e[4].status, grund);
    }

    // What comes out of a file is bounded, whatever little goes in: one cell's text, the text
    // of the whole file (a shared string counts at every use) and the rows of one import. The
    // refusal names the row and the cap.
    void grenzen_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QStringList>("erwartet");
        QTest::newRow("mappe zelle") << s("mappe_zelle") << QStringList{s("Zeile 3"), s("32.767 Zeichen")};
        QTest::newRow("mappe text") << s("mappe_text") << QStringList{s("Zeile 1.668"), s("50.000.000 Zeichen")};
        QTest::newRow("mappe zeilen") << s("mappe_zeilen") << QStringList{s("Zeile 100.002"), s("100.000 Datenzeilen")};
        QTest::newRow("csv zelle") << s("csv_zelle") << QStringList{s("Zeile 2"), s("32.767 Zeichen")};
        QTest::newRow("csv zeilen") << s("csv_zeilen") << QStringList{s("Zeile 100.002"), s("100.000 Datenzeilen")};
    }
    void grenzen() {
        QFETCH(QString, fall);
        QFETCH(QStringList, erwartet);
        QString ziel;
        if (fall.startsWith(u"mappe")) {
            ziel = pfad(s("gross.xlsx"));
            Teile teile = mappe({});
            QByteArray zeilen;
            if (fall == u"mappe_zelle") {
                teile[s("xl/sharedStrings.xml")].replace("</sst>", "<si><t>" + QByteArray(40000, 'x') + "</t></si></sst>");
                zeilen = "<row r=\"1\"><c t=\"s\"><v>0</v></c></row><row r=\"2\"><c t=\"s\"><v>2</v></c></row>"
                         "<row r=\"3\"><c t=\"s\"><v>3</v></c></row>";
            } else if (fall == u"mappe_text") {
                // 30,000 characters in one shared string, pointed to from row 2 on.
                teile[s("xl/sharedStrings.xml")].replace("</sst>", "<si><t>" + QByteArray(30000, 'x') + "</t></si></sst>");
                zeilen = "<row r=\"1\"><c t=\"s\"><v>0</v></c></row>";
                for (int r = 2; r <= 2000; ++r) zeilen += "<row><c t=\"s\"><v>3</v></c></row>";
            } else {
                zeilen = "<row r=\"1\"><c t=\"s\"><v>0</v></c></row><row r=\"100002\"><c><v>1</v></c></row>";
            }
            teile[s("xl/worksheets/sheet1.xml")] = blatt(zeilen);
            paket_schreiben(ziel, teile);
        } else {
            QByteArray text = "Nr;Link\n";
            if (fall == u"csv_zelle") text += "A;" + QByteArray(40000, 'x') + "\n";
            else
                for (int r = 0; r < 100001; ++r) text += "A;b\n";
            ziel = datei(s("gross.csv"), text);
        }
        try {
            importieren::datei_lesen(ziel);
            QFAIL("no error");
        } catch (const basis::Eingabefehler& e) {
            for (const QString& teil : erwartet) QVERIFY2(e.meldung().contains(teil), qPrintable(e.meldung()));
        }
    }

    // The cell cap counts the empty places before a value too: a row with A1 and XFD1 holds
    // 16,384 places, two such rows 32,768.
    void zellgrenze_data() {
        QTest::addColumn<QByteArray>("zeilen");
        QTest::addColumn<qint64>("grenze");
        QTest::addColumn<QString>("erwartet");  // the row named in the refusal; empty: accepted
        const QByteArray eins = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"XFD1\"><v>2</v></c></row>";
        const QByteArray zwei = eins + "<row r=\"2\"><c r=\"A2\"><v>3</v></c><c r=\"XFD2\"><v>4</v></c></row>";
        QTest::newRow("eine zeile an der grenze") << eins << qint64(16384) << QString();
        QTest::newRow("eine zeile darueber") << eins << qint64(16383) << s("Zeile 1");
        QTest::newRow("zwei zeilen an der grenze") << zwei << qint64(32768) << QString();
        QTest::newRow("zwei zeilen darueber") << zwei << qint64(32767) << s("Zeile 2");
    }
    void zellgrenze() {
        QFETCH(QByteArray, zeilen);
        QFETCH(qint64, grenze);
        QFETCH(QString, erwartet);
        const QString ziel = mappe_ablegen(s("breit.xlsx"), mappe(zeilen));
        importieren::Lesegrenzen grenzen;
        grenzen.zellen = grenze;
        try {
            const Tabelle t = importieren::xlsx_lesen(ziel, {}, grenzen);
            QVERIFY2(erwartet.isEmpty(), "no error");
            QCOMPARE(int(t.kopf.size()), 16384);
            QCOMPARE(zelle(t.kopf.back()), s("i:2"));
        } catch (const basis::Eingabefehler& e) {
            QVERIFY2(!erwartet.isEmpty() && e.meldung().startsWith(erwartet + s(": ")) &&
                         e.meldung().contains(basis::ganz_anzeige(grenze) + s(" Zellen")),
                     qPrintable(e.meldung()));
        }
    }

    // Parts are read as a stream, and no run of text is held whole beyond what the cell cap
    // needs: a cell of millions of characters (a few kilobytes packed) is refused by that cap,
    // as a text, a shared text, a CDATA section, with references, multi-byte letters and line
    // ends, or a number; at the cap, references and CDATA read as their characters.
    void mappe_lange_zelle_data() {
        QTest::addColumn<QByteArray>("zelle");   // the cell A2; with "s:" first, a shared text
        QTest::addColumn<QString>("erwartet");  // the text of A2, or "!" and the row refused
        auto mal = [](const QByteArray& stueck, int n) { return stueck.repeated(n); };
        const QString am_limit = s("&").repeated(32766) + s("ä");
        QTest::newRow("verweise an der grenze")
            << "<c t=\"inlineStr\"><is><t>" + mal("&amp;", 32766) + "&#xE4;</t></is></c>" << am_limit;
        QTest::newRow("cdata an der grenze")
            << "<c t=\"inlineStr\"><is><t><![CDATA[" + mal("&", 32766) + "\xC3\xA4]]></t></is></c>" << am_limit;
        QTest::newRow("text riesig") << "<c t=\"inlineStr\"><is><t>" + mal("x", 3'000'000) + "</t></is></c>" << s("!Zeile 2");
        QTest::newRow("geteilt riesig") << "s:<si><r><t>" + mal("x", 1'500'000) + "</t></r><r><t>" + mal("y", 1'500'000) +
                                               "</t></r></si>"
                                        << s("!Zeile 2");
        QTest::newRow("cdata riesig") << "<c t=\"inlineStr\"><is><t><![CDATA[" + mal("\xC3\xA4]]x", 800'000) +
                                             "]]></t></is></c>"
                                      << s("!Zeile 2");
        QTest::newRow("verweise riesig")
            << "<c t=\"inlineStr\"><is><t>" + mal("&amp;\xC3\xA4\r\n\xF0\x9F\x98\x80", 600'000) + "</t></is></c>"
            << s("!Zeile 2");
        QTest::newRow("zahl riesig") << "<c><v>" + mal("9", 3'000'000) + "</v></c>" << s("!Zeile 2");
        // Three bytes a character: the cap counts characters, not the bytes they take.
        QTest::newRow("drei bytes an der grenze")
            << "<c t=\"inlineStr\"><is><t>" + mal("\xE2\x82\xAC", 32767) + "</t></is></c>" << s("€").repeated(32767);
        QTest::newRow("drei bytes geteilt an der grenze")
            << "s:<si><t>" + mal("\xE2\x82\xAC", 32767) + "</t></si>" << s("€").repeated(32767);
        QTest::newRow("drei bytes darueber")
            << "<c t=\"inlineStr\"><is><t>" + mal("\xE2\x82\xAC", 32768) + "</t></is></c>" << s("!Zeile 2");
        // A spreadsheet's escapes read as the characters they stand for, in every kind of text
        // cell; an escaped underscore keeps the text that follows it; what is no escape stays;
        // a control character it gives is dropped as a raw one is. The cap counts what they
        // stand for.
        QTest::newRow("escape zeilenende") << QByteArray("<c t=\"inlineStr\"><is><t>a_x000D__x000A_b</t></is></c>") << s("a\r\nb");
        QTest::newRow("escape geteilt") << QByteArray("s:<si><r><t>Zeile_x000</t></r><r><t>A_zwei</t></r></si>") << s("Zeile\nzwei");
        QTest::newRow("escape im formelwert") << QByteArray("<c t=\"str\"><f>A1</f><v>x_x0009_y</v></c>") << s("x\ty");
        QTest::newRow("escape des unterstrichs") << QByteArray("<c t=\"inlineStr\"><is><t>_x005F_x000D_</t></is></c>") << s("_x000D_");
        QTest::newRow("escape gross und klein") << QByteArray("<c t=\"inlineStr\"><is><t>_x00e4__x00C4_</t></is></c>") << s("äÄ");
        QTest::newRow("escape eines paars") << QByteArray("<c t=\"inlineStr\"><is><t>_xD83D__xDE00_</t></is></c>") << s("😀");
        QTest::newRow("kein escape") << QByteArray("<c t=\"inlineStr\"><is><t>_x00G1_ _x12_ _x0041</t></is></c>")
                                     << s("_x00G1_ _x12_ _x0041");
        QTest::newRow("escape nul faellt weg") << QByteArray("<c t=\"inlineStr\"><is><t>a_x0000_b_x001B_c</t></is></c>") << s("abc");
        QTest::newRow("escapes an der grenze") << "<c t=\"inlineStr\"><is><t>" + mal("_x0041_", 32767) + "</t></is></c>"
                                               << s("A").repeated(32767);
        QTest::newRow("escapes geteilt an der grenze") << "s:<si><t>" + mal("_x0041_", 32767) + "</t></si>" << s("A").repeated(32767);
        QTest::newRow("escapes darueber") << "<c t=\"inlineStr\"><is><t>" + mal("_x0041_", 32768) + "</t></is></c>"
                                          << s("!Zeile 2");
    }
    void mappe_lange_zelle() {
        QFETCH(QByteArray, zelle);
        QFETCH(QString, erwartet);
        Teile teile = mappe({});
        if (zelle.startsWith("s:")) {
            teile[s("xl/sharedStrings.xml")].replace("</sst>", zelle.mid(2) + "</sst>");
            zelle = "<c t=\"s\"><v>3</v></c>";
        }
        teile[s("xl/worksheets/sheet1.xml")] =
            blatt("<row r=\"1\"><c t=\"s\"><v>0</v></c></row><row r=\"2\">" + zelle + "</row>");
        const QString ziel = mappe_ablegen(s("lang.xlsx"), teile);
        try {
            const Tabelle t = importieren::datei_lesen(ziel);
            QCOMPARE(int(t.zeilen.size()), 1);
            QCOMPARE(importieren::zelltext(t.zeilen[0][0]), erwartet);
        } catch (const basis::Eingabefehler& e) {
            QVERIFY2(erwartet.startsWith(u'!') && e.meldung().startsWith(erwartet.mid(1) + s(": ")) &&
                         e.meldung().contains(s("32.767 Zeichen")),
                     qPrintable(e.meldung()));
        }
    }

    // The bounds of the filter before the XML reader, in a sheet stored as UTF-8 and as UTF-16
    // (counted in units either way): a character reference of more than 32 units, and a
    // comment or processing instruction of more than 1 MiB units (the reader would hold it
    // whole), make the package damaged; at the bound they read. A CDATA section is known by
    // its head and is text, cut as a run: beyond 1 MiB it is refused by the cell cap.
    void mappe_filtergrenzen_data() {
        QTest::addColumn<bool>("breit");       // the sheet as UTF-16
        QTest::addColumn<QByteArray>("zeile");  // row 2
        QTest::addColumn<QString>("erwartet");  // the text of A2, "!": damaged, "!Zeile 2": refused by the cell cap
        const QByteArray ok = "<c t=\"inlineStr\"><is><t>ok</t></is></c>";
        auto verweis = [](int nullen) {
            return "<c t=\"inlineStr\"><is><t>&#x" + QByteArray(nullen, '0') + "E4;</t></is></c>";
        };
        const int rest = (1 << 20) - 7;  // what a comment or instruction holds besides its marks at the bound
        for (const bool breit : {false, true}) {
            const char* art = breit ? "utf-16: " : "utf-8: ";
            QTest::addRow("%sverweis an der grenze", art) << breit << verweis(26) << s("ä");
            QTest::addRow("%sverweis darueber", art) << breit << verweis(27) << s("!");
            QTest::addRow("%skommentar an der grenze", art) << breit << ok + "<!--" + QByteArray(rest, 'x') + "-->" << s("ok");
            QTest::addRow("%skommentar darueber", art) << breit << ok + "<!--" + QByteArray(rest + 1, 'x') + "-->" << s("!");
            QTest::addRow("%sanweisung an der grenze", art) << breit << ok + "<?pi " + QByteArray(rest, 'x') + "?>" << s("ok");
            QTest::addRow("%sanweisung darueber", art) << breit << ok + "<?pi " + QByteArray(rest + 1, 'x') + "?>" << s("!");
            QTest::addRow("%scdata an der grenze", art)
                << breit << "<c t=\"inlineStr\"><is><t><![CDATA[" + QByteArray(32767, 'x') + "]]></t></is></c>"
                << s("x").repeated(32767);
            QTest::addRow("%scdata riesig", art)
                << breit << "<c t=\"inlineStr\"><is><t><![CDATA[" + QByteArray(2 << 20, 'x') + "]]></t></is></c>"
                << s("!Zeile 2");
        }
    }
    void mappe_filtergrenzen() {
        QFETCH(bool, breit);
        QFETCH(QByteArray, zeile);
        QFETCH(QString, erwartet);
        Teile teile = mappe({});
        const QByteArray xml = blatt("<row r=\"1\"><c t=\"s\"><v>0</v></c></row><row r=\"2\">" + zeile + "</row>");
        teile[s("xl/worksheets/sheet1.xml")] = breit ? utf16(xml) : xml;
        const QString ziel = mappe_ablegen(s("filter.xlsx"), teile);
        try {
            const Tabelle t = importieren::datei_lesen(ziel);
            QCOMPARE(int(t.zeilen.size()), 1);
            QCOMPARE(importieren::zelltext(t.zeilen[0][0]), erwartet);
        } catch (const basis::Eingabefehler& e) {
            if (erwartet == u"!") QCOMPARE(e.meldung(), BESCHAEDIGT);
            else QVERIFY2(erwartet.startsWith(u'!') && e.meldung().startsWith(erwartet.mid(1) + s(": ")) &&
                              e.meldung().contains(s("32.767 Zeichen")),
                          qPrintable(e.meldung()));
        }
    }

    // A text file's field is held to one character beyond the cell cap however long it runs, in
    // or out of quotes; at the cap it reads whole, three-byte and four-byte letters alike (the
    // cap counts UTF-16 units, as the workbook's does).
    void csv_lange_zelle_data() {
        QTest::addColumn<QByteArray>("feld");  // field B2
        QTest::addColumn<QString>("erwartet");  // its text, or "!" and the row refused
        const QByteArray euro = "\xE2\x82\xAC";
        const QByteArray lachen = "\xF0\x9F\x98\x80";
        QTest::newRow("drei bytes an der grenze") << euro.repeated(32767) << s("€").repeated(32767);
        QTest::newRow("drei bytes darueber") << euro.repeated(32768) << s("!");
        QTest::newRow("vier bytes an der grenze") << lachen.repeated(16383) + "x" << s("😀").repeated(16383) + s("x");
        QTest::newRow("vier bytes darueber") << lachen.repeated(16384) << s("!");
        QTest::newRow("zitat an der grenze") << "\"" + QByteArray("a\"\";").repeated(10922) + "a\""
                                            << s("a\";").repeated(10922) + s("a");
        QTest::newRow("riesig") << QByteArray(3'000'000, 'x') << s("!");
        QTest::newRow("riesig im zitat") << "\"" + QByteArray("x\r\n;").repeated(1'000'000) + "\"" << s("!");
    }
    void csv_lange_zelle() {
        QFETCH(QByteArray, feld);
        QFETCH(QString, erwartet);
        try {
            const Tabelle t = importieren::csv_lesen("Nr;Link\r\nA;" + feld + "\r\nB;c\r\n");
            QCOMPARE(int(t.zeilen.size()), 2);
            QCOMPARE(importieren::zelltext(t.zeilen[0][1]), erwartet);
            QCOMPARE(importieren::zelltext(t.zeilen[1][1]), s("c"));
        } catch (const basis::Eingabefehler& e) {
            QVERIFY2(erwartet == u"!" && e.meldung().startsWith(s("Zeile 2: ")) && e.meldung().contains(s("32.767 Zeichen")),
                     qPrintable(e.meldung()));
        }
    }

    // A quoted field is held to the cell cap as an unquoted one is: a cell of 140 million
    // characters in quotes (just under what the file-size check lets through, written here in
    // blocks) is refused by the cap while the memory grows by the file's bytes, not by the
    // cell's 280 MB of text besides.
    void csv_riesenzelle_im_zitat() {
        constexpr qint64 ZEICHEN = 140'000'000;
        QVERIFY(ZEICHEN < 3 * importieren::Lesegrenzen{}.text);
        QFile f(pfad(s("riesig.csv")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("Nr;Link\r\nA;\"") > 0);
        // Delimiters, line ends and doubled quotes inside: all of it belongs to the one field.
        // A block of 1,000 bytes holds 999 characters of it.
        const QByteArray block = (QByteArray(994, 'x') + ";\r\n\"\"z").repeated(1000);
        for (qint64 zeichen = 0; zeichen < ZEICHEN; zeichen += 999 * 1000) QVERIFY(f.write(block) == block.size());
        QVERIFY(f.write("\"\r\nB;c\r\n") > 0);
        f.close();
        const qint64 bytes = QFileInfo(f).size();

        // The peak set back to the current size, so that earlier cases do not hide this one.
        QFile zuruecksetzen(s("/proc/self/clear_refs"));
        if (!zuruecksetzen.open(QIODevice::WriteOnly) || zuruecksetzen.write("5") != 1)
            QSKIP("the peak of the resident memory cannot be set back here");
        zuruecksetzen.close();
        const qint64 vorher_kb = speicher_kb("VmRSS");
        try {
            importieren::datei_lesen(f.fileName());
            QFAIL("no error");
        } catch (const basis::Eingabefehler& e) {
            QVERIFY2(e.meldung().startsWith(s("Zeile 2: ")) && e.meldung().contains(s("32.767 Zeichen")),
                     qPrintable(e.meldung()));
        }
        const qint64 zuwachs = (speicher_kb("VmHWM") - vorher_kb) * 1024;
        // The bytes read and a piece decoded at a time; the cell held whole would add two bytes a
        // character.
        QVERIFY2(zuwachs < bytes + ZEICHEN, qPrintable(s("%1 MB more for a file of %2 MB").arg(zuwachs >> 20).arg(bytes >> 20)));
    }

    // The text is decoded in pieces: a letter whose bytes and a CR LF whose two characters
    // stand on either side of a piece's end read as they do anywhere else.
    void csv_stueckgrenze_data() {
        QTest::addColumn<int>("kopf");  // bytes of the heading line
        // A data line of 16 bytes: seven "ä" and CR LF. With a heading of 17 bytes a piece ends
        // between CR and LF, with 15 bytes inside an "ä".
        QTest::newRow("cr lf geteilt") << 17;
        QTest::newRow("umlaut geteilt") << 15;
    }
    void csv_stueckgrenze() {
        QFETCH(int, kopf);
        QByteArray text = "N" + QByteArray(kopf - 3, 'r') + "\r\n";
        const int zeilen = int(importieren::CSV_STUECK / 16) + 10;
        const QByteArray zeile = QByteArray("\xC3\xA4").repeated(7) + "\r\n";
        QCOMPARE(int(zeile.size()), 16);
        for (int i = 0; i < zeilen; ++i) text += zeile;
        QCOMPARE((importieren::CSV_STUECK - kopf) % 16, kopf == 17 ? 15 : 1);
        const Tabelle t = importieren::csv_lesen(text);
        QCOMPARE(int(t.zeilen.size()), zeilen);
        for (const auto& z : t.zeilen)
            if (z.size() != 1 || importieren::zelltext(z[0]) != s("ä").repeated(7))
                QFAIL(qPrintable(s("row read as ") + importieren::zelltext(z.empty() ? Zellwert() : z[0])));
    }

    void csv_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("bom semikolon zitierte kommas")
            << QByteArray("\xEF\xBB\xBFNr;Link;Name\r\nA1;https://x;\"Schraube, verzinkt\"\r\nA2;y;\"1,99 \"\"Top\"\"\"\r\n")
            << s("s:Nr|s:Link|s:Name\ns:A1|s:https://x|s:Schraube, verzinkt\ns:A2|s:y|s:1,99 \"Top\"");
        QTest::newRow("komma") << QByteArray("Nr,Link\nA1,\"x;y\"\n") << s("s:Nr|s:Link\ns:A1|s:x;y");
        QTest::newRow("tab") << QByteArray("Nr\tLink\nA1\tx, y; z\n") << s("s:Nr|s:Link\ns:A1|s:x, y; z");
        QTest::newRow("zeilenumbruch im zitat") << QByteArray("Nr;Notiz\nA;\"zwei\r\nZeilen\"\nB;c\n")
                                                << s("s:Nr|s:Notiz\ns:A|s:zwei\r\nZeilen\ns:B|s:c");
        QTest::newRow("leere datei") << QByteArray() << QString();
        QTest::newRow("nur bom") << QByteArray("\xEF\xBB\xBF") << QString();
        QTest::newRow("eine zeile") << QByteArray("Nr;Link") << s("s:Nr|s:Link");
        QTest::newRow("leerzeilen am ende") << QByteArray("Nr;Link\nA;b\n\n\r\n") << s("s:Nr|s:Link\ns:A|s:b\n\n");
        QTest::newRow("nur cr") << QByteArray("Nr;Link\rA;b\r") << s("s:Nr|s:Link\ns:A|s:b");
        // A record ends at its last value, and fields beyond the last heading are not kept.
        QTest::newRow("leere felder") << QByteArray("Nr;Link;\nA;;\n") << s("s:Nr|s:Link\ns:A");
        QTest::newRow("leeres feld vor einem wert") << QByteArray("Nr;Link\n;b\n") << s("s:Nr|s:Link\ns:|s:b");
        QTest::newRow("felder jenseits des kopfs") << QByteArray("Nr;;Link;;\nA;b;c;d;e;f\n") << s("s:Nr|s:|s:Link\ns:A|s:b|s:c");
        QTest::newRow("blank nach trenner") << QByteArray("Nr, Link\nA, \"x, y\"\n") << s("s:Nr|s:Link\ns:A|s:x, y");
        QTest::newRow("eine spalte") << QByteArray("Nr\nA1\n") << s("s:Nr\ns:A1");
        QTest::newRow("komma im wert semikolon trennt")
            << QByteArray("Nr;VK;Name\nA;1,99;x\nB;2,49;y,z\n") << s("s:Nr|s:VK|s:Name\ns:A|s:1,99|s:x\ns:B|s:2,49|s:y,z");
        QTest::newRow("offenes zitat bis zum ende") << QByteArray("Nr;Name\nA;\"offen\nweiter") << s("s:Nr|s:Name\ns:A|s:offen\nweiter");
        // Control characters are dropped, quoted or not; tabs and line breaks of a text stay. A
        // cell of nothing else holds no value, and its row ends before it.
        QTest::newRow("nul in zellen") << QByteArray("Nr;Name\nA\0001;Sch\0raube\nB;\"x\0\ty\"\n", 31)
                                       << s("s:Nr|s:Name\ns:A1|s:Schraube\ns:B|s:x\ty");
        QTest::newRow("nur nul") << QByteArray("Nr;Name\nA;\0\0\n", 13) << s("s:Nr|s:Name\ns:A");
        QTest::newRow("andere steuerzeichen") << QByteArray("Nr;Name\nA;a\x01\x1f\x7f\xc2\x85\xc2\x9f" "b\xc2\xa0" "c\n")
                                              << QString::fromUtf8("s:Nr|s:Name\ns:A|s:ab\u00a0c");
    }
    void csv() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, erwartet);
        QCOMPARE(darstellung(importieren::csv_lesen(bytes)), erwartet);
    }

    // The guess looks at the start only: a delimiter that shows first after 4,096 characters
    // does not count.
    void dialekt_nur_aus_der_probe() {
        QByteArray text = "Nr;Link\n";
        while (text.size() < importieren::CSV_PROBE + 100) text += "A;b\n";
        text += "C,d;e\n";
        const Tabelle t = importieren::csv_lesen(text);
        QCOMPARE(zelle(t.zeilen.back()[0]), s("s:C,d"));
        QVERIFY(!importieren::dialekt_raten(u""));
        QCOMPARE(importieren::dialekt_raten(u"a\tb\nc\td\n")->trenner, QChar(u'\t'));
    }

    // Windows-1252 umlauts and encoded surrogates are refused, not read as other letters; the
    // message names the line.
    void csv_nicht_utf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("zeile");
        QTest::newRow("windows-1252") << QByteArray("Nr;Name\nA;M\xfc" "ller\n") << s("Zeile 2");
        QTest::newRow("surrogat") << QByteArray("Nr;Name\nA;b\nC;\xed\xa0\x80\n") << s("Zeile 3");
        QTest::newRow("hoher surrogat am ende") << QByteArray("Nr;Name\nA;\xed\xbf\xbf") << s("Zeile 2");
        QTest::newRow("ueberlang") << QByteArray("Nr;Name\n\xe0\x80\xaf\n") << s("Zeile 2");
        QTest::newRow("jenseits U+10FFFF") << QByteArray("\xf4\x90\x80\x80;Name\n") << s("Zeile 1");
        // Line ends of every kind count, CR LF as one.
        QTest::newRow("nur cr") << QByteArray("Nr;Name\rA;b\rC;M\xfc" "ller\r") << s("Zeile 3");
        QTest::newRow("cr lf und cr") << QByteArray("Nr;Name\r\nA;b\rC;d\r\n\rE;M\xfc" "ller") << s("Zeile 5");
        // UTF-16 is refused at its start, with its byte-order mark or without: else its zero
        // bytes would read as text, and an umlaut would be named in a later line.
        const QString breit = s("Nr;Link\r\nA;https://x\r\nB;Müller\r\n");
        QTest::newRow("utf-16 mit marke") << utf16_text(breit) << s("Zeile 1");
        QTest::newRow("utf-16 be mit marke") << utf16_text(breit, true) << s("Zeile 1");
        QTest::newRow("utf-16 ohne marke") << utf16_text(breit, false, false) << s("Zeile 1");
        QTest::newRow("utf-16 be ohne marke") << utf16_text(breit, true, false) << s("Zeile 1");
        QTest::newRow("utf-16 ohne marke ohne umlaut") << utf16_text(s("Nr;Link\r\nA;b\r\n"), false, false) << s("Zeile 1");
        // A Cyrillic text has its zero bytes only for the delimiters, digits and Latin letters:
        // fewer than a quarter of its pairs, and every byte of it valid as UTF-8.
        const QString kyrillisch = s("Артикул;Ссылка;Цена;Наименование товара\r\nА-1;магазин.рф/молоко;1,99;Молоко "
                                     "пастеризованное цельное\r\nБ-2;магазин.рф/хлеб;2,49;Хлеб ржаной нарезанный в упаковке\r\n");
        const QByteArray le = utf16_text(kyrillisch, false, false);
        QVERIFY(le.count('\0') * 4 < le.size() / 2);
        QTest::newRow("utf-16 kyrillisch ohne marke") << le << s("Zeile 1");
        QTest::newRow("utf-16 be kyrillisch ohne marke") << utf16_text(kyrillisch, true, false) << s("Zeile 1");
        // A short file: its few zero bytes suffice when they all stand on one side.
        QTest::newRow("utf-16 kurzer kyrillischer kopf") << utf16_text(s("Nr;Цена\r\n"), false, false) << s("Zeile 1");
    }
    void csv_nicht_utf8() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, zeile);
        try {
            importieren::csv_lesen(bytes);
            QFAIL("no error");
        } catch (const basis::Eingabefehler& e) {
            QVERIFY2(e.meldung().contains(s("UTF-8")) && e.meldung().contains(zeile + u')'), qPrintable(e.meldung()));
        }
    }

    // UTF-16 without a mark is told by the side its zero bytes stand on, not by their share: a
    // text of 'x' whose first pairs are "x\0" (one side), "\0x" (the other) or "\0\0" (both).
    // Enough one-sided zeros for the probe: one pair in 64 of a full one, at least 8, a quarter
    // of a short file; at most one in 16 of them on the other side. Anything less is UTF-8 text
    // with the odd zero byte, read as it stands, unless a quarter of the pairs hold a zero on
    // the same side.
    void utf16_nach_nullseite_data() {
        QTest::addColumn<int>("paare");
        QTest::addColumn<int>("einseitig");
        QTest::addColumn<int>("andersseitig");
        QTest::addColumn<int>("doppelt");
        QTest::addColumn<bool>("utf16");
        const int probe = importieren::CSV_PROBE;
        QTest::newRow("volle probe an der grenze") << probe << probe / 64 << 0 << 0 << true;
        QTest::newRow("volle probe darunter") << probe << probe / 64 - 1 << 0 << 0 << false;
        QTest::newRow("andere seite an der grenze") << probe << probe / 64 << probe / 64 / 16 << 0 << true;
        QTest::newRow("andere seite darueber") << probe << probe / 64 << probe / 64 / 16 + 1 << 0 << false;
        QTest::newRow("beide seiten") << probe << probe / 8 << probe / 8 << 0 << false;
        QTest::newRow("mittlere datei acht") << 200 << 8 << 0 << 0 << true;
        QTest::newRow("mittlere datei sieben") << 200 << 7 << 0 << 0 << false;
        QTest::newRow("kurze datei ein viertel") << 20 << 5 << 0 << 0 << true;
        QTest::newRow("kurze datei darunter") << 20 << 4 << 0 << 0 << false;
        QTest::newRow("ein paar") << 1 << 1 << 0 << 0 << true;
        QTest::newRow("ein nullbyte") << probe << 1 << 0 << 0 << false;
        // Runs of zeros fill both bytes of their pairs: they tell nothing of the side.
        QTest::newRow("nullen in paaren") << probe << 0 << 0 << probe / 8 << false;
        QTest::newRow("nullen in paaren und utf-16") << probe << probe / 64 << 0 << probe / 8 << true;
        // A quarter of the pairs with a zero on the same side is no text, whatever the other
        // side holds.
        QTest::newRow("ein viertel auf beiden seiten") << probe << probe / 4 << probe / 4 << 0 << true;
        QTest::newRow("knapp ein viertel auf beiden seiten") << probe << probe / 4 - 1 << probe / 4 - 1 << 0 << false;
        QTest::newRow("ein viertel nullen in paaren") << probe << 0 << 0 << probe / 4 << true;
    }
    void utf16_nach_nullseite() {
        QFETCH(int, paare);
        QFETCH(int, einseitig);
        QFETCH(int, andersseitig);
        QFETCH(int, doppelt);
        QFETCH(bool, utf16);
        QByteArray bytes(2 * qsizetype(paare), 'x');
        qsizetype k = 0;
        for (int i = 0; i < einseitig; ++i, ++k) bytes[2 * k + 1] = '\0';
        for (int i = 0; i < andersseitig; ++i, ++k) bytes[2 * k] = '\0';
        for (int i = 0; i < doppelt; ++i, ++k) bytes[2 * k] = bytes[2 * k + 1] = '\0';
        try {
            const Tabelle t = importieren::csv_lesen(bytes);
            QVERIFY2(!utf16, "read as UTF-8");
            // Read as UTF-8: the rest of the bytes is the one cell, the zero bytes dropped.
            QCOMPARE(std::get<QString>(t.kopf.at(0)).size(), bytes.size() - bytes.count('\0'));
        } catch (const basis::Eingabefehler& e) {
            QVERIFY2(utf16 && e.meldung().contains(s("UTF-8")) && e.meldung().contains(s("Zeile 1)")), qPrintable(e.meldung()));
        }
    }

    void endung_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("endung");
        QTest::newRow("gross") << s("Liste.XLSX") << s(".xlsx");
        QTest::newRow("txt") << s("artikel.TXT") << s(".txt");
        QTest::newRow("zwei punkte") << s("a.b.csv") << s(".csv");
        QTest::newRow("nur punktname") << s(".csv") << QString();
        QTest::newRow("punkte vorn") << s("..csv") << QString();
        QTest::newRow("ohne") << s("artikel") << QString();
        QTest::newRow("ordner mit punkt") << s("ordner.x/artikel") << QString();
    }
    void endung() {
        QFETCH(QString, name);
        QFETCH(QString, endung);
        QCOMPARE(importieren::dateiendung(name), endung);
    }

    void datei_lesen_nach_endung_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("erwartet");  // the table, or "!" and the error text
        QTest::newRow("xlsm") << s("Artikel.XLSM") << s("i:1");
        QTest::newRow("txt") << s("artikel.TXT") << s("s:Nr|s:Link");
        QTest::newRow("xls") << s("artikel.xls") << s("!Nicht unterstütztes Dateiformat. Erwartet: .xlsx oder .csv");
        QTest::newRow("ods") << s("artikel.ods") << s("!Nicht unterstütztes Dateiformat. Erwartet: .xlsx oder .csv");
        QTest::newRow("ohne endung") << s("artikel") << s("!Nicht unterstütztes Dateiformat. Erwartet: .xlsx oder .csv");
        QTest::newRow("nur .csv") << s(".csv") << s("!Nicht unterstütztes Dateiformat. Erwartet: .xlsx oder .csv");
    }
    void datei_lesen_nach_endung() {
        QFETCH(QString, name);
        QFETCH(QString, erwartet);
        if (importieren::dateiendung(name).startsWith(s(".xls")) && !name.endsWith(s(".xls")))
            paket_schreiben(pfad(name), mappe("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
        else
            datei(name, "Nr;Link");
        try {
            QCOMPARE(darstellung(importieren::datei_lesen(pfad(name))), erwartet);
        } catch (const basis::Laufzeitfehler& e) {
            QCOMPARE(s("!") + e.meldung(), erwartet);
        }
    }

    // A file that is not there: the operating system's reason, for both families.
    void datei_fehlt() {
        for (const char* name : {"fehlt.csv", "fehlt.xlsx"}) {
            try {
                importieren::datei_lesen(pfad(s(name)));
                QFAIL("no error");
            } catch (const basis::Laufzeitfehler& e) {
                QVERIFY2(e.meldung().contains(s(name)), qPrintable(e.meldung()));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestImportleser)
#include "test_importleser.moc"
