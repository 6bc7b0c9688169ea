// The main window's header bar, notices bar, shortcuts and the buttons outside any layout,
// and the operations acting on them: icon recolouring, theme switch, back button, notices.
#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/programm.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "artikelliste/artikelliste.h"
#include "mainwindow/hauptfenster.h"
#include "rueckgaengig/schrittverlauf.h"
#include "serverdienste/serverdienste.h"
#include "theme/farben.h"
#include "theme/fluss.h"
#include "theme/schalter.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using basis::Json;

namespace {

// A part of the window by its object name; null when there is none.
template <typename T>
T* teil(const QObject& wurzel, const char* name) {
    // The search covers all descendants, not just direct children, so a part is found however
    // deeply its layout nests it. A missing name gives null, and many callers use the result
    // without checking it, so an object name changed in the window has to be changed here too.
    return wurzel.findChild<T*>(QString::fromLatin1(name));
}

QPushButton* knopf(Hauptfenster& f, const QString& name) {
    return f.findChild<QPushButton*>(name);
}

// A null wichtigkeit or link leaves the key out of the object altogether, which is how the tests
// build a record that lacks the field. The other three arguments are assigned unchecked, so
// callers pass real strings for them.
Json mitteilung(const char* id, const char* wichtigkeit, const char* titel, const char* text, const char* link) {
    Json m = Json::object();
    m["id"] = id;
    if (wichtigkeit) m["wichtigkeit"] = wichtigkeit;
    m["titel"] = titel;
    m["text"] = text;
    if (link) m["link"] = link;
    return m;
}

// A successful notices check that delivered `liste`, as the job reports it.
void melden(Hauptfenster& f, const std::vector<Json>& liste) {
    // Calls the completion handler of the service directly, so no request runs and the result is
    // in place when this returns. The order of `liste` is kept in the array, and the tests rely on
    // it: the first entry becomes the current notice.
    Json eintraege = Json::array();
    for (const Json& m : liste) eintraege.push_back(m);
    f.serverdienste()->_mitteilungen_fertig(true, QVariant::fromValue(eintraege), QString());
}

Json gelesene_ids(Hauptfenster& f) {
    // A setting that was not stored yet reads as an empty list. Callers compare parsed JSON, so
    // spacing in the stored text does not matter to them; tests that care about the exact text
    // read the setting themselves.
    return basis::json_lesen(f.db->einstellung(QStringLiteral("mitteilungen_gelesen"), QStringLiteral("[]")).toStdString());
}

}  // namespace

// Each test method builds its own Datenordner before any window or database, so every data row
// starts from its own state and the folder outlives whatever uses it. Qt pairs a method with its
// data method through the suffix _data, wherever the two stand in the class. A failing QVERIFY or
// QCOMPARE returns from the method at once, so clean-up has to hang on destructors or guards.
class TestFensterKopf : public QObject {
    Q_OBJECT

private slots:
    void zentrale_zeilen_und_kopfzeile() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* aufbau = teil<QVBoxLayout>(fenster, "aufbau");
        auto* werkzeugleiste = teil<QFrame>(fenster, "werkzeugleiste");
        auto* leistenrahmen = teil<QVBoxLayout>(fenster, "leistenrahmen");
        auto* logo = teil<QLabel>(fenster, "logo");
        auto* zeitplananzeige = teil<QLabel>(fenster, "zeitplananzeige");
        auto* schalter_thema = teil<theme::Themenschalter>(fenster, "schalter_thema");
        QVERIFY(aufbau);
        // For a layout, parentWidget() is the widget it is installed on, so this proves that the
        // column is the central widget's own layout and not one nested further down.
        QCOMPARE(aufbau->parentWidget(), fenster.centralWidget());
        QCOMPARE(aufbau->contentsMargins(), QMargins(16, 14, 16, 12));
        QCOMPARE(aufbau->spacing(), 12);
        // Header frame first, the notices bar directly under it.
        QCOMPARE(aufbau->itemAt(0)->widget(), werkzeugleiste);
        QCOMPARE(aufbau->itemAt(1)->widget(), teil<QFrame>(fenster, "mitteilungsleiste"));
        QCOMPARE(werkzeugleiste->property("rolle").toString(), QStringLiteral("leiste"));
        QCOMPARE(leistenrahmen->parentWidget(), werkzeugleiste);
        QCOMPARE(leistenrahmen->contentsMargins(), QMargins(12, 7, 12, 0));
        QCOMPARE(leistenrahmen->spacing(), 0);

        // The cast gives null for another widget class, so the check below also pins the type of
        // the first row. Its member `zeile` is the layout whose items are examined by index from
        // here on.
        auto* marke = qobject_cast<Flussbereich*>(leistenrahmen->itemAt(0)->widget());
        QVERIFY(marke);
        Flusszeile* zeile = marke->zeile;
        // The indexes below depend on this count: logo 0, name block 1, schedule display 2, gap 3,
        // divider 4, gap 5, then notices, theme switch, settings and quit at 6 to 9. Adding an
        // item to the row shifts all those behind it. The 2 held by rechts_ab() is an index of the
        // same kind, that of the schedule display.
        QCOMPARE(zeile->count(), 10);
        QCOMPARE(zeile->abstand(), 8);
        QCOMPARE(zeile->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(zeile->rechts_ab(), std::optional<int>(2));
        QCOMPARE(zeile->itemAt(0)->widget(), logo);
        QWidget* namensblock = zeile->itemAt(1)->widget();
        QCOMPARE(namensblock->objectName(), QStringLiteral("namensblock"));
        QCOMPARE(zeile->itemAt(2)->widget(), zeitplananzeige);
        QVERIFY(zeile->itemAt(3)->spacerItem());
        QCOMPARE(zeile->itemAt(3)->sizeHint(), QSize(10, 1));
        auto* trenner = qobject_cast<QFrame*>(zeile->itemAt(4)->widget());
        QVERIFY(trenner);
        QCOMPARE(trenner->property("rolle").toString(), QStringLiteral("kopftrenner"));
        // Equal minimum and maximum sizes are how a fixed size shows in Qt; the same pair of
        // checks is used for the logo and the icon buttons.
        QCOMPARE(trenner->minimumSize(), QSize(1, 22));
        QCOMPARE(trenner->maximumSize(), QSize(1, 22));
        QCOMPARE(zeile->itemAt(5)->sizeHint(), QSize(6, 1));
        QCOMPARE(zeile->itemAt(6)->widget(), teil<QPushButton>(fenster, "btn_mitteilungen"));
        QCOMPARE(zeile->itemAt(7)->widget(), schalter_thema);
        QCOMPARE(zeile->itemAt(8)->widget(), teil<QPushButton>(fenster, "btn_einstellungen"));
        QCOMPARE(zeile->itemAt(9)->widget(), teil<QPushButton>(fenster, "btn_beenden"));

        QCOMPARE(logo->minimumSize(), QSize(30, 30));
        QCOMPARE(logo->maximumSize(), QSize(30, 30));
        QCOMPARE(zeitplananzeige->property("rolle").toString(), QStringLiteral("kopfstatus"));
        // This cap is what the last check of this test measures against, once the label has been
        // given a text far wider than it.
        QCOMPARE(zeitplananzeige->maximumWidth(), 190);
        // The construction's first schedule display replaced the placeholder tip; plain text,
        // since it shows stored settings.
        QVERIFY2(zeitplananzeige->toolTip().startsWith(QStringLiteral("Automatische Abfrage: aus")),
                 qPrintable(zeitplananzeige->toolTip()));
        QVERIFY(zeitplananzeige->text().startsWith(QStringLiteral("Automatik aus")));
        QCOMPARE(zeitplananzeige->textFormat(), Qt::PlainText);
        QCOMPARE(schalter_thema->toolTip(),
                 QStringLiteral("Zwischen hellem und dunklem Erscheinungsbild wechseln"));

        // Word mark untranslated, tagline in the interface's language; the block's width is fixed.
        const auto labels = namensblock->findChildren<QLabel*>();
        // findChildren returns siblings in the order they were added to the parent, so index 0 is
        // the word mark and index 1 the tagline. The count guards both accesses by index.
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels.at(0)->text(), basis::PROGRAMM.toUpper());
        QCOMPARE(labels.at(0)->property("rolle").toString(), QStringLiteral("wortmarke"));
        QCOMPARE(labels.at(1)->text(), QStringLiteral("Den Markt kennen. Preise sicher festlegen."));
        QCOMPARE(labels.at(1)->property("rolle").toString(), QStringLiteral("unterzeile"));
        QVERIFY(namensblock->minimumWidth() > 18);
        QCOMPARE(namensblock->maximumWidth(), namensblock->minimumWidth());

        // A narrow window wraps the row: it needs more height than a wide one.
        QVERIFY(marke->heightForWidth(250) > marke->heightForWidth(3000));
        // 300 characters ask for far more than 190 pixels, so the measured width can come out as
        // 190 only if the row's measuring respects the label's maximum. This stands last because
        // it overwrites the schedule text checked above.
        zeitplananzeige->setText(QString(300, QLatin1Char('x')));
        QCOMPARE(Flusszeile::_masse(zeile->itemAt(2)).width(), 190);
    }

    void knoepfe_ausserhalb_der_zeilen_data() {
        // The columns travel as QString, so the name can go straight into knopf() and the role can
        // be compared with the property converted to text.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tipp");
        QTest::addColumn<QString>("rolle");
        // Buttons no ribbon page shows: they keep their caption and stay hidden for good. "-": the
        // tooltip comes from the signal wiring.
        QTest::newRow("artikel") << "btn_artikel" << "Artikel  ▾" << "Anlegen, suchen, importieren, bearbeiten"
                                 << "haupt";
        QTest::newRow("abfrage") << "btn_abfrage" << "Abfragen  ▾" << "Preise jetzt abrufen" << "haupt";
        // An empty role also matches a button on which the property was not set, since an invalid
        // QVariant converts to an empty string.
        QTest::newRow("shops") << "btn_shops" << "Händler  ▾" << "Anmeldungen, Märkte und Händler-Vorlagen" << "";
        QTest::newRow("suche") << "btn_suche" << "Suchen"
                               << "Liste durchsuchen (Strg+F). Klappt eine Suchleiste auf." << "";
        QTest::newRow("suchen") << "btn_suchen" << "Bei Händler suchen" << "-" << "";
        QTest::newRow("shop") << "btn_shop" << "Händler öffnen" << "-" << "";
        QTest::newRow("auswahl") << "btn_auswahl" << "Auswahl abfragen" << "-" << "";
    }
    // The help menu is the only way to the first steps and the support package: the ribbon's
    // help page shows its button.
    void hilfeknopf_auf_der_hilfeseite() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        // isVisible() is true only when the widget and all its ancestors are shown, so without
        // this call the check on the help page would fail even with the button in its proper
        // place.
        fenster.show();
        fenster.reiter_waehlen(QStringLiteral("hilfe"));
        QPushButton* b = knopf(fenster, QStringLiteral("btn_hilfe"));
        QVERIFY(b);
        QVERIFY(b->isVisible());
        // "&&": the caption shows a plain ampersand, no mnemonic.
        QCOMPARE(b->text(), QString::fromUtf8("Erste Schritte && Support  ▾"));
        QCOMPARE(b->toolTip(), QStringLiteral("Benutzerhandbuch und erste Schritte (F1)"));
        // Leaving the page must hide the button again, which shows that its visibility follows the
        // chosen ribbon page and not just the window being shown.
        fenster.reiter_waehlen(QStringLiteral("artikel"));
        QVERIFY(!b->isVisible());
    }
    void knoepfe_ausserhalb_der_zeilen() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, tipp);
        QFETCH(QString, rolle);
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        // Showing a window also shows those children that were not hidden explicitly. Before that,
        // isHidden() would be true for practically any child, so the checks below mean something
        // only after this call.
        fenster.show();
        QPushButton* b = knopf(fenster, name);
        QVERIFY(b);
        QCOMPARE(b->text(), text);
        // Rows with "-" skip the tooltip here, but their caption, role, hidden state and parent
        // are still checked.
        if (tipp != QLatin1String("-")) QCOMPARE(b->toolTip(), tipp);
        QCOMPARE(b->property("rolle").toString(), rolle);
        QVERIFY(b->isHidden());
        QVERIFY(!b->isVisible());
        // A hidden child of the window itself, in no layout.
        QCOMPARE(b->parentWidget(), &fenster);
    }

    void kopfknoepfe_einzelheiten() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* btn_suche = teil<QPushButton>(fenster, "btn_suche");
        auto* btn_zurueck = teil<QPushButton>(fenster, "btn_zurueck");
        auto* btn_stopp = teil<QPushButton>(fenster, "btn_stopp");
        auto* btn_thema = teil<QPushButton>(fenster, "btn_thema");
        QVERIFY(btn_suche->isCheckable());
        QVERIFY(!btn_suche->isChecked());
        QVERIFY(btn_suche->minimumWidth() > 0);
        // The tooltip names the key as Strg+Z in the interface's language, while the key sequence
        // is written in Qt's portable form, Ctrl+Z.
        QCOMPARE(btn_zurueck->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(btn_zurueck->minimumSize(), QSize(38, 34));
        QCOMPARE(btn_zurueck->maximumSize(), QSize(38, 34));
        QCOMPARE(btn_zurueck->iconSize(), QSize(17, 17));
        // Empty undo history: the constructor's state pass leaves it disabled with its reason.
        QVERIFY(!btn_zurueck->isEnabled());
        QCOMPARE(btn_zurueck->toolTip(), QStringLiteral("Es gibt nichts zurückzunehmen."));
        QVERIFY(!btn_stopp->isEnabled());
        QVERIFY(btn_stopp && teil<QPushButton>(fenster, "btn_export"));
        // The theme button's caption belongs to the theme; it is never shown.
        QVERIFY(btn_thema->isHidden());
        QCOMPARE(btn_thema->parentWidget(), &fenster);
        // Command buttons exist for the ribbon to take over, and none is a shown window.
        for (const char* name : {"btn_neu", "btn_suchen", "btn_marktvergleich", "btn_quelle", "btn_import",
                                 "btn_bearbeiten", "btn_loeschen", "btn_vorlagen", "btn_shop", "btn_alle",
                                 "btn_auswahl", "btn_profil_zuweisen"}) {
            QPushButton* b = knopf(fenster, QString::fromLatin1(name));
            QVERIFY2(b, name);
            // A widget without a parent is a window of its own and would pop up separately if
            // shown. The test accepts a button that has a parent as well as one without a parent
            // that stays invisible; only the combination of both fails.
            QVERIFY2(!(b->isWindow() && b->isVisible()), name);
        }
    }

    // The back button asks before it takes the newest step back; with nothing to take back it
    // asks nothing.
    void zuruecknehmen_data() {
        QTest::addColumn<bool>("mit_schritt");
        QTest::addColumn<int>("antwort");
        // The empty case has Yes waiting as its answer, so a question asked by mistake would be
        // agreed to; the test notices it through the recorded questions. The answer column is an
        // int and is cast back to the button type before use.
        QTest::newRow("leer") << false << int(QMessageBox::Yes);
        QTest::newRow("nein") << true << int(QMessageBox::No);
        QTest::newRow("ja") << true << int(QMessageBox::Yes);
    }
    void zuruecknehmen() {
        QFETCH(bool, mit_schritt);
        QFETCH(int, antwort);
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        auto* btn_zurueck = teil<QPushButton>(fenster, "btn_zurueck");
        if (mit_schritt) {
            // The step is opened before the change and closed after it, so that the change to take
            // back lies between the two calls. The label carries markup on purpose: tooltip,
            // question and status message must all repeat it letter for letter.
            const rueckgaengig::Eintrag schritt = fenster.schritte->merken(QStringLiteral("Artikel <b>7</b> angelegt"),
                                                                          std::nullopt, true);
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = QStringLiteral("7");
            neu.url = QStringLiteral("https://www.shop.test/7");
            fenster.db->artikel_anlegen(neu);
            fenster.schritte->abschliessen(schritt);
            // The article was created past the window's own commands, so the button has to be told
            // to read the history again; after that it is enabled and names the newest step.
            fenster._zurueck_anzeigen();
            QVERIFY(btn_zurueck->isEnabled());
            QCOMPARE(btn_zurueck->toolTip(), QStringLiteral("Zurücknehmen: Artikel <b>7</b> angelegt (Strg+Z)"));
        }
        // The status text is taken as a baseline after the preparation, so the empty and the
        // declined case can prove that the click left it alone.
        const QString meldung_vorher = teil<QLabel>(fenster, "meldung")->text();
        // The reply has to be queued before the click, because click() runs the command within the
        // call and the question comes up before it returns.
        antworten.knopf(QMessageBox::StandardButton(antwort));
        btn_zurueck->setEnabled(true);  // a click reaches the command even when nothing is there
        btn_zurueck->click();

        if (!mit_schritt) {
            QVERIFY(antworten.gefragt().isEmpty());
            QCOMPARE(teil<QLabel>(fenster, "meldung")->text(), meldung_vorher);
            return;
        }
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().first().titel, QStringLiteral("Rückgängig"));
        QCOMPARE(antworten.gefragt().first().text,
                 QStringLiteral("Diesen Vorgang zurücknehmen?\n\n  Artikel <b>7</b> angelegt"));
        // Declining must leave everything as it was: the article still counts 1, the step can
        // still be taken back and the status text is the earlier one.
        if (antwort == QMessageBox::No) {
            QCOMPARE(fenster.db->anzahl_artikel(), qint64(1));
            QVERIFY(fenster.schritte->moeglich());
            QCOMPARE(teil<QLabel>(fenster, "meldung")->text(), meldung_vorher);
            return;
        }
        // Accepting brings the count from 1 back to 0 and uses up the one step in the history, so
        // the button falls back to the disabled state and the reason it has in a new window.
        QCOMPARE(fenster.db->anzahl_artikel(), qint64(0));
        QVERIFY(!fenster.schritte->moeglich());
        QVERIFY(!btn_zurueck->isEnabled());
        QCOMPARE(btn_zurueck->toolTip(), QStringLiteral("Es gibt nichts zurückzunehmen."));
        QCOMPARE(teil<QLabel>(fenster, "meldung")->text(), QStringLiteral("Zurückgenommen: Artikel <b>7</b> angelegt"));
        QCOMPARE(teil<QLabel>(fenster, "meldung")->textFormat(), Qt::PlainText);
    }

    void lose_knoepfe_sterben_mit_dem_fenster() {
        testbib::Datenordner ordner;
        // A QPointer turns null when its object is destroyed, which makes it possible to ask after
        // the window is gone whether the buttons went with it.
        QPointer<QPushButton> suchen, hilfe;
        {
            Hauptfenster fenster(false);
            suchen = teil<QPushButton>(fenster, "btn_suchen");
            hilfe = teil<QPushButton>(fenster, "btn_hilfe");
            // Without this check a button that was not found would be null from the start, and the
            // checks after the block would pass without proving anything.
            QVERIFY(suchen && hilfe);
        }
        QVERIFY(!suchen);
        QVERIFY(!hilfe);
    }

    void suchfeld() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* suche = teil<QLineEdit>(fenster, "suche");
        // No search groups exist in a new window; the tooltip checked below describes how Enter
        // turns the typed text into one and empties the field.
        QVERIFY(teil<artikelliste::Artikelliste>(fenster, "artikelliste")->suchgruppen().isEmpty());
        QCOMPARE(suche->placeholderText(),
                 QStringLiteral("Suchen und Enter für mehrere Begriffe (Nummer, Bezeichnung …) …"));
        QVERIFY(suche->isClearButtonEnabled());
        QCOMPARE(suche->minimumWidth(), 220);
        QCOMPARE(suche->maximumWidth(), 16777215);
        QCOMPARE(suche->toolTip(),
                 QStringLiteral("Enter übernimmt einen Suchbegriff und leert das Feld. Einzelne Suchkästchen sind "
                                "Alternativen (ODER). Ziehen Sie zwei Kästchen aufeinander, wenn beide Kriterien "
                                "passen müssen (UND).\n\nRechtsklick auf ein Suchkästchen: „Enthält“ oder „Ist "
                                "genau“ wählen."));
    }

    void tastenkuerzel() {
        testbib::Datenordner ordner;
        {
            // The search field's filter bar shows only over articles.
            db::Datenbank datenbank;
            // The article is stored through a database object of its own, whose block ends before
            // the window is built, so the window already finds it when it starts.
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = QStringLiteral("A-1");
            neu.url = QStringLiteral("https://www.shop-a.test/milch");
            datenbank.artikel_anlegen(neu);
        }
        Hauptfenster fenster(false);
        auto* suche = teil<QLineEdit>(fenster, "suche");
        auto* btn_mitteilung_schliessen = teil<QPushButton>(fenster, "btn_mitteilung_schliessen");
        fenster.show();
        // Key events and focus changes go to the active window, and activation arrives through the
        // event loop. Without the wait the focus checks would depend on timing.
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        suche->setText(QStringLiteral("abc"));
        btn_mitteilung_schliessen->setFocus();

        // Escape away from the field leaves it alone.
        QTest::keyClick(btn_mitteilung_schliessen, Qt::Key_Escape);
        QCOMPARE(suche->text(), QStringLiteral("abc"));

        // Find from anywhere in the window: focus into the field, text selected.
        QWidget* fokus = QApplication::focusWidget() ? QApplication::focusWidget() : &fenster;
        // The keys go to whatever widget has the focus, or to the window when none has, since a
        // key event needs a receiver. The focus check that follows is retried, because the change
        // may need a round of the event loop.
        QTest::keySequence(fokus, QKeySequence::Find);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(suche));
        QCOMPARE(suche->selectedText(), QStringLiteral("abc"));

        // The same key that did nothing when sent to another widget clears the field when the
        // field itself receives it, so Escape is bound to the field and not to the window.
        QTest::keyClick(suche, Qt::Key_Escape);
        QCOMPARE(suche->text(), QString());

        // Quick export: a window-wide Ctrl+E shortcut.
        int treffer = 0;
        // The matches are counted instead of stopping at the first one, because two enabled
        // shortcuts with the same key in one window are ambiguous to Qt, and it would then not
        // emit activated() for either in the usual way.
        for (QShortcut* k : fenster.findChildren<QShortcut*>())
            if (k->key() == QKeySequence(QStringLiteral("Ctrl+E")) && k->parent() == &fenster &&
                k->context() == Qt::WindowShortcut)
                ++treffer;
        QCOMPARE(treffer, 1);
    }

    void mitteilungsleiste_aufbau() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* mitteilungsleiste = teil<QFrame>(fenster, "mitteilungsleiste");
        auto* mitteilungs_text = teil<QLabel>(fenster, "mitteilungs_text");
        auto* btn_mitteilung_link = teil<QPushButton>(fenster, "btn_mitteilung_link");
        auto* btn_mitteilung_schliessen = teil<QPushButton>(fenster, "btn_mitteilung_schliessen");
        // With the window shown, a hidden bar is one that was hidden explicitly, not one that
        // merely waits for its window.
        fenster.show();
        QVERIFY(mitteilungsleiste->isHidden());
        QCOMPARE(mitteilungsleiste->property("rolle").toString(), QStringLiteral("karte"));
        auto* zeile = qobject_cast<QHBoxLayout*>(mitteilungsleiste->layout());
        QVERIFY(zeile);
        QCOMPARE(zeile->contentsMargins(), QMargins(12, 8, 10, 8));
        QCOMPARE(zeile->itemAt(0)->widget(), mitteilungs_text);
        // The text is given the stretch, so it takes the spare width and wraps in it while the two
        // buttons keep their own size at the end of the row.
        QCOMPARE(zeile->stretch(0), 1);
        QCOMPARE(zeile->itemAt(1)->widget(), btn_mitteilung_link);
        QCOMPARE(zeile->itemAt(2)->widget(), btn_mitteilung_schliessen);
        QCOMPARE(btn_mitteilung_link->text(), QStringLiteral("Weitere Informationen"));
        QCOMPARE(btn_mitteilung_schliessen->text(), QStringLiteral("Gelesen"));
        QVERIFY(mitteilungs_text->wordWrap());
        QCOMPARE(mitteilungs_text->textFormat(), Qt::PlainText);
        QCOMPARE(mitteilungs_text->textInteractionFlags(), Qt::TextSelectableByMouse);
        QVERIFY(mitteilungs_text->text().isEmpty());
        // Nothing current: "Gelesen" records nothing.
        const QString gelesen = fenster.db->einstellung(QStringLiteral("mitteilungen_gelesen"));
        // The setting is compared before and after the click, so the check holds whatever the
        // store held at first.
        btn_mitteilung_schliessen->click();
        QCOMPARE(fenster.db->einstellung(QStringLiteral("mitteilungen_gelesen")), gelesen);
    }

    void mitteilung_anzeigen_data() {
        QTest::addColumn<QString>("wichtigkeit");  // "-" for a record without the field
        QTest::addColumn<QString>("zeichen");
        QTest::addColumn<QString>("grund");
        QTest::addColumn<QString>("rand");
        // The last two columns are keys into the palette, not colours. The test looks them up in
        // the window's current palette, so changed colour values do not break these rows.
        QTest::newRow("info") << "info" << "ℹ" << "auswahl" << "akzent";
        QTest::newRow("warnung") << "warnung" << "⚠" << "hinweis_grund" << "warnung";
        QTest::newRow("kritisch") << "kritisch" << "●" << "fehler_grund" << "fehler";
        // The capital W makes this a different word from "warnung", so levels are matched by exact
        // case. A level that does not match is shown like "info", and so is a record without the
        // field in the next row.
        QTest::newRow("unbekannt") << "Warnung" << "ℹ" << "auswahl" << "akzent";
        QTest::newRow("fehlt") << "-" << "ℹ" << "auswahl" << "akzent";
    }
    void mitteilung_anzeigen() {
        QFETCH(QString, wichtigkeit);
        QFETCH(QString, zeichen);
        QFETCH(QString, grund);
        QFETCH(QString, rand);
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        auto* mitteilungsleiste = teil<QFrame>(fenster, "mitteilungsleiste");
        auto* mitteilungs_text = teil<QLabel>(fenster, "mitteilungs_text");
        auto* btn_mitteilung_schliessen = teil<QPushButton>(fenster, "btn_mitteilung_schliessen");
        fenster.show();
        // The bytes are kept in a variable because the notice is built from a pointer into them;
        // the array has to live until that call is done.
        const QByteArray w = wichtigkeit.toUtf8();
        // The first notice has no link and the second has one. The link button must stay hidden at
        // first, which proves that it follows the notice being shown and not the list as a whole.
        melden(fenster, {mitteilung("m1", wichtigkeit == "-" ? nullptr : w.constData(), "<b>Titel</b>", "Zeile", nullptr),
                         mitteilung("m2", "info", "Zweite", "", "https://example.org/")});
        fenster._mitteilung_anzeigen();
        QVERIFY(mitteilungsleiste->isVisible());
        // The text is the sign, two spaces, the title, a line break and the body: for "warnung" it
        // is "⚠  <b>Titel</b>" followed by "Zeile". The tags stay readable because the label shows
        // plain text.
        QCOMPARE(mitteilungs_text->text(), zeichen + QStringLiteral("  <b>Titel</b>\nZeile"));
        QVERIFY(!teil<QPushButton>(fenster, "btn_mitteilung_link")->isVisible());
        const theme::Palette& f = fenster.farben();
        const QString stil = mitteilungsleiste->styleSheet();
        QVERIFY2(stil.contains(QStringLiteral("background: ") + f.at(grund)), qPrintable(stil));
        QVERIFY2(stil.contains(QStringLiteral("1px solid ") + f.at(rand)), qPrintable(stil));
        QVERIFY(stil.contains(QStringLiteral("border-radius: 6px")));
        QVERIFY(stil.contains(QStringLiteral("color: ") + f.at("schrift")));
        // Only a critical notice asks, once.
        QCOMPARE(antworten.gefragt().size(), wichtigkeit == "kritisch" ? 1 : 0);
        // Showing the same notice again must not ask again: for "kritisch" the count of recorded
        // questions stays 1, for the other levels 0.
        fenster._mitteilung_anzeigen();
        QCOMPARE(antworten.gefragt().size(), wichtigkeit == "kritisch" ? 1 : 0);
        if (wichtigkeit == "kritisch") {
            QCOMPARE(antworten.gefragt().at(0).titel, QStringLiteral("Wichtige Mitteilung"));
            // The title becomes the main text of the question and the body its informative text,
            // both unchanged. With no link in the notice, the question leads to no address being
            // opened.
            QCOMPARE(antworten.gefragt().at(0).text, QStringLiteral("<b>Titel</b>"));
            QCOMPARE(antworten.gefragt().at(0).informativ, QStringLiteral("Zeile"));
            QCOMPARE(antworten.gefragt().at(0).meldungsart, rueckfrage::Art::warnung);
        }
        QVERIFY(antworten.geoeffnet().isEmpty());
        // The first notice is the current one: reading it records its id and shows the next.
        btn_mitteilung_schliessen->click();
        QVERIFY(gelesene_ids(fenster) == Json::array({"m1"}));
        // Marking m1 read moves on to m2 without another check. Its body is empty, so only the
        // beginning of the text is compared.
        QVERIFY(mitteilungs_text->text().startsWith(QStringLiteral("ℹ  Zweite")));

        // Empty list: hidden, nothing current ("Gelesen" records nothing).
        melden(fenster, {});
        // The bar disappears through the report itself, with no call to _mitteilung_anzeigen() in
        // between. m2 was dropped by the empty list and not read, so its id must not turn up in
        // the stored list afterwards.
        QVERIFY(mitteilungsleiste->isHidden());
        btn_mitteilung_schliessen->click();
        QVERIFY(gelesene_ids(fenster) == Json::array({"m1"}));
    }

    void kritische_mitteilung_mit_link_data() {
        // The choice is an index into the captions checked below: 0 is "Weitere Informationen", 1
        // is "OK", and -1 stands for closing the question without pressing either.
        QTest::addColumn<int>("wahl");
        QTest::addColumn<int>("geoeffnet");
        QTest::newRow("weitere informationen") << 0 << 1;
        QTest::newRow("ok") << 1 << 0;
        QTest::newRow("geschlossen") << -1 << 0;
    }
    void kritische_mitteilung_mit_link() {
        QFETCH(int, wahl);
        QFETCH(int, geoeffnet);
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        fenster.show();
        // The choice is set before the notice is delivered, because the question may come up as
        // soon as the window shows it.
        antworten.knopf_nummer(wahl);
        melden(fenster, {mitteilung("k", "kritisch", "T", "X", "https://example.org/info")});
        fenster._mitteilung_anzeigen();
        QVERIFY(teil<QPushButton>(fenster, "btn_mitteilung_link")->isVisible());
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().at(0).knoepfe, (QStringList{"Weitere Informationen", "OK"}));
        // Choosing 0 opens the link once; "OK" and closing open nothing, although the notice does
        // have a link.
        QCOMPARE(antworten.geoeffnet().size(), geoeffnet);
        if (geoeffnet) QCOMPARE(antworten.geoeffnet().at(0), QUrl(QStringLiteral("https://example.org/info")));
    }

    void link_oeffnen_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("offen");
        QTest::newRow("https") << "https://example.org/a?b=1" << true;
        QTest::newRow("http") << "http://example.org/" << true;
        // This row and the next two are refused: other schemes than http and https do not open,
        // and neither does a bare path, which has no scheme at all.
        QTest::newRow("datei") << "file:///etc/passwd" << false;
        QTest::newRow("skript") << "javascript:alert(1)" << false;
        QTest::newRow("programm") << "/usr/bin/xterm" << false;
    }
    void link_oeffnen() {
        QFETCH(QString, link);
        QFETCH(bool, offen);
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        auto* btn_mitteilung_link = teil<QPushButton>(fenster, "btn_mitteilung_link");
        // Nothing current: nothing opens.
        btn_mitteilung_link->click();
        QVERIFY(antworten.geoeffnet().isEmpty());

        const QByteArray l = link.toUtf8();
        // The level is "info", so no question comes up, and whatever is opened can be traced to
        // the click on the link button alone.
        melden(fenster, {mitteilung("a", "info", "T", "X", l.constData())});
        fenster._mitteilung_anzeigen();
        btn_mitteilung_link->click();
        QCOMPARE(antworten.geoeffnet().size(), offen ? 1 : 0);
        if (offen) QCOMPARE(antworten.geoeffnet().at(0), QUrl(link));
    }

    void gelesen_data() {
        // Both columns hold the raw text of the setting, and the result is compared as text.
        // Spacing therefore counts: the expected list has a blank after each comma.
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QString>("nachher");
        QTest::newRow("neu") << "[]" << R"(["a"])";
        // Marking "a" read again takes it out of its old place and appends it: from "a", 3, "b"
        // the first entry goes, 3 and "b" keep their order, and "a" comes last. The number in
        // between survives although it is not a string.
        QTest::newRow("nach hinten") << R"(["a", 3, "b"])" << R"([3, "b", "a"])";
        // Text that does not parse counts as an empty list, so the click still stores its id.
        // Valid JSON of another kind, like the object in the next row, is treated the same way.
        QTest::newRow("unlesbar") << "kaputt" << R"(["a"])";
        QTest::newRow("kein liste") << R"({"a": 1})" << R"(["a"])";
    }
    void gelesen() {
        QFETCH(QString, vorher);
        QFETCH(QString, nachher);
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* btn_mitteilung_schliessen = teil<QPushButton>(fenster, "btn_mitteilung_schliessen");
        auto* mitteilungsleiste = teil<QFrame>(fenster, "mitteilungsleiste");
        fenster.show();
        // Two of the three notices share the id "a". One click has to remove both, which leaves
        // just "b" of the three open.
        melden(fenster, {mitteilung("a", "info", "Erste", "", nullptr), mitteilung("b", "warnung", "Zweite", "", nullptr),
                         mitteilung("a", "info", "Doppelt", "", nullptr)});
        // Stored after the check, so that it decides only what marking read keeps.
        fenster.db->einstellung_setzen(QStringLiteral("mitteilungen_gelesen"), vorher);
        btn_mitteilung_schliessen->click();
        QCOMPARE(fenster.db->einstellung(QStringLiteral("mitteilungen_gelesen")), nachher);
        // Every notice with that id is gone; the next one shows.
        QCOMPARE(fenster.serverdienste()->mitteilungen_offen().size(), std::size_t(1));
        QVERIFY(teil<QLabel>(fenster, "mitteilungs_text")->text().startsWith(QStringLiteral("⚠  Zweite")));
        QVERIFY(mitteilungsleiste->isVisible());

        // This click reads "b", the last open notice, so the bar closes. Its id is found at the
        // back of the stored list, because new ids are appended.
        btn_mitteilung_schliessen->click();
        QVERIFY(mitteilungsleiste->isHidden());
        QVERIFY(gelesene_ids(fenster).back() == Json("b"));
        // Nothing current: a further click changes nothing.
        const QString stand = fenster.db->einstellung(QStringLiteral("mitteilungen_gelesen"));
        btn_mitteilung_schliessen->click();
        QCOMPARE(fenster.db->einstellung(QStringLiteral("mitteilungen_gelesen")), stand);
    }

    void gelesen_behaelt_die_letzten_500() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        Json alt = Json::array();
        // The list holds 0 to 499. Appending 1000 makes 501 entries, so the oldest one, 0, is
        // dropped: the size stays 500, the front is 1 and the back 1000.
        for (int i = 0; i < 500; ++i) alt.push_back(i);
        fenster.db->einstellung_setzen(QStringLiteral("mitteilungen_gelesen"),
                                       basis::json_qtext(alt, basis::JsonStil::python));
        // Built by hand because mitteilung() takes its id as text, while this one is a number and
        // must be stored as a number. The record also has no body and no level.
        Json m = Json::object();
        m["id"] = 1000;
        m["titel"] = "T";
        melden(fenster, {m});
        teil<QPushButton>(fenster, "btn_mitteilung_schliessen")->click();
        const Json neu = gelesene_ids(fenster);
        QCOMPARE(neu.size(), std::size_t(500));
        QVERIFY(neu.front() == Json(1));
        QVERIFY(neu.back() == Json(1000));
    }

    void zeichen_setzen_data() {
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QString>("tipp");
        QTest::newRow("keine") << 0 << "Mitteilungen";
        QTest::newRow("drei") << 3 << "Mitteilungen (3)";
    }
    void zeichen_setzen() {
        QFETCH(int, anzahl);
        QFETCH(QString, tipp);
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* schalter_thema = teil<theme::Themenschalter>(fenster, "schalter_thema");
        auto* logo = teil<QLabel>(fenster, "logo");
        auto* filterzeichen = teil<QLabel>(fenster, "filterzeichen");
        auto* btn_mitteilungen = teil<QPushButton>(fenster, "btn_mitteilungen");
        auto* btn_einstellungen = teil<QPushButton>(fenster, "btn_einstellungen");
        auto* btn_beenden = teil<QPushButton>(fenster, "btn_beenden");
        std::vector<Json> liste;
        // The temporary string lives until the end of the full expression, so its c_str() is valid
        // throughout the call. The ids "0", "1" and "2" differ, so no notice is merged with
        // another.
        for (int i = 0; i < anzahl; ++i) liste.push_back(mitteilung(std::to_string(i).c_str(), "info", "T", "X", nullptr));
        melden(fenster, liste);
        QSignalSpy umgeschaltet(schalter_thema, &QAbstractButton::toggled);
        // Changing the checked state emits toggled, the signal through which thema_umschalten()
        // shows the window changing its theme. The spy is cleared afterwards so that it counts
        // just what _zeichen_setzen() emits.
        schalter_thema->setChecked(!fenster.dunkel());
        umgeschaltet.clear();
        fenster._zeichen_setzen();
        // The icon pass must bring the switch in line silently, since an emitted toggled would
        // come back to the window as a request to change the theme.
        QCOMPARE(umgeschaltet.count(), 0);
        QCOMPARE(schalter_thema->isChecked(), fenster.dunkel());
        QCOMPARE(schalter_thema->farben, fenster.farben());

        QVERIFY(!logo->pixmap().isNull());
        QCOMPARE(logo->pixmap().size(), QSize(26, 26));
        QVERIFY(!teil<QPushButton>(fenster, "btn_zurueck")->icon().isNull());
        // This label is optional here: it is checked when the window has one, and its absence is
        // no failure.
        if (filterzeichen) QVERIFY(!filterzeichen->pixmap().isNull());
        for (QPushButton* b : {btn_mitteilungen, btn_einstellungen, btn_beenden}) {
            // These three buttons show an icon and no caption, so the tooltip is where their name
            // appears. For the notices button it also carries the number of open notices, left out
            // when there are none.
            QVERIFY(b->text().isEmpty());
            QVERIFY(!b->icon().isNull());
            QCOMPARE(b->minimumSize(), QSize(34, 34));
            QCOMPARE(b->maximumSize(), QSize(34, 34));
            QCOMPARE(b->iconSize(), QSize(17, 17));
        }
        QCOMPARE(btn_mitteilungen->toolTip(), tipp);
        QCOMPARE(btn_einstellungen->toolTip(), QStringLiteral("Einstellungen"));
        QCOMPARE(btn_beenden->toolTip(), QStringLiteral("Kelvaro beenden (Strg+Q)"));
    }

    void thema_umschalten() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        QVERIFY(!fenster.dunkel());
        auto* schalter = teil<theme::Themenschalter>(fenster, "schalter_thema");
        // The switch reporting the state in force changes nothing.
        emit schalter->toggled(false);
        QVERIFY(!fenster.dunkel());
        QCOMPARE(fenster.db->einstellung(QStringLiteral("thema")), QStringLiteral("hell"));

        // Emitting the signal leaves the checked state of the switch untouched, so the window
        // reacts to the argument alone. The argument is a target state: sending true a second time
        // must keep the dark theme and not flip back.
        emit schalter->toggled(true);
        QVERIFY(fenster.dunkel());
        QCOMPARE(fenster.db->einstellung(QStringLiteral("thema")), QStringLiteral("dunkel"));
        emit schalter->toggled(true);
        QVERIFY(fenster.dunkel());

        // The button is hidden, but click() works on any enabled button. Unlike the switch it
        // carries no target state, so from dark it goes to light, and the setting follows.
        teil<QPushButton>(fenster, "btn_thema")->click();
        QVERIFY(!fenster.dunkel());
        QCOMPARE(fenster.db->einstellung(QStringLiteral("thema")), QStringLiteral("hell"));
    }

    void dunkles_thema_gespeichert() {
        testbib::Datenordner ordner;
        {
            // The setting is written and this database object destroyed before the window is
            // built, so the window has to pick up the dark theme during construction. The switch
            // must then already be in the matching position.
            db::Datenbank vorab;
            vorab.einstellung_setzen(QStringLiteral("thema"), QStringLiteral("dunkel"));
        }
        Hauptfenster fenster(false);
        QVERIFY(fenster.dunkel());
        QVERIFY(teil<theme::Themenschalter>(fenster, "schalter_thema")->isChecked());
        QCOMPARE(fenster.db->einstellung(QStringLiteral("thema")), QStringLiteral("dunkel"));
    }

    // Another program holds the store while the user switches pages: each switch that cannot
    // store the choice says so, and the ribbon and the page agree all along, also after the lock
    // is gone, where the next switch is stored.
    void seitenwechsel_bei_gesperrtem_speicher() {
        testbib::Datenordner ordner;
        QString pfad;
        {
            db::Datenbank vorab;
            // The path is kept for the helper process below, which has to open the very same
            // database file.
            pfad = vorab.pfad;
            vorab.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url, browserprofil) "
                                 u"VALUES ('A-1', 'Erbsen fein 1 kg', 'https://www.laden-a.test/p/1', 'Standard')");
            // A second start: the tours were offered at the first.
            vorab.einstellung_setzen(QStringLiteral("reiter"), QStringLiteral("shops"));
            vorab.einstellung_setzen(QStringLiteral("tour_gemacht"), QStringLiteral("1"));
        }
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString& ort, const QString& meldung) { gemeldet << ort + u':' + meldung; });
        // The reporter refers to a local list, so it has to be removed however the test ends, also
        // after a failed check. The guard is declared after the list and before the window: it
        // runs once the window is destroyed and while the list still exists, so messages from the
        // window's destruction have a valid target.
        const auto melder_zurueck = qScopeGuard([] { basis::fehlermelder_setzen(nullptr); });
        basis::TestUhr uhr;
        Hauptfenster fenster(false);
        fenster.show();
        // The start's own work done before the other program takes the store.
        uhr.vorspulen(60000);
        // The checks below expect exactly one message for each click. Work left over from the
        // start that first tried to write under the lock could add another and spoil the count.
        QCoreApplication::processEvents();
        auto* stapel = fenster.findChild<QStackedWidget*>();
        QVERIFY(stapel);
        // The tab checked, its band row shown and the centre's page: one and the same page.
        const auto zeigt = [&](const char* seite, int stapelseite) {
            // Each of the three tabs must be checked exactly when it is the expected page, so a
            // second checked tab fails as surely as a wrong one. A missing tab fails too.
            for (const char* s : {"artikel", "shops", "auswertung"}) {
                auto* knopf = teil<QPushButton>(fenster, qPrintable(QStringLiteral("reiter_") + QLatin1String(s)));
                if (!knopf || knopf->isChecked() != (qstrcmp(s, seite) == 0)) return false;
            }
            return stapel->currentIndex() == stapelseite;
        };
        // The window opened on the page stored beforehand. This is also the baseline that makes
        // the first click below a real change of page.
        QVERIFY(zeigt("shops", 2));

        QProcess halter;
        // BEGIN IMMEDIATE takes SQLite's write lock at once, so other connections cannot write
        // until the commit. With isolation_level=None Python starts no transactions itself, the
        // flush gets the word out through the pipe at once, and reading from standard input holds
        // the lock until the test lets go.
        halter.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sqlite3, sys\n"
                                     "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                     "c.execute('BEGIN IMMEDIATE')\n"
                                     "print('gehalten', flush=True)\n"
                                     "sys.stdin.readline()\n"
                                     "c.execute('COMMIT')\n"),
                      pfad});
        QVERIFY(halter.waitForStarted());
        QByteArray ausgabe;
        // The expression is evaluated again on each try and appends what has arrived, so the word
        // is found even when it comes in pieces. No page is clicked before it is there, because
        // without the lock the writes would succeed.
        QTRY_VERIFY_WITH_TIMEOUT((ausgabe += halter.readAllStandardOutput()).contains("gehalten"), 20000);
        // The article page has index 1 in the centre and the shops page 2. Starting from "shops",
        // each of the three clicks goes to a different page than the one shown.
        for (const auto& [seite, stapelseite] : {std::pair{"artikel", 1}, std::pair{"shops", 2}, std::pair{"artikel", 1}}) {
            gemeldet.clear();
            teil<QPushButton>(fenster, qPrintable(QStringLiteral("reiter_") + QLatin1String(seite)))->click();
            // One message, with the page switch as its source and the lock as its reason. The list
            // is cleared on each round, so a message from an earlier click cannot stand in for a
            // missing one.
            QVERIFY2(gemeldet.size() == 1 && gemeldet.first().startsWith(QStringLiteral("reiter_waehlen:")) &&
                         gemeldet.first().contains(QStringLiteral("gesperrt")),
                     qPrintable(gemeldet.join(u'|')));
            // Failing to store the choice does not stop the switch: the page changes all the same,
            // and tab and centre agree on it.
            QVERIFY2(zeigt(seite, stapelseite), seite);
        }
        // The line ends the helper's wait, after which it commits and exits. An exit code of 0
        // shows that the script ran through to its commit.
        halter.write("\n");
        halter.closeWriteChannel();
        QVERIFY(halter.waitForFinished(20000));
        QCOMPARE(halter.exitCode(), 0);
        QVERIFY(zeigt("artikel", 1));
        // The window shows "artikel", but the setting still has the "shops" from the preparation,
        // since none of the three writes got through and none was made up for later.
        QCOMPARE(fenster.db->einstellung(QStringLiteral("reiter")), QStringLiteral("shops"));
        gemeldet.clear();
        // With the lock gone the switch is stored without a message. The centre stays at index 1,
        // which this page shares with the article page, so here the checked tab tells the two
        // apart.
        teil<QPushButton>(fenster, "reiter_auswertung")->click();
        QCOMPARE(gemeldet, QStringList());
        QVERIFY(zeigt("auswertung", 1));
        QCOMPARE(fenster.db->einstellung(QStringLiteral("reiter")), QStringLiteral("auswertung"));
    }

    // A page that cannot be shown (the article list unreadable) is refused: the switch says so,
    // and the tab checked, its band row and the centre stay on the page before, with the choice
    // stored before. Once the list reads again, the same switch goes through.
    void abgelehnter_seitenwechsel_data() {
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<int>("stapelseite");  // the centre's page once the switch goes through
        QTest::newRow("Händlerseite") << QStringLiteral("shops") << 2;
        // The index equals that of the starting page, so for this row the refusal and the later
        // success can be told apart by the tab and its band but not by the centre.
        QTest::newRow("Auswertung") << QStringLiteral("auswertung") << 1;
    }
    void abgelehnter_seitenwechsel() {
        QFETCH(QString, ziel);
        QFETCH(int, stapelseite);
        testbib::Datenordner ordner;
        {
            db::Datenbank vorab;
            vorab.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url, browserprofil) "
                                 u"VALUES ('A-1', 'Erbsen fein 1 kg', 'https://www.laden-a.test/p/1', 'Standard')");
            vorab.einstellung_setzen(QStringLiteral("reiter"), QStringLiteral("artikel"));
            vorab.einstellung_setzen(QStringLiteral("tour_gemacht"), QStringLiteral("1"));
        }
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString& ort, const QString& meldung) { gemeldet << ort + u':' + meldung; });
        // As in the test before, the guard sits between the list and the window, so the reporter
        // is removed after the window is gone and before the list is.
        const auto melder_zurueck = qScopeGuard([] { basis::fehlermelder_setzen(nullptr); });
        basis::TestUhr uhr;
        Hauptfenster fenster(false);
        fenster.show();
        uhr.vorspulen(60000);
        QCoreApplication::processEvents();
        auto* stapel = fenster.findChild<QStackedWidget*>();
        QVERIFY(stapel);
        // Stricter than its namesake in the test above: besides the checked tab and the centre it
        // also compares the band row of each page, where one exists.
        const auto zeigt = [&](const QString& seite, int seite_im_stapel) {
            for (const char* s : {"artikel", "shops", "auswertung"}) {
                auto* knopf = teil<QPushButton>(fenster, qPrintable(QStringLiteral("reiter_") + QLatin1String(s)));
                auto* band = teil<QWidget>(fenster, qPrintable(QStringLiteral("band_") + QLatin1String(s)));
                if (!knopf || knopf->isChecked() != (seite == QLatin1String(s))) return false;
                // isVisibleTo() tells whether the band would be seen if the window were, so the
                // answer depends on what is hidden between the two and not on the window's own
                // state.
                if (band && band->isVisibleTo(&fenster) != (seite == QLatin1String(s))) return false;
            }
            return stapel->currentIndex() == seite_im_stapel;
        };
        QVERIFY(zeigt(QStringLiteral("artikel"), 1));

        // Renaming the table makes statements on `artikel` fail while its rows stay intact, so the
        // later rename brings the list back as it was.
        fenster.db->con.ausfuehren(u"ALTER TABLE artikel RENAME TO artikel_beiseite");
        fenster.db->con.commit();
        teil<QPushButton>(fenster, qPrintable(QStringLiteral("reiter_") + ziel))->click();
        QVERIFY2(gemeldet.size() == 1 && gemeldet.first().startsWith(QStringLiteral("reiter_waehlen:")),
                 qPrintable(gemeldet.join(u'|')));
        // Here the message comes with a refusal, unlike under the locked store, where the page
        // changed and only the storing failed. Tab, band, centre and setting all keep "artikel".
        QVERIFY(zeigt(QStringLiteral("artikel"), 1));
        QCOMPARE(fenster.db->einstellung(QStringLiteral("reiter")), QStringLiteral("artikel"));

        fenster.db->con.ausfuehren(u"ALTER TABLE artikel_beiseite RENAME TO artikel");
        fenster.db->con.commit();
        // Cleared so that the next check speaks for the second attempt alone. The same click now
        // has to pass without a message, change the page and store the choice.
        gemeldet.clear();
        teil<QPushButton>(fenster, qPrintable(QStringLiteral("reiter_") + ziel))->click();
        QCOMPARE(gemeldet, QStringList());
        QVERIFY(zeigt(ziel, stapelseite));
        QCOMPARE(fenster.db->einstellung(QStringLiteral("reiter")), ziel);
    }
};

// Supplies main() with an application object and runs the private slots as tests. The class with
// Q_OBJECT is defined in this source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestFensterKopf)
#include "test_fenster_kopf.moc"
