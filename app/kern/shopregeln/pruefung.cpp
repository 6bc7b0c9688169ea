// The complete check of a catalogue and the bytes its signature covers.
#include "shopregeln/shopregeln.h"

#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/text.h"
#include "basis/url.h"
#include "signatur/dokument.h"
#include "sprache/sprache.h"

#include <limits>
#include <string>

namespace shopregeln {

namespace {

// Validates a retailer catalogue completely before other code may use it. dokument_pruefen goes
// from the outer keys through product, date, version and rules to the signature, and hands the
// same data back only when all of it passed. Failed checks end in ungueltig, which throws
// Eingabefehler, so later lines can rely on the earlier ones. The rules of one catalogue share a
// set of domains already seen, which exposes duplicates.
[[noreturn]] void ungueltig(const QString& meldung) { throw basis::Eingabefehler(meldung); }

using signatur::text_bis;

// Exactly these keys, no more and no fewer.
bool schluessel_genau(const basis::Json& objekt, const QSet<QString>& erwartet) {
    // Object keys are unique, so equal counts plus every key being expected means the two sets
    // match. Callers index with operator[] on const objects afterwards, which requires that the
    // key exists.
    if (!objekt.is_object() || qsizetype(objekt.size()) != erwartet.size()) return false;
    for (auto it = objekt.begin(); it != objekt.end(); ++it)
        if (!erwartet.contains(QString::fromStdString(it.key()))) return false;
    return true;
}

const QSet<QString>& OBERSTE() {
    static const QSet<QString> s{QStringLiteral("schema"),  QStringLiteral("produkt"), QStringLiteral("erstellt"),
                                 QStringLiteral("katalog"), QStringLiteral("regeln"),  QStringLiteral("signatur")};
    return s;
}

// Numeric equality with 1, as the format allows 1, 1.0 and true.
bool ist_eins(const basis::Json& wert) {
    if (wert.is_boolean()) return wert.get<bool>();
    // Unsigned comes before the general integer test, because is_number_integer is also true for
    // unsigned values.
    if (wert.is_number_unsigned()) return wert.get<std::uint64_t>() == 1;
    if (wert.is_number_integer()) return wert.get<std::int64_t>() == 1;
    if (wert.is_number_float()) return wert.get<double>() == 1.0;
    return false;
}

bool domain_passt(const std::string& d) {
    // The lower bound also guarantees that front() and back() below have a character to read.
    // Capitals fail the loop, so "Shop.de" cannot pass as a second spelling of "shop.de"; "a..de"
    // fails on the double dot.
    if (d.size() < 3 || d.size() > 180) return false;
    for (const char c : d)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
    return d.front() != '.' && d.back() != '.' && d.find("..") == std::string::npos;
}

void regel_pruefen(const basis::Json& regel, QSet<QString>& gesehen) {
    if (!schluessel_genau(regel, FELDER())) ungueltig(sprache::t("Eine Händler-Regel hat ein unbekanntes Format."));

    const basis::Json& domain = regel["domain"];
    if (!domain.is_string()) ungueltig(sprache::t("Eine Händler-Domain ist ungültig oder doppelt."));
    const std::string& d = domain.get_ref<const std::string&>();
    const QString dq = QString::fromStdString(d);
    // The duplicate test covers this catalogue only; domains already stored in the database play
    // no part here.
    if (!domain_passt(d) || gesehen.contains(dq)) ungueltig(sprache::t("Eine Händler-Domain ist ungültig oder doppelt."));
    gesehen.insert(dq);

    const basis::Json& name = regel["name"];
    // The length limit alone would let a name of nothing but spaces through, hence the trimmed
    // test.
    if (!text_bis(name, 100) || basis::trimmen(QString::fromStdString(name.get<std::string>())).isEmpty())
        ungueltig(sprache::t("Ein Händlername ist ungültig."));

    const basis::Json& such_url = regel["such_url"];
    if (!text_bis(such_url, 500)) ungueltig(sprache::t("Eine Händlersuchadresse ist ungültig."));
    const QString adresse = QString::fromStdString(such_url.get<std::string>());
    // The check runs on a copy with the placeholder filled in, so "q={suche}" is parsed as
    // "q=test" while adresse keeps the placeholder for the contains test.
    const QString probe = QString(adresse).replace(QStringLiteral("{suche}"), QStringLiteral("test"));
    if (!adresse.contains(QStringLiteral("{suche}")) || basis::url_teilen(probe).schema != QStringLiteral("https") ||
        basis::url_host(probe).isEmpty())
        ungueltig(sprache::t("Eine Händlersuchadresse muss HTTPS und {suche} enthalten."));

    // anwenden reads this with get<bool>(), which throws on other JSON types, so 0 or 1 is refused
    // here.
    if (!regel["gross"].is_boolean()) ungueltig(sprache::t("Die Händlerpreisbasis ist ungültig."));
    if (!text_bis(regel["hinweis"], 300)) ungueltig(sprache::t("Ein Händlerhinweis ist ungültig."));
}

}  // namespace

const QSet<QString>& FELDER() {
    static const QSet<QString> s{QStringLiteral("domain"), QStringLiteral("name"), QStringLiteral("such_url"),
                                 QStringLiteral("gross"), QStringLiteral("hinweis")};
    return s;
}

QByteArray _kanonisch(const basis::Json& daten) {
    return QByteArray::fromStdString(basis::json_text(daten, basis::JsonStil::kanonisch));
}

basis::Json dokument_pruefen(const basis::Json& daten, const QString& schluessel_hex) {
    if (!schluessel_genau(daten, OBERSTE())) ungueltig(sprache::t("Händler-Regelkatalog hat ein unbekanntes Format."));

    const basis::Json& produkt = daten["produkt"];
    if (!ist_eins(daten["schema"]) || !produkt.is_string() ||
        QString::fromStdString(produkt.get<std::string>()) != basis::PROGRAMM)
        ungueltig(sprache::t("Händler-Regelkatalog gehört nicht zu Kelvaro."));

    if (!text_bis(daten["erstellt"], 40)) ungueltig(sprache::t("Erstellungsdatum des Händler-Regelkatalogs ist ungültig."));

    // A version beyond 64 bits could never be stored and compared again.
    const basis::Json& katalog = daten["katalog"];
    // Accepts 1 up to 9223372036854775807, the range anwenden can read as qint64. The signed
    // branch excludes unsigned values, otherwise one above the limit could get in through it.
    // Unlike the schema, a float such as 2.0 is refused.
    const bool version_gut =
        (katalog.is_number_unsigned() && katalog.get<std::uint64_t>() >= 1 &&
         katalog.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max())) ||
        (katalog.is_number_integer() && !katalog.is_number_unsigned() && katalog.get<std::int64_t>() >= 1);
    if (!version_gut) ungueltig(sprache::t("Katalogversion ist ungültig."));

    const basis::Json& regeln = daten["regeln"];
    // An empty list passes; anwenden then stores just the new version.
    if (!regeln.is_array() || regeln.size() > size_t(MAX_REGELN)) ungueltig(sprache::t("Zu viele oder ungültige Händler-Regeln."));
    QSet<QString> gesehen;
    for (const basis::Json& regel : regeln) regel_pruefen(regel, gesehen);

    if (!text_bis(daten["signatur"], 200)) ungueltig(sprache::t("Händler-Regelsignatur fehlt."));
    // Nothing is returned before this succeeds, so laden and anwenden receive only data that
    // matched the given key.
    if (!signatur::dokument_signiert(daten, schluessel_hex)) ungueltig(sprache::t("Händler-Regelsignatur ist ungültig."));
    return daten;
}

}  // namespace shopregeln
