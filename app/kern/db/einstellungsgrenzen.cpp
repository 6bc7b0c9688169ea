/*
 * Two constant tables drive the checks and the wording: a linear search by key finds a text cap or
 * a numeric range. Both the check of a stored value and the text of its limit ask for the cap
 * first and the range second, so a key in neither table passes the check and gives an empty text.
 * Nothing here changes state, so the calls need no order.
 */
#include "db/einstellungsgrenzen.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"

#include <cmath>
#include <utility>

namespace db {

namespace {

struct Zahleinstellung {
    QStringView schluessel;
    Einstellungsbereich bereich;
};

// Each range is min, max, stellen; with the third left out, stellen stays 0 and the value is read
// as a whole number.
constexpr Zahleinstellung ZAHLEN[] = {
    {u"warte_ms", {0, 60000}},
    {u"timeout_s", {5, 300}},
    {u"pause_ms", {0, 30000}},
    {u"nachfassen_ms", {0, 60000}},
    {u"pruefschwelle", {1, 500}},
    // 0: no limit
    {u"verlauf_max", {0, 100000}},
    {u"preisbeleg_schwelle", {0.1, 1000, 1}},
    {u"preisbeleg_max", {1, 100}},
    {u"preisbeleg_speicher_mb", {10, 2000}},
    {u"mail_schwelle", {0, 1000, 1}},
    {u"mail_port", {1, 65535}},
    {u"zeitplan_stunden", {1, 168}},
    {u"sicherung_max", {2, 100}},
};

// A browser identity is a line of a few hundred characters.
constexpr std::pair<QStringView, int> TEXTE[] = {
    {u"user_agent", 1000},
};

}  // namespace

std::optional<Einstellungsbereich> einstellungsbereich(QStringView schluessel) {
    for (const Zahleinstellung& z : ZAHLEN)
        if (z.schluessel == schluessel) return z.bereich;
    return std::nullopt;
}

int einstellungstextgrenze(QStringView schluessel) {
    for (const auto& [name, grenze] : TEXTE)
        if (name == schluessel) return grenze;
    return 0;
}

bool einstellung_zulaessig(QStringView schluessel, const QString& wert) {
    // A cap of 0 means "no text setting" and falls through to the number check; blanks count
    // towards the cap.
    if (const int grenze = einstellungstextgrenze(schluessel)) return wert.size() <= grenze;
    const auto bereich = einstellungsbereich(schluessel);
    if (!bereich) return true;
    // A stored number is short; a longer text is no number of the dialog's.
    if (wert.size() > 40) return false;
    const QString text = basis::trimmen(wert);
    // Nothing stored: the default holds.
    if (text.isEmpty()) return true;
    std::optional<double> zahl;
    if (bereich->stellen == 0) {
        // Text that does not read as a whole number leaves `zahl` empty, which the final test
        // refuses.
        if (const auto ganz = basis::ganzzahl_lesen(text)) zahl = double(*ganz);
    } else {
        zahl = basis::float_lesen(text);
    }
    // Both ends belong to the range: mail_port takes 1 and 65535, but not 0 or 65536.
    return zahl && std::isfinite(*zahl) && *zahl >= bereich->min && *zahl <= bereich->max;
}

QString einstellungsbereich_text(QStringView schluessel) {
    if (const int grenze = einstellungstextgrenze(schluessel))
        return sprache::t("höchstens {grenze} Zeichen", {{u"grenze", basis::ganz_anzeige(grenze)}});
    const auto bereich = einstellungsbereich(schluessel);
    return bereich ? bereich_text(bereich->min, bereich->max, bereich->stellen) : QString();
}

QString bereich_text(double von, double bis, int stellen) {
    // With 0 decimals the cast drops any fraction, so 0.1 would show as 0; such a limit needs
    // `stellen` of at least 1.
    const auto zahl = [&](double x) { return stellen == 0 ? basis::ganz_anzeige(qint64(x)) : basis::dezimal_anzeige(x, stellen); };
    return sprache::t("{von} bis {bis}", {{u"von", zahl(von)}, {u"bis", zahl(bis)}});
}

}  // namespace db
