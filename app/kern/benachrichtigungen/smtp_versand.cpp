/*
 * Turns a JSON mail job or a finished PDF into a MIME message and delivers it through libcurl's
 * SMTP client. Both public functions take the same path: the settings record becomes a `Konto`,
 * the checks throw before any network work, `nachricht` builds the complete message in memory, and
 * `uebertragen` holds the blocking conversation. The envelope addresses come from the same entries
 * as the From and To headers, but reduced to the bare address. The only state shared between
 * threads is the set of limits, which is kept behind a mutex and copied at the start of a
 * transfer.
 */
#include "benachrichtigungen/smtp_versand.h"

#include "auftraege/auftraege.h"
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "http/http.h"
#include "sprache/sprache.h"

#include <QRandomGenerator>
#include <QStringList>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

using basis::Json;
using sprache::t;

namespace benachrichtigungen {
namespace {

const char* const XLSX_TYP = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// A function-local static is built on first use, and the language makes that thread-safe, so the
// lock exists before any caller can need it.
std::mutex& grenzen_sperre() {
    static std::mutex m;
    return m;
}
// Hands out the shared object itself: callers must hold `grenzen_sperre` for as long as they use
// the reference.
Versandgrenzen& grenzen_roh() {
    static Versandgrenzen g;
    return g;
}
// Returns a copy taken under the lock, so one transfer works with one consistent set even if
// `versandgrenzen_setzen` runs meanwhile.
Versandgrenzen grenzen() {
    std::lock_guard<std::mutex> sperre(grenzen_sperre());
    return grenzen_roh();
}

// --- the record --------------------------------------------------------------------------------

QString text_von(const Json& satz, const char* schluessel) {
    // A record that is no object, a missing key and a value of another type all end as an empty
    // string, so callers need to test for empty only.
    if (!satz.is_object()) return {};
    const auto it = satz.find(schluessel);
    return it != satz.end() && it->is_string() ? QString::fromStdString(it->get_ref<const std::string&>()) : QString();
}

// Entries that are not strings are skipped without an error. A list holding nothing but numbers
// therefore comes back empty and is later reported as missing recipients.
QStringList liste_von(const Json& satz, const char* schluessel) {
    QStringList aus;
    if (!satz.is_object()) return aus;
    const auto it = satz.find(schluessel);
    if (it == satz.end() || !it->is_array()) return aus;
    for (const auto& e : *it)
        if (e.is_string()) aus.append(QString::fromStdString(e.get_ref<const std::string&>()));
    return aus;
}

[[noreturn]] void port_ungueltig() {
    throw basis::Eingabefehler(
        t("Der Mail-Port ist keine ganze Zahl von 1 bis 65535. Bitte prüfen Sie die Einstellungen."));
}

int port_von(const Json& satz) {
    const auto it = satz.is_object() ? satz.find("port") : satz.end();
    if (!satz.is_object() || it == satz.end() || it->is_null()) return 587;
    // An unsigned value too large for long long turns negative in the conversion, so the lower
    // bound refuses it as well.
    if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() <= 65535)
        return static_cast<int>(it->get<long long>());
    port_ungueltig();
}

// What one conversation needs, read from the settings record.
struct Konto {
    QString server;
    int port = 587;
    // "ssl" means TLS from the first byte and "starttls" an upgrade after the greeting; any other
    // text means an unencrypted conversation, which `vorab_pruefen` accepts only without a user
    // name.
    QString sicherheit;
    QString benutzer;
    QString passwort;
    QString absender;
    QStringList empfaenger;
};

// Only the port can throw here. The other fields fall back to empty and are judged by the callers,
// so a bad port is reported before a missing server.
Konto konto_von(const Json& config) {
    Konto k;
    k.server = text_von(config, "server");
    k.port = port_von(config);
    k.sicherheit = text_von(config, "sicherheit");
    k.benutzer = text_von(config, "benutzer");
    k.passwort = text_von(config, "passwort");
    k.absender = text_von(config, "absender");
    k.empfaenger = liste_von(config, "empfaenger");
    return k;
}

// Ties only the two customary ports to a mode: 465 with anything but "ssl" and 587 with "ssl" are
// refused. 587 with an empty mode passes, as does every mode on other ports, for example 25 or
// 2525.
void port_pruefen(const Konto& k) {
    if (k.port == 465 && k.sicherheit != u"ssl")
        throw basis::Eingabefehler(
            t("Port 465 benötigt SSL/TLS. Wählen Sie SSL/TLS oder verwenden Sie Port 587 mit STARTTLS."));
    if (k.port == 587 && k.sicherheit == u"ssl")
        throw basis::Eingabefehler(t(
            "Port 587 benötigt normalerweise STARTTLS. Wählen Sie STARTTLS oder verwenden Sie Port 465 mit SSL/TLS."));
}

[[noreturn]] void einstellungen_fehlen() { throw basis::Eingabefehler(t("E-Mail-Server oder Empfänger fehlt.")); }

// Tests Unicode categories rather than a few codes: besides CR, LF, NUL and tab this catches
// U+0085 and the line and paragraph separators U+2028 and U+2029.
bool ist_steuerzeichen(QChar c) {
    const auto k = c.category();
    return k == QChar::Other_Control || k == QChar::Separator_Line || k == QChar::Separator_Paragraph;
}
bool hat_steuerzeichen(QStringView text) { return std::any_of(text.begin(), text.end(), ist_steuerzeichen); }

// A host name, an IPv4 address or an IPv6 address (bracketed or not): nothing that could
// change the address the library dials (a path, a user part, a query, blanks).
bool ist_rechnername(const QString& server) {
    if (server.isEmpty()) return false;
    // Letters of any script pass, so "müller.example" is accepted. A slash, an @, a question mark,
    // a per cent sign or a blank ends the test, and so does half of a surrogate pair, which is no
    // letter by itself.
    for (QChar c : server)
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_' || c == u':' || c == u'[' || c == u']'))
            return false;
    return true;
}

// Everything that is refused before a connection is made, after the port test.
void vorab_pruefen(const Konto& k) {
    if (k.port < 1) port_ungueltig();
    // The password never travels unencrypted.
    if (!k.benutzer.isEmpty() && k.sicherheit != u"ssl" && k.sicherheit != u"starttls")
        throw basis::Eingabefehler(
            t("Eine Anmeldung am E-Mail-Server ist nur über eine verschlüsselte Verbindung erlaubt. Wählen Sie SSL/TLS "
              "oder STARTTLS, oder lassen Sie den Benutzernamen leer."));
    if (!ist_rechnername(k.server))
        throw basis::Eingabefehler(
            t("Der eingetragene E-Mail-Server ist kein gültiger Rechnername. Bitte prüfen Sie die Einstellungen."));
    // Imported settings may hold anything: a line break in an address would start a header or
    // an SMTP command of its own.
    if (hat_steuerzeichen(k.absender))
        throw basis::Eingabefehler(t("Die Absenderadresse enthält einen Zeilenumbruch oder ein anderes Steuerzeichen. "
                                     "Bitte prüfen Sie die Einstellungen."));
    // The whole entry is tested, display name included, because the name goes into the To header
    // too.
    for (const QString& e : k.empfaenger)
        if (hat_steuerzeichen(e))
            throw basis::Eingabefehler(t("Eine Empfängeradresse enthält einen Zeilenumbruch oder ein anderes "
                                         "Steuerzeichen. Bitte prüfen Sie die Empfänger in den Einstellungen."));
}

// --- the message -------------------------------------------------------------------------------

// "Name <a@b>" gives "a@b"; a bare address stays as it is.
QString adresse_von(const QString& eintrag) {
    // Searching from the end lets a display name hold brackets itself: "A <B> <a@b>" gives "a@b".
    // If the last ">" stands before the last "<", the whole entry counts as the address.
    const qsizetype auf = eintrag.lastIndexOf(u'<');
    const qsizetype zu = eintrag.lastIndexOf(u'>');
    if (auf >= 0 && zu > auf) return basis::trimmen(QStringView(eintrag).mid(auf + 1, zu - auf - 1));
    return basis::trimmen(eintrag);
}

// An empty text counts as printable, and a line break or tab does not.
bool ist_druckbares_ascii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

// RFC 2047 encoded words (UTF-8, Base64), each at most 75 characters, never splitting a
// character, joined by folding white space.
QByteArray kodierte_woerter(const QString& text) {
    QList<QByteArray> woerter;
    QByteArray stueck;
    const auto abschliessen = [&] {
        if (!stueck.isEmpty()) woerter.append("=?UTF-8?B?" + stueck.toBase64() + "?=");
        stueck.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        // A character outside the basic plane is two QChars. Both must be converted together,
        // since half a pair has no UTF-8 form of its own.
        const qsizetype laenge = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray zeichen = text.mid(i, laenge).toUtf8();
        // 45 bytes become 60 Base64 characters, and with the 12 of "=?UTF-8?B?" and "?=" the word
        // has 72. Three more bytes would make it 76, one above the limit. Closing the word before
        // the character is added keeps that character whole.
        if (stueck.size() + zeichen.size() > 45) abschliessen();
        stueck += zeichen;
        i += laenge;
    }
    abschliessen();
    // White space between two neighbouring encoded words is dropped by the reader, so the folds
    // leave no gap in the text.
    return woerter.isEmpty() ? QByteArray("=?UTF-8?B?" "?=") : woerter.join("\r\n ");
}

// A header text: printable ASCII as it is, anything else (non-ASCII, control characters, an
// overlong line) as encoded words.
QByteArray kopftext(const QString& text) {
    // 900 characters and the "Subject: " before them stay below the 998 that the mail format
    // allows for one line. A line break in the text fails the ASCII test and ends up inside
    // Base64, where it cannot begin a new header.
    if (ist_druckbares_ascii(text) && text.size() <= 900) return text.toLatin1();
    return kodierte_woerter(text);
}

// One address of From or To: the display name encoded where it needs it, the address as given.
QByteArray adresskopf(const QString& eintrag) {
    if (ist_druckbares_ascii(eintrag)) return eintrag.toLatin1();
    const qsizetype auf = eintrag.lastIndexOf(u'<');
    if (auf < 0 || eintrag.lastIndexOf(u'>') < auf) return eintrag.toUtf8();
    QString name = basis::trimmen(QStringView(eintrag).left(auf));
    // The quotes only delimit the name and would show up in it once encoded: "Müller" in quotes is
    // encoded as Müller. The size test keeps a lone quote, which both starts and ends the name,
    // from being cut twice.
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) name = name.mid(1, name.size() - 2);
    return (name.isEmpty() ? QByteArray() : kodierte_woerter(name) + ' ') + '<' + adresse_von(eintrag).toUtf8() + '>';
}

QByteArray an_kopf(const QStringList& empfaenger) {
    QByteArray zeile = "To: ";
    // `laenge` tracks the length of the current physical line, not of the whole header; it starts
    // at the 4 characters of "To: ".
    qsizetype laenge = zeile.size();
    for (qsizetype i = 0; i < empfaenger.size(); ++i) {
        const QByteArray teil = adresskopf(empfaenger.at(i));
        if (i > 0) {
            // Folded after the comma: unfolded, the list reads "a, b".
            if (laenge + 2 + teil.size() > 76) {
                // The new line begins with the blank that marks it as a continuation, hence the
                // length 1. With 60 characters on the line, an address of 14 still fits (60 + 2 +
                // 14 = 76), while one of 15 is folded.
                zeile += ",\r\n ";
                laenge = 1;
            } else {
                zeile += ", ";
                laenge += 2;
            }
        }
        zeile += teil;
        // An encoded name may fold itself: then the line goes on after its last break.
        const qsizetype umbruch = teil.lastIndexOf('\n');
        // Without a break the part adds its full length. With one, only what follows the last line
        // feed counts, including that line's leading blank.
        laenge = umbruch < 0 ? laenge + teil.size() : teil.size() - umbruch - 1;
    }
    return zeile + "\r\n";
}

// The characters that may stand unescaped in an RFC 2231 value. The per cent sign, the asterisk
// and the apostrophe are left out because they carry meaning in that form. NUL needs its own test,
// since strchr also finds the terminator of its list.
bool ist_attributzeichen(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("!#$&+-.^_`|~", c));
}

// A MIME parameter: plain when the value is short and needs no escaping, else RFC 2231
// (UTF-8, percent-encoded, split into numbered continuations).
QByteArray parameter(const QByteArray& name, const QString& wert) {
    const QByteArray utf8 = wert.toUtf8();
    // A blank is not in the permitted set, so "Bericht Mai.xlsx" already takes the extended form:
    // filename*=UTF-8''Bericht%20Mai.xlsx. An empty value takes it too.
    if (!utf8.isEmpty() && utf8.size() <= 60 && std::all_of(utf8.begin(), utf8.end(), ist_attributzeichen))
        return name + "=\"" + utf8 + '"';
    QList<QByteArray> stuecke{QByteArray()};
    for (char c : utf8) {
        const QByteArray kodiert = ist_attributzeichen(c) ? QByteArray(1, c)
                                                          : '%' + QByteArray(1, c).toHex().toUpper();
        // An escape such as %C3 is appended as a whole, so it is never cut in two. The two bytes
        // of an "ü" may still fall into different pieces.
        if (stuecke.last().size() + kodiert.size() > 50) stuecke.append(QByteArray());
        stuecke.last() += kodiert;
    }
    if (stuecke.size() == 1) return name + "*=UTF-8''" + stuecke.first();
    QByteArray aus;
    for (qsizetype i = 0; i < stuecke.size(); ++i) {
        // Only piece 0 names the character set. The asterisk after each number marks that piece as
        // percent-encoded: filename*0*=UTF-8''..., then filename*1*=...
        if (i > 0) aus += ";\r\n ";
        aus += name + '*' + QByteArray::number(i) + '*' + '=' + (i == 0 ? "UTF-8''" : "") + stuecke.at(i);
    }
    return aus;
}

// Breaks the Base64 text into lines of at most 76 characters, the MIME limit, each ended by CRLF.
// 100 bytes give 136 characters, so one line of 76 and one of 60. Empty data gives no line at all.
QByteArray base64_zeilen(const QByteArray& daten) {
    const QByteArray roh = daten.toBase64();
    QByteArray aus;
    aus.reserve(roh.size() + roh.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < roh.size(); i += 76) aus += roh.mid(i, 76) + "\r\n";
    return aus;
}

// `typ` is the bare media type; `nachricht` adds the file name to it, and once more to the
// disposition, so that readers of either header find it.
struct Anhang {
    QByteArray daten;
    QByteArray typ;
    QString dateiname;
};

// multipart/mixed: the text in UTF-8, then the attachment; Subject, From, To and the MIME
// headers, nothing else.
QByteArray nachricht(const QString& absender, const QStringList& empfaenger, const QString& betreff,
                     const QString& text, const Anhang& anhang) {
    // Both parts are sent as Base64, whose alphabet has neither "_" nor "-", so no content line
    // can look like this delimiter.
    const QByteArray grenze = "=_kelvaro_" + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    QString koerper = text;
    // Everything is first brought to a bare line feed and then to CRLF. Replacing the line feeds
    // directly would turn an existing CRLF into CR CR LF.
    koerper.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));

    QByteArray m;
    m += "Subject: " + kopftext(betreff) + "\r\n";
    m += "From: " + adresskopf(absender) + "\r\n";
    m += an_kopf(empfaenger);
    m += "MIME-Version: 1.0\r\n";
    // The empty line ends the message headers; what follows belongs to the parts.
    m += "Content-Type: multipart/mixed; boundary=\"" + grenze + "\"\r\n\r\n";
    m += "--" + grenze + "\r\n";
    m += "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    m += base64_zeilen(koerper.toUtf8());
    m += "--" + grenze + "\r\n";
    m += "Content-Type: " + anhang.typ + ";\r\n " + parameter("name", anhang.dateiname) + "\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "Content-Disposition: attachment;\r\n " + parameter("filename", anhang.dateiname) + "\r\n\r\n";
    m += base64_zeilen(anhang.daten);
    // The two hyphens after the delimiter mark the end of the last part.
    m += "--" + grenze + "--\r\n";
    return m;
}

// --- the conversation --------------------------------------------------------------------------

struct Leser {
    // A reference, not a copy: the message must outlive the transfer, as the argument of
    // `uebertragen` does.
    const QByteArray& daten;
    qsizetype pos = 0;
};

// libcurl's read callback: it copies the next stretch and returns its length, where 0 means the
// end of the data. With a buffer of 16384, a message of 40000 bytes goes out as 16384, 16384 and
// 7232. `pos` never passes the size, so the difference cannot become negative.
size_t lesen(char* ziel, size_t groesse, size_t anzahl, void* zeiger) {
    auto* l = static_cast<Leser*>(zeiger);
    const size_t n = std::min<size_t>(groesse * anzahl, static_cast<size_t>(l->daten.size() - l->pos));
    std::memcpy(ziel, l->daten.constData() + l->pos, n);
    l->pos += static_cast<qsizetype>(n);
    return n;
}

// Owns what one transfer takes from libcurl, plus the encoded password. Its destructor runs on
// every way out of `uebertragen`, thrown errors included, and overwrites those password bytes
// before releasing them.
struct Griff {
    CURL* h = curl_easy_init();
    curl_slist* empfaenger = nullptr;
    QByteArray passwort;
    ~Griff() {
        curl_slist_free_all(empfaenger);
        if (h) curl_easy_cleanup(h);  // sends QUIT on a connection still open
        passwort.fill('\0');
    }
};

QString fehlermeldung(CURLcode code, const char* puffer, const Konto& k) {
    // libcurl's error buffer usually says more than the general text for the code, for example the
    // server's reply number, so that general text only stands in when the buffer is empty.
    const QString detail =
        puffer && *puffer ? QString::fromUtf8(puffer).trimmed() : QString::fromUtf8(curl_easy_strerror(code));
    const QString ort = k.server + u':' + QString::number(k.port);
    const std::initializer_list<sprache::Platzhalter> werte = {{u"server", ort}, {u"detail", detail}};
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return t("Der E-Mail-Server {server} wurde nicht gefunden ({detail}).", werte);
    case CURLE_COULDNT_CONNECT:
        return t("Keine Verbindung zum E-Mail-Server {server} ({detail}).", werte);
    case CURLE_OPERATION_TIMEDOUT:
        return t("Der E-Mail-Server {server} antwortet nicht (Zeitüberschreitung: {detail}).", werte);
    case CURLE_USE_SSL_FAILED:
        return t("Der E-Mail-Server {server} bietet kein STARTTLS an; unverschlüsselt wird nichts gesendet ({detail}).",
                 werte);
    case CURLE_PEER_FAILED_VERIFICATION:
        return t("Das Zertifikat des E-Mail-Servers {server} ist nicht vertrauenswürdig oder gehört zu einem anderen "
                 "Namen ({detail}).",
                 werte);
    case CURLE_SSL_CONNECT_ERROR:
        return t("Die verschlüsselte Verbindung zum E-Mail-Server {server} kam nicht zustande ({detail}).", werte);
    case CURLE_LOGIN_DENIED:
        return t("Der E-Mail-Server {server} hat die Anmeldung abgelehnt. Bitte prüfen Sie Benutzername und "
                 "Passwort ({detail}).",
                 werte);
    default:
        break;
    }
    // These refusals have no code of their own in the switch. They are recognised by the SMTP
    // command at the start of libcurl's detail text, such as "RCPT failed: 550".
    if (detail.startsWith(u"RCPT"))
        return t("Der E-Mail-Server {server} hat einen Empfänger abgelehnt ({detail}).", werte);
    if (detail.startsWith(u"MAIL"))
        return t("Der E-Mail-Server {server} hat den Absender abgelehnt ({detail}).", werte);
    return t("Der Versand über den E-Mail-Server {server} ist gescheitert ({detail}).", werte);
}

// Called by the library several times a second, also while it waits for the server's reply:
// a quit ends the conversation instead of waiting out a slow server's time-outs.
int stopp_pruefen(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return http::stopp_gesetzt() ? 1 : 0; }

// `absender` is passed apart from `k` because `k.absender` may be empty when the user name stands
// in for it. Expects an account that has passed the checks.
void uebertragen(const Konto& k, const QString& absender, const QByteArray& daten) {
    if (http::stopp_gesetzt()) http::stopp_melden();
    auftraege::netz_vorbereiten();
    const Versandgrenzen g = grenzen();
    Griff griff;
    if (!griff.h) throw basis::Laufzeitfehler(t("Der E-Mail-Versand konnte nicht vorbereitet werden."));
    CURL* h = griff.h;

    const bool ssl = k.sicherheit == u"ssl";
    QString host = k.server;
    if (host.contains(u':') && !host.startsWith(u'[')) host = u'[' + host + u']';
    const QByteArray url = (ssl ? QByteArray("smtps://") : QByteArray("smtp://")) + host.toUtf8() + ':' +
                           QByteArray::number(k.port);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    // Limits the handle to the two mail protocols, whatever else the library was built with.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for its time-outs, which would not do in a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Closes the connection after this transfer.
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the host being dialled, not merely that it is valid.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // "starttls" either upgrades or stops; implicit TLS needs nothing here.
    curl_easy_setopt(h, CURLOPT_USE_SSL, k.sicherheit == u"starttls" ? long(CURLUSESSL_ALL) : long(CURLUSESSL_NONE));
    const QByteArray ca = g.ca_datei.toLocal8Bit();
    if (!ca.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
    // Raised to at least 1 because libcurl reads 0 here as its own default and, for the low-speed
    // time below, as no limit at all.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, g.verbinden_ms)));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(std::max(1, g.antwort_s)));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(std::max(1, g.langsam_s)));
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, stopp_pruefen);
    // The progress callback is called only when this is switched off; without it a stop would go
    // unnoticed until the transfer ended.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    const QByteArray benutzer = k.benutzer.toUtf8();
    // Without a user name there is no login, and a password left in the settings is ignored.
    if (!benutzer.isEmpty()) {
        griff.passwort = k.passwort.toUtf8();
        curl_easy_setopt(h, CURLOPT_USERNAME, benutzer.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, griff.passwort.constData());
    }
    const QByteArray von = '<' + adresse_von(absender).toUtf8() + '>';
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, von.constData());
    // The append copies the string, so the temporary may go. The list itself is not copied by
    // libcurl and must last through the transfer, which is why `griff` holds it. By default one
    // refused recipient fails the whole send.
    for (const QString& e : k.empfaenger)
        griff.empfaenger = curl_slist_append(griff.empfaenger, ('<' + adresse_von(e).toUtf8() + '>').constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, griff.empfaenger);

    Leser leser{daten};
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, lesen);
    curl_easy_setopt(h, CURLOPT_READDATA, &leser);
    // Announces the exact number of bytes that `lesen` will deliver.
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(daten.size()));
    // Zeroed so that `fehlermeldung` can tell an untouched buffer from one libcurl has filled.
    char puffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, puffer);

    const CURLcode code = curl_easy_perform(h);
    // The callback's 1 arrives as this code. A stop is thus reported with its own message and not
    // as a failed delivery.
    if (code == CURLE_ABORTED_BY_CALLBACK && http::stopp_gesetzt()) http::stopp_melden();
    if (code != CURLE_OK) throw basis::Laufzeitfehler(fehlermeldung(code, puffer, k));
}

}  // namespace

// Replaces the whole set at once. A transfer already under way keeps the copy it took at its
// start.
void versandgrenzen_setzen(const Versandgrenzen& neu) {
    std::lock_guard<std::mutex> sperre(grenzen_sperre());
    grenzen_roh() = neu;
}

// The port is tested before the missing fields, so 465 without TLS is reported even when the
// server is empty. The return value is the length of "ereignisse", not the number of recipients.
int senden(const Json& auftrag) {
    const Json leer = Json::object();
    // Without a "config" the empty record stands in: it yields port 587 and no server, and so ends
    // in the message about missing settings. A job that is no object stops there too and never
    // reaches the lookups below.
    const Json& config = auftrag.is_object() && auftrag.contains("config") ? auftrag["config"] : leer;
    const Konto k = konto_von(config);
    port_pruefen(k);
    if (k.server.isEmpty() || k.empfaenger.isEmpty()) einstellungen_fehlen();
    if (k.absender.isEmpty()) throw basis::Eingabefehler(t("Absender fehlt."));
    vorab_pruefen(k);

    const auto it_ereignisse = auftrag.find("ereignisse");
    // Anything but an array counts as no events; the threshold and the flag below fall back to 0
    // and false in the same way.
    const int anzahl = it_ereignisse != auftrag.end() && it_ereignisse->is_array() ? int(it_ereignisse->size()) : 0;
    const auto it_schwelle = auftrag.find("schwelle");
    const double schwelle = it_schwelle != auftrag.end() && it_schwelle->is_number() ? it_schwelle->get<double>() : 0.0;
    const auto it_wichtig = auftrag.find("nur_wichtige");
    const bool nur_wichtige = it_wichtig != auftrag.end() && it_wichtig->is_boolean() && it_wichtig->get<bool>();

    // The empty entry becomes a blank line. The lines are joined by bare line feeds, which
    // `nachricht` turns into CRLF.
    QStringList zeilen{t("Der Kelvaro-Bericht ist angehängt."), QString(),
                       t("Preisänderungen ab {schwelle} %: {anzahl}",
                         {{u"schwelle", basis::zahl_anzeige(schwelle, 1, false)}, {u"anzahl", basis::ganz_anzeige(anzahl)}})};
    if (nur_wichtige) zeilen.append(t("Artikelauswahl: nur priorisierte Artikel."));
    zeilen.append(t("Zusätzlich enthält die Datei den Zuverlässigkeitsstatus der Abfragen."));

    Anhang anhang;
    anhang.typ = XLSX_TYP;
    anhang.dateiname = text_von(auftrag, "dateiname");
    if (const auto it = auftrag.find("xlsx"); it != auftrag.end()) {
        if (it->is_binary()) {
            const auto& b = it->get_binary();
            // The explicit length matters: a workbook contains zero bytes, at which a plain C
            // string would end.
            anhang.daten = QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
        } else if (it->is_string()) {
            const auto& s = it->get_ref<const std::string&>();
            anhang.daten = QByteArray(s.data(), static_cast<qsizetype>(s.size()));
        }
    }
    const QByteArray m = nachricht(k.absender, k.empfaenger, text_von(auftrag, "betreff"),
                                   zeilen.join(u'\n') + u'\n', anhang);
    uebertragen(k, k.absender, m);
    return anzahl;
}

// Unlike `senden`, it looks for missing fields before it tests the port, and lets the user name
// stand in for an empty sender.
int pdf_bericht_senden(const Json& konfiguration, const QString& betreff, const QString& text,
                       const QByteArray& pdf_bytes, const QString& dateiname) {
    const Konto k = konto_von(konfiguration);
    if (k.server.isEmpty() || k.empfaenger.isEmpty()) einstellungen_fehlen();
    const QString absender = k.absender.isEmpty() ? k.benutzer : k.absender;
    if (absender.isEmpty()) throw basis::Eingabefehler(t("Absender fehlt."));
    port_pruefen(k);
    // The checks must see the sender that is really used, so they get a copy carrying it;
    // otherwise a user name standing in would escape the test for control characters.
    Konto mit_absender = k;
    mit_absender.absender = absender;
    vorab_pruefen(mit_absender);
    const QByteArray m = nachricht(absender, k.empfaenger, betreff, text, {pdf_bytes, "application/pdf", dateiname});
    uebertragen(k, absender, m);
    return static_cast<int>(k.empfaenger.size());
}

}  // namespace benachrichtigungen
