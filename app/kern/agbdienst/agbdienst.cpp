#include "agbdienst/agbdienst.h"

#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/text.h"
#include "mitteilungen/mitteilungen.h"
#include "shopregeln/shopregeln.h"
#include "signatur/dokument.h"
#include "sprache/sprache.h"

#include <algorithm>

namespace agb {

using sprache::t;

namespace {

[[noreturn]] void ungueltig(const QString& meldung) { throw basis::Eingabefehler(meldung); }

QString s(const char* text) { return QString::fromUtf8(text); }

}  // namespace

QString AGB_URL() { return signatur::dienst_url(shopregeln::SERVER_URL(), u"/v1/agb"); }

basis::Json dokument_pruefen(const basis::Json& daten, const QString& schluessel_hex) {
    using signatur::feld;
    const QString format = t("AGB-Datei hat ein unbekanntes Format.");
    if (!daten.is_object()) ungueltig(format);
    static constexpr const char* pflicht[] = {"schema", "signierer", "produkt", "version", "stand",
                                              "aenderungshinweis", "text", "erstellt", "signatur"};
    for (const char* name : pflicht)
        if (!daten.contains(name)) ungueltig(format);
    for (const auto& [name, wert] : daten.items()) {
        const bool bekannt = std::any_of(std::begin(pflicht), std::end(pflicht), [&name = name](const char* p) { return name == p; }) ||
                             std::any_of(INFO_FELDER.begin(), INFO_FELDER.end(), [&name = name](const char* p) { return name == p; });
        if (!bekannt) ungueltig(format);
    }

    // Schema 2 may also be written as 2.0: it is the number that counts.
    const basis::Json& schema = feld(daten, "schema");
    const bool schema_zwei = signatur::zahl_gleich(schema, 2.0);
    const basis::Json& signierer = feld(daten, "signierer");
    if (!schema_zwei || !signierer.is_string() || signierer.get<std::string>() != "agbserver")
        ungueltig(t("AGB-Datei hat einen unbekannten Signierer."));
    const basis::Json& produkt = feld(daten, "produkt");
    if (!produkt.is_string() || QString::fromStdString(produkt.get<std::string>()) != basis::PROGRAMM)
        ungueltig(t("AGB-Datei gehört nicht zu Kelvaro."));
    const basis::Json& version = feld(daten, "version");
    if (!signatur::ist_ganzzahl(version) || version.get<qint64>() < 1) ungueltig(t("AGB-Version ist ungültig."));

    // The type checks of all four fields come before any length check.
    for (const char* name : {"stand", "aenderungshinweis", "text", "erstellt"})
        if (!feld(daten, name).is_string()) ungueltig(t("AGB-Feld {name} ist ungültig.", {{u"name", s(name)}}));
    const std::string& text = feld(daten, "text").get_ref<const std::string&>();
    if (basis::trimmen(QString::fromStdString(text)).isEmpty() || signatur::zeichen(text) > MAX_BYTES)
        ungueltig(t("AGB-Text ist leer oder zu groß."));
    if (!signatur::text_bis(feld(daten, "stand"), 80) || !signatur::text_bis(feld(daten, "aenderungshinweis"), 2000))
        ungueltig(t("AGB-Kopfangaben sind zu lang."));
    for (const char* name : INFO_FELDER) {
        if (!daten.contains(name)) continue;
        const basis::Json& wert = daten.at(name);
        if (!wert.is_string()) ungueltig(t("AGB-Feld {name} ist ungültig.", {{u"name", s(name)}}));
        if (!signatur::text_bis(wert, MAX_BYTES)) ungueltig(t("AGB-Feld {name} ist zu groß.", {{u"name", s(name)}}));
    }
    // An empty signature passes here and fails the signature step.
    if (!signatur::text_bis(feld(daten, "signatur"), 200)) ungueltig(t("AGB-Signatur fehlt."));
    if (!signatur::dokument_signiert(daten, schluessel_hex.isEmpty() ? mitteilungen::MITTEILUNGS_PUBKEY_HEX() : schluessel_hex))
        ungueltig(t("AGB-Signatur ist ungültig."));
    return daten;
}

std::optional<basis::Json> laden(const Quelle& quelle) {
    const std::optional<QByteArray> koerper = signatur::abrufen(
        {.url = quelle.url, .kopf = signatur::dienst_kopf(true, true), .max_bytes = MAX_BYTES, .laenge_pruefen = true,
         .zeitlimit_ms = quelle.zeitlimit_ms},
        {.status = [](long code) {
             return t("AGB-Server antwortet mit Fehler {code}.", {{u"code", QString::number(code)}});
         },
         .unerreichbar = t("AGB-Server ist nicht erreichbar."),
         .zu_gross = t("AGB-Datei ist unerwartet groß.")});
    if (!koerper) return std::nullopt;
    try {
        const std::optional<basis::Json> daten = signatur::json_lesen(*koerper);
        if (!daten) ungueltig(t("AGB-Datei ist kein gültiges JSON."));
        return dokument_pruefen(*daten, quelle.schluessel_hex);
    } catch (const basis::Eingabefehler&) {
        ungueltig(t("AGB-Datei ist ungültig."));
    }
}

}  // namespace agb
