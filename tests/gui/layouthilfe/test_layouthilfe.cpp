// Remembered dialog geometry and splitter state; windows kept on the screen; wrapped labels
// that keep their lines.
#include "layouthilfe/layouthilfe.h"

#include "basis/anzeige.h"
#include "bib/sprache.h"

#include "basis/uhr.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QScreen>
#include <QSplitter>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <memory>

class TestLayouthilfe : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> datenbank;

    static QSplitter* teiler_mit_zwei(QWidget* eltern) {
        auto* teiler = new QSplitter(Qt::Horizontal, eltern);
        teiler->addWidget(new QLabel(QStringLiteral("links")));
        teiler->addWidget(new QLabel(QStringLiteral("rechts")));
        return teiler;
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(QStringLiteral("roaming/test.db")));
    }
    void cleanup() {
        datenbank.reset();
        ordner.reset();
    }

    // A master-data field takes no more than a restore of its own backup would: typing or
    // pasting stops at the cap, while a stored text already longer is kept whole.
    void textgrenze_setzen_data() {
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<int>("gespeichert");
        QTest::addColumn<int>("getippt");
        QTest::addColumn<int>("danach");
        QTest::newRow("name leer") << QStringLiteral("bezeichnung") << 0 << 600 << 500;
        QTest::newRow("name an der grenze") << QStringLiteral("bezeichnung") << 500 << 1 << 500;
        QTest::newRow("name laenger gespeichert") << QStringLiteral("bezeichnung") << 501 << 1 << 501;
        QTest::newRow("nummer") << QStringLiteral("eigene_nummer") << 99 << 5 << 100;
        QTest::newRow("adresse") << QStringLiteral("url") << 0 << 5000 << 4096;
        QTest::newRow("ohne eigene grenze") << QStringLiteral("preis") << 0 << 600 << 600;
    }
    void textgrenze_setzen() {
        QFETCH(QString, spalte);
        QFETCH(int, gespeichert);
        QFETCH(int, getippt);
        QFETCH(int, danach);
        QLineEdit feld(QString(gespeichert, QLatin1Char('a')));
        layouthilfe::textgrenze_setzen(&feld, spalte);
        QCOMPARE(feld.text().size(), gespeichert);
        feld.setToolTip(QStringLiteral("eigener Tipp"));
        feld.end(false);
        feld.insert(QString(getippt, QLatin1Char('b')));
        QCOMPARE(feld.text().size(), danach);
        // A cut says so at the field, naming the cap and the text where it ends; nothing cut,
        // nothing said.
        const bool gekuerzt = gespeichert + getippt > danach;
        QCOMPARE(!feld.property("kuerzungshinweis").isNull(), gekuerzt);
        if (gekuerzt) {
            QVERIFY2(feld.toolTip().contains(basis::ganz_anzeige(danach)) && feld.toolTip().contains(feld.text().right(12)),
                     qPrintable(feld.toolTip()));
            // Shorter again: the field's own tool tip is back.
            feld.backspace();
            QCOMPARE(feld.toolTip(), QStringLiteral("eigener Tipp"));
        } else {
            QCOMPARE(feld.toolTip(), QStringLiteral("eigener Tipp"));
        }
    }

    // The user's case: a 110-digit own number pasted into the field, in both languages.
    void nummer_von_110_ziffern_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("wort");
        QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("Gekürzt");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("Shortened");
    }
    void nummer_von_110_ziffern() {
        QFETCH(QString, sprache);
        QFETCH(QString, wort);
        sprache::programmordner_setzen(QString());
        const testbib::Sprache gewaehlt(sprache);
        QLineEdit feld;
        layouthilfe::textgrenze_setzen(&feld, u"eigene_nummer");
        QString ziffern;
        for (int i = 0; i < 110; ++i) ziffern += QChar(u'0' + (i * 7 + 3) % 10);
        feld.insert(ziffern);
        QCOMPARE(feld.text(), ziffern.left(100));
        const QString hinweis = feld.toolTip();
        QVERIFY2(hinweis.startsWith(wort) && hinweis.contains(QStringLiteral("100")) && hinweis.contains(ziffern.mid(88, 12)),
                 qPrintable(hinweis));
    }

    // A window shown while a modal dialog is open does not take the keys past it; the modal
    // dialog itself gets them when it opens.
    void kein_fenster_am_modalen_dialog_vorbei() {
        QDialog modal;
        modal.setModal(true);
        layouthilfe::bedienbar_halten(&modal);
        modal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&modal));
        QTRY_COMPARE(QGuiApplication::focusWindow(), modal.windowHandle());
        QWidget neben;
        layouthilfe::bedienbar_halten(&neben);
        neben.show();
        QVERIFY(QTest::qWaitForWindowExposed(&neben));
        // The activation the window would ask for comes on the next turn of the event loop.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        QCOMPARE(QGuiApplication::focusWindow(), modal.windowHandle());
    }

    void hex_lesen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lesbar");
        QTest::newRow("leer") << QString() << false;
        QTest::newRow("ungerade") << QStringLiteral("abc") << false;
        QTest::newRow("fremdes zeichen") << QStringLiteral("0g") << false;
        QTest::newRow("blank") << QStringLiteral("00 1") << false;
        QTest::newRow("nur leerraum") << QStringLiteral(" \t\n") << false;
        QTest::newRow("leerraum im paar") << QStringLiteral("0 0ff") << false;
        QTest::newRow("trenner") << QStringLiteral("00-ff") << false;
        QTest::newRow("vollbreite ziffern") << QString::fromUtf8("００ｆｆ") << false;
        QTest::newRow("klein") << QStringLiteral("00ff") << true;
        QTest::newRow("gross") << QStringLiteral("00FF") << true;
        QTest::newRow("leerraum zwischen paaren") << QStringLiteral("00 ff") << true;
        QTest::newRow("leerraum davor und danach") << QStringLiteral("\t00fF\r\n") << true;
    }
    void hex_lesen() {
        QFETCH(QString, text);
        QFETCH(bool, lesbar);
        const auto bytes = layouthilfe::hex_lesen(text);
        QCOMPARE(bytes.has_value(), lesbar);
        if (lesbar) QCOMPARE(*bytes, QByteArray::fromHex("00ff"));
    }

    // The geometry is stored when the dialog finishes, accepted or rejected, and the next dialog
    // under the same key opens with it.
    void fenster_geometrie_gespeichert_und_wiederhergestellt() {
        {
            QDialog dialog;
            dialog.resize(640, 480);
            layouthilfe::fenster_groesse_merken(&dialog, datenbank.get(), QStringLiteral("test_fenster"));
            QVERIFY(datenbank->einstellung(QStringLiteral("test_fenster")).isEmpty());
            dialog.show();
            dialog.resize(700, 520);
            QTRY_COMPARE(dialog.size(), QSize(700, 520));
            dialog.reject();
        }
        const QString gespeichert = datenbank->einstellung(QStringLiteral("test_fenster"));
        QVERIFY(layouthilfe::hex_lesen(gespeichert).has_value());

        QDialog zweiter;
        zweiter.resize(300, 200);
        layouthilfe::fenster_groesse_merken(&zweiter, datenbank.get(), QStringLiteral("test_fenster"));
        QCOMPARE(zweiter.size(), QSize(700, 520));
    }

    void fenster_unlesbarer_wert_data() {
        QTest::addColumn<QString>("wert");
        QTest::newRow("kein hex") << QStringLiteral("xyz!");
        QTest::newRow("hex ohne geometrie") << QStringLiteral("00ff00ff");
    }
    // An unreadable value leaves the dialog's own size; finishing overwrites it with a good one.
    void fenster_unlesbarer_wert() {
        QFETCH(QString, wert);
        datenbank->einstellung_setzen(QStringLiteral("test_fenster"), wert);
        QDialog dialog;
        dialog.resize(1280, 940);
        layouthilfe::fenster_groesse_merken(&dialog, datenbank.get(), QStringLiteral("test_fenster"));
        QCOMPARE(dialog.size(), QSize(1280, 940));
        dialog.accept();
        QVERIFY(datenbank->einstellung(QStringLiteral("test_fenster")) != wert);
    }

    // A dialog larger than its screen, or standing partly outside it, is brought within the
    // available area when it is shown, also again after it was moved out.
    void fenster_im_bildschirm_data() {
        QTest::addColumn<QSize>("groesse");
        QTest::addColumn<QPoint>("ort");
        QTest::newRow("zu gross") << QSize(1280, 940) << QPoint(0, 0);
        QTest::newRow("passt, steht rechts unten hinaus") << QSize(300, 200) << QPoint(5000, 5000);
        QTest::newRow("steht links oben hinaus") << QSize(300, 200) << QPoint(-4000, -4000);
    }
    void fenster_im_bildschirm() {
        QFETCH(QSize, groesse);
        QFETCH(QPoint, ort);
        QDialog dialog;
        layouthilfe::im_bildschirm_halten(&dialog);
        const QRect flaeche = dialog.screen()->availableGeometry();
        QVERIFY(flaeche.width() < 1280 || flaeche.height() < 940 || groesse.width() < 1280);
        for (int mal = 0; mal < 2; ++mal) {
            dialog.resize(groesse);
            dialog.move(ort);
            dialog.show();
            QVERIFY2(flaeche.contains(dialog.frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4").arg(dialog.x()).arg(dialog.y()).arg(dialog.width()).arg(dialog.height())));
            if (groesse.width() < flaeche.width() && groesse.height() < flaeche.height()) QCOMPARE(dialog.size(), groesse);
            dialog.hide();
        }
    }

    // A window the user moves partly off the screen stays where it was put: only a new frame
    // (a window manager's, known after the window shows) fits a shown window again.
    void fenster_vom_nutzer_verschoben() {
        QDialog dialog;
        layouthilfe::im_bildschirm_halten(&dialog);
        dialog.resize(300, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        struct Zaehler : QObject {
            int bewegt = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Move) ++bewegt;
                return false;
            }
        } zaehler;
        dialog.installEventFilter(&zaehler);
        const QPoint ziel = dialog.screen()->availableGeometry().bottomRight() - QPoint(100, 50);
        dialog.move(ziel);
        QTRY_VERIFY(zaehler.bewegt > 0);
        QCOMPARE(dialog.pos(), ziel);
    }

    // The window system may carry out an older placement once the window shows, with the
    // frame it had: such a move puts it outside, and it is fitted again. Back from the
    // maximised state, the toolkit may replay a geometry outside the area after the window lay
    // within it once: it is fitted again too.
    void fenster_nach_dem_zeigen_hinaus_data() {
        QTest::addColumn<bool>("maximiert");
        QTest::newRow("nach dem zeigen") << false;
        QTest::newRow("zurueck aus maximiert") << true;
    }
    void fenster_nach_dem_zeigen_hinaus() {
        QFETCH(bool, maximiert);
        QDialog dialog;
        dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowMinMaxButtonsHint);
        layouthilfe::im_bildschirm_halten(&dialog);
        const QRect flaeche = dialog.screen()->availableGeometry();
        dialog.resize(300, 200);
        dialog.show();
        if (maximiert) {
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.showMaximized();
            // The window system's answer to the maximising has come: it fills the area.
            QTRY_VERIFY(dialog.isMaximized() && dialog.width() > 300);
            dialog.showNormal();
            QTRY_VERIFY(!dialog.isMaximized() && dialog.size() == QSize(300, 200));
            QTRY_VERIFY(flaeche.contains(dialog.frameGeometry()));
        }
        const QMargins rand = dialog.windowHandle()->frameMargins();
        dialog.move(flaeche.bottomRight() + QPoint(200, 100));
        QTRY_VERIFY2(flaeche.contains(dialog.frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4").arg(dialog.x()).arg(dialog.y()).arg(dialog.width()).arg(dialog.height())));
        QCOMPARE(dialog.windowHandle()->frameMargins(), rand);
        QCOMPARE(dialog.size(), QSize(300, 200));
    }

    // A wrapped label's minimum height follows the lines its text takes at its width: it grows
    // as the label narrows or its text lengthens, and falls back as it widens.
    void umbruch_hoehe_data() {
        QTest::addColumn<int>("breite_vorher");
        QTest::addColumn<int>("breite");
        QTest::addColumn<bool>("langer_text_vorher");
        QTest::addColumn<bool>("waechst");
        QTest::newRow("schmaler") << 700 << 160 << true << true;
        QTest::newRow("laengerer text") << 300 << 300 << false << true;
        QTest::newRow("breiter") << 160 << 700 << true << false;
    }
    void umbruch_hoehe() {
        QFETCH(int, breite_vorher);
        QFETCH(int, breite);
        QFETCH(bool, langer_text_vorher);
        QFETCH(bool, waechst);
        const QString lang = QStringLiteral("Die Herkunft der Vorlage und ihr Hinweis stehen hier in ganzen Zeilen, "
                                            "wie schmal das Fenster auch wird.");
        QWidget fenster;
        auto* aufbau = new QVBoxLayout(&fenster);
        auto* text = new QLabel(langer_text_vorher ? lang : QStringLiteral("kurz"), &fenster);
        text->setWordWrap(true);
        aufbau->addWidget(text);
        aufbau->addStretch(1);
        layouthilfe::umbruch_hoehe_halten(text);
        const int boden = text->minimumHeight();
        // The lines at the label's width, measured on a label of no minimum of its own.
        QLabel messer;
        messer.setWordWrap(true);
        const auto zeilenhoehe = [&] {
            messer.setText(text->text());
            return std::max(boden, messer.heightForWidth(text->width()));
        };
        fenster.resize(breite_vorher, 400);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        QTRY_COMPARE(text->minimumHeight(), zeilenhoehe());
        const int vorher = text->minimumHeight();
        fenster.resize(breite, 400);
        text->setText(lang);
        QTRY_COMPARE(text->width(), breite - aufbau->contentsMargins().left() - aufbau->contentsMargins().right());
        QTRY_COMPARE(text->minimumHeight(), zeilenhoehe());
        QCOMPARE(text->minimumHeight() > vorher, waechst);
        QCOMPARE(text->minimumHeight() < vorher, !waechst);
    }

    void fenster_ohne_datenbank() {
        QDialog dialog;
        dialog.resize(400, 300);
        layouthilfe::fenster_groesse_merken(&dialog, nullptr, QStringLiteral("test_fenster"));
        QCOMPARE(dialog.size(), QSize(400, 300));
        dialog.reject();
        QVERIFY(datenbank->einstellung(QStringLiteral("test_fenster")).isEmpty());
    }

    void teiler_ohne_datenbank_setzt_standard() {
        QWidget fenster;
        fenster.resize(600, 300);
        auto* teiler = teiler_mit_zwei(&fenster);
        teiler->resize(600, 300);
        layouthilfe::teiler_merken(teiler, nullptr, QStringLiteral("test_teiler"), QList<int>{150, 450});
        fenster.show();
        // The handle takes a few pixels of the width.
        QTRY_VERIFY(qAbs(teiler->sizes().value(0) - 150) <= 5);
    }

    // Stored 400 ms after the last move, through the program's clock; a stored state comes back.
    void teiler_speichert_nach_letzter_bewegung() {
        basis::TestUhr uhr;
        QWidget fenster;
        fenster.resize(600, 300);
        auto* teiler = teiler_mit_zwei(&fenster);
        teiler->setGeometry(0, 0, 600, 300);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        layouthilfe::teiler_merken(teiler, datenbank.get(), QStringLiteral("test_teiler"), QList<int>{300, 300});

        emit teiler->splitterMoved(200, 1);
        uhr.vorspulen(300);
        emit teiler->splitterMoved(250, 1);
        uhr.vorspulen(399);
        QVERIFY(datenbank->einstellung(QStringLiteral("test_teiler")).isEmpty());
        uhr.vorspulen(1);
        const QString gespeichert = datenbank->einstellung(QStringLiteral("test_teiler"));
        QCOMPARE(gespeichert, QString::fromLatin1(teiler->saveState().toHex()));

        QWidget zweites;
        auto* neuer = teiler_mit_zwei(&zweites);
        neuer->setSizes({10, 590});
        const QByteArray vorher = neuer->saveState();
        layouthilfe::teiler_merken(neuer, datenbank.get(), QStringLiteral("test_teiler"), QList<int>{100, 500});
        QCOMPARE(neuer->saveState(), teiler->saveState());
        QVERIFY(neuer->saveState() != vorher);
    }

    void teiler_unlesbarer_wert_data() {
        QTest::addColumn<QString>("wert");
        QTest::newRow("leer") << QString();
        QTest::newRow("kein hex") << QStringLiteral("nicht hex");
        QTest::newRow("hex ohne zustand") << QStringLiteral("0102");
    }
    void teiler_unlesbarer_wert() {
        QFETCH(QString, wert);
        if (!wert.isEmpty()) datenbank->einstellung_setzen(QStringLiteral("test_teiler"), wert);
        QWidget fenster;
        fenster.resize(600, 300);
        auto* teiler = teiler_mit_zwei(&fenster);
        teiler->setGeometry(0, 0, 600, 300);
        layouthilfe::teiler_merken(teiler, datenbank.get(), QStringLiteral("test_teiler"), QList<int>{120, 480});
        fenster.show();
        QTRY_VERIFY(qAbs(teiler->sizes().value(0) - 120) <= 5);
    }

    // Closing by the title bar's button ends the dialog as well and stores its geometry.
    void fenster_schliessen_speichert() {
        QDialog dialog;
        dialog.resize(500, 400);
        layouthilfe::fenster_groesse_merken(&dialog, datenbank.get(), QStringLiteral("test_fenster"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.close());
        const QString gespeichert = datenbank->einstellung(QStringLiteral("test_fenster"));
        QCOMPARE(gespeichert, QString::fromLatin1(dialog.saveGeometry().toHex()));
        QCOMPARE(gespeichert, gespeichert.toLower());
    }

    // A stored state in capitals or with blanks between the byte pairs comes back like the
    // lower-case form.
    void teiler_gespeicherte_schreibweisen_data() {
        QTest::addColumn<bool>("gross");
        QTest::addColumn<bool>("blanks");
        QTest::newRow("klein") << false << false;
        QTest::newRow("gross") << true << false;
        QTest::newRow("blanks") << false << true;
        QTest::newRow("gross mit blanks") << true << true;
    }
    void teiler_gespeicherte_schreibweisen() {
        QFETCH(bool, gross);
        QFETCH(bool, blanks);
        QWidget vorlage;
        auto* muster = teiler_mit_zwei(&vorlage);
        muster->setGeometry(0, 0, 600, 300);
        muster->setSizes({123, 477});
        const QByteArray zustand = muster->saveState();
        QString text = QString::fromLatin1(zustand.toHex());
        if (gross) text = text.toUpper();
        if (blanks) {
            QString mit;
            for (qsizetype i = 0; i < text.size(); i += 2) mit += text.mid(i, 2) + (i % 4 == 0 ? u' ' : u'\n');
            text = QStringLiteral(" ") + mit;
        }
        datenbank->einstellung_setzen(QStringLiteral("test_teiler"), text);
        QWidget fenster;
        auto* teiler = teiler_mit_zwei(&fenster);
        teiler->setGeometry(0, 0, 600, 300);
        layouthilfe::teiler_merken(teiler, datenbank.get(), QStringLiteral("test_teiler"), QList<int>{300, 300});
        QCOMPARE(teiler->saveState(), zustand);
    }

    // A pause longer than the wait in the middle of a drag stores the state of that moment
    // too; each store is one write, and the wait belongs to the splitter.
    void teiler_pause_mitten_im_ziehen() {
        basis::TestUhr uhr;
        QWidget fenster;
        auto* teiler = teiler_mit_zwei(&fenster);
        teiler->setGeometry(0, 0, 600, 300);
        layouthilfe::teiler_merken(teiler, datenbank.get(), QStringLiteral("test_teiler"), QList<int>{300, 300});
        QVERIFY(teiler->findChild<QObject*>(QStringLiteral("_merk_takt"), Qt::FindDirectChildrenOnly));
        QVERIFY(datenbank->einstellung(QStringLiteral("test_teiler")).isEmpty());

        teiler->setSizes({200, 400});
        emit teiler->splitterMoved(200, 1);
        uhr.vorspulen(400);
        const QString zwischen = datenbank->einstellung(QStringLiteral("test_teiler"));
        QCOMPARE(zwischen, QString::fromLatin1(teiler->saveState().toHex()));

        teiler->setSizes({450, 150});
        emit teiler->splitterMoved(450, 1);
        uhr.vorspulen(399);
        QCOMPARE(datenbank->einstellung(QStringLiteral("test_teiler")), zwischen);
        uhr.vorspulen(1);
        QCOMPARE(datenbank->einstellung(QStringLiteral("test_teiler")), QString::fromLatin1(teiler->saveState().toHex()));
        QVERIFY(datenbank->einstellung(QStringLiteral("test_teiler")) != zwischen);
        QCOMPARE(uhr.offene(), 0);
    }

    // A splitter gone before its wait ends stores nothing and does not crash.
    void teiler_geloescht_vor_ablauf() {
        basis::TestUhr uhr;
        auto* teiler = teiler_mit_zwei(nullptr);
        layouthilfe::teiler_merken(teiler, datenbank.get(), QStringLiteral("test_teiler"));
        emit teiler->splitterMoved(10, 1);
        delete teiler;
        uhr.vorspulen(1000);
        QVERIFY(datenbank->einstellung(QStringLiteral("test_teiler")).isEmpty());
    }
};

QTEST_MAIN(TestLayouthilfe)
#include "test_layouthilfe.moc"
