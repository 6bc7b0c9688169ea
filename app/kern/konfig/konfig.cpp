/*
 * Fetches a signed JSON document, checks it in full, keeps its text in one database setting and
 * answers version and permission questions from that stored copy. laden() returns a checked
 * document without storing it, cache_schreiben() stores it, and the getters read it back through
 * _cache(), which runs the same dokument_pruefen() again. A stored text that no longer passes
 * therefore counts as no copy at all. update_pflicht() turns the two stored versions into one of
 * three answers.
 */
#include "konfig/konfig.h"

#include "basis/fehler.h"
#include "basis/programm.h"
#include "db/datenbank.h"
#include "mitteilungen/mitteilungen.h"
#include "shopregeln/shopregeln.h"
#include "signatur/dokument.h"
#include "sprache/sprache.h"
#include "updater/updater.h"

namespace konfig {

using sprache::t;

namespace {

[[noreturn]] void ungueltig(const QString& meldung) { throw basis::Eingabefehler(meldung); }

QString s(const char* text) { return QString::fromUtf8(text); }

// A missing copy and a value that is no string both give the empty text, which update_pflicht()
// reads as "no version set".
QString feld_text(const std::optional<basis::Json>& kopie, const char* schluessel) {
    if (!kopie) return QString();
    const basis::Json& wert = signatur::feld(*kopie, schluessel);
    return wert.is_string() ? QString::fromStdString(wert.get<std::string>()) : QString();
}

}  // namespace

QString KONFIG_URL() { return signatur::dienst_url(shopregeln::SERVER_URL(), u"/v1/konfig"); }

QString SCHLUESSEL_HEX() { return mitteilungen::MITTEILUNGS_PUBKEY_HEX(); }

// The checks run from the shape inwards and end with the signature, so each message names the
// earliest thing that is wrong.
basis::Json dokument_pruefen(const basis::Json& daten, const QString& schluessel_hex) {
    using signatur::feld;
    if (!signatur::schluessel_genau(daten, {"schema", "signierer", "produkt", "erstellt", "min_version",
                                            "empfohlene_version", "update_hinweis", "vollpaket_erlaubt", "signatur"}))
        ungueltig(t("Konfigurationsdatei hat ein unbekanntes Format."));
    const basis::Json& schema = feld(daten, "schema");
    const basis::Json& signierer = feld(daten, "signierer");
    // The whole-number test must stand before get<qint64>(): without it a schema of 2.5 would be
    // cut to 2 and pass, and a text would raise a JSON type error that laden() and _cache() do not
    // catch.
    if (!signatur::ist_ganzzahl(schema) || schema.get<qint64>() != 2 || !signierer.is_string() ||
        signierer.get<std::string>() != "konfigserver")
        ungueltig(t("Konfigurationsdatei hat einen unbekannten Signierer."));
    const basis::Json& produkt = feld(daten, "produkt");
    if (!produkt.is_string() || QString::fromStdString(produkt.get<std::string>()) != basis::PROGRAMM)
        ungueltig(t("Konfigurationsdatei gehört nicht zu Kelvaro."));
    // Only the type is checked here. An empty text passes and means "not set" to update_pflicht(),
    // and a version text that is no version number passes as well and fails only when it is
    // compared there.
    for (const char* name : {"min_version", "empfohlene_version", "update_hinweis", "erstellt"})
        if (!feld(daten, name).is_string()) ungueltig(t("Konfig-Feld {name} ist ungültig.", {{u"name", s(name)}}));
    if (!feld(daten, "vollpaket_erlaubt").is_boolean())
        ungueltig(t("Konfig-Feld {name} ist ungültig.", {{u"name", s("vollpaket_erlaubt")}}));
    if (!signatur::text_bis(feld(daten, "signatur"), 200)) ungueltig(t("Konfig-Signatur fehlt."));
    if (!signatur::dokument_signiert(daten, schluessel_hex)) ungueltig(t("Konfig-Signatur ist ungültig."));
    return daten;
}

std::optional<basis::Json> laden(const Quelle& quelle) {
    const std::optional<QByteArray> koerper = signatur::abrufen(
        {.url = quelle.url, .kopf = signatur::dienst_kopf(true, true), .max_bytes = MAX_BYTES, .zeitlimit_ms = quelle.zeitlimit_ms},
        {.status = [](long code) {
             return t("Konfig-Server antwortet mit Fehler {code}.", {{u"code", QString::number(code)}});
         },
         .unerreichbar = t("Konfig-Server ist nicht erreichbar."),
         .zu_gross = t("Konfigurationsdatei ist unerwartet groß.")});
    // No body is an answer of its own, not a failure: nullopt tells the caller that nothing is
    // published, while failures arrive as exceptions.
    if (!koerper) return std::nullopt;
    const std::optional<basis::Json> daten = signatur::json_lesen(*koerper);
    try {
        // Thrown inside the try, so that unreadable JSON takes the same way out as a failed check;
        // it also keeps the next line from dereferencing an empty optional.
        if (!daten) ungueltig(t("Konfigurationsdatei ist kein gültiges JSON."));
        return dokument_pruefen(*daten, quelle.schluessel_hex);
    } catch (const basis::Eingabefehler&) {
        // The caller sees one message; the check's own is not shown.
        ungueltig(t("Konfigurationsdatei ist ungültig."));
    }
}

void cache_schreiben(db::Datenbank& db, const std::optional<basis::Json>& dokument) {
    // Returning here leaves an earlier copy in place: a 404 does not delete the stored
    // configuration, and its minimum version goes on applying.
    if (!dokument || dokument->is_null() || dokument->empty()) return;
    // The document is written out anew, not as the bytes received, so the signature has to hold
    // for the parsed content when _cache() reads it back.
    db.einstellung_setzen(CACHE_SCHLUESSEL, basis::json_qtext(*dokument, basis::JsonStil::python_roh));
}

std::optional<basis::Json> _cache(db::Datenbank& db, const QString& schluessel_hex) {
    const QString text = db.einstellung(CACHE_SCHLUESSEL, QString());
    if (text.isEmpty()) return std::nullopt;
    // The view passed to the parser only points into this array, so it needs a name and must
    // outlive the call.
    const QByteArray utf8 = text.toUtf8();
    const std::optional<basis::Json> daten = basis::json_versuchen(std::string_view(utf8.constData(), size_t(utf8.size())));
    if (!daten) return std::nullopt;
    try {
        return dokument_pruefen(*daten, schluessel_hex);
    } catch (const basis::Eingabefehler&) {
        // The bad text stays in the setting and is rejected on each read until cache_schreiben()
        // replaces it.
        return std::nullopt;
    }
}

// Every getter call reads, parses and verifies the copy anew, so nothing has to be refreshed after
// cache_schreiben().
QString min_version(db::Datenbank& db, const QString& k) { return feld_text(_cache(db, k), "min_version"); }

QString empfohlene_version(db::Datenbank& db, const QString& k) { return feld_text(_cache(db, k), "empfohlene_version"); }

QString update_hinweis(db::Datenbank& db, const QString& k) { return feld_text(_cache(db, k), "update_hinweis"); }

// Only a verified copy that says false forbids the package.
bool vollpaket_erlaubt(db::Datenbank& db, const QString& k) {
    const std::optional<basis::Json> kopie = _cache(db, k);
    if (!kopie) return true;
    const basis::Json& wert = signatur::feld(*kopie, "vollpaket_erlaubt");
    return wert.is_boolean() ? wert.get<bool>() : true;
}

// With a minimum of 2.0.0 and a recommended 2.3.0, a running 1.9.0 gives "sperre", 2.1.0 gives
// "warnung" and 2.3.0 the empty text. The minimum is tested first, so the stronger answer wins
// when both apply. An empty `aktuell` stands for the program's own version.
QString update_pflicht(db::Datenbank& db, const QString& k, const QString& aktuell) {
    const std::string laufend = (aktuell.isEmpty() ? basis::VERSION : aktuell).toStdString();
    const QString minimum = min_version(db, k);
    if (!minimum.isEmpty() && updater::ist_neuer(minimum.toStdString(), laufend)) return s("sperre");
    const QString empfohlen = empfohlene_version(db, k);
    if (!empfohlen.isEmpty() && updater::ist_neuer(empfohlen.toStdString(), laufend)) return s("warnung");
    return QString();
}

}  // namespace konfig
