// The shop set-up wizard with a recording fake market run: the window and its list, the step
// guide, opening a shop, deriving and storing the search address, the set-up by hand,
// skipping and moving on, the trial check with hits, without hits and cancelled by closing,
// and the hand-over to the comparison window. Pages load from the test web only.
#include "shopeinrichtung/assistent.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "haendler/katalog.h"
#include "marktlauf/lauf.h"
#include "marktvergleich/assistent.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using shopeinrichtung::Ableitung;
using shopeinrichtung::EinrichtungsAssistent;
using sprache::t;

namespace {

// The literals carry characters such as "✓", "„" and "ä", so they are read as UTF-8 here and not
// left to an implicit conversion.
QString s(const char* text) { return QString::fromUtf8(text); }

const QString A = QStringLiteral("shop-a.test");
const QString B = QStringLiteral("shop-b.test");
const QString C = QStringLiteral("einrichtung-c.test");

// Stands in for a market run: it does no work and ends only when a test calls beenden() or the
// wizard calls abbrechen(). The options it was built with and the two counters stay readable, so a
// test can see what was asked of it and how often.
class FakeLauf : public marktlauf::Lauf {
public:
    FakeLauf(marktlauf::Laufoptionen o, QObject* eltern) : marktlauf::Lauf(eltern), optionen(std::move(o)) {}
    marktlauf::Laufoptionen optionen;
    int gestartet = 0;
    int abbrueche = 0;
    void starten() override { ++gestartet; }
    // As the real run: its end is reported before abbrechen returns.
    void abbrechen() override {
        ++abbrueche;
        marktlauf::Zusammenfassung z;
        // A cancelled end carries no results, just like the plain empty summary in the row "ohne
        // ergebnisse". This flag alone tells the two apart; without it the wizard would take
        // closing the window for a check without hits.
        z.abgebrochen = true;
        emit fertig(z);
    }
    void beenden(const marktlauf::Zusammenfassung& z) { emit fertig(z); }
};

// Builds the summary of a run over one shop. With `treffer` at 0 it still holds one result, whose
// hit list is empty; that differs from a default Zusammenfassung, which holds no result at all.
// Both cases occur in pruefung_ohne_treffer.
marktlauf::Zusammenfassung summe(int treffer, const QString& zustand = QString(), const QString& grund = QString()) {
    marktlauf::Zusammenfassung z;
    marktlauf::Shopergebnis e;
    for (int i = 0; i < treffer; ++i) e.treffer.push_back(marktlauf::treffer({{"titel", "Milch"}}));
    e.zustand = zustand;
    e.grund = grund;
    z.ergebnisse.push_back(e);
    return z;
}

// The whole text of a step label without its markup.
QString klartext(const QLabel* label) {
    // Parsing the HTML resolves entities as well as tags: "&lt;b&gt;" comes back as "<b>", while a
    // real <b> tag vanishes. begriff_maskiert relies on this difference.
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

}  // namespace

// QtTest runs init() and cleanup() around every test function and every data row, so each starts
// with an empty database, no recorded calls and a fresh fake factory. Wizards are local to the
// test functions and are gone before cleanup() takes away the database they refer to.
class TestShopeinrichtung : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner;
    std::unique_ptr<db::Datenbank> datenbank;
    // Takes the place of the user at message boxes: a test sets the button to press beforehand and
    // reads afterwards which boxes were asked.
    std::unique_ptr<testbib::Antworten> antworten;
    // Guarded pointers, because the runs are children of the wizard and not owned here; an entry
    // turns null when its run is deleted.
    std::vector<QPointer<FakeLauf>> laeufe;
    // The arguments of one call of the set-up by hand. `eltern` is kept only to be compared with
    // the wizard's address.
    struct Handaufruf {
        QString domain;
        QWidget* eltern;
        QString profil;
        std::optional<bool> dunkel;
    };
    QList<Handaufruf> handaufrufe;
    // What the faked set-up dialog reports back: true for saved, false for cancelled.
    bool hand_speichert = true;

    // Builds a wizard with no parent widget, so the returned pointer is its only owner. The
    // default profile is "Zweit" and not the fallback "Standard", so a lost profile would show.
    // The default light mode has to match farbe(), which reads the light palette.
    std::unique_ptr<EinrichtungsAssistent> assistent(const QStringList& domains = {A, B, C},
                                                     const QString& profil = QStringLiteral("Zweit"),
                                                     const QString& begriff = QStringLiteral("milch"),
                                                     std::optional<bool> dunkel = false) {
        auto d = std::make_unique<EinrichtungsAssistent>(*datenbank, domains, nullptr, profil, begriff, dunkel);
        // Replaces the modal set-up dialog, which would otherwise wait for a user. The call is
        // recorded and answered at once with hand_speichert.
        d->einrichten = [this](db::Datenbank&, const QString& domain, QWidget* eltern, const QString& p,
                               std::optional<bool> dk) {
            handaufrufe.append({domain, eltern, p, dk});
            return hand_speichert;
        };
        return d;
    }
    FakeLauf* letzter() { return laeufe.empty() ? nullptr : laeufe.back().data(); }
    // A missing row gives the marker "<keine Zeile>", so a test can tell "nothing was stored" from
    // a row whose search address is empty.
    QString such_url(const QString& domain) {
        const auto satz = datenbank->suchvorlage_holen(domain);
        return satz ? db::als_text(satz->wert(u"such_url")) : s("<keine Zeile>");
    }
    // Loads `adresse` in the wizard's view and waits until the view shows it.
    static bool zeigen(EinrichtungsAssistent& d, const QString& adresse) {
        // setUrl() only starts the load, so the address line is polled until it shows exactly this
        // text. The outcome goes back to the caller, because a QVERIFY in here would leave only
        // this helper and not the test. This direct jump replaces the user's search on the shop's
        // page.
        d.ansicht->setUrl(QUrl(adresse));
        return testbib::warten_bis([&] { return d.adresse->text() == adresse; });
    }
    // Looks the role up in the light palette, so it fits only wizards built with `dunkel` false.
    static QString farbe(const char* rolle) { return theme::farbtext(theme::palette(false), rolle); }
    static QStringList listentexte(const EinrichtungsAssistent& d) {
        QStringList texte;
        for (int i = 0; i < d.shopliste->count(); ++i) texte << d.shopliste->item(i)->text();
        return texte;
    }

private slots:
    void initTestCase() {
        // Registered once for all tests, since the pages never change.
        for (const QString& host : {QStringLiteral("www.shop-a.test"), QStringLiteral("www.shop-b.test"),
                                    QStringLiteral("www.einrichtung-c.test")}) {
            testbib::testweb().handler(host, QStringLiteral("/"), [](const testbib::Anfrage&) {
                return testbib::Antwort::html(QStringLiteral("<h1>Start</h1>"));
            });
            testbib::testweb().handler(host, QStringLiteral("/suche"), [](const testbib::Anfrage&) {
                return testbib::Antwort::html(QStringLiteral("<ul><li>Milch</li></ul>"));
            });
        }
    }
    void init() {
        ordner = std::make_unique<QTemporaryDir>();
        datenbank = std::make_unique<db::Datenbank>(ordner->filePath(s("k.db")));
        antworten = std::make_unique<testbib::Antworten>();
        // Clears guarded pointers of the previous test, so that letzter() and the size checks
        // count only runs of the current one.
        laeufe.clear();
        handaufrufe.clear();
        // von_hand and pruefung_ohne_treffer change this flag, so it has to be put back before
        // each test and each data row.
        hand_speichert = true;
        // From here on pruefen() gets a FakeLauf instead of a real run. The parent is passed on,
        // so the run belongs to the wizard that asked for it.
        marktlauf::fabrik_setzen([this](db::Datenbank&, const marktlauf::Laufoptionen& o, QObject* eltern) {
            auto* l = new FakeLauf(o, eltern);
            laeufe.emplace_back(l);
            return l;
        });
    }
    void cleanup() {
        // A failed check returns from the test function at once, so resets at its end would be
        // skipped; here they run in any case. The factory refers to this object and the reporter
        // in uebernehmen_speicherfehler to a local list, so neither may stay installed.
        marktlauf::fabrik_setzen({});
        basis::fehlermelder_setzen({});
        antworten.reset();
        // The database file lies inside the temporary directory, which is deleted with `ordner`.
        // The database therefore has to be closed first.
        datenbank.reset();
        ordner.reset();
    }

    // --- The window

    void leer() {
        auto d = assistent({});
        QCOMPARE(d->shopliste->count(), 0);
        QCOMPARE(d->shopliste->currentRow(), -1);
        for (const QLabel* schritt : d->schritte) QVERIFY(schritt->text().isEmpty());
        QVERIFY(d->status->text().isEmpty());
        QCOMPARE(d->kasten->title(), t("Für diesen Händler"));
        QVERIFY(d->eingerichtet.isEmpty());
        // Every step but taking the address over does nothing without a retailer.
        d->shop_oeffnen();
        d->pruefen();
        d->ueberspringen();
        d->von_hand();
        QVERIFY(laeufe.empty());
        QVERIFY(handaufrufe.isEmpty());
        // Taking over does answer without a retailer: the blank page is noticed first and gives
        // this message.
        d->suche_uebernehmen();
        QCOMPARE(d->status->text(), t("Es ist noch keine Seite geladen."));
    }

    void vorgaben_data() {
        QTest::addColumn<QString>("profil");
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("profil_erwartet");
        QTest::addColumn<QString>("begriff_erwartet");
        // An empty profile falls back to "Standard". A term of nothing but blanks or tabs falls
        // back to "milch", and otherwise only the ends are trimmed: "  Hafer drink " becomes
        // "Hafer drink" with its inner blank kept.
        QTest::newRow("leeres profil") << "" << "milch" << "Standard" << "milch";
        QTest::newRow("begriff nur blanks") << "Zweit" << "  \t " << "Zweit" << "milch";
        QTest::newRow("begriff mit blanks") << "Zweit" << "  Hafer drink " << "Zweit" << "Hafer drink";
    }
    void vorgaben() {
        QFETCH(QString, profil);
        QFETCH(QString, begriff);
        QFETCH(QString, profil_erwartet);
        QFETCH(QString, begriff_erwartet);
        auto d = assistent({A}, profil, begriff);
        QCOMPARE(d->profil, profil_erwartet);
        QCOMPARE(d->feld_begriff->text(), begriff_erwartet);
    }

    // Without `dunkel` the theme's mode holds; a given one wins over it.
    void dunkelheit() {
        theme::anwenden(qApp, true);
        auto ohne = assistent({A}, s("Zweit"), s("milch"), std::nullopt);
        auto hell = assistent({A}, s("Zweit"), s("milch"), false);
        // Back to light before the first check, because the mode belongs to the whole application
        // and a failing check would leave it dark for later tests. It also shows that the wizard
        // reads the mode when it is built: `ohne` stays dark after the switch.
        theme::anwenden(qApp, false);
        QVERIFY(ohne->dunkel);
        QCOMPARE(ohne->farben, theme::palette(true));
        QVERIFY(!hell->dunkel);
        QCOMPARE(hell->farben, theme::palette(false));
    }

    // The first retailer is current at once; the list shows mark, two blanks and the name.
    void erster_haendler() {
        // Taken from the catalogue, so this retailer has a display name. B is not given one, and
        // the list is expected to show its domain instead.
        const haendler::Haendler bekannt = haendler::als_dicts().front();
        auto d = assistent({bekannt.domain, B});
        QCOMPARE(listentexte(*d), (QStringList{s("○  ") + bekannt.name, s("○  ") + B}));
        QCOMPARE(d->shopliste->currentRow(), 0);
        // The item keeps the bare domain beside the shown text, so code that needs the domain does
        // not have to cut it out of the label.
        QCOMPARE(d->shopliste->currentItem()->data(Qt::UserRole).toString(), bekannt.domain);
        QCOMPARE(d->kasten->title(), t("Für {shop}", {{u"shop", bekannt.name}}));
        QCOMPARE(d->status->text(), t("{shop} ausgewählt. Jetzt „1. Händler öffnen“ drücken.", {{u"shop", bekannt.name}}));
        QCOMPARE(d->_stufe, 1);
        QVERIFY(d->schritte[0]->text().contains(s("▶&nbsp;&nbsp;1. ")));
        QVERIFY(d->schritte[0]->text().contains(farbe("akzent")));
        QVERIFY(klartext(d->schritte[0]).contains(bekannt.name));
        // Pins the start of the label of a step still to come: quiet colour, normal weight and the
        // open circle, in this order.
        QVERIFY(d->schritte[1]->text().startsWith(s("<div style=\"color:") + farbe("schrift_leise") +
                                                  s("; font-weight:400\">○")));
        // Taking over needs step 2 and checking needs step 4, while the other three buttons work
        // from the start.
        QVERIFY(!d->btn_uebernehmen->isEnabled());
        QVERIFY(!d->btn_pruefen->isEnabled());
        QVERIFY(d->btn_oeffnen->isEnabled() && d->btn_hand->isEnabled() && d->btn_ueberspringen->isEnabled());
    }

    // The guide's looks and the two buttons that follow the step.
    void stufen_data() {
        QTest::addColumn<int>("stufe");
        QTest::addColumn<bool>("uebernehmen");
        QTest::addColumn<bool>("pruefen");
        // Step 3 never becomes current in these tests: taking the address over goes from 2
        // straight to 4, which ticks the third guide entry on the way.
        QTest::newRow("1") << 1 << false << false;
        QTest::newRow("2") << 2 << true << false;
        QTest::newRow("4") << 4 << true << true;
    }
    void stufen() {
        QFETCH(int, stufe);
        QFETCH(bool, uebernehmen);
        QFETCH(bool, pruefen);
        auto d = assistent();
        d->_stufe_setzen(stufe);
        QCOMPARE(d->btn_uebernehmen->isEnabled(), uebernehmen);
        QCOMPARE(d->btn_pruefen->isEnabled(), pruefen);
        // Steps are numbered from 1 but stored from 0. For `stufe` 2, entry 1 gets the tick in
        // "gut", entry 2 the arrow in "akzent" and bold type, and entries 3 and 4 the circle in
        // "schrift_leise".
        for (int nummer = 1; nummer <= 4; ++nummer) {
            const QString text = d->schritte[nummer - 1]->text();
            const char* zeichen = nummer < stufe ? "✓" : nummer == stufe ? "▶" : "○";
            const char* rolle = nummer < stufe ? "gut" : nummer == stufe ? "akzent" : "schrift_leise";
            QVERIFY2(text.contains(s(zeichen) + s("&nbsp;&nbsp;") + QString::number(nummer) + s(". ")), qPrintable(text));
            QVERIFY2(text.contains(farbe(rolle)), qPrintable(text));
            QVERIFY(text.contains(nummer == stufe ? s("font-weight:600") : s("font-weight:400")));
        }
    }

    // The rich-text guide shows a typed term as text, never as markup; the status line is
    // plain text.
    void begriff_maskiert() {
        auto d = assistent();
        d->feld_begriff->setText(s("<b>Milch</b> & Co"));
        // Setting the step writes the guide anew with the term now in the field, so the text typed
        // above reaches the labels here.
        d->_stufe_setzen(1);
        QVERIFY(!d->schritte[1]->text().contains(s("<b>")));
        // klartext() parses the label as HTML, so the term comes back whole only if it was
        // escaped. Unescaped, "<b>" would have been swallowed as a tag and the search for it here
        // would fail.
        QVERIFY(klartext(d->schritte[1]).contains(s("„<b>Milch</b> & Co“")));
        QCOMPARE(d->schritte[1]->textFormat(), Qt::RichText);
        QCOMPARE(d->status->textFormat(), Qt::PlainText);
        // An empty field shows "milch" in the guide.
        d->feld_begriff->clear();
        d->_stufe_setzen(1);
        QVERIFY(klartext(d->schritte[1]).contains(s("„milch“")));
    }

    void melden_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("rolle");
        // The kind and the colour role share their name except for "neutral", which takes the
        // accent colour.
        QTest::newRow("neutral") << "neutral" << "akzent";
        QTest::newRow("gut") << "gut" << "gut";
        QTest::newRow("warnung") << "warnung" << "warnung";
        QTest::newRow("fehler") << "fehler" << "fehler";
    }
    void melden() {
        QFETCH(QString, art);
        QFETCH(QString, rolle);
        auto d = assistent();
        d->_melden(s("Hallo <b>"), art);
        QCOMPARE(d->status->text(), s("Hallo <b>"));
        // The kind colours two widgets: the left border of the frame and the text of the label.
        // Both style sheets are compared whole, so any change of their wording shows up here.
        QCOMPARE(d->statusfeld->styleSheet(),
                 s("QFrame[rolle=\"statusfeld\"] { border-left: 4px solid ") + farbe(qPrintable(rolle)) + s("; }"));
        QCOMPARE(d->status->styleSheet(), s("color: ") + farbe(qPrintable(rolle)) + s("; font-weight: 600;"));
    }

    // Refilling keeps the current row and announces it once; without one nothing is chosen.
    void liste_fuellen() {
        auto d = assistent();
        // Chosen before the counter is connected, so this change of row is not counted.
        d->shopliste->setCurrentRow(2);
        int angesagt = 0;
        connect(d->shopliste, &QListWidget::currentRowChanged, d.get(), [&] { ++angesagt; });
        // Writing to `stand` does not touch the list; the marks appear only with the refill below.
        // The states are set in the order B, C, A, yet the rows must stay in the order of the
        // domains.
        d->stand[B] = shopeinrichtung::FERTIG;
        d->stand[C] = shopeinrichtung::GESCHEITERT;
        d->stand[A] = shopeinrichtung::UEBERSPRUNGEN;
        d->_liste_fuellen();
        // Emptying and filling a list can move its current row several times. Only one signal may
        // get out, since each change of row makes the wizard switch retailer, which resets the
        // step and blanks the view.
        QCOMPARE(angesagt, 1);
        QCOMPARE(d->shopliste->currentRow(), 2);
        QCOMPARE(listentexte(*d), (QStringList{s("–  ") + A, s("✓  ") + B, s("!  ") + C}));
        QCOMPARE(d->shopliste->item(1)->foreground().color(), QColor(farbe("gut")));
        QCOMPARE(d->shopliste->item(2)->foreground().color(), QColor(farbe("warnung")));
        QCOMPARE(d->shopliste->item(0)->foreground().color(), QColor(farbe("schrift_leise")));

        d->shopliste->setCurrentRow(-1);
        angesagt = 0;
        d->_liste_fuellen();
        QCOMPARE(angesagt, 0);
        QCOMPARE(d->shopliste->currentRow(), -1);
    }

    // --- The steps

    void shop_oeffnen() {
        auto d = assistent();
        d->feld_begriff->clear();
        d->shop_oeffnen();
        // The step moves on as soon as loading starts; the page itself arrives later, which is why
        // the address is waited for at the end.
        QCOMPARE(d->_stufe, 2);
        QVERIFY(d->btn_uebernehmen->isEnabled());
        QVERIFY(!d->btn_pruefen->isEnabled());
        // The field is empty here, yet the message names "milch": the fallback holds for this text
        // too and not only for the guide.
        QCOMPARE(d->status->text(),
                 t("{shop} wird geladen. Jetzt den Cookie-Hinweis bestätigen und anschließend beim Händler nach "
                   "„{begriff}“ suchen.",
                   {{u"shop", A}, {u"begriff", s("milch")}}));
        QVERIFY(testbib::warten_bis([&] { return d->adresse->text() == s("https://www.shop-a.test/"); }));
    }

    // A stored domain that is more than a host name opens nothing.
    void shop_oeffnen_falsche_domain() {
        auto d = assistent({s("shop-a.test/../x"), s("shop-a.test@b.test")});
        for (int zeile : {0, 1}) {
            d->shopliste->setCurrentRow(zeile);
            d->shop_oeffnen();
            // The refusal comes before the step changes, so the button for taking over stays
            // locked.
            QCOMPARE(d->_stufe, 1);
            QVERIFY(d->status->text().contains(t("ist keine gültige Händleradresse")));
        }
    }

    // Choosing a retailer that is set up shows step 4; the others step 1; each blanks the view.
    void shop_wechseln() {
        auto d = assistent();
        // The state has to be set before the row is chosen, because the step is worked out when
        // the retailer changes.
        d->stand[B] = shopeinrichtung::FERTIG;
        d->shopliste->setCurrentRow(1);
        QCOMPARE(d->_stufe, 4);
        QVERIFY(d->btn_uebernehmen->isEnabled() && d->btn_pruefen->isEnabled());
        QVERIFY(d->schritte[2]->text().contains(s("✓")));
        QVERIFY(testbib::warten_bis([&] { return d->adresse->text() == s("about:blank"); }));
        d->shop_oeffnen();
        QVERIFY(testbib::warten_bis([&] { return d->adresse->text() == s("https://www.shop-b.test/"); }));
        d->shopliste->setCurrentRow(2);
        QCOMPARE(d->_stufe, 1);
        QCOMPARE(d->kasten->title(), t("Für {shop}", {{u"shop", C}}));
        // A real page was shown just before, so this proves the blanking. Without it the page of B
        // would still stand there while C is current, and taking over would meet a page of the
        // wrong retailer.
        QVERIFY(testbib::warten_bis([&] { return d->adresse->text() == s("about:blank"); }));
    }

    // The address pattern: the first form of the term found after the authority, replaced
    // everywhere there; scheme, host and port stay; only the retailer's own pages count.
    void ableiten_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("muster");
        // The kind travels through the table as an int, which QFETCH and QCOMPARE handle and print
        // without further declarations.
        const int muster = int(Ableitung::Art::muster);
        const int fehlt = int(Ableitung::Art::nicht_gefunden);
        const int fremd = int(Ableitung::Art::fremde_adresse);
        QTest::newRow("abfrage") << "https://www.shop-a.test/suche?q=milch&seite=1" << "milch" << A << muster
                                 << "https://www.shop-a.test/suche?q={suche}&seite=1";
        QTest::newRow("pfad") << "https://www.shop-a.test/s/milch/?sort=1" << "milch" << A << muster
                              << "https://www.shop-a.test/s/{suche}/?sort=1";
        QTest::newRow("zweimal") << "https://www.shop-a.test/s?q=milch&text=milch" << "milch" << A << muster
                                 << "https://www.shop-a.test/s?q={suche}&text={suche}";
        // A blank in the term can stand in an address as "+" or as "%20". Both forms are tried, so
        // "Bio Milch" is found in "Bio+Milch" here and in "Bio%20Milch" in the next row.
        QTest::newRow("plus") << "https://www.shop-a.test/s?q=Bio+Milch" << "Bio Milch" << A << muster
                              << "https://www.shop-a.test/s?q={suche}";
        QTest::newRow("prozent20") << "https://www.shop-a.test/s?q=Bio%20Milch" << "Bio Milch" << A << muster
                                   << "https://www.shop-a.test/s?q={suche}";
        // A hyphen is not one of the tried forms, so "bio-milch" does not count as "Bio Milch" and
        // no pattern is made.
        QTest::newRow("bindestrich klein") << "https://www.shop-a.test/bio-milch" << "Bio Milch" << A << fehlt << "";
        // "ä" is the two bytes C3 A4 in UTF-8, so "Käse" stands as "K%C3%A4se" in an encoded
        // address. The next row has the same term unencoded.
        QTest::newRow("kodiert") << "https://www.shop-a.test/s?q=K%C3%A4se" << s("Käse") << A << muster
                                 << "https://www.shop-a.test/s?q={suche}";
        QTest::newRow("roh") << s("https://www.shop-a.test/s?q=Käse") << s("Käse") << A << muster
                             << "https://www.shop-a.test/s?q={suche}";
        QTest::newRow("klein") << "https://www.shop-a.test/s?q=milch" << "Milch" << A << muster
                               << "https://www.shop-a.test/s?q={suche}";
        QTest::newRow("gross") << "https://www.shop-a.test/s?q=MILCH" << "Milch" << A << muster
                               << "https://www.shop-a.test/s?q={suche}";
        QTest::newRow("begriff im host") << "https://www.milchhof.de/suche?q=milch" << "milch" << "milchhof.de"
                                         << muster << "https://www.milchhof.de/suche?q={suche}";
        QTest::newRow("nur im host") << "https://www.milchhof.de/" << "milch" << "milchhof.de" << fehlt << "";
        // The term equals the port. The port belongs to the authority and stays, while the 8080 in
        // the query becomes the placeholder.
        QTest::newRow("port bleibt") << "http://www.shop-a.test:8080/s?q=8080" << "8080" << A << muster
                                     << "http://www.shop-a.test:8080/s?q={suche}";
        // The scheme is recognised in any case but copied as it stood, so the pattern keeps
        // "HTTPS".
        QTest::newRow("schema gross") << "HTTPS://www.shop-a.test/s?q=milch" << "milch" << A << muster
                                      << "HTTPS://www.shop-a.test/s?q={suche}";
        QTest::newRow("unterdomain") << "https://suche.shop-a.test/?q=milch" << "milch" << A << muster
                                     << "https://suche.shop-a.test/?q={suche}";
        QTest::newRow("kein begriff") << "https://www.shop-a.test/s?q=brot" << "milch" << A << fehlt << "";
        // An empty text would be found at every position, so it has to be ruled out and counts as
        // not found.
        QTest::newRow("leerer begriff") << "https://www.shop-a.test/s?q=milch" << "" << A << fehlt << "";
        QTest::newRow("fremder host") << "https://consent.cmp.test/?q=milch" << "milch" << A << fremd << "";
        // Here the retailer's domain is only the front part of the host, which really ends in
        // cmp.test. The end of the host decides, not whether the domain occurs in it.
        QTest::newRow("ähnlicher host") << "https://www.shop-a.test.cmp.test/?q=milch" << "milch" << A << fremd << "";
        QTest::newRow("endet nur gleich") << "https://www.globalshop-a.test/?q=milch" << "milch" << A << fremd << "";
        QTest::newRow("anderes schema") << "file:///www.shop-a.test/?q=milch" << "milch" << A << fremd << "";
    }
    void ableiten() {
        QFETCH(QString, adresse);
        QFETCH(QString, begriff);
        QFETCH(QString, domain);
        QFETCH(int, art);
        QFETCH(QString, muster);
        const Ableitung a = shopeinrichtung::muster_ableiten(adresse, begriff, domain);
        QCOMPARE(int(a.art), art);
        // Compared in the other two cases as well: there the pattern must be empty, so no
        // half-made address can be stored by mistake.
        QCOMPARE(a.muster, muster);
    }

    // Taken over from the shown page: stored as the search address, everything else of the
    // entry kept; step 4.
    void uebernehmen() {
        // A has an entry before the wizard starts, with a name and an old search address. Only the
        // address may change; the name "Alpha" is read back below to show that the rest of the row
        // survived.
        db::Datenbank::Haendlerangaben vorher;
        vorher.name = s("Alpha");
        vorher.such_url = s("https://www.shop-a.test/alt?q={suche}");
        datenbank->haendler_setzen(A, vorher);
        auto d = assistent();
        d->shop_oeffnen();
        QVERIFY(zeigen(*d, s("https://www.shop-a.test/suche?q=milch&seite=1")));
        d->suche_uebernehmen();
        const QString muster = s("https://www.shop-a.test/suche?q={suche}&seite=1");
        QCOMPARE(such_url(A), muster);
        QCOMPARE(db::als_text(datenbank->suchvorlage_holen(A)->wert(u"anzeige_name")), s("Alpha"));
        QCOMPARE(d->_stufe, 4);
        QVERIFY(d->btn_pruefen->isEnabled());
        QCOMPARE(d->status->text(), t("Suchadresse übernommen:\n{muster}\n\nJetzt „3. Prüfen“ drücken.", {{u"muster", muster}}));
        QVERIFY(antworten->gefragt().isEmpty());

        // A new retailer gets an entry of kind "url".
        d->shopliste->setCurrentRow(1);
        d->shop_oeffnen();
        QVERIFY(zeigen(*d, s("https://www.shop-b.test/suche?q=milch")));
        d->suche_uebernehmen();
        QCOMPARE(such_url(B), s("https://www.shop-b.test/suche?q={suche}"));
        QCOMPARE(db::als_text(datenbank->suchvorlage_holen(B)->wert(u"such_art")), s("url"));
    }

    // What stops taking the address over before anything is stored.
    void uebernehmen_abgelehnt_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("leere seite") << "about:blank" << "milch" << t("Es ist noch keine Seite geladen.");
        // Opening a shop and checking fall back to "milch" for an empty field, but taking over
        // does not: the term has to be the one searched for on the page, and a guessed one could
        // mark the wrong part of the address.
        QTest::newRow("leerer begriff") << "https://www.shop-a.test/suche?q=milch" << " "
                                        << t("Bitte oben einen Testbegriff eintragen.");
        QTest::newRow("fremde seite") << "https://www.shop-b.test/suche?q=milch" << "milch"
                                      << t("Die angezeigte Seite gehört nicht zu {shop}:\n{adresse}\n\nVermutlich ist noch "
                                           "eine Zustimmungs- oder Anmeldeseite offen. Bitte unten bei {shop} nach "
                                           "„{begriff}“ suchen und danach erneut „2. Suche übernehmen“ drücken.",
                                           {{u"shop", A},
                                            {u"adresse", s("https://www.shop-b.test/suche?q=milch")},
                                            {u"begriff", s("milch")}});
    }
    void uebernehmen_abgelehnt() {
        QFETCH(QString, adresse);
        QFETCH(QString, begriff);
        QFETCH(QString, meldung);
        auto d = assistent();
        d->shop_oeffnen();
        QVERIFY(zeigen(*d, adresse));
        // Set after the shop was opened, so the blank term is met by the take-over alone.
        d->feld_begriff->setText(begriff);
        d->suche_uebernehmen();
        QCOMPARE(d->status->text(), meldung);
        QCOMPARE(d->status->styleSheet(), s("color: ") + farbe("warnung") + s("; font-weight: 600;"));
        // Still step 2, so the button stays usable and the user can correct the cause and press it
        // again.
        QCOMPARE(d->_stufe, 2);
        QCOMPARE(such_url(A), s("<keine Zeile>"));
        QVERIFY(antworten->gefragt().isEmpty());
    }

    // The term not in the address: the box; "Von Hand einrichten …" goes on by hand, any other
    // answer changes nothing.
    void begriff_nicht_in_adresse_data() {
        QTest::addColumn<int>("antwort");
        QTest::addColumn<int>("von_hand");
        // The answer is the number of the button in the order of box.knoepfe, counted from 0; -1
        // means that the box was closed without a button.
        QTest::newRow("von hand") << 0 << 1;
        QTest::newRow("noch einmal") << 1 << 0;
        QTest::newRow("geschlossen") << -1 << 0;
    }
    void begriff_nicht_in_adresse() {
        QFETCH(int, antwort);
        QFETCH(int, von_hand);
        auto d = assistent();
        d->shop_oeffnen();
        const QString adresse = s("https://www.shop-a.test/suche?q=brot");
        QVERIFY(zeigen(*d, adresse));
        // Has to be set beforehand, since the box is asked and answered within the next call.
        antworten->knopf_nummer(antwort);
        d->suche_uebernehmen();
        QCOMPARE(antworten->gefragt().size(), 1);
        const auto& box = antworten->gefragt().first();
        QCOMPARE(box.titel, t("Suchbegriff steht nicht in der Adresse"));
        QCOMPARE(box.text, t("„{begriff}“ kommt in der Adresse nicht vor.", {{u"begriff", s("milch")}}));
        QVERIFY(box.informativ.startsWith(t("Die Adresse lautet:\n{adresse}\n\n", {{u"adresse", adresse}})));
        QCOMPARE(box.knoepfe, (QStringList{t("Von Hand einrichten …"), t("Noch einmal suchen")}));
        QCOMPARE(box.vorgabe_knopf, -1);
        QCOMPARE(handaufrufe.size(), von_hand);
        QCOMPARE(such_url(A), s("<keine Zeile>"));
        // The faked dialog reports "saved" by default, which leads to step 4. The other answers
        // leave the wizard at step 2, ready for another search.
        QCOMPARE(d->_stufe, von_hand ? 4 : 2);
    }

    // A failing store reaches the slot guard; the step stays where it was.
    void uebernehmen_speicherfehler() {
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString& ort, const QString&) { gemeldet << ort; });
        auto d = assistent();
        d->shop_oeffnen();
        QVERIFY(zeigen(*d, s("https://www.shop-a.test/suche?q=milch")));
        // Dropped only after the page is shown, so everything up to the storing succeeds and the
        // error comes from the write itself.
        datenbank->con.ausfuehren(u"DROP TABLE shop_suche");
        // The click takes the user's way through the guarded slot. The guard hands the error to
        // the reporter under the name of the slot, which is what the next check reads.
        d->btn_uebernehmen->click();
        QCOMPARE(gemeldet, QStringList{s("EinrichtungsAssistent.suche_uebernehmen")});
        QCOMPARE(d->_stufe, 2);
    }

    // By hand: the set-up dialog for the current retailer in the wizard's profile; saved
    // there gives step 4, cancelled changes nothing; the state stays.
    void von_hand_data() {
        QTest::addColumn<bool>("gespeichert");
        QTest::newRow("gespeichert") << true;
        QTest::newRow("abgebrochen") << false;
    }
    void von_hand() {
        QFETCH(bool, gespeichert);
        hand_speichert = gespeichert;
        // Dark is asked for here because the helper's default is light; a lost value would
        // otherwise pass unnoticed.
        auto d = assistent({A, B}, s("Zweit"), s("milch"), true);
        d->shopliste->setCurrentRow(1);
        const QString vorher = d->status->text();
        d->btn_hand->click();
        QCOMPARE(handaufrufe.size(), 1);
        QCOMPARE(handaufrufe[0].domain, B);
        QCOMPARE(handaufrufe[0].eltern, d.get());
        QCOMPARE(handaufrufe[0].profil, s("Zweit"));
        QCOMPARE(handaufrufe[0].dunkel, std::optional<bool>(true));
        QCOMPARE(d->_stufe, gespeichert ? 4 : 1);
        QCOMPARE(d->status->text(), gespeichert ? t("Eingerichtet. Jetzt „3. Prüfen“ drücken.") : vorher);
        // A saved set-up does not make the retailer done. In these tests only a check with hits
        // gives FERTIG.
        QCOMPARE(d->stand.value(B), shopeinrichtung::OFFEN);
    }

    // Skipping marks the retailer and opens the first one still open (a failed one counts).
    void ueberspringen() {
        auto d = assistent();
        // The walk starts at the top: A is done and passed over, B is being skipped, and C has
        // failed, which counts as open. So row 2 comes next.
        d->stand[A] = shopeinrichtung::FERTIG;
        d->eingerichtet = {A};
        d->stand[C] = shopeinrichtung::GESCHEITERT;
        d->shopliste->setCurrentRow(1);
        d->btn_ueberspringen->click();
        QCOMPARE(d->stand.value(B), shopeinrichtung::UEBERSPRUNGEN);
        QCOMPARE(d->shopliste->currentRow(), 2);
        QCOMPARE(d->_stufe, 2);
        QVERIFY(testbib::warten_bis([&] { return d->adresse->text() == s("https://www.einrichtung-c.test/"); }));
        QCOMPARE(listentexte(*d), (QStringList{s("✓  ") + A, s("–  ") + B, s("!  ") + C}));

        // A set-up retailer skipped stays set up; with none open left the wizard says so.
        d->btn_ueberspringen->click();
        d->shopliste->setCurrentRow(0);
        d->btn_ueberspringen->click();
        QCOMPARE(d->stand.value(A), shopeinrichtung::UEBERSPRUNGEN);
        // `stand` holds the latest verdict and may change to skipped, while `eingerichtet`
        // collects what was set up and loses nothing by it.
        QCOMPARE(d->eingerichtet, QStringList{A});
        QCOMPARE(d->shopliste->currentRow(), 0);
        QCOMPARE(d->status->text(), t("Alle Händler abgearbeitet. Mit „Fertig“ schließen – die eingerichteten Händler "
                                      "werden dann direkt durchsucht."));
        QCOMPARE(d->status->styleSheet(), s("color: ") + farbe("gut") + s("; font-weight: 600;"));
    }

    // The walk starts at the top: a failed retailer above wins over an open one below.
    void naechster_offener() {
        auto d = assistent();
        d->stand[A] = shopeinrichtung::GESCHEITERT;
        d->shopliste->setCurrentRow(1);
        d->_naechster_offener();
        // Row 1 is current and open itself, and row 2 below is open too, yet row 0 is chosen: the
        // walk does not start from the current row.
        QCOMPARE(d->shopliste->currentRow(), 0);
        QCOMPARE(d->_stufe, 2);
        QVERIFY(testbib::warten_bis([&] { return d->adresse->text() == s("https://www.shop-a.test/"); }));
    }

    // --- The trial check

    // A check runs the market run for the current retailer alone, with the wizard's profile
    // and term; meanwhile the steps and the list are locked, "Fertig" and the term are not.
    void pruefung_startet() {
        auto d = assistent({A, B}, s("Zweit"), s("milch"));
        d->feld_begriff->clear();
        // Set directly to unlock the button; a click on a disabled button would do nothing.
        d->_stufe_setzen(4);
        d->btn_pruefen->click();
        QCOMPARE(laeufe.size(), size_t(1));
        FakeLauf* lauf = letzter();
        QCOMPARE(lauf->gestartet, 1);
        // As a child of the wizard the run cannot outlive it.
        QCOMPARE(lauf->parent(), d.get());
        QCOMPARE(lauf->optionen.begriff, s("milch"));
        QCOMPARE(lauf->optionen.domains, QStringList{A});
        QCOMPARE(lauf->optionen.warte_ms, 4000);
        QCOMPARE(lauf->optionen.timeout_s, 30);
        QCOMPARE(lauf->optionen.pause_ms, 200);
        QCOMPARE(lauf->optionen.profil, s("Zweit"));
        QVERIFY(lauf->optionen.ueber_suchmaschine);
        QCOMPARE(lauf->optionen.hoechstens_seiten, 3);
        QCOMPARE(d->pruefung.data(), lauf);
        QCOMPARE(d->status->text(), t("Probesuche bei {shop} läuft …", {{u"shop", A}}));
        for (QWidget* w : std::initializer_list<QWidget*>{d->btn_oeffnen, d->btn_uebernehmen, d->btn_pruefen,
                                                          d->btn_hand, d->btn_ueberspringen, d->shopliste})
            QVERIFY(!w->isEnabled());
        // isHidden() and not isVisible(): the window is never shown in this test, so isVisible()
        // would be false for every child whatever its own setting.
        QVERIFY(!d->balken->isHidden());
        QVERIFY(d->btn_fertig->isEnabled() && d->feld_begriff->isEnabled());
        // A second check does not start while one runs.
        d->pruefen();
        // The method is called directly, because the locked button would swallow a click. This
        // shows that pruefen() itself refuses while a run is active.
        QCOMPARE(laeufe.size(), size_t(1));
    }

    // Hits: set up, listed as such, reported; 900 ms later the first open retailer is opened,
    // whatever row the user chose meanwhile.
    void pruefung_gut() {
        // A clock moved by hand, so the 900 ms pass without waiting and can be stopped one
        // millisecond before the end. It is made before the wizard and therefore outlives it.
        basis::TestUhr uhr;
        auto d = assistent();
        d->shop_oeffnen();
        d->_stufe_setzen(4);
        d->pruefen();
        letzter()->beenden(summe(3));
        // The end is handled within beenden(), so the results can be checked at once without an
        // event loop.
        QVERIFY(!d->pruefung);
        QCOMPARE(d->stand.value(A), shopeinrichtung::FERTIG);
        QCOMPARE(d->eingerichtet, QStringList{A});
        QCOMPARE(d->shopliste->item(0)->text(), s("✓  ") + A);
        QCOMPARE(d->_stufe, 4);
        QCOMPARE(d->status->text(), t("{shop} liefert jetzt {zahl} Treffer – eingerichtet.", {{u"shop", A}, {u"zahl", s("3")}}));
        QVERIFY(d->shopliste->isEnabled() && d->btn_oeffnen->isEnabled() && d->balken->isHidden());
        // The user moves to C during the pause. At 899 ms this choice still stands; at 900 ms the
        // wizard goes to B, the first retailer from the top that is still open.
        d->shopliste->setCurrentRow(2);
        uhr.vorspulen(899);
        QCOMPARE(d->shopliste->currentRow(), 2);
        uhr.vorspulen(1);
        QCOMPARE(d->shopliste->currentRow(), 1);
        QCOMPARE(d->_stufe, 2);
        QVERIFY(antworten->gefragt().isEmpty());

        // Set up again with hits: listed once.
        d->shopliste->setCurrentRow(0);
        d->pruefen();
        letzter()->beenden(summe(1));
        // A is current and done already, so a second success must not add it to the list again.
        QCOMPARE(d->eingerichtet, QStringList{A});
    }

    // With nothing open after a success, the wizard says all are done.
    void pruefung_gut_letzter() {
        basis::TestUhr uhr;
        auto d = assistent({A});
        d->_stufe_setzen(4);
        d->pruefen();
        letzter()->beenden(summe(2));
        uhr.vorspulen(900);
        QCOMPARE(d->status->text(), t("Alle Händler abgearbeitet. Mit „Fertig“ schließen – die eingerichteten Händler "
                                      "werden dann direkt durchsucht."));
    }

    // A second check started within the 900 ms keeps its retailer: the step after the first
    // success never moves the list under a running check, nor after it.
    void zweite_pruefung_haelt_zeile() {
        basis::TestUhr uhr;
        auto d = assistent();
        d->_stufe_setzen(4);
        d->pruefen();
        letzter()->beenden(summe(1));
        uhr.vorspulen(300);
        antworten->knopf_nummer(1);  // "Noch einmal versuchen"
        d->pruefen();
        QCOMPARE(laeufe.size(), size_t(2));
        // The first success was at 0 ms, so its step is due at 900. The second check began at 300,
        // and 300 + 600 reaches that moment while it is running: the step must lapse.
        uhr.vorspulen(600);
        QCOMPARE(d->shopliste->currentRow(), 0);
        letzter()->beenden(summe(0));
        QCOMPARE(d->stand.value(A), shopeinrichtung::GESCHEITERT);
        QCOMPARE(d->stand.value(B), shopeinrichtung::OFFEN);
        // Time goes on after the failed check as well, to show that the lapsed step was dropped
        // and not merely put off.
        uhr.vorspulen(1000);
        QCOMPARE(d->shopliste->currentRow(), 0);
    }

    // No hits: failed, explained, and the box decides how to go on.
    void pruefung_ohne_treffer_data() {
        QTest::addColumn<QString>("zustand");
        QTest::addColumn<QString>("grund");
        QTest::addColumn<bool>("ohne_ergebnis");
        QTest::addColumn<int>("antwort");
        QTest::addColumn<QString>("rat");
        QTest::addColumn<int>("stand");
        QTest::addColumn<int>("von_hand");
        QTest::addColumn<int>("zeile");
        // The fallback advice, used when the state is empty or has no advice of its own.
        const QString weiter = t("Es kam weiterhin nichts heraus.");
        const int gescheitert = shopeinrichtung::GESCHEITERT;
        const int uebersprungen = shopeinrichtung::UEBERSPRUNGEN;
        // A summary without any result and, in the next row, one result without hits must be
        // treated alike; reading the first result unchecked would fail here.
        QTest::newRow("ohne ergebnisse") << "" << "" << true << 1 << weiter << gescheitert << 0 << 0;
        QTest::newRow("leeres ergebnis") << "" << "" << false << 1 << weiter << gescheitert << 0 << 0;
        QTest::newRow("zustimmung mit grund")
            << "zustimmung" << "Banner deckt die Liste" << false << 1
            << t("Der Cookie-Hinweis steht noch. Bitte im Fenster unten wirklich auf „Zustimmen“ oder „Alle akzeptieren“ "
                 "klicken – das Kreuz oben rechts genügt bei vielen Händlern nicht.")
            << gescheitert << 0 << 0;
        QTest::newRow("begriff fehlt") << "begriff_fehlt" << "" << false << 1
                                       << t("Der Suchbegriff kommt beim Händler nicht an. Bitte Schritt 2 wiederholen: "
                                            "beim Händler suchen und danach „Suche übernehmen“ drücken.")
                                       << gescheitert << 0 << 0;
        QTest::newRow("leer") << "leer" << "" << false << 1
                              << t("Die Seite blieb leer. Dieser Händler verlangt vermutlich eine Anmeldung.") << gescheitert
                              << 0 << 0;
        QTest::newRow("nicht erkannt") << "nicht_erkannt" << "" << false << 1
                                       << t("Die Trefferliste war nicht zu erkennen. Hier hilft „Suche von Hand "
                                            "einrichten“ – dort lässt sich eine Trefferkarte anklicken.")
                                       << gescheitert << 0 << 0;
        QTest::newRow("nichts passendes") << "nichts_passendes" << "" << false << 1
                                          << t("Es wurden keine eindeutigen Produkt-Treffer erkannt. Falls auf der Seite "
                                               "trotzdem Produkte stehen (z. B. der gesuchte Artikel), richten Sie den "
                                               "Händler am besten „von Hand“ ein und klicken eine Trefferkarte an. Bei "
                                               "manchen Märkten muss teils zuerst ein Markt/eine PLZ gewählt werden; "
                                               "manche Händler zeigen ihr Sortiment erst nach der Anmeldung.")
                                          << gescheitert << 0 << 0;
        // This state has no advice of its own, so the general sentence is used; the reason given
        // by the run is still added to the box.
        QTest::newRow("anderes wort") << "keine_treffer" << "Keine Treffer." << false << 1 << weiter << gescheitert << 0
                                      << 0;
        QTest::newRow("von hand") << "" << "" << false << 0 << weiter << gescheitert << 1 << 0;
        QTest::newRow("überspringen") << "" << "" << false << 2 << weiter << uebersprungen << 0 << 1;
        // Closing this box counts as skipping, so the wizard moves on to row 1. In the box about
        // the missing term the same -1 changes nothing.
        QTest::newRow("escape") << "" << "" << false << -1 << weiter << uebersprungen << 0 << 1;
    }
    void pruefung_ohne_treffer() {
        QFETCH(QString, zustand);
        QFETCH(QString, grund);
        QFETCH(bool, ohne_ergebnis);
        QFETCH(int, antwort);
        QFETCH(QString, rat);
        QFETCH(int, stand);
        QFETCH(int, von_hand);
        QFETCH(int, zeile);
        // In the row "von hand" a saved dialog would lead to step 4 and a new status. Cancelling
        // leaves the state after the failure in place, so the checks below fit that row too.
        hand_speichert = false;
        auto d = assistent();
        d->_stufe_setzen(4);
        d->pruefen();
        // Has to come before beenden(), because the box appears while the end of the run is being
        // handled.
        antworten->knopf_nummer(antwort);
        letzter()->beenden(ohne_ergebnis ? marktlauf::Zusammenfassung{} : summe(0, zustand, grund));
        QCOMPARE(int(d->stand.value(A)), stand);
        QVERIFY(d->eingerichtet.isEmpty());
        QCOMPARE(antworten->gefragt().size(), 1);
        const auto& box = antworten->gefragt().first();
        QCOMPARE(box.titel, t("Noch nicht geschafft"));
        QCOMPARE(box.meldungsart, rueckfrage::Art::information);
        QCOMPARE(box.text, t("Bei {shop} kam noch nichts heraus.", {{u"shop", A}}));
        // A reason from the run follows the advice after an empty line; without one nothing is
        // added, not even the heading for it.
        QCOMPARE(box.informativ,
                 grund.isEmpty() ? rat : rat + s("\n\n") + t("Meldung des Programms: {grund}", {{u"grund", grund}}));
        QCOMPARE(box.knoepfe,
                 (QStringList{t("Von Hand einrichten …"), t("Noch einmal versuchen"), t("Überspringen")}));
        QCOMPARE(box.vorgabe_knopf, 0);
        QCOMPARE(handaufrufe.size(), von_hand);
        QCOMPARE(d->shopliste->currentRow(), zeile);
        // Only for failures that stay on A. After skipping, B has been opened, and the step and
        // the status line belong to B.
        if (stand == shopeinrichtung::GESCHEITERT) {
            QCOMPARE(d->shopliste->item(0)->text(), s("!  ") + A);
            // The status line repeats the advice with the retailer in front but leaves out the
            // reason, which only the box shows.
            QCOMPARE(d->status->text(), A + s(": ") + rat);
            QCOMPARE(d->status->styleSheet(), s("color: ") + farbe("warnung") + s("; font-weight: 600;"));
            // Back at step 1: checking again needs a new address first.
            QCOMPARE(d->_stufe, 1);
            QVERIFY(!d->btn_pruefen->isEnabled());
        }
    }

    // A set-up retailer checked again without hits fails but stays set up.
    void eingerichtet_bleibt() {
        auto d = assistent();
        d->_stufe_setzen(4);
        d->pruefen();
        letzter()->beenden(summe(1));
        d->shopliste->setCurrentRow(0);
        antworten->knopf_nummer(1);
        d->pruefen();
        letzter()->beenden(summe(0));
        // The verdict follows the last check, while the list of set-up retailers keeps A: its
        // earlier success is not taken back.
        QCOMPARE(d->stand.value(A), shopeinrichtung::GESCHEITERT);
        QCOMPARE(d->eingerichtet, QStringList{A});
    }

    // Every way out cancels a running check without judging it: no box, no state change.
    void schliessen_waehrend_pruefung_data() {
        QTest::addColumn<int>("weg");
        QTest::addColumn<int>("ergebnis");
        // "Fertig" accepts the dialog even with a check running; Escape and the window's close
        // button reject it.
        QTest::newRow("fertig") << 0 << int(QDialog::Accepted);
        QTest::newRow("escape") << 1 << int(QDialog::Rejected);
        QTest::newRow("schliessknopf") << 2 << int(QDialog::Rejected);
    }
    void schliessen_waehrend_pruefung() {
        QFETCH(int, weg);
        QFETCH(int, ergebnis);
        auto d = assistent();
        d->show();
        // The window has to be on screen, or the key press and the closing would not act as they
        // do for a user.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        d->shopliste->setCurrentRow(1);
        d->_stufe_setzen(4);
        d->pruefen();
        QPointer<FakeLauf> lauf = letzter();
        // Held by a guarded pointer, so the end of the page can be seen while the wizard object
        // itself still exists.
        QPointer<QWebEnginePage> seite = d->ansicht->page();
        if (weg == 0)
            d->btn_fertig->click();
        else if (weg == 1)
            QTest::keyClick(d.get(), Qt::Key_Escape);
        else
            d->close();
        QCOMPARE(d->result(), ergebnis);
        QVERIFY(d->beendet());
        // Exactly one cancel: the fake reports its end while abbrechen() is still running, and
        // that report must not set off a second one.
        QCOMPARE(lauf->abbrueche, 1);
        QVERIFY(!d->pruefung);
        QVERIFY(antworten->gefragt().isEmpty());
        QCOMPARE(d->stand.value(B), shopeinrichtung::OFFEN);
        QVERIFY(d->eingerichtet.isEmpty());
        // The page is let go with the window.
        QVERIFY(testbib::warten_bis([&] { return seite.isNull(); }));
    }

    // The step after a success does nothing once the window has closed.
    void schliessen_nach_erfolg() {
        basis::TestUhr uhr;
        auto d = assistent();
        d->_stufe_setzen(4);
        d->pruefen();
        letzter()->beenden(summe(1));
        // Kept for comparison: a step that still ran would open B and overwrite this message. The
        // clock then goes 100 ms beyond the 900.
        const QString gemeldet = d->status->text();
        d->accept();
        uhr.vorspulen(1000);
        QCOMPARE(d->shopliste->currentRow(), 0);
        QCOMPARE(d->status->text(), gemeldet);
        QCOMPARE(d->eingerichtet, QStringList{A});
    }

    // "Fertig" while the profile's cookies are being saved: no run starts behind the closed
    // window.
    void schliessen_beim_sichern() {
        auto d = assistent();
        d->_stufe_setzen(4);
        // The timer runs out while pruefen() is still busy saving, as that wait handles events. So
        // the window closes in the middle of the call, and pruefen() has to look again afterwards
        // whether it may still start a run.
        QTimer::singleShot(100, d.get(), [&] { d->accept(); });
        d->pruefen();
        QVERIFY(d->beendet());
        QVERIFY(laeufe.empty());
        QVERIFY(!d->pruefung);
        QVERIFY(antworten->gefragt().isEmpty());
    }

    // Without a market run in this version the check says so and leaves the steps usable.
    void ohne_marktlauf() {
        // Takes back the factory that init() has just set, so there is nothing to create a run
        // with.
        marktlauf::fabrik_setzen({});
        auto d = assistent();
        d->_stufe_setzen(4);
        d->pruefen();
        QVERIFY(!d->pruefung);
        QCOMPARE(antworten->nicht_gebaut().size(), 1);
        // The steps must be usable again at once, since no run exists whose end could unlock them.
        QVERIFY(d->btn_pruefen->isEnabled() && d->shopliste->isEnabled());
        QCOMPARE(d->stand.value(A), shopeinrichtung::OFFEN);
    }

    // --- The hand-over to the comparison window

    void fabrik() {
        shopeinrichtung::installieren();
        QStringList gesehen;
        // The call below blocks until the wizard closes, so the user's part is queued first and
        // runs inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<EinrichtungsAssistent*>(QApplication::activeModalWidget());
            QVERIFY(d);
            // Read while the window is open and copied out, because the caller gets only the
            // result and never the window itself.
            gesehen = d->domains;
            gesehen << d->profil << d->feld_begriff->text();
            // Fills in the outcome directly instead of running a check, as only the hand-over
            // matters here.
            d->eingerichtet = {B};
            d->btn_fertig->click();
        });
        const std::optional<QStringList> ergebnis = marktvergleich::assistent_ausfuehren(
            marktvergleich::Assistentauftrag{*datenbank, {A, B}, nullptr, s("Zweit"), s("hafer"), false, {}});
        // cleanup() resets the factory of the market run but not this one, so it is removed here,
        // before the comparisons that could leave the test early.
        marktvergleich::assistent_fabrik_setzen({});
        QCOMPARE(gesehen, (QStringList{A, B, s("Zweit"), s("hafer")}));
        // The set-up retailers come back, not the ones asked for: B alone, although A and B were
        // passed in.
        QCOMPARE(ergebnis, std::optional<QStringList>(QStringList{B}));
    }
};

KELVARO_WEBTEST_MAIN(TestShopeinrichtung)
#include "test_shopeinrichtung.moc"
