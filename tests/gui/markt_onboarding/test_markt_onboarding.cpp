// The retailer onboarding dialog headless: both modes, the suggestion list over DE, AT, CH and
// another country with present, declined and own retailers, own retailers through the prompt
// service, accepting, skipping, closing, a store that fails, the tour and the opener.
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "basis/fehler.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "haendler/katalog.h"
#include "haendler/markt.h"
#include "markt_onboarding/markt_onboarding.h"
#include "rundgang/tour_knopf.h"
#include "sprache/sprache.h"
#include "theme/farben.h"
#include "theme/tooltip.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using markt_onboarding::MarktOnboarding;
using sprache::t;

namespace {

// The literals hold umlauts and typographic quotes, so they are decoded explicitly as UTF-8. Where
// a test needs "not given" it uses a plain QString() instead, because the data rows are told apart
// with isNull().
QString s(const char* text) { return QString::fromUtf8(text); }

// Keeps the order of the catalogue. Compared with kreuz_domains() it therefore checks the order of
// the rows as well as which retailers are offered.
QStringList domains(const std::vector<haendler::Haendler>& liste) {
    QStringList d;
    for (const haendler::Haendler& h : liste) d << h.domain;
    return d;
}

// Reads the dialog's own list of tick boxes, in its order. Rows of own retailers are not part of
// _kreuze and so never turn up here; zeilen() is the way to see them.
QStringList kreuz_domains(const MarktOnboarding& d) {
    QStringList liste;
    for (const auto& [domain, kreuz] : d._kreuze) liste << domain;
    return liste;
}

// The widgets of the list in row order (the stretch left out).
QList<QWidget*> zeilen(const MarktOnboarding& d) {
    QList<QWidget*> liste;
    // A layout item that is no widget, such as the stretch at the end, answers widget() with null
    // and drops out here.
    for (int i = 0; i < d.liste->count(); ++i)
        if (QWidget* w = d.liste->itemAt(i)->widget()) liste << w;
    return liste;
}

// Null means the domain is not offered, which several tests use as the result they want. Fetch the
// box anew after changing country or area: the dialog rebuilds its rows then, and a pointer from
// before belongs to the old list.
QCheckBox* kreuz_von(const MarktOnboarding& d, const QString& domain) {
    for (const auto& [dom, kreuz] : d._kreuze)
        if (dom == domain) return kreuz;
    return nullptr;
}

// Selects by the code stored with the entry, so it works in whatever language the entries are
// shown. The change signal, and with it the rebuild of the list, comes only if the index really
// changes. A code that is not in the box gives index -1 and clears the selection.
void bereich_waehlen(MarktOnboarding& d, const char* code) {
    d.bereich_wahl->setCurrentIndex(d.bereich_wahl->findData(s(code)));
}
// Same way for the country. "XX" is the code of the entry for another country, which has no
// suggestions.
void land_waehlen(MarktOnboarding& d, const char* code) { d.land_wahl->setCurrentIndex(d.land_wahl->findData(s(code))); }

}  // namespace

// Tests drive the dialog through its public widgets and then compare three things: the rows shown,
// the stored retailers and the stored settings. The fixtures below are rebuilt for each test
// function and each data row, so no test sees entries, settings or queued answers of another. Text
// prompts are answered from a queue that has to be filled before the click that opens them, since
// the click returns only after the prompts are through.
class TestMarktOnboarding : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after the data folder, so that even without cleanup() it is destroyed before the
    // folder goes.
    std::unique_ptr<db::Datenbank> datenbank;
    // Answers for the text prompts, taken in the order they were queued; std::nullopt stands for a
    // cancelled prompt. It also records title, text and preset of each prompt, which eigener()
    // checks.
    std::unique_ptr<testbib::Antworten> antworten;
    // Messages that reached the error reporter in the current test. An empty list is the proof
    // that an action went through without a report.
    QStringList gemeldet;

    // Valid between init() and cleanup() only; outside of them the pointer is null.
    db::Datenbank& db() { return *datenbank; }
    // The default "<fehlt>" tells a setting that was never written from one stored with an empty
    // value.
    QString wert(const char* schluessel) { return db().einstellung(s(schluessel), s("<fehlt>")); }
    // Sorted, so that the order of storing plays no part. A list it is compared with has to be
    // sorted too.
    QStringList tabelle() {
        QStringList d;
        for (const db::Zeile& z : db().haendler_liste()) d << db::als_text(z[u"domain"]);
        d.sort();
        return d;
    }
    // A picture of the whole settings table as "key=value", ordered by key. Taken before and after
    // an action it shows a change under whatever key, also one the test does not know of. Writing
    // the same value again goes unnoticed.
    QStringList einstellungen() {
        QStringList liste;
        for (const db::Zeile& z : db().con.abfrage(u"SELECT schluessel, wert FROM einstellungen ORDER BY schluessel"))
            liste << db::als_text(z[0]) + u'=' + db::als_text(z[1]);
        return liste;
    }
    // Sets name and origin only; the other details keep the defaults of Haendlerangaben. The flag
    // is stored as 1 or 0, the form in which the tests read it back.
    void eintrag(const QString& domain, bool eigen, const QString& name = QString()) {
        db::Datenbank::Haendlerangaben a;
        a.name = name;
        a.eigen = eigen ? 1 : 0;
        db().haendler_setzen(domain, a);
    }
    // The fixture market: two DE food retailers present (one catalogue-made, one made by the
    // user), a DE food retailer declined earlier, an own retailer outside the catalogue, and
    // every AT food retailer present.
    void markt_anlegen() {
        // Counted for DE and food, this fixture gives 2 present retailers: the two of the
        // catalogue. The third entry is own and outside it, so it must not raise the count.
        eintrag(s("rewe.de"), false, s("REWE"));
        eintrag(s("kaufland.de"), true, s("Mein Kaufland"));
        eintrag(s("laden-um-die-ecke.de"), true, s("Laden"));
        for (const haendler::Haendler& h : haendler::vorschlag(s("food"), s("AT"))) eintrag(h.domain, false);
        // The setting is a comma-separated list of domains. The second entry is there to show that
        // earlier refusals which a later choice does not touch are kept.
        db().einstellung_setzen(s("markt_abgelehnt"), s("globus.de,weg.example"));
    }
    void sperre_anlegen() {
        // Makes each insert into the retailer table fail while reading it and writing settings
        // still work. A temporary trigger belongs to the connection that made it, so it has to be
        // created on the connection the dialog is given.
        db().con.ausfuehren(u"CREATE TEMP TRIGGER sperre BEFORE INSERT ON shop_suche BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        // Leaves no transaction open from the set-up, so that a later look at in_transaktion()
        // speaks of the dialog alone.
        db().con.commit();
    }

private slots:
    // Runs before each test function and again before each of its data rows. The folder has to
    // stand before the database is opened.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>();
        antworten = std::make_unique<testbib::Antworten>();
        gemeldet.clear();
        // Reports are collected instead of shown, so a failing store can be checked by the number
        // of messages.
        basis::fehlermelder_setzen([this](const QString&, const QString& meldung) { gemeldet << meldung; });
    }
    void cleanup() {
        // Taken off first: the handler holds this object and writes to gemeldet, and must not stay
        // registered beyond the test. The rest goes in the reverse order of init(), the database
        // before its folder.
        basis::fehlermelder_setzen({});
        antworten.reset();
        datenbank.reset();
        ordner.reset();
    }

    // --- frame ---------------------------------------------------------------------------------

    void rahmen_data() {
        QTest::addColumn<QString>("startland");
        // Whether the dialog is bound to the given country. Free and bound mode differ in height,
        // in the skip button's text and in whether the country can be chosen.
        QTest::addColumn<bool>("fest");
        QTest::addColumn<QString>("land");
        QTest::addColumn<int>("hoehe");
        QTest::addColumn<QString>("knopf");
        QTest::newRow("frei") << QString() << false << s("DE") << 650 << s("Ohne Händler fortfahren");
        QTest::newRow("leer wie frei") << s("") << false << s("DE") << 650 << s("Ohne Händler fortfahren");
        // The code is taken in lower case and carried in upper case: "at" selects "AT".
        QTest::newRow("at fest") << s("at") << true << s("AT") << 560 << s("Schließen");
        // A code that the country box does not hold falls back to DE, but the dialog stays bound:
        // having been given a country decides the mode, not whether it is known.
        QTest::newRow("unbekannt fest auf DE") << s("US") << true << s("DE") << 560 << s("Schließen");
        // "XX" is one of the four entries of the box, so it is kept and does not fall back to DE
        // as "US" does.
        QTest::newRow("anderes Land fest") << s("xx") << true << s("XX") << 560 << s("Schließen");
    }
    void rahmen() {
        QFETCH(QString, startland);
        QFETCH(bool, fest);
        // The third argument is the colour mode; std::nullopt leaves it to the theme applied last.
        MarktOnboarding d(db(), nullptr, std::nullopt, startland);
        d.show();
        QCOMPARE(d.windowTitle(), t("Kelvaro einrichten – Händler"));
        QCOMPARE(d.fester_modus(), fest);
        QTEST(d.land_wahl->currentData().toString(), "land");
        QTEST(d.height(), "hoehe");
        QCOMPARE(d.minimumWidth(), 420);
        QVERIFY(d.windowFlags() & Qt::WindowMinMaxButtonsHint);
        QVERIFY(d.isSizeGripEnabled());
        QCOMPARE(d.land_wahl->count(), 4);
        QCOMPARE(d.land_wahl->itemText(0), t("Deutschland"));
        QCOMPARE(d.land_wahl->itemText(3), t("Anderes Land"));
        // The fixed country is carried, never shown.
        QCOMPARE(d.land_wahl->isEnabled(), !fest);
        // isVisible() is true only inside a shown window, so this check depends on the show()
        // above.
        QCOMPARE(d.land_wahl->isVisible(), !fest);
        QVERIFY(d.bereich_wahl->isVisible() && d.bereich_wahl->isEnabled());
        QFETCH(QString, knopf);
        QCOMPARE(d.btn_skip->text(), t(knopf));
        // The tooltip exists in free mode only, where the button means going on without retailers;
        // as "Schließen" it has none.
        QCOMPARE(d.btn_skip->toolTip().isEmpty(), fest);
        // Comparing the first 20 characters tells the two introductions apart without tying the
        // test to the full wording.
        QCOMPARE(d.einleitung->text().startsWith(t("Angezeigt werden nur passende Händler").left(20)), fest);
        QCOMPARE(d.btn_ok->property("rolle").toString(), s("haupt"));
        // With plain text set, a label shows markup in its text literally. The note can carry a
        // domain that comes from a typed address.
        QCOMPARE(d.hinweis->textFormat(), Qt::PlainText);
        QCOMPARE(d.vorhanden_hinweis->textFormat(), Qt::PlainText);
        QVERIFY(d.btn_tour);
        QCOMPARE(d.btn_tour->text(), s("?"));
        QVERIFY(!d.btn_tour->isHidden());
    }

    // An explicit mode wins over the theme applied last; none follows it.
    void farben() {
        QCOMPARE(MarktOnboarding(db(), nullptr, true).farben, theme::palette(true));
        QCOMPARE(MarktOnboarding(db(), nullptr, false).farben, theme::palette(false));
        // No mode given: the dialog has to match what theme::ist_dunkel() says at this moment.
        QCOMPARE(MarktOnboarding(db()).farben, theme::palette(theme::ist_dunkel()));
        MarktOnboarding dunkel(db(), nullptr, true);
        // The palette must also reach the labels, not just the stored member.
        QVERIFY(dunkel.titel->styleSheet().contains(theme::farbtext(theme::palette(true), "schrift")));
        QVERIFY(dunkel.hinweis->styleSheet().contains(theme::farbtext(theme::palette(true), "warnung")));
    }

    void bereich_aus_einstellung_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("bereich");
        // A null string means that the setting is not written at all; the test body leaves the
        // store untouched for it.
        QTest::newRow("fehlt") << QString() << s("food");
        QTest::newRow("nonfood") << s("nonfood") << s("nonfood");
        // Spaces around the value and its case do not matter: " BEIDES " is read as "beides".
        QTest::newRow("beides gross") << s(" BEIDES ") << s("beides");
        // A stored value that is none of the three areas falls back to food, as a missing one
        // does.
        QTest::newRow("unbekannt") << s("getränke") << s("food");
    }
    void bereich_aus_einstellung() {
        QFETCH(QString, gespeichert);
        if (!gespeichert.isNull()) db().einstellung_setzen(s("markt_bereich"), gespeichert);
        MarktOnboarding d(db());
        QTEST(d.bereich_wahl->currentData().toString(), "bereich");
        QCOMPARE(d.bereich_wahl->count(), 3);
    }

    // --- list ---------------------------------------------------------------------------------

    void liste_frei() {
        markt_anlegen();
        MarktOnboarding d(db());
        // The expected rows are worked out from the catalogue, so the test holds when retailers
        // are added to it. The two present ones are taken out by hand.
        QStringList fehlend = domains(haendler::vorschlag(s("food"), s("DE")));
        fehlend.removeAll(s("rewe.de"));
        fehlend.removeAll(s("kaufland.de"));
        // Declined earlier and not stored: offered like any other.
        QVERIFY(fehlend.contains(s("globus.de")));
        QCOMPARE(kreuz_domains(d), fehlend);
        // Free mode starts with every suggestion ticked; liste_fest_ohne_haken() shows the
        // opposite for a bound country.
        for (const auto& [domain, kreuz] : d._kreuze) QVERIFY2(kreuz->isChecked(), qPrintable(domain));
        QCOMPARE(d._gewaehlt(), fehlend);
        QVERIFY(d.btn_ok->isEnabled() && d.b_alle->isEnabled() && d.b_keine->isEnabled());
        QVERIFY(d.hinweis->isHidden());
        QVERIFY(!d.vorhanden_hinweis->isHidden());
        QCOMPARE(d.vorhanden_hinweis->text(),
                 t("Bereits hinzugefügt: {zahl}. Angezeigt werden nur noch fehlende Händler.", {{u"zahl", s("2")}}));
        // The own retailer outside the catalogue is not listed, not counted.
        QCOMPARE(zeilen(d).size(), fehlend.size());

        QCheckBox* metro = kreuz_von(d, s("metro.de"));
        QVERIFY(metro);
        // A wholesale retailer carries the mark behind its name, set off by three spaces; an
        // ordinary one shows the bare name, as checked below.
        QCOMPARE(metro->text(), s("Metro   (Großhandel)"));
        // The tooltip holds the domain and, where the catalogue has a note, the note on a second
        // line. It goes through fremdtext_tooltip(), so the expected value has to as well.
        QCOMPARE(metro->toolTip(), theme::fremdtext_tooltip(s("metro.de\nPreise erst nach Anmeldung; netto")));
        // Present retailers have no box at all, also when the user made the entry.
        QCOMPARE(kreuz_von(d, s("kaufland.de")), nullptr);
        QCheckBox* globus = kreuz_von(d, s("globus.de"));
        QCOMPARE(globus->text(), s("Globus"));
        QCOMPARE(globus->toolTip(), theme::fremdtext_tooltip(s("globus.de")));

        // With nothing ticked there is nothing to add, so the button goes off; a single tick
        // brings it back.
        d.b_keine->click();
        QVERIFY(d._gewaehlt().isEmpty());
        QVERIFY(!d.btn_ok->isEnabled());
        globus->setChecked(true);
        QVERIFY(d.btn_ok->isEnabled());
        QCOMPARE(d._gewaehlt(), QStringList{s("globus.de")});
        d.b_alle->click();
        QCOMPARE(d._gewaehlt(), fehlend);
    }

    void liste_fest_ohne_haken() {
        markt_anlegen();
        MarktOnboarding d(db(), nullptr, false, s("DE"));
        QVERIFY(!d._kreuze.empty());
        // For a bound country the user picks what to add, so nothing is ticked beforehand and the
        // button starts disabled.
        for (const auto& [domain, kreuz] : d._kreuze) QVERIFY(!kreuz->isChecked());
        QVERIFY(!d.btn_ok->isEnabled());
        kreuz_von(d, s("metro.de"))->setChecked(true);
        QVERIFY(d.btn_ok->isEnabled());
    }

    void wechsel() {
        markt_anlegen();
        MarktOnboarding d(db());
        // Removes one tick before the switch, so that the full selection below can come only from
        // the new list and not from ticks carried over.
        kreuz_von(d, s("metro.de"))->setChecked(false);

        bereich_waehlen(d, "nonfood");
        QStringList nonfood = domains(haendler::vorschlag(s("nonfood"), s("DE")));
        QCOMPARE(kreuz_domains(d), nonfood);
        // The earlier list is gone with its ticks: only boxes of the new list count.
        QCOMPARE(d._gewaehlt(), nonfood);
        // None of the present retailers belongs to this area, so the count would be 0 and the line
        // is left out.
        QVERIFY(d.vorhanden_hinweis->isHidden());
        QCOMPARE(d.liste->count(), nonfood.size() + 1);  // the stretch

        // Two changes, each rebuilding the list: CH with nonfood first, then CH with both areas.
        // Only the final state is compared.
        land_waehlen(d, "CH");
        bereich_waehlen(d, "beides");
        const QStringList ch = domains(haendler::vorschlag(s("beides"), s("CH")));
        // Comparing two empty lists would pass as well; these known entries make sure that the
        // catalogue really has something for CH.
        QVERIFY(ch.contains(s("manor.ch")) && ch.contains(s("migros.ch")) && ch.contains(s("digitec.ch")));
        QCOMPARE(kreuz_domains(d), ch);

        // All of AT's food retailers are present: the empty state, nothing to tick.
        land_waehlen(d, "AT");
        bereich_waehlen(d, "food");
        QVERIFY(d._kreuze.empty());
        const QList<QWidget*> z = zeilen(d);
        // With everything present a single label takes the place of the tick boxes, and no stretch
        // is counted because zeilen() leaves it out.
        QCOMPARE(z.size(), 1);
        auto* leer = qobject_cast<QLabel*>(z.front());
        QVERIFY(leer);
        QVERIFY(leer->text().startsWith(t("Alle empfohlenen Händler dieses Bereichs sind bereits hinzugefügt.").left(30)));
        QCOMPARE(d.vorhanden_hinweis->text(),
                 t("Bereits hinzugefügt: {zahl}. Angezeigt werden nur noch fehlende Händler.",
                   {{u"zahl", QString::number(haendler::vorschlag(s("food"), s("AT")).size())}}));
        QVERIFY(!d.btn_ok->isEnabled() && !d.b_alle->isEnabled() && !d.b_keine->isEnabled());

        // A country without suggestions differs from one where all are present: the note above the
        // list speaks, and the list itself stays empty.
        land_waehlen(d, "XX");
        QVERIFY(d._kreuze.empty());
        QVERIFY(zeilen(d).isEmpty());
        QVERIFY(!d.hinweis->isHidden());
        QVERIFY(d.hinweis->text().startsWith(t("Für dieses Land sind noch keine Händler vorbereitet.").left(30)));
        QVERIFY(d.vorhanden_hinweis->isHidden());
        QVERIFY(!d.btn_ok->isEnabled() && !d.b_alle->isEnabled() && !d.b_keine->isEnabled());
        // Not even the stretch is in the layout here, whereas a filled list has one item more than
        // its boxes.
        QCOMPARE(d.liste->count(), 0);

        // Going back must undo the state of the empty country, the note as well as the missing
        // rows.
        land_waehlen(d, "DE");
        QVERIFY(d.hinweis->isHidden());
        QVERIFY(!d._kreuze.empty());
    }

    // An unreadable retailer table offers everything and says nothing.
    void tabelle_unlesbar() {
        markt_anlegen();
        // Renaming the table makes each query on it fail, as a damaged store would, while the
        // settings stay readable.
        db().con.ausfuehren(u"ALTER TABLE shop_suche RENAME TO shop_suche_weg");
        db().con.commit();
        MarktOnboarding d(db());
        // The two present retailers are among the offers again, since the dialog cannot know of
        // them. That is why nothing is taken out of the expected list here.
        QCOMPARE(kreuz_domains(d), domains(haendler::vorschlag(s("food"), s("DE"))));
        QVERIFY(d.vorhanden_hinweis->isHidden());
        QVERIFY(gemeldet.isEmpty());
        QVERIFY(d._vorhandene.isEmpty());
    }

    // --- own retailer ------------------------------------------------------------------------

    void eigener_data() {
        // Typed into the first prompt; the columns after it give the second answer, what must be
        // stored and which warning must show.
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("name");        // "<abbruch>": the name prompt is cancelled
        QTest::addColumn<QString>("domain");      // empty: nothing stored
        QTest::addColumn<QString>("such_url");
        QTest::addColumn<QString>("gespeichert_name");
        QTest::addColumn<QString>("warnung");
        QTest::addColumn<QString>("name_vorgabe");  // empty: no name prompt
        const QString nicht_lesbar = t("Diese Adresse konnte ich nicht lesen.");
        const QString schema =
            t("Nur Adressen mit http:// oder https:// sind möglich – diese Adresse kann die Suche nicht öffnen.");
        QTest::newRow("Suchadresse") << s(" https://www.mein-laden.example/suche?q={suche} ") << s(" Mein Laden ")
                                     << s("mein-laden.example") << s("https://www.mein-laden.example/suche?q={suche}")
                                     << s("Mein Laden") << QString() << s("mein-laden.example");
        QTest::newRow("ohne Schema ergänzt") << s("mein-laden.example/suche?q={suche}") << s("Laden")
                                             << s("mein-laden.example") << s("https://mein-laden.example/suche?q={suche}")
                                             << s("Laden") << QString() << s("mein-laden.example");
        // Without the placeholder the address cannot search, so no search address is stored. The
        // name offered in the second prompt comes from the catalogue instead of being the domain.
        QTest::newRow("Startseite eines Katalog-Händlers")
            << s("https://www.globus.de") << s("Globus") << s("globus.de") << QString() << s("Globus") << QString()
            << s("Globus");
        // Scheme and host may be in capitals, and the host is cut down to its main domain:
        // Shop.Example.org becomes example.org. A name of spaces only counts as empty and is
        // replaced by the domain.
        QTest::newRow("Name leer") << s("HTTP://Shop.Example.org/") << s("   ") << s("example.org") << QString()
                                   << s("example.org") << QString() << s("example.org");
        // The placeholder counts in lower case only. "{SUCHE}" is not taken for one, so the
        // retailer is stored without a search address.
        QTest::newRow("Platzhalter anders geschrieben")
            << s("https://mein-laden.example/s?q={SUCHE}") << s("X") << s("mein-laden.example") << QString() << s("X")
            << QString() << s("mein-laden.example");
        // This is the preset of the prompt confirmed unchanged: no host, so it ends with the
        // message and without asking for a name.
        QTest::newRow("nur https://") << s("https://") << QString() << QString() << QString() << QString() << nicht_lesbar
                                      << QString();
        // A foreign scheme gets a message of its own, also when the rest would be a usable search
        // address, and ends before the name prompt.
        QTest::newRow("ftp abgelehnt") << s("ftp://mein-laden.example/{suche}") << QString() << QString() << QString()
                                       << QString() << schema << QString();
        QTest::newRow("javascript abgelehnt") << s("javascript:alert(1)") << QString() << QString() << QString()
                                              << QString() << schema << QString();
        // The subdomain is cut off before the comparison with the store, so the shop's search page
        // is recognised as the retailer already there.
        QTest::newRow("vorhanden mit Unterdomain")
            << s("https://shop.rewe.de/p?q={suche}") << QString() << QString() << QString() << QString()
            << t("{domain} ist bereits hinzugefügt.", {{u"domain", s("rewe.de")}}) << QString();
        QTest::newRow("eigener vorhanden") << s("www.laden-um-die-ecke.de") << QString() << QString() << QString()
                                           << QString()
                                           << t("{domain} ist bereits hinzugefügt.", {{u"domain", s("laden-um-die-ecke.de")}})
                                           << QString();
        // Both prompts appear, but cancelling the second one stores nothing and, unlike a refused
        // address, shows no warning.
        QTest::newRow("Name abgebrochen") << s("https://neu.example") << s("<abbruch>") << QString() << QString()
                                          << QString() << QString() << s("neu.example");
    }
    void eigener() {
        QFETCH(QString, adresse);
        QFETCH(QString, name);
        QFETCH(QString, domain);
        QFETCH(QString, such_url);
        QFETCH(QString, gespeichert_name);
        QFETCH(QString, warnung);
        QFETCH(QString, name_vorgabe);
        markt_anlegen();
        // Both pictures are taken before the dialog exists, so something written by merely opening
        // it would show as well.
        const QStringList vorher = tabelle();
        const QStringList einstellungen_vorher = einstellungen();
        MarktOnboarding d(db());
        d.show();
        // Only the length of the line is kept, enough to see further down that the count in it has
        // not changed.
        const int gezaehlt_vorher = d.vorhanden_hinweis->text().size();
        antworten->text(adresse);
        // A null name queues no second answer, because these rows must be refused before the name
        // is asked for.
        if (name == s("<abbruch>"))
            antworten->text(std::nullopt);
        else if (!name.isNull())
            antworten->text(name);
        d.b_eigen->click();

        QVERIFY(gemeldet.isEmpty());
        QCOMPARE(antworten->unbeantwortet(), 0);
        const auto& gefragt = antworten->gefragt();
        QCOMPARE(gefragt.front().titel, t("Eigener Händler"));
        QCOMPARE(gefragt.front().vorgabe, s("https://"));
        QVERIFY(gefragt.front().text.contains(s("{suche}")));
        // One prompt if the address is refused, two as soon as it is accepted.
        QCOMPARE(gefragt.size(), name_vorgabe.isEmpty() ? 1 : 2);
        if (!name_vorgabe.isEmpty()) {
            QCOMPARE(gefragt[1].titel, t("Name"));
            QCOMPARE(gefragt[1].text, t("Wie soll er heißen?"));
            QCOMPARE(gefragt[1].vorgabe, name_vorgabe);
        }
        // Holds for all rows: adding an own retailer, successful or not, writes no setting. Those
        // are written on accepting or skipping.
        QCOMPARE(einstellungen(), einstellungen_vorher);

        if (domain.isEmpty()) {
            QCOMPARE(tabelle(), vorher);
            QVERIFY(d._eigene.empty());
            QVERIFY(!d.uebernommen);
            // Cancelling and a refused address both leave the store alone; the visible note is
            // what tells them apart.
            QCOMPARE(d.hinweis->isHidden(), warnung.isEmpty());
            if (!warnung.isEmpty()) QCOMPARE(d.hinweis->text(), warnung);
            return;
        }
        QStringList erwartet = vorher;
        erwartet << domain;
        erwartet.sort();
        QCOMPARE(tabelle(), erwartet);
        // Can be dereferenced because the table comparison above has passed: QCOMPARE leaves the
        // function when it fails.
        const db::Zeile z = *db().suchvorlage_holen(domain);
        QCOMPARE(db::als_text(z[u"such_url"]), such_url);
        QCOMPARE(db::als_text(z[u"such_art"]), s("url"));
        QCOMPARE(db::als_text(z[u"anzeige_name"]), gespeichert_name);
        // An own retailer is marked as own, takes part in the comparison from the start and is not
        // wholesale.
        QCOMPARE(db::als_ganz(z[u"eigen"]), 1);
        QCOMPARE(db::als_ganz(z[u"im_vergleich"]), 1);
        QCOMPARE(db::als_ganz(z[u"gross"]), 0);
        QVERIFY(d.uebernommen);
        QCOMPARE(int(d._eigene.size()), 1);
        QCOMPARE(d._eigene.front().domain, domain);
        QCOMPARE(d._eigene.front().name, gespeichert_name);
        QVERIFY(d._vorhandene.contains(domain));
        // The own row must not be in _kreuze, or accepting would treat it as one more suggestion
        // to store.
        QVERIFY(!kreuz_von(d, domain));
        QVERIFY(d.hinweis->isHidden());

        // The own retailer stands below the suggestions, ticked and fixed.
        const QList<QWidget*> z_liste = zeilen(d);
        auto* eigen = qobject_cast<QCheckBox*>(z_liste.back());
        QVERIFY(eigen);
        QCOMPARE(eigen->text(), gespeichert_name + s("   ") + t("(eigener Händler)"));
        QVERIFY(eigen->isChecked() && !eigen->isEnabled());
        QVERIFY(eigen->toolTip().contains(domain));
        // A catalogue retailer of this area now counts as added.
        if (domain == s("globus.de")) {
            // Two were present from the fixture; the catalogue retailer just added makes it 3,
            // although it was entered as an own one.
            QCOMPARE(d.vorhanden_hinweis->text(),
                     t("Bereits hinzugefügt: {zahl}. Angezeigt werden nur noch fehlende Händler.", {{u"zahl", s("3")}}));
        } else {
            QCOMPARE(d.vorhanden_hinweis->text().size(), gezaehlt_vorher);
        }
    }

    void eigener_zweimal_und_bleibt() {
        // A bound country on an empty store, so the table afterwards holds exactly what this test
        // adds.
        MarktOnboarding d(db(), nullptr, std::nullopt, s("DE"));
        antworten->text(s("https://www.bh.example/s?q={suche}"));
        antworten->text(s("B&H"));
        d.b_eigen->click();
        QCOMPARE(tabelle(), QStringList{s("bh.example")});
        antworten->text(s("bh.example"));
        d.b_eigen->click();
        QCOMPARE(d.hinweis->text(), t("{domain} ist bereits hinzugefügt.", {{u"domain", s("bh.example")}}));
        QCOMPARE(int(d._eigene.size()), 1);
        // The ampersand of a name stays visible (no mnemonic).
        auto* eigen = qobject_cast<QCheckBox*>(zeilen(d).back());
        QCOMPARE(eigen->text(), s("B&&H   ") + t("(eigener Händler)"));

        // Under every country and area the own retailer stays listed.
        bereich_waehlen(d, "nonfood");
        QCOMPARE(qobject_cast<QCheckBox*>(zeilen(d).back())->text(), eigen->text());
        // Nothing is ticked, and in this bound mode the own retailer does not enable the button by
        // itself. In the free mode of anderes_land_mit_eigenem() it does.
        QVERIFY(!d.btn_ok->isEnabled());

        // "Schließen" in fixed mode: the entry stays, no setting written, the change reported.
        const QStringList vorher = einstellungen();
        // Shown here so that the later check for a closed window means something.
        d.show();
        d.btn_skip->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.isVisible());
        // The result is "rejected" although a retailer was added. Whether something changed has to
        // be read from uebernommen, not from the dialog's result.
        QVERIFY(d.uebernommen);
        QCOMPARE(einstellungen(), vorher);
        QCOMPARE(tabelle(), QStringList{s("bh.example")});
    }

    // A stored own retailer is seen at once: its row is scrolled into view below a long list
    // of suggestions, and a line names it; a refused address takes the line away again.
    void eigener_gleich_sichtbar_data() {
        QTest::addColumn<QString>("land");
        QTest::addColumn<bool>("lange_liste");
        QTest::newRow("unter vielen Vorschlägen") << s("DE") << true;
        QTest::newRow("Land ohne Vorschläge") << s("XX") << false;
    }
    void eigener_gleich_sichtbar() {
        QFETCH(QString, land);
        QFETCH(bool, lange_liste);
        MarktOnboarding d(db());
        d.land_wahl->setCurrentIndex(d.land_wahl->findData(land));
        // As tall as it opens over the main window on a 768-pixel screen.
        d.resize(620, 520);
        d.show();
        // Rows have their final place only in a window that is really shown, and the visible
        // region is measured below.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.bestaetigung->isHidden());
        antworten->text(s("https://www.dorfladen.example/suche?q={suche}"));
        // The ampersand separates two ways of showing a name: the confirmation prints it once,
        // while a tick box needs it doubled to show it.
        antworten->text(s("Dorfladen & Co"));
        d.b_eigen->click();
        QVERIFY(gemeldet.isEmpty());
        QVERIFY(!d.bestaetigung->isHidden());
        QCOMPARE(d.bestaetigung->text(), t("„{name}“ wurde als eigener Händler hinzugefügt.", {{u"name", s("Dorfladen & Co")}}));
        QCOMPARE(d.bestaetigung->textFormat(), Qt::PlainText);
        auto* eigen = qobject_cast<QCheckBox*>(zeilen(d).back());
        QVERIFY(eigen);
        QCOMPARE(eigen->text(), s("Dorfladen && Co   ") + t("(eigener Händler)"));
        // The whole row inside the list's visible part, once the list is laid out.
        QTRY_VERIFY(eigen->isVisible() && eigen->visibleRegion().boundingRect() == eigen->rect());
        // A list that is longer than its view, so that the row had to be brought there.
        QCOMPARE(d.rollbereich->verticalScrollBar()->maximum() > 0, lange_liste);
        // The view starts at the top, so a value above 0 proves that it was moved down to the new
        // row.
        if (lange_liste) QVERIFY(d.rollbereich->verticalScrollBar()->value() > 0);

        // Refused because of its scheme, so one answer is enough. The confirmation of the earlier
        // success must not stand beside the warning.
        antworten->text(s("ftp://anders.example/"));
        d.b_eigen->click();
        QVERIFY(d.bestaetigung->isHidden());
        QVERIFY(!d.hinweis->isHidden());
    }

    // In English every text of the dialog and of adding an own retailer is translated, the
    // wholesale mark of a suggestion and the confirmation among them.
    void englisch() {
        // Chosen before the dialog is built, since its texts are fetched during construction. The
        // inner block destroys the dialog before the language goes back.
        sprache::waehlen(s("en"));
        {
            MarktOnboarding d(db());
            d.show();
            antworten->text(s("https://www.dorfladen.example/"));
            antworten->text(s("Village shop"));
            d.b_eigen->click();
            QCOMPARE(kreuz_von(d, s("metro.de"))->text(), s("Metro   (wholesale)"));
            QCOMPARE(d.bestaetigung->text(), s("“Village shop” was added as an own retailer."));
            QVERIFY2(d.btn_skip->toolTip().contains(s("on the “Retailer” tab through “Add retailers”")),
                     qPrintable(d.btn_skip->toolTip()));
            // The comparisons above cover a few texts only; this list stands for all the others
            // that were asked for.
            QCOMPARE(sprache::fehlende(), QStringList());
        }
        sprache::waehlen(s("de"));
    }

    // --- accepting, skipping, closing ------------------------------------------------------------

    void uebernehmen() {
        markt_anlegen();
        MarktOnboarding d(db());
        d.show();
        // Refusals before: the two entries of the fixture. One of them is ticked here and drops
        // out, two new ones are unticked and come in, so three must be stored in the end, in
        // sorted order.
        kreuz_von(d, s("hit.de"))->setChecked(false);
        kreuz_von(d, s("tegut.com"))->setChecked(false);
        QVERIFY(kreuz_von(d, s("globus.de"))->isChecked());
        d.btn_ok->click();
        QVERIFY(gemeldet.isEmpty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(d.uebernommen);

        QCOMPARE(wert("markt_land"), s("DE"));
        QCOMPARE(wert("markt_bereich"), s("food"));
        QCOMPARE(wert("markt_onboarding"), s("1"));
        QVERIFY(haendler::land_eingerichtet(db(), s("DE")));
        // Unticked now are declined; the one ticked again is no longer; present stay undeclined.
        QCOMPARE(wert("markt_abgelehnt"), s("hit.de,tegut.com,weg.example"));

        // The table must hold the whole DE list except the two unticked, then the untouched AT
        // entries and the own retailer. The lists are simply joined, so a domain standing in both
        // would be expected twice.
        QStringList erwartet = domains(haendler::vorschlag(s("food"), s("DE")));
        erwartet.removeAll(s("hit.de"));
        erwartet.removeAll(s("tegut.com"));
        for (const haendler::Haendler& h : haendler::vorschlag(s("food"), s("AT"))) erwartet << h.domain;
        erwartet << s("laden-um-die-ecke.de");
        erwartet.sort();
        QCOMPARE(tabelle(), erwartet);
        const db::Zeile metro = *db().suchvorlage_holen(s("metro.de"));
        QCOMPARE(db::als_text(metro[u"anzeige_name"]), s("Metro"));
        // The search address is taken over from the catalogue, and with it the wholesale flag;
        // eigen stays 0, in contrast to an entry made through the prompts.
        QCOMPARE(db::als_text(metro[u"such_url"]), haendler::nach_domain(s("metro.de"))->such_url);
        QCOMPARE(db::als_ganz(metro[u"gross"]), 1);
        QCOMPARE(db::als_ganz(metro[u"eigen"]), 0);
        QCOMPARE(db::als_ganz(metro[u"im_vergleich"]), 1);
        // A present own entry is left as it was.
        const db::Zeile kaufland = *db().suchvorlage_holen(s("kaufland.de"));
        QCOMPARE(db::als_text(kaufland[u"anzeige_name"]), s("Mein Kaufland"));
        QCOMPARE(db::als_ganz(kaufland[u"eigen"]), 1);
    }

    void anderes_land_mit_eigenem() {
        markt_anlegen();
        MarktOnboarding d(db());
        // Starts with the full, ticked DE list and leaves it; nothing of it may be stored at the
        // end.
        land_waehlen(d, "XX");
        QVERIFY(!d.btn_ok->isEnabled());
        antworten->text(s("https://www.dorfladen.example/"));
        antworten->text(s("Dorfladen"));
        d.b_eigen->click();
        // One own retailer is enough to finish here, although the country has no suggestions to
        // tick.
        QVERIFY(d.btn_ok->isEnabled());
        QVERIFY(!d.hinweis->isHidden());  // the country's note is back after the rebuild
        d.btn_ok->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(wert("markt_land"), s("XX"));
        // No suggestion was on show, so none was decided on, and the earlier refusals stay exactly
        // as they were.
        QCOMPARE(wert("markt_abgelehnt"), s("globus.de,weg.example"));
        QCOMPARE(wert("markt_laender_eingerichtet"), s("XX"));
        QVERIFY(tabelle().contains(s("dorfladen.example")));
        QVERIFY(!tabelle().contains(s("metro.de")));
    }

    void ueberspringen() {
        markt_anlegen();
        const QStringList vorher = tabelle();
        MarktOnboarding d(db());
        d.show();
        land_waehlen(d, "CH");
        bereich_waehlen(d, "nonfood");
        // The whole CH list is still ticked at this moment. Skipping ignores the ticks and puts
        // all of it on the list of refusals.
        d.btn_skip->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.uebernommen);
        QCOMPARE(tabelle(), vorher);
        QCOMPARE(wert("markt_land"), s("CH"));
        QCOMPARE(wert("markt_bereich"), s("nonfood"));
        QCOMPARE(wert("markt_onboarding"), s("1"));
        QCOMPARE(wert("markt_laender_eingerichtet"), s("CH"));
        // A set, since only membership counts: the two earlier refusals have to be there along
        // with the skipped suggestions.
        QSet<QString> abgelehnt{s("globus.de"), s("weg.example")};
        for (const haendler::Haendler& h : haendler::vorschlag(s("nonfood"), s("CH"))) abgelehnt.insert(h.domain);
        QCOMPARE(haendler::_abgelehnte(db()), abgelehnt);
    }

    // Skipping in free mode declines also what is present already.
    void ueberspringen_alles_vorhanden() {
        markt_anlegen();
        MarktOnboarding d(db());
        land_waehlen(d, "AT");
        // Everything is present, so no box exists. Skipping therefore cannot go by the rows shown;
        // it has to use the full suggestion list.
        QVERIFY(!d.btn_ok->isEnabled());
        d.btn_skip->click();
        for (const haendler::Haendler& h : haendler::vorschlag(s("food"), s("AT")))
            QVERIFY(haendler::_abgelehnte(db()).contains(h.domain));
    }

    void schliessen_zeichnet_nichts_auf() {
        markt_anlegen();
        const QStringList vorher = einstellungen();
        MarktOnboarding d(db());
        d.show();
        // Ends with the same result as the skip button, but must not record a decision: neither
        // country, area nor refusals.
        d.reject();  // the window's close button and Escape end here
        QCOMPARE(einstellungen(), vorher);
        QVERIFY(!d.uebernommen);
        // Still unwritten, in contrast to "1" after accepting or skipping.
        QCOMPARE(wert("markt_onboarding"), s("<fehlt>"));
    }

    // A store that refuses new entries leaves nothing behind and the dialog open.
    void speichern_scheitert() {
        markt_anlegen();
        // Has to come after the fixture, whose own inserts would fail otherwise.
        sperre_anlegen();
        const QStringList vorher = tabelle();
        const QStringList einstellungen_vorher = einstellungen();
        MarktOnboarding d(db());
        d.show();

        antworten->text(s("https://neu.example/s?q={suche}"));
        antworten->text(s("Neu"));
        d.b_eigen->click();
        // One report for one failed attempt, and the own retailer is neither listed nor counted as
        // a change.
        QCOMPARE(gemeldet.size(), 1);
        QVERIFY(d.isVisible());
        QVERIFY(d._eigene.empty());
        QVERIFY(!d.uebernommen);
        QCOMPARE(tabelle(), vorher);

        // All suggestions are ticked, so this tries to insert. The failure has to take back the
        // settings too, which is why both pictures are compared afterwards.
        d.btn_ok->click();
        QCOMPARE(gemeldet.size(), 2);
        QVERIFY(d.isVisible());
        QVERIFY(!d.uebernommen);
        QCOMPARE(tabelle(), vorher);
        QCOMPARE(einstellungen(), einstellungen_vorher);
        // A transaction left open would swallow or block what is written next, such as the skip
        // below.
        QVERIFY(!db().con.in_transaktion());

        d.btn_skip->click();  // skipping stores no entry: it goes through
        QCOMPARE(gemeldet.size(), 2);
        QCOMPARE(wert("markt_onboarding"), s("1"));
        QVERIFY(!d.isVisible());
    }

    // --- tour and opener -----------------------------------------------------------------------

    void tour() {
        MarktOnboarding d(db());
        d.show();
        const auto schritte = d._tour_schritte();
        QCOMPARE(int(schritte.size()), 5);
        const QStringList titel{t("Land"), t("Bereich"), t("Empfohlene Händler"), t("Eigener Händler"), t("Hinzufügen")};
        // Same order as the titles; each step points at the widget it explains. The third one
        // points at the holder of the list, not at single rows, which change with country and
        // area.
        const QList<QWidget*> ziele{d.land_wahl, d.bereich_wahl, d._halt, d.b_eigen, d.btn_ok};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(schritte[i].titel, titel[i]);
            QVERIFY(!schritte[i].text.isEmpty());
            QCOMPARE(schritte[i].ziel(), ziele[i]);
        }
        const QStringList vorher = einstellungen();
        d.btn_tour->click();
        // The running tour is found through a property of the dialog, which also serves to see
        // whether one is running.
        auto* tour = qobject_cast<rundgang::Rundgang*>(d.property(rundgang::TOUR_EIGENSCHAFT).value<QObject*>());
        QVERIFY(tour);
        QCOMPARE(tour->anzahl(), 5);
        d.btn_tour->click();
        // A second click while the tour runs must not start another: the property still names the
        // same object.
        QCOMPARE(d.property(rundgang::TOUR_EIGENSCHAFT).value<QObject*>(), tour);
        tour->beenden();
        QVERIFY(!d.property(rundgang::TOUR_EIGENSCHAFT).value<QObject*>());
        // Going through the tour and ending it leaves no trace in the settings.
        QCOMPARE(einstellungen(), vorher);

        db().einstellung_setzen(s("hilfe_knoepfe"), s("0"));
        // A second dialog is needed to see the setting: it is built after the help buttons were
        // turned off.
        MarktOnboarding ohne(db());
        QVERIFY(ohne.btn_tour->isHidden());
    }

    // In fixed mode the country has no visible target: the first step lights nothing up,
    // and the tour still has its five steps.
    void tour_fest() {
        MarktOnboarding d(db(), nullptr, std::nullopt, s("AT"));
        d.show();
        d.btn_tour->click();
        auto* tour = qobject_cast<rundgang::Rundgang*>(d.property(rundgang::TOUR_EIGENSCHAFT).value<QObject*>());
        QVERIFY(tour);
        QCOMPARE(tour->anzahl(), 5);
        QCOMPARE(tour->schritt(), 0);
        // An empty hole is the sign that nothing is lit up. The next step points at the area box,
        // which is visible in this mode too.
        QVERIFY(tour->loch().isEmpty());
        tour->weiter();
        QVERIFY(!tour->loch().isEmpty());
        tour->beenden();
    }

    void oeffnen() {
        bool gefunden = false;
        // oeffnen() returns only after the dialog is closed, so the click is queued beforehand and
        // runs inside the dialog's event loop. The captured local outlives it for the same reason.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<MarktOnboarding*>(QApplication::activeModalWidget());
            gefunden = d && d->fester_modus();
            if (d) d->btn_skip->click();
        });
        // The country given here makes the dialog bound. It is closed without adding anything, so
        // the call answers false.
        QVERIFY(!markt_onboarding::oeffnen(nullptr, db(), s("DE")));
        QVERIFY(gefunden);

        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<MarktOnboarding*>(QApplication::activeModalWidget());
            if (d) d->btn_ok->click();
        });
        // Without a country the dialog is free and the store is empty, so every suggestion is
        // ticked and accepting adds them: the call answers true.
        QVERIFY(markt_onboarding::oeffnen(nullptr, db()));
        QCOMPARE(wert("markt_onboarding"), s("1"));
    }
};

// Creates the QApplication the widgets need and runs the test slots. The moc include after it
// belongs to a class with Q_OBJECT that is defined in a source file.
QTEST_MAIN(TestMarktOnboarding)
#include "test_markt_onboarding.moc"
