// The settings dialog's frame: blocks, the tab builder and the six tabs with the start tab.
#include "bib/datenordner.h"
#include "bib/platzhalter_ganz.h"
#include "bib/sprache.h"
#include "bib/tabweg.h"
#include "db/datenbank.h"
#include "einstellungen/einstellungen.h"
#include "theme/einrichtung.h"
#include "theme/farben.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <optional>

using einstellungen::Einstellungsblock;
using einstellungen::EinstellungenDialog;

// Lets the optional travel as a test data column: start_reiter_data declares it with addColumn and
// start_reiter reads it back with QFETCH. The macro has to stand outside every namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// Null when the cell is empty or holds an item that is no widget. A widget that spans several
// cells is found at each of them.
QWidget* an(const QGridLayout* g, int zeile, int spalte) {
    QLayoutItem* item = g->itemAtPosition(zeile, spalte);
    return item ? item->widget() : nullptr;
}

// Row, column, row span, column span of `w` in the grid.
QList<int> lage(const QGridLayout* g, QWidget* w) {
    const int i = g->indexOf(w);
    // indexOf gives -1 for a widget the grid does not hold. The empty list then differs from every
    // expected four numbers, so the comparison fails and the unset integers below are never read.
    if (i < 0)
        return {};
    int z, sp, zs, ss;
    g->getItemPosition(i, &z, &sp, &zs, &ss);
    return {z, sp, zs, ss};
}

// A failing check returns from this helper only: the test is marked as failed, but its caller runs
// on.
void pruefe_hinweis(QLabel* l, const QString& text) {
    QVERIFY(l);
    QCOMPARE(l->text(), text);
    QCOMPARE(l->property("rolle").toString(), s("hinweis"));
    // Plain text keeps markup in a hint literal; block_zeilen passes a link tag to prove it.
    QCOMPARE(l->textFormat(), Qt::PlainText);
    QVERIFY(l->wordWrap());
}

}  // namespace

// The block and page tests need no database; the dialog tests hand the one made in init to each
// dialog they build.
class TestEinstellungsrahmen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after the folder, so it is also destroyed before it, the same order cleanup keeps.
    std::unique_ptr<db::Datenbank> datenbank;

private slots:
    // QtTest runs this before every test function and again before every data row, so no row sees
    // settings that an earlier one stored.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
    }
    void cleanup() {
        // The database goes first because its file lies in the folder released next.
        datenbank.reset();
        ordner.reset();
    }

    // The title decides the kind of box: without one it is a plain widget, with one a group box.
    // Both carry the block's grid as their layout and start at row 0.
    void block_kasten() {
        Einstellungsblock ohne;
        QVERIFY(ohne.kasten);
        QVERIFY(!qobject_cast<QGroupBox*>(ohne.kasten.data()));
        QCOMPARE(ohne.kasten->layout(), ohne.gitter);
        QVERIFY(qobject_cast<QGridLayout*>(ohne.kasten->layout()));
        QCOMPARE(ohne._zeile, 0);
        // No page has taken the box yet, so it has no parent.
        QVERIFY(!ohne.kasten->parent());

        Einstellungsblock mit(s("Sichere Web-Anmeldedaten"));
        auto* box = qobject_cast<QGroupBox*>(mit.kasten.data());
        QVERIFY(box);
        QCOMPARE(box->title(), s("Sichere Web-Anmeldedaten"));
        QCOMPARE(box->layout(), mit.gitter);
        QCOMPARE(mit._zeile, 0);
    }

    // Rows are filled one after another; a hint takes a row of its own.
    void block_zeilen() {
        Einstellungsblock block(s("Mailbericht"));
        // Created without a parent; adding it to the block hands it to the box, as the loop at the
        // end checks.
        auto* server = new QLineEdit;
        QLabel* beschriftung = block.feld(s("SMTP-Server:"), server);
        QCOMPARE(block._zeile, 1);
        QCOMPARE(an(block.gitter, 0, 0), beschriftung);
        QCOMPARE(an(block.gitter, 0, 1), server);
        QCOMPARE(beschriftung->text(), s("SMTP-Server:"));
        // The buddy link lets a mnemonic in the label move the focus to the field.
        QCOMPARE(beschriftung->buddy(), server);

        auto* port = new QLineEdit;
        block.feld(s("Port:"), port, s("465 mit SSL, 587 mit STARTTLS."));
        // The field took row 1 and its hint row 2, so the next free row is 3.
        QCOMPARE(block._zeile, 3);
        QCOMPARE(lage(block.gitter, port), (QList<int>{1, 1, 1, 1}));
        auto* hinweis_port = qobject_cast<QLabel*>(an(block.gitter, 2, 1));
        pruefe_hinweis(hinweis_port, s("465 mit SSL, 587 mit STARTTLS."));
        // The hint of a labelled field stands under the field only, in column 1; the label column
        // stays empty.
        QVERIFY(!an(block.gitter, 2, 0));

        auto* schalter = new QCheckBox(s("Nur wichtige Artikel"));
        block.voll(schalter);
        QCOMPARE(block._zeile, 4);
        // Row 3, column 0, one row high, two columns wide: the widget covers the label column too.
        QCOMPARE(lage(block.gitter, schalter), (QList<int>{3, 0, 1, 2}));

        auto* zweiter = new QCheckBox(s("Bericht senden"));
        block.voll(zweiter, s("<a href=x>Seite</a>"));
        QCOMPARE(block._zeile, 6);
        QCOMPARE(lage(block.gitter, zweiter), (QList<int>{4, 0, 1, 2}));
        auto* hinweis_voll = qobject_cast<QLabel*>(an(block.gitter, 5, 0));
        pruefe_hinweis(hinweis_voll, s("<a href=x>Seite</a>"));
        // Under a full-width widget the hint spans both columns as well, unlike the hint under the
        // port field.
        QCOMPARE(lage(block.gitter, hinweis_voll), (QList<int>{5, 0, 1, 2}));

        QLabel* frei = block.hinweis(s("Ein Hinweis."));
        pruefe_hinweis(frei, s("Ein Hinweis."));
        QCOMPARE(lage(block.gitter, frei), (QList<int>{6, 0, 1, 2}));
        QCOMPARE(block._zeile, 7);

        block.abstand();
        // A gap is an empty row with a minimum height, 10 unless told otherwise. It uses up row 7,
        // so the gap of 24 lands in row 8 and the counter ends at 9.
        QCOMPARE(block.gitter->rowMinimumHeight(7), 10);
        block.abstand(24);
        QCOMPARE(block.gitter->rowMinimumHeight(8), 24);
        QCOMPARE(block._zeile, 9);
        // The hint's row before the gap keeps its own height.
        QCOMPARE(block.gitter->rowMinimumHeight(6), 0);

        // Everything added belongs to the box.
        for (QWidget* w : {static_cast<QWidget*>(server), static_cast<QWidget*>(port), static_cast<QWidget*>(schalter)})
            QCOMPARE(w->parentWidget(), block.kasten.data());
    }

    // A box that no tab took goes with its block; a placed one stays with its page.
    void block_lebensdauer() {
        // A QPointer turns null when its widget is destroyed, which makes the end of each box
        // visible here.
        QPointer<QWidget> lose;
        QPointer<QWidget> platziert;
        QScrollArea* seite = nullptr;
        {
            Einstellungsblock a, b(s("B"));
            lose = a.kasten;
            platziert = b.kasten;
            // Only b goes to a page; a keeps its box to itself. The page outlives this scope and
            // is deleted by hand below.
            seite = einstellungen::_reiter({&b});
        }
        QVERIFY(!lose);
        QVERIFY(platziert);
        delete seite;
        QVERIFY(!platziert);
    }

    void reiter_leer() {
        // The page comes back without a parent, so the test has to own it.
        std::unique_ptr<QScrollArea> flaeche(einstellungen::_reiter({}));
        QVERIFY(flaeche->widgetResizable());
        QCOMPARE(flaeche->frameShape(), QFrame::NoFrame);
        QWidget* seite = flaeche->widget();
        QVERIFY(seite);
        auto* aufbau = qobject_cast<QVBoxLayout*>(seite->layout());
        QVERIFY(aufbau);
        QCOMPARE(aufbau->contentsMargins(), QMargins(2, 8, 2, 2));
        QCOMPARE(aufbau->spacing(), 12);
        // Even without blocks there is one item, the stretch that takes the spare height and so
        // keeps blocks at the top.
        QCOMPARE(aufbau->count(), 1);
        QVERIFY(aufbau->itemAt(0)->spacerItem());
        QVERIFY(aufbau->itemAt(0)->expandingDirections() & Qt::Vertical);
    }

    void reiter_reihenfolge() {
        Einstellungsblock a(s("Erster")), b, c(s("Dritter"));
        // The order of the list counts, not the order in which the blocks were made. The page is
        // declared after the blocks and so is destroyed before them, along with the boxes it took.
        std::unique_ptr<QScrollArea> flaeche(einstellungen::_reiter({&c, &a, &b}));
        QLayout* aufbau = flaeche->widget()->layout();
        QCOMPARE(aufbau->count(), 4);
        QCOMPARE(aufbau->itemAt(0)->widget(), c.kasten.data());
        QCOMPARE(aufbau->itemAt(1)->widget(), a.kasten.data());
        QCOMPARE(aufbau->itemAt(2)->widget(), b.kasten.data());
        QVERIFY(aufbau->itemAt(3)->spacerItem());
        // The parent is the widget inside the scroll area, not the scroll area itself.
        QCOMPARE(a.kasten->parentWidget(), flaeche->widget());
    }

    void dialog_reiter() {
        // Must be declared before the dialog: destroyed in the other order, the parent would try
        // to delete a child that lives on the stack.
        QWidget eltern;
        EinstellungenDialog dialog(datenbank.get(), &eltern);
        QCOMPARE(dialog.db, datenbank.get());
        QCOMPARE(dialog.parentWidget(), &eltern);
        QCOMPARE(dialog.windowTitle(), s("Einstellungen"));
        const QStringList titel{s("Abfrage"), s("Automatik"), s("Export"), s("Sicherung"), s("Aktualisierung"), s("Erweitert")};
        const QStringList schluessel{s("abfrage"), s("automatik"), s("export"), s("sicherung"), s("aktualisierung"), s("erweitert")};
        QCOMPARE(dialog.reiter->count(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(dialog.reiter->tabText(i), titel[i]);
            auto* flaeche = qobject_cast<QScrollArea*>(dialog.reiter->widget(i));
            QVERIFY(flaeche);
            // For index 2 this gives "reiter_export".
            QCOMPARE(flaeche->objectName(), s("reiter_") + schluessel[i]);
            QVERIFY(flaeche->widgetResizable());
            QCOMPARE(flaeche->frameShape(), QFrame::NoFrame);
            QCOMPARE(flaeche->widget()->layout()->contentsMargins(), QMargins(2, 8, 2, 2));
            // The key table must keep the order of the tabs, since both are read with the same
            // index.
            QCOMPARE(QString::fromLatin1(einstellungen::EINSTELLUNGS_REITER[i]), schluessel[i]);
        }
        QCOMPARE(dialog.reiter->currentIndex(), 0);
        EinstellungenDialog ohne_eltern(datenbank.get());
        QVERIFY(!ohne_eltern.parentWidget());
    }

    void start_reiter_data() {
        QTest::addColumn<std::optional<QString>>("start");
        QTest::addColumn<int>("index");
        QTest::newRow("keiner") << std::optional<QString>() << 0;
        QTest::newRow("Sicherung") << std::optional<QString>(s("Sicherung")) << 3;
        QTest::newRow("automatik") << std::optional<QString>(s("automatik")) << 1;
        // Upper and lower case make no difference: "EXPORT" finds the key "export" at index 2.
        QTest::newRow("EXPORT") << std::optional<QString>(s("EXPORT")) << 2;
        QTest::newRow("AktualisierunG") << std::optional<QString>(s("AktualisierunG")) << 4;
        QTest::newRow("erweitert") << std::optional<QString>(s("erweitert")) << 5;
        QTest::newRow("abfrage") << std::optional<QString>(s("abfrage")) << 0;
        // A key that matches no tab falls back to the first one.
        QTest::newRow("unbekannt") << std::optional<QString>(s("mail")) << 0;
        // An optional that holds an empty string, as distinct from the first row, which holds
        // nothing.
        QTest::newRow("leer") << std::optional<QString>(QString()) << 0;
        // Blanks are not trimmed, so this is an unknown key.
        QTest::newRow("mit Blanks") << std::optional<QString>(s(" sicherung")) << 0;
        // The object name of a page is not accepted as its key.
        QTest::newRow("Titel statt Schluessel") << std::optional<QString>(s("reiter_export")) << 0;
    }
    void start_reiter() {
        QFETCH(std::optional<QString>, start);
        QFETCH(int, index);
        EinstellungenDialog dialog(datenbank.get(), nullptr, start);
        QCOMPARE(dialog.reiter->currentIndex(), index);
    }

    // Tab through each tab of the dialog as a keyboard user does: every stop lies in view and
    // is drawn otherwise while it has the focus.
    void tabweg_zeigt_jeden_stopp_data() {
        // Six tabs, each in light and dark, make twelve rows with names such as "abfrage hell".
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("dunkel");
        for (int i = 0; i < 6; ++i)
            for (const bool dunkel : {false, true})
                QTest::addRow("%s %s", einstellungen::EINSTELLUNGS_REITER[i], dunkel ? "dunkel" : "hell") << i << dunkel;
    }
    void tabweg_zeigt_jeden_stopp() {
        QFETCH(int, index);
        QFETCH(bool, dunkel);
        // The program's style and rules, as it starts.
        QApplication::setStyle(s("Fusion"));
        // Style, rules and colours belong to the application and outlast a row, so each row sets
        // them anew before it builds its dialog.
        theme::regeln_anwenden(QCoreApplication::instance());
        theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), dunkel);
        EinstellungenDialog dialog(datenbank.get());
        dialog.reiter->setCurrentIndex(index);
        dialog.show();
        // Keyboard focus needs an active window; being merely exposed would not be enough here.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Gives the walk a fixed start, with the same focus reason a real Tab press has.
        dialog.reiter->tabBar()->setFocus(Qt::TabFocusReason);
        const QList<testbib::Tabstopp> weg = testbib::tabweg(&dialog);
        // Without this a walk that found nothing would pass, as the loop would have nothing to
        // check.
        QVERIFY(weg.size() > 3);
        for (const testbib::Tabstopp& stopp : weg) {
            // False for a control on a page that is not the current one.
            QVERIFY2(stopp.widget->isVisible(), qPrintable(stopp.name));
            // A page's scrolling area draws no focus of its own: it scrolls to the control
            // that has it.
            QVERIFY2(!qobject_cast<QScrollArea*>(stopp.widget.data()), qPrintable(testbib::tabnamen(weg)));
            QVERIFY2(stopp.zeigt_fokus, qPrintable(testbib::tabnamen(weg)));
        }
    }

    // Every example in an empty field shows whole, or stands in the field's tool tip: on each
    // tab, in both languages, at the smallest and a common screen.
    void platzhalter_ganz_data() { testbib::platzhalter_zeilen(); }
    void platzhalter_ganz() {
        QFETCH(QString, sprache);
        QFETCH(QSize, groesse);
        // Stands before the dialog so that the language is chosen when the dialog builds its
        // texts, and stays in scope until the test ends.
        const testbib::Sprache gewaehlt(sprache);
        QApplication::setStyle(s("Fusion"));
        theme::regeln_anwenden(QCoreApplication::instance());
        theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), false);
        EinstellungenDialog dialog(datenbank.get());
        dialog.resize(groesse);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        int mit_platzhalter = 0;
        for (int i = 0; i < dialog.reiter->count(); ++i) {
            dialog.reiter->setCurrentIndex(i);
            // Lets the page just switched to be shown and laid out before its fields are measured.
            QApplication::processEvents();
            // Counts over all tabs the visible fields that have an example; fields already filled
            // in count too.
            for (const QLineEdit* feld : dialog.reiter->currentWidget()->findChildren<QLineEdit*>())
                if (feld->isVisible() && !feld->placeholderText().isEmpty()) ++mit_platzhalter;
            const QStringList abgeschnitten = testbib::abgeschnittene_platzhalter(&dialog);
            QVERIFY2(abgeschnitten.isEmpty(), qPrintable(dialog.reiter->tabText(i) + s(": ") + abgeschnitten.join(u"; ")));
        }
        // Guards against an empty success: if no examples were found, the checks above would have
        // had nothing to reject.
        QVERIFY(mit_platzhalter >= 3);
    }
};

// Creates the QApplication that the widgets need. The moc include after it is required because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestEinstellungsrahmen)
#include "test_einstellungsrahmen.moc"
