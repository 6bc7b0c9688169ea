// Terms consent: reading the shipped document, the agreed version, recording the consent,
// and the dialog that enables consent only after the text was read to its end.
#include "kern/shopregeln/test_shopregeln_signatur.h"

#include "agb/agb.h"
#include "basis/fehler.h"
#include "basis/anzeige.h"
#include "basis/programm.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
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
QLabel* lesehinweis(agb::AGBDialog& d) { return d.findChild<QLabel*>(QStringLiteral("agb_lesehinweis")); }

// The colour a label is drawn in, as the style sheets leave it.
QString schriftfarbe(QLabel* l) {
    l->ensurePolished();
    return l->palette().color(l->foregroundRole()).name();
}

const QString LESEN = QStringLiteral("Bitte lesen Sie die AGB vollständig – der Bestätigungshaken wird am Ende freigegeben.");
const QString AM_ENDE =
    QStringLiteral("Sie sind am Ende angelangt. Bitte bestätigen Sie unten, dass Sie die AGB gelesen haben.");

// The position of `w` in the dialog's top-level layout; -1 when it is not there.
int stelle(agb::AGBDialog& d, QWidget* w) { return w ? d.layout()->indexOf(w) : -1; }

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
        sprache::programmordner_setzen(QString());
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
        // The fullest layout: a renewed consent with a change note of several lines.
        agb::AGBDialog dialog(agb::Dokument{2, QStringLiteral("21.12.2026"),
                                            QStringLiteral("Ziffer 6 neu gefasst.\nZiffer 9 ergänzt um die Aufbewahrung."),
                                            langer_text()},
                              true, eltern.isEmpty() ? nullptr : &fenster);
        if (hoeher_als_der_bildschirm) dialog.resize(700, fenster.screen()->availableGeometry().height() + 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect nutzbar = dialog.screen()->availableGeometry();
        QVERIFY2(dialog.frameGeometry().height() <= nutzbar.height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(dialog.frameGeometry().height()).arg(nutzbar.height())));
        QVERIFY(nutzbar.contains(dialog.frameGeometry()));
        // Nothing is cut off: every part of the window lies inside it, the text keeps room.
        QVERIFY(dialog.findChild<QFrame*>(QStringLiteral("agb_aenderungsfeld")));
        for (QWidget* teil : dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (teil->isVisible())
                QVERIFY2(dialog.rect().contains(teil->geometry()), qPrintable(teil->objectName()));
        QVERIFY(textfeld(dialog)->height() >= 100);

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
        QCOMPARE(lesehinweis(dialog)->text(), LESEN);
        QCOMPARE(schriftfarbe(lesehinweis(dialog)), theme::aktuelle_palette().at("warnung"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(box(dialog)->isEnabled());
        QVERIFY(textfeld(dialog)->verticalScrollBar()->maximum() == 0);
        QVERIFY(!zustimmen(dialog)->isEnabled());
        QCOMPARE(lesehinweis(dialog)->text(), AM_ENDE);
        QVERIFY(lesehinweis(dialog)->isVisible());
        QCOMPARE(schriftfarbe(lesehinweis(dialog)), theme::aktuelle_palette().at("gut"));
    }

    // A few pixels short of the end count as the end; one more does not.
    void ende_mit_toleranz_data() {
        QTest::addColumn<int>("abstand");  // scroll-bar steps short of the maximum
        QTest::addColumn<bool>("frei");
        QTest::newRow("am Ende") << 0 << true;
        QTest::newRow("an der Toleranz") << agb::AGBDialog::ENDE_TOLERANZ << true;
        QTest::newRow("knapp davor") << agb::AGBDialog::ENDE_TOLERANZ + 1 << false;
    }
    void ende_mit_toleranz() {
        QFETCH(int, abstand);
        QFETCH(bool, frei);
        agb::AGBDialog dialog(agb::Dokument{1, QString(), QString(), langer_text()});
        dialog.resize(560, 480);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The whole text laid out, so the range no longer grows under the test.
        textfeld(dialog)->document()->documentLayout()->documentSize();
        QScrollBar* leiste = textfeld(dialog)->verticalScrollBar();
        QVERIFY(leiste->maximum() > 100);
        leiste->setValue(leiste->maximum() - abstand);
        QCOMPARE(leiste->value(), leiste->maximum() - abstand);
        QCOMPARE(box(dialog)->isEnabled(), frei);
        QCOMPARE(lesehinweis(dialog)->text(), frei ? AM_ENDE : LESEN);
        // Back at the top: a released box stays released, the hint stays.
        leiste->setValue(0);
        QCOMPARE(box(dialog)->isEnabled(), frei);
        QCOMPARE(lesehinweis(dialog)->text(), frei ? AM_ENDE : LESEN);
    }

    void ablehnen_schliessen_und_escape_weisen_zurueck_data() {
        QTest::addColumn<QString>("weg");
        QTest::newRow("Ablehnen") << QStringLiteral("ablehnen");
        QTest::newRow("Fenster schließen") << QStringLiteral("schliessen");
        QTest::newRow("Escape") << QStringLiteral("escape");
    }
    void ablehnen_schliessen_und_escape_weisen_zurueck() {
        QFETCH(QString, weg);
        agb::AGBDialog dialog(agb::Dokument{1, QString(), QString(), QStringLiteral("Kurz.")});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(box(dialog)->isEnabled());
        box(dialog)->setChecked(true);
        QVERIFY(zustimmen(dialog)->isEnabled());
        if (weg == QLatin1String("ablehnen"))
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("agb_ablehnen")), Qt::LeftButton);
        else if (weg == QLatin1String("schliessen"))
            dialog.close();
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // Return presses the consent button once it is free, and nothing before.
    void eingabetaste_stimmt_nur_freigegeben_zu() {
        agb::AGBDialog dialog(agb::Dokument{1, QString(), QString(), QStringLiteral("Kurz.")});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(box(dialog)->isEnabled());
        // The key goes to the widget in focus and, unused there, on to the dialog.
        QTest::keyClick(box(dialog), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        box(dialog)->setChecked(true);
        QTest::keyClick(box(dialog), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // The button row: decline at the left, the main button at the right, with the texts that
    // say what follows. The introductory line gives the terms' date in the interface
    // language's form; the document keeps its German form.
    void knopfzeile_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("ablehnen");
        QTest::addColumn<QString>("zustimmen");
        QTest::addColumn<QString>("einleitung");
        QTest::newRow("de") << "de" << "Ablehnen und beenden" << "Zustimmen und fortfahren"
                            << "Bitte lesen Sie die AGB und stimmen Sie zu, um Kelvaro zu nutzen.   (Stand: 21.12.2026)";
        QTest::newRow("en") << "en" << "Decline and quit" << "Accept and continue"
                            << "Please read the terms and accept them to use Kelvaro.   (As of: 2026-12-21)";
    }
    void knopfzeile() {
        QFETCH(QString, sprache);
        QFETCH(QString, ablehnen);
        QFETCH(QString, zustimmen);
        QFETCH(QString, einleitung);
        sprache::waehlen(sprache);
        const agb::Dokument dokument{1, QStringLiteral("21.12.2026"), QString(), QStringLiteral("Kurz.")};
        agb::AGBDialog dialog(dokument);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("agb_einleitung"))->text(), einleitung);
        QVERIFY(einleitung.contains(basis::datum_anzeige(QDate(2026, 12, 21))));
        QCOMPARE(dokument.stand, QStringLiteral("21.12.2026"));
        auto* nein = dialog.findChild<QPushButton*>(QStringLiteral("agb_ablehnen"));
        QCOMPARE(nein->text(), ablehnen);
        QCOMPARE(::zustimmen(dialog)->text(), zustimmen);
        QCOMPARE(::zustimmen(dialog)->property("rolle").toString(), QStringLiteral("haupt"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(nein->geometry().right() < dialog.width() / 2);
        QVERIFY(::zustimmen(dialog)->geometry().left() > dialog.width() / 2);
        QCOMPARE(dialog.windowTitle(), sprache::t("Allgemeine Geschäftsbedingungen"));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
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

        // Links are drawn in the palette's accent colour (the standard blue is unreadable on
        // the dark background); the text around them keeps its own.
        QTextCursor web = feld->document()->find(QStringLiteral("Web"));
        QVERIFY(web.charFormat().isAnchor());
        QCOMPARE(web.charFormat().foreground().color().name(), theme::aktuelle_palette().at("akzent"));
        QVERIFY(!feld->document()->find(QStringLiteral("fett")).charFormat().hasProperty(QTextFormat::ForegroundBrush));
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

    // The English links need an English text of more than white space: a blank field of the
    // record falls through to the shipped file, and a shipped file of blanks only is no text.
    void englische_links_data() {
        QTest::addColumn<QByteArray>("datei");   // both shipped English files; null: none
        QTest::addColumn<QString>("datensatz");  // both English fields of the record; null: not carried
        QTest::addColumn<bool>("links");
        QTest::newRow("Datei mit Text") << QByteArray("# Terms\n") << QString() << true;
        QTest::newRow("Datei nur Leerraum") << QByteArray(" \n\t \r\n  ") << QString() << false;
        QTest::newRow("Datei nur Unicode-Leerraum") << QByteArray("\xc2\xa0\xe3\x80\x80\n\x1f") << QString() << false;
        QTest::newRow("Datei leer") << QByteArray("") << QString() << false;
        QTest::newRow("keine Datei") << QByteArray() << QString() << false;
        QTest::newRow("Datensatz leer, Datei mit Text") << QByteArray("# Terms\n") << QStringLiteral("") << true;
        QTest::newRow("Datensatz und Datei nur Leerraum") << QByteArray(" \n ") << QStringLiteral(" \n\t") << false;
        QTest::newRow("Datensatz mit Text, Datei nur Leerraum") << QByteArray(" \n ") << QStringLiteral("Terms") << true;
    }
    void englische_links() {
        QFETCH(QByteArray, datei);
        QFETCH(QString, datensatz);
        QFETCH(bool, links);
        QTemporaryDir programm;
        QVERIFY(QDir(programm.path()).mkpath(QStringLiteral("app/rechtstexte")));
        if (!datei.isNull())
            for (const char* name : {"agb_en.md", "datenschutz_en.md"})
                datei_schreiben(programm, QStringLiteral("app/rechtstexte/") + QLatin1String(name), datei);
        agb::Dokument dokument{2, QString(), QString(), QStringLiteral("Text")};
        if (!datensatz.isNull()) dokument.agb_en = dokument.datenschutz_en = datensatz;
        sprache::programmordner_setzen(programm.path());
        agb::AGBDialog dialog(dokument);
        sprache::programmordner_setzen(QString());
        auto* agb_link = dialog.findChild<QLabel*>(QStringLiteral("link_agb_en"));
        QCOMPARE(agb_link != nullptr, links);
        if (agb_link) QVERIFY(agb_link->text().contains(QStringLiteral("Read these terms in English")));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("link_datenschutz_en")) != nullptr, links);
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("link_datenschutz")));
    }

    // The heading stays; the introductory line carries the date line; only a renewed consent
    // with a note shows the change-note frame, between the line (or the English link) and the
    // text.
    void kopf_und_aenderungshinweis_data() {
        QTest::addColumn<bool>("erneut");
        QTest::addColumn<QString>("stand");
        QTest::addColumn<QString>("aenderung");
        QTest::addColumn<bool>("englisch");  // the shipped English texts are there
        QTest::addColumn<QString>("gezeigt");  // the change note shown; null: no frame
        const QString hinweis = QStringLiteral(" \n<i>Neu</i>: Ziffer 6\n ");
        QTest::newRow("erstmals, mit Hinweis") << false << "1.1.2027" << hinweis << true << QString();
        QTest::newRow("erneut, mit Hinweis") << true << "1.1.2027" << hinweis << true << "<i>Neu</i>: Ziffer 6";
        QTest::newRow("erneut, mit Hinweis, ohne Englisch") << true << "" << hinweis << false << "<i>Neu</i>: Ziffer 6";
        QTest::newRow("erneut, Hinweis nur Leerraum") << true << "1.1.2027" << " \t\n " << true << QString();
        QTest::newRow("erneut, ohne Hinweis, ohne Englisch") << true << "" << "" << false << QString();
    }
    void kopf_und_aenderungshinweis() {
        QFETCH(bool, erneut);
        QFETCH(QString, stand);
        QFETCH(QString, aenderung);
        QFETCH(bool, englisch);
        QFETCH(QString, gezeigt);
        QTemporaryDir leer;
        if (!englisch) sprache::programmordner_setzen(leer.path());
        agb::AGBDialog dialog(agb::Dokument{2, stand, aenderung, QStringLiteral("Text")}, erneut);
        sprache::programmordner_setzen(QString());
        QVERIFY(dialog.isModal());

        auto* ueberschrift = dialog.findChild<QLabel*>(QStringLiteral("agb_ueberschrift"));
        QCOMPARE(ueberschrift->text(), QStringLiteral("Allgemeine Geschäftsbedingungen"));
        QCOMPARE(ueberschrift->property("rolle").toString(), QStringLiteral("ueberschrift"));
        auto* einleitung = dialog.findChild<QLabel*>(QStringLiteral("agb_einleitung"));
        const QString satz = QStringLiteral("Bitte lesen Sie die AGB und stimmen Sie zu, um Kelvaro zu nutzen.");
        QCOMPARE(einleitung->text(), stand.isEmpty() ? satz : satz + QStringLiteral("   (Stand: ") + stand + u')');
        QCOMPARE(einleitung->textFormat(), Qt::PlainText);
        QCOMPARE(stelle(dialog, einleitung), 1);
        // The English links only with English texts; the privacy link always.
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("link_agb_en")) != nullptr, englisch);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("link_datenschutz_en")) != nullptr, englisch);
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("link_datenschutz")));

        auto* feld = dialog.findChild<QFrame*>(QStringLiteral("agb_aenderungsfeld"));
        QCOMPARE(feld != nullptr, !gezeigt.isNull());
        const int text_stelle = stelle(dialog, textfeld(dialog));
        if (!feld) {
            QCOMPARE(text_stelle, englisch ? 3 : 2);
            return;
        }
        if (englisch) QCOMPARE(stelle(dialog, dialog.findChild<QLabel*>(QStringLiteral("link_agb_en"))), 2);
        QCOMPARE(stelle(dialog, feld), text_stelle - 1);
        QCOMPARE(text_stelle, englisch ? 4 : 3);
        // The note arrives with the terms document: shown as it is, trimmed, never as markup.
        auto* hinweis = feld->findChild<QLabel*>(QStringLiteral("agb_aenderungshinweis"));
        QCOMPARE(hinweis->text(), gezeigt);
        QCOMPARE(hinweis->textFormat(), Qt::PlainText);
        QCOMPARE(feld->findChild<QLabel*>(QStringLiteral("agb_aenderungstitel"))->text(),
                 QStringLiteral("Die AGB wurden aktualisiert – das ist neu:"));
        const theme::Palette& farben = theme::aktuelle_palette();
        QCOMPARE(schriftfarbe(feld->findChild<QLabel*>(QStringLiteral("agb_aenderungstitel"))), farben.at("warnung"));
        QCOMPARE(schriftfarbe(hinweis), farben.at("schrift"));
    }

};

QTEST_MAIN(TestAgb)
#include "test_agb.moc"
