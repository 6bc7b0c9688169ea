// The article dialog's frame, step 1 and the values it hands back: titles and modes, the
// field list it starts from, the profile row, the own tiers, the source-only locks, the round
// trip of a stored source through `werte` and `feldliste`, and acceptance and closing.
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"
#include "picker/vorschlaege.h"

#include "basis/json.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/sprache.h"
#include "bib/webtest.h"
#include "bib/werte.h"
#include "db/datenbank.h"
#include "db/feldliste.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "theme/farben.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QSpinBox>
#include <QSplitter>
#include <QStringListModel>
#include <QTableWidget>
#include <QToolButton>
#include <QWebEngineView>
#include <QWindow>
#include "db/stammdatengrenzen.h"

#include <QtTest>

#include <memory>

using basis::Json;

// Qt's meta type system has to know the JSON type before a test table can hold it: addColumn<Json>
// and QFETCH(Json, …) carry their values in a QVariant. The macro specialises a Qt template, so it
// must stand at global scope, outside the namespace picker, and before the first use in a table.
Q_DECLARE_METATYPE(basis::Json)

namespace nlohmann {
// Readable JSON in failed comparisons.
inline char* toString(const ordered_json& wert) {
    // QCOMPARE finds this overload by argument-dependent lookup, which is why it lives in the
    // library's namespace. The text has to be copied with qstrdup: the std::string behind c_str()
    // dies at the end of the statement, and Qt Test frees the returned buffer with delete[].
    return qstrdup(basis::json_text(wert, basis::JsonStil::kompakt).c_str());
}
}  // namespace nlohmann

namespace picker {

// Two helpers build the dialogs: `oeffnen` for a stored article read from the database,
// `neuer_dialog` for one without an article. The tests then set or read the dialog's members
// directly and compare what `werte`, `feldliste` and `staffel` return. Many dialogs are never
// shown, and those tests ask isHidden() instead of isVisible(), since a child of an unshown window
// is not visible whatever its own state.
class TestArtikeldialogRahmen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after `ordner`, so it is destroyed before it: the database file lies in that folder
    // and has to be closed first. `cleanup` keeps the same order by hand.
    std::unique_ptr<db::Datenbank> datenbank;

    // Reads the literals as UTF-8, which the umlauts and dashes in the expected captions depend
    // on.
    static QString s(const char* text) { return QString::fromUtf8(text); }

    // Stores an article with a fixed name and returns its row id. Tests that need a second article
    // in the same database pass another address along with another number. `felder` stays JSON
    // null unless a test brings its own field list.
    qint64 anlegen(const QString& nummer, const QString& url = s("https://www.dialog-rahmen.test/p/1"),
                   Json felder = nullptr) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = nummer;
        neu.bezeichnung = s("Margarine");
        neu.url = url;
        neu.felder = std::move(felder);
        return datenbank->artikel_anlegen(neu);
    }
    // Writes one column straight into the row, so a test can store values in exactly the form it
    // wants, an empty db::Wert or an empty text included. The column name is put into the SQL text
    // because a placeholder can bind only a value, so pass nothing but literal column names here.
    // It must run before `oeffnen`, which reads the row once.
    void setzen(qint64 id, const char* spalte, const db::Wert& wert) {
        datenbank->con.ausfuehren(QStringLiteral("UPDATE artikel SET %1 = ? WHERE id = ?").arg(QLatin1String(spalte)),
                                  {wert, id});
        datenbank->con.commit();
    }
    // Gives the stored field rows in the form the dialog takes as `Vorgaben::felder`, in the order
    // in which the database returns them.
    Json feldzeilen(qint64 id) {
        Json liste = Json::array();
        for (const auto& zeile : datenbank->felder(id)) liste.push_back(db::feld_als_json(zeile));
        return liste;
    }
    // `nur_quelle` is true unless told otherwise, so a plain oeffnen(id) opens the source mode
    // with the article's own fields locked and its tiers unread. Tests about price, VAT rate or
    // tiers as the user edits them pass false. The dialog receives a raw pointer to the database
    // and still writes to it on closing, so it must be gone before `cleanup` runs; the local
    // unique_ptr in each test sees to that.
    std::unique_ptr<ArtikelDialog> oeffnen(qint64 id, bool nur_quelle = true) {
        ArtikelDialog::Vorgaben v;
        v.artikel = datenbank->artikel(id);
        v.felder = feldzeilen(id);
        v.dunkel = false;
        v.datenbank = datenbank.get();
        v.nur_quelle = nur_quelle;
        return std::make_unique<ArtikelDialog>(v);
    }
    // No article and, by default, no database either, which is enough for tests of input rules and
    // messages. Tests that need settings, profiles, areas or a remembered window pass the
    // database. A null `felder` makes the dialog start from its standard fields.
    static std::unique_ptr<ArtikelDialog> neuer_dialog(db::Datenbank* d = nullptr, Json felder = nullptr) {
        ArtikelDialog::Vorgaben v;
        v.dunkel = false;
        v.datenbank = d;
        v.felder = std::move(felder);
        return std::make_unique<ArtikelDialog>(v);
    }
    // Takes the names in list order, so comparisons with it check the order as well. An entry
    // without "name" throws from at() and fails the test instead of yielding an empty name.
    static QStringList namen(const Json& liste) {
        QStringList n;
        for (const auto& f : liste) n << QString::fromStdString(f.at("name").get<std::string>());
        return n;
    }

private slots:
    // Qt Test calls this before each test function and, for a test with a table, before each row.
    // Every row therefore starts with an empty database: numbers such as "300" can be used again,
    // and no setting or window size is carried over from the row before.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
    }
    // Runs after a failed test too. The database goes first, since its file lies in the folder
    // that `ordner` manages.
    void cleanup() {
        datenbank.reset();
        ordner.reset();
    }

    // The four rows are all combinations of the two switches, so each of the four titles is tied
    // to exactly one of them.
    void titel_data() {
        QTest::addColumn<bool>("nur_quelle");
        QTest::addColumn<bool>("mit_artikel");
        QTest::addColumn<QString>("titel");
        QTest::newRow("neuer artikel") << false << false << s("Artikel anlegen");
        QTest::newRow("artikel bearbeiten") << false << true << s("Artikel bearbeiten");
        QTest::newRow("neue quelle") << true << false << s("Händlerquelle anlegen");
        QTest::newRow("quelle bearbeiten") << true << true << s("Händlerquelle bearbeiten");
    }
    // The article is stored in each row, but handed to the dialog only when `mit_artikel` is set.
    // That shows the title and `artikel_id` follow from what the caller passes, not from what the
    // database happens to hold.
    void titel() {
        QFETCH(bool, nur_quelle);
        QFETCH(bool, mit_artikel);
        QFETCH(QString, titel);
        const qint64 id = anlegen(s("100"));
        ArtikelDialog::Vorgaben v;
        v.dunkel = false;
        v.datenbank = datenbank.get();
        v.nur_quelle = nur_quelle;
        if (mit_artikel) v.artikel = datenbank->artikel(id);
        ArtikelDialog d(v);
        QCOMPARE(d.windowTitle(), titel);
        QCOMPARE(d.artikel_id.has_value(), mit_artikel);
        if (mit_artikel) QCOMPARE(*d.artikel_id, id);
        // These three tell the caller what else to do after the dialog, so a dialog that has only
        // just been built must have none of them set.
        QVERIFY(!d.springe_zu && !d.aktualisiere_id && !d.weitere_quelle);
        QVERIFY(d.windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
        QVERIFY(d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(d.kasten1->title(), s("Schritt 1  –  Artikel benennen und Seite laden"));
        // An empty row counts as no article.
        ArtikelDialog::Vorgaben leer;
        // Assigning a row without columns is not the same as leaving `artikel` unset, as the rows
        // without an article do above. The dialog has to look into the row to see that there is
        // nothing to edit, and must then choose the title for creating.
        leer.artikel = db::Zeile();
        leer.nur_quelle = nur_quelle;
        ArtikelDialog ohne(leer);
        QCOMPARE(ohne.windowTitle(), nur_quelle ? s("Händlerquelle anlegen") : s("Artikel anlegen"));
    }

    // The size grip in the window's corner stays off "Speichern", at a small and a large size,
    // in both languages and under the program's style sheet; long names show their start.
    void griff_und_namensanfang_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QSize>("groesse");
        for (const char* sprache : {"de", "en"}) {
            // The row name gives the screen, the QSize the window on it, which is a little
            // smaller: 1024x600 leaves 1000 by 560, and 1366x768 leaves 1340 by 720.
            QTest::addRow("%s 1024x600", sprache) << QString::fromLatin1(sprache) << QSize(1000, 560);
            QTest::addRow("%s 1366x768", sprache) << QString::fromLatin1(sprache) << QSize(1340, 720);
        }
    }
    void griff_und_namensanfang() {
        QFETCH(QString, sprache);
        QFETCH(QSize, groesse);
        // Held in a named variable so that it lives until the test ends; an unnamed object would
        // be destroyed at the end of this statement, before the dialog is built.
        const testbib::Sprache gewaehlt(sprache);
        theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), false);
        // The style sheet belongs to the whole application, and a failing QVERIFY leaves the
        // function at once. The guard clears the sheet on either way out. As it is declared before
        // the dialog, the dialog is destroyed first and is not restyled while it goes.
        const auto ohne_stil = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        const qint64 id = anlegen(s("100"));
        // Long enough to overflow the name field even in the 1340 pixel wide window; the test
        // checks that further down before it relies on it.
        const QString lang = s("Pflanzenmargarine aus Sonnenblumenöl im Großgebinde für Bäckereien und Konditoreien, "
                               "ungekühlt lagerfähig, mit Vitaminen A und D, im wiederverschließbaren Eimer zu 10 kg");
        setzen(id, "bezeichnung", db::Wert(lang));
        auto d = oeffnen(id, false);
        d->resize(groesse);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        auto* griff = d->findChild<QSizeGrip*>();
        QVERIFY(griff && griff->isVisible());
        // The button's own position counts from its parent widget, so its corner is mapped into
        // the dialog before the two rectangles are compared.
        const QRect knopf(d->btn_ok->mapTo(d.get(), QPoint(0, 0)), d->btn_ok->size());
        QVERIFY2(!griff->geometry().intersects(knopf),
                 qPrintable(s("grip %1,%2 %3x%4 over the button ending at %5,%6")
                                .arg(griff->x()).arg(griff->y()).arg(griff->width()).arg(griff->height())
                                .arg(knopf.right()).arg(knopf.bottom())));
        QCOMPARE(d->feld_bezeichnung->text(), lang);
        // Makes sure the case is a real one: a name that fitted the field would show its start
        // anyway.
        QVERIFY(d->feld_bezeichnung->fontMetrics().horizontalAdvance(lang) > d->feld_bezeichnung->width());
        // A line edit scrolls so that its cursor stays in view, and setText leaves the cursor at
        // the end. Only with the cursor put back to 0 does the field show the beginning of the
        // name instead of its tail.
        QCOMPARE(d->feld_bezeichnung->cursorPosition(), 0);
    }

    // Tab walks the form as it stands, top to bottom and along each row: a keyboard user types the
    // area into the area's field, not into the address below it.
    void tabfolge_wie_die_felder_stehen_data() {
        QTest::addColumn<bool>("nur_quelle");
        QTest::newRow("artikel") << false;
        QTest::newRow("quelle") << true;
    }
    // The full list has 18 controls. In source mode 11 of them are taken out, which leaves seven:
    // profile, new profile, address, load, web search, the source's price basis and the factor.
    // When a control is added to the form or moved, its place in `erwartet` has to follow what
    // stands on the screen.
    void tabfolge_wie_die_felder_stehen() {
        QFETCH(bool, nur_quelle);
        auto d = oeffnen(anlegen(s("100")), nur_quelle);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QList<QWidget*> erwartet{d->feld_nummer, d->feld_bezeichnung, d->feld_bereich,     d->feld_profil,
                                 d->btn_profil_neu, d->feld_url,       d->btn_laden,        d->btn_websuche,
                                 d->feld_vk,        d->feld_vk_basis,  d->feld_mwst,        d->feld_ean,
                                 d->feld_marke,     d->feld_inhalt,    d->feld_notiz,       d->btn_staffel,
                                 d->feld_quell_basis, d->feld_faktor};
        // A source's own tiers are hidden and the parent article's fields locked: the keyboard
        // passes them by.
        if (nur_quelle)
            for (QWidget* aus : {static_cast<QWidget*>(d->btn_staffel), static_cast<QWidget*>(d->feld_vk_basis),
                                 static_cast<QWidget*>(d->feld_mwst), static_cast<QWidget*>(d->feld_nummer),
                                 static_cast<QWidget*>(d->feld_bezeichnung), static_cast<QWidget*>(d->feld_bereich),
                                 static_cast<QWidget*>(d->feld_vk), static_cast<QWidget*>(d->feld_ean),
                                 static_cast<QWidget*>(d->feld_marke), static_cast<QWidget*>(d->feld_inhalt),
                                 static_cast<QWidget*>(d->feld_notiz)})
                erwartet.removeAll(aus);
        // As the Tab key goes: the next control in the chain that takes it and shows.
        QList<QWidget*> erreicht;
        // The walk starts at the number field even where it is locked; it is then not in
        // `erwartet` and simply not recorded. Controls outside `erwartet` are stepped over the
        // same way, so the test fixes the relative order of the listed ones and does not break
        // when another button joins the chain.
        QWidget* w = d->feld_nummer;
        // The focus chain is a ring, so the walk would go round forever if an expected control
        // could not be reached. The limit of 200 steps ends it, and the shorter list then fails
        // the comparison below.
        for (int schritt = 0; schritt < 200 && erreicht.size() < erwartet.size(); ++schritt) {
            if (erwartet.contains(w) && !erreicht.contains(w)) erreicht << w;
            // Skips what the Tab key would skip: widgets without a Tab focus policy, hidden ones
            // and disabled ones. The test for feld_nummer comes first so that this inner loop ends
            // after one lap at the latest, even if no widget in the ring qualifies.
            do {
                w = w->nextInFocusChain();
            } while (w != d->feld_nummer && (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled()));
        }
        // Text for a failed run only. It adds each control's vertical position in the window, so a
        // jump in the order can be seen from the numbers, even for controls without an object
        // name.
        const auto namen = [](const QList<QWidget*>& liste) {
            QStringList n;
            for (QWidget* w : liste) n << w->metaObject()->className() + QStringLiteral(":") + w->objectName() +
                                              QStringLiteral(":") + QString::number(w->mapTo(w->window(), QPoint()).y());
            return n.join(u' ');
        };
        QVERIFY2(erreicht == erwartet, qPrintable(namen(erreicht)));
    }

    // Without fields: "Preis" then the image field, each with all five keys, afresh per dialog.
    void standardfelder() {
        // One dialog gets an empty array and the other JSON null: both count as having no fields
        // and must lead to the same two entries.
        auto a = neuer_dialog(nullptr, Json::array());
        auto b = neuer_dialog();
        const Json erwartet = Json::parse(R"([
            {"name":"Preis","selektor":"","selektor_alt":[],"ist_preis":true,"wert":""},
            {"name":"Produktbild","selektor":"@image","selektor_alt":[],"ist_preis":false,"wert":""}])");
        QCOMPARE(a->felder, erwartet);
        QCOMPARE(b->feldliste(), erwartet);
        // Changing one dialog's list must not show in the other. This would fail if the standard
        // entries were kept in one shared list and handed out by reference.
        a->felder[0]["name"] = "geändert";
        QCOMPARE(b->felder, erwartet);
    }

    // Stored field rows: fallbacks exactly as stored, image field normalised, values kept.
    void felder_aus_zeilen() {
        // Each entry carries something a careless reader would alter. "Preis" names its own
        // selector again among its fallbacks, "Grundpreis" has only fallbacks, and " PRODUKTBILD "
        // has blanks, capitals, no selector and a price mark. The last must come back as
        // "Produktbild" with "@image" and without the price mark.
        const Json felder = Json::parse(R"([
            {"name":"Preis","selektor":".preis","selektor_alt":[".alt",".preis"],"ist_preis":true},
            {"name":"Staffelpreis","selektor":".staffel","selektor_alt":[],"ist_preis":true},
            {"name":"Grundpreis","selektor":"","selektor_alt":[".gp-alt","@x"],"ist_preis":true},
            {"name":"Marke","selektor":".marke","selektor_alt":[],"ist_preis":false},
            {"name":" PRODUKTBILD ","selektor":"","selektor_alt":[],"ist_preis":true}])");
        const qint64 id = anlegen(s("200"), s("https://www.dialog-rahmen.test/p/2"), felder);
        // The last read value is not part of the list passed when the article is created, so it is
        // written to the row afterwards. The dialog hands it out under the key "wert"; "Marke",
        // which has no value stored, comes back with an empty text instead of null.
        datenbank->con.ausfuehren(u"UPDATE feld SET letzter_wert = '4,99' WHERE artikel_id = ? AND name = 'Preis'", {id});
        datenbank->con.commit();
        auto d = oeffnen(id);
        const Json liste = d->feldliste();
        QCOMPARE(namen(liste), (QStringList{s("Preis"), s("Staffelpreis"), s("Grundpreis"), s("Marke"), s("Produktbild")}));
        QCOMPARE(liste[0]["selektor"], Json(".preis"));
        // Neither the data way the reader adds for a price nor a change of order comes in.
        QCOMPARE(liste[0]["selektor_alt"], Json::parse(R"([".alt",".preis"])"));
        QCOMPARE(liste[0]["wert"], Json("4,99"));
        QCOMPARE(liste[0]["ist_preis"], Json(true));
        // Nor the tier way the reader puts first; without an own selector the same.
        QCOMPARE(liste[1]["selektor_alt"], Json::array());
        QCOMPARE(liste[2]["selektor_alt"], Json::parse(R"([".gp-alt","@x"])"));
        QCOMPARE(liste[3]["ist_preis"], Json(false));
        QCOMPARE(liste[3]["wert"], Json(""));
        QCOMPARE(liste[4]["selektor"], Json("@image"));
        QCOMPARE(liste[4]["ist_preis"], Json(false));
        // Exactly five keys: name, selektor, selektor_alt, ist_preis and wert. A further column of
        // the stored row, such as letzter_wert, must not slip into the list that is later saved.
        for (const auto& f : liste) {
            QCOMPARE(f.size(), std::size_t(5));
            QVERIFY(f["selektor_alt"].is_array());
        }
    }

    // Entries as the dialog hands them out come back in the same form; letzter_wert wins over wert.
    void felder_aus_eintraegen() {
        // The three entries cover the forms a value can come in. A null letzter_wert becomes an
        // empty text, an entry with only "wert" keeps it, and where both exist "123" wins over
        // "x". The numbers 1 and 0 have to turn into real booleans.
        const Json felder = Json::parse(R"([
            {"name":"Preis","selektor":"","ist_preis":1,"letzter_wert":null},
            {"name":"Inhalt","selektor":".inhalt","ist_preis":0,"wert":"500 g"},
            {"name":"EAN","selektor":".ean","ist_preis":0,"letzter_wert":"123","wert":"x"}])");
        auto d = neuer_dialog(nullptr, felder);
        QCOMPARE(d->felder[0]["ist_preis"], Json(true));
        QCOMPARE(d->felder[0]["wert"], Json(""));
        QCOMPARE(d->felder[1]["ist_preis"], Json(false));
        QCOMPARE(d->felder[1]["wert"], Json("500 g"));
        QCOMPARE(d->felder[2]["wert"], Json("123"));
        // The list came without an image field, so the dialog adds one behind the three given
        // entries.
        QCOMPARE(namen(d->felder).last(), s("Produktbild"));
    }

    // Opening a stored source and reading it back untouched changes nothing, whatever the
    // display rounds to.
    void werte_unveraendert_data() {
        // The columns fall into three groups: what is stored, what the fields show, and what
        // `werte` gives back. The point of each row is that the middle group may round while the
        // last may not.
        QTest::addColumn<db::Wert>("preis");
        QTest::addColumn<db::Wert>("faktor");
        QTest::addColumn<db::Wert>("mwst");
        QTest::addColumn<QString>("preistext");
        QTest::addColumn<QString>("faktortext");
        QTest::addColumn<double>("mwst_anzeige");
        QTest::addColumn<Json>("preis_zurueck");
        QTest::addColumn<Json>("faktor_zurueck");
        QTest::addColumn<Json>("mwst_zurueck");
        // 12.499 is shown as "12,50" and must still come back as 12.499. A VAT rate that was never
        // stored shows as 0.0 in the box but has to come back as null, not as a rate of zero.
        QTest::newRow("tausend und leere mwst")
            << db::Wert(12.499) << db::Wert(1000.0) << db::Wert() << s("12,50") << s("1.000,00") << 0.0
            << Json(12.499) << Json(1000.0) << Json();
        // 0.125 is shown as "0,12" and 7.26 as 7.3, and both come back in full. A stored price of
        // 0 is a price: it shows as "0,00" and returns as 0.0, while a missing price leaves the
        // field empty and returns null.
        QTest::newRow("achtel und krumme mwst")
            << db::Wert(qint64(0)) << db::Wert(0.125) << db::Wert(7.26) << s("0,00") << s("0,12") << 7.3 << Json(0.0)
            << Json(0.125) << Json(7.26);
        // A factor this close to one leaves the field empty, yet 1.00005 has to come back. An
        // empty text in the VAT column returns as an empty text, so it stays distinct from the
        // null of the first row.
        QTest::newRow("fast eins und leerer text")
            << db::Wert() << db::Wert(1.00005) << db::Wert(s("")) << QString() << QString() << 0.0 << Json()
            << Json(1.00005) << Json("");
        // The one row where the value handed back differs from the stored one: a missing factor
        // becomes 1.0, which is what an empty factor field means.
        QTest::newRow("faktor null")
            << db::Wert(1234.5) << db::Wert() << db::Wert(19.0) << s("1.234,50") << QString() << 19.0 << Json(1234.5)
            << Json(1.0) << Json(19.0);
    }
    void werte_unveraendert() {
        QFETCH(db::Wert, preis);
        QFETCH(db::Wert, faktor);
        QFETCH(db::Wert, mwst);
        QFETCH(QString, preistext);
        QFETCH(QString, faktortext);
        QFETCH(double, mwst_anzeige);
        QFETCH(Json, preis_zurueck);
        QFETCH(Json, faktor_zurueck);
        QFETCH(Json, mwst_zurueck);
        const qint64 id = anlegen(s("300"));
        setzen(id, "eigener_preis", preis);
        setzen(id, "faktor", faktor);
        setzen(id, "mwst_satz", mwst);
        setzen(id, "bereich", db::Wert(s("Molkerei")));
        setzen(id, "ean", db::Wert(s("8710426110126")));
        setzen(id, "vk_preisbasis", db::Wert(s("netto")));
        setzen(id, "quell_preisbasis", db::Wert(s("brutto")));
        setzen(id, "bild_url", db::Wert(s("https://www.dialog-rahmen.test/bild.jpg")));
        // Both modes must hand back the same values. Source mode locks the article's own fields,
        // but `werte` still contains them.
        for (bool nur_quelle : {true, false}) {
            auto d = oeffnen(id, nur_quelle);
            QCOMPARE(d->feld_vk->text(), preistext);
            QCOMPARE(d->feld_faktor->text(), faktortext);
            QCOMPARE(d->feld_mwst->value(), mwst_anzeige);
            const Json w = d->werte();
            QStringList schluessel;
            for (auto it = w.begin(); it != w.end(); ++it) schluessel << QString::fromStdString(it.key());
            // The full list of 16 keys, in order. The keys are column names:
            // `speichern_unveraendert` writes each of them back to the article row under the same
            // name. A key added to `werte` therefore needs a column of that name, and this list
            // has to grow with it.
            QCOMPARE(schluessel, (QStringList{s("eigene_nummer"), s("bezeichnung"), s("bereich"), s("browserprofil"),
                                              s("eigener_preis"), s("vk_preisbasis"), s("mwst_satz"), s("notiz"),
                                              s("ean"), s("marke"), s("inhalt"), s("url"), s("warte_ms"),
                                              s("faktor"), s("quell_preisbasis"), s("bild_url")}));
            QCOMPARE(w["eigener_preis"], preis_zurueck);
            QCOMPARE(w["faktor"], faktor_zurueck);
            QCOMPARE(w["mwst_satz"], mwst_zurueck);
            QCOMPARE(w["eigene_nummer"], Json("300"));
            QCOMPARE(w["bereich"], Json("Molkerei"));
            QCOMPARE(w["ean"], Json("8710426110126"));
            QCOMPARE(w["vk_preisbasis"], Json("netto"));
            QCOMPARE(w["quell_preisbasis"], Json("brutto"));
            QCOMPARE(w["browserprofil"], Json("Standard"));
            QCOMPARE(w["url"], Json("https://www.dialog-rahmen.test/p/1"));
            QCOMPARE(w["bild_url"], Json("https://www.dialog-rahmen.test/bild.jpg"));
        }
    }

    // The numbers in the input fields take the interface language's form: untouched they come
    // back as stored, whatever the display rounds to, and what is typed in that form reads as
    // it is shown.
    void zahlen_in_sprache_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("preistext");
        QTest::addColumn<QString>("faktortext");
        QTest::addColumn<QString>("stufentext");
        QTest::addColumn<QString>("mwsttext");
        QTest::addColumn<QString>("preis_getippt");
        QTest::addColumn<QString>("faktor_getippt");
        // The price typed later differs from the one shown, 1.199,50 against 1.199,00. Were it the
        // same text, the field would count as untouched and the stored number would be returned,
        // so nothing would show whether the typed form is read.
        QTest::newRow("deutsch") << s("de") << s("1.199,00") << s("1.000,00") << s("1,29") << s("19,0 %")
                                 << s("1.199,50") << s("2.500,25");
        QTest::newRow("englisch") << s("en") << s("1,199.00") << s("1,000.00") << s("1.29") << s("19.0 %")
                                  << s("1,199.50") << s("2,500.25");
    }
    void zahlen_in_sprache() {
        QFETCH(QString, sprache);
        QFETCH(QString, preistext);
        QFETCH(QString, faktortext);
        QFETCH(QString, stufentext);
        QFETCH(QString, mwsttext);
        QFETCH(QString, preis_getippt);
        QFETCH(QString, faktor_getippt);
        const testbib::Sprache gewaehlt(sprache);
        const qint64 id = anlegen(s("Sp-1"));
        // Rounds up to 1.199,00 in the display, so the thousands mark and the rounding are tested
        // together: read back from the text it would be 1199.0, while 1198.996 is expected.
        setzen(id, "eigener_preis", db::Wert(1198.996));
        setzen(id, "faktor", db::Wert(1000.0));
        setzen(id, "mwst_satz", db::Wert(19.0));
        // The tier is stored under 'sp-1' while the article's number is "Sp-1". The dialog has to
        // find it although the case differs.
        datenbank->con.ausfuehren(u"INSERT INTO eigene_staffel (eigene_nummer, ab_menge, preis) VALUES ('sp-1', 6, 1.2899)");
        datenbank->con.commit();
        auto d = oeffnen(id, false);
        QCOMPARE(d->feld_vk->text(), preistext);
        QCOMPARE(d->feld_faktor->text(), faktortext);
        QCOMPARE(d->staffel_felder[0].second->text(), stufentext);
        QCOMPARE(d->feld_mwst->text(), mwsttext);
        Json w = d->werte();
        QCOMPARE(w["eigener_preis"], Json(1198.996));
        QCOMPARE(w["faktor"], Json(1000.0));
        QCOMPARE(w["mwst_satz"], Json(19.0));
        QCOMPARE(d->staffel(), (std::vector<std::pair<int, double>>{{6, 1.2899}}));

        // From here on the texts no longer match what the dialog filled in, so the stored numbers
        // stop counting and the texts are read by the language's rules. In English "1,199.50" must
        // give 1199.5, and read the German way it would not. The tier's quantity of 6 was left
        // alone and stays.
        d->feld_vk->setText(preis_getippt);
        d->feld_faktor->setText(faktor_getippt);
        d->staffel_felder[0].second->setText(preis_getippt);
        w = d->werte();
        QCOMPARE(w["eigener_preis"], Json(1199.5));
        QCOMPARE(w["faktor"], Json(2500.25));
        QCOMPARE(d->staffel(), (std::vector<std::pair<int, double>>{{6, 1199.5}}));
    }

    // Storing what an untouched dialog hands back, as the main window does, leaves the row and
    // the field list as they were; reopening gives the same field list again.
    void speichern_unveraendert_data() {
        QTest::addColumn<db::Wert>("preis");
        QTest::addColumn<db::Wert>("faktor");
        QTest::addColumn<db::Wert>("mwst");
        QTest::newRow("tausend, leere mwst") << db::Wert(12.499) << db::Wert(1000.0) << db::Wert();
        QTest::newRow("achtel, leerer text") << db::Wert() << db::Wert(0.125) << db::Wert(s(""));
        QTest::newRow("krumm") << db::Wert(0.005) << db::Wert(1.00005) << db::Wert(7.26);
    }
    // Goes the whole way round: row to dialog, dialog to `werte` and `feldliste`, those back to
    // the row, and the row to a second dialog. A change made at any of these steps shows either in
    // the column comparison or in the comparison of the two dialogs.
    void speichern_unveraendert() {
        QFETCH(db::Wert, preis);
        QFETCH(db::Wert, faktor);
        QFETCH(db::Wert, mwst);
        const Json felder = Json::parse(R"([
            {"name":"Preis","selektor":".preis","selektor_alt":[".alt",".preis"],"ist_preis":true},
            {"name":"Staffelpreis","selektor":".staffel","selektor_alt":[],"ist_preis":true},
            {"name":"Grundpreis","selektor":"","selektor_alt":[".gp-alt","@x"],"ist_preis":true},
            {"name":"Produktbild","selektor":"@image","selektor_alt":[],"ist_preis":false}])");
        const qint64 id = anlegen(s("800"), s("https://www.dialog-rahmen.test/p/8"), felder);
        setzen(id, "eigener_preis", preis);
        setzen(id, "faktor", faktor);
        setzen(id, "mwst_satz", mwst);
        // A wait above the box's usual range (set by an import) must survive too.
        setzen(id, "warte_ms", db::Wert(qint64(75000)));
        setzen(id, "bild_url", db::Wert(s("https://www.dialog-rahmen.test/b.jpg")));
        // Copied out before anything is saved, so that the comparison at the end has the old state
        // to hold on to.
        const db::Zeile vorher = *datenbank->artikel(id);

        auto d = oeffnen(id);
        const Json w = d->werte();
        const Json liste = d->feldliste();
        std::vector<std::pair<QString, db::Wert>> spalten;
        for (auto it = w.begin(); it != w.end(); ++it) {
            const Json& v = it.value();
            // Stays empty for a JSON null, so a column without a value is written back without one
            // instead of as 0 or an empty text.
            db::Wert wert;
            if (v.is_string()) wert = QString::fromStdString(v.get<std::string>());
            else if (v.is_number_integer()) wert = qint64(v.get<qint64>());
            else if (v.is_number()) wert = v.get<double>();
            spalten.emplace_back(QString::fromStdString(it.key()), wert);
        }
        datenbank->artikel_aktualisieren(id, spalten, liste);

        const db::Zeile nachher = *datenbank->artikel(id);
        // Compares just the columns that `werte` names, since those are the ones that were
        // written.
        for (const auto& [name, wert] : spalten) QCOMPARE(nachher.wert(name), vorher.wert(name));
        auto wieder = oeffnen(id);
        QCOMPARE(wieder->feldliste(), liste);
        QCOMPARE(wieder->werte(), w);
    }

    // Saving untouched keeps a field's stored fallbacks to the letter: no data way that the
    // reader adds by the field's kind, no empty list where nothing was stored.
    void ausweichwege_bleiben_data() {
        // An empty text and "[]" are different stored states, and the table has both:
        // "staffelmenge leer" must keep its "[]", while "automatische staffel" and "bild ohne
        // text" must keep the empty text. The blank after the comma in [".s2", ".s3"] has to
        // survive too, so parsing the list and writing it out afresh would not pass.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("selektor");
        QTest::addColumn<QString>("alt");
        QTest::addColumn<bool>("ist_preis");
        QTest::newRow("preis") << s("Preis") << s(".preis") << s(R"([".alt"])") << true;
        QTest::newRow("staffelpreis") << s("Staffelpreis") << s("td.stufe") << s(R"([".s2", ".s3"])") << true;
        QTest::newRow("staffelmenge leer") << s("Staffelmenge") << s("td.menge") << s("[]") << false;
        QTest::newRow("ohne eigene stelle") << s("Grundpreis") << s("") << s(R"([".gp", "@x"])") << true;
        QTest::newRow("automatische staffel") << s("Staffelpreis") << s("@staffelpreis") << s("") << true;
        QTest::newRow("bild ohne text") << s("Produktbild") << s("@image") << s("") << false;
    }
    void ausweichwege_bleiben() {
        QFETCH(QString, name);
        QFETCH(QString, selektor);
        QFETCH(QString, alt);
        QFETCH(bool, ist_preis);
        Json feld = Json::object();
        feld["name"] = name.toStdString();
        feld["selektor"] = selektor.toStdString();
        feld["ist_preis"] = ist_preis;
        const qint64 id = anlegen(s("900"), s("https://www.dialog-rahmen.test/p/9"), Json::array({feld}));
        // The text is put into the column directly, so the test starts from exactly these
        // characters and not from what creating an article makes of a list.
        datenbank->con.ausfuehren(u"UPDATE feld SET selektor_alt = ? WHERE artikel_id = ? AND name = ?", {alt, id, name});
        datenbank->con.commit();
        // Reads the raw column of each field of the article, keyed by field name, so a field other
        // than the one under test is watched as well. Two fields of the same name would fall
        // together here; the tables have none.
        auto gespeichert = [&] {
            std::map<QString, db::Wert> texte;
            for (const db::Zeile& z : datenbank->felder(id)) texte[db::als_text(z[u"name"])] = z[u"selektor_alt"];
            return texte;
        };
        const auto vorher = gespeichert();

        auto d = oeffnen(id);
        // The empty column list leaves the article's own columns out of this save; what is tested
        // is the writing of the field list.
        datenbank->artikel_aktualisieren(id, {}, d->feldliste());
        QCOMPARE(gespeichert(), vorher);
        // The comparison before this one sets two readings side by side. This one holds the result
        // against the text the test wrote itself, so a reader that altered both readings alike
        // would still be noticed.
        QCOMPARE(db::als_text(gespeichert().at(name)), alt);
    }

    // Typed values are read by the rules; the stored value counts only while the text is untouched.
    void faktor_getippt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("faktor");
        QTest::newRow("komma") << s("0,5") << 0.5;
        QTest::newRow("punkt") << s("0.5") << 0.5;
        QTest::newRow("blanks") << s("  2 ") << 2.0;
        QTest::newRow("leer") << QString() << 1.0;
        QTest::newRow("null") << s("0") << 1.0;
        QTest::newRow("negativ") << s("-1") << 1.0;
        QTest::newRow("wort") << s("Wort") << 1.0;
        QTest::newRow("zwei kommas") << s("1,5,0") << 1.0;
        QTest::newRow("unendlich") << s("inf") << 1.0;
        // The form the display itself shows for large factors.
        QTest::newRow("deutsche tausender") << s("1.000,50") << 1000.5;
        // Without a comma the dot is not taken for a thousands mark: the result is 1.0, not 1000.
        // In the row above, the comma behind it makes "1.000,50" read as 1000.5.
        QTest::newRow("punkt ohne komma") << s("1.000") << 1.0;
    }
    void faktor_getippt() {
        QFETCH(QString, text);
        QFETCH(double, faktor);
        const qint64 id = anlegen(s("310"));
        // A stored factor other than 1.0 tells two outcomes apart. When the typed text is empty or
        // unreadable, the result must be the neutral 1.0; getting 0.125 would mean that the stored
        // value had come back although the user changed the field.
        setzen(id, "faktor", db::Wert(0.125));
        auto d = oeffnen(id);
        d->feld_faktor->setText(text);
        QCOMPARE(d->werte()["faktor"], Json(faktor));
    }

    // The typed 12,51 lies one cent beside the 12,50 shown for the stored 12.499, so the smallest
    // visible change already has to replace the stored value. Clearing the field, even down to
    // mere blanks, means no price: null is returned, not the stored number.
    void preis_und_mwst_getippt() {
        const qint64 id = anlegen(s("320"));
        setzen(id, "eigener_preis", db::Wert(12.499));
        setzen(id, "mwst_satz", db::Wert());
        auto d = oeffnen(id, false);
        d->feld_vk->setText(s("12,51"));
        d->feld_mwst->setValue(7.0);
        Json w = d->werte();
        QCOMPARE(w["eigener_preis"], Json(12.51));
        QCOMPARE(w["mwst_satz"], Json(7.0));
        d->feld_vk->setText(s("   "));
        QCOMPARE(d->werte()["eigener_preis"], Json());
        // A new article: VAT 19.0, no price, factor 1.0, defaults of the two boxes.
        auto neu = neuer_dialog();
        // A new article has no stored values to fall back on, so these are the dialog's own
        // defaults. The boxes show German captions, while `werte` returns the short keys "brutto"
        // and "auto" that are stored.
        w = neu->werte();
        QCOMPARE(w["mwst_satz"], Json(19.0));
        QCOMPARE(w["eigener_preis"], Json());
        QCOMPARE(w["faktor"], Json(1.0));
        QCOMPARE(w["vk_preisbasis"], Json("brutto"));
        QCOMPARE(w["quell_preisbasis"], Json("auto"));
        QCOMPARE(w["bild_url"], Json(""));
        QCOMPARE(neu->feld_vk_basis->currentText(), s("Brutto"));
        QCOMPARE(neu->feld_quell_basis->currentText(), s("Automatisch (bekannter Großhandel netto)"));
    }

    // "netto" is entry 1 in the box for the own price but entry 2 in the box for the source, so an
    // index from one must not be used for the other. Empty and unknown texts fall back to entry 0
    // in both.
    void preisbasis_auswahl_data() {
        QTest::addColumn<QString>("vk");
        QTest::addColumn<QString>("quelle");
        QTest::addColumn<int>("vk_index");
        QTest::addColumn<int>("quell_index");
        QTest::newRow("netto netto") << s("netto") << s("netto") << 1 << 2;
        QTest::newRow("leer") << QString() << QString() << 0 << 0;
        QTest::newRow("unbekannt") << s("irgendwas") << s("irgendwas") << 0 << 0;
    }
    void preisbasis_auswahl() {
        QFETCH(QString, vk);
        QFETCH(QString, quelle);
        QFETCH(int, vk_index);
        QFETCH(int, quell_index);
        const qint64 id = anlegen(s("330"));
        setzen(id, "vk_preisbasis", db::Wert(vk));
        setzen(id, "quell_preisbasis", db::Wert(quelle));
        auto d = oeffnen(id);
        QCOMPARE(d->feld_vk_basis->currentIndex(), vk_index);
        QCOMPARE(d->feld_quell_basis->currentIndex(), quell_index);
    }

    void bild_aus_feld_data() {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("bild");
        // The blanks are cut off and "HTTPS" is accepted in capitals, but the address itself keeps
        // its spelling, since the path of an address can depend on case.
        QTest::newRow("gross und blanks") << s("  HTTPS://www.dialog-rahmen.test/B.JPG ")
                                          << s("HTTPS://www.dialog-rahmen.test/B.JPG");
        // An address that is not http or https counts like an empty one: the picture stored with
        // the article stays.
        QTest::newRow("kein web") << s("ftp://www.dialog-rahmen.test/b.jpg") << s("https://gespeichert.test/alt.jpg");
        QTest::newRow("leer") << QString() << s("https://gespeichert.test/alt.jpg");
        const QString lang = s("https://www.dialog-rahmen.test/") + QString(600, QLatin1Char('a'));
        // The address has 31 characters before the 600 letters, 631 in all, and is cut to its
        // first 500.
        QTest::newRow("600 zeichen") << lang << lang.left(500);
    }
    void bild_aus_feld() {
        QFETCH(QString, wert);
        QFETCH(QString, bild);
        const qint64 id = anlegen(s("340"));
        setzen(id, "bild_url", db::Wert(s("https://gespeichert.test/alt.jpg")));
        auto d = oeffnen(id);
        // Puts the value into the dialog's own list, as a reading from the page would leave it
        // there, without loading a page.
        for (auto& f : d->felder)
            if (f["name"] == "Produktbild") f["wert"] = wert.toStdString();
        QCOMPARE(QString::fromStdString(d->werte()["bild_url"].get<std::string>()), bild);
        // A taken-over image comes before the stored one.
        d->_bild_url = s("https://www.dialog-rahmen.test/gepickt.jpg");
        // Checked just in the two rows whose image field holds no web address. In the others the
        // field still supplies an address of its own, and the order between it and `_bild_url` is
        // not what this test is about.
        if (bild == s("https://gespeichert.test/alt.jpg"))
            QCOMPARE(d->werte()["bild_url"], Json("https://www.dialog-rahmen.test/gepickt.jpg"));
    }

    // A tier counts only with a quantity above one and a price above zero. A quantity of 1 would
    // be the normal price, and a row lacking either part is skipped without a message.
    void staffel_lesen_data() {
        QTest::addColumn<int>("menge");
        QTest::addColumn<QString>("preis");
        QTest::addColumn<bool>("gezaehlt");
        QTest::newRow("leer") << 0 << s("5,99") << false;
        QTest::newRow("eins") << 1 << s("5,99") << false;
        QTest::newRow("ohne preis") << 6 << QString() << false;
        QTest::newRow("null preis") << 6 << s("0,00") << false;
        QTest::newRow("gut") << 6 << s("5,99") << true;
    }
    // The first and third rows are filled and the second stays empty, so a gap must not end the
    // reading. Both rows hold the same quantity, and the result keeps both in row order: `staffel`
    // neither merges nor drops duplicates.
    void staffel_lesen() {
        QFETCH(int, menge);
        QFETCH(QString, preis);
        QFETCH(bool, gezaehlt);
        auto d = neuer_dialog();
        QCOMPARE(d->staffel_felder.size(), std::size_t(3));
        d->staffel_felder[0].first->setValue(menge);
        d->staffel_felder[0].second->setText(preis);
        d->staffel_felder[2].first->setValue(menge);
        d->staffel_felder[2].second->setText(preis);
        const auto stufen = d->staffel();
        if (gezaehlt)
            QCOMPARE(stufen, (std::vector<std::pair<int, double>>{{6, 5.99}, {6, 5.99}}));
        else
            QVERIFY(stufen.empty());
    }

    // Stored tiers fill the rows ascending, the three lowest only, and open the area.
    void gespeicherte_staffel() {
        // The five tiers go in unsorted, under 'ab-7' for the article "Ab-7". Shown are 6, 12 and
        // 24; 48 and 96 find no row. The price 5.999 appears as "6,00" but is returned as stored.
        const qint64 id = anlegen(s("Ab-7"));
        for (auto [menge, preis] : std::vector<std::pair<qint64, double>>{{24, 4.5}, {6, 5.999}, {12, 5.49}, {48, 4.0}, {96, 3.5}})
            datenbank->con.ausfuehren(u"INSERT INTO eigene_staffel (eigene_nummer, ab_menge, preis) VALUES ('ab-7', ?, ?)",
                                      {menge, preis});
        datenbank->con.commit();
        auto d = oeffnen(id, false);
        QCOMPARE(d->staffel_felder[0].first->value(), 6);
        QCOMPARE(d->staffel_felder[0].second->text(), s("6,00"));
        QCOMPARE(d->staffel_felder[1].first->value(), 12);
        QCOMPARE(d->staffel_felder[2].first->value(), 24);
        QVERIFY(d->btn_staffel->isChecked());
        QCOMPARE(d->btn_staffel->arrowType(), Qt::DownArrow);
        // isHidden() tells whether the area itself was switched off. The dialog is never shown
        // here, so isVisible() would be false in either state.
        QVERIFY(!d->staffel_bereich->isHidden());
        // Untouched, the stored price comes back unrounded.
        QCOMPARE(d->staffel(), (std::vector<std::pair<int, double>>{{6, 5.999}, {12, 5.49}, {24, 4.5}}));
        // Folding the area only hides it: the arrow turns to the right along with it, and the
        // toggle stays available for opening it again.
        d->btn_staffel->setChecked(false);
        QVERIFY(d->staffel_bereich->isHidden());
        QCOMPARE(d->btn_staffel->arrowType(), Qt::RightArrow);

        // Source-only mode reads no tiers and hides the toggle.
        auto q = oeffnen(id, true);
        QCOMPARE(q->staffel_felder[0].first->value(), 0);
        QVERIFY(q->btn_staffel->isHidden());
        QVERIFY(q->staffel_bereich->isHidden());
        QVERIFY(q->staffel().empty());

        // A broken tier table: the dialog opens all the same, area closed.
        datenbank->con.ausfuehren(u"DROP TABLE eigene_staffel");
        datenbank->con.commit();
        auto kaputt = oeffnen(id, false);
        QVERIFY(!kaputt->btn_staffel->isChecked());
        QVERIFY(kaputt->staffel_bereich->isHidden());
    }

    // The geometry is kept under "picker_fenster" whenever the dialog ends, and the next dialog
    // opens with it; the large-shop switch is live from the start.
    void fenster_und_grossansicht() {
        {
            // The inner block destroys the first dialog before the second is built, so the size
            // can reach the second only through the database. It is stored on reject() too, and
            // for a dialog that was never on the screen.
            auto d = neuer_dialog(datenbank.get());
            d->resize(1100, 800);
            d->reject();
        }
        QVERIFY(!datenbank->einstellung(s("picker_fenster")).isEmpty());
        auto d = neuer_dialog(datenbank.get());
        QCOMPARE(d->size(), QSize(1100, 800));
        QVERIFY(!d->_browser_an);
        // Checking the button must take effect without any page being loaded or the dialog being
        // shown.
        d->btn_vollseite->setChecked(true);
        QVERIFY(d->_browser_an);
    }

    // Opened without a database, the dialog must still work: one fixed profile, no area
    // suggestions, and the buttons for creating a profile, checking profiles and market reports
    // switched off. With no stored geometry it takes its default size of 1280 by 940.
    void ohne_datenbank() {
        auto d = neuer_dialog();
        QCOMPARE(d->feld_profil->count(), 1);
        QCOMPARE(d->feld_profil->itemText(0), s("Standard"));
        QCOMPARE(d->feld_profil->itemData(0).toString(), s("Standard"));
        QVERIFY(!d->btn_profil_neu->isEnabled());
        QVERIFY(!d->btn_profile_pruefen->isEnabled());
        QVERIFY(!d->btn_marktberichte->isEnabled());
        QVERIFY(d->btn_profil_umbenennen_klein->isEnabled());
        QVERIFY(!d->feld_bereich->completer());
        QVERIFY(!d->btn_tour->isHidden());
        QCOMPARE(d->size(), QSize(1280, 940));
        QCOMPARE(d->werte()["browserprofil"], Json("Standard"));
        // These buttons are hidden at the start, when the large view is off.
        for (QWidget* w : {static_cast<QWidget*>(d->btn_browser_zurueck), static_cast<QWidget*>(d->btn_browser_vor),
                           static_cast<QWidget*>(d->btn_browser_neu), static_cast<QWidget*>(d->btn_profil_umbenennen),
                           static_cast<QWidget*>(d->btn_browser_artikel)})
            QVERIFY(w->isHidden());
        QVERIFY(d->btn_vollseite->isCheckable() && !d->btn_vollseite->isChecked());
        QCOMPARE(d->feld_nummer->placeholderText(), s("z. B. 100482"));
    }

    // The examples in the empty fields follow the language, numbers written the English way.
    void platzhalter_englisch() {
        sprache::programmordner_setzen(QString());
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        auto d = neuer_dialog();
        QStringList gezeigt{d->feld_nummer->placeholderText(), d->feld_url->placeholderText(),
                            d->feld_vk->placeholderText(), d->feld_ean->placeholderText(),
                            d->feld_inhalt->placeholderText()};
        // Adds the price examples of the three tier rows to the five collected above. The
        // comparison below takes the first six, so it covers the first tier's example.
        for (const auto& [menge, preis] : d->staffel_felder) gezeigt << preis->placeholderText();
        const QStringList fehlend = sprache::fehlende();
        // Everything the checks need has been copied by now. The dialog goes and German is set
        // again before the first check on these texts, because a failing check returns at once and
        // `cleanup` does not reset the language: later tests that expect German captions would
        // fail along with it.
        d.reset();
        sprache::waehlen(QStringLiteral("de"));
        QVERIFY(gezeigt.size() > 5);
        QCOMPARE(gezeigt.mid(0, 6), (QStringList{s("e.g. 100482"), s("https://www.example-shop.com/product/12345"),
                                                 s("e.g. 12.49"), s("e.g. 8710426110126"), s("e.g. 2.5 kg"),
                                                 s("e.g. 5.99")}));
        // `fehlende` lists the texts for which no translation was found. A German example among
        // them means that a placeholder has no English form yet.
        for (const QString& text : fehlend) QVERIFY2(!text.contains(s("z. B.")), qPrintable(text));
    }

    // Three articles cover the three cases: a profile that exists, an empty name and a name that
    // is not in the list. The last two both select "Standard", the first entry, so an unknown
    // profile does not leave the box without a selection.
    void profilbox() {
        QVERIFY(datenbank->profil_anlegen(s("Markt Nord")).first);
        QVERIFY(datenbank->profil_anlegen(s("Markt Süd")).first);
        const qint64 nord = anlegen(s("400"));
        setzen(nord, "browserprofil", db::Wert(s("Markt Nord")));
        const qint64 leer = anlegen(s("401"), s("https://www.dialog-rahmen.test/p/2"));
        setzen(leer, "browserprofil", db::Wert(s("")));
        const qint64 fremd = anlegen(s("402"), s("https://www.dialog-rahmen.test/p/3"));
        setzen(fremd, "browserprofil", db::Wert(s("Gibt es nicht")));

        auto d = oeffnen(nord);
        const QStringList erwartet = datenbank->profilnamen();
        QCOMPARE(erwartet.first(), s("Standard"));
        QCOMPARE(d->feld_profil->count(), erwartet.size());
        for (int i = 0; i < erwartet.size(); ++i) {
            QCOMPARE(d->feld_profil->itemText(i), erwartet[i]);
            QCOMPARE(d->feld_profil->itemData(i).toString(), erwartet[i]);
        }
        QCOMPARE(d->feld_profil->currentData().toString(), s("Markt Nord"));
        QCOMPARE(d->werte()["browserprofil"], Json("Markt Nord"));
        QVERIFY(d->btn_profil_neu->isEnabled() && d->btn_profile_pruefen->isEnabled() && d->btn_marktberichte->isEnabled());
        QCOMPARE(oeffnen(leer)->feld_profil->currentData().toString(), s("Standard"));
        QCOMPARE(oeffnen(fremd)->feld_profil->currentIndex(), 0);
        // With no entry selected, currentData() is an invalid value. `werte` must still give a
        // usable profile name and not an empty text.
        d->feld_profil->setCurrentIndex(-1);
        QCOMPARE(d->werte()["browserprofil"], Json("Standard"));
    }

    void tourknopf_data() {
        QTest::addColumn<QString>("einstellung");
        QTest::addColumn<bool>("sichtbar");
        QTest::newRow("nicht gespeichert") << QString() << true;
        QTest::newRow("eins") << s("1") << true;
        QTest::newRow("null") << s("0") << false;
    }
    void tourknopf() {
        QFETCH(QString, einstellung);
        QFETCH(bool, sichtbar);
        // The first row writes nothing, so it tests the missing setting and not one stored as an
        // empty text. The button is hidden for "0" and shown when nothing was ever stored.
        if (!einstellung.isEmpty()) datenbank->einstellung_setzen(s("hilfe_knoepfe"), einstellung);
        auto d = neuer_dialog(datenbank.get());
        QCOMPARE(!d->btn_tour->isHidden(), sichtbar);
    }

    // The suggestions come from the areas of stored articles, read when the dialog is built. The
    // first dialog finds none and gets no completer at all, so code that uses the completer has to
    // expect null.
    void bereichsvervollstaendigung() {
        auto ohne = neuer_dialog(datenbank.get());
        QVERIFY(!ohne->feld_bereich->completer());
        const qint64 a = anlegen(s("500"));
        setzen(a, "bereich", db::Wert(s("Molkerei")));
        const qint64 b = anlegen(s("501"), s("https://www.dialog-rahmen.test/p/9"));
        setzen(b, "bereich", db::Wert(s("Backwaren")));
        auto d = neuer_dialog(datenbank.get());
        QCompleter* c = d->feld_bereich->completer();
        QVERIFY(c);
        QCOMPARE(c->caseSensitivity(), Qt::CaseInsensitive);
        // Mixed case on purpose: "mOL" must find "Molkerei", and only that one of the two stored
        // areas.
        c->setCompletionPrefix(s("mOL"));
        QCOMPARE(c->completionCount(), 1);
        QCOMPARE(c->currentCompletion(), s("Molkerei"));
    }

    // Every typed text field of the dialog takes its column's typing cap and no more, the note
    // too: what is typed here the user's own backup restores.
    void textfelder_an_der_grenze() {
        auto d = neuer_dialog(datenbank.get());
        // Pairs each field with the column it is saved to, and the cap is looked up by the
        // column's name. A new text field belongs in this list together with its column.
        const std::vector<std::pair<QLineEdit*, QString>> felder = {
            {d->feld_nummer, s("eigene_nummer")}, {d->feld_bezeichnung, s("bezeichnung")}, {d->feld_url, s("url")},
            {d->feld_bereich, s("bereich")},      {d->feld_ean, s("ean")},                 {d->feld_marke, s("marke")},
            {d->feld_inhalt, s("inhalt")},        {d->feld_notiz, s("notiz")}};
        for (const auto& [feld, spalte] : felder) {
            const int grenze = db::textgrenze(spalte);
            QVERIFY(grenze > 0);
            feld->clear();
            // Inserts ten characters more than allowed, as typing or pasting would. The field must
            // end exactly at the cap: a shorter text would refuse something the column takes, a
            // longer one would not come back from a backup.
            feld->insert(QString(grenze + 10, u'x'));
            QCOMPARE(feld->text().size(), qsizetype(grenze));
        }
    }

    // Source-only mode: the group's fields are locked with the explanation; the source's stay open.
    void nur_quelle_sperren() {
        const qint64 id = anlegen(s("600"));
        auto d = oeffnen(id, true);
        for (QLineEdit* f : {d->feld_nummer, d->feld_bezeichnung, d->feld_bereich, d->feld_vk, d->feld_ean, d->feld_marke,
                             d->feld_inhalt, d->feld_notiz}) {
            QVERIFY(f->isReadOnly());
            QVERIFY(f->toolTip().startsWith(s("Grau dargestellte Angaben")));
        }
        QVERIFY(!d->feld_vk_basis->isEnabled());
        QVERIFY(!d->feld_mwst->isEnabled());
        QVERIFY(!d->feld_url->isReadOnly());
        QVERIFY(!d->feld_faktor->isReadOnly());
        QVERIFY(d->feld_quell_basis->isEnabled());
        QVERIFY(d->feld_profil->isEnabled());
        // The explanation is an ordinary label without a member of its own, so it is searched for
        // by the start of its text and its exact style. Rewording it or changing its colour needs
        // a change here.
        bool hinweis = false;
        for (QLabel* l : d->kasten1->findChildren<QLabel*>())
            if (l->text().startsWith(s("Grau dargestellte")) && l->styleSheet() == s("color: #0b62d4; font-weight: 600;"))
                hinweis = true;
        QVERIFY(hinweis);
        // The same article opened in the normal mode, to show that the locks come from the mode
        // and not from the stored data.
        auto offen = oeffnen(id, false);
        QVERIFY(!offen->feld_nummer->isReadOnly());
        QVERIFY(offen->feld_mwst->isEnabled());
    }

    // Each row has a single mistake and is otherwise acceptable, so the message seen belongs to
    // that mistake. Blanks alone count as empty, for the number as well as for the address.
    void pruefen_pflichtangaben_data() {
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("vk");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("nummer blanks") << s("   ") << s("https://x.test/") << QString()
                                       << s("Bitte die eigene Artikelnummer eintragen.");
        QTest::newRow("adresse leer") << s("700") << s("  ") << QString() << s("Bitte die Adresse der Produktseite eintragen.");
        // Another scheme than http or https names no product page.
        const QString keine_webadresse =
            s("Die Adresse der Produktseite ist keine Webadresse. Erlaubt sind nur http- und https-Adressen.");
        // The leading blank matters: it is there so that the scheme is judged on the trimmed
        // address.
        QTest::newRow("Dateiadresse") << s("700") << s(" file:///etc/passwd") << QString() << keine_webadresse;
        QTest::newRow("eigenes Schema") << s("700") << s("kelvarotest://x.test/") << QString() << keine_webadresse;
        QTest::newRow("ohne Host") << s("700") << s("https://") << QString() << keine_webadresse;
        // An empty price is allowed and means none. A text that cannot be read must be reported,
        // since `werte` would otherwise have to drop what the user typed without a word.
        QTest::newRow("preis unlesbar") << s("700") << s("https://x.test/") << s("zwölf")
                                        << s("Der eigene VK lässt sich nicht als Preis lesen. Bitte korrigieren oder das Feld leeren.");
    }
    // `antworten` stands in for the user at message boxes and records each question, so no box
    // waits for a click. No answer is queued here, as these messages only inform. That `finished`
    // was not emitted shows the dialog stays open for the correction.
    void pruefen_pflichtangaben() {
        QFETCH(QString, nummer);
        QFETCH(QString, url);
        QFETCH(QString, vk);
        QFETCH(QString, meldung);
        testbib::Antworten antworten;
        auto d = neuer_dialog();
        QSignalSpy beendet(d.get(), &QDialog::finished);
        d->feld_nummer->setText(nummer);
        d->feld_url->setText(url);
        d->feld_vk->setText(vk);
        d->pruefen_und_schliessen();
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt()[0].text, meldung);
        QCOMPARE(beendet.count(), 0);
    }

    // The standard fields fit this case: "Preis" has no selector, while the image field has
    // "@image". The blank lines around "Preis" in the expected text prove that it is the only name
    // listed. No keeps the dialog open, and a second attempt answered with Yes accepts it.
    void pruefen_felder_ohne_stelle() {
        testbib::Antworten antworten;
        auto d = neuer_dialog();
        QSignalSpy beendet(d.get(), &QDialog::finished);
        d->feld_nummer->setText(s("701"));
        d->feld_url->setText(s("https://www.dialog-rahmen.test/p"));
        // "Preis" open, the image field located: only "Preis" is named.
        antworten.knopf(QMessageBox::No);
        d->pruefen_und_schliessen();
        QCOMPARE(antworten.gefragt().last().titel, s("Felder ohne festgelegte Stelle"));
        QVERIFY(antworten.gefragt().last().text.contains(s("\n\n  Preis\n\n")));
        QCOMPARE(beendet.count(), 0);
        antworten.knopf(QMessageBox::Yes);
        d->pruefen_und_schliessen();
        QCOMPARE(beendet.count(), 1);
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }

    void pruefen_nichts_markiert() {
        testbib::Antworten antworten;
        auto d = neuer_dialog();
        QSignalSpy beendet(d.get(), &QDialog::finished);
        d->feld_nummer->setText(s("702"));
        d->feld_url->setText(s("https://www.dialog-rahmen.test/p"));
        // Both fields lack a position, one with an empty text and one with null, and the two must
        // count alike. With nothing located at all, the dialog asks a different question from the
        // one that lists single fields.
        d->felder = Json::parse(R"([{"name":"Preis","selektor":""},{"name":"Produktbild","selektor":null}])");
        d->pruefen_und_schliessen();  // unanswered: the default, No
        QCOMPARE(antworten.gefragt().last().titel, s("Nichts markiert"));
        QCOMPARE(antworten.unbeantwortet(), 1);
        QCOMPARE(beendet.count(), 0);
        antworten.knopf(QMessageBox::Yes);
        d->pruefen_und_schliessen();
        QCOMPARE(beendet.count(), 1);
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }

    // Fields suggested from the article's other source are not asked about when left without a
    // position: saving drops them, while a field the user added and a price field are still named.
    void pruefen_vorgeschlagene_felder_data() {
        // "Marke" and "Artikelnummer" are marked as suggestions in the test below; "Preis" and
        // "Notiz" are not. `gespeichert` is the field list the dialog is left with after it has
        // been accepted.
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("frage");  // title of the question, "" for none
        QTest::addColumn<QString>("genannt");
        QTest::addColumn<QStringList>("gespeichert");
        QTest::newRow("nur vorschlaege offen")
            << s(R"([{"name":"Preis","selektor":".p"},{"name":"Marke","selektor":""},{"name":"Artikelnummer","selektor":""}])")
            << QString() << QString() << QStringList{s("Preis")};
        // "Notiz" is the user's own field. It is asked about and, after Yes, kept without a
        // position, while the equally empty suggestion "Marke" is dropped and not mentioned.
        QTest::newRow("eigenes feld offen")
            << s(R"([{"name":"Preis","selektor":".p"},{"name":"Marke","selektor":""},{"name":"Notiz","selektor":""}])")
            << s("Felder ohne festgelegte Stelle") << s("\n\n  Notiz\n\n") << QStringList{s("Preis"), s("Notiz")};
        QTest::newRow("vorschlag belegt")
            << s(R"([{"name":"Preis","selektor":".p"},{"name":"Marke","selektor":".m"}])") << QString() << QString()
            << QStringList{s("Preis"), s("Marke")};
        // When no field has a position, the general question comes instead, and nothing is
        // dropped: even the suggestion "Marke" stays in the list.
        QTest::newRow("nichts belegt")
            << s(R"([{"name":"Preis","selektor":""},{"name":"Marke","selektor":""}])") << s("Nichts markiert") << QString()
            << QStringList{s("Preis"), s("Marke")};
    }
    void pruefen_vorgeschlagene_felder() {
        QFETCH(QString, felder);
        QFETCH(QString, frage);
        QFETCH(QString, genannt);
        QFETCH(QStringList, gespeichert);
        testbib::Antworten antworten;
        auto d = neuer_dialog();
        QSignalSpy beendet(d.get(), &QDialog::finished);
        d->feld_nummer->setText(s("703"));
        d->feld_url->setText(s("https://www.dialog-rahmen.test/p"));
        d->felder = Json::parse(felder.toStdString());
        // The names of suggested fields travel as a dynamic property on the dialog, beside the
        // field list, so the entries themselves look like any other field.
        d->setProperty(picker::VORGESCHLAGENE_FELDER, QStringList{s("Marke"), s("Artikelnummer")});
        // Queued for each row; in the rows where no question is expected it is simply not used,
        // and the empty record of questions shows that.
        antworten.knopf(QMessageBox::Yes);
        d->pruefen_und_schliessen();
        if (frage.isEmpty()) {
            QVERIFY(antworten.gefragt().isEmpty());
        } else {
            QCOMPARE(antworten.gefragt().size(), 1);
            QCOMPARE(antworten.gefragt()[0].titel, frage);
            QVERIFY(antworten.gefragt()[0].text.contains(genannt));
            QVERIFY(!antworten.gefragt()[0].text.contains(s("Marke")));
        }
        QCOMPARE(beendet.count(), 1);
        QStringList namen;
        for (const Json& f : d->felder) namen << QString::fromStdString(f["name"].get<std::string>());
        QCOMPARE(namen, gespeichert);
    }

    // While a market assignment is being saved, saving, cancelling and closing do nothing.
    void marktzuordnung_sperrt_data() {
        // A run blocks closing in two ways: by its phase alone, or by a final choice already made
        // while the phase is still "laeuft". A choice that is an empty text counts as none. JSON
        // null stands for no run, and then no check object is created at all.
        QTest::addColumn<Json>("lauf");
        QTest::addColumn<bool>("sperrt");
        QTest::newRow("keiner") << Json() << false;
        QTest::newRow("phase") << Json::parse(R"({"phase":"zuordnung_sichern"})") << true;
        QTest::newRow("auswahl") << Json::parse(R"({"phase":"laeuft","final_auswahl":{"name":"x"}})") << true;
        QTest::newRow("leere auswahl") << Json::parse(R"({"phase":"laeuft","final_auswahl":""})") << false;
    }
    void marktzuordnung_sperrt() {
        QFETCH(Json, lauf);
        QFETCH(bool, sperrt);
        testbib::Antworten antworten;
        auto d = neuer_dialog();
        if (lauf.is_object()) {
            // The run record as the check keeps it, with the two fields that matter here.
            auto* pruefung = new marktpruefung::Marktpruefung(*d);
            d->_marktpruefung = pruefung;
            marktpruefung::Marktlauf record;
            record.phase = QString::fromStdString(lauf.value("phase", std::string()));
            if (lauf.contains("final_auswahl")) record.final_auswahl = lauf.at("final_auswahl");
            pruefung->_marktcheck = record;
        }
        QCOMPARE(d->_marktzuordnung_laeuft(), sperrt);
        d->show();
        QSignalSpy beendet(d.get(), &QDialog::finished);
        // The number is empty, so without a lock this call asks for it and leaves the dialog open;
        // the reject() after it is what ends the dialog, once and as rejected. With the lock there
        // must not even be a question, which shows that the lock is tested before the input.
        d->pruefen_und_schliessen();
        d->reject();
        if (sperrt) {
            QVERIFY(antworten.gefragt().isEmpty());
            QCOMPARE(beendet.count(), 0);
            // close() returns false only when the close event was refused, so this covers the
            // window's own close button, which goes neither through reject() nor through the save
            // button.
            QVERIFY(!d->close());
            QVERIFY(d->isVisible());
        } else {
            QCOMPARE(beendet.count(), 1);
            QCOMPARE(d->result(), int(QDialog::Rejected));
        }
    }

    // Every way out cancels detection answers still on their way.
    void schliessen_bricht_ab() {
        // The run number has to rise and the active flag has to fall. Both are checked for closing
        // the window here and for accept() below, as each way out has to stop the detection
        // itself.
        auto d = neuer_dialog();
        d->show();
        d->_auto_aktiv = true;
        const int lauf = d->_auto_lauf;
        QVERIFY(d->close());
        QVERIFY(d->_auto_lauf > lauf);
        QVERIFY(!d->_auto_aktiv);
        QCOMPARE(d->result(), int(QDialog::Rejected));

        auto e = neuer_dialog();
        e->_auto_aktiv = true;
        e->_ziel = 0;
        e->accept();
        QVERIFY(e->_auto_lauf > 0);
        QVERIFY(!e->_auto_aktiv);
    }

    // The German interface says "Sie": no caption, hint or tool tip of the dialog says "du".
    void sagt_sie() {
        // The word boundaries keep words that merely contain these letters from matching, and
        // dein\w* takes in forms such as "deine" and "deinem". With the Unicode option umlauts
        // count as letters, so a boundary does not fall in the middle of a German word.
        const QRegularExpression du(s("\\b(du|dich|dir|dein\\w*)\\b"),
                                    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        // Both modes are searched, because source mode has hints and tool tips of its own. Widgets
        // that are hidden at the moment are included, as findChildren does not look at visibility.
        for (bool quelle : {false, true}) {
            auto d = quelle ? oeffnen(anlegen(s("700"))) : neuer_dialog(datenbank.get());
            for (QWidget* w : d->findChildren<QWidget*>()) {
                QStringList texte{w->toolTip()};
                if (auto* l = qobject_cast<QLabel*>(w)) texte << l->text();
                if (auto* k = qobject_cast<QAbstractButton*>(w)) texte << k->text();
                for (const QString& text : texte) QVERIFY2(!du.match(text).hasMatch(), qPrintable(text));
            }
        }
    }

    // A click elsewhere while the area suggestions are open reaches what it was aimed at:
    // the address field takes the focus and the typed address lands there; a button behind
    // the list is pressed. The clicks go through the window, as the user's do, so the open
    // list sees them first.
    void bereichsliste_laesst_klick_durch() {
        const qint64 a = anlegen(s("500"));
        setzen(a, "bereich", db::Wert(s("Molkerei")));
        auto d = neuer_dialog(datenbank.get());
        d->resize(1280, 740);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        d->activateWindow();
        // The native window exists only once the dialog has been shown, so it must not be fetched
        // earlier.
        QWindow* fenster = d->windowHandle();
        // Events sent to the window take window coordinates, so the widget's centre goes by way of
        // the screen position.
        const auto mitte = [&](QWidget* w) { return fenster->mapFromGlobal(w->mapToGlobal(w->rect().center())); };
        QCompleter* c = d->feld_bereich->completer();
        QVERIFY(c);
        // Types three letters that match "Molkerei" and waits for the list, returning whether it
        // opened. Both parts of the test need an open list; without one the click would reach its
        // target anyway and prove nothing.
        const auto liste_oeffnen = [&] {
            d->feld_bereich->clear();
            d->feld_bereich->setFocus();
            QTest::keyClicks(d->feld_bereich, s("mol"));
            return QTest::qWaitFor([&] { return c->popup()->isVisible(); });
        };

        QVERIFY(liste_oeffnen());
        QTest::mouseClick(fenster, Qt::LeftButton, {}, mitte(d->feld_url));
        QTRY_VERIFY(!c->popup()->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->feld_url));
        QTest::keyClicks(QApplication::focusWidget(), s("www.shop.test"));
        QCOMPARE(d->feld_url->text(), s("www.shop.test"));
        // Clicking elsewhere closes the list without taking a suggestion: the area keeps what was
        // typed.
        QCOMPARE(d->feld_bereich->text(), s("mol"));

        // Emptied so that the load button has nothing to load. It then answers with the message
        // checked at the end, which shows that the click did its work without any page being
        // fetched.
        d->feld_url->clear();
        QVERIFY(liste_oeffnen());
        QSignalSpy geklickt(d->btn_laden, &QPushButton::clicked);
        // Press and release are sent apart, so that the test can see the button held down by the
        // very press that closed the list. The release must then make exactly one click of it,
        // neither none nor two.
        QTest::mousePress(fenster, Qt::LeftButton, {}, mitte(d->btn_laden));
        QTRY_VERIFY(d->btn_laden->isDown());
        QVERIFY(!c->popup()->isVisible());
        QTest::mouseRelease(fenster, Qt::LeftButton, {}, mitte(d->btn_laden));
        QCOMPARE(geklickt.count(), 1);
        QCOMPARE(d->status_titel->text(), s("Bitte zuerst die Adresse der Produktseite eintragen."));
    }

    // The form column shows its controls uncut and never scrolls sideways at the size the
    // dialog gets on a 1366×768 and on a 1024×600 screen, also after a narrow split was
    // remembered. Styled as the program styles it (Fusion, its style sheet and rules).
    void formular_ungeschnitten_data() {
        QTest::addColumn<QSize>("groesse");
        QTest::addColumn<bool>("schmal_gemerkt");
        QTest::addColumn<bool>("quelle");
        QTest::newRow("1366×768") << QSize(1280, 740) << false << false;
        QTest::newRow("1024×600") << QSize(1010, 560) << false << false;
        QTest::newRow("1024×600, schmal gemerkt") << QSize(1010, 560) << true << false;
        QTest::newRow("1024×600, Händlerquelle") << QSize(1010, 560) << false << true;
    }
    void formular_ungeschnitten() {
        QFETCH(QSize, groesse);
        QFETCH(bool, schmal_gemerkt);
        QFETCH(bool, quelle);
        QApplication::setStyle(s("Fusion"));
        theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), false);
        theme::regeln_anwenden(QCoreApplication::instance());
        // Produces a remembered split in the form the dialog reads: a splitter with two columns of
        // 120 and 880 pixels, its state stored as hex text. The form must still get the width it
        // needs and not the 120 pixels. The two plain widgets belong to the splitter once added
        // and go with it.
        if (schmal_gemerkt) {
            QSplitter probe(Qt::Horizontal);
            probe.addWidget(new QWidget);
            probe.addWidget(new QWidget);
            probe.resize(1000, 400);
            probe.setSizes({120, 880});
            datenbank->einstellung_setzen(s("picker_teiler"), QString::fromLatin1(probe.saveState().toHex()));
        }
        std::unique_ptr<ArtikelDialog> d = quelle ? oeffnen(anlegen(s("600"))) : neuer_dialog(datenbank.get());
        // The program's longest field names in the table.
        d->felder = Json::array();
        for (const char* name : {"Preis", "Bezeichnung beim Händler", "Artikelnummer des Händlers", "Inhalt / Gewicht",
                                 "Herstellernummer", "Produktbild"})
            d->felder.push_back(Json{{"name", name}, {"selektor", ""}, {"selektor_alt", Json::array()},
                                     {"ist_preis", false}, {"wert", ""}});
        // The list was replaced directly, which does not touch the table. It has to be filled
        // again for the long names to take part in the layout.
        d->tabelle_fuellen();
        // Checked before resizing: a window whose content needs more than this cannot be made so
        // small, and this message then gives the width that was needed.
        QVERIFY2(d->minimumSizeHint().width() <= groesse.width(), qPrintable(QString::number(d->minimumSizeHint().width())));
        QVERIFY2(d->minimumSizeHint().height() <= groesse.height(), qPrintable(QString::number(d->minimumSizeHint().height())));
        d->resize(groesse);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QCOMPARE(d->size(), groesse);
        QScrollArea* rolle = d->_oben_rolle;
        QVERIFY(!rolle->horizontalScrollBar()->isVisible());
        QVERIFY(rolle->widget()->width() <= rolle->viewport()->width());
        // The page keeps room of its own.
        QVERIFY(d->ansicht->width() >= 300);
        for (QWidget* w : std::initializer_list<QWidget*>{d->btn_laden, d->btn_websuche, d->btn_adresse_uebernehmen,
                                                          d->feld_url, d->feld_profil, d->btn_profil_neu,
                                                          d->btn_profile_pruefen, d->btn_marktberichte, d->btn_markieren,
                                                          d->btn_auto, d->feld_notiz}) {
            // Only the left and right edges matter, since scrolling down to a control is allowed.
            // right() is the last column inside the rectangle, so it has to be less than the width
            // of the view.
            const QRect stelle(w->mapTo(rolle->viewport(), QPoint(0, 0)), w->size());
            const QString name = w->metaObject()->className() + QStringLiteral(" ") +
                                 (qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text() : QString());
            QVERIFY2(stelle.left() >= 0 && stelle.right() < rolle->viewport()->width(), qPrintable(name));
            // A captioned control is never narrower than its caption needs.
            if (qobject_cast<QPushButton*>(w)) QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(name));
        }
        // Every column title of the field table is whole.
        QHeaderView* kopf = d->tabelle->horizontalHeader();
        for (int spalte = 0; spalte < d->tabelle->columnCount(); ++spalte)
            QVERIFY2(kopf->sectionSize(spalte) >= kopf->sectionSizeHint(spalte), qPrintable(QString::number(spalte)));
        // Every field name is whole: on one line, or wrapped at its blanks onto a row tall
        // enough for its lines.
        const QFontMetrics masse = d->tabelle->fontMetrics();
        for (int zeile = 0; zeile < d->tabelle->rowCount(); ++zeile) {
            const QModelIndex name = d->tabelle->model()->index(zeile, 0);
            const QString text = d->tabelle->item(zeile, 0)->text();
            const QRect zelle = d->tabelle->visualRect(name);
            const int einzeilig = d->tabelle->sizeHintForIndex(name).width();
            if (zelle.width() >= einzeilig) continue;
            // What the cell needs beyond the bare text. For example, a hint of 200 pixels for a
            // text of 190 gives 10; in a cell of 120 pixels each single word then has 110 to fit
            // into, because a word is not broken.
            const int rand = einzeilig - masse.horizontalAdvance(text);
            for (const QString& wort : text.split(u' '))
                QVERIFY2(masse.horizontalAdvance(wort) + rand <= zelle.width(), qPrintable(wort));
            // Measures the wrapped name in the width left for text, with a height that sets no
            // limit. The result must be more than one line, as the name did not fit on one, and
            // the row must be at least that tall, or the last line would be cut off.
            const int hoehe = masse.boundingRect(QRect(0, 0, zelle.width() - rand, 100000), Qt::TextWordWrap, text).height();
            QVERIFY2(hoehe > masse.height() && zelle.height() >= hoehe,
                     qPrintable(text + u' ' + QString::number(zelle.height()) + u'/' + QString::number(hoehe)));
        }
        // The address row gives the address field room to read an address.
        QVERIFY(d->feld_url->width() >= 150);
        d->reject();
        QApplication::setStyle(s("Fusion"));
        // The sheet is set on the application and would otherwise outlast this dialog and style
        // the ones after it.
        qApp->setStyleSheet(QString());
    }
};

}  // namespace picker

// Stands outside the namespace, so the class is named in full. The .moc file has to be included
// after the class because a Q_OBJECT class defined in a .cpp file gets its generated code that
// way; without it the program does not link.
KELVARO_WEBTEST_MAIN(picker::TestArtikeldialogRahmen)
#include "test_artikeldialog_rahmen.moc"
