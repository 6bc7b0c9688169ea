// The market comparison window as it is built: its frame and first state, the layout, the
// retailer boxes with area and search options, the loading screen, the status lines and the
// message line.
#include "marktsuche/marktsuche_dialog.h"

#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/webtest.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "mainwindow/hauptfenster.h"
#include "sprache/sprache.h"
#include "theme/farben.h"
#include "theme/tooltip.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QTimer>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace marktsuche {

// Qt Test calls init() and cleanup() around every test function and every data row, so each row
// starts with a new folder, database and retailer set, and a setting written by one row can't
// reach the next. Except in start_begriff_oeffnet_fenster() and farben_ohne_modus(), the windows
// come from dialog(); the checks then read the window's own members and compare them with what the
// database holds.
class TestWebMarktsucheDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // The database file lies in the folder that ordner hands out, so this member is declared after
    // it and goes before it, both in cleanup() and when the object is destroyed.
    std::unique_ptr<db::Datenbank> datenbank;
    std::unique_ptr<testbib::Antworten> antworten;

    static QString s(const char* text) { return QString::fromUtf8(text); }

    // An empty such_url is left unset in the record instead of being passed on as an empty text.
    // The two flags go in as numbers, 1 for yes and 0 for no.
    void haendler(const QString& domain, const QString& name, const QString& such_url, bool eigen, int im_vergleich) {
        db::Datenbank::Haendlerangaben a;
        a.name = name;
        if (!such_url.isEmpty()) a.such_url = such_url;
        a.eigen = eigen ? 1 : 0;
        a.im_vergleich = im_vergleich;
        datenbank->haendler_setzen(domain, a);
    }
    db::Zeile artikel(const QString& bezeichnung, const QString& url, const QString& profil = s("Standard")) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("100");
        neu.bezeichnung = s("x");
        neu.url = url;
        const qint64 id = datenbank->artikel_anlegen(neu);
        // Stored as they come, without the store's clean-up.
        datenbank->con.ausfuehren(u"UPDATE artikel SET bezeichnung = ?, browserprofil = ? WHERE id = ?",
                                  {bezeichnung, profil, id});
        datenbank->con.commit();
        return *datenbank->artikel(id);
    }
    // The window has no parent, so the returned pointer is its only owner. Tests keep it in a
    // local variable, which ends before cleanup() drops the database the window was built on.
    std::unique_ptr<MarktSucheDialog> dialog(std::optional<db::Zeile> a = std::nullopt, const QString& begriff = {}) {
        return std::make_unique<MarktSucheDialog>(*datenbank, nullptr, std::move(a), false, MarktSucheDialog::Beschriftung{},
                                                  begriff);
    }
    // Keeps the order of the boxes, so a comparison with a list checks sorting as well as
    // membership.
    static QStringList domains(const MarktSucheDialog& d) {
        QStringList l;
        for (const auto& [domain, kreuz] : d.kreuze) l << domain;
        return l;
    }
    // Gives nullptr for a domain without a box, and the callers use the result at once: ask only
    // for retailers that are shown. Ask again after a rebuild instead of keeping the pointer.
    static QCheckBox* kreuz(const MarktSucheDialog& d, const QString& domain) {
        for (const auto& [dom, k] : d.kreuze)
            if (dom == domain) return k;
        return nullptr;
    }
    // Reads the stored flag, not the box on screen. A retailer without a row gives -1, which keeps
    // it apart from a stored 0.
    int flag(const QString& domain) {
        const auto z = datenbank->suchvorlage_holen(domain);
        return z ? int(std::get<qint64>(z->wert("im_vergleich"))) : -1;
    }

private slots:
    // The start page's term opens the market comparison: on a first start the retailer
    // onboarding comes first (closed here), then the window with the term, as the one work
    // window of its kind.
    void start_begriff_oeffnet_fenster() {
        // These two locals hide the members of the same name. The main window must not see the
        // settings from init(), because they mark the market as set up and the onboarding expected
        // below would not fit that.
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        auto* begriff = fenster.findChild<QLineEdit*>(QStringLiteral("start_begriff"));
        QVERIFY(begriff);
        // The blanks are there on purpose: the window must open with "Butter". The dialog itself
        // keeps blanks in a term it is given, as suchfeld() shows, so the trimming has to happen
        // on the way there.
        begriff->setText(QStringLiteral("  Butter "));
        QStringList modal;
        // A modal window runs its own event loop inside the emit below, so the test can't go on
        // until something closes it. The timer fires in that loop, notes the class name and closes
        // the window; it has to be started before the emit.
        QTimer schliessen;
        schliessen.setInterval(20);
        connect(&schliessen, &QTimer::timeout, [&modal] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                modal << QString::fromLatin1(w->metaObject()->className());
                w->close();
            }
        });
        schliessen.start();
        emit begriff->returnPressed();
        schliessen.stop();
        // Exactly one entry is expected. A second modal window, or one that stayed open for
        // another tick, would add a further name.
        QCOMPARE(modal, QStringList{QStringLiteral("markt_onboarding::MarktOnboarding")});
        QVERIFY(antworten.nicht_gebaut().isEmpty());
        // The list of top-level widgets also holds hidden windows, so only visible ones are
        // counted.
        QList<MarktSucheDialog*> offen;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<MarktSucheDialog*>(w); d && d->isVisible()) offen << d;
        QCOMPARE(offen.size(), 1);
        QCOMPARE(offen.front()->feld->text(), QStringLiteral("Butter"));
        // A second start brings the open window forward instead of a second one.
        emit begriff->returnPressed();
        int sichtbar = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<MarktSucheDialog*>(w); d && d->isVisible()) ++sichtbar;
        QCOMPARE(sichtbar, 1);
        offen.front()->close();
    }

    void init() {
        // The folder comes first because the database path is taken from it.
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
        antworten = std::make_unique<testbib::Antworten>();
        // A market that is set up elsewhere: the catalogue adds no retailers of its own.
        datenbank->einstellung_setzen(s("markt_onboarding"), "1");
        datenbank->einstellung_setzen(s("markt_laender_eingerichtet"), "CH");
        // The five retailers cover one case each: a shown one with a search address, a non-food
        // one, an Austrian one without an address, an own one with "&" in its name, and an own one
        // without an address whose flag is 0. Many expected lists and flags below depend on
        // exactly this set.
        haendler(s("metro.de"), s("Metro"), s("https://www.metro.de/marktplatz/search?q={suche}"), false, 1);
        haendler(s("mediamarkt.de"), s("MediaMarkt"), s("https://www.mediamarkt.de/de/search.html?query={suche}"), false, 1);
        haendler(s("billa.at"), s("BILLA"), QString(), false, 1);
        haendler(s("eigen-shop.test"), s("A & B Markt"), s("https://www.eigen-shop.test/suche?q={suche}"), true, 1);
        haendler(s("ohne-adresse.test"), s("Ohne Adresse"), QString(), true, 0);
    }
    void cleanup() {
        // Reverse order of init(): the database has to let go of its file before the folder is
        // dropped.
        antworten.reset();
        datenbank.reset();
        ordner.reset();
    }

    void suchfeld_data() {
        QTest::addColumn<QString>("bezeichnung");  // empty: no article
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("feld");
        // A given term wins over the article's name and is taken over unchanged, blanks included.
        // Only the article's name is trimmed, as the next row shows.
        QTest::newRow("begriff vor artikel") << s("Milch") << s(" Cola ") << s(" Cola ");
        QTest::newRow("bezeichnung getrimmt") << s("  Milch 1 l \t") << QString() << s("Milch 1 l");
        QTest::newRow("freie suche ohne begriff") << QString() << QString() << QString();
        QTest::newRow("freie suche mit begriff") << QString() << s("Energydrink") << s("Energydrink");
    }
    void suchfeld() {
        QFETCH(QString, bezeichnung);
        QFETCH(QString, begriff);
        QFETCH(QString, feld);
        std::optional<db::Zeile> a;
        // The article's address belongs to none of the retailers from init(), so the rule for the
        // article's own retailer plays no part here.
        if (!bezeichnung.isEmpty()) a = artikel(bezeichnung, s("https://www.anderswo.test/p/1"));
        auto d = dialog(a, begriff);
        QCOMPARE(d->feld->text(), feld);
        QCOMPARE(d->feld->placeholderText(), s("z. B. Energydrink 250ml"));
        QCOMPARE(d->statuszeile->text(), s("Begriff eintragen, Händler ankreuzen und „Suchen“ drücken."));
    }

    // The frame: title, size, flags, first state; building searches nothing and asks nothing.
    void rahmen() {
        auto d = dialog();
        QCOMPARE(d->windowTitle(), s("Marktvergleich – Artikel bei Händlern finden"));
        QCOMPARE(d->size(), QSize(1180, 780));
        QVERIFY(d->windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
        QVERIFY(d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(d->isSizeGripEnabled());
        QCOMPARE(d->uebernommen, 0);
        QVERIFY(!d->_laeuft && !d->_abbruch && d->treffer.empty() && d->_status_zeilen.isEmpty());
        QVERIFY(!d->_settle->aktiv() && !d->_frist->aktiv());
        QCOMPARE(d->tabelle->rowCount(), 0);
        QCOMPARE(d->status_liste->count(), 0);
        QVERIFY(d->btn_suchen->isEnabled() && !d->btn_stopp->isEnabled());
        QVERIFY(!d->btn_browser->isEnabled() && !d->btn_uebernehmen->isEnabled());
        // The window is not shown in this test, so isVisible() would be false for every child.
        // isHidden() tells whether the widget itself was hidden.
        QVERIFY(d->balken->isHidden() && d->btn_captcha->isHidden() && d->btn_nachladen->isHidden());
        QVERIFY(d->ladeschirm->isHidden());
        QVERIFY(antworten->gefragt().isEmpty());
        // "Schließen" accepts and asks nothing.
        QSignalSpy fertig(d.get(), &QDialog::finished);
        // Qt gives a Close button the reject role, so the Accepted result checked below shows that
        // the window handles this button in its own way.
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
        QCOMPARE(fertig.count(), 1);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(antworten->gefragt().isEmpty());
    }

    void profil_data() {
        QTest::addColumn<bool>("mit_artikel");
        QTest::addColumn<QString>("profil");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("freie suche") << false << QString() << s("Standard");
        // An empty stored profile counts like no article at all and falls back to "Standard".
        QTest::newRow("leeres profil") << true << QString() << s("Standard");
        QTest::newRow("eigenes profil") << true << s("Einkauf") << s("Einkauf");
    }
    void profil() {
        QFETCH(bool, mit_artikel);
        QFETCH(QString, profil);
        QFETCH(QString, erwartet);
        std::optional<db::Zeile> a;
        if (mit_artikel) a = artikel(s("Milch"), s("https://www.anderswo.test/p/1"), profil);
        auto d = dialog(a);
        QCOMPARE(d->_profil, erwartet);
        QCOMPARE(d->_seiten_profil, erwartet);
        QVERIFY(qobject_cast<browser::BrowserSeite*>(d->ansicht->page()));
        QCOMPARE(d->ansicht->page(), d->_seite.data());
        // A new page replaces the old one, which goes.
        QPointer<QWebEnginePage> alt = d->_seite;
        // Changing the page's profile moves only _seiten_profil. The window's own _profil stays,
        // which is why the call without a name further down returns to the expected one.
        d->_seite_aufsetzen(s("Zweites"));
        QCOMPARE(d->_seiten_profil, s("Zweites"));
        QVERIFY(d->ansicht->page() != alt.data());
        // The QPointer turns null when the old page is destroyed. That may happen only once the
        // event loop runs, so the check waits instead of looking once.
        QTRY_VERIFY(alt.isNull());
        d->_seite_aufsetzen();
        QCOMPARE(d->_seiten_profil, erwartet);
    }

    // Without a mode the colours follow the theme; onboardings still get the light mode.
    void farben_ohne_modus() {
        theme::anwenden(qApp, true);
        MarktSucheDialog d(*datenbank);
        // Colours and mode are separate: with the dark theme active and no mode passed, farben is
        // dark while _dunkel stays false. The second window turns this round, with a light theme
        // and a passed dark mode.
        QCOMPARE(d.farben, theme::DUNKEL);
        QVERIFY(!d._dunkel);
        theme::anwenden(qApp, false);
        MarktSucheDialog dunkel(*datenbank, nullptr, std::nullopt, true);
        QCOMPARE(dunkel.farben, theme::DUNKEL);
        QVERIFY(dunkel._dunkel);
        // The style sheet belongs to the one application object that all tests share, so it is
        // cleared for those that follow.
        qApp->setStyleSheet(QString());
    }

    void aufbau() {
        auto d = dialog();
        QCOMPARE(d->btn_suchen->property("rolle").toString(), s("haupt"));
        QCOMPARE(d->btn_suchen->minimumWidth(), 120);
        QCOMPARE(d->btn_tour->text(), s("?"));
        QCOMPARE(d->btn_tour->width(), 30);
        QVERIFY(!d->btn_tour->isHidden());
        QVERIFY(d->feld->isClearButtonEnabled());
        QCOMPARE(d->status_liste->maximumHeight(), 150);
        QCOMPARE(d->balken->maximumWidth(), 280);
        QCOMPARE(d->ansicht->minimumHeight(), 150);
        QCOMPARE(d->statusfeld->property("rolle").toString(), s("statusfeld"));
        QCOMPARE(d->statuszeile->parentWidget(), d->statusfeld);
        QVERIFY(d->statuszeile->wordWrap());
        QCOMPARE(d->statuszeile->textFormat(), Qt::PlainText);
        QCOMPARE(d->land_wahl->count(), 3);
        QCOMPARE(d->land_wahl->itemData(2).toString(), s("CH"));
        QCOMPARE(d->bereich_wahl->itemData(1).toString(), s("nonfood"));
        QCOMPARE(d->bereich_wahl->maximumWidth(), 260);
        QCOMPARE(d->bereich_wahl->minimumContentsLength(), 10);
        QCOMPARE(d->tabelle->columnCount(), 3);
        QCOMPARE(d->tabelle->horizontalHeaderItem(1)->text(), s("Preis (brutto)"));
        QCOMPARE(d->tabelle->horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);
        QCOMPARE(d->tabelle->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(d->tabelle->verticalHeader()->isHidden());
        QVERIFY(d->opt_google->toolTip().contains(s("können Sie")));
        // Qt makes push buttons in a dialog autoDefault unless told otherwise, and such a button
        // would be pressed by Return in the search field. enter() relies on none of them being so.
        for (QPushButton* b : d->findChildren<QPushButton*>()) {
            QVERIFY2(!b->autoDefault() && !b->isDefault(), qPrintable(b->text()));
        }
        // The loading screen shares the view's cell and covers it.
        d->show();
        d->_ladeschirm_zeigen();
        // The geometry is settled only when the layout has run after show(), so the comparison is
        // retried.
        QTRY_COMPARE(d->ladeschirm->geometry(), d->ansicht->geometry());
        d->_ladeschirm_verbergen();
        d->reject();
    }

    void tourknopf_data() {
        QTest::addColumn<QString>("wert");  // "-": no setting
        QTest::addColumn<bool>("sichtbar");
        QTest::newRow("fehlt") << s("-") << true;
        QTest::newRow("1") << s("1") << true;
        QTest::newRow("0") << s("0") << false;
        // The value is compared as it stands: " 1" with its blank is not "1", so the button is
        // hidden. Only a missing setting or exactly "1" shows it.
        QTest::newRow("anderes") << s(" 1") << false;
    }
    void tourknopf() {
        QFETCH(QString, wert);
        QFETCH(bool, sichtbar);
        if (wert != s("-")) datenbank->einstellung_setzen(s("hilfe_knoepfe"), wert);
        auto d = dialog();
        QCOMPARE(!d->btn_tour->isHidden(), sichtbar);
    }

    void land_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("gezeigt");
        QTest::addColumn<QString>("zuletzt");
        // Lower case is accepted: "at" selects Österreich and _land_zuletzt becomes "AT".
        QTest::newRow("AT") << s("at") << s("Österreich") << s("AT");
        QTest::newRow("nicht angeboten") << s("US") << s("Deutschland") << s("DE");
        QTest::newRow("fehlt") << QString() << s("Deutschland") << s("DE");
    }
    void land() {
        QFETCH(QString, gespeichert);
        QFETCH(QString, gezeigt);
        QFETCH(QString, zuletzt);
        if (!gespeichert.isEmpty()) datenbank->einstellung_setzen(s("markt_land"), gespeichert);
        auto d = dialog();
        QCOMPARE(d->land_wahl->currentText(), gezeigt);
        QCOMPARE(d->_land_zuletzt, zuletzt);
        // Building switched nothing and asked nothing.
        QVERIFY(antworten->gefragt().isEmpty());
        // The fallback is for display only. "US" shows Deutschland but stays stored as "US", "at"
        // is not rewritten to "AT", and a missing setting stays missing.
        QCOMPARE(datenbank->einstellung(s("markt_land"), s("-")), gespeichert.isEmpty() ? s("-") : gespeichert);
    }

    // Enter in the search field starts the search once and presses no button.
    void enter() {
        auto d = dialog(std::nullopt, s("Cola"));
        QSignalSpy fertig(d.get(), &QDialog::finished);
        // The window is shown and activated so that the field can hold the focus as it does for a
        // user.
        d->show();
        d->activateWindow();
        d->feld->setFocus();
        QTest::keyClick(d->feld, Qt::Key_Return);
        QVERIFY(d->_laeuft);
        QCOMPARE(d->_begriff, s("Cola"));
        QVERIFY(!d->btn_suchen->isEnabled());
        const QString erster = d->_domain;
        // A second Return while the run goes on starts nothing new.
        QTest::keyClick(d->feld, Qt::Key_Return);
        QCOMPARE(d->_domain, erster);
        // Return also travels from the field to the dialog, where it would press a default button.
        // No finished signal means that it closed nothing.
        QCOMPARE(fertig.count(), 0);
        QVERIFY(d->isVisible());
        d->abbrechen();
        d->reject();
    }

    // With no settings for country and area the window starts with Germany and food, which leaves
    // three of the five retailers. "A & B Markt" and "Ohne Adresse" are own ones and lead in name
    // order; Metro follows.
    void kaesten() {
        auto d = dialog();
        // Own retailers first, then by name; the Austrian one and the non-food one are not shown.
        QCOMPARE(domains(*d), (QStringList{s("eigen-shop.test"), s("ohne-adresse.test"), s("metro.de")}));
        QVERIFY(kreuz(*d, s("metro.de"))->isChecked());
        QVERIFY(!kreuz(*d, s("ohne-adresse.test"))->isChecked());
        QCOMPARE(kreuz(*d, s("metro.de"))->text(), s("Metro   (Großhandel)"));
        // A single "&" in a button text marks a shortcut letter and would vanish, so the name is
        // shown with it doubled.
        QCOMPARE(kreuz(*d, s("eigen-shop.test"))->text(), s("A && B Markt"));
        // Without a search address the second line of the tooltip is empty, but the line break
        // after the domain remains.
        QCOMPARE(kreuz(*d, s("ohne-adresse.test"))->toolTip(), theme::fremdtext_tooltip(s("ohne-adresse.test\n")));
        QCOMPARE(kreuz(*d, s("metro.de"))->toolTip(),
                 theme::fremdtext_tooltip(s("metro.de\nhttps://www.metro.de/marktplatz/search?q={suche}")));
        // The stretch closes the list.
        QCOMPARE(d->kreuzbox->count(), 4);
        // The three boxes take positions 0 to 2, so the stretch is the item at 3.
        QVERIFY(d->kreuzbox->itemAt(3)->spacerItem());

        d->_alle(false);
        QCOMPARE(d->_angekreuzt(), QStringList());
        d->_alle(true);
        QCOMPARE(d->_angekreuzt().size(), 3);
        // Ticking stores nothing.
        QCOMPARE(flag(s("ohne-adresse.test")), 0);

        // Area switch: stored, boxes rebuilt from the stored flags, options from the settings.
        d->opt_google->setChecked(false);
        // Index 2 is "beides", so MediaMarkt joins the list. Own retailers are shown in every
        // area.
        d->bereich_wahl->setCurrentIndex(2);
        QCOMPARE(datenbank->einstellung(s("markt_bereich")), s("beides"));
        QCOMPARE(domains(*d), (QStringList{s("eigen-shop.test"), s("ohne-adresse.test"), s("mediamarkt.de"), s("metro.de")}));
        // _alle(true) had ticked this box, but the rebuild goes back to the stored 0. In the same
        // way opt_google, unticked above without being saved, returns to its default.
        QVERIFY(!kreuz(*d, s("ohne-adresse.test"))->isChecked());
        QVERIFY(d->opt_google->isChecked());
        d->bereich_wahl->setCurrentIndex(1);
        QCOMPARE(domains(*d), (QStringList{s("eigen-shop.test"), s("ohne-adresse.test"), s("mediamarkt.de")}));
        // Not while a search runs.
        d->_laeuft = true;
        d->bereich_wahl->setCurrentIndex(0);
        // The combo box was moved to index 0 during the run, yet the setting stays at the last
        // stored area and the three non-food boxes remain.
        QCOMPARE(datenbank->einstellung(s("markt_bereich")), s("nonfood"));
        QCOMPARE(domains(*d).size(), 3);
        d->_laeuft = false;
        QVERIFY(antworten->gefragt().isEmpty());
    }

    // "keine" and closing by the title bar: every shown retailer stored unticked; other
    // countries keep theirs.
    void keine_und_schliessen() {
        auto d = dialog();
        d->show();
        d->_alle(false);
        d->close();
        // For eigen-shop.test and metro.de this is a change from 1 to 0; ohne-adresse.test was 0
        // from the start.
        for (const char* dom : {"eigen-shop.test", "ohne-adresse.test", "metro.de"}) QCOMPARE(flag(s(dom)), 0);
        QCOMPARE(flag(s("billa.at")), 1);
        // This retailer is German but non-food, so it had no box in the food area. Saving must
        // leave the flag of any retailer without a box alone.
        QCOMPARE(flag(s("mediamarkt.de")), 1);
    }

    // The article's own retailer is not searched, but its stored flag stays unless the user
    // changes its box.
    void eigener_haendler() {
        // The article's address is on a subdomain: shop.eigen-shop.test must still be matched to
        // the retailer eigen-shop.test.
        const db::Zeile a = artikel(s("Milch"), s("https://shop.eigen-shop.test/p/milch"));
        {
            auto d = dialog(a);
            QVERIFY(!kreuz(*d, s("eigen-shop.test"))->isChecked());
            QVERIFY(kreuz(*d, s("metro.de"))->isChecked());
            // The box is unticked while the stored flag is 1. Saving must not write this automatic
            // state, or merely opening the window for an article would take its retailer out of
            // later comparisons.
            d->_mv_auswahl_speichern();
            QCOMPARE(flag(s("eigen-shop.test")), 1);
            // The user ticks it: stored as ticked.
            kreuz(*d, s("eigen-shop.test"))->click();
            d->_mv_auswahl_speichern();
            QCOMPARE(flag(s("eigen-shop.test")), 1);
            // And unticks it: now the choice is the user's.
            kreuz(*d, s("eigen-shop.test"))->click();
            d->_mv_auswahl_speichern();
            QCOMPARE(flag(s("eigen-shop.test")), 0);
            // A rebuild unticks it again and forgets the change.
            d->_haendler_fuellen();
            // The flag was just set to 0, so it is put back to 1 behind the window's back. The box
            // is still unticked; if the earlier click were remembered, the save below would write
            // 0 again.
            datenbank->haendler_setzen(s("eigen-shop.test"), {QString(), std::nullopt, nullptr, nullptr, 1});
            d->_mv_auswahl_speichern();
            QCOMPARE(flag(s("eigen-shop.test")), 1);
        }
        {
            auto d = dialog(a);
            // "Alle" also ticks the article's own retailer, although the window had left it
            // unticked. The save then turns ohne-adresse.test from 0 to 1.
            d->_alle(true);
            d->_mv_auswahl_speichern();
            QVERIFY(kreuz(*d, s("eigen-shop.test"))->isChecked());
            QCOMPARE(flag(s("ohne-adresse.test")), 1);
        }
    }

    void optionen_data() {
        QTest::addColumn<QString>("google");  // "-": no setting
        QTest::addColumn<QString>("zubehoer");
        QTest::addColumn<bool>("google_an");
        QTest::addColumn<bool>("zubehoer_an");
        QTest::newRow("vorgaben") << s("-") << s("-") << true << false;
        QTest::newRow("leer") << QString() << QString() << true << false;
        QTest::newRow("aus und an") << s("0") << s("1") << false << true;
        // The two options read their settings differently. Google is on unless the value is "0",
        // so "nein" leaves it on; accessories are off unless the value is "1", so "ja" leaves them
        // off.
        QTest::newRow("anderes") << s("nein") << s("ja") << true << false;
    }
    void optionen() {
        QFETCH(QString, google);
        QFETCH(QString, zubehoer);
        QFETCH(bool, google_an);
        QFETCH(bool, zubehoer_an);
        if (google != s("-")) datenbank->einstellung_setzen(s("mv_opt_google"), google);
        if (zubehoer != s("-")) datenbank->einstellung_setzen(s("mv_opt_zubehoer"), zubehoer);
        auto d = dialog();
        QCOMPARE(d->opt_google->isChecked(), google_an);
        QCOMPARE(d->opt_zubehoer->isChecked(), zubehoer_an);
        // Both boxes are set to the opposite of what was loaded, so the values checked after
        // saving can't be left over from before.
        d->opt_google->setChecked(!google_an);
        d->opt_zubehoer->setChecked(!zubehoer_an);
        d->_mv_auswahl_speichern();
        QCOMPARE(datenbank->einstellung(s("mv_opt_google")), google_an ? s("0") : s("1"));
        QCOMPARE(datenbank->einstellung(s("mv_opt_zubehoer")), zubehoer_an ? s("0") : s("1"));
    }

    void ladeschirm() {
        // The test clock is set up before the window and moves only through vorspulen(), so the
        // animation can be checked to the millisecond without waiting.
        basis::TestUhr uhr;
        auto d = dialog();
        QCOMPARE(d->_lade_punkte->text(), s("●  ●  ●"));
        QCOMPARE(d->lade_titel->text(), s("Suche läuft …"));
        d->_ladeschirm_zeigen(s("Titel"), s("Unter"));
        QVERIFY(!d->ladeschirm->isHidden());
        // The animation has four pictures; the fifth entry repeats the first to show that it
        // starts over. These have three blanks between the dots and the initial text has two, so
        // an unchanged label is told apart from the full third picture.
        const QStringList bilder{s("●   ○   ○"), s("●   ●   ○"), s("●   ●   ●"), s("○   ○   ○"), s("●   ○   ○")};
        uhr.vorspulen(449);
        QCOMPARE(d->_lade_punkte->text(), s("●  ●  ●"));
        uhr.vorspulen(1);
        QCOMPARE(d->_lade_punkte->text(), bilder[0]);
        uhr.vorspulen(450);
        QCOMPARE(d->_lade_punkte->text(), bilder[1]);
        // Hidden, the animation stops and keeps its phase.
        d->_ladeschirm_verbergen();
        QVERIFY(d->ladeschirm->isHidden());
        // 2000 ms would be four steps at 450 ms each, which is a full round and would look the
        // same. The picture checked at 466 therefore matters too: it must be the one right after
        // bilder[1].
        uhr.vorspulen(2000);
        QCOMPARE(d->_lade_punkte->text(), bilder[1]);
        // A status text that arrives while the loading screen is hidden is dropped, so "Unter"
        // stays.
        d->_ladeschirm_stand(s("verworfen"));
        QCOMPARE(d->lade_unter->text(), s("Unter"));
        // Called without texts, it keeps the title and subtitle from the last time.
        d->_ladeschirm_zeigen();
        QCOMPARE(d->lade_titel->text(), s("Titel"));
        QCOMPARE(d->lade_unter->text(), s("Unter"));
        uhr.vorspulen(450);
        QCOMPARE(d->_lade_punkte->text(), bilder[2]);
        uhr.vorspulen(450);
        QCOMPARE(d->_lade_punkte->text(), bilder[3]);
        uhr.vorspulen(450);
        QCOMPARE(d->_lade_punkte->text(), bilder[4]);
        // Shown twice: still one step per 450 ms.
        d->_ladeschirm_zeigen();
        uhr.vorspulen(450);
        // This is the sixth step since the start, and 6 modulo 4 is 2. A second timer running
        // beside the first would have made it 3.
        QCOMPARE(d->_lade_phase, 2);

        d->_ladeschirm_stand(s("Durchsuche Metro …"));
        QCOMPARE(d->lade_unter->text(), s("Durchsuche Metro …"));
        // Only the number of hits counts here, so empty objects will do. With no hits the text
        // stands alone; with three, "3 gefunden" is added.
        d->treffer.resize(3, basis::Json::object());
        d->_ladeschirm_stand(s("Durchsuche Metro …"));
        QCOMPARE(d->lade_unter->text(), s("Durchsuche Metro …  ·  3 gefunden"));
        // The window is destroyed while its animation still runs, and no timer may be left waiting
        // on the clock afterwards.
        d.reset();
        QCOMPARE(uhr.offene(), 0);
    }

    void ampel() {
        auto d = dialog();
        const auto& f = d->farben;
        d->_ampel(s("metro.de"), s("…"), s("{shop}: wird durchsucht …"), s("neutral"));
        d->_ampel(s("unbekannt.test"), s("…"), s("{shop}: wird durchsucht …"), s("neutral"));
        // A line is found again by its domain: the second call for metro.de rewrites the first
        // line in place, so three calls give two lines. {shop} becomes the stored name, or the
        // domain itself if the retailer is unknown, as with unbekannt.test.
        d->_ampel(s("metro.de"), s("✓"), s("{shop}: 4 Artikel"), s("gut"));
        QCOMPARE(d->status_liste->count(), 2);
        QCOMPARE(d->_status_zeilen.size(), 2);
        QListWidgetItem* erste = d->status_liste->item(0);
        QCOMPARE(erste->text(), s("✓  Metro: 4 Artikel"));
        QCOMPARE(erste->foreground().color(), QColor(f.at(s("gut"))));
        QCOMPARE(erste->data(Qt::UserRole).toString(), s("metro.de"));
        QCOMPARE(d->status_liste->item(1)->text(), s("…  unbekannt.test: wird durchsucht …"));
        // The kind "neutral" has no colour of its own name here; it is shown in the accent colour.
        QCOMPARE(d->status_liste->item(1)->foreground().color(), QColor(f.at(s("akzent"))));
        // An unknown kind changes nothing.
        d->_ampel(s("metro.de"), s("!"), s("{shop}: x"), s("rot"));
        d->_ampel(s("neu.test"), s("!"), s("{shop}: x"), s("rot"));
        QCOMPARE(d->status_liste->count(), 2);
        QCOMPARE(erste->text(), s("✓  Metro: 4 Artikel"));

        // The markup must come back as typed, which goes with the plain text format checked in
        // aufbau().
        d->_melden(s("<b>Seite</b>"));
        QCOMPARE(d->statuszeile->text(), s("<b>Seite</b>"));
        QCOMPARE(d->statuszeile->styleSheet(), s("color: ") + f.at(s("akzent")) + s("; font-weight: 600;"));
        d->_melden(s("Achtung"), s("warnung"));
        QVERIFY(d->statuszeile->styleSheet().contains(f.at(s("warnung"))));
        // An unknown kind drops the whole message, not just its colour, so the previous text
        // stays.
        d->_melden(s("bleibt nicht"), s("rot"));
        QCOMPARE(d->statuszeile->text(), s("Achtung"));
    }

    void status_klick_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("adresse");  // empty: nothing loads
        // The term "Cola Zero!" is encoded before it replaces {suche}: the blank becomes "+" and
        // the exclamation mark "%21".
        QTest::newRow("suchadresse") << s("eigen-shop.test") << s("https://www.eigen-shop.test/suche?q=Cola+Zero%21");
        QTest::newRow("ohne suchadresse") << s("ohne-adresse.test") << s("https://www.ohne-adresse.test/");
        QTest::newRow("kein web") << s("skript.test") << QString();
    }
    void status_klick() {
        QFETCH(QString, domain);
        QFETCH(QString, adresse);
        // Run as a script, this address would mark the page it ran in.
        haendler(s("skript.test"), s("Skript"), s("javascript:void(document.title='Skript {suche}')"), true, 1);
        auto d = dialog();
        // No search runs in this test, so the term that goes into the address is set by hand.
        d->_begriff = s("Cola Zero!");
        d->_ampel(domain, s("✓"), s("{shop}: 1 Artikel"), s("gut"));
        QListWidgetItem* zeile = d->status_liste->item(0);
        // The page names the address it was last asked to load at once, so an unchanged one
        // right after a click shows that the click loaded nothing; the web rows show that this
        // check sees a load when there is one.
        const auto verlangt = [&] { return d->ansicht->page()->requestedUrl(); };
        testbib::testweb().handler(s("www.marke.test"), s("/"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<p>Marke</p>"));
        });
        QVERIFY(testbib::laden(*d->ansicht->page(), QUrl(s("http://www.marke.test/"))));
        // The title serves as a mark on the page. Had the script address run, the title would
        // begin with "Skript" when it is read again at the end.
        QCOMPARE(testbib::skript(*d->ansicht->page(), s("document.title = 'Marke'")).toString(), s("Marke"));
        const QUrl vorher = verlangt();
        // Not while a search runs, nor for a line without a domain.
        d->_laeuft = true;
        d->_status_geklickt(zeile);
        d->_laeuft = false;
        QCOMPARE(verlangt(), vorher);
        // This item belongs to no list and carries no domain under Qt::UserRole.
        QListWidgetItem leer;
        d->_status_geklickt(&leer);
        QCOMPARE(verlangt(), vorher);
        d->_status_geklickt(zeile);
        if (adresse.isEmpty()) {
            QCOMPARE(verlangt(), vorher);
            QVERIFY(d->statuszeile->text().contains(s("keine Webadresse")));
            // A script address would run in the shown page before any script asked after it.
            QCOMPARE(testbib::skript(*d->ansicht->page(), s("document.title")).toString(), s("Marke"));
        } else {
            QCOMPARE(verlangt(), QUrl(adresse));
            // The requested address changes at once, but url() follows only when the page gets
            // there, so this check waits up to ten seconds.
            QTRY_COMPARE_WITH_TIMEOUT(d->ansicht->url(), QUrl(adresse), 10000);
        }
    }
};

}  // namespace marktsuche

// The class with Q_OBJECT is declared in this .cpp, so the moc file has to be included here, below
// the class it describes.
KELVARO_WEBTEST_MAIN(marktsuche::TestWebMarktsucheDialog)
#include "test_web_marktsuche_dialog.moc"
