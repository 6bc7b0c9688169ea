// Sending over SMTP against a real peer (aiosmtpd, tests/bib/smtp_gegenstelle.py) on 127.0.0.1:
// implicit TLS and STARTTLS under a certificate made at test time, login only over TLS, a peer
// without STARTTLS, a refused recipient and a silent peer. The peer parses every message it
// accepts with Python's own e-mail parser.

#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "benachrichtigungen/smtp_versand.h"
#include "bib/datenordner.h"
#include "bib/fehler_von.h"
#include "bib/smtp_gegenstelle.h"
#include "bib/testzertifikat.h"
#include "http/http.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <chrono>
#include <future>
#include <memory>
#include <optional>

using basis::Json;
using benachrichtigungen::pdf_bericht_senden;
using benachrichtigungen::senden;
using testbib::fehler_von;
using testbib::Gegenstelle;

namespace {

// Turns UTF-8 literals into QString, so umlauts and dashes in expected texts compare correctly. It
// stops at the first NUL, so a value containing one has to be built from QChar(0).
QString s(const char* text) { return QString::fromUtf8(text); }
// The way back: Json holds strings as UTF-8 std::string, so a QString passes through here before
// it goes into a record.
std::string u8(const QString& text) { return text.toStdString(); }

// QVERIFY leaves only this helper when it fails. The failure is recorded, but the calling function
// carries on after the call. The file is closed when f goes out of scope.
void schreiben(const QString& pfad, const QByteArray& inhalt) {
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
}

// A missing key or a value that is not a string gives an empty QString, so a test fails on the
// compared values instead of on an exception from get().
QString text(const Json& j, const char* schluessel) {
    const auto it = j.find(schluessel);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Account settings for a peer on this machine. An empty user name means no login. One of the three
// recipients has a display name, so header and envelope forms can be told apart. Tests change
// single entries afterwards to get their case.
Json konto(quint16 port, const char* sicherheit, const char* benutzer = "", const char* passwort = "") {
    return {{"server", "127.0.0.1"},
            {"port", port},
            {"sicherheit", sicherheit},
            {"benutzer", benutzer},
            {"absender", "bericht@kelvaro.test"},
            {"empfaenger", {"a@x.test", "Bea Beispiel <b@x.test>", "c@x.test"}},
            {"passwort", passwort}};
}

// Bytes that break if an attachment is treated as text. 37 is odd, so (i * 37) % 256 runs through
// all 256 values before it repeats: 0, 37, 74, 111 and so on. The 3000 bytes hold eleven full
// rounds, with NUL, CR, LF and values above 127 in each.
QByteArray probe_bytes() {
    QByteArray b;
    for (int i = 0; i < 3000; ++i) b.append(static_cast<char>((i * 37) % 256));
    return b;
}

// A complete report job. The workbook goes in as a Json binary value, not as a string, because its
// bytes are not valid UTF-8. The length of "ereignisse" is the count that the mail text names and
// that senden() returns.
Json job(const Json& config) {
    const QByteArray xlsx = probe_bytes();
    return {{"config", config},
            {"xlsx", Json::binary(std::vector<std::uint8_t>(xlsx.begin(), xlsx.end()))},
            {"ereignisse", {1, 2}},
            {"zeitpunkt", "2024-05-06T07:30:00"},
            {"betreff", u8(s("Kelvaro Wochenbericht – 06.05.2024"))},
            {"dateiname", "kelvaro_aenderungen_2024-05-06.xlsx"},
            {"schwelle", 12.34},
            {"nur_wichtige", true}};
}


}  // namespace

// Each test starts its own peer, sends through the real sender and then reads what the peer
// recorded: the parsed message and the list of commands. The sending limits and the stop flag are
// shared by the whole process, so init() sets the limits and cleanup() puts both back. Both run
// around each data row, not only around each test function.
class TestSmtpVersand : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> daten;
    // A member and not a local of initTestCase(), because the sender is given the path of ca.pem
    // for every test and the directory is removed with this object.
    QTemporaryDir ca;

private slots:
    // Runs once before all tests. Without the Python peer no test could say anything, so the run
    // fails here with the name of the package instead of in each test.
    void initTestCase() {
        if (testbib::smtp_python().isEmpty()) QFAIL("python3 mit aiosmtpd fehlt (Debian-Paket python3-aiosmtpd)");
        auftraege::netz_vorbereiten();
        schreiben(ca.filePath(s("ca.pem")), testbib::test_ca_pem());
    }
    // Only the CA file differs from the default limits. With it the sender accepts the
    // certificates made at test time; tests that need shorter waits or no CA replace the limits
    // themselves.
    void init() {
        daten = std::make_unique<testbib::Datenordner>();
        benachrichtigungen::Versandgrenzen g;
        g.ca_datei = ca.filePath(s("ca.pem"));
        benachrichtigungen::versandgrenzen_setzen(g);
    }
    // Runs after a failed test too. A stop flag left set would end every later send with the quit
    // message, and limits left over would carry short waits or the test CA into the next test.
    void cleanup() {
        http::stopp_setzen(false);
        benachrichtigungen::versandgrenzen_setzen({});
        daten.reset();
    }

    // The change report over STARTTLS with a login: the whole message as the peer reads it.
    void bericht_ueber_starttls_data() {
        QTest::addColumn<double>("schwelle");
        QTest::addColumn<int>("ereignisse");
        QTest::addColumn<QVariant>("nur_wichtige");  // invalid: the entry is missing
        QTest::addColumn<QString>("zeile3");
        QTest::addColumn<bool>("zeile4");
        // 12.34 shows the rounding to one decimal and the decimal comma: "12,3 %". The fourth text
        // line is expected only for true; a false entry and a missing one both leave it out.
        QTest::newRow("woche-gerundet-wichtige") << 12.34 << 2 << QVariant(true) << s("Preisänderungen ab 12,3 %: 2") << true;
        QTest::newRow("keine-aenderungen-ohne-eintrag") << 5.0 << 0 << QVariant() << s("Preisänderungen ab 5,0 %: 0") << false;
        QTest::newRow("nicht-nur-wichtige") << 7.5 << 1 << QVariant(false) << s("Preisänderungen ab 7,5 %: 1") << false;
    }
    void bericht_ueber_starttls() {
        QFETCH(double, schwelle);
        QFETCH(int, ereignisse);
        QFETCH(QVariant, nur_wichtige);
        QFETCH(QString, zeile3);
        QFETCH(bool, zeile4);
        // The password holds a character outside ASCII, so the login succeeds only if both sides
        // encode it the same way.
        Gegenstelle peer(s("starttls"), {s("--benutzer"), s("max"), s("--passwort"), s("gehëim")});
        QVERIFY(peer.port);
        Json auftrag = job(konto(peer.port, "starttls", "max", "gehëim"));
        auftrag["schwelle"] = schwelle;
        // Replaces the two events from job(). For a count of 0 the array stays empty, and the
        // report must still go out with its attachment.
        auftrag["ereignisse"] = Json::array();
        for (int i = 0; i < ereignisse; ++i) auftrag["ereignisse"].push_back(i);
        if (nur_wichtige.isValid())
            auftrag["nur_wichtige"] = nur_wichtige.toBool();
        else
            auftrag.erase("nur_wichtige");

        // The result is the number of events, not of recipients: there are three recipients in
        // every row, but 2, 0 and 1 are expected.
        QCOMPARE(senden(auftrag), ereignisse);
        const auto m = peer.nachricht();
        QVERIFY(m);
        QCOMPARE(text(*m, "subject"), s("Kelvaro Wochenbericht – 06.05.2024"));
        QCOMPARE(text(*m, "from"), s("bericht@kelvaro.test"));
        QCOMPARE(text(*m, "to"), s("a@x.test, Bea Beispiel <b@x.test>, c@x.test"));
        // Compared as one ordered list, so an additional, lost or moved header fails the test.
        QCOMPARE((*m)["kopfnamen"], (Json{"Subject", "From", "To", "MIME-Version", "Content-Type"}));
        QCOMPARE((*m)["typ"], Json("multipart/mixed"));
        QCOMPARE((*m)["mail_from"], Json("bericht@kelvaro.test"));
        QCOMPARE((*m)["rcpt_tos"], (Json{"a@x.test", "b@x.test", "c@x.test"}));
        QCOMPARE((*m)["anmeldung"], Json("max"));
        QCOMPARE((*m)["tls"], Json(true));
        QCOMPARE((*m)["defekte"], Json::array());

        QStringList zeilen{s("Der Kelvaro-Bericht ist angehängt."), QString(), zeile3};
        if (zeile4) zeilen << s("Artikelauswahl: nur priorisierte Artikel.");
        zeilen << s("Zusätzlich enthält die Datei den Zuverlässigkeitsstatus der Abfragen.");
        // Line ends arrive as CRLF and are brought to LF before comparing. The report text ends
        // with a line break.
        QCOMPARE(text(*m, "text").replace(s("\r\n"), s("\n")), zeilen.join(u'\n') + u'\n');

        QCOMPARE((*m)["anhaenge"].size(), std::size_t(1));
        const Json& anhang = (*m)["anhaenge"][0];
        QCOMPARE(text(anhang, "dateiname"), s("kelvaro_aenderungen_2024-05-06.xlsx"));
        QCOMPARE(text(anhang, "typ"), s("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
        QCOMPARE(QByteArray::fromBase64(text(anhang, "daten").toLatin1()), probe_bytes());

        // Upgraded before the login, which went over TLS; the conversation ended with QUIT.
        const QStringList p = peer.protokoll();
        // The second EHLO is needed because STARTTLS starts the session afresh: what the server
        // offered before encryption no longer counts.
        QCOMPARE(p.mid(0, 4), (QStringList{s("EHLO tls=0"), s("STARTTLS"), s("EHLO tls=1"), s("AUTH max tls=1 ok")}));
        QCOMPARE(p.last(), s("QUIT"));
    }

    // The evaluation PDF over implicit TLS on a port other than 465; attachment names and
    // subjects that need RFC 2231 and RFC 2047.
    void pdf_ueber_tls_data() {
        QTest::addColumn<QString>("dateiname");
        QTest::addColumn<QString>("betreff");
        QTest::newRow("ascii") << s("kelvaro_auswertung.pdf") << s("Kelvaro - Wochenblick");
        QTest::newRow("umlaut") << s("Auswertung_März_ä.pdf") << s("Kelvaro – Übersicht");
        // Long enough to force splitting. The 70 umlauts take 140 bytes in UTF-8 and the 120
        // letters of the subject 240, while an encoded word in a header may have 75 characters at
        // most. The last character of the subject takes four bytes and two QChars, so a cut inside
        // it would show.
        QTest::newRow("lang") << s("Auswertung ") + QString(70, QChar(0xE4)) + s(" \"Ende\"; x.pdf")
                              << s("Kelvaro – ") + QString(120, QChar(0x00DF)) + s(" \xF0\x9F\x93\x88");
        // Semicolon, equals sign and quotes separate parameters in a header, so the file name must
        // be quoted or encoded to come back whole.
        QTest::newRow("zeichen-im-betreff") << s("a;b=\"c\".pdf") << s("Zeile eins\r\nBcc: fremd@x.test");
    }
    void pdf_ueber_tls() {
        QFETCH(QString, dateiname);
        QFETCH(QString, betreff);
        Gegenstelle peer(s("tls"), {s("--benutzer"), s("max@kelvaro.test"), s("--passwort"), s("pw")});
        QVERIFY(peer.port);
        Json config = konto(peer.port, "ssl", "max@kelvaro.test", "pw");
        // With an empty sender the user name takes its place, which the "from" check below
        // confirms. That works here because the user name is an address.
        config["absender"] = "";
        config["empfaenger"] = {"a@x.test", u8(s("Jörg Müller-Lüdenscheidt von Überlänge <b@x.test>"))};
        const QByteArray pdf = "%PDF-1.4\n" + probe_bytes() + "\n%%EOF\n";
        const QString koerper = s("Die Kelvaro-Auswertung Übersicht ist angehängt.");
        // Here the result is the number of recipients, two in this record, unlike senden(), which
        // counts events.
        QCOMPARE(pdf_bericht_senden(config, betreff, koerper, pdf, dateiname), 2);

        const auto m = peer.nachricht();
        QVERIFY(m);
        // A line break in the subject never becomes a header of its own.
        QCOMPARE((*m)["kopfnamen"], (Json{"Subject", "From", "To", "MIME-Version", "Content-Type"}));
        // CR and LF are removed on both sides, so the break may survive decoding or be dropped.
        // Replacing it with a space would fail: "Zeile eins Bcc" is not "Zeile einsBcc".
        QCOMPARE(text(*m, "subject").remove(u'\r').remove(u'\n'), QString(betreff).remove(u'\r').remove(u'\n'));
        QCOMPARE(text(*m, "from"), s("max@kelvaro.test"));
        QCOMPARE(text(*m, "to"), s("a@x.test, Jörg Müller-Lüdenscheidt von Überlänge <b@x.test>"));
        QCOMPARE((*m)["rcpt_tos"], (Json{"a@x.test", "b@x.test"}));
        QCOMPARE((*m)["tls"], Json(true));
        QCOMPARE((*m)["defekte"], Json::array());
        // The body is passed through as given; no line break is added at its end, unlike in the
        // report text.
        QCOMPARE(text(*m, "text").replace(s("\r\n"), s("\n")), koerper);
        const Json& anhang = (*m)["anhaenge"][0];
        QCOMPARE(text(anhang, "dateiname"), dateiname);
        QCOMPARE(text(anhang, "typ"), s("application/pdf"));
        QCOMPARE(QByteArray::fromBase64(text(anhang, "daten").toLatin1()), pdf);
        // The record is not changed: the sender stays empty there.
        QCOMPARE(config["absender"], Json(""));
    }

    // No user name: the plain mode stays allowed, and no login is tried even with a password.
    void ohne_anmeldung_unverschluesselt() {
        Gegenstelle peer(s("klar"));
        QVERIFY(peer.port);
        Json config = konto(peer.port, "keine", "", "gespeichert");
        QCOMPARE(senden(job(config)), 2);
        const auto m = peer.nachricht();
        QVERIFY(m);
        QCOMPARE((*m)["tls"], Json(false));
        // Json() is null, which is how the peer reports that nobody logged in.
        QCOMPARE((*m)["anmeldung"], Json());
        QVERIFY(peer.protokoll().filter(s("AUTH")).isEmpty());
    }

    // Refused before any connection: the peer never hears a word.
    void vorab_abgelehnt_data() {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("meldung");
        const QString anmeldung = s("Eine Anmeldung am E-Mail-Server ist nur über eine verschlüsselte Verbindung erlaubt.");
        const QString steuer = s("Steuerzeichen");
        QTest::newRow("anmeldung-keine") << s("sicherheit") << s("keine") << anmeldung;
        // The mode is compared exactly. "SSL" in capitals is not the "ssl" mode, so with a user
        // name set it is refused like an unencrypted connection, and so is an empty mode.
        QTest::newRow("anmeldung-SSL-gross") << s("sicherheit") << s("SSL") << anmeldung;
        QTest::newRow("anmeldung-leer") << s("sicherheit") << QString() << anmeldung;
        QTest::newRow("absender-crlf") << s("absender") << s("a@x.test\r\nBcc: fremd@x.test") << steuer;
        // Put into a command unchanged, this address would close RCPT TO and begin a second
        // command on a new line.
        QTest::newRow("empfaenger-lf") << s("empfaenger") << s("b@x.test>\nRCPT TO:<fremd@x.test") << steuer;
        QTest::newRow("empfaenger-cr") << s("empfaenger") << s("b@x.test\r") << steuer;
        QTest::newRow("empfaenger-nul") << s("empfaenger") << QString(QChar(0)) + s("b@x.test") << steuer;
        // U+2028 is no ASCII control character but separates lines in Unicode, and it has to be
        // refused with the same message.
        QTest::newRow("empfaenger-zeilentrenner") << s("empfaenger") << s("b@x.test\u2028c@x.test") << steuer;
        QTest::newRow("server-mit-pfad") << s("server") << s("127.0.0.1/x") << s("kein gültiger Rechnername");
        QTest::newRow("server-mit-benutzer") << s("server") << s("max@127.0.0.1") << s("kein gültiger Rechnername");
    }
    void vorab_abgelehnt() {
        QFETCH(QString, feld);
        QFETCH(QString, wert);
        QFETCH(QString, meldung);
        Gegenstelle peer(s("klar"));
        QVERIFY(peer.port);
        Json config = konto(peer.port, "starttls", "max", "geheim-pw");
        // The bad address is appended after three good ones, so the check has to look at the whole
        // list and not just at its first entry.
        if (feld == s("empfaenger"))
            config["empfaenger"].push_back(u8(wert));
        else
            config[u8(feld)] = u8(wert);
        // Without a user name and in plain mode the login rule cannot apply. In these rows only
        // the changed field can cause the refusal.
        if (feld != s("sicherheit")) config["benutzer"] = "";
        if (feld != s("sicherheit")) config["sicherheit"] = "keine";
        // Both entry points must refuse alike, so each row runs through the report and the PDF
        // sender. The password stays in the record in every row and must not show up in the
        // message.
        for (const bool pdf : {false, true}) {
            const QString f = pdf ? fehler_von([&] { pdf_bericht_senden(config, s("b"), s("t"), "x", s("a.pdf")); })
                                  : fehler_von([&] { senden(job(config)); });
            QVERIFY2(f.contains(meldung), qPrintable(f));
            QVERIFY(!f.contains(s("geheim-pw")));
        }
        // An empty record means that not even an EHLO arrived.
        QCOMPARE(peer.protokoll(), QStringList());
    }

    void port_und_modus_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("sicherheit");
        QTest::addColumn<QString>("meldung");
        const QString p465 = s("Port 465 benötigt SSL/TLS. Wählen Sie SSL/TLS oder verwenden Sie Port 587 mit STARTTLS.");
        const QString p587 =
            s("Port 587 benötigt normalerweise STARTTLS. Wählen Sie STARTTLS oder verwenden Sie Port 465 mit SSL/TLS.");
        QTest::newRow("465-starttls") << 465 << s("starttls") << p465;
        QTest::newRow("465-keine") << 465 << s("keine") << p465;
        QTest::newRow("587-ssl") << 587 << s("ssl") << p587;
    }
    void port_und_modus() {
        QFETCH(int, port);
        QFETCH(QString, sicherheit);
        QFETCH(QString, meldung);
        // The temporary string from u8() lives until the end of this statement, and konto() has
        // copied it into the Json by then. Keeping the pointer for later would leave it dangling.
        Json config = konto(static_cast<quint16>(port), u8(sicherheit).c_str());
        // No peer is started. The exact message shows that port and mode are checked before any
        // connection is tried.
        QCOMPARE(fehler_von([&] { senden(job(config)); }), meldung);
        QCOMPARE(fehler_von([&] { pdf_bericht_senden(config, s("b"), s("t"), "x", s("a.pdf")); }), meldung);
        // The settings test of the PDF comes first.
        config["server"] = "";
        QCOMPARE(fehler_von([&] { pdf_bericht_senden(config, s("b"), s("t"), "x", s("a.pdf")); }),
                 s("E-Mail-Server oder Empfänger fehlt."));
    }

    void pdf_ohne_einstellungen_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("ohne-server") << s("server") << s("E-Mail-Server oder Empfänger fehlt.");
        QTest::newRow("ohne-empfaenger") << s("empfaenger") << s("E-Mail-Server oder Empfänger fehlt.");
        QTest::newRow("ohne-absender-und-benutzer") << s("absender") << s("Absender fehlt.");
    }
    void pdf_ohne_einstellungen() {
        QFETCH(QString, fall);
        QFETCH(QString, meldung);
        // The user name is empty here, so an empty sender has nothing to fall back on and gives
        // "Absender fehlt." The server row removes the key altogether, while the recipients row
        // leaves an empty array.
        Json config = konto(2525, "starttls");
        if (fall == s("server")) config.erase("server");
        if (fall == s("empfaenger")) config["empfaenger"] = Json::array();
        if (fall == s("absender")) config["absender"] = "";
        QCOMPARE(fehler_von([&] { pdf_bericht_senden(config, s("b"), s("t"), "x", s("a.pdf")); }), meldung);
    }

    // "starttls" insists: a peer that does not offer it gets nothing, the login least of all.
    void starttls_fehlt() {
        Gegenstelle peer(s("klar"));
        QVERIFY(peer.port);
        const QString f = fehler_von([&] { senden(job(konto(peer.port, "starttls", "max", "geheim-pw"))); });
        QVERIFY2(f.contains(s("bietet kein STARTTLS an")), qPrintable(f));
        QVERIFY(!f.contains(s("geheim-pw")));
        const QStringList p = peer.protokoll();
        // A greeting may have been exchanged, but no login, recipient or data command may follow
        // once STARTTLS is missing from the offer.
        QVERIFY2(p.filter(s("AUTH")).isEmpty() && p.filter(s("RCPT")).isEmpty() && p.filter(s("DATA")).isEmpty(),
                 qPrintable(p.join(u' ')));
        QVERIFY(!peer.nachricht());
    }

    // Certificates: an unknown issuer or a certificate for another name stop the send.
    void zertifikat_data() {
        QTest::addColumn<QString>("modus");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("eigene_ca");
        // Two causes, each in both modes: a certificate from the known CA for another name, and
        // one for the right name from a CA the sender does not know.
        QTest::newRow("tls-anderer-name") << s("tls") << s("andere.test") << true;
        QTest::newRow("starttls-anderer-name") << s("starttls") << s("andere.test") << true;
        QTest::newRow("tls-fremde-ca") << s("tls") << s("127.0.0.1") << false;
        QTest::newRow("starttls-fremde-ca") << s("starttls") << s("127.0.0.1") << false;
    }
    void zertifikat() {
        QFETCH(QString, modus);
        QFETCH(QString, host);
        QFETCH(bool, eigene_ca);
        // The default limits name no CA file, so the issuer made at test time becomes unknown to
        // the sender.
        if (!eigene_ca) benachrichtigungen::versandgrenzen_setzen({});
        Gegenstelle peer(modus, {s("--benutzer"), s("max"), s("--passwort"), s("pw")}, host);
        QVERIFY(peer.port);
        const QString f =
            fehler_von([&] { senden(job(konto(peer.port, modus == s("tls") ? "ssl" : "starttls", "max", "pw"))); });
        QVERIFY2(f.contains(s("Das Zertifikat des E-Mail-Servers 127.0.0.1:")), qPrintable(f));
        QVERIFY(peer.protokoll().filter(s("AUTH")).isEmpty());
        QVERIFY(!peer.nachricht());
    }

    void abgelehnt_vom_server_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("empfaenger") << s("empfaenger") << s("hat einen Empfänger abgelehnt");
        QTest::newRow("passwort") << s("passwort") << s("hat die Anmeldung abgelehnt");
    }
    void abgelehnt_vom_server() {
        QFETCH(QString, fall);
        QFETCH(QString, meldung);
        Gegenstelle peer(s("starttls"), {s("--benutzer"), s("max"), s("--passwort"), s("richtig"), s("--ablehnen"), s("b@x.test")});
        QVERIFY(peer.port);
        const char* passwort = fall == s("passwort") ? "falsch-pw" : "richtig";
        const QString f = fehler_von([&] { senden(job(konto(peer.port, "starttls", "max", passwort))); });
        QVERIFY2(f.contains(meldung), qPrintable(f));
        QVERIFY(!f.contains(s("falsch-pw")) && !f.contains(s("richtig")));
        QVERIFY(!peer.nachricht());
        const QStringList p = peer.protokoll();
        // One refused recipient out of three stops the whole mail: the other two get nothing
        // either, because DATA is never sent.
        QVERIFY(p.filter(s("DATA")).isEmpty());
        // Refused after the login: the conversation still ends with QUIT.
        if (fall == s("empfaenger")) QCOMPARE(p.last(), s("QUIT"));
    }

    // A peer that accepts the connection and never says a word: the short limits end the wait.
    void stummer_server() {
        // Nothing here takes the connection up, but a listening socket lets the system complete
        // it. The sender therefore connects and then waits for a greeting that never comes.
        QTcpServer stumm;
        QVERIFY(stumm.listen(QHostAddress::LocalHost));
        benachrichtigungen::Versandgrenzen g;
        g.verbinden_ms = 700;
        g.antwort_s = 1;
        g.langsam_s = 1;
        benachrichtigungen::versandgrenzen_setzen(g);
        QElapsedTimer uhr;
        uhr.start();
        const QString f = fehler_von([&] { senden(job(konto(stumm.serverPort(), "keine"))); });
        QVERIFY2(f.contains(s("antwortet nicht")), qPrintable(f));
        // Well above the one-second limits, to leave room for a slow machine, but below the 25 s
        // of a single default step. A pass means that the limits set here were used.
        QVERIFY2(uhr.elapsed() < 15000, qPrintable(QString::number(uhr.elapsed())));
    }

    // Quitting must not wait on a mail server that keeps the sender waiting (the default limits
    // are 25 s per step): the stop flag ends the conversation where it waits, and a send asked
    // for after the flag never connects.
    void quit_beendet_den_versand_data() {
        QTest::addColumn<QString>("wo");
        QTest::newRow("auf den Gruss") << s("gruss");
        QTest::newRow("auf die Antwort zu den Daten") << s("daten");
        QTest::newRow("schon vorher") << s("vorher");
    }
    void quit_beendet_den_versand() {
        QFETCH(QString, wo);
        QTcpServer stumm;  // accepts and never says a word
        QVERIFY(stumm.listen(QHostAddress::LocalHost));
        // Declared before the peer, so the directory is removed only after the peer has been
        // destroyed.
        QTemporaryDir tor;
        Gegenstelle peer(s("starttls"), {s("--halten"), tor.filePath(s("frei"))});
        QVERIFY(peer.port);
        // The greeting row talks to the silent socket without encryption; the other two use the
        // peer with STARTTLS.
        const quint16 port = wo == u"gruss" ? stumm.serverPort() : peer.port;
        const char* sicherheit = wo == u"gruss" ? "keine" : "starttls";
        if (wo == u"vorher") http::stopp_setzen();

        // senden() blocks, so it needs a thread of its own while this one sets the flag. The
        // lambda refers to local variables. That holds even when a check returns early, because
        // the future's destructor waits for the send to end and runs before theirs.
        auto versand = std::async(std::launch::async, [&] { return fehler_von([&] { senden(job(konto(port, sicherheit))); }); });
        if (wo == u"gruss") {
            QVERIFY(stumm.waitForNewConnection(20000));
        } else if (wo == u"daten") {
            // The flag may be set only once the send has reached the step under test. Set earlier,
            // it would end the conversation somewhere else and the row would prove nothing about
            // the wait after DATA.
            QTRY_VERIFY_WITH_TIMEOUT(peer.protokoll().contains(s("DATA")), 20000);
        }
        QElapsedTimer uhr;
        uhr.start();
        http::stopp_setzen();
        QVERIFY(versand.wait_for(std::chrono::seconds(20)) == std::future_status::ready);
        // init() left the waits at their defaults, so ending within 5 s can only come from the
        // flag and not from a limit running out.
        QVERIFY2(uhr.elapsed() < 5000, qPrintable(QString::number(uhr.elapsed())));
        QCOMPARE(versand.get(), s("Die Übertragung wurde abgebrochen, weil Kelvaro beendet wird."));
        QVERIFY(!peer.nachricht());
        if (wo == u"vorher") QVERIFY(peer.protokoll().isEmpty());
    }

    // The mail job of the main window sends through this sender by default.
    void mailauftrag_sendet() {
        // Puts the standard services in place, so that the job reaches the real sender.
        auftraege::auftragsdienste() = auftraege::standard_auftragsdienste();
        Gegenstelle peer(s("starttls"), {s("--benutzer"), s("max"), s("--passwort"), s("pw")});
        QVERIFY(peer.port);
        auto* auftrag = new auftraege::MailAuftrag(job(konto(peer.port, "starttls", "max", "pw")));
        // The test keeps ownership: it calls run() itself, without a thread pool, reads the signal
        // afterwards and deletes the job by hand.
        auftrag->setAutoDelete(false);
        QSignalSpy fertig(auftrag->signale.get(), &auftraege::MailSignale::fertig);
        auftrag->run();
        QCOMPARE(fertig.size(), 1);
        // Success, no error text, the two events of job() and the job's own "zeitpunkt", handed
        // back unchanged.
        QCOMPARE(fertig.at(0), (QVariantList{true, QString(), 2, s("2024-05-06T07:30:00")}));
        QVERIFY(peer.nachricht());
        delete auftrag;

        // A job without settings ends with the sender's own message.
        auto* leer = new auftraege::MailAuftrag(Json::object());
        leer->setAutoDelete(false);
        QSignalSpy leer_fertig(leer->signale.get(), &auftraege::MailSignale::fertig);
        leer->run();
        // Argument 1 of the signal is the error text, which was empty in the successful run above.
        QCOMPARE(leer_fertig.at(0).at(1).toString(), s("E-Mail-Server oder Empfänger fehlt."));
        delete leer;
    }
};

// Builds main() with a QCoreApplication, which gives the sockets and signals what they need
// without a display. The .moc file has to be included after it because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSmtpVersand)
#include "test_smtp_versand.moc"
