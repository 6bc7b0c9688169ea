#pragma once
// What every signed document of the maker's document service shares: the common fetch (caps,
// time-outs, https only), the strict reading of its body, and the signature step over the
// canonical bytes of the document without its "signatur". Each document kind keeps its own
// form checks and messages; nothing here belongs to one kind alone.

#include "basis/json.h"
#include "http/http.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace signatur {

// The canonical bytes of a JSON value (sorted keys, no white space, shortest floats).
// Throws basis::Eingabefehler for a value that cannot be written.
QByteArray kanonisch(const basis::Json& daten);

// A signature text in base64url, with or without its "=" padding; nullopt when it does not
// decode.
std::optional<QByteArray> b64url_lesen(QStringView text);

// The signature step: `daten["signatur"]` (a text) is a valid Ed25519 signature, under the key
// written as 64 hexadecimal characters, of the canonical form of `daten` without "signatur".
// Any fault (no such text, a bad key, an undecodable or wrong signature) gives false.
bool dokument_signiert(const basis::Json& daten, QStringView schluessel_hex);

// The document address: `basis` with every trailing "/" removed, then `pfad`.
QString dienst_url(const QString& basis, QStringView pfad);

// The request headers: Accept, then Cache-Control and Pragma where asked, then User-Agent.
http::Kopfliste dienst_kopf(bool cache_control, bool pragma);

struct Abruf {
    QString url;
    http::Kopfliste kopf;
    qint64 max_bytes = 0;         // the largest accepted body
    bool laenge_pruefen = false;  // refuse an announced length above max_bytes before the body
    int zeitlimit_ms = 10000;     // connecting and each wait for data; none for the whole exchange
};

// A kind's messages for the failures of the common fetch.
struct Abrufmeldungen {
    // An error status other than 404: this text, the number and "."; or, when set, what
    // `status` makes of the number.
    QString status_anfang;
    std::function<QString(long status)> status = {};
    QString unerreichbar;
    QString zu_gross;
    // Set: 404 is a runtime error with this text instead of "nothing published".
    std::optional<QString> nicht_gefunden;
};

// Fetches a document's body over https (also after redirects). nullopt for 404 (unless
// Abrufmeldungen::nicht_gefunden is set). Throws basis::Laufzeitfehler for an error status or no
// connection, basis::Eingabefehler for a body (announced or read) above the cap. Blocks; for
// pool threads only.
std::optional<QByteArray> abrufen(const Abruf& abruf, const Abrufmeldungen& meldungen);

// The body as JSON: strict UTF-8, no byte-order mark, duplicate keys keep the last value;
// nullopt for anything else.
std::optional<basis::Json> json_lesen(const QByteArray& koerper);

// Unicode code points of a UTF-8 text, as the documents' limits count them.
qsizetype zeichen(const std::string& utf8);

// A JSON text of at most `hoechstens` code points.
bool text_bis(const basis::Json& wert, qsizetype hoechstens);

// `objekt` is an object with exactly these keys, no more and no fewer.
bool schluessel_genau(const basis::Json& objekt, std::initializer_list<const char*> schluessel);

// A JSON integer (not true or false, no fraction or exponent in the text).
bool ist_ganzzahl(const basis::Json& wert);

// A JSON number equal to `zahl`, however written (1, 1.0 and 1e0 are all 1); true and false are
// no numbers.
bool zahl_gleich(const basis::Json& wert, double zahl);

// The member's value; null when `objekt` has no such member.
const basis::Json& feld(const basis::Json& objekt, const char* schluessel);

}  // namespace signatur
