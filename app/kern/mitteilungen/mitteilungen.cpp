/*
 * Fetches the signed list of notices, checks it completely and picks out the ones that apply to a
 * given day and program version. laden() drives the path: the fetched body is parsed,
 * dokument_pruefen() checks envelope, entries and signature in that order, and aktive() then
 * filters and sorts the entries. aktive() reads fields without testing them again, so it must be
 * given entries that have passed the check. No state is kept between calls; each failing check
 * throws and ends the run.
 */
#include "mitteilungen/mitteilungen.h"

#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/text.h"
#include "shopregeln/shopregeln.h"
#include "signatur/dokument.h"
#include "sprache/sprache.h"
#include "updater/updater.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace mitteilungen {

using sprache::t;

namespace {

[[noreturn]] void ungueltig(const QString& meldung) { throw basis::Eingabefehler(meldung); }

// Needs a value already known to be a string, since get<std::string>() throws a JSON type error
// for any other; callers test the type first.
QString text_von(const basis::Json& wert) { return QString::fromStdString(wert.get<std::string>()); }

bool blank(const basis::Json& wert) { return basis::trimmen(text_von(wert)).isEmpty(); }

// ISO weeks of a year: 53 when 1 January is a Thursday, or a Wednesday in a leap year.
int wochen(int jahr) {
    // Qt counts Monday as 1, so 4 is Thursday. 2026 starts on a Thursday and has 53 weeks; 2020
    // starts on a Wednesday and is a leap year, also 53; 2025 starts on a Wednesday without a leap
    // day and has 52.
    const int tag = QDate(jahr, 1, 1).dayOfWeek();
    return (tag == 4 || (tag == 3 && QDate::isLeapYear(jahr))) ? 53 : 52;
}

int wichtigkeit_rang(const std::string& w) {
    if (w == "kritisch") return 0;
    if (w == "warnung") return 1;
    return 2;
}

// Throws at the first rule an entry breaks. `gesehen` carries the ids of the entries before it, so
// a repeated id fails at its second appearance.
void eintrag_pruefen(const basis::Json& e, QSet<std::string>& gesehen) {
    using signatur::feld;
    if (!signatur::schluessel_genau(e, {"id", "titel", "text", "wichtigkeit", "von", "bis", "link", "min_version", "max_version"}))
        ungueltig(t("Eine Mitteilung hat ein unbekanntes Format."));
    const basis::Json& id = feld(e, "id");
    if (!signatur::text_bis(id, 80) || id.get<std::string>().empty() || gesehen.contains(id.get<std::string>()))
        ungueltig(t("Mitteilungskennung ist ungültig."));
    gesehen.insert(id.get<std::string>());
    // A title or text of nothing but white space is refused as well as an empty one.
    if (!signatur::text_bis(feld(e, "titel"), 120) || blank(feld(e, "titel"))) ungueltig(t("Mitteilungstitel ist ungültig."));
    if (!signatur::text_bis(feld(e, "text"), 4000) || blank(feld(e, "text"))) ungueltig(t("Mitteilungstext ist ungültig."));
    const basis::Json& w = feld(e, "wichtigkeit");
    if (!w.is_string() || (w != "info" && w != "warnung" && w != "kritisch"))
        ungueltig(t("Wichtigkeit einer Mitteilung ist ungültig."));
    // Both days are required: an empty text matches neither date pattern, so a notice cannot be
    // open-ended.
    for (const char* name : {"von", "bis"}) {
        const basis::Json& d = feld(e, name);
        if (!d.is_string() || !ist_iso_datum(text_von(d))) ungueltig(t("Gültigkeitsdatum einer Mitteilung ist ungültig."));
    }
    // Equal days pass, so a notice may run for a single day.
    if (feld(e, "von").get<std::string>() > feld(e, "bis").get<std::string>())
        ungueltig(t("Gültigkeitszeitraum einer Mitteilung ist ungültig."));
    for (const char* name : {"min_version", "max_version"}) {
        const basis::Json& v = feld(e, name);
        if (!v.is_string()) ungueltig(t("Versionsgrenze einer Mitteilung ist ungültig."));
        // Called for its exception alone; the parts are dropped. An empty bound means no limit on
        // that side, and a bound that parses here will parse again in aktive().
        if (!v.get<std::string>().empty()) _versionsteile(text_von(v));
    }
    const basis::Json& link = feld(e, "link");
    if (!signatur::text_bis(link, 500)) ungueltig(t("Link einer Mitteilung ist ungültig."));
    if (!link.get<std::string>().empty()) {
        // The scheme without regard to case, then "//" and a host before any "/", "?" or "#".
        static const QRegularExpression https(QStringLiteral("\\A[hH][tT][tT][pP][sS]://[^/?#]+"));
        if (!https.match(text_von(link)).hasMatch()) ungueltig(t("Mitteilungslink muss eine HTTPS-Adresse sein."));
    }
}

}  // namespace

QString MITTEILUNGEN_URL() { return signatur::dienst_url(shopregeln::SERVER_URL(), u"/v1/mitteilungen"); }

// The order follows the fields of Schluessel: swapped, each schema would be verified with the
// other one's key.
Schluessel standard_schluessel() { return {shopregeln::UPDATE_PUBKEY_HEX(), MITTEILUNGS_PUBKEY_HEX()}; }

// Padding makes short and long forms comparable: the parts 1 and 2 become 1, 2, 0, 0 and so equal
// 1.2.0.0.
QList<QString> _versionsteile(const QString& version) {
    QList<QString> teile;
    try {
        teile = updater::_versionsteile(version.toStdString());
    } catch (const basis::Eingabefehler&) {
        // Replaces the updater's message with one that speaks of a notice.
        ungueltig(t("Ungültige Versionsnummer in einer Mitteilung."));
    }
    while (teile.size() < 4) teile << QStringLiteral("0");
    return teile;
}

bool ist_iso_datum(const QString& text) {
    // \z is used because $ would also match before a final line break.
    static const QRegularExpression kalender(QStringLiteral("\\A([0-9]{4})-?([0-9]{2})-?([0-9]{2})\\z"));
    static const QRegularExpression woche(QStringLiteral("\\A([0-9]{4})-?W([0-9]{2})(?:-?([0-9]))?\\z"));
    // The separators are used throughout or not at all.
    const bool mit = text.contains(QLatin1Char('-'));
    if (const auto m = kalender.match(text); m.hasMatch()) {
        // The pattern takes each hyphen on its own, so the length settles it: 10 characters with
        // hyphens, 8 without. "2024-0131" matches the pattern but has 9 and is refused.
        if (mit != (text.size() == 10)) return false;
        const int jahr = m.captured(1).toInt();
        return jahr >= 1 && QDate(jahr, m.captured(2).toInt(), m.captured(3).toInt()).isValid();
    }
    if (const auto m = woche.match(text); m.hasMatch()) {
        const bool mit_tag = !m.captured(3).isEmpty();
        // "2025-W07-3" has 8 + 2 characters, "2025W073" has 7 + 1. "2025-W073" contains a hyphen
        // and a day, so 10 are expected, and its 9 fail.
        const qsizetype erwartet = (mit ? 8 : 7) + (mit_tag ? (mit ? 2 : 1) : 0);
        if (text.size() != erwartet) return false;
        const int jahr = m.captured(1).toInt();
        const int w = m.captured(2).toInt();
        // A week without a day counts as its Monday, which lets the range test below serve both
        // forms.
        const int tag = mit_tag ? m.captured(3).toInt() : 1;
        return jahr >= 1 && w >= 1 && w <= wochen(jahr) && tag >= 1 && tag <= 7;
    }
    return false;
}

basis::Json dokument_pruefen(const basis::Json& daten, const Schluessel& schluessel) {
    using signatur::feld;
    if (!daten.is_object()) ungueltig(t("Mitteilungsdatei hat ein unbekanntes Format."));
    const basis::Json& schema = feld(daten, "schema");
    // Read before the form is known; for schema 1 its value plays no part in the decision.
    const basis::Json& signierer = feld(daten, "signierer");
    const bool eins = signatur::ist_ganzzahl(schema) && schema.get<qint64>() == 1;
    // Schema 2 must also name its signer; the number alone is not enough.
    const bool zwei = signatur::ist_ganzzahl(schema) && schema.get<qint64>() == 2 && signierer.is_string() &&
                      signierer.get<std::string>() == "mitteilungsserver";
    if (!eins && !zwei) ungueltig(t("Mitteilungsdatei hat einen unbekannten Signierer."));
    const bool form = eins ? signatur::schluessel_genau(daten, {"schema", "produkt", "erstellt", "mitteilungen", "signatur"})
                           : signatur::schluessel_genau(daten, {"schema", "signierer", "produkt", "erstellt", "mitteilungen", "signatur"});
    if (!form) ungueltig(t("Mitteilungsdatei hat ein unbekanntes Format."));
    const basis::Json& produkt = feld(daten, "produkt");
    if (!produkt.is_string() || text_von(produkt) != basis::PROGRAMM) ungueltig(t("Mitteilungsdatei gehört nicht zu Kelvaro."));
    if (!signatur::text_bis(feld(daten, "erstellt"), 40)) ungueltig(t("Erstellungsdatum der Mitteilungen ist ungültig."));
    const basis::Json& liste = feld(daten, "mitteilungen");
    if (!liste.is_array() || liste.size() > size_t(MAX_MITTEILUNGEN)) ungueltig(t("Zu viele oder ungültige Mitteilungen."));
    QSet<std::string> gesehen;
    for (const basis::Json& e : liste) eintrag_pruefen(e, gesehen);
    if (!signatur::text_bis(feld(daten, "signatur"), 200)) ungueltig(t("Mitteilungssignatur fehlt."));
    // The schema selects the key. Coming last, this check leaves a malformed field to be reported
    // with its own message.
    if (!signatur::dokument_signiert(daten, eins ? schluessel.update_hex : schluessel.mitteilungen_hex))
        ungueltig(t("Mitteilungssignatur ist ungültig."));
    return daten;
}

basis::Json aktive(const basis::Json& eintraege, const QString& heute, const QString& version) {
    // Without a given day, the computer's local date decides, not UTC.
    const std::string tag = (heute.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : heute).toStdString();
    const QList<QString> eigene = _versionsteile(version.isEmpty() ? basis::VERSION : version);
    std::vector<basis::Json> behalten;
    for (const basis::Json& e : eintraege) {
        // Both end days count as active.
        if (e.at("von").get<std::string>() > tag || tag > e.at("bis").get<std::string>()) continue;
        const QString min = text_von(e.at("min_version"));
        if (!min.isEmpty() && updater::versionsteile_vergleichen(eigene, _versionsteile(min)) < 0) continue;
        const QString max = text_von(e.at("max_version"));
        if (!max.isEmpty() && updater::versionsteile_vergleichen(eigene, _versionsteile(max)) > 0) continue;
        behalten.push_back(e);
    }
    // std::sort does not keep equal elements in order; the id as last key, unique within a checked
    // document, makes the result the same every time. A "kritisch" notice comes before a "warnung"
    // one even if it ends later.
    std::sort(behalten.begin(), behalten.end(), [](const basis::Json& a, const basis::Json& b) {
        const auto schluessel = [](const basis::Json& e) {
            return std::tuple(wichtigkeit_rang(e.at("wichtigkeit").get<std::string>()), e.at("bis").get<std::string>(),
                              e.at("id").get<std::string>());
        };
        return schluessel(a) < schluessel(b);
    });
    // Starts as an array so that no active notice gives [] and not null.
    basis::Json aus = basis::Json::array();
    // Moves from the copies in `behalten`; the caller's entries stay as they were.
    for (basis::Json& e : behalten) aus.push_back(std::move(e));
    return aus;
}

basis::Json laden(const Quelle& quelle) {
    const std::optional<QByteArray> koerper = signatur::abrufen(
        {.url = quelle.url, .kopf = signatur::dienst_kopf(true, true), .max_bytes = MAX_BYTES, .laenge_pruefen = true,
         .zeitlimit_ms = quelle.zeitlimit_ms},
        {.status = [](long code) {
             return t("Mitteilungsserver antwortet mit Fehler {code}.", {{u"code", QString::number(code)}});
         },
         .unerreichbar = t("Mitteilungsserver ist nicht erreichbar."),
         .zu_gross = t("Mitteilungsdatei ist unerwartet groß.")});
    if (!koerper) return basis::Json::array();
    basis::Json dokument;
    // The fetch stays outside this block so that its own messages, such as the one for an
    // oversized body, reach the caller unchanged.
    try {
        const std::optional<basis::Json> daten = signatur::json_lesen(*koerper);
        if (!daten) ungueltig(t("Mitteilungsdatei ist kein gültiges JSON."));
        dokument = dokument_pruefen(*daten, quelle.schluessel);
    } catch (const basis::Eingabefehler&) {
        // Folds every parsing and checking failure, including the JSON message thrown just above,
        // into one general message.
        ungueltig(t("Mitteilungsdatei ist ungültig."));
    }
    // Outside the block too: an unreadable `quelle.version` keeps its version message and is not
    // blamed on the document.
    return aktive(dokument.at("mitteilungen"), quelle.heute, quelle.version);
}

}  // namespace mitteilungen
