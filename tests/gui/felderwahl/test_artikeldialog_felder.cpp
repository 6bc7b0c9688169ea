// The article dialog's field table, its editing commands, the field chooser, taking a pick
// over and evaluating a test reading, driven through the dialog's members and widgets
// without a page.

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/sprache.h"
#include "bib/webtest.h"
#include "felderwahl/felderwahl.h"
#include "picker/artikeldialog.h"
#include "sprache/sprache.h"
#include "theme/farben.h"
#include "theme/tooltip.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using basis::Json;
using picker::ArtikelDialog;

namespace {

// Wraps UTF-8 literals, because the expected texts hold umlauts, dashes and German quotation marks
// that must reach the comparison as the same characters.
QString s(const char* t) { return QString::fromUtf8(t); }

// Sets five keys even where a test does not care about them, so that whole entries can be compared
// with one QCOMPARE, as in feld("Staffelpreis", "", true) against a field the menu made.
// "selektor_alt" is an empty array, never null.
Json feld(const char* name, const char* selektor = "", bool ist_preis = false, const char* wert = "") {
    return {{"name", name}, {"selektor", selektor}, {"selektor_alt", Json::array()}, {"ist_preis", ist_preis}, {"wert", wert}};
}

// Row 0 is a price without a position, row 1 the image field; many tests select by these numbers.
// A fresh value comes back on every call, so calling it again later gives the untouched list to
// compare with.
Json standardfelder() { return Json::array({feld("Preis", "", true), feld("Produktbild", "@image")}); }

// A dialog in the light or the dark palette showing `felder`.
// Destroys the dialog only after its page answered every script started before: a page
// that goes away calls its pending callbacks while the dialog is half destroyed.
struct Abbau {
    // Runs as the deleter of the unique_ptr, so it also applies when a failed QCOMPARE leaves the
    // test function early. A dialog without a view has no page and thus no callbacks to wait for.
    void operator()(ArtikelDialog* d) const {
        if (d->ansicht) {
            bool fertig = false;
            // What the script returns does not matter. Its callback is a marker: it comes after
            // the answers to the scripts started earlier, so once it has run none of those is
            // still open.
            d->_skript(QStringLiteral("1"), [&](const QVariant&) { fertig = true; });
            testbib::warten_bis([&] { return fertig; }, 5000);
        }
        delete d;
    }
};
using Dialog = std::unique_ptr<ArtikelDialog, Abbau>;

// Palette and list are put straight into the members and must be there before the fill, which
// builds the cells from them. The change counter stays at 0 through this, so tests can count from
// there. Without arguments the dialog is light and shows the two standard fields.
Dialog dialog(const Json& felder = standardfelder(), bool dunkel = false) {
    ArtikelDialog::Vorgaben v;
    v.dunkel = dunkel;
    Dialog d(new ArtikelDialog(v));
    d->farben = theme::palette(dunkel);
    d->felder = felder;
    d->tabelle_fuellen();
    return d;
}

// Reads the list, not the table, because the two may differ on purpose. A row or name that does
// not exist throws, so it cannot pass as an empty text.
QString name_von(const ArtikelDialog& d, int zeile) {
    return QString::fromStdString(d.felder.at(zeile).at("name").get<std::string>());
}
// An entry without the key "wert" reads as an empty text here, unlike in name_von, where an absent
// key throws.
QString wert_von(const ArtikelDialog& d, int zeile) {
    return QString::fromStdString(d.felder.at(zeile).value("wert", std::string()));
}

// The status panel's text.
void meldung_pruefen(const ArtikelDialog& d, const QString& erwartet) {
    // QVERIFY and QCOMPARE leave just the function they stand in. After a failure here the calling
    // test is marked as failed but carries on, so nothing after the call may rely on the check
    // having passed.
    QVERIFY(d.status_titel);
    QCOMPARE(d.status_titel->text(), erwartet);
}

// A poll answer of the picker for the session with `token`.
QVariant pick(const QString& token, const QString& selektor, const QString& text,
              const QStringList& varianten = {}) {
    // Starts as an array on purpose: a default Json is null and would stay null when no variants
    // are given, while the answer should then carry an empty list. The result is JSON text in a
    // QVariant, the form the dialog gets from a script.
    Json v = Json::array();
    for (const QString& x : varianten) v.push_back(x.toStdString());
    Json r = {{"selektor", selektor.toStdString()}, {"varianten", v}, {"text", text.toStdString()}, {"token", token.toStdString()}};
    return QString::fromStdString(r.dump());
}

}  // namespace

namespace picker {

// Qt Test runs the private slots one by one. A slot ending in _data supplies the rows for the slot
// of the same name, and init and cleanup run around every single row. The tests call the dialog's
// members directly and compare three things that must agree: the list `felder`, the table cells
// and the change counter `_felder_stand`.
class TestArtikeldialogFelder : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;

private slots:
    // Every row of every test gets its own Datenordner, made before the test body builds a dialog.
    void init() { ordner = std::make_unique<testbib::Datenordner>(); }
    // Dialogs are locals of the test functions, so they are already destroyed when the folder goes
    // here.
    void cleanup() { ordner.reset(); }

    // The rows fix the order of the decision: a selector starting with "@" is a data way, other
    // text is a page position, even if it is just blanks, and empty, absent or null means nothing
    // is set yet.
    void quelle_data() {
        QTest::addColumn<QString>("feldjson");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("text");
        QTest::newRow("datenweg") << s("{\"selektor\": \"@price\"}") << s("daten") << s("aus Produktdaten");
        QTest::newRow("seitenstelle") << s("{\"selektor\": \"#preis > span\"}") << s("seite") << s("Stelle auf der Seite");
        QTest::newRow("nur blanks") << s("{\"selektor\": \"  \"}") << s("seite") << s("Stelle auf der Seite");
        QTest::newRow("leer") << s("{\"selektor\": \"\"}") << s("offen") << s("noch nicht festgelegt");
        QTest::newRow("fehlt") << s("{\"name\": \"Preis\"}") << s("offen") << s("noch nicht festgelegt");
        QTest::newRow("null") << s("{\"selektor\": null}") << s("offen") << s("noch nicht festgelegt");
        QTest::newRow("Datenweg des Seitentexts") << s("{\"selektor\": \"@staffelpreis\"}") << s("erkannt")
                                                  << s("auf der Seite erkannt");
    }
    // The second argument of quelle_von lists keys without the "@": "@staffelpreis" matches
    // "staffelpreis" and becomes "erkannt", while the same field without the list is "daten".
    void quelle() {
        QFETCH(QString, feldjson);
        QFETCH(QString, art);
        QFETCH(QString, text);
        // Parsed from text instead of built with feld(), which always writes a string selector and
        // so could not express the absent and the null case.
        const Json feld = Json::parse(feldjson.toStdString());
        // Only a data way the page's text gives is "erkannt"; without that knowledge it is data.
        QCOMPARE(picker::quelle_von(feld, {s("staffelpreis"), s("aktion_text")}), art);
        if (art != u"erkannt") QCOMPARE(picker::quelle_von(feld), art);
        else QCOMPARE(picker::quelle_von(feld), s("daten"));
        QCOMPARE(picker::QUELLE_TEXT(art), text);
        // This order gives the column numbers used throughout the tests: 0 is the name, 1 the
        // price box, 2 the source and 3 the value last read.
        QCOMPARE(picker::FELD_SPALTEN(), (QStringList{s("Feld"), s("als Preis lesen"), s("Quelle"), s("zuletzt gelesen")}));
    }

    void farbe_data() {
        QTest::addColumn<bool>("dunkel");
        QTest::newRow("hell") << false;
        QTest::newRow("dunkel") << true;
    }
    // Pins how the dialog's colour names map to palette keys: most keep their name, but "neutral"
    // becomes "schrift" and "leise" becomes "schrift_leise". Run for both palettes, so a colour
    // fixed to one of them would fail in the other.
    void farbe() {
        QFETCH(bool, dunkel);
        auto d = dialog(standardfelder(), dunkel);
        const theme::Palette& p = theme::palette(dunkel);
        QCOMPARE(d->_farbe(s("gut")), p.at(s("gut")));
        QCOMPARE(d->_farbe(s("warnung")), p.at(s("warnung")));
        QCOMPARE(d->_farbe(s("fehler")), p.at(s("fehler")));
        QCOMPARE(d->_farbe(s("neutral")), p.at(s("schrift")));
        QCOMPARE(d->_farbe(s("leise")), p.at(s("schrift_leise")));
        // An unknown name gives an empty text instead of throwing or falling back to another
        // colour.
        QVERIFY(d->_farbe(s("unbekannt")).isEmpty());
    }

    // In English standard names, marker values and availability words are shown translated;
    // the list keeps what is stored, and a name left as shown is no rename.
    void tabelle_englisch() {
        // "Pfand" is a name the user chose, so it stays as it is, while the marker "nicht
        // gefunden" in the same row is still translated. The availability address is shown as a
        // word, but stays an address in the list.
        const Json felder = Json::array({
            feld("Preis", "", true),
            feld("Verfügbarkeit", "@availability", false, "https://schema.org/InStock"),
            feld("Pfand", ".pfand", false, "nicht gefunden"),
        });
        sprache::programmordner_setzen(QString());
        sprache::waehlen(s("en"));
        auto d = dialog(felder);
        QTableWidget& t = *d->tabelle;
        // Cell texts are collected while English is active and compared after the switch back. The
        // language is global, and a failing QCOMPARE returns at once; comparing earlier would
        // leave the following tests in English.
        QStringList namen, werte;
        for (int i = 0; i < t.rowCount(); ++i) {
            namen << t.item(i, 0)->text();
            werte << t.item(i, 3)->text();
        }
        // Acts out a change notification for a cell nobody edited. The cell says "Price" while the
        // list says "Preis"; taking the cell text at face value would rename the field to its
        // translation.
        d->_tabelle_geaendert(t.item(0, 0));
        const QStringList fehlend = sprache::fehlende();
        sprache::waehlen(s("de"));
        QCOMPARE(namen, (QStringList{s("Price"), s("Availability"), s("Pfand")}));
        QCOMPARE(werte, (QStringList{s("—"), s("in stock"), s("not found")}));
        // Neither the English fill nor the notification may write translated names, words or
        // markers back into the list.
        QCOMPARE(d->felder, felder);
        // Unlike in felderwahl_englisch, the list of untranslated texts need not be empty here;
        // just these four must not be in it.
        for (const char* text : {"Preis", "Verfügbarkeit", "lieferbar", "nicht gefunden"})
            QVERIFY2(!fehlend.contains(s(text)), text);
        // A real rename still takes.
        t.item(0, 0)->setText(s("Preis alt"));
        // setText fires the table's change signal like typing does, so the list follows without a
        // direct call to the handler.
        QCOMPARE(d->felder[0]["name"], Json("Preis alt"));
    }

    // Every cell of each kind of row: flags, check state, texts, colours, tool tips.
    void tabelle_zeilen() {
        // One entry for each kind of row: the image field in an odd spelling, a price without a
        // position, a text from the product data and a price at a page position. The order
        // matters, as the checks below address the rows by number.
        const Json felder = Json::array({
            feld(" produktBILD ", "@image"),
            feld("Preis", "", true),
            feld("Marke", "@brand", false, "Acme"),
            feld("Grundpreis", "div.preis > span", true, "1,20 EUR"),
        });
        auto d = dialog(felder);
        QTableWidget& t = *d->tabelle;
        QCOMPARE(t.rowCount(), 4);
        // A new QTableWidgetItem is also editable, checkable and open to drag and drop. Comparing
        // for equality, not for single bits, shows that the fill replaced these defaults.
        const Qt::ItemFlags nur_lesen = Qt::ItemIsEnabled | Qt::ItemIsSelectable;

        // The image row: name as stored, not editable; a check box that cannot be toggled.
        QCOMPARE(t.item(0, 0)->text(), s(" produktBILD "));
        QCOMPARE(t.item(0, 0)->flags(), nur_lesen);
        QCOMPARE(t.item(0, 0)->toolTip(), s("Standardfeld: wird automatisch aus den Produktdaten oder dem Vorschaubild der Seite gelesen."));
        QCOMPARE(t.item(0, 1)->flags(), nur_lesen);
        QCOMPARE(t.item(0, 1)->checkState(), Qt::Unchecked);

        // A price field without a position.
        QVERIFY(t.item(1, 0)->flags() & Qt::ItemIsEditable);
        // The whole name as tool tip: a long one wraps in the narrow column.
        QVERIFY(t.item(1, 0)->toolTip().contains(t.item(1, 0)->text()));
        // The price box can be toggled but its cell has no editable flag, so no text can be typed
        // next to the box.
        QCOMPARE(t.item(1, 1)->flags(), nur_lesen | Qt::ItemIsUserCheckable);
        QCOMPARE(t.item(1, 1)->checkState(), Qt::Checked);
        QCOMPARE(t.item(1, 1)->toolTip(), s("Aus dem Text wird eine Zahl gelesen (für Preise, Grundpreise, Staffelpreise)."));
        QCOMPARE(t.item(1, 2)->text(), s("noch nicht festgelegt"));
        // The light palette applies, because dialog() was called without asking for the dark one.
        QCOMPARE(t.item(1, 2)->foreground().color(), QColor(theme::HELL.at(s("warnung"))));
        QCOMPARE(t.item(1, 2)->toolTip(), s("Für dieses Feld ist noch nichts festgelegt – es wird\nbei der Abfrage übersprungen."));
        // A dash stands in the cell when there is no value; the tool tip beside it says whether a
        // position is set at all and, if so, shows the selector.
        QCOMPARE(t.item(1, 3)->text(), s("—"));
        QCOMPARE(t.item(1, 3)->toolTip(), s("noch nichts festgelegt"));

        // Structured data and a page position.
        QCOMPARE(t.item(2, 2)->text(), s("aus Produktdaten"));
        QCOMPARE(t.item(2, 2)->foreground().color(), QColor(theme::HELL.at(s("gut"))));
        // Only the start of the long tool tip is pinned, up to its first line break.
        QVERIFY(t.item(2, 2)->toolTip().startsWith(s("Der Wert kommt aus den Produktdaten, die der Händler\n")));
        QCOMPARE(t.item(2, 3)->text(), s("Acme"));
        QCOMPARE(t.item(3, 2)->text(), s("Stelle auf der Seite"));
        QCOMPARE(t.item(3, 2)->foreground().color(), QColor(theme::HELL.at(s("schrift"))));
        QCOMPARE(t.item(3, 2)->flags(), nur_lesen);
        QCOMPARE(t.item(3, 3)->flags(), nur_lesen);
        // The selector is page text: shown literally, never as markup.
        QCOMPARE(t.item(3, 3)->toolTip(), theme::fremdtext_tooltip(s("div.preis > span")));

        // A key the reader takes from the page's text is named so, until a reading of the
        // page says where it came from there.
        d->felder.push_back(feld("Originalpreis", "@streichpreis", true, "24,99 €"));
        // The entry was added behind the table's back, so the table must be filled again before
        // row 4 exists. The reference `t` stays good, since a refill reuses the same widget.
        d->tabelle_fuellen();
        QCOMPARE(t.item(4, 2)->text(), s("auf der Seite erkannt"));
        QCOMPARE(t.item(4, 2)->foreground().color(), QColor(theme::HELL.at(s("schrift"))));
        QVERIFY(t.item(4, 2)->toolTip().startsWith(s("Der Wert wird bei jeder Abfrage im sichtbaren Text der\n")));
        // Once set, this list replaces the built-in knowledge instead of adding to it. With just
        // "image" in it, "@streichpreis" in row 4 turns from recognised into data, and "@image" in
        // row 0 turns from data into recognised.
        d->_seitentext_schluessel = QStringList{s("image")};
        d->tabelle_fuellen();
        QCOMPARE(t.item(4, 2)->text(), s("aus Produktdaten"));
        QCOMPARE(t.item(0, 2)->text(), s("auf der Seite erkannt"));
        // Takes back the extra entry and the key list, so that the comparison with `felder` below
        // covers the refills and not the test's own changes.
        d->felder.erase(d->felder.end() - 1);
        d->_seitentext_schluessel.reset();
        d->tabelle_fuellen();

        // A refill writes the cells only: the list stays as it was, and no write was taken
        // for an edit.
        QCOMPARE(d->felder, felder);
        // Writing a cell from code fires the same signal as an edit. The counter at 0 shows that
        // no fill was mistaken for one, and `_sperre` must be off again, or later edits would be
        // ignored.
        QCOMPARE(d->_felder_stand, quint64(0));
        QVERIFY(!d->_sperre);
    }

    // A value from the product data is shown in German form; the field, and what saving
    // writes, keep it as read. Page texts are shown as the page wrote them.
    void tabelle_zeigt_datenzahlen_deutsch_data() {
        // Numbers are reshaped just for selectors starting with "@". Prices get at least two
        // decimals and lose none: 14.5 becomes 14,50 and 1234.5678 becomes 1.234,5678. Other
        // numbers get the comma but no padding, so 0.5 becomes 0,5. A long article code is not
        // grouped, and a text that merely contains a number, like "Acme 2.0 Pro", is left alone.
        QTest::addColumn<QString>("selektor");
        QTest::addColumn<bool>("ist_preis");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("gezeigt");
        QTest::newRow("preis aus daten") << "@price" << true << "14.99" << "14,99";
        QTest::newRow("preis mit einer stelle") << "@price" << true << "14.5" << "14,50";
        QTest::newRow("preis genauer") << "@price" << true << "1234.5678" << "1.234,5678";
        QTest::newRow("ganzer preis") << "@price" << true << "15" << "15,00";
        QTest::newRow("kein preis") << "@weight" << false << "0.5" << "0,5";
        QTest::newRow("ean bleibt") << "@gtin" << false << "4006381333931" << "4006381333931";
        QTest::newRow("text bleibt") << "@name" << false << "Acme 2.0 Pro" << "Acme 2.0 Pro";
        QTest::newRow("marker bleibt") << "@price" << true << "nicht gefunden" << "nicht gefunden";
        QTest::newRow("seitentext bleibt") << ".preis" << true << "14.99" << "14.99";
        QTest::newRow("schon deutsch") << ".preis" << true << "14,99 EUR" << "14,99 EUR";
    }
    // Compares three places: the cell shows the German form, while the list and the result of
    // feldliste() hold the value as read. Storing the shown form would turn 14.99 into 14,99 and
    // lose the difference between data and page text.
    void tabelle_zeigt_datenzahlen_deutsch() {
        QFETCH(QString, selektor);
        QFETCH(bool, ist_preis);
        QFETCH(QString, wert);
        QFETCH(QString, gezeigt);
        // The byte arrays are temporaries that live until the end of this statement. That is long
        // enough, because feld() copies the characters into the Json.
        const Json felder = Json::array({feld("Wert", selektor.toUtf8().constData(), ist_preis, wert.toUtf8().constData())});
        auto d = dialog(felder);
        QCOMPARE(d->tabelle->item(0, 3)->text(), gezeigt);
        QCOMPARE(d->felder, felder);
        QCOMPARE(d->feldliste().at(0).at("wert"), Json(wert.toStdString()));
    }

    // The selection is kept by row number across a refill. If that row is gone the first one is
    // chosen, and with an empty list there is no choice, which comes back as nullopt and not as
    // -1.
    void tabelle_auswahl() {
        const Json vier = Json::array({feld("A"), feld("B"), feld("C"), feld("Produktbild", "@image")});
        auto d = dialog(vier);
        QCOMPARE(d->_gewaehlte_zeile(), std::optional<int>(0));  // the first row when none was chosen
        d->tabelle->selectRow(2);
        d->tabelle_fuellen();
        QCOMPARE(d->_gewaehlte_zeile(), std::optional<int>(2));
        // Row 3 is chosen and the list then shrinks to two entries, so the old number points past
        // the end and the choice falls back to row 0, not to the last row.
        d->tabelle->selectRow(3);
        d->felder = Json::array({feld("A"), feld("B")});
        d->tabelle_fuellen();
        QCOMPARE(d->tabelle->rowCount(), 2);
        QCOMPARE(d->_gewaehlte_zeile(), std::optional<int>(0));
        d->felder = Json::array();
        d->tabelle_fuellen();
        QCOMPARE(d->tabelle->rowCount(), 0);
        QCOMPARE(d->_gewaehlte_zeile(), std::nullopt);
    }

    // In-place edits of the name and the price box, and what they leave alone.
    void inline_bearbeiten_data() {
        // The column `zelle` holds what the cell shows afterwards, which can differ from the
        // stored name, and `geaendert` says whether the edit counted as a change of the list.
        QTest::addColumn<int>("zeile");
        QTest::addColumn<int>("spalte");
        QTest::addColumn<QString>("eingabe");  // a text for column 0, "an"/"aus" for column 1
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ist_preis");
        QTest::addColumn<QString>("zelle");
        QTest::addColumn<bool>("geaendert");
        // A blank name is refused: the cell is set back to "Preis" and nothing is counted.
        QTest::newRow("leerer name") << 0 << 0 << s("   ") << s("Preis") << true << s("Preis") << false;
        // The list gets the trimmed name, but the cell keeps the blanks as typed until the next
        // fill.
        QTest::newRow("name mit blanks") << 0 << 0 << s("  Aktionspreis ") << s("Aktionspreis") << true << s("  Aktionspreis ") << true;
        QTest::newRow("haken weg") << 0 << 1 << s("aus") << s("Preis") << false << s("Preis") << true;
        QTest::newRow("haken an") << 1 << 1 << s("an") << s("Marke") << true << s("Marke") << true;
        // The cell is read-only for the user, yet setText from code gets past the flags. The
        // handler must therefore protect the image field itself: the stored name comes out as
        // "Produktbild", although the list began with "produktbild", and the wrong price flag is
        // cleared. None of this counts as a change.
        QTest::newRow("bild bleibt bild") << 2 << 0 << s("Foto") << s("Produktbild") << false << s("Foto") << false;
    }
    void inline_bearbeiten() {
        QFETCH(int, zeile);
        QFETCH(int, spalte);
        QFETCH(QString, eingabe);
        QFETCH(QString, name);
        QFETCH(bool, ist_preis);
        QFETCH(QString, zelle);
        QFETCH(bool, geaendert);
        Json felder = Json::array({feld("Preis", "#p", true, "1,00 EUR"), feld("Marke", "#m"), feld("produktbild", "@image")});
        // An image entry that somehow became a price is put right by any notification.
        felder[2]["ist_preis"] = true;
        // The dialog takes a copy, so `felder` keeps the state from before the edit and serves as
        // the reference for selector and value below.
        auto d = dialog(felder);
        QTableWidgetItem* eintrag = d->tabelle->item(zeile, spalte);
        // Goes through the item and not the list, so that the table's own signal leads to the
        // handler, as it would after a user's edit.
        if (spalte == 0) eintrag->setText(eingabe);
        else eintrag->setCheckState(eingabe == s("an") ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(name_von(*d, zeile), name);
        QCOMPARE(d->felder[zeile]["ist_preis"].get<bool>(), ist_preis);
        QCOMPARE(d->tabelle->item(zeile, 0)->text(), zelle);
        QCOMPARE(d->_felder_stand > 0, geaendert);
        // Selector and value are never touched by an edit.
        QCOMPARE(d->felder[zeile]["selektor"], felder[zeile]["selektor"]);
        QCOMPARE(d->felder[zeile]["wert"], felder[zeile]["wert"]);
    }

    // A notification for a row the list no longer has changes nothing.
    void inline_hinter_dem_ende() {
        // Three rows are built and the list is then cut to two without a refill, so the table is
        // one row ahead. The notification for row 2 must be checked against the length of the
        // list, not of the table.
        auto d = dialog(Json::array({feld("A"), feld("B"), feld("Produktbild", "@image")}));
        d->felder.erase(d->felder.begin() + 2);
        const Json vorher = d->felder;
        d->tabelle->item(2, 0)->setText(s("X"));
        // A notification without an item must be accepted too and change nothing.
        d->_tabelle_geaendert(nullptr);
        QCOMPARE(d->felder, vorher);
    }

    // The names passed in are the fields that exist already. They are matched regardless of case,
    // so "preis" locks the box "Preis", while "Produktbild" has no box and has no effect here.
    void felderwahl_dialog() {
        felderwahl::FelderWaehlenDialog w(nullptr, {s("preis"), s("Produktbild")});
        QCOMPARE(w.windowTitle(), s("Felder hinzufügen"));
        // Eight suggestions; the counts further down follow from this, such as seven after "all"
        // with one box locked.
        QCOMPARE(int(w.kaestchen().size()), 8);
        QCheckBox* preis = w.kaestchen_von(s("Preis"));
        QVERIFY(preis->isChecked() && !preis->isEnabled());
        QCOMPARE(preis->toolTip(), s("Dieses Feld ist bereits angelegt. Entfernen lässt es sich in der Feldliste über „Feld entfernen“."));
        QCOMPARE(w.auswahl(), Json::array());  // a locked box is no choice
        // Ticking the tier price fires the box's toggle signal, which ticks the quantities as
        // well.
        w.kaestchen_von(s("Staffelpreis"))->setChecked(true);
        QVERIFY(w.kaestchen_von(s("Staffelmenge"))->isChecked());
        // The tier price brings its quantities along, though they are no price.
        w.nur_preisfelder();
        // "Preis" is a price too but does not appear, since its box is locked. The entries come in
        // the order of the suggestions, not in the order of ticking, and carry three keys only.
        QCOMPARE(w.auswahl(), Json::parse("[{\"name\": \"Grundpreis\", \"selektor\": \"\", \"ist_preis\": true}, {\"name\": \"Staffelpreis\", \"selektor\": \"\", \"ist_preis\": true}, {\"name\": \"Staffelmenge\", \"selektor\": \"\", \"ist_preis\": false}]"));
        w.keine_waehlen();
        QVERIFY(preis->isChecked());  // locked boxes stay as they are
        QCOMPARE(w.auswahl(), Json::array());
        w.alle_waehlen();
        // Eight boxes less the locked "Preis".
        QCOMPARE(int(w.auswahl().size()), 7);
        // Own names: the empty item, a second spelling and existing names drop out.
        w.keine_waehlen();
        // Split at the commas, this leaves "Lieferzeit" and "Mindestmenge": the blank item is
        // dropped, "lieferzeit" repeats the first name in another case, "PREIS" exists already,
        // and "Grundpreis" is ticked above, so it appears once and as a price. Typed names follow
        // the suggestions and are read as text.
        w.eigene()->setText(s(" Lieferzeit, ,lieferzeit , PREIS, Grundpreis,Mindestmenge"));
        w.kaestchen_von(s("Grundpreis"))->setChecked(true);
        QCOMPARE(w.auswahl(), Json::parse("[{\"name\": \"Grundpreis\", \"selektor\": \"\", \"ist_preis\": true}, {\"name\": \"Lieferzeit\", \"selektor\": \"\", \"ist_preis\": false}, {\"name\": \"Mindestmenge\", \"selektor\": \"\", \"ist_preis\": false}]"));
        QCOMPARE(w.eigene()->placeholderText(), s("z. B. Mindestbestellmenge, Lieferzeit"));
        // Without existing fields "Preis" starts ticked.
        felderwahl::FelderWaehlenDialog frei(nullptr, {});
        QVERIFY(frei.kaestchen_von(s("Preis"))->isChecked() && frei.kaestchen_von(s("Preis"))->isEnabled());
        QCOMPARE(frei.auswahl(), Json::parse("[{\"name\": \"Preis\", \"selektor\": \"\", \"ist_preis\": true}]"));
    }

    // The chooser's frame: a resizable window, a heading, the three hints through the given
    // label factory, the two groups, the info panel and the accent on "Hinzufügen".
    void felderwahl_aufbau() {
        // Records every request to the label factory. The exact comparison below also shows that
        // the heading is not ordered through it, as just the three hints arrive.
        QList<QPair<QString, QString>> bestellt;
        felderwahl::FelderWaehlenDialog w(nullptr, {}, [&](const QString& text, const QString& rolle) {
            bestellt << qMakePair(text, rolle);
            // The dialog puts the returned label into its layout, so the recording factory has to
            // hand back a real one and uses the dialog's own.
            return felderwahl::FelderWaehlenDialog::beschriftung(text, rolle);
        });
        // A QDialog does not ask for minimise and maximise buttons by itself, so the flags have to
        // be set explicitly.
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(w.isSizeGripEnabled());
        QCOMPARE(w.minimumWidth(), 420);

        const QString hinweis = s("hinweis");
        QCOMPARE(bestellt, (QList<QPair<QString, QString>>{
                               {s("Alles auswählen, was von der Seite gelesen werden soll. Bereits vorhandene Felder sind ausgegraut."), hinweis},
                               {s("Mehrere Namen mit Komma trennen. Diese Felder werden als Text gelesen; der Haken „als Preis lesen“ "
                                  "lässt sich später in der Liste setzen."),
                                hinweis},
                               {s("Nach dem Hinzufügen lassen sich alle Felder mit einem Druck auf „Felder erkennen und testen“ auf "
                                  "einmal zuordnen."),
                                hinweis},
                           }));
        QLabel* kopf = nullptr;
        // Labels are found by the dynamic property "rolle", which says what kind of text they are;
        // the heading's wording is checked separately.
        for (QLabel* l : w.findChildren<QLabel*>())
            if (l->property("rolle") == s("ueberschrift")) kopf = l;
        QVERIFY(kopf);
        QCOMPARE(kopf->text(), s("Felder hinzufügen"));

        // The suggestions sit in their group, the own-names line in the other.
        const QList<QGroupBox*> gruppen = w.findChildren<QGroupBox*>();
        QCOMPARE(gruppen.size(), 2);
        QCOMPARE(gruppen[0]->title(), s("Vorschläge"));
        QCOMPARE(gruppen[1]->title(), s("Eigene Felder"));
        for (QCheckBox* k : w.kaestchen()) QVERIFY(gruppen[0]->isAncestorOf(k));
        QVERIFY(gruppen[1]->isAncestorOf(w.eigene()));

        // The detection hint lies on the info panel.
        QFrame* info = nullptr;
        // QLabel derives from QFrame, so this loop meets every label as well. The property, not
        // the type, singles out the panel.
        for (QFrame* f : w.findChildren<QFrame*>())
            if (f->property("rolle") == s("statusfeld")) info = f;
        QVERIFY(info);
        QCOMPARE(info->findChildren<QLabel*>().size(), 1);
        QVERIFY(info->findChild<QLabel*>()->text().contains(s("„Felder erkennen und testen“")));

        auto* knoepfe = w.findChild<QDialogButtonBox*>();
        QVERIFY(knoepfe);
        // The standard buttons get their own texts, so other tests find the accept button by the
        // text "Hinzufügen".
        QCOMPARE(knoepfe->button(QDialogButtonBox::Ok)->text(), s("Hinzufügen"));
        QCOMPARE(knoepfe->button(QDialogButtonBox::Ok)->property("rolle"), QVariant(s("haupt")));
        QCOMPARE(knoepfe->button(QDialogButtonBox::Cancel)->text(), s("Abbrechen"));

        // Without a factory the dialog's own: plain text, word wrap, the role asked for.
        felderwahl::FelderWaehlenDialog eigen;
        // The count proves that the loop met the three hints; without it the checks inside would
        // pass on a dialog that has none.
        int hinweise = 0;
        for (QLabel* l : eigen.findChildren<QLabel*>()) {
            if (l->property("rolle") != hinweis) continue;
            ++hinweise;
            // By default a QLabel guesses whether its text is markup. Plain text must be set, so
            // that a name like "<b>x</b>" appears literally.
            QCOMPARE(l->textFormat(), Qt::PlainText);
            QVERIFY(l->wordWrap());
        }
        QCOMPARE(hinweise, 3);
        // The label is created without a parent, so the caller owns it and the unique_ptr deletes
        // it. With no role given it gets "feldname".
        std::unique_ptr<QLabel> marke(felderwahl::FelderWaehlenDialog::beschriftung(s("<b>x</b>")));
        QCOMPARE(marke->property("rolle"), QVariant(s("feldname")));
        QCOMPARE(marke->textFormat(), Qt::PlainText);
    }

    // In English the dialog's texts and the suggestions' names are translated; the fields they
    // make get the program's own names.
    void felderwahl_englisch() {
        // The language has to be chosen before the dialog is built, because the texts are put into
        // the widgets then.
        sprache::programmordner_setzen(QString());
        sprache::waehlen(s("en"));
        felderwahl::FelderWaehlenDialog w;
        const QString titel = w.windowTitle();
        const QString gruppe = w.findChildren<QGroupBox*>().value(0)->title();
        const QString ok = w.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->text();
        QStringList namen;
        for (QCheckBox* k : w.kaestchen()) namen << k->text();
        // Taken while English is active: the box ticked at opening reads "Price", but the entry it
        // makes must be called "Preis".
        const Json gewaehlt = w.auswahl();
        const QStringList fehlend = sprache::fehlende();
        // Switched back before the first comparison, so that a failure cannot leave English on for
        // the tests that follow.
        sprache::waehlen(s("de"));
        QCOMPARE(titel, s("Add fields"));
        QCOMPARE(gruppe, s("Suggestions"));
        QCOMPARE(ok, s("Add"));
        QCOMPARE(namen, (QStringList{s("Price"), s("Unit price"), s("Tier price"), s("Tier quantity"),
                                     s("Name at the retailer"), s("Retailer's article number"), s("Content / unit"),
                                     s("Availability")}));
        QCOMPARE(gewaehlt, Json::parse("[{\"name\": \"Preis\", \"selektor\": \"\", \"ist_preis\": true}]"));
        // Every text asked for up to this point must have a translation; the failure message lists
        // those that have none.
        QVERIFY2(fehlend.isEmpty(), qPrintable(fehlend.join(s(" | "))));
    }

    // The boxes at opening and after each quick choice, one letter per suggestion in order:
    // "x" ticked, "-" free, "X" locked (an existing field). A quick choice is a click on its
    // button.
    void felderwahl_haken_data() {
        // In each expected text the position is the suggestion: "x-Xx----" means "Preis" ticked,
        // "Grundpreis" free, "Staffelpreis" locked, "Staffelmenge" ticked and the last four free.
        QTest::addColumn<QStringList>("vorhanden");
        QTest::addColumn<QString>("knopf");
        QTest::addColumn<QString>("erwartet");
        // Preis, Grundpreis, Staffelpreis, Staffelmenge, Bezeichnung, Artikelnummer, Inhalt, Verfügbarkeit
        QTest::newRow("neu") << QStringList{} << QString() << s("x-------");
        QTest::newRow("preis in anderer schreibung") << QStringList{s("pREIS")} << QString() << s("X-------");
        // Case is ignored when matching existing names, but blanks are not trimmed: " Preis" is a
        // different name, so the box stays free and starts ticked.
        QTest::newRow("name mit blank zaehlt nicht") << QStringList{s(" Preis")} << QString() << s("x-------");
        // The locked tier price counts as ticked, so the coupling ticks the free quantity box
        // already at opening.
        QTest::newRow("staffelpreis ohne menge") << QStringList{s("Staffelpreis")} << QString() << s("x-Xx----");
        QTest::newRow("staffel komplett") << QStringList{s("staffelpreis"), s("STAFFELMENGE")} << QString() << s("x-XX----");
        // The coupling does not work the other way: a locked quantity box leaves the tier price
        // unticked.
        QTest::newRow("nur menge") << QStringList{s("Staffelmenge")} << QString() << s("x--X----");
        QTest::newRow("alle") << QStringList{s("Verfügbarkeit")} << s("Alle auswählen") << s("xxxxxxxX");
        QTest::newRow("nur preise") << QStringList{} << s("Nur Preisfelder") << s("xxxx----");
        QTest::newRow("nur preise bei fester menge") << QStringList{s("Staffelmenge")} << s("Nur Preisfelder") << s("xxxX----");
        QTest::newRow("nur preise bei festem staffelpreis") << QStringList{s("Staffelpreis")} << s("Nur Preisfelder") << s("xxXx----");
        QTest::newRow("aufheben") << QStringList{s("Preis")} << s("Auswahl aufheben") << s("X-------");
        // Clearing leaves the quantities ticked, because the tier price they belong to is locked
        // and remains ticked. "Preis" is cleared, as it is free here.
        QTest::newRow("aufheben bei festem staffelpreis") << QStringList{s("Staffelpreis")} << s("Auswahl aufheben") << s("--Xx----");
    }
    void felderwahl_haken() {
        QFETCH(QStringList, vorhanden);
        QFETCH(QString, knopf);
        QFETCH(QString, erwartet);
        felderwahl::FelderWaehlenDialog w(nullptr, vorhanden);
        if (!knopf.isEmpty()) {
            QStringList reihe;
            QPushButton* gedrueckt = nullptr;
            for (QPushButton* b : w.findChildren<QPushButton*>()) {
                // The accept and cancel buttons are children of the button box. Skipping them
                // leaves the quick choices, whose order is checked below.
                if (qobject_cast<QDialogButtonBox*>(b->parentWidget())) continue;
                reihe << b->text();
                if (b->text() == knopf) gedrueckt = b;
            }
            QCOMPARE(reihe, (QStringList{s("Alle auswählen"), s("Nur Preisfelder"), s("Auswahl aufheben")}));
            QVERIFY(gedrueckt);
            // From a mixed start, so that every choice has something to change.
            w.kaestchen_von(s("Inhalt / Einheit"))->setChecked(true);
            // setChecked also works on a disabled box, so a locked one has to be left out here
            // explicitly, or the start state would be falsified.
            if (w.kaestchen_von(s("Grundpreis"))->isEnabled()) w.kaestchen_von(s("Grundpreis"))->setChecked(false);
            // A real click, so the connection from button to choice is covered along with the
            // choice itself.
            gedrueckt->click();
        }
        // A locked box that is not ticked would become "?", which no row expects, so such a state
        // fails the comparison instead of passing for a free box.
        QString zustand;
        for (QCheckBox* k : w.kaestchen())
            zustand += !k->isEnabled() ? (k->isChecked() ? u'X' : u'?') : (k->isChecked() ? u'x' : u'-');
        QCOMPARE(zustand, erwartet);
        // Locked boxes carry the hint, free ones none.
        for (QCheckBox* k : w.kaestchen()) QCOMPARE(k->toolTip().isEmpty(), k->isEnabled());
    }

    // The coupling only ticks: taking the tier price away, or ticking the quantities alone,
    // leaves the other box as it is.
    void felderwahl_staffelkopplung() {
        felderwahl::FelderWaehlenDialog w;
        QCheckBox* preis = w.kaestchen_von(s("Staffelpreis"));
        QCheckBox* menge = w.kaestchen_von(s("Staffelmenge"));
        // Quantities first, with the tier price untouched; then the box is cleared again, so that
        // the later tick can only come from the coupling.
        menge->setChecked(true);
        QVERIFY(!preis->isChecked());
        menge->setChecked(false);
        preis->setChecked(true);
        QVERIFY(menge->isChecked());
        // Taking the tier price away must not clear the quantities, which the user may have wanted
        // on their own account.
        preis->setChecked(false);
        QVERIFY(menge->isChecked());
        // A locked quantity box is never touched.
        felderwahl::FelderWaehlenDialog fest(nullptr, {s("Staffelmenge")});
        // Calls the coupling directly, as if the tier price had been ticked, with the quantity box
        // locked. It must neither change nor unlock it.
        fest._staffelmenge_bei_preis(true);
        QVERIFY(fest.kaestchen_von(s("Staffelmenge"))->isChecked());
        QVERIFY(!fest.kaestchen_von(s("Staffelmenge"))->isEnabled());
        // The locked box is ticked and still absent from the choice. What remains is "Preis",
        // ticked at opening.
        QCOMPARE(fest.auswahl(), Json::parse("[{\"name\": \"Preis\", \"selektor\": \"\", \"ist_preis\": true}]"));
        // A rule of one's own sees every free box and none of the locked ones.
        QStringList gefragt;
        // The rule's answer becomes the state of the box in both directions: "Preis" was ticked
        // and is cleared because the rule says no, so only "Verfügbarkeit" is left in the choice.
        fest._setzen([&](const QCheckBox* k) {
            gefragt << k->text();
            return k->text() == s("Verfügbarkeit");
        });
        // Eight boxes less the locked quantity box.
        QCOMPARE(gefragt.size(), 7);
        QVERIFY(!gefragt.contains(s("Staffelmenge")));
        QCOMPARE(fest.auswahl(), Json::parse("[{\"name\": \"Verfügbarkeit\", \"selektor\": \"\", \"ist_preis\": false}]"));
    }

    // The menu through the real chooser, without its modal run.
    void feld_menue() {
        // `felderwahl_oeffnen` replaces the modal run: it gets the parent dialog and the existing
        // names and returns a choice, or nullopt for a cancelled chooser.
        auto d = dialog();
        QStringList gesehen;
        d->felderwahl_oeffnen = [&](ArtikelDialog& eltern, const QStringList& vorhanden) -> std::optional<felderwahl::Wahl> {
            gesehen = vorhanden;
            felderwahl::FelderWaehlenDialog w(&eltern, vorhanden);
            // QVERIFY cannot stand in a lambda that returns a value, since it contains a plain
            // return. A wrong state of the box is reported as a cancelled chooser instead, which
            // makes the checks after feld_menue() fail.
            if (!w.kaestchen_von(s("Preis"))->isChecked() || w.kaestchen_von(s("Preis"))->isEnabled()) return std::nullopt;
            // One tick, two fields: the coupling adds the quantities, hence 2 + 2 = 4 entries
            // below.
            w.kaestchen_von(s("Staffelpreis"))->setChecked(true);
            return w.wahl();
        };
        d->feld_menue();
        QCOMPARE(gesehen, (QStringList{s("Preis"), s("Produktbild")}));
        QCOMPARE(d->felder.size(), size_t(4));
        QCOMPARE(d->felder[2], feld("Staffelpreis", "", true));
        QCOMPARE(d->felder[3], feld("Staffelmenge", "", false));
        QCOMPARE(d->tabelle->rowCount(), 4);
        // The last field created is the chosen row afterwards.
        QCOMPARE(d->_gewaehlte_zeile(), std::optional<int>(3));
        // The counter goes up once for the whole choice, not once per field.
        QCOMPARE(d->_felder_stand, quint64(1));
        // "Preis" is named as already there because its locked box is ticked. "Produktbild" exists
        // as well but has no box, so it is not mentioned.
        meldung_pruefen(*d, s("2 Felder angelegt: Staffelpreis, Staffelmenge. Schon vorhanden, nicht erneut angelegt: "
                              "Preis. Jetzt „Felder erkennen und testen“ drücken oder einzeln markieren."));
    }

    // Without a replacement the menu runs the chooser modally over the dialog and takes what
    // its "Hinzufügen" button accepts.
    void feld_menue_modal() {
        auto d = dialog();
        // Becomes null when the chooser is destroyed, which is what the check at the end looks at;
        // a plain pointer could not tell.
        QPointer<felderwahl::FelderWaehlenDialog> gesehen;
        QTimer suche;
        suche.setInterval(20);
        connect(&suche, &QTimer::timeout, [&] {
            // feld_menue() blocks in the chooser's own event loop. The timer fires inside that
            // loop and is the way for the test to act on the open window; it tries again every 20
            // ms until the window is visible.
            auto* w = qobject_cast<felderwahl::FelderWaehlenDialog*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible()) return;
            // Stopped before the click, so the choice is made once; an inactive timer also serves
            // later as proof that the chooser appeared.
            suche.stop();
            gesehen = w;
            w->kaestchen_von(s("Grundpreis"))->setChecked(true);
            for (QPushButton* knopf : w->findChildren<QPushButton*>())
                if (knopf->text() == s("Hinzufügen")) knopf->click();
        });
        suche.start();
        // A chooser that never shows must not hang the test.
        QTimer::singleShot(10000, d.get(), [] {
            // Closing a QDialog counts as cancelling, so feld_menue() returns and the checks below
            // report the failure. Because the shot is bound to the dialog, it is dropped if the
            // dialog goes first.
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        d->feld_menue();
        QVERIFY(!suche.isActive());  // the chooser was shown ...
        QVERIFY(gesehen.isNull());   // ... and is gone once the menu is done
        // The two standard fields and "Grundpreis"; the locked "Preis" adds nothing.
        QCOMPARE(d->felder.size(), size_t(3));
        QCOMPARE(d->felder[2], feld("Grundpreis", "", true));
    }

    void feld_menue_ohne_wahl_data() {
        QTest::addColumn<bool>("abgebrochen");
        QTest::newRow("abgebrochen") << true;
        QTest::newRow("leere wahl") << false;
    }
    // nullopt is a cancelled chooser, an empty Wahl one that was accepted with nothing chosen.
    // Both must leave the list as it was and the counter at 0.
    void feld_menue_ohne_wahl() {
        QFETCH(bool, abgebrochen);
        auto d = dialog();
        d->felderwahl_oeffnen = [&](ArtikelDialog&, const QStringList&) -> std::optional<felderwahl::Wahl> {
            if (abgebrochen) return std::nullopt;
            return felderwahl::Wahl{};
        };
        d->feld_menue();
        QCOMPARE(d->felder, standardfelder());
        QCOMPARE(d->_felder_stand, quint64(0));
    }

    // What the box says after "Hinzufügen": every field it created and every ticked or typed
    // one it did not, as the interface names them; the fields get the program's own names.
    void feld_menue_meldung_data() {
        // Names go in and come out in two forms: the columns `angehakt` and `angelegt` hold the
        // stored names, the message the names as the chosen language shows them.
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QStringList>("angehakt");   // stored names of the boxes ticked
        QTest::addColumn<QString>("eigene");
        QTest::addColumn<QStringList>("angelegt");   // stored names of the new fields
        QTest::addColumn<QString>("meldung");
        // The hint what to do next follows only if a field was created; the last row, where
        // nothing new came about, expects the message without it.
        const QString weiter_de = s(" Jetzt „Felder erkennen und testen“ drücken oder einzeln markieren.");
        const QString weiter_en = s(" Now press “Detect and test fields” or mark them one by one.");
        const QStringList zwei{s("Grundpreis"), s("Staffelpreis")};
        // Three boxes are ticked, since the locked "Preis" counts along with the two in `zwei`.
        // That is why each message also names it as already there.
        QTest::newRow("englisch, drei angehakt")
            << "en" << zwei << "" << zwei
            << s("2 fields created: Unit price, Tier price. Already there, so not created again: Price.") + weiter_en;
        QTest::newRow("deutsch, drei angehakt")
            << "de" << zwei << "" << zwei
            << s("2 Felder angelegt: Grundpreis, Staffelpreis. Schon vorhanden, nicht erneut angelegt: Preis.") + weiter_de;
        // A suggestion typed by its English name is that suggestion; an existing one typed
        // again is named with the one ticked.
        QTest::newRow("englisch getippt")
            << "en" << QStringList{} << s("unit price, Price, Lieferzeit") << QStringList{s("Grundpreis"), s("Lieferzeit")}
            << s("2 fields created: Unit price, Lieferzeit. Already there, so not created again: Price.") + weiter_en;
        QTest::newRow("eins") << "en" << QStringList{s("Verfügbarkeit")} << "" << QStringList{s("Verfügbarkeit")}
                              << s("1 field created: Availability. Already there, so not created again: Price.") + weiter_en;
        QTest::newRow("nur vorhandenes") << "en" << QStringList{} << s("price") << QStringList{}
                                         << s("No field created. Already there, so not created again: Price.");
    }
    void feld_menue_meldung() {
        QFETCH(QString, sprache);
        QFETCH(QStringList, angehakt);
        QFETCH(QString, eigene);
        QFETCH(QStringList, angelegt);
        QFETCH(QString, meldung);
        sprache::programmordner_setzen(QString());
        // Declared before the dialog, so the language is in place when the dialog is built and
        // this object is destroyed after it.
        const testbib::Sprache gewaehlt(sprache);
        auto d = dialog();
        d->felderwahl_oeffnen = [&](ArtikelDialog& eltern, const QStringList& vorhanden) -> std::optional<felderwahl::Wahl> {
            felderwahl::FelderWaehlenDialog w(&eltern, vorhanden);
            w.keine_waehlen();
            for (const QString& name : angehakt) w.kaestchen_von(name)->setChecked(true);
            // Ticking the tier price ticks its quantities; this user does not want them.
            if (QCheckBox* menge = w.kaestchen_von(s("Staffelmenge")); !angehakt.contains(s("Staffelmenge")))
                menge->setChecked(false);
            w.eigene()->setText(eigene);
            return w.wahl();
        };
        d->feld_menue();
        QStringList namen;
        // New fields are appended, so they start behind the two standard ones at index 2.
        for (size_t i = 2; i < d->felder.size(); ++i) namen << name_von(*d, int(i));
        QCOMPARE(namen, angelegt);
        meldung_pruefen(*d, meldung);
    }

    void umbenennen() {
        // Answers the input prompt in place of a user: text() sets the next answer, and gefragt()
        // lists the prompts that were shown.
        testbib::Antworten antworten;
        Json felder = Json::array({feld("Preis", "#p", true, "2,99 EUR"), feld("Marke", "#m", false, "Acme"), feld("Produktbild", "@image")});
        // Fills the key that feld() leaves empty, so that losing it during the rename would show
        // in the comparison below.
        felder[0]["selektor_alt"] = Json::array({"#p", ".preis"});
        auto d = dialog(felder);
        d->tabelle->selectRow(0);
        // Has to be set before the call, because feld_umbenennen() asks at once and waits for the
        // answer.
        antworten.text(s("  Marke "));
        d->feld_umbenennen();
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt()[0].titel, s("Feld umbenennen"));
        QCOMPARE(antworten.gefragt()[0].text, s("Neuer Name:"));
        // Another field's name is accepted; everything but the name stays.
        Json erwartet = felder[0];
        // The answer "  Marke " is stored trimmed. Row 1 has the same name, so names need not be
        // unique and no code may look a field up by name alone.
        erwartet["name"] = "Marke";
        QCOMPARE(d->felder[0], erwartet);
        QCOMPARE(d->tabelle->item(0, 0)->text(), s("Marke"));
        QCOMPARE(d->_gewaehlte_zeile(), std::optional<int>(0));
        // One rename, one step of the counter. It is still 1 after the two answers below that
        // change nothing.
        QCOMPARE(d->_felder_stand, quint64(1));

        // Cancelled and blank answers end silently.
        antworten.text(std::nullopt);
        d->feld_umbenennen();
        antworten.text(s("   "));
        d->feld_umbenennen();
        QCOMPARE(d->felder[0], erwartet);
        QCOMPARE(d->_felder_stand, quint64(1));
    }

    void umbenennen_verweigert_data() {
        QTest::addColumn<int>("zeile");  // -1: none chosen
        QTest::addColumn<QString>("meldung");
        QTest::newRow("keine zeile") << -1 << s("Bitte zuerst ein Feld in der Liste auswählen.");
        QTest::newRow("bild") << 1 << s("Produktbild ist ein festes Standardfeld.");
    }
    void umbenennen_verweigert() {
        QFETCH(int, zeile);
        QFETCH(QString, meldung);
        testbib::Antworten antworten;
        auto d = dialog();
        // The fill has chosen row 0 already, so the state "none chosen" must be made by clearing
        // the selection.
        if (zeile < 0) d->tabelle->clearSelection();
        else d->tabelle->selectRow(zeile);
        d->feld_umbenennen();
        // Both refusals come before the prompt, so the user is not asked for a name that could not
        // be used.
        QCOMPARE(antworten.gefragt().size(), 0);
        QCOMPARE(d->felder, standardfelder());
        meldung_pruefen(*d, meldung);
    }

    void entfernen_data() {
        QTest::addColumn<QString>("felderjson");
        QTest::addColumn<int>("zeile");
        QTest::addColumn<QString>("danach");  // names left, "|"-joined
        QTest::addColumn<QString>("meldung");
        // The image entry here has no price flag and neither entry a value, so removal must cope
        // with entries that lack keys.
        const QString zwei = s("[{\"name\": \"Preis\", \"selektor\": \"#p\", \"ist_preis\": true}, {\"name\": \"Produktbild\", \"selektor\": \"@image\"}]");
        QTest::newRow("preis geht") << zwei << 0 << s("Produktbild") << s("Feld „Preis“ entfernt.");
        // A name goes into the translated message as it is ("Shop" stays "Shop").
        QTest::newRow("name bleibt") << s("[{\"name\": \"Shopnummer\"}, {\"name\": \"Produktbild\"}]") << 0 << s("Produktbild")
                                     << s("Feld „Shopnummer“ entfernt.");
        QTest::newRow("bild bleibt") << zwei << 1 << s("Preis|Produktbild")
                                     << s("Produktbild bleibt als Standardfeld bestehen. Wird kein Bild gefunden, bleibt sein Wert einfach leer.");
        QTest::newRow("keine zeile") << zwei << -1 << s("Preis|Produktbild") << s("Bitte zuerst ein Feld in der Liste auswählen.");
        // The list never becomes empty this way: the last field is refused even though it is an
        // ordinary one that could be removed otherwise.
        QTest::newRow("letztes feld") << s("[{\"name\": \"Preis\", \"selektor\": \"#p\", \"ist_preis\": true}]") << 0 << s("Preis")
                                      << s("Mindestens ein Feld muss bestehen bleiben.");
    }
    void entfernen() {
        QFETCH(QString, felderjson);
        QFETCH(int, zeile);
        QFETCH(QString, danach);
        QFETCH(QString, meldung);
        auto d = dialog(Json::parse(felderjson.toStdString()));
        if (zeile < 0) d->tabelle->clearSelection();
        else d->tabelle->selectRow(zeile);
        const size_t vorher = d->felder.size();
        d->feld_entfernen();
        QStringList namen;
        for (size_t i = 0; i < d->felder.size(); ++i) namen << name_von(*d, int(i));
        QCOMPARE(namen.join(u'|'), danach);
        QCOMPARE(d->tabelle->rowCount(), int(d->felder.size()));
        // A refused removal must not count as a change; a carried out one counts once.
        QCOMPARE(d->_felder_stand, quint64(d->felder.size() < vorher ? 1 : 0));
        // The rows that do remove something remove row 0; the next field moves up and is chosen at
        // the same number.
        if (d->felder.size() < vorher) QCOMPARE(d->_gewaehlte_zeile(), std::optional<int>(0));
        meldung_pruefen(*d, meldung);
    }

    // The test job: every entry, in order, with exactly the five keys.
    void testauftrag() {
        // Each entry tests one input form: a price flag that is absent, an entry without any key,
        // variants as an array and variants that are JSON text already.
        Json felder = Json::array({feld("Preis", "#p", true), Json{{"selektor", ""}}, feld("Staffel", "table td", true), feld("Produktbild", "@image")});
        // Takes the one key away again, which leaves an empty object, the barest entry the list
        // can hold.
        felder[1].erase("selektor");
        felder[2]["selektor_alt"] = Json::array({"#a", ".b"});
        felder[3]["selektor_alt"] = "[\"img.x\"]";  // a stored row's JSON text
        felder[0].erase("ist_preis");
        const Json auftrag = ArtikelDialog::_testauftrag(felder);
        // The id is the row number, by which _test_ergebnis() later assigns the answers. Absent
        // keys become an empty text or false. "selektor_alt" is a text in every case: an array is
        // written out as JSON, a text is passed on without being encoded twice, and nothing
        // becomes "[]".
        QCOMPARE(auftrag, Json::parse("[ {\"id\": 0, \"selektor\": \"#p\", \"selektor_alt\": \"[]\", \"name\": \"Preis\", \"ist_preis\": false}, {\"id\": 1, \"selektor\": \"\", \"selektor_alt\": \"[]\", \"name\": \"\", \"ist_preis\": false}, {\"id\": 2, \"selektor\": \"table td\", \"selektor_alt\": \"[\\\"#a\\\",\\\".b\\\"]\", \"name\": \"Staffel\", \"ist_preis\": true}, {\"id\": 3, \"selektor\": \"@image\", \"selektor_alt\": \"[\\\"img.x\\\"]\", \"name\": \"Produktbild\", \"ist_preis\": false}]"));
    }

    // With no selector in the whole list there is nothing to read. The user gets a message and the
    // entries stay as they are.
    void testen_ohne_stellen() {
        auto d = dialog(Json::array({feld("Preis", "", true), feld("Produktbild", "")}));
        d->testen();
        meldung_pruefen(*d, s("Es ist noch kein Feld eingerichtet."));
        QCOMPARE(d->felder, Json::array({feld("Preis", "", true), feld("Produktbild", "")}));
    }

    // Evaluating a reading: one value per field, the names not read cleanly.
    void test_ergebnis_data() {
        // The column `werte` has one text per field in list order, `fehler` the names of the
        // fields that count as not read.
        QTest::addColumn<QString>("felderjson");
        QTest::addColumn<QVariant>("rohdaten");
        QTest::addColumn<QStringList>("werte");
        QTest::addColumn<QStringList>("fehler");
        // A price, a field without a position and a text. The old value "alt" in all three shows
        // that each reading overwrites it. The middle field gets an empty value and is never an
        // error, since nothing was set up for it.
        const QString drei = s("[{\"name\": \"Preis\", \"selektor\": \"#p\", \"ist_preis\": true, \"wert\": \"alt\"}, {\"name\": \"Notiz\", \"selektor\": \"\", \"wert\": \"alt\"}, {\"name\": \"Marke\", \"selektor\": \"#m\", \"wert\": \"alt\"}]");
        // No answer, broken JSON and an object in place of the list are treated alike: as a
        // reading that found none of the fields.
        QTest::newRow("keine antwort") << drei << QVariant() << QStringList{s("nicht gefunden"), s(""), s("nicht gefunden")}
                                       << QStringList{s("Preis"), s("Marke")};
        QTest::newRow("kein json") << drei << QVariant(s("[{\"id\": 0,")) << QStringList{s("nicht gefunden"), s(""), s("nicht gefunden")}
                                   << QStringList{s("Preis"), s("Marke")};
        QTest::newRow("objekt statt liste") << drei << QVariant(s("{\"id\": 0, \"ok\": true, \"text\": \"1 €\"}"))
                                            << QStringList{s("nicht gefunden"), s(""), s("nicht gefunden")} << QStringList{s("Preis"), s("Marke")};
        // "1.234,50 €" is stored as "1.234,50 EUR". The text "x" for id 1 is ignored because that
        // field has no selector, and the entry "__aktion__" belongs to no row.
        QTest::newRow("sauber") << drei
                                << QVariant(s("[{\"id\": 0, \"ok\": true, \"text\": \"1.234,50 €\"}, {\"id\": 1, \"ok\": true, \"text\": \"x\"}, {\"id\": 2, \"ok\": true, \"text\": \"Acme\"}, {\"id\": \"__aktion__\", \"ok\": true, \"text\": \"9 €\"}]"))
                                << QStringList{s("1.234,50 EUR"), s(""), s("Acme")} << QStringList{};
        // The amount is brought to two decimals, 12,5 to 12,50, and no currency is made up where
        // the text names none.
        QTest::newRow("ohne waehrung") << drei << QVariant(s("[{\"id\": 0, \"ok\": true, \"text\": \"12,5\"}, {\"id\": 2, \"ok\": true, \"text\": \"A\"}]"))
                                       << QStringList{s("12,50"), s(""), s("A")} << QStringList{};
        // A price text without a number is kept so that the user can see it, but the field still
        // counts as failed. An empty text becomes the marker "leer".
        QTest::newRow("keine zahl, leer") << drei << QVariant(s("[{\"id\": 0, \"ok\": true, \"text\": \"ab sofort\"}, {\"id\": 2, \"ok\": true, \"text\": \"\"}]"))
                                          << QStringList{s("ab sofort"), s(""), s("leer")} << QStringList{s("Preis"), s("Marke")};
        // Found but without text gives "leer"; not found wins over a text that came along with it.
        QTest::newRow("preis leer, nicht ok") << drei << QVariant(s("[{\"id\": 0, \"ok\": true}, {\"id\": 2, \"ok\": false, \"text\": \"Acme\"}]"))
                                              << QStringList{s("leer"), s(""), s("nicht gefunden")} << QStringList{s("Preis"), s("Marke")};
        // "ok" must be the JSON value true. The text "true" and the number 1 do not count.
        QTest::newRow("ok kein wahrheitswert") << drei << QVariant(s("[{\"id\": 0, \"ok\": \"true\", \"text\": \"1 €\"}, {\"id\": 2, \"ok\": 1, \"text\": \"A\"}]"))
                                               << QStringList{s("nicht gefunden"), s(""), s("nicht gefunden")} << QStringList{s("Preis"), s("Marke")};
        // For two answers with the same id the later one decides: id 2 is first not found and then
        // read as "B", so it is no error.
        QTest::newRow("spaetere gewinnt") << drei
                                          << QVariant(s("[{\"id\": 2, \"ok\": false}, {\"id\": 0, \"ok\": true, \"text\": \"3 €\"}, {\"id\": 2, \"ok\": true, \"text\": \"B\"}]"))
                                          << QStringList{s("3,00 EUR"), s(""), s("B")} << QStringList{};
        // An id must be a whole number and a row of the list. 7 lies past the end, and neither the
        // text "0" nor the floating-point 0.0 is taken for row 0.
        QTest::newRow("fremde ids") << drei << QVariant(s("[{\"id\": 7, \"ok\": true, \"text\": \"1 €\"}, {\"id\": \"0\", \"ok\": true, \"text\": \"2 €\"}, {\"id\": 0.0, \"ok\": true, \"text\": \"3 €\"}]"))
                                    << QStringList{s("nicht gefunden"), s(""), s("nicht gefunden")} << QStringList{s("Preis"), s("Marke")};
        // The run's decision: two amounts a person cannot tell apart are no success, a price with
        // its net amount beside it reads the price.
        QTest::newRow("zwei preise unklar") << drei << QVariant(s("[{\"id\": 0, \"ok\": true, \"text\": \"19,99 € 14,99 €\"}, {\"id\": 2, \"ok\": true, \"text\": \"A\"}]"))
                                            << QStringList{s("19,99 € 14,99 €"), s(""), s("A")} << QStringList{s("Preis")};
        QTest::newRow("netto daneben") << drei << QVariant(s("[{\"id\": 0, \"ok\": true, \"text\": \"12,99 € (10,92 € netto)\"}, {\"id\": 2, \"ok\": true, \"text\": \"A\"}]"))
                                       << QStringList{s("12,99 EUR"), s(""), s("A")} << QStringList{};
        QTest::newRow("nur grundpreis") << drei << QVariant(s("[{\"id\": 0, \"ok\": true, \"text\": \"2,85 €/m²\"}, {\"id\": 2, \"ok\": true, \"text\": \"A\"}]"))
                                        << QStringList{s("2,85 €/m²"), s(""), s("A")} << QStringList{s("Preis")};
        QTest::newRow("nichts eingerichtet") << s("[{\"name\": \"Preis\", \"ist_preis\": true, \"wert\": \"alt\"}]") << QVariant()
                                             << QStringList{s("")} << QStringList{};
    }
    void test_ergebnis() {
        QFETCH(QString, felderjson);
        QFETCH(QVariant, rohdaten);
        QFETCH(QStringList, werte);
        QFETCH(QStringList, fehler);
        // Runs every row twice, because `melden` may decide about the status panel only; values,
        // cells and the returned names must be the same both times.
        for (bool melden : {false, true}) {
            auto d = dialog(Json::parse(felderjson.toStdString()));
            // Kept for the silent run, which has to leave the panel's text exactly as it stood.
            const QString vorher = d->status_titel ? d->status_titel->text() : QString();
            QCOMPARE(d->_test_ergebnis(rohdaten, melden), fehler);
            QStringList gelesen;
            for (size_t i = 0; i < d->felder.size(); ++i) gelesen << wert_von(*d, int(i));
            QCOMPARE(gelesen, werte);
            // The table must be up to date without another fill by the caller; an empty value
            // appears there as a dash.
            for (int i = 0; i < d->tabelle->rowCount(); ++i)
                QCOMPARE(d->tabelle->item(i, 3)->text(), werte[i].isEmpty() ? s("—") : werte[i]);
            if (!melden) meldung_pruefen(*d, vorher);
            else if (fehler.isEmpty()) meldung_pruefen(*d, s("Test erfolgreich – alle markierten Felder wurden gelesen."));
            else meldung_pruefen(*d, s("Nicht sauber gelesen: ") + fehler.join(s(", ")) + s(" – bitte erneut markieren."));
        }
    }

    // What a poll answer does to the field being marked.
    void pick_uebernehmen_data() {
        // The column `wert` is what is stored and shown. For a price that was read it is the
        // normalised amount, otherwise the raw text of the place.
        QTest::addColumn<int>("zeile");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("meldung");
        // The currency sign is normalised, so "2,99 €" is stored as "2,99 EUR", and the message
        // shows the stored form.
        QTest::newRow("preis") << 0 << s("2,99 €") << s("2,99 EUR") << s("„Preis“ erkannt: 2,99 EUR");
        // A bare number at a place whose selector names no price: the run refuses it, so does the marking.
        QTest::newRow("preis ohne waehrung") << 0 << s("Jetzt 1.234,5") << s("Jetzt 1.234,5")
                                             << s("„Preis“ markiert, aber der Preis darin ist nicht sicher lesbar: „Jetzt 1.234,5“");
        // No digits at all gets its own message, different from a text that has numbers but no
        // clear price.
        QTest::newRow("preis ohne zahl") << 0 << s("Ausverkauft") << s("Ausverkauft")
                                         << s("„Preis“ markiert, aber darin steht keine Zahl: „Ausverkauft“");
        // What the run refuses stays the raw text, unread, with a message that says why.
        QTest::newRow("zwei preise") << 0 << s("19,99 € 14,99 €") << s("19,99 € 14,99 €")
                                     << s("„Preis“ markiert, aber der Preis darin ist nicht sicher lesbar: „19,99 € 14,99 €“");
        QTest::newRow("grundpreis") << 0 << s("2,85 €/m²") << s("2,85 €/m²")
                                    << s("„Preis“ markiert, aber der Preis darin ist nicht sicher lesbar: „2,85 €/m²“");
        // A field that is not a price takes the text as it is, without looking for a number.
        QTest::newRow("textfeld") << 1 << s("Acme GmbH") << s("Acme GmbH") << s("„Marke“ erkannt: Acme GmbH");
    }
    // Follows one marking from start to end: markieren_starten() sets the target row and a new
    // token, _markiermodus_aktivieren() starts the polling timer, and _auswahl_uebernehmen()
    // checks the answer, stores it and clears both target and timer.
    void pick_uebernehmen() {
        QFETCH(int, zeile);
        QFETCH(QString, text);
        QFETCH(QString, wert);
        QFETCH(QString, meldung);
        auto d = dialog(Json::array({feld("Preis", "", true), feld("Marke"), feld("Produktbild", "@image")}));
        d->tabelle->selectRow(zeile);
        d->markieren_starten();
        QCOMPARE(d->_ziel, std::optional<int>(zeile));
        const QString token = d->_markier_token();
        QCOMPARE(token.size(), 32);
        // Called by hand, since no page reports here that the picker is ready. The row must be the
        // current target, or the timer would not start.
        d->_markiermodus_aktivieren(zeile);
        QVERIFY(d->_takt->isActive());
        d->_auswahl_uebernehmen(pick(token, s("#x > span"), text, {s("#x > span"), s(".preis")}));
        QVERIFY(!d->_takt->isActive());
        QCOMPARE(d->_ziel, std::nullopt);
        QCOMPARE(d->felder[zeile]["selektor"], Json("#x > span"));
        // The variants are kept as sent, including the one equal to the selector itself.
        QCOMPARE(d->felder[zeile]["selektor_alt"], Json::array({"#x > span", ".preis"}));
        QCOMPARE(wert_von(*d, zeile), wert);
        // A pick changes position and value; whether the field is a price is left to the user.
        QCOMPARE(d->felder[zeile]["ist_preis"].get<bool>(), zeile == 0);
        QCOMPARE(d->tabelle->item(zeile, 3)->text(), wert);
        QCOMPARE(d->_gewaehlte_zeile(), std::optional<int>(zeile));
        meldung_pruefen(*d, meldung);
        // The same answer once more (a poll still under way) is dropped.
        const Json danach = d->felder;
        // Carries the token of the session that has just ended. Without the check, a second answer
        // under way would overwrite the position with "#anders".
        d->_auswahl_uebernehmen(pick(token, s("#anders"), s("9 €")));
        QCOMPARE(d->felder, danach);
    }

    // Answers that must not reach a field: they leave marking running (or end it without
    // storing anything).
    void pick_verworfen_data() {
        // The column `beendet` says whether the answer ends marking; for every row here it is
        // false, so polling goes on.
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<bool>("beendet");
        QTest::newRow("null") << QVariant(s("null")) << false;
        QTest::newRow("leer") << QVariant(s("")) << false;
        QTest::newRow("nichts") << QVariant() << false;
        QTest::newRow("kein json") << QVariant(s("{\"selektor\":")) << false;
        QTest::newRow("zahl") << QVariant(42) << false;
        QTest::newRow("ohne token") << pick(QString(), s("#gefaelscht"), s("0,01 €")) << false;
        // Has the right length and form, so it is the value that must be compared, not just the
        // presence of a token.
        QTest::newRow("fremdes token") << pick(s("0123456789abcdef0123456789abcdef"), s("#gefaelscht"), s("0,01 €")) << false;
        // A token of another JSON type must be turned down without an exception from reading it as
        // text.
        QTest::newRow("token als zahl") << QVariant(s("{\"selektor\": \"#g\", \"text\": \"1 €\", \"token\": 5}")) << false;
    }
    // Besides the unchanged list, target and timer are checked together: polling without a target,
    // or a target without polling, would both be wrong.
    void pick_verworfen() {
        QFETCH(QVariant, antwort);
        QFETCH(bool, beendet);
        auto d = dialog();
        d->tabelle->selectRow(0);
        d->markieren_starten();
        d->_markiermodus_aktivieren(0);
        d->_auswahl_uebernehmen(antwort);
        QCOMPARE(d->felder, standardfelder());
        QCOMPARE(d->_ziel.has_value(), !beendet);
        QCOMPARE(d->_takt->isActive(), !beendet);
    }

    // A click of this session on something without a selector (the page body) ends marking
    // with a warning instead of polling for ever or storing an empty position.
    void pick_ohne_selektor() {
        auto d = dialog();
        d->tabelle->selectRow(0);
        d->markieren_starten();
        d->_markiermodus_aktivieren(0);
        // The token is the right one, so this answer gets past that check and is turned away for
        // its empty selector alone. That is the difference from the rows of pick_verworfen, which
        // keep marking alive.
        d->_auswahl_uebernehmen(pick(d->_markier_token(), s(""), s("Alles auf der Seite")));
        QCOMPARE(d->felder, standardfelder());
        QCOMPARE(d->_ziel, std::nullopt);
        QVERIFY(!d->_takt->isActive());
        meldung_pruefen(*d, s("An dieser Stelle lässt sich nichts festlegen. Bitte erneut „Stelle auf der Seite festlegen“ drücken "
                              "und direkt auf den Wert klicken."));
    }

    // Retargeting before the page answered: only the last row gets the marking, and a new
    // session makes an answer of the old one worthless.
    void pick_neues_ziel() {
        // Two sessions one after the other, rows 2 and 3, with the page's reply to the first
        // arriving late.
        auto d = dialog(Json::array({feld("A"), feld("B"), feld("C"), feld("D"), feld("Produktbild", "@image")}));
        d->tabelle->selectRow(2);
        d->markieren_starten();
        const QString alt = d->_markier_token();
        d->tabelle->selectRow(3);
        d->markieren_starten();
        QVERIFY(d->_markier_token() != alt);
        // The late reply for row 2. Row 3 is the target by now, so it must not start the timer.
        d->_markiermodus_aktivieren(2);
        QVERIFY(!d->_takt->isActive());
        d->_markiermodus_aktivieren(3);
        QVERIFY(d->_takt->isActive());
        // Right in form but with the first session's token, so it changes nothing and row 3
        // remains the target.
        d->_auswahl_uebernehmen(pick(alt, s("#alt"), s("alt")));
        QCOMPARE(d->_ziel, std::optional<int>(3));
        d->_auswahl_uebernehmen(pick(d->_markier_token(), s("#neu"), s("neu")));
        // The pick lands in the row of the second session, and row 2 is still without a position.
        QCOMPARE(d->felder[3]["selektor"], Json("#neu"));
        QCOMPARE(d->felder[2]["selektor"], Json(""));
    }

    // A list that changed its shape while marking ends marking: the row may be another field.
    void pick_nach_listenaenderung() {
        testbib::Antworten antworten;
        auto d = dialog(Json::array({feld("A"), feld("B"), feld("Produktbild", "@image")}));
        d->tabelle->selectRow(1);
        // The target is remembered as a row number, 1 for "B". Removing row 0 below makes that
        // number point to a different field.
        d->markieren_starten();
        d->_markiermodus_aktivieren(1);
        d->tabelle->selectRow(0);
        d->feld_entfernen();  // "B" moves up to row 0; row 1 is now the image field
        const Json vorher = d->felder;
        // Uses the token the dialog holds at this moment, not a foreign one. "#b" must still not
        // reach row 1, which is the image field by now.
        d->_auswahl_uebernehmen(pick(d->_markier_token(), s("#b"), s("Text von B")));
        QCOMPARE(d->felder, vorher);
        QCOMPARE(d->_ziel, std::nullopt);
        QVERIFY(!d->_takt->isActive());
    }

    void markieren_ohne_zeile() {
        auto d = dialog();
        // Set beforehand to show that a start that is refused clears it; left on, it would outlive
        // a marking that never began.
        d->_markt_einrichtung_aktiv = true;
        d->tabelle->clearSelection();
        d->markieren_starten();
        QVERIFY(!d->_markt_einrichtung_aktiv);
        QCOMPARE(d->_ziel, std::nullopt);
        // Without a row no session is opened, so there is no token that an answer could match.
        QVERIFY(d->_markier_token().isEmpty());
        meldung_pruefen(*d, s("Bitte zuerst ein Feld in der Liste auswählen."));
    }

    // A pick on the image field keeps the new position and waits for the image read.
    void pick_bild() {
        // Taking the pick over does not depend on the timer: _markiermodus_aktivieren() is not
        // called here, and the target and the token are enough.
        auto d = dialog();
        d->tabelle->selectRow(1);
        d->markieren_starten();
        d->_auswahl_uebernehmen(pick(d->_markier_token(), s("img.haupt"), s("Bild: foto.jpg"), {s("img.haupt")}));
        QCOMPARE(d->felder[1]["selektor"], Json("img.haupt"));
        // The text "Bild: foto.jpg" is a description, not an address, so it is not stored. The
        // value is filled by _bildauswahl_uebernehmen() once the image has been read.
        QCOMPARE(wert_von(*d, 1), s(""));
        QCOMPARE(d->_ziel, std::nullopt);
    }

    void bild_uebernehmen_data() {
        QTest::addColumn<int>("zeile");
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("bild_url");
        // 22 characters of address and 600 letters make 622, well past the limit of 500 that the
        // row "gekuerzt" expects.
        const QString lang = s("https://cdn.shop.test/") + QString(600, u'a');
        // Blanks around the address are cut off before it is stored.
        QTest::newRow("adresse") << 1 << QVariant(s("{\"ok\": true, \"text\": \" https://cdn.shop.test/p/foto.jpg \"}"))
                                 << s("https://cdn.shop.test/p/foto.jpg") << s("https://cdn.shop.test/p/foto.jpg");
        // The scheme is recognised regardless of case, but the address is stored in its own
        // spelling.
        QTest::newRow("grossschreibung") << 1 << QVariant(s("{\"ok\": true, \"text\": \"HTTP://CDN.SHOP.TEST/F.JPG\"}"))
                                         << s("HTTP://CDN.SHOP.TEST/F.JPG") << s("HTTP://CDN.SHOP.TEST/F.JPG");
        QTest::newRow("gekuerzt") << 1 << QVariant(QString::fromStdString(Json{{"ok", true}, {"text", lang.toStdString()}}.dump()))
                                  << lang.left(500) << lang.left(500);
        // Only http and https count as an image address. Other schemes and plain text empty the
        // field's value, while the dialog's image address keeps its last state.
        QTest::newRow("javascript") << 1 << QVariant(s("{\"ok\": true, \"text\": \"javascript:alert(1)\"}")) << s("") << s("alt");
        QTest::newRow("data") << 1 << QVariant(s("{\"ok\": true, \"text\": \"data:image/png;base64,AAAA\"}")) << s("") << s("alt");
        QTest::newRow("nur text") << 1 << QVariant(s("{\"ok\": true, \"text\": \"Jetzt kaufen\"}")) << s("") << s("alt");
        QTest::newRow("nicht gefunden") << 1 << QVariant(s("{\"ok\": false, \"fehler\": \"nicht_gefunden\"}")) << s("") << s("alt");
        QTest::newRow("kein json") << 1 << QVariant(s("{")) << s("") << s("alt");
        QTest::newRow("nichts") << 1 << QVariant() << s("") << s("alt");
        // Row 5 does not exist in a list of two. Neither the image field nor the dialog's address
        // may change, even though the answer itself is good.
        QTest::newRow("zeile weg") << 5 << QVariant(s("{\"ok\": true, \"text\": \"https://x.test/a.jpg\"}")) << s("vorher") << s("alt");
    }
    void bild_uebernehmen() {
        QFETCH(int, zeile);
        QFETCH(QVariant, antwort);
        QFETCH(QString, wert);
        QFETCH(QString, bild_url);
        auto d = dialog(Json::array({feld("Preis", "#p", true), feld("Produktbild", "img.x", false, "vorher")}));
        // A recognisable start value, so that "left alone" can be told apart from "cleared".
        d->_bild_url = s("alt");
        d->_bildauswahl_uebernehmen(zeile, antwort);
        QCOMPARE(wert_von(*d, 1), wert);
        QCOMPARE(d->_bild_url, bild_url);
        // The position stays even when no address was read from it, so a later reading can try the
        // same place again.
        QCOMPARE(d->felder[1]["selektor"], Json("img.x"));
        // For the row that does not exist no message is checked, just that the values stayed.
        if (zeile == 1 && !wert.isEmpty()) meldung_pruefen(*d, s("„Produktbild“ erkannt: ") + wert);
        else if (zeile == 1)
            meldung_pruefen(*d, s("An dieser Stelle wurde keine Bildadresse erkannt. Bitte direkt auf das Produktfoto klicken; das Feld bleibt bis dahin leer."));
    }
};

}  // namespace picker

// Stands outside the namespace, hence the full class name. The include of the .moc file has to
// follow the class, because a Q_OBJECT class defined in a .cpp file gets its generated code that
// way.
KELVARO_WEBTEST_MAIN(picker::TestArtikeldialogFelder)
#include "test_artikeldialog_felder.moc"
