/*
 * Loads article packages in one go and writes them in pieces. Reading runs from the raw bytes
 * through the parser to paket_pruefen, so a caller gets either a checked object or an exception.
 * Writing goes through Paketschreiber in a fixed order: anfang once, then the records, then
 * abschliessen, which closes the JSON and swaps the file in. Two flags carry the state between
 * these calls: one places the commas, the other tells the destructor whether to discard the file.
 */
#include "paket/paket.h"

#include "basis/schreibfehler.h"

#include "basis/fehler.h"
#include "basis/json_puffer.h"
#include "basis/programm.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"

#include <QFile>

#include <cerrno>

#include <cmath>
#include <limits>

namespace paket {

using basis::Json;

namespace {

// Being noreturn, it lets the branches in paket_fassung end here without a return value.
[[noreturn]] void keine_fassung(const QString& wert) {
    throw basis::Eingabefehler(
        sprache::t("Die Formatfassung des Pakets ist keine ganze Zahl: „{wert}“.", {{u"wert", wert}}));
}

}  // namespace

// Reads the version leniently: 1.9 gives 1, the text " 2 " gives 2, and a missing key gives 0,
// which passes the check in paket_pruefen.
long long paket_fassung(const Json& daten) {
    const auto it = daten.find("fassung");
    if (it == daten.end()) return 0;
    const Json& f = *it;
    switch (f.type()) {
    case Json::value_t::number_integer: return f.get<std::int64_t>();
    // Beyond the signed range only as "newer than any version we know".
    case Json::value_t::number_unsigned: {
        const auto u = f.get<std::uint64_t>();
        // A plain cast of 9223372036854775808 would come out negative and pass as an old version,
        // so larger values stop at the maximum.
        return u > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())
                   ? std::numeric_limits<long long>::max()
                   : static_cast<long long>(u);
    }
    case Json::value_t::number_float: {
        const double d = f.get<double>();
        if (!std::isfinite(d)) keine_fassung(basis::float_text(d));
        const double ganz = std::trunc(d);
        // Casting a double outside the range of long long is undefined. The bound lies a little
        // below 2^63 (about 9.223e18), so whatever reaches the cast fits.
        if (ganz >= 9.2e18) return std::numeric_limits<long long>::max();
        if (ganz <= -9.2e18) return std::numeric_limits<long long>::min();
        return static_cast<long long>(ganz);
    }
    case Json::value_t::string: {
        const QString text = QString::fromStdString(f.get<std::string>());
        if (const auto zahl = basis::ganzzahl_lesen(QStringView(text).trimmed())) return *zahl;
        keine_fassung(text);
    }
    default:
        // null, true/false, a list or an object: no version at all.
        keine_fassung(basis::json_qtext(f, basis::JsonStil::kompakt));
    }
}

// The order of the checks decides which message the user sees: a foreign file is named as such
// before its version matters, and a newer package asks for an update before its layout is judged.
// An empty article array passes, and the records themselves are not looked into.
void paket_pruefen(const Json& daten) {
    bool bekannt = false;
    if (daten.is_object()) {
        const auto art = daten.find("art");
        if (art != daten.end() && art->is_string()) {
            const QString text = QString::fromStdString(art->get<std::string>());
            bekannt = text == PAKET_ART || PAKET_ART_FRUEHER.contains(text);
        }
    }
    if (!bekannt)
        throw basis::Eingabefehler(sprache::t(
            "Das ist keine Kelvaro-Paketdatei. Erwartet wird eine Datei, die über „Artikel weitergeben“ aus "
            "{programm} erzeugt wurde.",
            {{u"programm", basis::PROGRAMM}}));
    if (paket_fassung(daten) > PAKET_FASSUNG)
        throw basis::Eingabefehler(
            sprache::t("Das Paket stammt aus einer neueren Fassung des Programms. Bitte zuerst aktualisieren."));
    const auto artikel = daten.find("artikel");
    if (artikel == daten.end() || !artikel->is_array())
        throw basis::Eingabefehler(sprache::t("Das Paket enthält keine Artikel."));
}

basis::Eingabefehler paket_syntaxfehler(size_t zeile, const QString& beschreibung) {
    return basis::Eingabefehler(
        sprache::t("Die Datei ließ sich nicht lesen – sie ist beschädigt oder gar keine Paketdatei.\n\n"
                   "Technische Angabe: Zeile {zeile}, {beschreibung}",
                   {{u"zeile", QString::number(zeile)}, {u"beschreibung", beschreibung}}));
}

basis::Laufzeitfehler paket_oeffnen_fehler(const QString& pfad, const QString& grund) {
    return basis::Laufzeitfehler(
        sprache::t("Die Datei „{pfad}“ ließ sich nicht öffnen: {grund}", {{u"pfad", pfad}, {u"grund", grund}}));
}

basis::Laufzeitfehler paket_lesen_fehler(const QString& pfad, const QString& grund) {
    return basis::Laufzeitfehler(
        sprache::t("Die Datei „{pfad}“ ließ sich nicht lesen: {grund}", {{u"pfad", pfad}, {u"grund", grund}}));
}

Json paket_lesen(const QString& pfad) {
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly)) throw paket_oeffnen_fehler(pfad, datei.errorString());
    const QByteArray bytes = datei.readAll();
    // readAll has no error result of its own; only error() tells a failed read from an empty or
    // complete file.
    if (datei.error() != QFileDevice::NoError) throw paket_lesen_fehler(pfad, datei.errorString());
    Json daten;
    try {
        daten = basis::json_lesen(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    } catch (const basis::JsonLesefehler& fehler) {
        throw paket_syntaxfehler(fehler.zeile(), fehler.beschreibung());
    }
    paket_pruefen(daten);
    return daten;
}

Paketschreiber::Paketschreiber(const QString& pfad) : pfad_(pfad), datei_(std::make_unique<QSaveFile>(pfad)) {
    // Cleared first so that a value left by an earlier call does not end up in the message.
    errno = 0;
    if (!datei_->open(QIODevice::WriteOnly)) throw basis::Laufzeitfehler(basis::schreibfehler_text(*datei_, errno, pfad_));
}

Paketschreiber::~Paketschreiber() {
    // Abandoned (an error or a cancel on the way): the temporary file goes, the target stays.
    if (!abgeschlossen_) datei_->cancelWriting();
}

void Paketschreiber::schreiben(std::string_view bytes) {
    errno = 0;
    // A short write counts as a failure too.
    if (datei_->write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        // The text must be taken before cancelWriting, which replaces the file's error with its
        // own. After the cancel, a commit can no longer replace the target.
        const QString text = basis::schreibfehler_text(*datei_, errno, pfad_);
        datei_->cancelWriting();
        throw basis::Laufzeitfehler(text);
    }
}

// Ends each pair with a comma, as in "art":"x", which is valid only because anfang writes the
// "artikel" key straight after. An empty object writes nothing.
void Paketschreiber::schluessel_schreiben(const Json& objekt) {
    for (const auto& [schluessel, wert] : objekt.items()) {
        // Wrapping the key in Json gives it the same quoting and escaping as a value.
        std::string teil = basis::json_text(Json(schluessel), basis::JsonStil::kompakt);
        teil += ':';
        teil += basis::json_text(wert, basis::JsonStil::kompakt);
        teil += ',';
        schreiben(teil);
    }
}

// Leaves the array open for the records. `kopf` must not hold "artikel" itself, or the key would
// appear twice.
void Paketschreiber::anfang(const Json& kopf) {
    schreiben("{");
    schluessel_schreiben(kopf);
    schreiben("\"artikel\":[");
}

void Paketschreiber::artikel(const Json& satz) {
    // One buffer for all records: a record with its whole history is large, and growing a
    // new text for each of thousands costs more than writing it.
    puffer_.clear();
    // The comma goes before a record, not after it, because no call knows whether it is the last.
    if (!erster_artikel_) puffer_.push_back(',');
    basis::json_anhaengen(puffer_, satz, basis::JsonStil::kompakt);
    schreiben(puffer_);
    erster_artikel_ = false;
    // A single huge record does not keep its memory for the rest of the file.
    if (puffer_.capacity() > (std::size_t(64) << 20)) std::string().swap(puffer_);
}

// Shares the comma flag with artikel(), so both can be mixed in one file. The text goes out
// unchecked and must be one complete JSON value.
void Paketschreiber::artikel_text(std::string_view text) {
    if (!erster_artikel_) schreiben(",");
    schreiben(text);
    erster_artikel_ = false;
}

// Here the comma leads each pair, since the closing bracket comes first: {"x":1} gives ],"x":1}
// and an empty object gives ]}.
void Paketschreiber::abschliessen(const Json& rest) {
    std::string teil = "]";
    for (const auto& [schluessel, wert] : rest.items()) {
        teil += ',';
        teil += basis::json_text(Json(schluessel), basis::JsonStil::kompakt);
        teil += ':';
        teil += basis::json_text(wert, basis::JsonStil::kompakt);
    }
    teil += '}';
    schreiben(teil);
    errno = 0;
    if (!datei_->commit()) throw basis::Laufzeitfehler(basis::schreibfehler_text(*datei_, errno, pfad_));
    // Set only after a successful commit; until then the destructor treats the file as abandoned.
    abgeschlossen_ = true;
}

// Checks the input before the writer opens anything. The other keys are copied into two objects,
// while the records are read in place.
void paket_schreiben(const QString& pfad, const Json& daten) {
    const auto artikel = daten.find("artikel");
    if (!daten.is_object() || artikel == daten.end() || !artikel->is_array())
        throw basis::Eingabefehler(sprache::t("Das Paket enthält keine Artikel."));
    Json kopf = Json::object();
    Json rest = Json::object();
    // Turns true at "artikel" and sorts the keys around it: a, artikel, b puts a into `kopf` and b
    // into `rest`.
    bool danach = false;
    for (const auto& [schluessel, wert] : daten.items()) {
        if (schluessel == "artikel") {
            danach = true;
            continue;
        }
        (danach ? rest : kopf)[schluessel] = wert;
    }
    Paketschreiber schreiber(pfad);
    schreiber.anfang(kopf);
    for (const Json& satz : *artikel) schreiber.artikel(satz);
    schreiber.abschliessen(rest);
}

}  // namespace paket
