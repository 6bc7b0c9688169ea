// The keyboard's way through a scrolled form on a small screen: in the article window and on
// each tab of the settings, laid out at 1024×600 with the form scrolled to its foot, in German
// and English, every control Tab or Shift+Tab reaches lies in view when it has the focus
// (wholly, or as much of it as its view can show), so a key typed there lands where the user
// sees it. The program's set-up as at its start (layouthilfe::bedienbar_halten on the
// application).
#include "bib/datenordner.h"
#include "bib/sichtbar.h"
#include "bib/sprache.h"
#include "bib/tabweg.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "einstellungen/einstellungen.h"
#include "layouthilfe/layouthilfe.h"
#include "picker/artikeldialog.h"
#include "theme/farben.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// The window's size on a 1024×600 screen, less a window manager's frame.
const QSize GROESSE(1024, 600 - layouthilfe::RAHMENRESERVE);

// Where `w` stands short of the view its scroll areas and its window give it; empty when it
// is in view as far as they can show it.
QString ausser_sicht(QWidget* w) {
    QSize platz = w->size();
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto* flaeche = qobject_cast<QScrollArea*>(p)) platz = platz.boundedTo(flaeche->viewport()->size());
    const QRect sicht = testbib::sichtbar(w);
    if (sicht.width() >= platz.width() && sicht.height() >= platz.height()) return {};
    return s("%1: %2×%3 of %4×%5 px in view").arg(testbib::tabname(w)).arg(sicht.width()).arg(sicht.height())
        .arg(platz.width()).arg(platz.height());
}

// Every scroll area of `fenster` that scrolls goes to its foot, as the user left it.
int ans_ende(QWidget* fenster) {
    int rollend = 0;
    for (QScrollArea* flaeche : fenster->findChildren<QScrollArea*>()) {
        if (!flaeche->isVisible() || flaeche->verticalScrollBar()->maximum() == 0) continue;
        flaeche->verticalScrollBar()->setValue(flaeche->verticalScrollBar()->maximum());
        ++rollend;
    }
    return rollend;
}

// Tab (or Shift+Tab) from `anfang` until the focus comes back, at most `hoechstens` keys; each
// stop that is out of view is named.
QStringList weg_pruefen(QWidget* anfang, bool rueckwaerts, int& stopps, int hoechstens = 150) {
    QStringList fehler;
    anfang->setFocus(Qt::TabFocusReason);
    QWidget* jetzt = anfang;
    for (int i = 0; i < hoechstens; ++i) {
        QTest::keyClick(jetzt, rueckwaerts ? Qt::Key_Backtab : Qt::Key_Tab, rueckwaerts ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::processEvents();
        QWidget* danach = QApplication::focusWidget();
        if (!danach || danach == anfang) break;
        if (danach == jetzt) continue;
        ++stopps;
        if (const QString wo = ausser_sicht(danach); !wo.isEmpty()) fehler << wo;
        jetzt = danach;
    }
    return fehler;
}

using Fabrik = std::function<std::unique_ptr<QDialog>(db::Datenbank&)>;

}  // namespace

Q_DECLARE_METATYPE(Fabrik)

class TestWebTabImBild : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QApplication::setStyle(s("Fusion"));
        theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), false);
        layouthilfe::bedienbar_halten(QCoreApplication::instance());
    }

    void sweep_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<Fabrik>("fabrik");
        QTest::addColumn<bool>("rueckwaerts");
        const Fabrik artikel = [](db::Datenbank& db) {
            picker::ArtikelDialog::Vorgaben v;
            v.datenbank = &db;
            return std::unique_ptr<QDialog>(new picker::ArtikelDialog(v));
        };
        const Fabrik einstellungen = [](db::Datenbank& db) {
            return std::unique_ptr<QDialog>(new einstellungen::EinstellungenDialog(&db));
        };
        for (const char* sprache : {"de", "en"})
            for (const bool rueckwaerts : {false, true}) {
                const char* richtung = rueckwaerts ? "Umschalt+Tab" : "Tab";
                QTest::addRow("Artikelfenster %s %s", sprache, richtung) << s(sprache) << artikel << rueckwaerts;
                QTest::addRow("Einstellungen %s %s", sprache, richtung) << s(sprache) << einstellungen << rueckwaerts;
            }
    }
    void sweep() {
        QFETCH(QString, sprache);
        QFETCH(Fabrik, fabrik);
        QFETCH(bool, rueckwaerts);
        const testbib::Sprache sprachwahl(sprache);
        testbib::Datenordner ordner;
        db::Datenbank db;
        std::unique_ptr<QDialog> dialog = fabrik(db);
        dialog->resize(GROESSE);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        // Each tab of a window with tabs is walked on its own, from its tab row.
        auto* reiter = dialog->findChild<QTabWidget*>();
        const int seiten = reiter ? reiter->count() : 1;
        int stopps = 0;
        QStringList fehler;
        for (int seite = 0; seite < seiten; ++seite) {
            if (reiter) reiter->setCurrentIndex(seite);
            QApplication::processEvents();
            // The fault shows only where the form scrolls: the row proves it does.
            const int rollend = ans_ende(dialog.get());
            if (!reiter) QVERIFY2(rollend > 0, "the form does not scroll at this size");
            QWidget* anfang = reiter ? static_cast<QWidget*>(reiter->tabBar()) : dialog->focusWidget();
            QVERIFY(anfang);
            fehler << weg_pruefen(anfang, rueckwaerts, stopps);
        }
        QVERIFY2(stopps >= 10, qPrintable(s("%1 stops").arg(stopps)));
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler.join(u'\n')));
    }
};

KELVARO_WEBTEST_MAIN(TestWebTabImBild)
#include "test_web_tab_im_bild.moc"
