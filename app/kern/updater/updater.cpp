/*
 * Decides whether an update manifest is accepted and whether its version is newer than another.
 * manifest_laden fetches the bytes, parses them and passes the record to manifest_pruefen, which
 * stops at the first field of the wrong form and tests the signature last. The verified JSON goes
 * back to the caller, who can turn it into a typed view with manifest_lesen or give its version to
 * ist_neuer. Versions are compared group by group as digit texts, so a number of any length cannot
 * overflow.
 */
#include "updater/updater.h"

#include "basis/fehler.h"
#include "basis/programm.h"
#include "plattform/update.h"
#include "shopregeln/shopregeln.h"
#include "signatur/dokument.h"
#include "sprache/sprache.h"

#include <QRegularExpression>
#include <QUrl>

namespace updater {

namespace {

[[noreturn]] void ungueltig(const QString& meldung) { throw basis::Eingabefehler(meldung); }

// Expects a JSON string. The checks below test is_string() first, so that a wrong type ends in
// their own message and not in an error of the JSON library.
QString text_von(const basis::Json& wert) { return QString::fromStdString(wert.get<std::string>()); }

const QRegularExpression& version_re() {
    static const QRegularExpression re(QStringLiteral("\\A[0-9]+\\.[0-9]+\\.[0-9]+(?:\\.[0-9]+)?\\z"));
    return re;
}

bool ist_version(const basis::Json& wert) {
    return wert.is_string() && version_re().match(text_von(wert)).hasMatch();
}

// One group's digits without leading zeros ("0" stays), so that texts compare as numbers.
QString ohne_nullen(QString gruppe) {
    while (gruppe.size() > 1 && gruppe.front() == QLatin1Char('0')) gruppe.remove(0, 1);
    return gruppe;
}

// Holds only for digits without leading zeros: then the longer text is the larger number ("9" <
// "10"), and equal lengths compare digit by digit ("19" < "21").
int vergleichen(const QString& a, const QString& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

}  // namespace

QString UPDATE_MANIFEST_URL() {
    return signatur::dienst_url(shopregeln::SERVER_URL(), u"/v1/update/manifest");
}

QString UPDATE_PUBKEY_HEX() { return shopregeln::UPDATE_PUBKEY_HEX(); }

QString INSTALLER_ENDUNG() { return plattform::update_endung(); }

// Checks nothing itself, so give it a record that has passed manifest_pruefen; a missing key or
// wrong type throws from the JSON library.
Manifest manifest_lesen(const basis::Json& r) {
    Manifest m;
    m.version = text_von(r.at("version"));
    m.datei = text_von(r.at("datei"));
    m.url = text_von(r.at("url"));
    m.groesse = r.at("groesse").get<qint64>();
    m.sha256 = text_von(r.at("sha256"));
    m.hinweise = text_von(r.at("hinweise"));
    m.datum = text_von(r.at("datum"));
    return m;
}

// "01.2.010" becomes "1", "2", "10".
QList<QString> _versionsteile(const basis::Json& version) {
    if (!ist_version(version)) ungueltig(sprache::t("Ungültige Versionsnummer in der Update-Information."));
    QList<QString> teile;
    for (const QString& gruppe : text_von(version).split(QLatin1Char('.'))) teile << ohne_nullen(gruppe);
    return teile;
}

int versionsteile_vergleichen(QList<QString> a, QList<QString> b) {
    while (a.size() < b.size()) a << QStringLiteral("0");
    while (b.size() < a.size()) b << QStringLiteral("0");
    for (qsizetype i = 0; i < a.size(); ++i)
        if (const int v = vergleichen(ohne_nullen(a[i]), ohne_nullen(b[i])); v != 0) return v;
    return 0;
}

// An equal version is not newer. The first argument is parsed in a statement of its own, so its
// error comes first when both are malformed.
bool ist_neuer(const basis::Json& version, const basis::Json& aktuell) {
    const QList<QString> a = _versionsteile(version);
    return versionsteile_vergleichen(a, _versionsteile(aktuell)) > 0;
}

bool ist_neuer(const basis::Json& version) { return ist_neuer(version, basis::VERSION.toStdString()); }

basis::Json manifest_pruefen(const basis::Json& daten, const QString& schluessel_hex, const QString& endung) {
    using signatur::feld;
    if (!daten.is_object()) ungueltig(sprache::t("Der Updateserver hat keine gültige Information geliefert."));
    // A field added to the checks below belongs in this list too.
    if (!signatur::schluessel_genau(daten, {"schema", "produkt", "kanal", "version", "datei", "url", "groesse",
                                            "sha256", "hinweise", "datum", "signatur"}))
        ungueltig(sprache::t("Die Update-Information hat ein unbekanntes Format."));

    const basis::Json& schema = feld(daten, "schema");
    const basis::Json& produkt = feld(daten, "produkt");
    // The order of the conditions matters: text_von runs only once the value is known to be a
    // string.
    if (!signatur::zahl_gleich(schema, 1.0) || !produkt.is_string() ||
        text_von(produkt) != basis::PROGRAMM)
        ungueltig(sprache::t("Die Update-Information gehört nicht zu Kelvaro."));

    const basis::Json& kanal = feld(daten, "kanal");
    if (!kanal.is_string() || kanal.get<std::string>() != "stabil") ungueltig(sprache::t("Der Update-Kanal wird nicht unterstützt."));

    if (!ist_version(feld(daten, "version"))) ungueltig(sprache::t("Ungültige Versionsnummer in der Update-Information."));

    // A letter or digit, then up to 159 of letters, digits, ".", "_" and "-", then the extension.
    const QRegularExpression datei_re(QStringLiteral("\\A[A-Za-z0-9][A-Za-z0-9._-]{0,159}") +
                                      QRegularExpression::escape(endung) + QStringLiteral("\\z"));
    const basis::Json& datei = feld(daten, "datei");
    if (!datei.is_string() || !datei_re.match(text_von(datei)).hasMatch())
        ungueltig(sprache::t("Der Dateiname des Updates ist ungültig."));

    // The characters allowed in the name need no encoding, so this equals prefix plus name, the
    // form herunterladen compares with.
    const QString pfad = QStringLiteral("/v1/update/datei/") +
                         QString::fromLatin1(QUrl::toPercentEncoding(text_von(datei)));
    const basis::Json& url = feld(daten, "url");
    if (!url.is_string() || text_von(url) != pfad) ungueltig(sprache::t("Die Download-Adresse des Updates ist ungültig."));

    const basis::Json& groesse = feld(daten, "groesse");
    // A number above the signed range is compared as unsigned first, since get<qint64>() would
    // wrap it: 2^64 - 1 would turn into -1. Both bounds, 1 and MAX_INSTALLER_BYTES, are themselves
    // allowed.
    if (!signatur::ist_ganzzahl(groesse) || (groesse.is_number_unsigned() && groesse.get<std::uint64_t>() > std::uint64_t(MAX_INSTALLER_BYTES)) ||
        groesse.get<qint64>() < 1 || groesse.get<qint64>() > MAX_INSTALLER_BYTES)
        ungueltig(sprache::t("Die Größe des Updates ist ungültig."));

    const basis::Json& sha = feld(daten, "sha256");
    static const QRegularExpression sha_re(QStringLiteral("\\A[0-9a-f]{64}\\z"));
    // Lower case is required because the download compares this text directly with its own
    // lower-case digest.
    if (!sha.is_string() || !sha_re.match(text_von(sha)).hasMatch()) ungueltig(sprache::t("Die Prüfsumme des Updates ist ungültig."));

    if (!signatur::text_bis(feld(daten, "hinweise"), MAX_HINWEISE)) ungueltig(sprache::t("Die Update-Hinweise sind ungültig."));

    const basis::Json& datum = feld(daten, "datum");
    // Tests type and length alone; the text is not parsed as a date, so treat it as plain text for
    // display.
    if (!datum.is_string() || signatur::zeichen(datum.get<std::string>()) != 10)
        ungueltig(sprache::t("Das Veröffentlichungsdatum ist ungültig."));

    if (!signatur::text_bis(feld(daten, "signatur"), 200)) ungueltig(sprache::t("Die Update-Signatur fehlt."));
    // Last, after every field: a malformed field reports itself even when the signature is wrong too.
    if (!signatur::dokument_signiert(daten, schluessel_hex))
        ungueltig(sprache::t("Die Update-Signatur ist ungültig. Die Datei wird aus Sicherheitsgründen nicht verwendet."));
    return daten;
}

basis::Json manifest_laden(const Quelle& quelle) {
    // The manifest is fetched without cache-control headers.
    const std::optional<QByteArray> koerper = signatur::abrufen(
        {.url = quelle.url, .kopf = signatur::dienst_kopf(false, false), .max_bytes = MAX_MANIFEST_BYTES,
         .laenge_pruefen = true, .zeitlimit_ms = quelle.zeitlimit_ms},
        {.status = [](long status) {
             return sprache::t("Der Updateserver antwortet mit Fehler {code}.", {{u"code", QString::number(status)}});
         },
         .unerreichbar = sprache::t("Der Updateserver ist momentan nicht erreichbar. Kelvaro funktioniert unverändert weiter."),
         .zu_gross = sprache::t("Die Update-Information ist unerwartet groß."),
         .nicht_gefunden = sprache::t("Derzeit ist noch kein Update veröffentlicht.")});
    // A missing body is handled like an empty one, so that both take the same way through the
    // parser.
    const std::optional<basis::Json> daten = signatur::json_lesen(koerper.value_or(QByteArray()));
    if (!daten) ungueltig(sprache::t("Der Updateserver hat keine gültige Information geliefert."));
    // No field is used before this call; the key and the extension come from the caller's Quelle,
    // by default those of the build.
    return manifest_pruefen(*daten, quelle.schluessel_hex, quelle.endung);
}

}  // namespace updater
