// The article dialog from the keyboard: what the user types first lands in the first field,
// Tab starts there and goes down the form, every stop shows that it has the focus, and the
// guided tour only shows: its words ask for nothing it blocks, Return through it to its end
// leaves an empty dialog open with the keyboard back in the first field.
#include "picker/artikeldialog.h"

#include "bib/datenordner.h"
#include "bib/platzhalter_ganz.h"
#include "bib/sprache.h"
#include "bib/tabweg.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "rundgang/rundgang.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "theme/farben.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

enum class Dialogart { neu, neu_ohne_datenbank, bearbeiten, quelle, gefuehrt };
Q_DECLARE_METATYPE(Dialogart)

namespace picker {

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Whether `w` lies inside the visible part of the form's scroll area.
bool im_blick(ArtikelDialog& d, QWidget* w) {
    QWidget* sicht = d._oben_rolle->viewport();
    const QRect stelle(w->mapTo(sicht, QPoint(0, 0)), w->size());
    return sicht->rect().intersects(stelle);
}

}  // namespace

class TestArtikeldialogFokus : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> datenbank;

    std::unique_ptr<ArtikelDialog> oeffnen(Dialogart art) {
        ArtikelDialog::Vorgaben v;
        v.dunkel = false;
        if (art != Dialogart::neu_ohne_datenbank) v.datenbank = datenbank.get();
        if (art == Dialogart::bearbeiten || art == Dialogart::quelle) {
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = s("100");
            neu.bezeichnung = s("Margarine");
            neu.url = s("https://www.dialog-fokus.test/p/1");
            v.artikel = datenbank->artikel(datenbank->artikel_anlegen(neu));
            v.nur_quelle = art == Dialogart::quelle;
        }
        v.tutorial = art == Dialogart::gefuehrt;
        return std::make_unique<ArtikelDialog>(v);
    }
    static qint64 artikelzahl(db::Datenbank& d) { return std::get<qint64>(d.con.wert(u"SELECT COUNT(*) FROM artikel")); }

private slots:
    void initTestCase() {
        QApplication::setStyle(s("Fusion"));
        theme::regeln_anwenden(QCoreApplication::instance());
    }
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
        theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), false);
    }
    void cleanup() {
        qApp->setStyleSheet(QString());
        sprache::waehlen(s("de"));
        datenbank.reset();
        ordner.reset();
    }

    // The dialog opens with the keyboard in its first field: typed at once, the number lands
    // there (the address, where a source is edited and the number is locked).
    void erstes_feld_hat_den_fokus_data() {
        QTest::addColumn<Dialogart>("art");
        QTest::newRow("neu") << Dialogart::neu;
        QTest::newRow("neu ohne Datenbank") << Dialogart::neu_ohne_datenbank;
        QTest::newRow("bearbeiten") << Dialogart::bearbeiten;
        QTest::newRow("Händlerquelle") << Dialogart::quelle;
    }
    void erstes_feld_hat_den_fokus() {
        QFETCH(Dialogart, art);
        auto d = oeffnen(art);
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        QLineEdit* erstes = art == Dialogart::quelle ? d->feld_url : d->feld_nummer;
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(erstes));
        erstes->clear();
        QTest::keyClicks(QApplication::focusWidget(), s("100482"));
        QCOMPARE(erstes->text(), s("100482"));
        d->reject();
    }

    // Tab from the first field: the form top to bottom, the buttons below it, and only then the
    // header row's buttons; no stop goes without a visible focus.
    void tabweg_vom_ersten_feld_data() {
        QTest::addColumn<Dialogart>("art");
        QTest::addColumn<bool>("dunkel");
        QTest::newRow("neu, hell") << Dialogart::neu << false;
        QTest::newRow("neu, dunkel") << Dialogart::neu << true;
        QTest::newRow("Händlerquelle") << Dialogart::quelle << false;
    }
    void tabweg_vom_ersten_feld() {
        QFETCH(Dialogart, art);
        QFETCH(bool, dunkel);
        theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), dunkel);
        auto d = oeffnen(art);
        d->resize(1280, 740);
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        // A source's fields of the parent article cannot be edited: the keyboard passes them by.
        QLineEdit* erstes = art == Dialogart::quelle ? d->feld_url : d->feld_nummer;
        erstes->setFocus(Qt::TabFocusReason);
        const QList<testbib::Tabstopp> weg = testbib::tabweg(d.get());
        const QString liste = testbib::tabnamen(weg);
        QVERIFY2(weg.size() > (art == Dialogart::quelle ? 12 : 20), qPrintable(liste));
        QCOMPARE(weg.first().widget.data(), static_cast<QWidget*>(erstes));
        for (const auto& stopp : weg)
            if (auto* zeile = qobject_cast<QLineEdit*>(stopp.widget.data())) QVERIFY2(!zeile->isReadOnly(), qPrintable(liste));
        QList<QWidget*> erreicht;
        for (const auto& stopp : weg) {
            erreicht << stopp.widget.data();
            // The page is worked with the mouse; Tab passes it by.
            QVERIFY2(stopp.widget && stopp.widget != d->ansicht && !d->ansicht->isAncestorOf(stopp.widget), qPrintable(liste));
            QVERIFY2(stopp.zeigt_fokus, qPrintable(liste));
            QVERIFY2(stopp.widget && stopp.widget->isVisible(), qPrintable(liste));
        }
        // The way ends where it began: it went round the whole dialog.
        QVERIFY2(QApplication::focusWidget() == erstes, qPrintable(liste));
        const qsizetype speichern = erreicht.indexOf(d->btn_ok);
        QVERIFY2(speichern > 0, qPrintable(liste));
        for (QWidget* oben : {static_cast<QWidget*>(d->btn_vollseite), static_cast<QWidget*>(d->btn_tour)})
            QVERIFY2(erreicht.indexOf(oben) > speichern, qPrintable(liste));
        if (art != Dialogart::quelle) QVERIFY(erreicht.indexOf(d->feld_bezeichnung) < erreicht.indexOf(d->feld_url));
        d->reject();
    }

    // A source's fields of the parent article look as fields that cannot be edited do, in
    // both palettes: their face differs from that of the address the user edits.
    void gesperrte_felder_sehen_so_aus_data() {
        QTest::addColumn<bool>("dunkel");
        QTest::newRow("hell") << false;
        QTest::newRow("dunkel") << true;
    }
    void gesperrte_felder_sehen_so_aus() {
        QFETCH(bool, dunkel);
        theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), dunkel);
        auto d = oeffnen(Dialogart::quelle);
        d->resize(1280, 740);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        const auto flaeche = [](QLineEdit* feld) { return feld->grab().toImage().pixelColor(feld->width() - 6, feld->height() / 2); };
        const QColor offen = flaeche(d->feld_url);
        for (QLineEdit* feld : {d->feld_vk, d->feld_marke, d->feld_inhalt, d->feld_nummer}) {
            QVERIFY(feld->isReadOnly());
            QCOMPARE(feld->focusPolicy(), Qt::NoFocus);
            QVERIFY2(flaeche(feld) != offen, qPrintable(feld->objectName() + u' ' + flaeche(feld).name() + u' ' + offen.name()));
        }
        // The price basis and the VAT rate are locked as well: their face left of the text.
        const auto links = [](QWidget* feld) { return feld->grab().toImage().pixelColor(5, feld->height() / 2); };
        const QColor offen_links = links(d->feld_url);
        for (QWidget* feld : {static_cast<QWidget*>(d->feld_vk_basis), static_cast<QWidget*>(d->feld_mwst)}) {
            QVERIFY(!feld->isEnabled());
            QVERIFY2(links(feld) != offen_links, feld->metaObject()->className());
        }
        // The locked VAT rate shows no buttons to step it: its right end is the bare face.
        const QImage mwst = d->feld_mwst->grab().toImage();
        const QColor gesicht = links(d->feld_mwst);
        for (int x = mwst.width() - 24; x < mwst.width() - 4; ++x)
            for (int y = 4; y < mwst.height() - 4; ++y)
                QVERIFY2(mwst.pixelColor(x, y) == gesicht, qPrintable(QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(mwst.pixelColor(x, y).name())));
        d->reject();
    }

    // Every example in an empty field shows whole where the row has room for it, else it stands
    // in the field's tool tip; in both languages, at the smallest and a common screen.
    void platzhalter_ganz_data() { testbib::platzhalter_zeilen(); }
    void platzhalter_ganz() {
        QFETCH(QString, sprache);
        QFETCH(QSize, groesse);
        const testbib::Sprache gewaehlt(sprache);
        auto d = oeffnen(Dialogart::neu);
        d->resize(groesse);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // The own tiers' price fields as well.
        d->btn_staffel->setChecked(true);
        QTRY_VERIFY(d->staffel_bereich->isVisible());
        QVERIFY(d->feld_notiz->isVisible());
        QApplication::processEvents();
        const QStringList abgeschnitten = testbib::abgeschnittene_platzhalter(d.get());
        QVERIFY2(abgeschnitten.isEmpty(), qPrintable(abgeschnitten.join(u"; ")));
        d->reject();
    }

    // Return pages through the tour, as its bubble's buttons do; past the last step the tour
    // ends and leaves the dialog as it was: open, empty, nothing saved, and the keyboard back
    // in the first field, scrolled into view.
    void eingabetaste_bis_zum_ende() {
        auto d = oeffnen(Dialogart::gefuehrt);
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        QTRY_VERIFY(d->_artikel_tour);
        auto* tour = qobject_cast<rundgang::Rundgang*>(d->_artikel_tour.data());
        QVERIFY(tour);
        QCOMPARE(tour->anzahl(), 12);
        // Typed during the tour, nothing reaches the form behind the veil.
        QTest::keyClicks(QApplication::focusWidget(), s("12"));
        QVERIFY(d->feld_nummer->text().isEmpty());
        for (int i = 0; i < 11; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(tour->schritt(), 11);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!d->_artikel_tour);
        QVERIFY(d->isVisible());
        QCOMPARE(artikelzahl(*datenbank), qint64(0));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->feld_nummer));
        QVERIFY(im_blick(*d, d->feld_nummer));
        QTest::keyClicks(QApplication::focusWidget(), s("4711"));
        QCOMPARE(d->feld_nummer->text(), s("4711"));
        d->reject();
    }

    // Started with "?" (by mouse or by the keyboard, the button then holding the focus), the
    // tour ends as the guided one does, however it ends: what the user types at once lands in
    // the number field, as its first step promises; in a source of a stored article, whose
    // number is locked, in the address.
    void fragezeichen_tour_endet_im_ersten_feld_data() {
        QTest::addColumn<Dialogart>("art");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("ende");
        QTest::newRow("Maus, Fertig geklickt") << Dialogart::neu << s("maus") << s("fertig");
        QTest::newRow("Maus, Return bis zum Ende") << Dialogart::neu << s("maus") << s("return");
        QTest::newRow("Tastatur, Return bis zum Ende") << Dialogart::neu << s("taste") << s("return");
        QTest::newRow("Maus, Escape mitten drin") << Dialogart::neu << s("maus") << s("escape");
        QTest::newRow("Maus, Beenden geklickt") << Dialogart::neu << s("maus") << s("beenden");
        QTest::newRow("bearbeiten, Fertig geklickt") << Dialogart::bearbeiten << s("maus") << s("fertig");
        QTest::newRow("Händlerquelle, Fertig geklickt") << Dialogart::quelle << s("maus") << s("fertig");
    }
    void fragezeichen_tour_endet_im_ersten_feld() {
        QFETCH(Dialogart, art);
        QFETCH(QString, start);
        QFETCH(QString, ende);
        auto d = oeffnen(art);
        d->resize(1024, 600);
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        QVERIFY(d->btn_tour->isVisible());
        if (start == u"maus") {
            QTest::mouseClick(d->btn_tour, Qt::LeftButton);
        } else {
            d->btn_tour->setFocus(Qt::TabFocusReason);
            QTest::keyClick(d->btn_tour, Qt::Key_Space);
        }
        QVERIFY(d->_artikel_tour);
        auto* tour = qobject_cast<rundgang::Rundgang*>(d->_artikel_tour.data());
        QVERIFY(tour);
        if (ende == u"escape") {
            tour->weiter();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (ende == u"beenden") {
            QTest::mouseClick(tour->btn_beenden, Qt::LeftButton);
        } else {
            for (int i = 0; i + 1 < tour->anzahl(); ++i) {
                if (ende == u"return")
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                else
                    QTest::mouseClick(tour->btn_weiter, Qt::LeftButton);
            }
            QCOMPARE(tour->btn_weiter->text(), s("Fertig"));
            if (ende == u"return")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else
                QTest::mouseClick(tour->btn_weiter, Qt::LeftButton);
        }
        QVERIFY(!d->_artikel_tour);
        QVERIFY(d->isVisible());
        QLineEdit* erstes = art == Dialogart::quelle ? d->feld_url : d->feld_nummer;
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(erstes));
        QVERIFY(im_blick(*d, erstes));
        erstes->clear();
        QTest::keyClicks(QApplication::focusWidget(), s("X-1"));
        QCOMPARE(erstes->text(), s("X-1"));
        d->reject();
    }

    // The bubbles show what a control does; while the tour holds the window they ask for no
    // input (no "Tragen Sie … ein", no "Enter …") and announce nothing as done that has not
    // happened. Both languages, each text in the interface's language.
    void schritte_zeigen_und_fragen_nicht_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("auffordernd");
        QTest::addColumn<QString>("als_erledigt");
        // German asks with the verb first and "Sie", or with a bare infinitive of a step to do.
        QTest::newRow("de") << s("de")
                            << s(R"((^|[.!?;:]\s+)\p{Lu}\p{Ll}+\s+Sie\b|\b(eintragen|eintippen|tippen|eingeben|anklicken|klicken|auswählen|wählen|drücken)\s*[.!;]|\b(tippen|klicken|drücken)\s+Sie\b)")
                            << s(R"(\bFertig!|\blandet in der Liste)");
        QTest::newRow("en") << s("en")
                            << s(R"((^|[.!?;:–]\s+)(Enter|Type|Click|Select|Choose|Press|Fill)\b)")
                            << s(R"(\bDone!|\bgoes into the list)");
    }
    void schritte_zeigen_und_fragen_nicht() {
        QFETCH(QString, sprache);
        QFETCH(QString, auffordernd);
        QFETCH(QString, als_erledigt);
        sprache::waehlen(sprache);
        auto d = oeffnen(Dialogart::neu);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        d->_tutorial_starten();
        auto* tour = qobject_cast<rundgang::Rundgang*>(d->_artikel_tour.data());
        QVERIFY(tour);
        const QRegularExpression frage(auffordernd, QRegularExpression::UseUnicodePropertiesOption);
        const QRegularExpression erledigt(als_erledigt, QRegularExpression::UseUnicodePropertiesOption);
        QStringList texte;
        for (int i = 0; i < tour->anzahl(); ++i) {
            QCOMPARE(tour->schritt(), i);
            const QString text = tour->text_label->text();
            QVERIFY2(!text.isEmpty(), qPrintable(QString::number(i)));
            QVERIFY2(!frage.match(text).hasMatch(), qPrintable(text));
            QVERIFY2(!erledigt.match(text).hasMatch(), qPrintable(text));
            texte << text;
            if (i + 1 < tour->anzahl()) tour->weiter();
        }
        // The first step says that the window is held during the tour.
        QVERIFY2(texte.first().contains(sprache == QLatin1String("de") ? s("gesperrt") : s("locked")),
                 qPrintable(texte.first()));
        // English is English throughout: no German source text is left.
        if (sprache == QLatin1String("en"))
            for (const QString& text : texte)
                QVERIFY2(!text.contains(QRegularExpression(s(R"(\b(der|die|das|und|Sie|Ihre?)\b)"))), qPrintable(text));
        tour->beenden();
        d->reject();
    }
};

}  // namespace picker

KELVARO_WEBTEST_MAIN(picker::TestArtikeldialogFokus)
#include "test_artikeldialog_fokus.moc"
