// The quit question asked from a work window, on a real X server, with openbox and without a
// window manager: the question comes over the work window, and after "Abbrechen" the keys go
// back to it (its field has the focus and takes what is typed, Esc closes it), not to the main
// window behind it; ten times in a row, as a hesitant user asks. Each case runs in a child of
// this executable on an X server of its own (1024×600), the real dialogs answered by a click.
#include "bib/kindprozess.h"
#include "bib/openbox.h"
#include "bib/umgebung.h"
#include "bib/webtest.h"
#include "bib/xvfb.h"
#include "db/datenbank.h"
#include "layouthilfe/layouthilfe.h"
#include "mainwindow/hauptfenster.h"
#include "sprache/sprache.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

bool im_kind() { return qEnvironmentVariableIsSet("KELVARO_KIND_SCHRITT"); }

// Clicks "Abbrechen" in the quit question once it is shown in front; reports the question's
// parent window. A question that never comes to the front is cancelled all the same, so the
// case fails and ends.
struct Abbrecher {
    QWidget* ueber = nullptr;
    bool vorne = false;
    QTimer blick;
    QElapsedTimer uhr;
    Abbrecher() {
        blick.setInterval(50);
        QObject::connect(&blick, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            const bool jetzt_vorne = box->windowHandle() && box->windowHandle()->isExposed() &&
                                     QApplication::activeWindow() == box;
            if (!jetzt_vorne && uhr.elapsed() < 20000) return;
            vorne = jetzt_vorne;
            ueber = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            blick.stop();
            for (QAbstractButton* knopf : box->buttons())
                if (knopf->text() == sprache::t("Abbrechen")) knopf->click();
        });
    }
    void scharf() {
        vorne = false;
        ueber = nullptr;
        uhr.start();
        blick.start();
    }
};

}  // namespace

class TestWebBeendenFensterverwalter : public QObject {
    Q_OBJECT

private slots:
    void schirm_data() {
        QTest::addColumn<bool>("verwaltet");
        QTest::newRow("ohne Fensterverwalter") << false;
        QTest::newRow("openbox") << true;
    }
    void schirm() {
        if (im_kind()) QSKIP("runs in the parent only");
        QFETCH(bool, verwaltet);
        const testbib::Xvfb xvfb(s("1024x600"));
        QVERIFY2(xvfb.laeuft(), qPrintable(xvfb.fehler()));
        QTemporaryDir daten;
        const testbib::Umgebung anzeige("DISPLAY", xvfb.anzeige());
        const testbib::Umgebung plattform("QT_QPA_PLATFORM", "xcb");
        // The child sets up its own test web.
        const testbib::Umgebung flaggen("QTWEBENGINE_CHROMIUM_FLAGS", std::nullopt);
        const auto [code, text] = testbib::kindprozess(s("kind"), verwaltet ? s("openbox") : s("ohne"), daten.path(), 150000);
        QStringList urteil;
        for (const QString& zeile : text.split(u'\n'))
            if (zeile.startsWith(s("FAIL!")) || zeile.startsWith(s("   Loc:")) || zeile.startsWith(s("Totals:"))) urteil << zeile;
        QVERIFY2(code == 0, qPrintable(urteil.isEmpty() ? text.right(3000) : urteil.join(u'\n')));
    }

    void kind() {
        if (!im_kind()) QSKIP("runs in a child on its own X server");
        // The program's set-up as at its start: without a window manager the program itself
        // gives a new window the keys.
        QApplication::setStyle(s("Fusion"));
        layouthilfe::im_bildschirm_halten(QCoreApplication::instance());
        layouthilfe::bedienbar_halten(QCoreApplication::instance());
        std::unique_ptr<testbib::Openbox> verwalter;
        if (qEnvironmentVariable("KELVARO_KIND_SCHRITT") == s("openbox")) {
            verwalter = std::make_unique<testbib::Openbox>();
            QVERIFY2(verwalter->laeuft(), qPrintable(verwalter->fehler()));
        }
        {
            db::Datenbank d;
            d.einstellung_setzen(s("tour_gemacht"), s("1"));
            d.einstellung_setzen(s("schliessen_bestaetigen"), s("1"));
            d.schliessen();
        }
        Hauptfenster fenster(false);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowActive(&fenster, 20000));
        QSignalSpy beenden(&fenster, &Hauptfenster::beenden_angefordert);

        // A work window as the program opens one: a dialog of the main window, not modal.
        auto* arbeit = new QDialog(&fenster);
        arbeit->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QDialog> arbeitsfenster = arbeit;
        auto* aufbau = new QVBoxLayout(arbeit);
        auto* feld = new QLineEdit(arbeit);
        aufbau->addWidget(feld);
        aufbau->addWidget(new QLineEdit(arbeit));
        arbeit->resize(400, 200);
        arbeit->show();
        arbeit->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(arbeit), 20000);
        feld->setFocus();

        Abbrecher abbrecher;
        for (int runde = 0; runde < 10; ++runde) {
            abbrecher.scharf();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
            QVERIFY2(abbrecher.vorne, qPrintable(s("round %1: the question did not come up in front").arg(runde)));
            QCOMPARE(abbrecher.ueber, static_cast<QWidget*>(arbeit));
            QCOMPARE(beenden.count(), 0);
            // The window system gives the keys back: to the work window and its field.
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(arbeit), 15000);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(feld));
        }
        QTest::keyClicks(QApplication::focusWidget(), s("Z"));
        QCOMPARE(feld->text(), s("Z"));
        // Esc closes the work window, as before the question.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!arbeitsfenster);
        QCOMPARE(beenden.count(), 0);
    }
};

KELVARO_WEBTEST_MAIN(TestWebBeendenFensterverwalter)
#include "test_web_beenden_fensterverwalter.moc"
