// Prompts and desktop hand-over go through the replaceable service; only web addresses and
// the program's own existing files leave the program.
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QMessageBox>
#include <QTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

// Checks that prompts, menus and desktop hand-over behave the same for callers whether answers are
// scripted or a real dialog comes up. Tests that create a testbib::Antworten object queue answers
// on it, call rueckfrage, then read back what was asked or opened; the object is never passed in,
// so it has to exist before the first call. The tests with real dialogs create none and drive the
// box from a zero-delay timer, because the call blocks until the box closes. Slots ending in _data
// supply the rows that Qt Test feeds to the slot of the same name, one run per row.
class TestRueckfrage : public QObject {
    Q_OBJECT

private slots:
    void web_oeffnen_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("geht_raus");
        QTest::newRow("https") << "https://www.shop-a.test/produkt.html?id=1" << true;
        // The scheme must be recognised whatever its case, so an upper-case HTTP still goes out.
        QTest::newRow("http-gross") << "HTTP://www.shop-a.test/" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("datei") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        // The scheme alone is not enough: this address has an accepted one but names no host, so
        // it is refused.
        QTest::newRow("ohne-host") << "https://" << false;
        QTest::newRow("leer") << "" << false;
        QTest::newRow("ftp") << "ftp://example.test/x" << false;
    }
    void web_oeffnen() {
        QFETCH(QString, adresse);
        QFETCH(bool, geht_raus);
        // A new object for each row keeps the list of opened addresses empty at the start, so the
        // count below can be exactly 1 or 0.
        testbib::Antworten antworten;
        QCOMPARE(rueckfrage::web_oeffnen(adresse), geht_raus);
        QCOMPARE(antworten.geoeffnet().size(), geht_raus ? 1 : 0);
        if (geht_raus) QCOMPARE(antworten.geoeffnet().first().toString(QUrl::FullyEncoded).toLower(), adresse.toLower());
    }

    // Only the program's own folders reach the desktop, also through a link or "..".
    void lokal_oeffnen() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        // The expected URLs further down are built from these paths, so they have to be canonical:
        // the test folder may itself be reached through a link, and the comparison would then fail
        // on spelling alone.
        const QString daten = QFileInfo(db::data_dir()).canonicalFilePath();
        const QString lokal = QFileInfo(db::lokal_dir()).canonicalFilePath();
        const QString beleg = daten + QStringLiteral("/belege/b1.png");
        QVERIFY(QDir().mkpath(daten + QStringLiteral("/belege")));
        QFile f(beleg);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QTemporaryDir fremd;
        // The link lies inside the data folder but points to a foreign one, so its own path looks
        // allowed while its target is not.
        QVERIFY(QFile::link(fremd.path(), daten + QStringLiteral("/verweis")));

        QVERIFY(!rueckfrage::lokal_oeffnen(daten + QStringLiteral("/fehlt.pdf")));
        QVERIFY(!rueckfrage::lokal_oeffnen(QString()));
        QVERIFY(!rueckfrage::lokal_oeffnen(fremd.path()));
        QVERIFY(!rueckfrage::lokal_oeffnen(daten + QStringLiteral("/verweis")));
        // The text starts with the data folder's path yet resolves to its parent, so comparing the
        // beginnings of unresolved paths would let it through.
        QVERIFY(!rueckfrage::lokal_oeffnen(daten + QStringLiteral("/..")));
        QVERIFY(!rueckfrage::lokal_oeffnen(daten + QStringLiteral("-fremd")));
        // A false return is only half of the rule; none of the refused paths may have reached the
        // desktop either.
        QVERIFY(antworten.geoeffnet().isEmpty());

        QVERIFY(rueckfrage::lokal_oeffnen(daten));
        QVERIFY(rueckfrage::lokal_oeffnen(daten + QStringLiteral("/belege/../belege/b1.png")));
        QVERIFY(rueckfrage::lokal_oeffnen(lokal));
        // The list follows the order of the calls. The second entry shows that the resolved path
        // is handed over: "/belege/../belege/b1.png" arrives as "/belege/b1.png".
        QCOMPARE(antworten.geoeffnet(),
                 (QList<QUrl>{QUrl::fromLocalFile(daten), QUrl::fromLocalFile(beleg), QUrl::fromLocalFile(lokal)}));
        // The path is still an allowed one, so the false result now comes from the desktop's
        // reported failure, which must be passed on to the caller.
        antworten.desktop_erfolg(false);
        QVERIFY(!rueckfrage::lokal_oeffnen(daten));
    }

    // Scripted answers are used in order; without one a prompt behaves like Escape.
    void antworten_der_reihe_nach() {
        testbib::Antworten antworten;
        antworten.knopf(QMessageBox::Yes);
        QCOMPARE(rueckfrage::frage(nullptr, QStringLiteral("Löschen"), QStringLiteral("Wirklich?")), QMessageBox::Yes);
        // The single queued Yes was used up by the call before, so this one falls back to No.
        QCOMPARE(rueckfrage::frage(nullptr, QStringLiteral("Löschen"), QStringLiteral("Wirklich?")), QMessageBox::No);
        // With nothing queued, the last argument decides the result: Yes here, against No in the
        // call above that leaves it out.
        QCOMPARE(rueckfrage::frage(nullptr, QString(), QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes),
                 QMessageBox::Yes);
        // Three questions met one queued button, which leaves two without an answer.
        QCOMPARE(antworten.unbeantwortet(), 2);

        antworten.text(QStringLiteral("Neuer Name"));
        QCOMPARE(rueckfrage::dienst().text_eingabe(nullptr, {QStringLiteral("Umbenennen"), QStringLiteral("Name:")}),
                 std::optional<QString>(QStringLiteral("Neuer Name")));
        // A missing text answer is an empty optional, which keeps a cancelled prompt distinct from
        // an empty text that was entered.
        QCOMPARE(rueckfrage::dienst().text_eingabe(nullptr, {}), std::nullopt);

        antworten.datei(QStringLiteral("/tmp/liste.xlsx"));
        QCOMPARE(rueckfrage::dienst().datei_speichern(nullptr, {QStringLiteral("Export")}), QStringLiteral("/tmp/liste.xlsx"));
        // File prompts have no optional: an empty path stands for no choice.
        QCOMPARE(rueckfrage::dienst().datei_oeffnen(nullptr, {}), QString());

        QCOMPARE(antworten.gefragt().first().titel, QStringLiteral("Löschen"));
        QCOMPARE(antworten.gefragt().first().art, QStringLiteral("meldung"));
        // Answered and unanswered prompts are both recorded: three questions, two text prompts and
        // two file prompts make 7.
        QCOMPARE(antworten.gefragt().size(), 7);
    }

    // Own buttons: the scripted index, else Escape: the one reject button, else closed (-1).
    void eigene_knoepfe() {
        testbib::Antworten antworten;
        rueckfrage::Meldung m;
        m.titel = QStringLiteral("Frage");
        m.eigene_knoepfe = {{QStringLiteral("Jetzt"), QMessageBox::AcceptRole}, {QStringLiteral("Später"), QMessageBox::RejectRole}};
        antworten.knopf_nummer(0);
        QCOMPARE(rueckfrage::dienst().meldung_wahl(nullptr, m), 0);
        // No index is left, and "Später" at index 1 is the only button with the reject role, so 1
        // comes back.
        QCOMPARE(rueckfrage::dienst().meldung_wahl(nullptr, m), 1);
        m.eigene_knoepfe.append({QStringLiteral("Nie"), QMessageBox::RejectRole});
        // With reject buttons at 1 and 2 there is no clear one for Escape, so the result is -1,
        // which callers must not use as an index.
        QCOMPARE(rueckfrage::dienst().meldung_wahl(nullptr, m), -1);
        QCOMPARE(antworten.gefragt().last().knoepfe, (QStringList{QStringLiteral("Jetzt"), QStringLiteral("Später"), QStringLiteral("Nie")}));
    }

    // The real box shows the check box and reports its state after the answer.
    void kontrollkaestchen_im_echten_dialog_data() {
        QTest::addColumn<bool>("ankreuzen");
        QTest::newRow("angekreuzt") << true;
        QTest::newRow("leer") << false;
    }
    void kontrollkaestchen_im_echten_dialog() {
        QFETCH(bool, ankreuzen);
        rueckfrage::Meldung m;
        m.titel = QStringLiteral("Beenden");
        m.text = QStringLiteral("Wirklich?");
        m.eigene_knoepfe = {{QStringLiteral("Ja"), QMessageBox::AcceptRole}, {QStringLiteral("Nein"), QMessageBox::RejectRole}};
        m.kontrollkaestchen = QStringLiteral("Nicht mehr nachfragen");
        // Starts as the opposite of the expected state, so the test fails if the dialog never
        // writes the result back.
        bool angehakt = !ankreuzen;
        m.angehakt = &angehakt;
        QString gezeigt;
        // Queued before the dialog opens and run by the dialog's own event loop. Capturing locals
        // by reference works because meldung_wahl returns only after the box has closed.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box && box->checkBox());
            gezeigt = box->checkBox()->text();
            // The state has to be set before the click, since clicking "Ja" ends the dialog.
            box->checkBox()->setChecked(ankreuzen);
            for (QAbstractButton* k : box->buttons())
                if (k->text() == QStringLiteral("Ja")) k->click();
        });
        QCOMPARE(rueckfrage::dienst().meldung_wahl(nullptr, m), 0);
        QCOMPARE(gezeigt, QStringLiteral("Nicht mehr nachfragen"));
        QCOMPARE(angehakt, ankreuzen);
    }

    // Over a disabled window every real prompt takes input: a child window of a disabled
    // window would start disabled, with nothing the user could click.
    void echte_rueckfrage_ueber_gesperrtem_fenster_data() {
        QTest::addColumn<QString>("art");
        for (const char* art : {"meldung", "meldung_wahl", "eingabe", "auswahl"}) QTest::newRow(art) << QString::fromUtf8(art);
    }
    void echte_rueckfrage_ueber_gesperrtem_fenster() {
        QFETCH(QString, art);
        QWidget fenster;
        fenster.show();
        fenster.setEnabled(false);
        bool gesehen = false;
        bool bedienbar = false;
        // The lambda only notes what it sees, and the checks follow after the call: a QVERIFY in
        // here would leave the lambda, not the test.
        QTimer::singleShot(0, [&] {
            auto* kasten = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            gesehen = kasten != nullptr;
            if (!kasten) return;
            bedienbar = kasten->isEnabled();
            // Closes the box so that the blocked call returns; for the input prompts this is also
            // the cancel that must yield no value.
            kasten->reject();
        });
        rueckfrage::Meldung m;
        m.titel = QStringLiteral("Aktualisierung erforderlich");
        m.text = QStringLiteral("Bitte aktualisieren.");
        m.eigene_knoepfe = {{QStringLiteral("Jetzt"), QMessageBox::AcceptRole}, {QStringLiteral("Beenden"), QMessageBox::RejectRole}};
        if (art == QLatin1String("meldung")) rueckfrage::dienst().meldung(&fenster, m);
        if (art == QLatin1String("meldung_wahl")) rueckfrage::dienst().meldung_wahl(&fenster, m);
        if (art == QLatin1String("eingabe")) QVERIFY(!rueckfrage::dienst().text_eingabe(&fenster, {m.titel, m.text}));
        if (art == QLatin1String("auswahl"))
            QVERIFY(!rueckfrage::dienst().auswahl(&fenster, {m.titel, m.text, {QStringLiteral("a"), QStringLiteral("b")}}));
        QVERIFY(gesehen);
        QVERIFY(bedienbar);
        // The prompt must not become usable by enabling the window beneath it; the window stays
        // locked afterwards.
        QVERIFY(!fenster.isEnabled());
    }

    // A long question (as the shop window asks before it copies a market) leaves the input box
    // within the screen's width, its text whole in the lines it breaks into; a short one keeps
    // its single line.
    void eingabe_passt_auf_den_schirm_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("frage");
        const QString lang = QStringLiteral(
            "Der Zustand von „Standard“ wird zuerst kopiert. In der Kopie können Sie Standorte durchprobieren, ohne "
            "den bisherigen Markt zu verändern. Der Arbeitsname lässt sich später umbenennen.\n\nName:");
        for (const char* art : {"eingabe", "auswahl"}) {
            QTest::addRow("%s lang", art) << QString::fromUtf8(art) << lang;
            QTest::addRow("%s kurz", art) << QString::fromUtf8(art) << QStringLiteral("Name:");
        }
    }
    void eingabe_passt_auf_den_schirm() {
        QFETCH(QString, art);
        QFETCH(QString, frage);
        QWidget fenster;
        fenster.show();
        // Waits until the window is really on display before its screen is read for the width
        // limit.
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        const int breite = fenster.screen()->availableGeometry().width();
        int kastenbreite = -1;
        int mindestbreite = -1;
        int zeilenhoehe = 0;
        int texthoehe = 0;
        int noetig = -1;
        QTimer::singleShot(0, [&] {
            auto* kasten = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!kasten) return;
            // Applies any pending layout first; otherwise the sizes read below could be out of
            // date.
            kasten->layout()->activate();
            kastenbreite = kasten->width();
            // The minimum is measured besides the current width, because a box whose content
            // demands more than the screen could not be made to fit.
            mindestbreite = kasten->minimumSizeHint().width();
            if (auto* marke = kasten->findChild<QLabel*>()) {
                zeilenhoehe = marke->fontMetrics().height();
                texthoehe = marke->height();
                // The height the text needs when broken at the label's present width. If that were
                // 80 px and the label only 64 px high, the last lines would be cut off.
                noetig = marke->heightForWidth(marke->width());
            }
            kasten->reject();
        });
        if (art == QLatin1String("eingabe"))
            QVERIFY(!rueckfrage::dienst().text_eingabe(&fenster, {QStringLiteral("Testen"), frage, QStringLiteral("x")}));
        else
            QVERIFY(!rueckfrage::dienst().auswahl(&fenster, {QStringLiteral("Testen"), frage, {QStringLiteral("a")}}));
        QVERIFY2(kastenbreite > 0, "no input box came up");
        QVERIFY2(mindestbreite <= breite && kastenbreite <= breite,
                 qPrintable(QStringLiteral("box %1 px wide, at least %2, on a screen %3 px wide")
                                .arg(kastenbreite).arg(mindestbreite).arg(breite)));
        QVERIFY2(texthoehe >= noetig, qPrintable(QStringLiteral("text %1 px high, needs %2").arg(texthoehe).arg(noetig)));
        // The long question contains line breaks of its own, so only the short one is held to a
        // single line: with a line height of 16 px its label must stay below 32 px.
        if (!frage.contains(u'\n')) QVERIFY2(texthoehe < 2 * zeilenhoehe, "a short question broke into lines");
    }

    void menue_waehlt_aktion() {
        testbib::Antworten antworten;
        QMenu menue;
        int ausgeloest = 0;
        menue.addAction(QStringLiteral("&Bearbeiten"));
        QAction* loeschen = menue.addAction(QStringLiteral("&Löschen"));
        connect(loeschen, &QAction::triggered, this, [&] { ++ausgeloest; });
        // The entry is chosen by its visible text, without the "&" that marks the shortcut letter.
        antworten.menue(QStringLiteral("Löschen"));
        QCOMPARE(rueckfrage::dienst().menue(&menue, QPoint()), loeschen);
        // The scripted choice must also trigger the action, and exactly once, so code connected to
        // it runs as after a real click.
        QCOMPARE(ausgeloest, 1);
        QCOMPARE(antworten.gefragt().last().text, QStringLiteral("Bearbeiten|Löschen"));
        // With no answer queued the menu counts as dismissed and returns no action, so callers
        // have to expect a null pointer.
        QCOMPARE(rueckfrage::dienst().menue(&menue, QPoint()), nullptr);
    }
};

QTEST_MAIN(TestRueckfrage)
#include "test_rueckfrage.moc"
