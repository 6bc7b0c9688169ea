// Sort keys and row ordering of the article table.
#include "artikelliste/sortierung.h"

#include "artikelliste/zaehler.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <exception>

using sprache::t;

namespace artikelliste {

namespace {

// Integers skip this check, as a converted qint64 is finite by nature; the floating-point and text
// readings of sortzahl() pass through here. An empty input stays empty.
std::optional<double> endlich(std::optional<double> zahl) {
    // A NaN key would break the strict weak order the sort relies on; infinity is refused
    // alike so that "inf" and "1e400" do not outrank every real price.
    if (zahl && !std::isfinite(*zahl)) return std::nullopt;
    return zahl;
}

// The result holds text even where the text is empty; such a value drops out later, when fehlt()
// finds its key empty.
db::Wert text_wert(const QString& text) { return text; }
// No number becomes a null value, not 0, so a group without a price trails the list instead of
// leading it as the cheapest.
db::Wert zahl_wert(const std::optional<double>& zahl) { return zahl ? db::Wert(*zahl) : db::Wert(); }

// Class 0 holds own numbers that read as a number, class 1 all other text, and vergleich() looks
// at the class first: ascending, 2 comes before 10 and both before "A7". fehlt() never counts such
// a key as missing, so rows without an own number are sorted among the others and change ends with
// the direction.
Nummernschluessel nummernschluessel(const db::Wert& wert) {
    // Own numbers are stored as text; reading them with als_text keeps this key on the same
    // text the groups are formed by.
    const QString text = db::ist_null(wert) ? QString() : db::als_text(wert);
    // Only the numeric attempt uses the trimmed text; the text key below is formed from the text
    // as stored.
    if (const auto zahl = sortzahl(basis::trimmen(text))) return {0, *zahl, QString()};
    return {1, 0.0, db::nummer_schluessel(text)};
}

// One rule for source rows and group rows: the overload of feldwert() picks how a field is read,
// so both views order a column alike.
template <typename Zeile>
Sortschluessel schluessel_von(const Sortspalte& spalte, const Zeile& zeile) {
    switch (spalte.art) {
    case Sortspalte::Art::eigene_nummer:
        return nummernschluessel(feldwert(zeile, spalte.felder.value(0)));
    case Sortspalte::Art::text: {
        const db::Wert wert = feldwert(zeile, spalte.felder.value(0));
        // Lower case makes the order ignore capitals. An unset value gives an empty text, which
        // fehlt() treats as missing.
        return db::ist_gesetzt(wert) ? basis::klein(db::als_text(wert)) : QString();
    }
    case Sortspalte::Art::zahl:
        // The fields are tried in their order and the first that reads as a number wins. For
        // "Preis" on a group, feldwert() knows no letzter_preis, so bester_preis supplies the key.
        for (const QString& feld : spalte.felder) {
            if (const auto zahl = sortzahl(feldwert(zeile, feld))) return *zahl;
        }
        return std::monostate{};
    }
    return std::monostate{};
}

// Positions of the present keys in sorted order, then those of the missing ones as they came.
std::vector<std::size_t> reihenfolge(const std::vector<Sortschluessel>& schluessel, bool ab) {
    std::vector<std::size_t> da, fehlend;
    // Missing keys are set apart before sorting, so they end up last in both directions.
    for (std::size_t i = 0; i < schluessel.size(); ++i) (fehlt(schluessel[i]) ? fehlend : da).push_back(i);
    // Descending turns the comparison round rather than the finished list, so equal keys keep
    // their incoming order either way. Keys 5, missing, 3, 5 give positions 2, 0, 3, 1 ascending
    // and 0, 3, 2, 1 descending.
    std::stable_sort(da.begin(), da.end(), [&](std::size_t a, std::size_t b) {
        const int c = vergleich(schluessel[a], schluessel[b]);
        return ab ? c > 0 : c < 0;
    });
    da.insert(da.end(), fehlend.begin(), fehlend.end());
    return da;
}

// Moves the rows out of `zeilen`, so each position may occur only once in `stellen`; a position
// left out loses its row.
template <typename T>
std::vector<T> umordnen(std::vector<T>& zeilen, const std::vector<std::size_t>& stellen) {
    std::vector<T> ergebnis;
    ergebnis.reserve(zeilen.size());
    for (std::size_t i : stellen) ergebnis.push_back(std::move(zeilen[i]));
    return ergebnis;
}

}  // namespace

// Accepts a decimal comma: "3,50" is read as 3.5. Every comma is replaced, so "1.234,50" reaches
// the parser as "1.234.50", not as a thousand-odd.
std::optional<double> sortzahl(const QString& text) {
    if (text.isNull()) return std::nullopt;
    QString punkt = text;
    punkt.replace(u',', u'.');
    return endlich(basis::float_lesen(punkt));
}

std::optional<double> sortzahl(const db::Wert& wert) {
    switch (db::typ(wert)) {
    // Above 2^53 neighbouring integers can fall on the same double and then count as equal.
    case db::Typ::ganz: return static_cast<double>(std::get<qint64>(wert));
    case db::Typ::zahl: return endlich(std::get<double>(wert));
    case db::Typ::text: return sortzahl(std::get<QString>(wert));
    case db::Typ::null:
    case db::Typ::blob: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> sortzahl(const QVariant& wert) {
    if (!wert.isValid() || wert.isNull()) return std::nullopt;
    switch (wert.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return endlich(wert.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return wert.toDouble();
    case QMetaType::Bool: return std::nullopt;  // its text ("True") is no number
    // Other types go through their text, so a cell holding "3,50" as a string gets the same key as
    // the number 3.5.
    default: return sortzahl(wert.toString());
    }
}

// Zero is a present key: a price of 0 is sorted as a number and does not trail with the missing
// ones.
bool fehlt(const Sortschluessel& schluessel) {
    if (std::holds_alternative<std::monostate>(schluessel)) return true;
    if (const auto* text = std::get_if<QString>(&schluessel)) return text->isEmpty();
    return false;
}

// Callers may rely on the sign only. Keys of different kinds are ordered by their place in the
// variant, which keeps the order consistent for a mixed list. Treating "neither smaller" as equal
// holds because endlich() has kept NaN out.
int vergleich(const Sortschluessel& a, const Sortschluessel& b) {
    if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
    const auto zahlen = [](double x, double y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (const auto* x = std::get_if<double>(&a)) return zahlen(*x, std::get<double>(b));
    if (const auto* x = std::get_if<QString>(&a)) return basis::codepunkt_vergleich(*x, std::get<QString>(b));
    if (const auto* x = std::get_if<Nummernschluessel>(&a)) {
        const auto& y = std::get<Nummernschluessel>(b);
        if (x->klasse != y.klasse) return x->klasse < y.klasse ? -1 : 1;
        // Within class 0 the number decides, as the text is empty; within class 1 the number is
        // 0.0 throughout and the text decides.
        if (const int c = zahlen(x->zahl, y.zahl); c != 0) return c;
        return basis::codepunkt_vergleich(x->text, y.text);
    }
    return 0;
}

// An unknown name gives a null value, not an error; the key lookup depends on this to go on to a
// column's next field.
db::Wert feldwert(const db::Gruppe& g, QStringView name) {
    if (name == u"eigene_nummer") return text_wert(g.eigene_nummer);
    if (name == u"bezeichnung") return text_wert(g.bezeichnung);
    if (name == u"bereich") return text_wert(g.bereich);
    if (name == u"gebinde") return text_wert(g.gebinde);
    if (name == u"notiz") return text_wert(g.notiz);
    if (name == u"shopnummer") return text_wert(g.shopnummer);
    if (name == u"bester_shop") return text_wert(g.bester_shop);
    if (name == u"bester_preis") return zahl_wert(g.bester_preis);
    if (name == u"hoechster_preis") return zahl_wert(g.hoechster_preis);
    if (name == u"bester_netto") return zahl_wert(g.bester_netto);
    if (name == u"hoechster_netto") return zahl_wert(g.hoechster_netto);
    if (name == u"spanne") return zahl_wert(g.spanne);
    if (name == u"eigener_preis") return zahl_wert(g.eigener_preis);
    if (name == u"position") return g.position ? db::Wert(*g.position) : db::Wert();
    if (name == u"mit_preis") return db::Wert(static_cast<qint64>(g.mit_preis));
    return {};
}

db::Wert feldwert(const db::Zeile& zeile, QStringView name) {
    // A negative position means the row was read without that column, which counts like a null in
    // it.
    const int stelle = zeile.stelle_von(name);
    return stelle < 0 ? db::Wert() : zeile.wert(stelle);
}

Sortschluessel Sortspalte::operator()(const db::Zeile& zeile) const { return schluessel_von(*this, zeile); }
Sortschluessel Sortspalte::operator()(const db::Gruppe& gruppe) const { return schluessel_von(*this, gruppe); }

// Finds the column by its caption in the current language. None for a caption not in the table,
// which both sorting functions answer by leaving the order as delivered.
std::optional<Sortspalte> sortschluessel(const QString& name) {
    using A = Sortspalte::Art;
    struct Eintrag {
        const char* spalte;
        A art;
        QStringList felder;
    };
    // Built once, at the first call, with untranslated captions. Where a column names two fields,
    // the first has priority and the second stands in for it.
    static const std::vector<Eintrag> tabelle{
        {"Eigene Nr.", A::eigene_nummer, {QStringLiteral("eigene_nummer")}},
        {"Bezeichnung", A::text, {QStringLiteral("bezeichnung")}},
        {"Bereich", A::text, {QStringLiteral("bereich")}},
        {"Inhalt", A::text, {QStringLiteral("gebinde")}},
        {"Notiz", A::text, {QStringLiteral("notiz")}},
        {"Händler-Art.-Nr.", A::text, {QStringLiteral("shopnummer")}},
        {"Günstigster Händler", A::text, {QStringLiteral("bester_shop")}},
        {"Bester Preis", A::zahl, {QStringLiteral("bester_preis"), QStringLiteral("letzter_preis")}},
        {"Preis", A::zahl, {QStringLiteral("letzter_preis"), QStringLiteral("bester_preis")}},
        {"Höchster Preis", A::zahl, {QStringLiteral("hoechster_preis")}},
        {"Bester Preis netto", A::zahl, {QStringLiteral("bester_netto")}},
        {"Höchster Preis netto", A::zahl, {QStringLiteral("hoechster_netto")}},
        {"Spanne", A::zahl, {QStringLiteral("spanne")}},
        {"Eigener VK", A::zahl, {QStringLiteral("eigener_preis")}},
        {"Position", A::zahl, {QStringLiteral("position")}},
        // The sources with a price, not all sources.
        {"Quellen", A::zahl, {QStringLiteral("mit_preis")}},
        {"Menge", A::text, {QStringLiteral("inhalt")}},
    };
    // Translated at each lookup, like the captions the header menu hands in.
    for (const Eintrag& e : tabelle)
        if (t(e.spalte) == name) return Sortspalte{e.art, e.felder};
    return std::nullopt;
}

// The smallest present key stands for the group, in a descending sort too: prices 4.20, none and
// 3.90 give 3.90. A group whose keys are all missing, or one without rows, yields a missing key.
Sortschluessel gruppen_sortschluessel(const std::vector<db::Zeile>& zeilen, const Sortspalte& spalte) {
    Sortschluessel kleinster;
    for (const db::Zeile& zeile : zeilen) {
        Sortschluessel s = spalte(zeile);
        if (fehlt(s)) continue;
        if (fehlt(kleinster) || vergleich(s, kleinster) < 0) kleinster = std::move(s);
    }
    return kleinster;
}

// Returns positions into `eintraege`, which stays untouched, so the caller must use them with that
// same list.
std::vector<std::size_t> listen_folge(const std::vector<db::Gruppe>& eintraege, const std::optional<Sortierung>& sortierung) {
    std::vector<std::size_t> wie_geliefert(eintraege.size());
    for (std::size_t i = 0; i < wie_geliefert.size(); ++i) wie_geliefert[i] = i;
    if (!sortierung) return wie_geliefert;
    try {
        const auto spalte = sortschluessel(sortierung->name);
        if (!spalte) return wie_geliefert;
        std::vector<Sortschluessel> schluessel;
        schluessel.reserve(eintraege.size());
        for (const db::Gruppe& g : eintraege) schluessel.push_back((*spalte)(g));
        return reihenfolge(schluessel, sortierung->ab);
    } catch (const std::exception&) {
        return wie_geliefert;  // the rows as delivered; the sort stays chosen
    }
}

// Sorts whole groups, never tearing one apart. Rows A 5, B 4, A 3 form A with key 3 and B with key
// 4: ascending gives A 5, A 3, B 4, descending B 4, A 5, A 3.
std::vector<db::Zeile> daten_sortieren(std::vector<db::Zeile> daten, const std::optional<Sortierung>& sortierung) {
    if (!sortierung) return daten;
    // Inside the try block rows are only read and copied; they are moved after it, so `daten` is
    // still whole when the catch returns it.
    std::vector<std::size_t> stellen;
    try {
        const auto spalte = sortschluessel(sortierung->name);
        if (!spalte) return daten;
        // Groups in order of their first row, rows inside in incoming order.
        std::vector<std::vector<std::size_t>> gruppen;
        QHash<QString, std::size_t> gruppe_von;
        for (std::size_t i = 0; i < daten.size(); ++i) {
            const QString k = gruppenschluessel(daten[i]);
            const auto it = gruppe_von.constFind(k);
            if (it == gruppe_von.cend()) {
                // The size before the push_back is the index the new group is about to get. An
                // index stays valid when `gruppen` grows, where a pointer to the entry would not.
                gruppe_von.insert(k, gruppen.size());
                gruppen.push_back({i});
            } else {
                gruppen[*it].push_back(i);
            }
        }
        std::vector<Sortschluessel> schluessel;
        schluessel.reserve(gruppen.size());
        for (const auto& gruppe : gruppen) {
            std::vector<db::Zeile> zeilen;  // copies share the row's values
            for (std::size_t i : gruppe) zeilen.push_back(daten[i]);
            schluessel.push_back(gruppen_sortschluessel(zeilen, *spalte));
        }
        for (std::size_t g : reihenfolge(schluessel, sortierung->ab))
            stellen.insert(stellen.end(), gruppen[g].begin(), gruppen[g].end());
    } catch (const std::exception&) {
        return daten;
    }
    // Every row went into exactly one group, so `stellen` names each position once, as umordnen()
    // needs.
    return umordnen(daten, stellen);
}

}  // namespace artikelliste
