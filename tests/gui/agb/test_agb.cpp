// Terms consent: reading the shipped document, the agreed version, recording the consent,
// and the dialog that enables consent only after the text was read to its end.
#include "kern/shopregeln/test_shopregeln_signatur.h"

#include "agb/agb.h"
#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QApplication>

#include <memory>

namespace {

QString datei_schreiben(const QTemporaryDir& ordner, const QString& name, const QByteArray& inhalt) {
    const QString pfad = ordner.filePath(name);
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write test file");
    f.write(inhalt);
    return pfad;
}

QString langer_text() {
    QStringList zeilen;
    for (int i = 1; i <= 300; ++i) zeilen << QStringLiteral("Absatz %1 der Bedingungen.").arg(i);
    zeilen << QStringLiteral("Letzte Zeile.");
    return zeilen.join(QLatin1Char('\n'));
}

QCheckBox* box(agb::AGBDialog& d) { return d.findChild<QCheckBox*>(QStringLiteral("agb_zustimmung_box")); }
QPushButton* zustimmen(agb::AGBDialog& d) { return d.findChild<QPushButton*>(QStringLiteral("agb_zustimmen")); }
// A signed terms document of the test key, without information fields.
basis::Json signiert(const testregeln::Schluesselpaar& paar, qint64 version, basis::Json mehr = basis::Json::object()) {
    basis::Json d{{"schema", 2}, {"signierer", "agbserver"}, {"produkt", "Kelvaro"}, {"version", version},
                  {"stand", "01.03.2027"}, {"aenderungshinweis", "Neu gefasst."}, {"text", "# AGB " + std::to_string(version)},
                  {"erstellt", "2027-03-01"}, {"signatur", ""}};
    for (const auto& [k, v] : mehr.items()) d[k] = v;
    return paar.signiert(d);
}

QTextEdit* textfeld(agb::AGBDialog& d) { return d.findChild<QTextEdit*>(QStringLiteral("agb_text")); }

}  // namespace

class TestAgb : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    testregeln::Schluesselpaar paar;

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        agb::detail::schluessel_ersetzen(paar.oeffentlich_hex());
    }
    void cleanup() {
        agb::detail::schluessel_ersetzen(QString());
        agb::detail::datei_ersetzen(QString());
        sprache::waehlen(QStringLiteral("de"));
        ordner.reset();
    }

    void dokument_lesen_data() {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<QString>("stand");
        QTest::addColumn<QString>("text");
        QTest::newRow("Standzeile") << QByteArray("Titel\n\n**Stand: 21.12.2026**\n\nText")
                                    << QStringLiteral("21.12.2026") << QStringLiteral("Titel\n\n**Stand: 21.12.2026**\n\nText");
        QTest::newRow("ohne Stand") << QByteArray("Nur Text") << QString() << QStringLiteral("Nur Text");
        QTest::newRow("CRLF") << QByteArray("a\r\n**Stand: 1.1.2027**\r\nb\rc") << QStringLiteral("1.1.2027")
                              << QStringLiteral("a\n**Stand: 1.1.2027**\nb\nc");
        QTest::newRow("leer") << QByteArray() << QString() << QString();
    }
    void dokument_lesen() {
        QFETCH(QByteArray, inhalt);
        QFETCH(QString, stand);
        QFETCH(QString, text);
        QTemporaryDir tmp;
        const agb::Dokument d = agb::dokument_aus_datei(datei_schreiben(tmp, QStringLiteral("agb.md"), inhalt));
        QCOMPARE(d.version, agb::MITGELIEFERTE_VERSION);
        QCOMPARE(d.stand, stand);
        QCOMPARE(d.text, text);
        QVERIFY(d.aenderungshinweis.isEmpty());
    }

    void fehlende_datei_gibt_platzhalter() {
        QTemporaryDir tmp;
        for (const QString& pfad : {tmp.filePath(QStringLiteral("fehlt.md")), tmp.path()}) {
            const agb::Dokument d = agb::dokument_aus_datei(pfad);
            QCOMPARE(d.version, agb::MITGELIEFERTE_VERSION);
            QCOMPARE(d.text, QStringLiteral("# Allgemeine Geschäftsbedingungen\n\nDie AGB konnten nicht geladen werden. "
                                            "Bitte wenden Sie sich an den Anbieter."));
            QVERIFY(d.stand.isEmpty());
        }
    }

    void kein_utf8_wirft() {
        QTemporaryDir tmp;
        const QString pfad = datei_schreiben(tmp, QStringLiteral("agb.md"), QByteArray("Gesch\xe4" "ftsbedingungen"));
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, agb::dokument_aus_datei(pfad));
    }

    void mitgelieferte_texte() {
        sprache::waehlen(QStringLiteral("de"));
        QVERIFY(agb::mitgelieferte_datei().endsWith(QStringLiteral("app/rechtstexte/agb_de.md")));
        agb::Dokument de = agb::mitgeliefert();
        QVERIFY2(de.text.contains(QStringLiteral("Ruvik Orsenhald")), qPrintable(agb::mitgelieferte_datei()));
        QVERIFY(de.text.contains(QStringLiteral("Allgemeine Geschäftsbedingungen")));
        QCOMPARE(de.stand, QStringLiteral("21.12.2026"));

        // The German text is agreed to in every language; English only through the links.
        sprache::waehlen(QStringLiteral("en"));
        QVERIFY(agb::mitgelieferte_datei().endsWith(QStringLiteral("app/rechtstexte/agb_de.md")));
        QCOMPARE(agb::mitgeliefert().text, de.text);
        QVERIFY(agb::agb_text_en().contains(QStringLiteral("Terms")));
        QVERIFY(agb::datenschutz_text().contains(QStringLiteral("Datenschutz")));
        QVERIFY(!basis::trimmen(agb::datenschutz_text_en()).isEmpty());

        for (const char* name : {"datenschutz_de.md", "datenschutz_en.md"}) {
            QFile f(QFileInfo(agb::mitgelieferte_datei()).dir().filePath(QString::fromLatin1(name)));
            QVERIFY2(f.open(QIODevice::ReadOnly), name);
            QVERIFY(f.readAll().contains("Ruvik Orsenhald"));
        }
    }

    void zugestimmte_version_data() {
        QTest::addColumn<QString>("gespeichert");  // null: no row at all
        QTest::addColumn<bool>("null_wert");
        QTest::addColumn<qint64>("version");
        QTest::addColumn<bool>("noetig");
        QTest::newRow("nichts gespeichert") << QString() << false << qint64(0) << true;
        QTest::newRow("NULL gespeichert") << QStringLiteral("x") << true << qint64(0) << true;
        QTest::newRow("leer") << QStringLiteral("") << false << qint64(0) << true;
        QTest::newRow("0") << QStringLiteral("0") << false << qint64(0) << true;
        QTest::newRow("gleich") << QStringLiteral("1") << false << qint64(1) << false;
        QTest::newRow("mit Leerraum") << QStringLiteral(" 1 ") << false << qint64(1) << false;
        QTest::newRow("größer") << QStringLiteral("7") << false << qint64(7) << false;
        QTest::newRow("keine Zahl") << QStringLiteral("eins") << false << qint64(0) << true;
        QTest::newRow("Dezimalzahl") << QStringLiteral("1.0") << false << qint64(0) << true;
        QTest::newRow("negativ") << QStringLiteral("-2") << false << qint64(-2) << true;
    }
    void zugestimmte_version() {
        QFETCH(QString, gespeichert);
        QFETCH(bool, null_wert);
        QFETCH(qint64, version);
        QFETCH(bool, noetig);
        db::Datenbank datenbank;
        datenbank.con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = 'agb_zugestimmt_version'");
        if (null_wert)
            datenbank.con.ausfuehren(u"INSERT INTO einstellungen (schluessel, wert) VALUES ('agb_zugestimmt_version', NULL)");
        else if (!gespeichert.isNull())
            datenbank.einstellung_setzen(QStringLiteral("agb_zugestimmt_version"), gespeichert);
        datenbank.con.commit();
        QCOMPARE(agb::zugestimmte_version(datenbank), version);
        QCOMPARE(agb::braucht_zustimmung(datenbank), noetig);
    }

    void zustimmung_wird_gespeichert() {
        basis::TestUhr uhr(QDateTime(QDate(2026, 12, 22), QTime(9, 30, 15)));
        db::Datenbank datenbank;
        const agb::Dokument dok{1, QStringLiteral("21.12.2026"), QString(), QStringLiteral("Text")};
        QVERIFY(agb::braucht_zustimmung(datenbank));
        agb::zustimmung_speichern(datenbank, dok);
        QCOMPARE(datenbank.einstellung(QStringLiteral("agb_zugestimmt_version")), QStringLiteral("1"));
        QCOMPARE(datenbank.einstellung(QStringLiteral("agb_zugestimmt_stand")), QStringLiteral("21.12.2026"));
        QCOMPARE(datenbank.einstellung(QStringLiteral("agb_zugestimmt_am")), QStringLiteral("2026-12-22T09:30:15"));
        QVERIFY(!agb::braucht_zustimmung(datenbank));
        // Committed: a second connection sees it.
        db::Datenbank zweite;
        QCOMPARE(agb::zugestimmte_version(zweite), qint64(1));
    }

    void aktuelle_ist_mitgeliefert_ohne_serverkopie() {
        db::Datenbank datenbank;
        QVERIFY(!agb::server_kopie(datenbank).has_value());
        const agb::Dokument d = agb::aktuelle(datenbank);
        QCOMPARE(d.version, agb::MITGELIEFERTE_VERSION);
        QCOMPARE(d.text, agb::mitgeliefert().text);
    }

    void stand_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stand");
        QTest::newRow("Datum") << QStringLiteral("x **Stand: 21.12.2026** y") << QStringLiteral("21.12.2026");
        QTest::newRow("Leerraum innen") << QStringLiteral("**Stand:\u00a0 3. März\n2027 **") << QStringLiteral("3. März\n2027");
        QTest::newRow("nur Leerraum") << QStringLiteral("**Stand:   **") << QString();
        QTest::newRow("Stern im Stand") << QStringLiteral("**Stand: 1*2**") << QString();
        QTest::newRow("klein") << QStringLiteral("**stand: 1.1.2027**") << QString();
        QTest::newRow("ohne Sterne") << QStringLiteral("Stand: 1.1.2027") << QString();
        QTest::newRow("erstes zählt") << QStringLiteral("**Stand: A** **Stand: B**") << QStringLiteral("A");
    }
    void stand() {
        QFETCH(QString, text);
        QFETCH(QString, stand);
        QCOMPARE(agb::stand_aus_text(text), stand);
    }

    // The cached copy: verified on every read, never replaced by a lower version, and the
    // current terms while it verifies.
    void cache_versionen_data() {
        QTest::addColumn<qint64>("neu");
        QTest::addColumn<qint64>("bleibt");
        QTest::newRow("niedriger") << qint64(2) << qint64(3);
        QTest::newRow("gleich") << qint64(3) << qint64(3);
        QTest::newRow("höher") << qint64(4) << qint64(4);
    }
    void cache_versionen() {
        QFETCH(qint64, neu);
        QFETCH(qint64, bleibt);
        db::Datenbank datenbank;
        agb::cache_schreiben(datenbank, signiert(paar, 3));
        agb::cache_schreiben(datenbank, signiert(paar, neu, {{"stand", "neu"}}));
        QCOMPARE(agb::aktuelle(datenbank).version, bleibt);
        QCOMPARE(agb::aktuelle(datenbank).stand, neu == bleibt ? QStringLiteral("neu") : QStringLiteral("01.03.2027"));
        // The stored text keeps every key, the signature included, non-ASCII as itself.
        const QString roh = datenbank.einstellung(QStringLiteral("agb_dokument"));
        QVERIFY(roh.contains(QStringLiteral("\"signatur\": \"")));
    }

    void cache_beschaedigt() {
        db::Datenbank datenbank;
        agb::cache_schreiben(datenbank, signiert(paar, 3));
        for (const QString& kaputt : {QStringLiteral("{kein json"), QStringLiteral("[]")}) {
            datenbank.einstellung_setzen(QStringLiteral("agb_dokument"), kaputt);
            QVERIFY(!agb::server_kopie(datenbank));
            QCOMPARE(agb::aktuelle(datenbank).version, agb::MITGELIEFERTE_VERSION);
            QCOMPARE(datenbank.einstellung(QStringLiteral("agb_dokument")), kaputt);
        }
        // A changed value no longer verifies; any new document replaces it.
        basis::Json falsch = signiert(paar, 5);
        falsch["text"] = "geändert";
        datenbank.einstellung_setzen(QStringLiteral("agb_dokument"), QString::fromStdString(falsch.dump()));
        QVERIFY(!agb::server_kopie(datenbank));
        agb::cache_schreiben(datenbank, signiert(paar, 2));
        QCOMPARE(agb::aktuelle(datenbank).version, qint64(2));
        // Signed with another key: not the current terms.
        testregeln::Schluesselpaar fremd;
        datenbank.einstellung_setzen(QStringLiteral("agb_dokument"), QString::fromStdString(signiert(fremd, 9).dump()));
        QCOMPARE(agb::aktuelle(datenbank).version, agb::MITGELIEFERTE_VERSION);
    }

    void cache_wird_aktuell_und_zustimmung() {
        db::Datenbank datenbank;
        datenbank.einstellung_setzen(QStringLiteral("agb_zugestimmt_version"), QStringLiteral("1"));
        QVERIFY(!agb::braucht_zustimmung(datenbank));
        agb::cache_schreiben(datenbank, signiert(paar, 2, {{"agb_en", ""}, {"datenschutz", "Privat."}}));
        QVERIFY(agb::braucht_zustimmung(datenbank));
        const agb::Dokument d = agb::aktuelle(datenbank);
        QCOMPARE(d.version, qint64(2));
        QCOMPARE(d.stand, QStringLiteral("01.03.2027"));
        QCOMPARE(d.aenderungshinweis, QStringLiteral("Neu gefasst."));
        QCOMPARE(d.text, QStringLiteral("# AGB 2"));
        QCOMPARE(d.agb_en, std::optional<QString>(QString()));
        QCOMPARE(d.datenschutz, std::optional<QString>(QStringLiteral("Privat.")));
        QVERIFY(!d.datenschutz_en);
        agb::zustimmung_speichern(datenbank, d);
        QCOMPARE(datenbank.einstellung(QStringLiteral("agb_zugestimmt_version")), QStringLiteral("2"));
        QCOMPARE(datenbank.einstellung(QStringLiteral("agb_zugestimmt_stand")), QStringLiteral("01.03.2027"));
        QVERIFY(!agb::braucht_zustimmung(datenbank));
    }

    // Which source each information text comes from.
    void informationstexte() {
        db::Datenbank datenbank;
        const QString datenschutz_datei = agb::datenschutz_text();
        const QString en_datei = agb::agb_text_en();
        QVERIFY(!basis::trimmen(datenschutz_datei).isEmpty());
        agb::cache_schreiben(datenbank, signiert(paar, 2, {{"datenschutz", " Aus dem Cache "}, {"agb_en", " \n "}}));
        // From the cache, unchanged; a blank field falls through to the shipped file.
        QCOMPARE(agb::datenschutz_text(&datenbank), QStringLiteral(" Aus dem Cache "));
        QCOMPARE(agb::agb_text_en(&datenbank), en_datei);
        // A given record that lacks the field is not completed from the cache.
        agb::Dokument ohne{2, QString(), QString(), QStringLiteral("x")};
        QCOMPARE(agb::datenschutz_text(&datenbank, &ohne), datenschutz_datei);
        ohne.datenschutz = QStringLiteral("Vom Datensatz");
        QCOMPARE(agb::datenschutz_text(&datenbank, &ohne), QStringLiteral("Vom Datensatz"));
    }

    void dialog_erst_nach_lesen_zustimmbar() {
        agb::AGBDialog dialog(agb::Dokument{1, QStringLiteral("21.12.2026"), QString(), langer_text()});
        dialog.resize(500, 400);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(20);
        QVERIFY(!dialog.ende_erreicht());
        QVERIFY(!box(dialog)->isEnabled());
        QVERIFY(!zustimmen(dialog)->isEnabled());

        // Part-way is not enough.
        QScrollBar* leiste = textfeld(dialog)->verticalScrollBar();
        QVERIFY(leiste->maximum() > 0);
        leiste->setValue(leiste->maximum() / 2);
        QVERIFY(!box(dialog)->isEnabled());

        // Trying to accept early changes nothing.
        dialog.accept();
        QVERIFY(dialog.isVisible());

        leiste->setValue(leiste->maximum());
        QTRY_VERIFY(box(dialog)->isEnabled());
        QVERIFY(!zustimmen(dialog)->isEnabled());  // not before the box is ticked
        box(dialog)->setChecked(true);
        QVERIFY(zustimmen(dialog)->isEnabled());
        box(dialog)->setChecked(false);
        QVERIFY(!zustimmen(dialog)->isEnabled());
        box(dialog)->setChecked(true);
        // Scrolling back up keeps the text counted as read.
        leiste->setValue(0);
        QVERIFY(zustimmen(dialog)->isEnabled());

        QTest::mouseClick(zustimmen(dialog), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }

    // On a small screen the dialog keeps inside the usable area, wherever its parent lies,
    // and the text scrolls, with the rule of reading to the end unchanged.
    void passt_auf_den_bildschirm_data() {
        QTest::addColumn<QString>("eltern");  // "", "mitte", "unten_rechts"
        QTest::addColumn<bool>("hoeher_als_der_bildschirm");  // asked for more than the screen has
        QTest::newRow("ohne Eltern") << "" << false;
        QTest::newRow("ohne Eltern, zu hoch") << "" << true;
        QTest::newRow("Eltern in der Mitte, zu hoch") << "mitte" << true;
        QTest::newRow("Eltern unten rechts") << "unten_rechts" << false;
        QTest::newRow("Eltern unten rechts, zu hoch") << "unten_rechts" << true;
    }
    void passt_auf_den_bildschirm() {
        QFETCH(QString, eltern);
        QFETCH(bool, hoeher_als_der_bildschirm);
        QWidget fenster;
        if (!eltern.isEmpty()) {
            const QRect u = fenster.screen()->availableGeometry();
            fenster.resize(300, 200);
            fenster.move(eltern == QLatin1String("mitte") ? u.center() - QPoint(150, 100)
                                                          : u.bottomRight() - QPoint(299, 199));
            fenster.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        }
        agb::AGBDialog dialog(agb::Dokument{1, QStringLiteral("21.12.2026"), QString(), langer_text()}, false,
                              eltern.isEmpty() ? nullptr : &fenster);
        if (hoeher_als_der_bildschirm) dialog.resize(700, fenster.screen()->availableGeometry().height() + 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect nutzbar = dialog.screen()->availableGeometry();
        QVERIFY2(dialog.frameGeometry().height() <= nutzbar.height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(dialog.frameGeometry().height()).arg(nutzbar.height())));
        QVERIFY(nutzbar.contains(dialog.frameGeometry()));

        QScrollBar* leiste = textfeld(dialog)->verticalScrollBar();
        QTest::qWait(20);
        QVERIFY(leiste->maximum() > 0);
        QVERIFY(!box(dialog)->isEnabled());
        leiste->setValue(leiste->maximum());
        QTRY_VERIFY(box(dialog)->isEnabled());
    }

    // The title as the desktop shows it (Qt appends the application's display name to a
    // title that does not end with it) names the program once.
    void titel_nennt_das_programm_einmal_data() {
        QTest::addColumn<bool>("erneut");
        QTest::newRow("erstmals") << false;
        QTest::newRow("erneut") << true;
    }
    void titel_nennt_das_programm_einmal() {
        QFETCH(bool, erneut);
        const QString vorher = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(basis::PROGRAMM);
        agb::AGBDialog dialog(agb::Dokument{1, QString(), QString(), QStringLiteral("Kurz.")}, erneut);
        const QString titel = dialog.windowTitle();
        const QString gezeigt = titel.endsWith(basis::PROGRAMM) ? titel : titel + QStringLiteral(" — ") + basis::PROGRAMM;
        QGuiApplication::setApplicationDisplayName(vorher);
        QCOMPARE(gezeigt.count(basis::PROGRAMM), 1);
        QCOMPARE(titel, QStringLiteral("Allgemeine Geschäftsbedingungen"));
    }

    void kurzer_text_ist_sofort_gelesen() {
        agb::AGBDialog dialog(agb::Dokument{1, QString(), QString(), QStringLiteral("Kurz.")});
        QVERIFY(!box(dialog)->isEnabled());  // nothing counts as read before it is shown
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(box(dialog)->isEnabled());
        QVERIFY(!zustimmen(dialog)->isEnabled());
    }

    void ablehnen_und_schliessen_weisen_zurueck() {
        for (int weg = 0; weg < 2; ++weg) {
            agb::AGBDialog dialog(agb::Dokument{1, QString(), QString(), QStringLiteral("Kurz.")});
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QTRY_VERIFY(box(dialog)->isEnabled());
            box(dialog)->setChecked(true);
            if (weg == 0)
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("agb_ablehnen")), Qt::LeftButton);
            else
                dialog.close();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
    }

    // Terms from outside: Markdown without raw HTML, nothing loaded, only web links leave.
    void markdown_ohne_html_und_fremde_links() {
        testbib::Antworten antworten;
        const QString roh = QStringLiteral("# Titel\n\n<b>fett</b> <img src=\"file:///etc/passwd\"> "
                                           "[Datei](file:///etc/passwd) [Web](https://kelvaro.test/agb)\n");
        agb::AGBDialog dialog(agb::Dokument{1, QString(), QString(), roh});
        auto* feld = qobject_cast<QTextBrowser*>(textfeld(dialog));
        QVERIFY(feld && feld->isReadOnly());
        QVERIFY(feld->toPlainText().contains(QStringLiteral("<b>fett</b>")));
        QVERIFY(!feld->toPlainText().contains(QStringLiteral("# Titel")));
        QCOMPARE(feld->textCursor().position(), 0);
        QVERIFY(!feld->openExternalLinks());
        QVERIFY(!feld->openLinks());
        QVERIFY(feld->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/passwd"))).toByteArray().isEmpty());
        emit feld->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
        emit feld->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
        QVERIFY(antworten.geoeffnet().isEmpty());
        emit feld->anchorClicked(QUrl(QStringLiteral("https://kelvaro.test/agb")));
        QCOMPARE(antworten.geoeffnet(), QList<QUrl>{QUrl(QStringLiteral("https://kelvaro.test/agb"))});
    }

    // The privacy link is always there; the English ones only with an English text.
    void links_und_leser() {
        agb::Dokument mit{2, QString(), QString(), QStringLiteral("Text")};
        mit.agb_en = QStringLiteral("# Terms EN");
        mit.datenschutz = QStringLiteral("Privat aus dem Datensatz");
        mit.datenschutz_en = QStringLiteral("Privacy EN");
        agb::AGBDialog dialog(mit);
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("link_agb_en")));
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("link_datenschutz_en")));
        auto* link = dialog.findChild<QLabel*>(QStringLiteral("link_datenschutz"));
        QVERIFY(link);
        QString gezeigt;
        QTimer::singleShot(0, &dialog, [&] {
            auto* leser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!leser) return;
            if (auto* t = leser->findChild<QTextBrowser*>(QStringLiteral("agb_leser_text"))) gezeigt = t->toPlainText();
            leser->reject();
        });
        emit link->linkActivated(QStringLiteral("#"));
        QCOMPARE(gezeigt, QStringLiteral("Privat aus dem Datensatz"));

    }

    void ueberschrift_nach_erneut_data() {
        QTest::addColumn<bool>("erneut");
        QTest::addColumn<QString>("ueberschrift");
        QTest::newRow("erstmals") << false << QStringLiteral("Allgemeine Geschäftsbedingungen");
        QTest::newRow("erneut") << true << QStringLiteral("Die AGB wurden aktualisiert");
    }
    void ueberschrift_nach_erneut() {
        QFETCH(bool, erneut);
        QFETCH(QString, ueberschrift);
        agb::AGBDialog dialog(agb::Dokument{2, QStringLiteral("1.1.2027"), QStringLiteral("<i>Neu</i>: Ziffer 6"),
                                            QStringLiteral("Text")},
                              erneut);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("agb_ueberschrift"))->text(), ueberschrift);
        // Only a renewed consent shows what changed.
        auto* hinweis = dialog.findChild<QLabel*>(QStringLiteral("agb_aenderungshinweis"));
        QCOMPARE(hinweis != nullptr, erneut);
        if (hinweis) QCOMPARE(hinweis->textFormat(), Qt::PlainText);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("agb_stand"))->text(), QStringLiteral("Stand: 1.1.2027"));
        QVERIFY(dialog.isModal());
    }
};

QTEST_MAIN(TestAgb)
#include "test_agb.moc"
