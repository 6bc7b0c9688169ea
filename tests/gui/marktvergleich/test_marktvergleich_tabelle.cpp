// The comparison window's result table: the order of the hits, what each cell shows (price
// with its tax note and marks, fit with its colour and badge, title, reasons), the selection
// across refills, the hit actions a selection enables and which addresses the preview loads.
#include "marktvergleich/marktvergleich_dialog.h"
#include "dialoghilfe.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "haendler/markt.h"
#include "produktintelligenz/identitaet.h"
#include "sprache/sprache.h"
#include "theme/farben.h"
#include "theme/tooltip.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWebEngineView>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>

namespace marktvergleich {

using sprache::t;

namespace {

// Decodes the literal as UTF-8. The expected texts contain characters such as "—", "ü" and "✓",
// which compare correctly only when decoded this way.
QString s(const char* text) { return QString::fromUtf8(text); }

// A hit from JSON written with single quotes, so that the rows read without escapes.
marktlauf::Treffer hit(QString json) {
    // The parameter is taken by value, so the replacement works on a private copy. It turns every
    // single quote into a double quote, which means that no value passed in here may contain an
    // apostrophe: it would end the JSON string early.
    return marktlauf::treffer(basis::json_lesen(json.replace(u'\'', u'"').toStdString()));
}

// One hit per line of `zeilen` (each a JSON object).
marktlauf::Trefferliste hits(const QStringList& zeilen) {
    // Keeps the order of the lines, which the sorting tests rely on: hits with equal keys are
    // expected to come out in the order they have here.
    marktlauf::Trefferliste liste;
    for (const QString& z : zeilen) liste.push_back(hit(z));
    return liste;
}

// Reads the title through the hit's JSON, so a shown cell can be compared with the entry of the
// list behind it.
QString titel(const marktlauf::Treffer& h) { return basis::json_feld_text(*h, "titel"); }

// The own article the window is opened for.
db::Zeile eigener_artikel() {
    // The names and the values are two parallel lists in the same order: id 7, eigene_nummer A-7,
    // bezeichnung Vollmilch. A column added to one needs its partner at the same place in the
    // other.
    return db::Zeile(std::make_shared<const QStringList>(QStringList{s("id"), s("eigene_nummer"), s("bezeichnung")}),
                     std::vector<db::Wert>{db::Wert(qint64(7)), db::Wert(s("A-7")), db::Wert(s("Vollmilch"))});
}

}  // namespace

// Each test builds a window, puts hits straight into its list, fills the table and reads the items
// back. The column numbers used throughout are 0 shop, 1 price, 2 fit, 3 title and 4 reasons. The
// window works on the database of the current environment, so it stays local to the test function
// and is gone before cleanup() resets that environment.
class TestMarktvergleichTabelle : public QObject {
    Q_OBJECT

    std::unique_ptr<testhilfe::Umgebung> umgebung;

    // The search function passed in is empty, so the hits in the table are the ones a test puts
    // there. With mit_artikel the window gets the own article, which switches order and fit from
    // the search term to the points.
    std::unique_ptr<MarktvergleichDialog> dialog(bool mit_artikel = false) {
        std::optional<db::Zeile> a;
        if (mit_artikel) a = eigener_artikel();
        auto d = std::make_unique<MarktvergleichDialog>(umgebung->datenbank, nullptr, std::move(a), false,
                                                        MarktvergleichDialog::Beschriftung{}, QString(),
                                                        MarktvergleichDialog::Suchfunktion{}, testhilfe::sofort());
        d->feld_begriff->setText(s("Vollmilch"));
        return d;
    }
    // The window after one fill with `liste`.
    std::unique_ptr<MarktvergleichDialog> gefuellt(const marktlauf::Trefferliste& liste, bool mit_artikel = false) {
        // Goes past the search and writes the list directly. The fill sorts alle_treffer itself,
        // so afterwards list index and table row agree, and tests may use one for the other.
        auto d = dialog(mit_artikel);
        d->alle_treffer = liste;
        d->_tabelle_fuellen();
        return d;
    }
    // Takes the expected colour from the window's own palette, so the tests name a role such as
    // "gut" and hold for whatever colour the theme gives it.
    static QString farbe(const MarktvergleichDialog& d, const char* rolle) { return theme::farbtext(d.farben, rolle); }
    // Works out the expected badge from the hit and the window's own article instead of spelling
    // it out. The fit tests therefore check that the cell shows this badge, not how the badge is
    // worded.
    static QString badge(const MarktvergleichDialog& d, const marktlauf::Treffer& h) {
        return produktintelligenz::identitaetsanzeige(produktintelligenz::Felder(*h),
                                                      produktintelligenz::Felder(d._eigenes_dict()),
                                                      [](const QString& x) { return t(x); })
            .badge;
    }
    struct Knoepfe {
        bool oeffnen, ablehnen, uebernehmen, neuer_artikel;
    };
    // Filled by position, and all four fields are bool: a changed order here or in the struct
    // would still compile and swap the meaning of the checks.
    static Knoepfe knoepfe(const MarktvergleichDialog& d) {
        return {d.btn_oeffnen->isEnabled(), d.btn_ablehnen->isEnabled(), d.btn_uebernehmen->isEnabled(),
                d.btn_neuer_artikel->isEnabled()};
    }

private slots:
    // Runs before each test function and again before each data row, so no row sees retailers or
    // decisions stored by an earlier one.
    void init() {
        umgebung = std::make_unique<testhilfe::Umgebung>();
        // No seeded retailers: the window opens quickly and holds nothing a test did not add.
        testhilfe::ohne_grundstock(umgebung->datenbank);
    }
    void cleanup() { umgebung.reset(); }

    // ---- Order ----------------------------------------------------------------------------

    void reihenfolge_data() {
        QTest::addColumn<bool>("mit_artikel");
        QTest::addColumn<QStringList>("eingabe");
        QTest::addColumn<QStringList>("erwartet");  // titles, top to bottom

        // The fit outranks the price: "a" is the cheapest with 1 but has the lowest fit, 40, and
        // ends last, while "c" without any price stands above it with 60.
        QTest::newRow("suchbegriff: bessere passung zuerst")
            << false
            << QStringList{s("{'titel':'a','passgenauigkeit':40,'preis':1}"),
                           s("{'titel':'b','passgenauigkeit':90,'preis':9}"),
                           s("{'titel':'c','passgenauigkeit':60}")}
            << QStringList{s("b"), s("c"), s("a")};
        // A price of 0 is a price and the lowest one, so the order is 0, 2, 5.5 and then the hit
        // that has none. Treating 0 as missing would move "null" to the end.
        QTest::newRow("gleiche passung: mit preis vor ohne, billiger zuerst")
            << false
            << QStringList{s("{'titel':'ohne','passgenauigkeit':50}"),
                           s("{'titel':'teuer','passgenauigkeit':50,'preis':5.5}"),
                           s("{'titel':'null','passgenauigkeit':50,'preis':0}"),
                           s("{'titel':'billig','passgenauigkeit':50,'preis':2}")}
            << QStringList{s("null"), s("billig"), s("teuer"), s("ohne")};
        // All keys are equal, so this row holds only with a stable sort. Without one, rows could
        // jump about whenever the table is refilled during a search.
        QTest::newRow("gleiche schluessel behalten ihre folge")
            << false
            << QStringList{s("{'titel':'x1','passgenauigkeit':50,'preis':2}"),
                           s("{'titel':'x2','passgenauigkeit':50,'preis':2}"),
                           s("{'titel':'x3','passgenauigkeit':50,'preis':2}")}
            << QStringList{s("x1"), s("x2"), s("x3")};
        // With an own article only the points count. ohne1, p0 and ohne2 all stand at 0 and keep
        // their input order: neither the fit of 99 lifts ohne1 further, nor does the price of p0
        // bring it ahead of ohne1.
        QTest::newRow("eigener artikel: punkte, hoechste zuerst, fehlende als 0")
            << true
            << QStringList{s("{'titel':'ohne1','passgenauigkeit':99}"), s("{'titel':'p50','punkte':50}"),
                           s("{'titel':'p0','punkte':0,'preis':1}"), s("{'titel':'p80','punkte':80}"),
                           s("{'titel':'ohne2'}")}
            << QStringList{s("p80"), s("p50"), s("ohne1"), s("p0"), s("ohne2")};
    }
    void reihenfolge() {
        QFETCH(bool, mit_artikel);
        QFETCH(QStringList, eingabe);
        QFETCH(QStringList, erwartet);
        const marktlauf::Trefferliste liste = hits(eingabe);
        auto d = gefuellt(liste, mit_artikel);

        // Checked first because the loops below use the row number as an index into the expected
        // titles and the hit list.
        QCOMPARE(d->tabelle->rowCount(), int(erwartet.size()));
        QStringList gezeigt;
        for (int r = 0; r < d->tabelle->rowCount(); ++r) {
            // Row i shows list entry i, and the list holds the very hits it was given.
            QCOMPARE(d->tabelle->item(r, 3)->text(), titel(d->alle_treffer[std::size_t(r)]));
            QVERIFY(std::find(liste.begin(), liste.end(), d->alle_treffer[std::size_t(r)]) != liste.end());
            gezeigt << d->tabelle->item(r, 3)->text();
        }
        QCOMPARE(gezeigt, erwartet);
        // A second fill of a sorted list changes nothing.
        d->_tabelle_fuellen();
        for (int r = 0; r < d->tabelle->rowCount(); ++r) QCOMPARE(d->tabelle->item(r, 3)->text(), erwartet.at(r));
    }

    // ---- Price cell -----------------------------------------------------------------------

    void preis_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tooltip");  // a part of the tooltip; empty: no tooltip

        // Tooltip for a tax note that the hit itself states, by preis_netto or preis_brutto. The
        // note that is merely assumed for a wholesaler carries a question mark and another
        // explanation.
        const QString seite = s("So steht es auf der Seite, direkt an diesem Preis.");
        QTest::newRow("ohne alles") << s("{}") << s("—") << QString();
        // All three obstacles are set at once, and the location wins. Together with the next two
        // rows this fixes the order: location, login, status, and the dash when none of them
        // applies.
        QTest::newRow("standort vor anmeldung vor status")
            << s("{'standort_noetig':true,'anmeldung_noetig':true,'preis_status':'nicht_verfuegbar'}")
            << t("Standort wählen") << s("Markt/Standort");
        QTest::newRow("anmeldung vor status")
            << s("{'anmeldung_noetig':1,'preis_status':'nicht_verfuegbar'}") << t("Anmeldung erforderlich")
            << s("erst nach Anmeldung");
        QTest::newRow("nicht verfuegbar") << s("{'preis_status':'nicht_verfuegbar'}") << t("Preis nicht verfügbar")
                                          << s("kein Preis abrufbar");
        // Tax note, action and graduated price are additions to a number. With no price they are
        // all dropped, and the cell shows the plain dash without a tooltip.
        QTest::newRow("ohne preis keine steuer und keine aktion")
            << s("{'preis_netto':true,'gross':true,'aktion':true,'rabatt':10,'ist_staffel':true}") << s("—")
            << QString();
        // The obstacle notes apply only where there is no price. A price of 0 counts as present,
        // so it is shown although the location flag is set.
        QTest::newRow("null ist ein preis") << s("{'preis':0,'standort_noetig':true}") << s("0,00") << QString();
        QTest::newRow("tausenderpunkt") << s("{'preis':1234.5}") << s("1.234,50") << QString();
        // Contradicting statements win over a single one: preis_netto is set too, yet the cell
        // keeps the open question. Two spaces separate the price from each addition.
        QTest::newRow("unklar vor netto") << s("{'preis':2.5,'steuer_unklar':true,'preis_netto':true}")
                                          << s("2,50  netto/brutto?") << s("widersprechen sich");
        QTest::newRow("netto") << s("{'preis':2.5,'preis_netto':true,'gross':true}") << s("2,50  netto") << seite;
        QTest::newRow("grosshandel mit bruttoangabe")
            << s("{'preis':2.5,'preis_brutto':true,'gross':true}") << s("2,50  brutto") << seite;
        // Only the retailer's wholesale flag is known here, so net is a guess and is marked
        // "netto?". The two rows above show that a statement in the hit replaces the guess, in
        // either direction.
        QTest::newRow("grosshandel angenommen") << s("{'preis':2.5,'gross':true}") << s("2,50  netto?")
                                                << s("als Großhandel geführt");
        QTest::newRow("aktion ohne rabatt") << s("{'preis':2.5,'aktion':true}") << s("2,50  · Aktion") << QString();
        QTest::newRow("aktion rabatt 0") << s("{'preis':2.5,'aktion':true,'rabatt':0}") << s("2,50  · Aktion")
                                         << QString();
        // The discount is cut, not rounded: 20.7 shows as 20. The sign in front is the typographic
        // minus, not a hyphen, so a text typed with a hyphen would not match.
        QTest::newRow("aktion mit rabatt") << s("{'preis':2.5,'aktion':true,'rabatt':20.7}")
                                           << s("2,50  · Aktion −20 %") << QString();
        QTest::newRow("aktion schlaegt staffel") << s("{'preis':2.5,'aktion':true,'ist_staffel':true}")
                                                 << s("2,50  · Aktion") << QString();
        QTest::newRow("staffel") << s("{'preis':2.5,'ist_staffel':true}") << s("2,50  · Staffel") << QString();
        // Fixes the order of the additions, tax note before action, and that a price of 0 receives
        // both like any other.
        QTest::newRow("null mit steuer und aktion") << s("{'preis':0,'preis_brutto':true,'aktion':true}")
                                                    << s("0,00  brutto  · Aktion") << seite;
        // The flags are judged by their value, not by the presence of the key: false, 0, an empty
        // string and null all count as unset. The other way round, the number 1 counted as set in
        // the login row above.
        QTest::newRow("falsche flaggen zaehlen nicht")
            << s("{'preis':3,'steuer_unklar':false,'preis_netto':0,'preis_brutto':'','aktion':null}")
            << s("3,00") << QString();
    }
    void preis() {
        QFETCH(QString, json);
        QFETCH(QString, text);
        QFETCH(QString, tooltip);
        auto d = gefuellt({hit(json)});
        const QTableWidgetItem* z = d->tabelle->item(0, 1);
        QCOMPARE(z->text(), text);
        QCOMPARE(z->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        if (tooltip.isEmpty()) QVERIFY2(z->toolTip().isEmpty(), qPrintable(z->toolTip()));
        else QVERIFY2(z->toolTip().contains(tooltip), qPrintable(z->toolTip()));
    }

    // ---- Fit cell -------------------------------------------------------------------------

    void passung_data() {
        QTest::addColumn<bool>("mit_artikel");
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("fit");
        QTest::addColumn<QString>("rolle");
        // Holds the untranslated text; passung() translates it when comparing with the tooltip.
        QTest::addColumn<QString>("bezug");

        const QString begriff = s("gegen den Suchbegriff");
        const QString eigen = s("gegen den eigenen Artikel");
        // These four rows pin both sides of the colour limits: 70 and above is "gut", 45 to 69 is
        // "warnung", 44 and below is "fehler".
        QTest::newRow("70 gut") << false << s("{'passgenauigkeit':70}") << 70 << s("gut") << begriff;
        QTest::newRow("69 warnung") << false << s("{'passgenauigkeit':69}") << 69 << s("warnung") << begriff;
        QTest::newRow("45 warnung") << false << s("{'passgenauigkeit':45}") << 45 << s("warnung") << begriff;
        QTest::newRow("44 fehler") << false << s("{'passgenauigkeit':44}") << 44 << s("fehler") << begriff;
        // A stored 0 is a result, not a gap. The title equals the search term, so a fresh
        // calculation would be expected to give a high fit and a different colour.
        QTest::newRow("0 gespeichert wird nicht neu berechnet")
            << false << s("{'passgenauigkeit':0,'titel':'Vollmilch'}") << 0 << s("fehler") << begriff;
        QTest::newRow("punkte ohne artikel zaehlen nicht")
            << false << s("{'punkte':90,'passgenauigkeit':44}") << 44 << s("fehler") << begriff;
        // The fraction is cut before the colour is chosen: 69.9 becomes 69 and stays "warnung",
        // where rounding to 70 would give "gut". The stored fit of 95 is ignored because points
        // are present.
        QTest::newRow("artikel: punkte, bruchteil faellt weg")
            << true << s("{'punkte':69.9,'passgenauigkeit':95}") << 69 << s("warnung") << eigen;
        QTest::newRow("artikel: punkte 70") << true << s("{'punkte':70}") << 70 << s("gut") << eigen;
        QTest::newRow("artikel: punkte 0") << true << s("{'punkte':0,'passgenauigkeit':80}") << 0 << s("fehler")
                                           << eigen;
        // Missing points count as 0 for the order, but the cell doesn't show that 0: it falls back
        // to the fit against the search term, and the tooltip has to name this other reference.
        QTest::newRow("artikel ohne punkte: suchbegriff")
            << true << s("{'passgenauigkeit':45}") << 45 << s("warnung") << begriff;
    }
    void passung() {
        QFETCH(bool, mit_artikel);
        QFETCH(QString, json);
        QFETCH(int, fit);
        QFETCH(QString, rolle);
        QFETCH(QString, bezug);
        const marktlauf::Treffer h = hit(json);
        auto d = gefuellt({h}, mit_artikel);
        const QTableWidgetItem* z = d->tabelle->item(0, 2);
        QCOMPARE(z->text(), QString::number(fit) + s(" % · ") + badge(*d, h));
        // The byte array made from the role lives until the end of the full expression, so the
        // pointer into it is valid during the call. It must not be stored in a variable for later
        // use.
        QCOMPARE(z->foreground().color().name(), farbe(*d, rolle.toUtf8().constData()));
        QCOMPARE(z->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY2(z->toolTip().contains(QString::number(fit) + s(" % – ") + t(bezug)), qPrintable(z->toolTip()));
    }

    void passung_berechnet() {
        // Without a stored value the fit is the matcher's, against the search identity when
        // there is one, else the trimmed term; it is not written into the hit.
        const marktlauf::Treffer passend = hit(s("{'titel':'Weihenstephan Frische Vollmilch 3,5 % 1 l'}"));
        const marktlauf::Treffer fremd = hit(s("{'titel':'Gartenschlauch 20 m grün'}"));
        auto d = dialog();
        d->feld_begriff->setText(s("  Vollmilch  "));
        const int gut = d->_passgenauigkeit(*passend);
        const int schlecht = d->_passgenauigkeit(*fremd);
        QVERIFY2(gut > schlecht, qPrintable(QStringLiteral("%1 / %2").arg(gut).arg(schlecht)));
        QVERIFY(gut >= 0 && gut <= 100 && schlecht >= 0);
        // The field still holds "Vollmilch", yet the identity takes precedence, so the ranking of
        // the same two hits turns round.
        d->_such_identitaet = s("Gartenschlauch");
        QVERIFY(d->_passgenauigkeit(*fremd) > d->_passgenauigkeit(*passend));
        d->alle_treffer = {fremd, passend};
        d->_tabelle_fuellen();
        QCOMPARE(d->alle_treffer.front().get(), fremd.get());
        QVERIFY(!passend->contains("passgenauigkeit"));
    }

    // ---- The other cells ------------------------------------------------------------------

    void zellen() {
        // Longer than the 110 characters the title cell shows, so the cut can be seen: 130 go in,
        // 110 are expected.
        const QString lang = QString(130, u'x');
        const marktlauf::Treffer h = hit(QStringLiteral(
            "{'shop':'Laden <b>A</b>','titel':'%1','url':'https://laden.test/p?a=<i>1</i>&b=2',"
            "'quelle_merkmale':'Suchmaschine, Bing','stufe':'prüfen','entscheidung':'bestaetigt',"
            "'gruende':['Marke stimmt <überein>','Menge fehlt'],'passgenauigkeit':80}").arg(lang));
        auto d = gefuellt({h});
        QTableWidgetItem* shop = d->tabelle->item(0, 0);
        QCOMPARE(shop->text(), s("Laden <b>A</b>  ⌕"));
        QCOMPARE(shop->foreground().color().name(), farbe(*d, "warnung"));
        QVERIFY(shop->toolTip().contains(s("Suchmaschine")));
        QCOMPARE(d->tabelle->item(0, 2)->text(), s("80 % · ") + badge(*d, h) + s("  ✓"));
        QCOMPARE(d->tabelle->item(0, 3)->text(), QString(110, u'x'));
        // The address from the page shows literally, not as markup.
        QCOMPARE(d->tabelle->item(0, 3)->toolTip(), theme::fremdtext_tooltip(s("https://laden.test/p?a=<i>1</i>&b=2")));
        QVERIFY(!d->tabelle->item(0, 3)->toolTip().contains(s("<i>")));
        // The cell shows the reasons as plain text, joined by a dot, with their angle brackets
        // unchanged. The tooltip below is rich text, so the same reason has to appear there
        // escaped.
        QCOMPARE(d->tabelle->item(0, 4)->text(), s("Marke stimmt <überein> · Menge fehlt"));
        const QString fit_tip = d->tabelle->item(0, 2)->toolTip();
        QVERIFY2(fit_tip.contains(s("Einstufung: prüfen")), qPrintable(fit_tip));
        QVERIFY(fit_tip.contains(s("• Marke stimmt &lt;überein&gt;")));
        QVERIFY(fit_tip.indexOf(s("Einstufung")) < fit_tip.indexOf(s("• Menge fehlt")));

        // A shop's own hit: no mark, no colour, no tooltip; no reasons give an empty cell.
        const marktlauf::Treffer eigen = hit(s("{'shop':'Laden B','titel':'kurz','passgenauigkeit':80}"));
        // Reuses the filled window on purpose: mark, colour and tooltip of the previous hit in
        // this row must not survive the refill.
        d->alle_treffer = {eigen};
        d->_tabelle_fuellen();
        QCOMPARE(d->tabelle->rowCount(), 1);
        QCOMPARE(d->tabelle->item(0, 0)->text(), s("Laden B"));
        QVERIFY(d->tabelle->item(0, 0)->toolTip().isEmpty());
        // Asks for the raw data because foreground() returns a default brush even when none was
        // set. An invalid value proves that the cell uses the normal text colour.
        QVERIFY(!d->tabelle->item(0, 0)->data(Qt::ForegroundRole).isValid());
        QCOMPARE(d->tabelle->item(0, 4)->text(), QString());
        QVERIFY(!d->tabelle->item(0, 2)->text().endsWith(s("✓")));
        for (int sp = 0; sp < 5; ++sp) QVERIFY(!(d->tabelle->item(0, sp)->flags() & Qt::ItemIsEditable));
    }

    void leere_liste() {
        auto d = gefuellt(hits({s("{'titel':'a'}"), s("{'titel':'b'}")}));
        QCOMPARE(d->tabelle->rowCount(), 2);
        d->alle_treffer.clear();
        d->_tabelle_fuellen();
        QCOMPARE(d->tabelle->rowCount(), 0);
        QCOMPARE(d->tabelle->horizontalHeader()->sectionResizeMode(3), QHeaderView::Stretch);
        QVERIFY(!d->_gewaehlter_treffer());
    }

    // ---- Selection ------------------------------------------------------------------------

    void auswahl_folgt_dem_treffer() {
        const marktlauf::Treffer mittel = hit(s("{'titel':'mittel','punkte':60,'url':'https://a.test/1'}"));
        const marktlauf::Treffer schwach = hit(s("{'titel':'schwach','punkte':30,'url':'https://a.test/2'}"));
        auto d = gefuellt({mittel, schwach}, true);
        // Switched off before the selection, since selecting a row with the preview on makes the
        // web view load the hit's address.
        d->opt_vorschau->setChecked(false);
        d->tabelle->selectRow(0);
        QCOMPARE(d->_gewaehlter_treffer().get(), mittel.get());

        // A better hit arrives during the search and takes row 0: the selection moves along.
        const marktlauf::Treffer besser = hit(s("{'titel':'besser','punkte':95}"));
        d->alle_treffer.push_back(besser);
        d->_tabelle_fuellen();
        QCOMPARE(titel(d->alle_treffer.front()), s("besser"));
        QCOMPARE(d->_gewaehlter_treffer().get(), mittel.get());
        QCOMPARE(d->tabelle->selectionModel()->selectedRows().size(), 1);
        // 95 points put the new hit in row 0 and push the selected one, with 60, down to row 1. A
        // selection kept by row number would now point at the wrong hit, and the actions would
        // work on that one.
        QCOMPARE(d->tabelle->selectionModel()->selectedRows().front().row(), 1);
        QVERIFY(d->btn_uebernehmen->isEnabled());

        // A hit above it leaves the list (as after a rejection): the selection moves up with it.
        std::erase(d->alle_treffer, besser);
        d->_tabelle_fuellen();
        QCOMPARE(d->_gewaehlter_treffer().get(), mittel.get());
        QCOMPARE(d->tabelle->selectionModel()->selectedRows().front().row(), 0);

        // The selected hit leaves the list and another takes its row: nothing stays selected
        // and the actions go off.
        std::erase(d->alle_treffer, mittel);
        d->_tabelle_fuellen();
        QVERIFY(!d->_gewaehlter_treffer());
        QVERIFY(d->tabelle->selectionModel()->selectedRows().isEmpty());
        const Knoepfe k = knoepfe(*d);
        QVERIFY(!k.oeffnen && !k.ablehnen && !k.uebernehmen && !k.neuer_artikel);
    }

    void mehrere_zeilen() {
        auto d = gefuellt(hits({s("{'titel':'a','passgenauigkeit':90}"), s("{'titel':'b','passgenauigkeit':80}"),
                                s("{'titel':'c','passgenauigkeit':70}")}));
        // In this mode selectRow() adds a row instead of replacing the selection. Row 2 is chosen
        // before row 0, so the order of choosing differs from the order on screen.
        d->tabelle->setSelectionMode(QAbstractItemView::MultiSelection);
        d->tabelle->selectRow(2);
        d->tabelle->selectRow(0);
        const QModelIndexList zeilen = d->tabelle->selectionModel()->selectedRows();
        QVERIFY(!zeilen.isEmpty());
        // The order in which the model lists the rows is left open; what must hold is that the
        // window takes the first of that list.
        QCOMPARE(d->_gewaehlter_treffer().get(), d->alle_treffer[std::size_t(zeilen.front().row())].get());
    }

    void knoepfe_data() {
        QTest::addColumn<bool>("mit_artikel");
        QTest::addColumn<QString>("json");  // empty: nothing selected
        // One column for two buttons: opening and rejecting depend on nothing but a selected hit,
        // even one without an address.
        QTest::addColumn<bool>("oeffnen_ablehnen");
        QTest::addColumn<bool>("uebernehmen");
        QTest::addColumn<bool>("neuer_artikel");

        const QString mit_url = s("{'titel':'a','url':'https://laden.test/p'}");
        const QString ohne_url = s("{'titel':'a'}");
        // Taking over needs both an own article and an address, creating a new article just the
        // address. The rows go through the combinations, and an address of blanks counts as none.
        QTest::newRow("artikel, adresse") << true << mit_url << true << true << true;
        QTest::newRow("artikel, ohne adresse") << true << ohne_url << true << false << false;
        QTest::newRow("artikel, leere adresse") << true << s("{'titel':'a','url':'  '}") << true << false << false;
        QTest::newRow("ohne artikel, adresse") << false << mit_url << true << false << true;
        QTest::newRow("ohne artikel, ohne adresse") << false << ohne_url << true << false << false;
        QTest::newRow("nichts gewaehlt") << true << QString() << false << false << false;
    }
    void knoepfe() {
        QFETCH(bool, mit_artikel);
        QFETCH(QString, json);
        QFETCH(bool, oeffnen_ablehnen);
        QFETCH(bool, uebernehmen);
        QFETCH(bool, neuer_artikel);
        // An empty json stands for "nothing selected", but the table still needs a row. It gets a
        // hit with an address, whose selection turns the buttons on before clearSelection() has to
        // turn them off.
        auto d = gefuellt({hit(json.isEmpty() ? s("{'titel':'a','url':'https://laden.test/p'}") : json)},
                          mit_artikel);
        d->opt_vorschau->setChecked(false);
        // Select first so that the "nothing" row really goes from something to nothing.
        d->tabelle->selectRow(0);
        if (json.isEmpty()) d->tabelle->clearSelection();
        const Knoepfe k = knoepfe(*d);
        QCOMPARE(k.oeffnen, oeffnen_ablehnen);
        QCOMPARE(k.ablehnen, oeffnen_ablehnen);
        QCOMPARE(k.uebernehmen, uebernehmen);
        QCOMPARE(k.neuer_artikel, neuer_artikel);
    }

    // ---- Preview --------------------------------------------------------------------------

    void vorschau_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("vorschau_an");
        // Loading and warning are separate expectations because some rows give neither: with the
        // preview off or an empty address the window stays silent.
        QTest::addColumn<bool>("laedt");
        QTest::addColumn<bool>("warnung");

        // Closed local ports: nothing leaves the machine when the view starts loading.
        QTest::newRow("https") << s("https://127.0.0.1:9/produkt/1") << true << true << false;
        QTest::newRow("http, getrimmt") << s("  http://127.0.0.1:9/produkt/2 ") << true << true << false;
        QTest::newRow("vorschau aus") << s("https://127.0.0.1:9/produkt/3") << false << false << false;
        QTest::newRow("javascript") << s("javascript:document.title='x'") << true << false << true;
        QTest::newRow("file") << s("file:///etc/passwd") << true << false << true;
        QTest::newRow("data") << s("data:text/html,<p>x</p>") << true << false << true;
        // An http or https scheme alone is not enough; without a host the address is refused like
        // the foreign schemes above.
        QTest::newRow("ohne host") << s("https:///pfad") << true << false << true;
        QTest::newRow("leer") << QString() << true << false << false;
    }
    void vorschau() {
        QFETCH(QString, adresse);
        QFETCH(bool, vorschau_an);
        QFETCH(bool, laedt);
        QFETCH(bool, warnung);
        // Built directly instead of through hit(): the javascript address contains single quotes,
        // which hit() would turn into double quotes and so break the JSON.
        basis::Json h = basis::Json::object();
        h["titel"] = "a";
        h["url"] = adresse.toStdString();
        auto d = gefuellt({marktlauf::treffer(h)}, true);
        // Has to be set before the row is selected, because the selection is what starts the
        // preview. Status text and requested address are read in between, as the state that the
        // rows without a load or warning must leave unchanged.
        d->opt_vorschau->setChecked(vorschau_an);
        const QString status_vorher = d->status->text();
        // The page names the address it was last asked to load at once.
        const QUrl vorher = d->vorschau->page()->requestedUrl();
        d->tabelle->selectRow(0);
        QCOMPARE(d->_gewaehlter_treffer().get(), d->alle_treffer.front().get());
        if (laedt) QCOMPARE(d->vorschau->page()->requestedUrl(), QUrl(adresse.trimmed()));
        else QCOMPARE(d->vorschau->page()->requestedUrl(), vorher);
        if (warnung)
            QCOMPARE(d->status->text(),
                     t("Die Adresse dieses Treffers ist keine Webadresse (http/https) und wird nicht geöffnet."));
        else
            QCOMPARE(d->status->text(), status_vorher);
        // The actions do not depend on the preview.
        QVERIFY(d->btn_oeffnen->isEnabled());
    }
};

}  // namespace marktvergleich

// Supplies main() with the application object that the widgets need, then runs the private slots.
// The moc include after it is required because the Q_OBJECT class is declared in this source file
// and not in a header.
QTEST_MAIN(marktvergleich::TestMarktvergleichTabelle)
#include "test_marktvergleich_tabelle.moc"
