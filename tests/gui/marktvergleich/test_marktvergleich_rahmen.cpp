// The comparison window as it is built: window and head area, search bar and criteria with
// their pre-fill, term proposals and first message, the status line, the input lock, the
// handlers that are not built yet, and every way of closing.
#include "marktvergleich/marktvergleich_dialog.h"
#include "dialoghilfe.h"

#include "db/datenbank.h"
#include "db/wert.h"
#include "haendler/katalog.h"
#include "haendler/markt.h"
#include "matcher/suchbegriffe.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace marktvergleich {

using sprache::t;

namespace {

// Counts how often the close path stopped the window's work.
class ZaehlDialog : public MarktvergleichDialog {
public:
    using MarktvergleichDialog::MarktvergleichDialog;
    // Counted per dialog object, so the tests can tell a close path that stops once from one that
    // stops twice or not at all.
    int stopps = 0;

protected:
    // Counts first and then hands on to the base, so the window still does its real stopping.
    // Calls made while the base class is being constructed or destroyed do not arrive here,
    // because virtual dispatch does not reach the derived class then.
    void _alles_stoppen() override {
        ++stopps;
        MarktvergleichDialog::_alles_stoppen();
    }
};

// The literals hold umlauts and typographic quotes, so they are decoded explicitly as UTF-8.
QString s(const char* text) { return QString::fromUtf8(text); }

// An article row with exactly the given columns; "<null>" stores NULL.
db::Zeile zeile(const QStringList& spalten, const QStringList& werte) {
    // Names and values are paired by position and nothing here compares the lengths, so a caller
    // must give both lists in the same order and size.
    std::vector<db::Wert> w;
    for (const QString& wert : werte) {
        // The marker keeps NULL apart from an empty text: "" is stored as an empty string,
        // "<null>" as std::monostate. The pre-fill tests need both cases.
        if (wert == QLatin1String("<null>")) w.emplace_back(std::monostate{});
        else w.emplace_back(wert);
    }
    return db::Zeile(std::make_shared<const QStringList>(spalten), std::move(w));
}

}  // namespace

// QtTest runs the private slots in order and calls init() and cleanup() around every one of them,
// and around every data row too. A slot ending in _data supplies the rows for the slot of the same
// name, and QFETCH finds a column only under the exact name given to addColumn.
class TestMarktvergleichRahmen : public QObject {
    Q_OBJECT

    std::unique_ptr<testhilfe::Umgebung> umgebung;
    // Borrowed from umgebung and valid only between init() and cleanup().
    db::Datenbank* datenbank = nullptr;

    // Builds the window on the test's database without showing it. The defaults mean no article,
    // the light palette, no label factory and no start term; an empty dunkel leaves the choice of
    // palette to the dialog. The result must stay a local of the test, so that it is gone before
    // cleanup() releases the database.
    std::unique_ptr<ZaehlDialog> dialog(std::optional<db::Zeile> a = std::nullopt,
                                        std::optional<bool> dunkel = false,
                                        MarktvergleichDialog::Beschriftung b = {}, const QString& begriff = {}) {
        return std::make_unique<ZaehlDialog>(*datenbank, nullptr, std::move(a), dunkel, std::move(b), begriff,
                                             MarktvergleichDialog::Suchfunktion{}, testhilfe::sofort());
    }
    // Goes through the store instead of zeile(), so the dialog receives a row with the columns the
    // database really delivers.
    db::Zeile gespeicherter_artikel() {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("100");
        neu.bezeichnung = s("Hafermilch Barista");
        neu.url = s("https://www.rewe.de/p/hafermilch/123");
        const qint64 id = datenbank->artikel_anlegen(neu);
        // Four columns are filled afterwards by id; the bound values follow the order of the
        // question marks, the id last. The spaces in " 1 l " are deliberate:
        // gespeicherter_artikel_oeffnet() expects them unchanged in the quantity field.
        datenbank->con.ausfuehren(u"UPDATE artikel SET marke = ?, ean = ?, hersteller_nr = ?, inhalt = ? WHERE id = ?",
                                  {s("Oatly"), s("7394376616037"), s("OT-1"), s(" 1 l "), id});
        datenbank->con.commit();
        // Read again only after the update, otherwise the row would lack the brand, EAN,
        // manufacturer number and content just written.
        return *datenbank->artikel(id);
    }
    // COUNT(*) always yields one integer, so the variant holds a qint64 even for an empty table.
    qint64 haendlerzahl() { return std::get<qint64>(datenbank->con.wert(u"SELECT COUNT(*) FROM shop_suche")); }

private slots:
    void init() {
        // A new environment for each test and each data row, so that retailers or settings stored
        // by one cannot change what the next one counts.
        umgebung = std::make_unique<testhilfe::Umgebung>();
        datenbank = &umgebung->datenbank;
    }
    void cleanup() {
        // Cleared before the owner goes, so the pointer never refers to a destroyed database.
        datenbank = nullptr;
        umgebung.reset();
    }

    void fenster_und_aufbau() {
        auto d = dialog();
        QCOMPARE(d->windowTitle(), t("Marktvergleich – bei mehreren Händlern suchen"));
        // The full size where the screen holds it, never more than the screen's free area.
        const QSize schirm = QGuiApplication::primaryScreen()->availableGeometry().size();
        // boundedTo() takes the smaller value for each direction separately: a free area of 1366 x
        // 728 gives 1280 x 728, one of 1920 x 1040 leaves 1280 x 820.
        QCOMPARE(d->size(), QSize(1280, 820).boundedTo(schirm));
        QVERIFY(d->isSizeGripEnabled());
        QVERIFY(d->windowFlags() & Qt::WindowMinMaxButtonsHint);
        QVERIFY(d->windowFlags() & Qt::WindowCloseButtonHint);
        // Building the window must not show it; the tests that need it on screen call show()
        // themselves.
        QVERIFY(!d->isVisible());

        // Outer layout: head area first, status frame, close row last.
        auto* wurzel = qobject_cast<QVBoxLayout*>(d->layout());
        QVERIFY(wurzel);
        QCOMPARE(wurzel->contentsMargins(), QMargins(16, 14, 16, 14));
        QCOMPARE(wurzel->spacing(), 9);
        QCOMPARE(wurzel->itemAt(0)->widget(), d->_kopf_scroll);
        // Counted from the end, so the result area in between may gain or lose entries without
        // touching this check.
        QCOMPARE(wurzel->itemAt(wurzel->count() - 2)->widget(), d->statusfeld);
        QCOMPARE(wurzel->itemAt(wurzel->count() - 1)->widget(), d->knoepfe);

        QScrollArea* scroll = d->_kopf_scroll;
        QCOMPARE(scroll->widget(), d->_kopf_bereich);
        // Without this the scroll area would leave the content at its own size instead of fitting
        // it to the visible width.
        QVERIFY(scroll->widgetResizable());
        QCOMPARE(scroll->frameShape(), QFrame::NoFrame);
        // The head area may shrink to 90 pixels and takes at most 360; content that needs more
        // height is scrolled.
        QCOMPARE(scroll->minimumHeight(), 90);
        QCOMPARE(scroll->maximumHeight(), 360);
        QCOMPARE(scroll->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

        const auto knoepfe = d->knoepfe->buttons();
        // schliessen() clicks the first button of this box and relies on there being just this
        // one.
        QCOMPARE(knoepfe.size(), 1);
        QCOMPARE(knoepfe.front()->text(), t("Schließen"));
        // Messages can contain characters such as < and &; as plain text they appear as written
        // and are not read as markup.
        QCOMPARE(d->status->textFormat(), Qt::PlainText);
        // The style sheet set by _melden() selects the frame by this property, so without it the
        // coloured bar would not appear.
        QCOMPARE(d->statusfeld->property("rolle").toString(), s("statusfeld"));
    }

    void kopfbereich() {
        QStringList gerufen;
        // Records each requested role in order and marks the label, so that it can be recognised
        // in the layout. The list is captured by reference and is declared before the dialog, so
        // it outlives every call.
        auto fabrik = [&gerufen](const QString& text, const QString& rolle) {
            gerufen << rolle;
            auto* l = new QLabel(text);
            l->setObjectName(QStringLiteral("aus_fabrik"));
            return l;
        };
        auto d = dialog(std::nullopt, false, fabrik);
        // The hint of the head area, then the three labels of the result area.
        QCOMPARE(gerufen, (QStringList{s("hinweis"), s("feldname"), s("feldname"), s("feldname")}));

        auto* kopf = qobject_cast<QVBoxLayout*>(d->_kopf_bereich->layout());
        QVERIFY(kopf);
        // The index checks below rest on these five entries and their order.
        QCOMPARE(kopf->count(), 5);
        QCOMPARE(kopf->spacing(), 9);
        auto* ueberschrift = qobject_cast<QLabel*>(kopf->itemAt(0)->widget());
        QVERIFY(ueberschrift);
        QCOMPARE(ueberschrift->text(), t("Marktvergleich"));
        QCOMPARE(ueberschrift->property("rolle").toString(), s("ueberschrift"));
        QCOMPARE(kopf->itemAt(1)->widget()->objectName(), s("aus_fabrik"));
        QVERIFY(kopf->itemAt(2)->layout());
        // The third entry is a nested layout, not a widget. indexOf() returns -1 for a widget that
        // is not directly in it, so this proves both membership and second place.
        QCOMPARE(kopf->itemAt(2)->layout()->indexOf(d->feld_begriff), 1);
        // Compared by the meta-object's name, so the type itself need not be known here. A class
        // inside a namespace would report its qualified name.
        QCOMPARE(QString::fromLatin1(kopf->itemAt(3)->widget()->metaObject()->className()), s("Flussbereich"));
        QCOMPARE(kopf->itemAt(4)->widget(), d->_eigkasten);
        QCOMPARE(d->_eigkasten->title(), t("Gewünschte Eigenschaften"));

        QVERIFY(d->feld_begriff->text().isEmpty());
        QVERIFY(d->feld_begriff->isClearButtonEnabled());
        QCOMPARE(d->btn_suchen->property("rolle").toString(), s("haupt"));
        QCOMPARE(d->btn_suchen->minimumWidth(), 130);
        // isHidden() reports the button's own state. isVisible() would be false for every child of
        // a window not yet shown and would prove nothing.
        QVERIFY(d->btn_browser->isHidden());
        QVERIFY(!d->btn_stopp->isEnabled());
        QVERIFY(d->btn_suchen->isEnabled());
        QCOMPARE(d->feld_marke->minimumWidth(), 150);
        QCOMPARE(d->feld_modell->minimumWidth(), 190);
        QCOMPARE(d->feld_menge->minimumWidth(), 150);
        QCOMPARE(d->feld_modell->placeholderText(), t("Modell / EAN / Art.-Nr. (optional)"));

        QStringList schluessel;
        // The order of the pairs matters as well: the indices used further down and in sperren()
        // refer to it, and the names are what _gewuenschte_eigenschaften() returns.
        for (const auto& [name, box] : d->eig_boxen) {
            schluessel << name;
            QVERIFY(!box->isChecked());
        }
        QCOMPARE(schluessel, (QStringList{s("vegan"), s("vegetarisch"), s("glutenfrei"), s("laktosefrei"),
                                          s("zuckerfrei"), s("bio"), s("pflanzlich")}));
        QVERIFY(!d->opt_nur_bestaetigt->isChecked());
        QVERIFY(d->_gewuenschte_eigenschaften().isEmpty());
        // Box order, not tick order.
        d->eig_boxen[5].second->setChecked(true);
        // Entry 5 ("bio") was ticked before entry 0 ("vegan"), yet the result must read vegan,
        // bio.
        d->eig_boxen[0].second->setChecked(true);
        QCOMPARE(d->_gewuenschte_eigenschaften(), (QStringList{s("vegan"), s("bio")}));
    }

    void eigenschaften_umbrechen() {
        auto d = dialog();
        d->resize(420, 820);
        d->show();
        // The positions are final only after the layout has run for the shown window, so the
        // geometry is read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // Narrow: the seven boxes stand on more than one row, none cut off.
        QSet<int> zeilen;
        for (const auto& [name, box] : d->eig_boxen) {
            // Boxes in one row share their top edge, so the set ends up with one entry per row:
            // tops of 0, 0, 0, 24, 24, 48, 48 would give three.
            zeilen << box->geometry().top();
            // A box narrower than its size hint would have its label cut off.
            QVERIFY(box->width() >= box->sizeHint().width());
        }
        QVERIFY(zeilen.size() > 1);
        d->hide();
    }

    void vorbelegung_data() {
        QTest::addColumn<QStringList>("spalten");
        QTest::addColumn<QStringList>("werte");
        QTest::addColumn<QString>("marke");
        QTest::addColumn<QString>("modell");
        QTest::addColumn<QString>("menge");
        // Every row that uses this list must give its six values in the same order.
        const QStringList alle{s("bezeichnung"), s("url"), s("marke"), s("ean"), s("hersteller_nr"), s("inhalt")};
        QTest::newRow("ean vor herstellernummer")
            << alle << QStringList{s("Milch"), s(""), s("Weide"), s("4001234567890"), s("HN-7"), s("1 l")} << s("Weide")
            << s("4001234567890") << s("1 l");
        // An empty EAN counts as missing, so the manufacturer number moves up into the model
        // field.
        QTest::newRow("leere ean")
            << alle << QStringList{s("Milch"), s(""), s("Weide"), s(""), s("HN-7"), s("1 l")} << s("Weide") << s("HN-7")
            << s("1 l");
        // NULL is treated like an empty text: the model falls back to HN-7, brand and quantity
        // stay empty.
        QTest::newRow("ean null")
            << alle << QStringList{s("Milch"), s(""), s("<null>"), s("<null>"), s("HN-7"), s("<null>")} << QString()
            << s("HN-7") << QString();
        // The values are taken over untrimmed; only the model stays empty, since neither number is
        // given.
        QTest::newRow("menge mit leerzeichen bleibt")
            << alle << QStringList{s("Milch"), s(""), s(" Weide "), s(""), s(""), s("  500 g ")} << s(" Weide ")
            << QString() << s("  500 g ");
        // A row may lack columns altogether, and the dialog has to open on it just as it does on
        // empty values.
        QTest::newRow("ohne marke und ean spalte")
            << QStringList{s("bezeichnung"), s("url"), s("hersteller_nr")} << QStringList{s("Milch"), s(""), s("HN-7")}
            << QString() << s("HN-7") << QString();
    }
    void vorbelegung() {
        QFETCH(QStringList, spalten);
        QFETCH(QStringList, werte);
        QFETCH(QString, marke);
        QFETCH(QString, modell);
        QFETCH(QString, menge);
        auto d = dialog(zeile(spalten, werte));
        // QString treats a null and an empty string as equal, so the QString() in the data rows
        // matches an empty field.
        QCOMPARE(d->feld_marke->text(), marke);
        QCOMPARE(d->feld_modell->text(), modell);
        QCOMPARE(d->feld_menge->text(), menge);
    }

    void ohne_artikel_leer() {
        auto d = dialog();
        QVERIFY(d->feld_marke->text().isEmpty());
        QVERIFY(d->feld_modell->text().isEmpty());
        QVERIFY(d->feld_menge->text().isEmpty());
        QCOMPARE(d->feld_marke->placeholderText(), t("Marke (optional)"));
    }

    void vorschlaege_data() {
        QTest::addColumn<bool>("mit_artikel");
        QTest::addColumn<QStringList>("werte");  // bezeichnung, url, marke, ean, hersteller_nr
        QTest::addColumn<QString>("begriff");
        QTest::newRow("ohne artikel") << false << QStringList{} << QString();
        QTest::newRow("artikel ganz leer") << true << QStringList{s(""), s("https://www.rewe.de/p/1"), s(""), s(""), s("")}
                                           << QString();
        // The start term is given together with usable article data, which shows that it does not
        // displace the first proposal while the window is unshown.
        QTest::newRow("artikel mit angaben")
            << true << QStringList{s("Hafermilch Barista"), s("www.rewe.de/p/1"), s("Oatly"), s("7394376616037"), s("")}
            << s("start");
        QTest::newRow("nur bezeichnung")
            << true << QStringList{s("Hafermilch"), s(""), s("<null>"), s("<null>"), s("<null>")} << QString();
    }
    void vorschlaege() {
        QFETCH(bool, mit_artikel);
        QFETCH(QStringList, werte);
        QFETCH(QString, begriff);
        std::optional<db::Zeile> a;
        QStringList erwartet;
        if (mit_artikel) {
            a = zeile({s("bezeichnung"), s("url"), s("marke"), s("ean"), s("hersteller_nr")}, werte);
            // The expected terms come from the matcher itself, fed with the same details and with
            // NULL turned into an empty text. The test therefore checks what the dialog passes on
            // and shows, not how the terms are worded.
            basis::Json angaben = basis::Json::object();
            angaben["bezeichnung"] = werte[0].toStdString();
            angaben["marke"] = (werte[2] == s("<null>") ? QString() : werte[2]).toStdString();
            angaben["ean"] = (werte[3] == s("<null>") ? QString() : werte[3]).toStdString();
            angaben["hersteller_nr"] = (werte[4] == s("<null>") ? QString() : werte[4]).toStdString();
            erwartet = matcher::suchbegriffe(angaben);
        }
        auto d = dialog(a, false, {}, begriff);
        QCOMPARE(d->_begriffe, erwartet);
        // The position starts at 0, in step with the first proposal standing in the field.
        QCOMPARE(d->_begriff_nummer, 0);
        QCOMPARE(d->btn_begriff->isEnabled(), !erwartet.isEmpty());
        // The start term waits for the first show; the first proposal stands in the field.
        QCOMPARE(d->feld_begriff->text(), erwartet.isEmpty() ? QString() : erwartet.front());
        QCOMPARE(d->status->text(), erwartet.isEmpty() ? t("Suchbegriff eintragen und „Suchen“ drücken.")
                                                       : t("Suchbegriff prüfen und „Suchen“ drücken."));
        // Kept apart from the field and without surrounding spaces.
        QCOMPARE(d->_startbegriff, begriff.trimmed());
    }

    void gespeicherter_artikel_oeffnet() {
        // Has both an EAN and a manufacturer number, so it also confirms on a stored row that the
        // EAN wins.
        const db::Zeile a = gespeicherter_artikel();
        auto d = dialog(a);
        QCOMPARE(d->feld_marke->text(), s("Oatly"));
        QCOMPARE(d->feld_modell->text(), s("7394376616037"));
        QCOMPARE(d->feld_menge->text(), s(" 1 l "));
        QVERIFY(!d->_begriffe.isEmpty());
        QCOMPARE(d->feld_begriff->text(), d->_begriffe.front());
    }

    void mitgelieferte_adressen() {
        // A fresh store: the seeding adds nothing, the first sentence stands alone.
        {
            auto d = dialog();
            QCOMPARE(d->_neu_angelegt, 0);
            QCOMPARE(d->status->text(), t("Suchbegriff eintragen und „Suchen“ drücken."));
        }
        // A set-up market that grows: the dialog's own seeding adds the missing retailers
        // once, and the first message counts exactly those.
        const std::vector<haendler::Haendler> food = haendler::vorschlag(s("food"), s("DE"));
        QStringList gewaehlt;
        // Takes at most five retailers and copes with a shorter list.
        for (std::size_t i = 0; i < food.size() && i < 5; ++i) gewaehlt << food[i].domain;
        haendler::onboarding_abschliessen(*datenbank, s("DE"), s("food"), gewaehlt);
        // Widens the market after setup was finished with those few retailers, which leaves some
        // for the dialog to add.
        datenbank->einstellung_setzen(s("markt_bereich"), s("beides"));
        // Must be counted before the dialog exists, because its constructor already does the
        // seeding. With 5 rows before and 12 after, both _neu_angelegt and the message have to say
        // 7.
        const qint64 vorher = haendlerzahl();
        auto d = dialog();
        const qint64 neu = haendlerzahl() - vorher;
        // Without this check the test could pass with nothing added and would say nothing about
        // the count.
        QVERIFY(neu > 0);
        QCOMPARE(d->_neu_angelegt, int(neu));
        // The two sentences stand in one line, separated by two spaces, and the number is filled
        // in through the named placeholder.
        QCOMPARE(d->status->text(),
                 t("Suchbegriff eintragen und „Suchen“ drücken.") + s("  ") +
                     t("{zahl} Suchadressen wurden mitgeliefert und werden beim ersten Lauf geprüft.",
                       {{u"zahl", QString::number(neu)}}));
        // A second opening finds nothing left to add.
        auto zweiter = dialog();
        // The first dialog is still open, so the result rests on the store alone and not on the
        // window having been closed.
        QCOMPARE(zweiter->_neu_angelegt, 0);
    }

    void melden_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("rolle");
        QTest::addColumn<bool>("dunkel");
        // An empty art stands for the call without a second argument, so this row covers the
        // default, which has to look the same as "neutral".
        QTest::newRow("ohne art") << QString() << s("akzent") << false;
        QTest::newRow("neutral") << s("neutral") << s("akzent") << false;
        QTest::newRow("gut") << s("gut") << s("gut") << false;
        QTest::newRow("warnung") << s("warnung") << s("warnung") << false;
        QTest::newRow("fehler dunkel") << s("fehler") << s("fehler") << true;
    }
    void melden() {
        QFETCH(QString, art);
        QFETCH(QString, rolle);
        QFETCH(bool, dunkel);
        auto d = dialog(std::nullopt, dunkel);
        // The addresses are compared: the dialog has to refer to the shared palette, not to a copy
        // with equal colours.
        QCOMPARE(&d->farben, &theme::palette(dunkel));
        // Markup and an ampersand in the text show that the message is stored unchanged.
        const QString text = s("<b>Händler A & B</b>: 3 Treffer");
        if (art.isEmpty()) d->_melden(text);
        else d->_melden(text, art);
        const QString farbe = theme::farbtext(theme::palette(dunkel), rolle);
        // An unknown role must not slip through as an empty colour, which could leave both
        // comparisons below equal but meaningless.
        QVERIFY(!farbe.isEmpty());
        QCOMPARE(d->status->text(), text);
        QCOMPARE(d->status->styleSheet(), s("color: ") + farbe + s("; font-weight: 600;"));
        // The selector limits the bar to the frame with this role; a bare rule would also reach
        // the widgets inside it.
        QCOMPARE(d->statusfeld->styleSheet(),
                 s("QFrame[rolle=\"statusfeld\"] { border-left: 4px solid ") + farbe + s("; }"));
    }

    void palette_ohne_angabe() {
        auto d = dialog(std::nullopt, std::nullopt);
        // Without a given value the dialog follows the theme's current setting, whichever that is
        // on the test machine.
        QCOMPARE(&d->farben, &theme::palette(theme::ist_dunkel()));
    }

    // The search bar's ways in reach their handlers (the store has no retailer to tick), and
    // Enter is never taken by a default button that would end the window.
    void suchleiste_wege_data() {
        QTest::addColumn<QString>("weg");
        QTest::newRow("suchen") << s("suchen");
        QTest::newRow("enter") << s("enter");
    }
    // "Abbrechen" and every way of closing ask a running job to stop.
    void auftrag_stoppen_data() {
        QTest::addColumn<QString>("weg");
        QTest::newRow("abbrechen") << s("abbrechen");
        QTest::newRow("schliessen") << s("schliessen");
        QTest::newRow("escape") << s("escape");
    }
    void auftrag_stoppen() {
        QFETCH(QString, weg);
        auto d = dialog();
        d->show();
        // The job gets empty input and is put into the dialog by hand, so the stop can be tested
        // without a search being started.
        const auto auftrag = EngineAuftrag::neu(basis::Json::object(), {}, basis::Json::object(), {});
        d->_engine_auftrag = auftrag;
        // Needed for the "abbrechen" row: the lock enables the stop button, and a disabled button
        // would ignore the click.
        d->_sperren(true);
        // Remembered because asking for the stop must not write a message of its own.
        const QString vorher = d->status->text();
        if (weg == s("abbrechen")) QTest::mouseClick(d->btn_stopp, Qt::LeftButton);
        else if (weg == s("schliessen")) d->knoepfe->button(QDialogButtonBox::Close)->click();
        else QTest::keyClick(d.get(), Qt::Key_Escape);
        // The test's own handle keeps the job reachable even after the dialog has dropped its one.
        QVERIFY(auftrag->abgebrochen());
        QCOMPARE(d->status->text(), vorher);
        // The stop waits for the job's end report; a closed window lets the job go at once
        // and is idle again.
        const bool gestoppt = weg == s("abbrechen");
        // After "abbrechen" the window stays open, still holds the job and keeps the stop button
        // enabled; after "schliessen" and "escape" none of the three holds.
        QCOMPARE(d->isVisible(), gestoppt);
        QCOMPARE(d->_engine_auftrag == auftrag, gestoppt);
        QCOMPARE(d->btn_stopp->isEnabled(), gestoppt);
    }

    void suchleiste_wege() {
        QFETCH(QString, weg);
        // The article fills the search field, so the handler meets a missing retailer and not a
        // missing term.
        auto d = dialog(gespeicherter_artikel());
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        if (weg == s("suchen")) QTest::mouseClick(d->btn_suchen, Qt::LeftButton);
        else {
            d->feld_begriff->setFocus();
            // Return in a line edit also travels on to the dialog, where a default button would be
            // pressed by it.
            QTest::keyClick(d->feld_begriff, Qt::Key_Return);
        }
        QCOMPARE(d->status->text(), t("Kein Händler angekreuzt."));
        // Enter reached the handler, not the dialog's default button.
        QVERIFY(d->isVisible());
        // No stop was counted, so neither way went through closing.
        QCOMPARE(d->stopps, 0);
        d->hide();
    }

    void sperren() {
        auto d = dialog();
        // Both boxes belong to the dialog and are deleted with it.
        auto* a = new QCheckBox(s("A"), d.get());
        auto* b = new QCheckBox(s("B"), d.get());
        // Entered by hand because the fresh store offers no retailer to tick; the lock reaches
        // retailer boxes through this list.
        d->kreuze = {{s("a.de"), a}, {s("b.de"), b}};
        // Disabled before the lock: released all the same.
        b->setEnabled(false);
        d->feld_menge->setEnabled(false);
        d->eig_boxen[2].second->setEnabled(false);
        // The lock leaves this button alone. Its state depends on whether there are proposals, so
        // it is compared with the value from before, not with a fixed one.
        const bool begriff_vorher = d->btn_begriff->isEnabled();

        QList<QWidget*> gesperrt{d->btn_suchen,  d->btn_browser, d->feld_begriff, d->feld_marke,
                                 d->feld_modell, d->feld_menge,  d->opt_nur_bestaetigt, a, b};
        for (const auto& [name, box] : d->eig_boxen) gesperrt << box;

        d->_sperren(true);
        // The class name in the message narrows down which widget of the list failed.
        for (QWidget* w : gesperrt) QVERIFY2(!w->isEnabled(), qPrintable(w->metaObject()->className()));
        // The stop button runs opposite to all others: usable only while the window is locked.
        QVERIFY(d->btn_stopp->isEnabled());
        QCOMPARE(d->btn_begriff->isEnabled(), begriff_vorher);
        // Locking and releasing change only whether the browser button is enabled and must not
        // bring it into view.
        QVERIFY(d->btn_browser->isHidden());

        d->_sperren(false);
        // Releasing enables everything in the list and does not restore earlier states, so the
        // three widgets disabled above come back as well.
        for (QWidget* w : gesperrt) QVERIFY(w->isEnabled());
        QVERIFY(!d->btn_stopp->isEnabled());
        QCOMPARE(d->btn_begriff->isEnabled(), begriff_vorher);
        QVERIFY(d->btn_browser->isHidden());
    }

    void schliessen_data() {
        QTest::addColumn<QString>("weg");
        QTest::addColumn<int>("ergebnis");
        // Only the button ends with Accepted; Escape and closing the window both end with
        // Rejected.
        QTest::newRow("schliessen") << s("knopf") << int(QDialog::Accepted);
        QTest::newRow("escape") << s("escape") << int(QDialog::Rejected);
        QTest::newRow("fenster") << s("close") << int(QDialog::Rejected);
    }
    void schliessen() {
        QFETCH(QString, weg);
        QFETCH(int, ergebnis);
        auto d = dialog();
        // Set by hand to show that closing leaves the count for the caller to read.
        d->uebernommen = 2;
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // Attached before the window is closed, since a spy records only signals sent after its
        // creation.
        QSignalSpy fertig(d.get(), &QDialog::finished);
        if (weg == s("knopf")) QTest::mouseClick(d->knoepfe->buttons().front(), Qt::LeftButton);
        else if (weg == s("escape")) QTest::keyClick(d.get(), Qt::Key_Escape);
        else d->close();
        QCOMPARE(fertig.size(), 1);
        // The first front() is the first emission, the second its only argument, the result code.
        QCOMPARE(fertig.front().front().toInt(), ergebnis);
        QCOMPARE(d->result(), ergebnis);
        QVERIFY(!d->isVisible());
        // Closing can pass through more than one handler, for instance from the close event on to
        // reject(), yet the work may be stopped only once.
        QCOMPARE(d->stopps, 1);
        QCOMPARE(d->uebernommen, 2);
    }

    void schliessen_unsichtbar() {
        // A window never shown still stops its work when it is closed.
        auto d = dialog();
        // QDialog's own close event calls reject() only for a visible window, so the stop must not
        // depend on reject() alone.
        d->close();
        QCOMPARE(d->stopps, 1);
    }
};

}  // namespace marktvergleich

// Creates the QApplication that the widgets need and runs all slots. The moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(marktvergleich::TestMarktvergleichRahmen)
#include "test_marktvergleich_rahmen.moc"
