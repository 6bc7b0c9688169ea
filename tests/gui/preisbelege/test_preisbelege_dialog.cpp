// The price-change receipts window: its build, the list (merge order over articles, per-article
// cap, cell texts and colours, evidence kinds), the detail pane with picture fitting, and the
// two open commands that hand only web addresses and files of the receipts folder outside.

#include "db/datenbank.h"
#include "preisbelege/preisbelege_dialog.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "theme/farben.h"

#include "bib/antworten.h"
#include "bib/bilddatei.h"
#include "bib/datenordner.h"
#include "bib/einfarbig_png.h"
#include "bib/ersatzdekoder.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using db::Datenbank;
using db::Wert;
using preisbelege::PreisbelegeDialog;

namespace {

// Checks PreisbelegeDialog against a real database in a data folder that is made anew for each
// test. artikel() and beleg() write rows and picture files straight into that store. They have to
// run before the dialog is built, because the tests look at what it has read from the ids given to
// its constructor. The checks then read the dialog's own table, labels and buttons, and call some
// of its slots directly. Pictures arrive later than the rest, so tests that expect one wait for
// it, while a refusal is checked at once. Wherever a click could open something, a
// testbib::Antworten object records it instead of the desktop.
QString s(const char* t) { return QString::fromUtf8(t); }

// The defaults describe a rise from 10 to 11 EUR, which is 10 percent, so a test sets just the
// fields it is about. The texts are bare pointers: a value made at run time needs a buffer that
// lives until beleg() has returned.
struct Beleg {
    const char* zeit = "2026-01-10T12:00:00";
    double alt = 10.0;
    double neu = 11.0;
    double prozent = 10.0;
    const char* waehrung = "EUR";
    const char* url = "https://www.shop.test/p";
    const char* text = "Preis: 11,00 €";
};

// A picture file of the given size with a diagonal, written in `format`.
QByteArray bildbytes(int breite, int hoehe, const char* format = "PNG") {
    // Format_RGB32 has no alpha channel, so the picture is opaque and can be written as PNG and as
    // JPEG from the same pixels.
    QImage bild(breite, hoehe, QImage::Format_RGB32);
    bild.fill(Qt::white);
    QPainter maler(&bild);
    maler.setPen(Qt::black);
    // The diagonal gives the picture content. On a plain white area, a picture scaled twice would
    // look the same as one scaled once, and the fitting test could not tell them apart.
    maler.drawLine(0, 0, breite - 1, hoehe - 1);
    // The painter has to let go of the image before it is saved; until then drawing may still be
    // pending.
    maler.end();
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, format);
    return bytes;
}

}  // namespace

// Qt Test runs each private slot as a test of its own, with init() before it and cleanup() after
// it. A slot whose name ends in _data fills the table for the slot of the same name, which then
// runs once per row.
class TestPreisbelegeDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after the folder, so that it is also destroyed before it if cleanup() has not run.
    std::unique_ptr<Datenbank> db;

    // Adds an article and returns its row id. An empty address is allowed and stands for an
    // article whose shop cannot be named.
    qint64 artikel(const char* url = "https://www.shop.test/p") {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES (?, ?)",
                           {QStringLiteral("N%1").arg(++zaehler), s(url)});
        // Has to be read before the next insert, since it gives the id of the latest row on this
        // connection.
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // Not reset by init(), so the numbers go on rising through the whole run: N1, N2 and so on. No
    // two articles of a test share an own number.
    int zaehler = 0;

    // One receipt row; `bild` bytes (if any) are written as its picture file.
    qint64 beleg(qint64 artikel_id, const Beleg& b = {}, const QByteArray& bild = QByteArray()) {
        // The row is written by plain SQL, which lets tests store values such as an unreadable
        // time or a percentage that does not match the two prices.
        db->con.ausfuehren(u"INSERT INTO preisbeleg (artikel_id, zeitpunkt, alter_preis, neuer_preis, aenderung_prozent, "
                           u"waehrung, titel, url, textnachweis) VALUES (?, ?, ?, ?, ?, ?, 'Seite', ?, ?)",
                           {artikel_id, s(b.zeit), b.alt, b.neu, b.prozent, s(b.waehrung), s(b.url), s(b.text)});
        // The id is needed first because the picture's file name is built from it. That is why the
        // name follows in a second statement and is not part of the insert.
        const qint64 id = db->con.letzte_id();
        // isNull() and not isEmpty(): the default argument means no picture, while an empty but
        // non-null array would still produce a file of zero bytes.
        if (!bild.isNull()) {
            const QString name = QStringLiteral("preisbeleg-%1.jpg").arg(id);
            QFile f(QDir(Datenbank::_preisbeleg_ordner()).filePath(name));
            // QVERIFY cannot be used here, as it leaves the function with a plain return and this
            // one has to return an id. qFatal ends the run instead.
            if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write picture");
            f.write(bild);
            db->con.ausfuehren(u"UPDATE preisbeleg SET bild_datei = ? WHERE id = ?", {name, id});
        }
        db->con.commit();
        return id;
    }
    // Has to build the same name as beleg() does, as tests use it to remove the file, to replace
    // it by a link or to compare the path that was opened.
    QString bildpfad(qint64 id) const {
        return QDir(Datenbank::_preisbeleg_ordner()).filePath(QStringLiteral("preisbeleg-%1.jpg").arg(id));
    }

    static QTableWidget* tabelle(PreisbelegeDialog& d) { return d.tabelle; }
    // A cell without an item gives "<leer>", so that it can be told from an item whose text is
    // empty.
    static QString zelle(PreisbelegeDialog& d, int zeile, int spalte) {
        QTableWidgetItem* z = d.tabelle->item(zeile, spalte);
        return z ? z->text() : QStringLiteral("<leer>");
    }
    // An id that is not a whole number becomes -1, which matches no row and makes the comparison
    // fail visibly.
    static qint64 id_von(const preisbelege::Eintrag& e) { return db::als_ganz(e.zeile["id"]).value_or(-1); }

private slots:
    // The folder comes first, since the database is opened inside it. The language is set each
    // time because the expected texts are the German ones.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>();
        sprache::waehlen(QStringLiteral("de"));
    }
    // The reverse order of init(): the database has to close its file before the folder around it
    // goes away.
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    // The window is never shown here, so the sizes are those the constructor has set, not what a
    // window manager made of them.
    void fenster_aufbau() {
        const qint64 a = artikel();
        beleg(a);
        PreisbelegeDialog d(*db, {a});
        QCOMPARE(d.windowTitle(), s("Nachweise von Preisänderungen"));
        QVERIFY(d.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(d.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(d.isSizeGripEnabled());
        QCOMPARE(d.size(), QSize(980, 720));
        QCOMPARE(d.minimumSize(), QSize(520, 420));
        QLabel* hinweis = nullptr;
        // The hint has no member to reach it by and is found through its "rolle" property. If
        // several labels carried that role, the last one found would be checked.
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->property("rolle").toString() == u"hinweis") hinweis = l;
        QVERIFY(hinweis);
        QVERIFY(hinweis->wordWrap());
        QVERIFY(hinweis->text().startsWith(s("Diese Nachweise wurden nur bei Preisänderungen")));
        QTableWidget* tab = tabelle(d);
        QStringList koepfe;
        for (int i = 0; i < tab->columnCount(); ++i) koepfe << tab->horizontalHeaderItem(i)->text();
        QCOMPARE(koepfe, (QStringList{s("Zeitpunkt"), s("Händler"), s("Änderung"), s("Preis"), s("Nachweis")}));
        QCOMPARE(tab->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
        QVERIFY(!tab->isSortingEnabled());
        QCOMPARE(tab->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(tab->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(tab->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!tab->verticalHeader()->isVisible() || tab->verticalHeader()->isHidden());
        auto* teiler = d.findChild<QSplitter*>();
        QVERIFY(teiler);
        QCOMPARE(teiler->orientation(), Qt::Vertical);
        QVERIFY(d.findChild<QDialogButtonBox*>());
        QCOMPARE(d.btn_quelle->text(), s("Produktseite öffnen"));
        QCOMPARE(d.btn_bild->text(), s("Bilddatei öffnen"));
        QVERIFY(d.text->isReadOnly());
        QCOMPARE(d.text->placeholderText(), s("Kein Textnachweis gespeichert."));
    }

    // Three ways to have nothing to list: an article without receipts, an article deleted after it
    // got one, and an id that was never given out. None may add a row or an error.
    void ohne_belege() {
        const qint64 a = artikel();
        const qint64 weg = artikel();
        beleg(weg);
        db->con.ausfuehren(u"DELETE FROM artikel WHERE id = ?", {weg});
        db->con.commit();
        PreisbelegeDialog d(*db, {a, weg, 999999});
        QCOMPARE(tabelle(d)->rowCount(), 0);
        QCOMPARE(tabelle(d)->currentRow(), -1);
        QVERIFY(d.eintraegeListe().empty());
        // With no row selected both buttons are off and the picture pane shows the same text as
        // for a receipt without a picture.
        QVERIFY(!d.btn_quelle->isEnabled());
        QVERIFY(!d.btn_bild->isEnabled());
        QCOMPARE(d.bild->text(), s("Kein Seitenbild für diesen Nachweis gespeichert."));
        QVERIFY(d.text->toPlainText().isEmpty());
    }

    // Merge over articles newest first, same time: higher id first; a repeated id lists once;
    // the shop comes from the article's present address.
    void reihenfolge_und_shop() {
        const qint64 a = artikel("https://www.erster-shop.test/x");
        const qint64 b = artikel("");
        Beleg alt;
        alt.zeit = "2026-01-01T08:00:00";
        Beleg neu;
        neu.zeit = "2026-01-03T08:00:00";
        Beleg mitte;
        mitte.zeit = "2026-01-02T08:00:00";
        const qint64 a1 = beleg(a, alt);
        const qint64 b1 = beleg(b, mitte);
        const qint64 a2 = beleg(a, neu);
        const qint64 b2 = beleg(b, mitte);  // same time as b1, higher id
        db->con.ausfuehren(u"UPDATE artikel SET url = 'https://zweiter-shop.test/y' WHERE id = ?", {a});
        db->con.commit();

        // The id of `a` is given twice on purpose. Without removing repeats, its two receipts
        // would appear four times in all.
        PreisbelegeDialog d(*db, {a, b, a});
        QList<qint64> ids;
        for (const auto& e : d.eintraegeListe()) ids << id_von(e);
        // Traced by time: a2 is of 3 January, b2 and b1 share 2 January and are ordered by the
        // higher id, a1 is of 1 January. The articles' order in the call has no influence.
        QCOMPARE(ids, (QList<qint64>{a2, b2, b1, a1}));
        QCOMPARE(tabelle(d)->rowCount(), 4);
        QCOMPARE(zelle(d, 0, 1), s("zweiter-shop.test"));
        // Article `b` has an empty address, so its shop cell shows a dash, although the receipt
        // itself holds an address.
        QCOMPARE(zelle(d, 1, 1), s("\u2014"));
        QCOMPARE(zelle(d, 0, 0), s("03.01.2026  08:00"));
        QCOMPARE(tabelle(d)->currentRow(), 0);
    }

    // Sixty receipts one minute apart, from 10:00 to 10:59, go to one article, and a single one to
    // another. The cap counts per article, so the second article's receipt must not be pushed out.
    void hoechstens_fuenfzig_je_artikel() {
        const qint64 a = artikel();
        const qint64 b = artikel();
        // Lives outside the loop and is refilled in each round. x.zeit points into it, which holds
        // because beleg() has stored the text before the next round replaces the buffer.
        QByteArray zeit;
        for (int i = 0; i < 60; ++i) {
            zeit = QStringLiteral("2026-02-01T10:%1:00").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
            Beleg x;
            x.zeit = zeit.constData();
            beleg(a, x);
        }
        // Keeps the default time of 10 January, older than the February ones, so it lands in the
        // last row.
        beleg(b);
        PreisbelegeDialog d(*db, {a, b});
        // 50 of the 60 receipts of `a` plus the one of `b` make 51 rows.
        QCOMPARE(tabelle(d)->rowCount(), 51);
        // The ten oldest of `a` are the ones left out.
        QCOMPARE(zelle(d, 0, 0), s("01.02.2026  10:59"));
        // Row 0 is 10:59 and each row goes back one minute, so row 49 is 59 - 49 = 10, that is
        // 10:10. The receipts from 10:00 to 10:09 are missing.
        QCOMPARE(zelle(d, 49, 0), s("01.02.2026  10:10"));
    }

    void zellen_data() {
        QTest::addColumn<QString>("zeit");
        QTest::addColumn<double>("alt");
        QTest::addColumn<double>("neu");
        QTest::addColumn<double>("prozent");
        QTest::addColumn<QString>("waehrung");
        QTest::addColumn<QString>("zeit_text");
        QTest::addColumn<QString>("aenderung");
        QTest::addColumn<QString>("rolle");
        QTest::addColumn<QString>("preis");
        // The percentage is shown as stored and not worked out from the prices: 1299 to 1349.9
        // would be about 3.9 percent, yet the cell has to say +12,5. A rise takes the colour of
        // the role "fehler".
        QTest::newRow("anstieg") << "2024-05-01T08:05:33" << 1299.0 << 1349.9 << 12.5 << "EUR" << "01.05.2024  08:05"
                                 << "+12,5\u00a0%" << "fehler" << s("1.299,00 \u2192 1.349,90 EUR");
        // A blank instead of the T is read as well, and an empty currency leaves no space behind
        // the price. The colour follows the sign of the percentage: -4 gives "gut" although the
        // new price is the higher one.
        QTest::newRow("ohne waehrung") << "2024-05-01 08:05:33" << 1299.0 << 1349.9 << -4.0 << "" << "01.05.2024  08:05"
                                       << "-4,0\u00a0%" << "gut" << s("1.299,00 \u2192 1.349,90");
        // A date without a time counts as midnight. Zero gets a plus sign but the colour of a
        // fall, so the limit for "fehler" lies above zero.
        QTest::newRow("null") << "2024-05-01" << 5.0 << 5.0 << 0.0 << "EUR" << "01.05.2024  00:00" << "+0,0\u00a0%" << "gut"
                              << s("5,00 \u2192 5,00 EUR");
        // A time that cannot be read is shown as it is stored. -50.04 is rounded to one decimal,
        // giving -50,0.
        QTest::newRow("kaputte zeit") << "gestern" << 2.0 << 1.0 << -50.04 << "EUR" << "gestern" << "-50,0\u00a0%" << "gut"
                                      << s("2,00 \u2192 1,00 EUR");
        // Markup in the stored time and currency has to appear letter by letter in the cells.
        QTest::newRow("markup") << "<b>x</b>" << 2.0 << 3.0 << 50.0 << "<i>" << "<b>x</b>" << "+50,0\u00a0%" << "fehler"
                                << s("2,00 \u2192 3,00 <i>");
    }
    void zellen() {
        QFETCH(QString, zeit);
        QFETCH(double, alt);
        QFETCH(double, neu);
        QFETCH(double, prozent);
        QFETCH(QString, waehrung);
        const qint64 a = artikel();
        // Both byte arrays have to stay in scope until beleg() is done, as `b` only points into
        // them.
        const QByteArray z = zeit.toUtf8();
        const QByteArray w = waehrung.toUtf8();
        Beleg b;
        b.zeit = z.constData();
        b.alt = alt;
        b.neu = neu;
        b.prozent = prozent;
        b.waehrung = w.constData();
        beleg(a, b);
        PreisbelegeDialog d(*db, {a});
        // QTEST compares with the column of that name in the current data row, so these columns
        // need no QFETCH.
        QTEST(zelle(d, 0, 0), "zeit_text");
        QTEST(zelle(d, 0, 2), "aenderung");
        QTEST(zelle(d, 0, 3), "preis");
        QFETCH(QString, rolle);
        QCOMPARE(tabelle(d)->item(0, 2)->foreground().color(), QColor(d.farbpalette().at(rolle)));
        // Qt shows a tool tip that looks like markup as rich text. Cells without tool tips give
        // the "markup" row no such way to be rendered.
        for (int spalte = 0; spalte < 5; ++spalte) QVERIFY(tabelle(d)->item(0, spalte)->toolTip().isEmpty());
    }

    // Change colours come from the opener's palette when it carries one.
    void farben_des_oeffners() {
        const qint64 a = artikel();
        Beleg steigt;
        beleg(a, steigt);
        QWidget oeffner;
        // The opener carries its palette as a dynamic property, and the window has to take it from
        // there and not from the application's current one.
        oeffner.setProperty("farben", QVariant::fromValue(theme::palette(true)));
        PreisbelegeDialog d(*db, {a}, &oeffner);
        // The default receipt rises by 10 percent and so uses "fehler". The fixed value is that
        // role's colour in palette(true).
        QCOMPARE(tabelle(d)->item(0, 2)->foreground().color(), QColor(s("#ec8378")));
        // An opener without the property: the window falls back to the application's current
        // palette.
        QWidget ohne;
        PreisbelegeDialog e(*db, {a}, &ohne);
        QCOMPARE(tabelle(e)->item(0, 2)->foreground().color(), QColor(theme::aktuelle_palette().at(s("fehler"))));
        // A theme switch hands the window the new palette; the cells keep their colours.
        theme::farben_weitergeben(&ohne, true);
        // `e` has `ohne` as its parent, and passing the palette to the parent has to reach it.
        QCOMPARE(e.farbpalette(), theme::palette(true));
        QCOMPARE(tabelle(e)->item(0, 2)->foreground().color(), QColor(theme::aktuelle_palette().at(s("fehler"))));
    }

    // The four times fall from row to row, which fixes the order: text and picture, picture alone,
    // nothing, and a receipt whose picture file is gone.
    void nachweisarten() {
        const qint64 a = artikel();
        Beleg mit_text;
        mit_text.zeit = "2026-01-04T00:00:00";
        Beleg nur_bild;
        nur_bild.zeit = "2026-01-03T00:00:00";
        nur_bild.text = "";
        Beleg nichts;
        nichts.zeit = "2026-01-02T00:00:00";
        nichts.text = "";
        Beleg entfernt;
        entfernt.zeit = "2026-01-01T00:00:00";
        beleg(a, mit_text, bildbytes(10, 10));
        beleg(a, nur_bild, bildbytes(10, 10));
        beleg(a, nichts);
        const qint64 weg = beleg(a, entfernt, bildbytes(10, 10));
        // The row still names the file. What counts is the file on disk when the list is built, so
        // the kind drops from "Text + Bild" to "Text" and the entry's path is empty.
        QVERIFY(QFile::remove(bildpfad(weg)));
        PreisbelegeDialog d(*db, {a});
        QCOMPARE(zelle(d, 0, 4), s("Text + Bild"));
        QCOMPARE(zelle(d, 1, 4), s("Bild"));
        QCOMPARE(zelle(d, 2, 4), s("\u2014"));
        QCOMPARE(zelle(d, 3, 4), s("Text"));
        QVERIFY(d.eintraegeListe()[3].bildpfad.isEmpty());
    }

    // The three detail states, and no picture of an earlier receipt staying on show.
    void detailanzeige() {
        const qint64 a = artikel();
        Beleg mit_bild;
        mit_bild.zeit = "2026-01-04T00:00:00";
        mit_bild.text = "<b>x</b>";
        Beleg ohne_bild;
        ohne_bild.zeit = "2026-01-03T00:00:00";
        ohne_bild.text = "";
        ohne_bild.url = "";
        Beleg kaputt;
        kaputt.zeit = "2026-01-02T00:00:00";
        beleg(a, mit_bild, bildbytes(40, 20));  // PNG under a ".jpg" name: the content decides
        beleg(a, ohne_bild);
        // The file exists under the right name but holds no picture. It separates "there is a
        // file" from "it can be shown".
        beleg(a, kaputt, QByteArray("kein Bild"));
        PreisbelegeDialog d(*db, {a});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));

        QCOMPARE(tabelle(d)->currentRow(), 0);
        // The picture is read off this thread, so it has to be waited for; the text and the
        // buttons are set as soon as the row is selected.
        QTRY_VERIFY(!d.bildOriginal().isNull());
        QCOMPARE(d.bildOriginal().size(), QSize(40, 20));
        QVERIFY(d.bild->text().isEmpty());
        QVERIFY(!d.bild->pixmap().isNull());
        QCOMPARE(d.text->toPlainText(), s("<b>x</b>"));  // shown as it is stored
        QVERIFY(d.btn_quelle->isEnabled());
        QVERIFY(d.btn_bild->isEnabled());

        tabelle(d)->selectRow(1);
        // Checked without waiting: the picture of the row before has to be gone the moment the
        // selection changes, or it would stand beside the wrong receipt.
        QVERIFY(d.bildOriginal().isNull());
        QVERIFY(d.bild->pixmap().isNull());
        QCOMPARE(d.bild->text(), s("Kein Seitenbild für diesen Nachweis gespeichert."));
        QVERIFY(d.text->toPlainText().isEmpty());
        QVERIFY(!d.btn_quelle->isEnabled());
        QVERIFY(!d.btn_bild->isEnabled());

        tabelle(d)->selectRow(2);
        QVERIFY(d.bildOriginal().isNull());
        QCOMPARE(d.bild->text(), s("Kein Seitenbild für diesen Nachweis gespeichert."));
        // The button depends on the file being there and not on its being readable, so another
        // program can still be tried on it.
        QVERIFY(d.btn_bild->isEnabled());
        QVERIFY(d.btn_quelle->isEnabled());

        tabelle(d)->clearSelection();
        tabelle(d)->setCurrentCell(-1, -1);
        // Called directly, so that the state without a row is reached whether or not the two calls
        // above have triggered it.
        d._detail_anzeigen();
        QVERIFY(d.text->toPlainText().isEmpty());
        QVERIFY(d.bild->pixmap().isNull());
        // With no receipt at all the pane is blank. The "Kein Seitenbild" text belongs to a
        // selected receipt without a picture, and to an empty list when the window opens.
        QVERIFY(d.bild->text().isEmpty());
    }

    // A file in the receipts folder that the program did not write so (a PNG whose texts a
    // reader inflates, a JPEG of a thousand scans) is not decoded; the program's own is.
    void fremdes_bild_nicht_gelesen_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("gezeigt");
        QTest::newRow("eigenes jpeg") << bildbytes(96, 64, "JPEG") << true;
        QTest::newRow("png mit texten") << testbib::png_mit_texten(bildbytes(40, 20), 4, 1000000) << false;
        QTest::newRow("jpeg mit tausend scans") << testbib::mit_scans(testbib::bilddatei("JPEG", 64, 64, {}, true), 1000) << false;
        // Image data that inflate to more than the rows of its size can need.
        QTest::newRow("png, nur die zeilen gepackt")
            << testbib::png_flach(320, 240, testbib::Pngfarbe::rgb, 8, false, 0) << true;
        // The same picture as in the row above except for the last argument, which is 0 there and
        // 400 MiB here. 240 rows of 320 RGB pixels need 240 * (1 + 320 * 3) = 230,640 bytes, one
        // filter byte per row included, so anything far beyond that is surplus.
        QTest::newRow("png mit ueberzaehligen daten")
            << testbib::png_flach(320, 240, testbib::Pngfarbe::rgb, 8, false, 400LL * 1024 * 1024) << false;
    }
    void fremdes_bild_nicht_gelesen() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, gezeigt);
        const qint64 a = artikel();
        beleg(a, {}, bytes);
        PreisbelegeDialog d(*db, {a});
        // Reading an accepted picture takes time, hence the wait. A refused one gets none and has
        // to be settled when the constructor returns.
        if (gezeigt) QTRY_VERIFY(!d.bildOriginal().isNull());
        QCOMPARE(!d.bildOriginal().isNull(), gezeigt);
        // A missing picture alone could also mean that it is still being read. In that state the
        // pane says "lädt …", so this text proves the refusal.
        if (!gezeigt) QCOMPARE(d.bild->text(), s("Kein Seitenbild für diesen Nachweis gespeichert."));
    }

    // Fitting: enlarged to the pane keeping the aspect, from the original at every size,
    // never below 2 pixels, and a wide picture widens nothing.
    void bild_einpassen() {
        const qint64 a = artikel();
        beleg(a, {}, bildbytes(40, 20));
        PreisbelegeDialog d(*db, {a});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTRY_VERIFY(!d.bildOriginal().isNull());
        QCoreApplication::processEvents();
        // contentsRect() leaves out the label's frame, which is the area the picture is fitted
        // into.
        const QSize flaeche = d.bild->contentsRect().size();
        const QSize erwartet = QSize(40, 20).scaled(flaeche, Qt::KeepAspectRatio);
        QCOMPARE(d.bild->pixmap().size(), erwartet);
        // Makes sure the pane is wider than the picture, so that the comparison above did test an
        // enlargement.
        QVERIFY(erwartet.width() > 40);

        // Small first, then large. Had the window scaled the picture on show and not the original,
        // the detail lost at the small size would be missing in the large one and the pixels would
        // differ from `direkt`.
        d.resize(d.minimumSize());
        QCoreApplication::processEvents();
        d.resize(1400, 900);
        QCoreApplication::processEvents();
        const QSize gross = d.bild->contentsRect().size();
        const QImage gezeigt = d.bild->pixmap().toImage();
        const QImage direkt =
            d.bildOriginal().scaled(gross, Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage();
        QCOMPARE(gezeigt.size(), direkt.size());
        // Both are brought to one format, so that just the pixels are compared and not how each
        // image happens to store them.
        QCOMPARE(gezeigt.convertToFormat(QImage::Format_RGB32), direkt.convertToFormat(QImage::Format_RGB32));

        // A pane of 1 pixel in one direction: the picture on show stays.
        const QSize vorher = d.bild->pixmap().size();
        // setFixedHeight() sets minimum and maximum to 1, and the minimum is then taken back to 0.
        // The label cannot grow again before the next call.
        d.bild->setFixedHeight(1);
        d.bild->setMinimumHeight(0);
        d.bild->resize(d.bild->width(), 1);
        d._bild_skalieren();
        QCOMPARE(d.bild->pixmap().size(), vorher);
    }

    void breites_bild_weitet_nichts() {
        const qint64 a = artikel();
        // A label's size hint normally follows its picture. At 6000 pixels this one would push the
        // window far beyond its 980 if that hint reached the layout.
        beleg(a, {}, bildbytes(6000, 50));
        PreisbelegeDialog d(*db, {a});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTRY_VERIFY(!d.bildOriginal().isNull());
        QCoreApplication::processEvents();
        QCOMPARE(d.width(), 980);
        QVERIFY(d.bild->width() < 980);
        QVERIFY(d.minimumSizeHint().width() < 980);
    }

    // The window answers while a receipt's picture is read: the picture goes to the decoder
    // off this thread (here the stand-in, which holds it until the test lets it go), a receipt
    // with surplus image data is refused by its header at once, and the held picture arrives
    // once the decoder answers.
    void bild_haelt_das_fenster_nicht() {
        // Has to stand before the dialog is made, so that the first picture already goes to it.
        // Its instruction names HALTEN, the word that is appended to the first receipt's picture
        // below.
        testbib::Ersatzdekoder ersatz("kennung:HALTEN=halten");
        const qint64 a = artikel();
        Beleg neu;
        // Later than the default time of the second receipt, so the held picture is in row 0 and
        // is asked for as soon as the window opens.
        neu.zeit = "2026-02-01T00:00:00";
        beleg(a, neu, bildbytes(96, 64) + "HALTEN");
        beleg(a, {}, testbib::png_flach(320, 240, testbib::Pngfarbe::rgb, 8, false, 400LL * 1024 * 1024));
        PreisbelegeDialog d(*db, {a});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTRY_COMPARE(ersatz.auftraege().size(), qsizetype(1));
        QCOMPARE(d.bild->text(), s("lädt …"));

        QElapsedTimer uhr;
        uhr.start();
        tabelle(d)->selectRow(1);
        QCoreApplication::processEvents();
        QVERIFY2(uhr.elapsed() < 100, qPrintable(QString::number(uhr.elapsed())));
        QCOMPARE(d.bild->text(), s("Kein Seitenbild für diesen Nachweis gespeichert."));
        // Still one job: the picture with surplus data was turned down without ever being handed
        // to the decoder.
        QCOMPARE(ersatz.auftraege().size(), qsizetype(1));

        // Set up before the decoder is released, as a signal sent earlier would be missed and
        // wait() would run into its time limit.
        QSignalSpy gelesen(&d, &PreisbelegeDialog::bild_gelesen);
        tabelle(d)->selectRow(0);
        QCOMPARE(d.bild->text(), s("lädt …"));
        ersatz.freigeben();
        QVERIFY(gelesen.wait());
        QCOMPARE(gelesen.size(), 1);
        QCOMPARE(d.bildOriginal().size(), QSize(16, 16));
    }

    // Only http(s) addresses and files that really lie in the receipts folder go out.
    void oeffnen_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("geht");
        QTest::newRow("https") << "https://www.shop.test/p?a=1" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("datei") << "file:///etc/passwd" << false;
    }
    void oeffnen() {
        QFETCH(QString, url);
        QFETCH(bool, geht);
        const qint64 a = artikel();
        const QByteArray u = url.toUtf8();
        Beleg b;
        b.url = u.constData();
        const qint64 id = beleg(a, b, bildbytes(10, 10));
        testbib::Antworten antworten;
        PreisbelegeDialog d(*db, {a});
        // The button is on for each of these addresses, also for those that may not go out. The
        // decision falls on the click.
        QVERIFY(d.btn_quelle->isEnabled());
        d.btn_quelle->click();
        if (geht) {
            QCOMPARE(antworten.geoeffnet(), (QList<QUrl>{QUrl(url)}));
        } else {
            QVERIFY(antworten.geoeffnet().isEmpty());
        }
        d.btn_bild->click();
        // The path handed out is the resolved one with links followed, so the expected value has
        // to be made canonical too.
        QCOMPARE(antworten.geoeffnet().last(), QUrl::fromLocalFile(QFileInfo(bildpfad(id)).canonicalFilePath()));
        // A refused address is passed over silently; no message box appears.
        QCOMPARE(antworten.gefragt().size(), 0);
    }

    // A link in the folder under a receipt's picture name that points elsewhere: listed as a
    // picture (the file exists), but never handed to the desktop, also when the target lies
    // in the data folder beside the receipts folder.
    void bild_ausserhalb_des_ordners_data() {
        // Two targets outside the receipts folder. The second lies in the data folder around it,
        // so a check against the data folder alone would let it through.
        QTest::addColumn<bool>("im_datenordner");
        QTest::newRow("fremder ordner") << false;
        QTest::newRow("datenordner") << true;
    }
    void bild_ausserhalb_des_ordners() {
        QFETCH(bool, im_datenordner);
        const qint64 a = artikel();
        // Stored without a picture, so that the name is still free for the link and bild_datei can
        // be set by hand afterwards.
        const qint64 id = beleg(a);
        const QString draussen = im_datenordner ? QDir(db::data_dir()).filePath(QStringLiteral("anderes.jpg"))
                                                : ordner->datei(QStringLiteral("draussen.jpg"));
        {
            // The inner block closes the file before the link is made, so its bytes are written
            // out by then.
            QFile f(draussen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bildbytes(10, 10));
        }
        const QString name = QStringLiteral("preisbeleg-%1.jpg").arg(id);
        QVERIFY(QFile::link(draussen, bildpfad(id)));
        db->con.ausfuehren(u"UPDATE preisbeleg SET bild_datei = ? WHERE id = ?", {name, id});
        db->con.commit();
        testbib::Antworten antworten;
        PreisbelegeDialog d(*db, {a});
        // The entry has a path because the link leads to an existing file. Just the opening looks
        // at where that file really lies.
        QVERIFY(!d.eintraegeListe().front().bildpfad.isEmpty());
        QVERIFY(d.btn_bild->isEnabled());
        d.btn_bild->click();
        QVERIFY(antworten.geoeffnet().isEmpty());
    }

    // Nothing to open: an empty address and a receipt without picture stay silent.
    void nichts_zu_oeffnen() {
        const qint64 a = artikel();
        Beleg b;
        b.url = "";
        beleg(a, b);
        testbib::Antworten antworten;
        PreisbelegeDialog d(*db, {a});
        // The slots are called directly, since click() on a disabled button does nothing and would
        // leave their own checks untested.
        d._quelle_oeffnen();
        d._bild_oeffnen();
        QVERIFY(antworten.geoeffnet().isEmpty());
        QCOMPARE(antworten.gefragt().size(), 0);
    }
};

// Makes the QApplication that the widgets need and runs the slots. The moc file is included below
// because a class with Q_OBJECT that is defined in a .cpp file needs its generated code in the
// same unit.
QTEST_MAIN(TestPreisbelegeDialog)
#include "test_preisbelege_dialog.moc"
