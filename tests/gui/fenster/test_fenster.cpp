// The application-wide filter that gives every top-level dialog its own taskbar button and
// raises and activates it once it has been shown; the program icon of every window.
#include "fenster/fenster.h"
#include "bib/datenordner.h"
#include "bib/ersatzdekoder.h"
#include "db/datenbank.h"
#include "plattform/taskleiste.h"
#include "ressourcen/ressourcen.h"
#include "sprache/sprache.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QImage einfarbig(const QColor& farbe) {
    QImage bild(32, 32, QImage::Format_ARGB32);
    bild.fill(farbe);
    return bild;
}

QString mitte(const QIcon& icon) {
    const QImage bild = icon.pixmap(QSize(32, 32)).toImage();
    return bild.pixelColor(bild.width() / 2, bild.height() / 2).name();
}

}  // namespace

class TestFenster : public QObject {
    Q_OBJECT

    QList<QWidget*> angepasst;
    fenster::TaskleistenDialogFilter* filter = nullptr;

    int zaehlen(QWidget* w) const { return int(angepasst.count(w)); }

private slots:
    void init() {
        angepasst.clear();
        filter = new fenster::TaskleistenDialogFilter(qApp, [this](QWidget* w) { angepasst << w; });
        qApp->installEventFilter(filter);
    }
    void cleanup() {
        delete filter;
        filter = nullptr;
    }

    // Show adjusts at once and again in the deferred step, which then raises and activates.
    void gezeigter_dialog() {
        QSignalSpy vorbereitet(filter, &fenster::TaskleistenDialogFilter::vorbereitet);
        QWidget hauptfenster;
        hauptfenster.show();
        auto* dialog = new QDialog(&hauptfenster);
        dialog->winId();  // the native window exists: WinIdChange adjusts it
        QCOMPARE(zaehlen(dialog), 1);
        dialog->show();
        QCOMPARE(zaehlen(dialog), 2);
        QCOMPARE(vorbereitet.count(), 0);

        // Something else takes the focus within the same pass; the deferred step wins it back.
        hauptfenster.activateWindow();
        QTRY_COMPARE(vorbereitet.count(), 1);
        QCOMPARE(vorbereitet.first().first().value<QDialog*>(), dialog);
        QCOMPARE(zaehlen(dialog), 3);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialog));
        QCOMPARE(zaehlen(&hauptfenster), 0);
        delete dialog;
    }

    // A new native handle while open is adjusted again, without another raise.
    void neuer_handle() {
        QSignalSpy vorbereitet(filter, &fenster::TaskleistenDialogFilter::vorbereitet);
        QDialog dialog;
        dialog.show();
        QTRY_COMPARE(vorbereitet.count(), 1);
        const int vorher = zaehlen(&dialog);
        QEvent wechsel(QEvent::WinIdChange);
        QCoreApplication::sendEvent(&dialog, &wechsel);
        QCOMPARE(zaehlen(&dialog), vorher + 1);
        QTest::qWait(20);
        QCOMPARE(vorbereitet.count(), 1);
    }

    void geschlossen_vor_dem_schritt() {
        QSignalSpy vorbereitet(filter, &fenster::TaskleistenDialogFilter::vorbereitet);
        auto* dialog = new QDialog;
        dialog->show();
        const int sofort = zaehlen(dialog);
        QVERIFY(sofort >= 1);
        QPointer<QDialog> wach(dialog);
        delete dialog;
        QTest::qWait(20);
        QVERIFY(!wach);
        QCOMPARE(vorbereitet.count(), 0);
        QCOMPARE(angepasst.size(), sofort);
    }

    void nur_oberste_dialoge() {
        QSignalSpy vorbereitet(filter, &fenster::TaskleistenDialogFilter::vorbereitet);
        QMainWindow haupt;
        auto* eingebettet = new QDialog(&haupt);
        eingebettet->setWindowFlags(Qt::Widget);
        haupt.setCentralWidget(eingebettet);
        QWidget fenster;
        haupt.show();
        fenster.show();
        QTest::qWait(20);
        QVERIFY(eingebettet->isVisible());
        QVERIFY(!eingebettet->isWindow());
        QVERIFY(angepasst.isEmpty());
        QCOMPARE(vorbereitet.count(), 0);

        // Message boxes are dialogs too.
        QMessageBox box(QMessageBox::Information, QStringLiteral("Titel"), QStringLiteral("Text"), QMessageBox::Ok, &haupt);
        box.show();
        QTRY_COMPARE(vorbereitet.count(), 1);
        QVERIFY(zaehlen(&box) >= 2);
    }

    void ereignisse_gehen_weiter_data() {
        QTest::addColumn<int>("typ");
        QTest::newRow("show") << int(QEvent::Show);
        QTest::newRow("winid") << int(QEvent::WinIdChange);
        QTest::newRow("paint") << int(QEvent::Paint);
        QTest::newRow("close") << int(QEvent::Close);
    }
    void ereignisse_gehen_weiter() {
        QFETCH(int, typ);
        QDialog dialog;
        QEvent ereignis(static_cast<QEvent::Type>(typ));
        QVERIFY(!filter->eventFilter(&dialog, &ereignis));
        QVERIFY(!filter->eventFilter(qApp, &ereignis));
    }

    // The installed filter belongs to the application; on this platform the adjustment leaves
    // the dialog's window as it was.
    void installieren() {
        cleanup();
        auto* echt = fenster::taskleisten_dialoge_installieren(qApp);
        QCOMPARE(echt->parent(), static_cast<QObject*>(qApp));
        QSignalSpy vorbereitet(echt, &fenster::TaskleistenDialogFilter::vorbereitet);
        QWidget haupt;
        haupt.show();
        QDialog dialog(&haupt);
        const Qt::WindowFlags flags = dialog.windowFlags();
        dialog.show();
        QTRY_COMPARE(vorbereitet.count(), 1);
        QCOMPARE(dialog.windowFlags(), flags);
        QCOMPARE(dialog.parentWidget(), &haupt);
        plattform::dialog_eigene_taskleiste<QWidget>(nullptr);
        plattform::dialog_eigene_taskleiste(&dialog);
        plattform::fenster_eigene_taskleiste(0);
        delete echt;
        init();
    }

    void taskleisten_identitaet() {
        plattform::taskleiste_identitaet_setzen(QStringLiteral("Orsenhald.Kelvaro.Anwendung.0.9.3"));
        QCOMPARE(plattform::taskleiste_identitaet(), QStringLiteral("Orsenhald.Kelvaro.Anwendung.0.9.3"));
        plattform::desktop_dateiname_setzen();
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("kelvaro"));
    }

    // A cached logo whose decode outlasts the program's wait (the helper holds it): the
    // windows open with the shipped icon, and every window then open takes the logo once its
    // decode ends, also one that set the icon itself, as the main window does.
    void spaetes_logo_erreicht_offene_fenster() {
        testbib::Datenordner daten;
        QTemporaryDir programm;
        sprache::programmordner_setzen(programm.path());
        const QString assets = QDir(programm.path()).filePath(QStringLiteral("assets"));
        QVERIFY(QDir().mkpath(assets));
        QVERIFY(einfarbig(Qt::red).save(QDir(assets).filePath(QStringLiteral("kelvaro.ico")), "ICO"));
        QByteArray png;
        QBuffer puffer(&png);
        QVERIFY(puffer.open(QIODevice::WriteOnly));
        QVERIFY(einfarbig(QColor(10, 20, 30)).save(&puffer, "PNG"));
        QFile logo(QDir(db::data_dir()).filePath(QStringLiteral("marke_logo.png")));
        QVERIFY(logo.open(QIODevice::WriteOnly));
        QCOMPARE(logo.write(png), png.size());
        logo.close();

        testbib::Ersatzdekoder ersatz("*=halten");
        QObject anwendung;
        fenster::programm_icon_setzen(&anwendung);
        QWidget eigenes;
        eigenes.setWindowIcon(ressourcen::programm_icon());
        QDialog ohne;
        for (QWidget* w : {static_cast<QWidget*>(&eigenes), static_cast<QWidget*>(&ohne)}) {
            w->show();
            QCOMPARE(mitte(w->windowIcon()), QStringLiteral("#ff0000"));
        }
        QVERIFY(!ressourcen::logo_geprueft());
        ersatz.freigeben();
        // The stand-in's picture is plain grey.
        QTRY_COMPARE(mitte(eigenes.windowIcon()), QStringLiteral("#808080"));
        QCOMPARE(mitte(ohne.windowIcon()), QStringLiteral("#808080"));
        QCOMPARE(mitte(QApplication::windowIcon()), QStringLiteral("#808080"));
        sprache::programmordner_setzen(QString());
    }
};

QTEST_MAIN(TestFenster)
#include "test_fenster.moc"
