// The terms dialog without a mouse: Tab reaches every link and every control, each shows that
// it has the focus, Return on a link opens what the link names, and the dialog opens in the
// middle of the screen when the window it belongs to is not shown yet.
#include "agb/agb.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/tabweg.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "theme/farben.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

agb::Dokument mit_allen_links() {
    agb::Dokument d{3, s("21.12.2026"), QString(), s("# AGB\n\nKurz, mit einem [Verweis](https://kelvaro.test/agb).")};
    d.agb_en = s("# Terms EN");
    d.datenschutz = s("Privat aus dem Datensatz");
    d.datenschutz_en = s("Privacy EN");
    return d;
}

// What the reader that opens next shows; the reader is closed again.
struct Leserwache {
    QString gezeigt;
    QString titel;
    int gesehen = 0;
    explicit Leserwache(QObject* eltern) {
        auto* takt = new QTimer(eltern);
        takt->setInterval(0);
        QObject::connect(takt, &QTimer::timeout, eltern, [this] {
            auto* leser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!leser || leser->objectName() != QLatin1String("agb_leser")) return;
            ++gesehen;
            titel = leser->windowTitle();
            if (auto* t = leser->findChild<QTextBrowser*>(s("agb_leser_text"))) gezeigt = t->toPlainText();
            leser->reject();
        });
        takt->start();
    }
};

}  // namespace

class TestAgbTastatur : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;

private slots:
    void initTestCase() {
        QApplication::setStyle(s("Fusion"));
        theme::regeln_anwenden(QCoreApplication::instance());
    }
    void init() { ordner = std::make_unique<testbib::Datenordner>(); }
    void cleanup() {
        sprache::waehlen(s("de"));
        ordner.reset();
    }

    // Every control is a stop of Tab and shows it, in both themes; the consent box once it is
    // enabled (before, it is no stop at all).
    void jeder_stopp_zeigt_den_fokus_data() {
        QTest::addColumn<bool>("dunkel");
        QTest::addColumn<bool>("gelesen");
        QTest::newRow("hell") << false << false;
        QTest::newRow("hell, gelesen") << false << true;
        QTest::newRow("dunkel, gelesen") << true << true;
    }
    void jeder_stopp_zeigt_den_fokus() {
        QFETCH(bool, dunkel);
        QFETCH(bool, gelesen);
        theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), dunkel);
        agb::Dokument dokument = mit_allen_links();
        if (!gelesen) {
            QStringList lang;
            for (int i = 0; i < 200; ++i) lang << s("Absatz %1.").arg(i);
            dokument.text = lang.join(u'\n');
        }
        agb::AGBDialog dialog(dokument);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        if (gelesen) QTRY_VERIFY(dialog.findChild<QCheckBox*>(s("agb_zustimmung_box"))->isEnabled());
        auto* box = dialog.findChild<QCheckBox*>(s("agb_zustimmung_box"));
        if (gelesen) box->setChecked(true);
        // The keys that scroll the text work at once.
        QCOMPARE(QApplication::focusWidget(), dialog.findChild<QWidget*>(s("agb_text")));
        dialog.findChild<QWidget*>(s("link_agb_en"))->setFocus(Qt::TabFocusReason);
        const QList<testbib::Tabstopp> weg = testbib::tabweg(&dialog);
        QList<QWidget*> erreicht;
        for (const auto& stopp : weg) {
            erreicht << stopp.widget.data();
            QVERIFY2(stopp.zeigt_fokus, qPrintable(testbib::tabnamen(weg)));
        }
        QList<QWidget*> erwartet{dialog.findChild<QWidget*>(s("link_agb_en")), dialog.findChild<QWidget*>(s("agb_text"))};
        if (gelesen) erwartet << box;
        erwartet << dialog.findChild<QWidget*>(s("link_datenschutz")) << dialog.findChild<QWidget*>(s("link_datenschutz_en"))
                 << dialog.findChild<QWidget*>(s("agb_ablehnen"));
        if (gelesen) erwartet << dialog.findChild<QWidget*>(s("agb_zustimmen"));
        QVERIFY2(erreicht == erwartet, qPrintable(testbib::tabnamen(weg)));
        dialog.reject();
        qApp->setStyleSheet(QString());
    }

    // Return on a link reached by Tab opens its text, and the dialog stays open: the key is
    // not passed on to the default button.
    void eingabetaste_oeffnet_den_link_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("text");
        QTest::newRow("AGB englisch") << s("link_agb_en") << s("Terms and Conditions (English)") << s("Terms EN");
        QTest::newRow("Datenschutz") << s("link_datenschutz") << s("Datenschutzerklärung")
                                     << s("Privat aus dem Datensatz");
        QTest::newRow("Datenschutz englisch") << s("link_datenschutz_en") << s("Privacy Policy (English)")
                                              << s("Privacy EN");
    }
    void eingabetaste_oeffnet_den_link() {
        QFETCH(QString, link);
        QFETCH(QString, titel);
        QFETCH(QString, text);
        agb::AGBDialog dialog(mit_allen_links());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* box = dialog.findChild<QCheckBox*>(s("agb_zustimmung_box"));
        QTRY_VERIFY(box->isEnabled());
        // Ticked, so that a Return passed on to the dialog would accept it.
        box->setChecked(true);
        dialog.findChild<QWidget*>(s("link_agb_en"))->setFocus(Qt::TabFocusReason);
        QWidget* ziel = dialog.findChild<QWidget*>(link);
        for (int i = 0; i < 12 && QApplication::focusWidget() != ziel; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ziel);
        Leserwache wache(&dialog);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(wache.gesehen, 1);
        QCOMPARE(wache.titel, titel);
        QCOMPARE(wache.gezeigt, text);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), 0);
        dialog.reject();
    }

    // A web link inside the terms is reached by Tab within the text and handed to the desktop
    // by Return.
    void verweis_im_text_mit_eingabetaste() {
        testbib::Antworten antworten;
        agb::AGBDialog dialog(mit_allen_links());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QWidget* text = dialog.findChild<QWidget*>(s("agb_text"));
        dialog.findChild<QWidget*>(s("link_agb_en"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), text);
        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), text);
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(antworten.geoeffnet(), QList<QUrl>{QUrl(s("https://kelvaro.test/agb"))});
        QVERIFY(dialog.isVisible());
        dialog.reject();
    }

    // Before the main window is shown (the first start), the dialog stands in the middle of the
    // screen, not where the hidden window would be.
    void mitten_auf_dem_bildschirm() {
        QWidget verborgen;
        verborgen.setGeometry(0, 0, 200, 100);
        agb::AGBDialog dialog(mit_allen_links(), false, &verborgen);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect nutzbar = dialog.screen()->availableGeometry();
        const QRect rahmen = dialog.frameGeometry();
        // Within a title bar's height of the middle: before the window system has framed the
        // dialog its frame is not known.
        const int toleranz = dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2;
        QVERIFY2(std::abs(rahmen.center().x() - nutzbar.center().x()) <= 2, qPrintable(QString::number(rahmen.x())));
        QVERIFY2(std::abs(rahmen.center().y() - nutzbar.center().y()) <= toleranz, qPrintable(QString::number(rahmen.y())));
        dialog.reject();
    }
};

QTEST_MAIN(TestAgbTastatur)
#include "test_agb_tastatur.moc"
