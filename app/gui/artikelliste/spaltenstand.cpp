/*
 * Loads, upgrades and stores the column layout of each view, a JSON object kept as text in one
 * database setting per view. The store holds German captions and the callers work with those of
 * the interface language: loading turns each known spelling into German and then into the display
 * language, and saving turns it back. Between the two, a loaded layout passes the version steps in
 * ascending order and then the repairs, and it is written back at once if a caption, a step or
 * certain repairs changed it. Widths and order are saved by loading the whole layout, changing one
 * member and storing it again, so the other members survive. The layout itself is not cached; only
 * the caption map is.
 */
#include "artikelliste/spaltenstand.h"

#include "basis/zahlen.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "tabellen/zoomtabelle.h"
#include "vokabular/vokabular.h"

#include <QHash>
#include <QHeaderView>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace artikelliste {

using basis::Json;

namespace {

using Texte = std::vector<std::string>;

std::string u8(const QString& text) { return text.toStdString(); }

// The version steps work on a layout that already carries display captions, so the German names
// they mention have to be translated before they are compared or added.
Texte uebersetzt(std::initializer_list<const char*> texte) {
    Texte ergebnis;
    for (const char* text : texte) ergebnis.push_back(u8(sprache::t(text)));
    return ergebnis;
}

Texte als_texte(const QStringList& liste) {
    Texte ergebnis;
    for (const QString& text : liste) ergebnis.push_back(u8(text));
    return ergebnis;
}

Json als_liste(const QStringList& liste) {
    Json ergebnis = Json::array();
    for (const QString& text : liste) ergebnis.push_back(u8(text));
    return ergebnis;
}

// Anything but an array contains nothing, and entries that are not strings match no caption, so a
// hand-edited layout cannot make this throw.
bool enthaelt(const Json& liste, const std::string& text) {
    if (!liste.is_array()) return false;
    return std::any_of(liste.begin(), liste.end(), [&](const Json& e) { return ist_text(e, text); });
}

// The presence test must come first: the const operator[] may not be asked for a key that is
// missing.
bool hat_liste(const Json& zustand, const char* name) {
    return zustand.contains(name) && zustand[name].is_array();
}

// Appends each caption to the hidden list unless the list or the stored order already names
// it. A caption the user placed in the order was visible to them: it stays visible.
void hinzufuegen(Json& zustand, const Texte& namen) {
    Json versteckt = hat_liste(zustand, "versteckt") ? zustand["versteckt"] : Json::array();
    Json reihenfolge = Json::array();
    if (zustand.contains("reihenfolge") && basis::json_wahr(zustand["reihenfolge"])) {
        reihenfolge = zustand["reihenfolge"];
    }
    // If the order names "Netto" and nothing is hidden, adding "Netto" and "Brutto" hides only
    // "Brutto". As captions already hidden are skipped too, a repeated run adds nothing.
    for (const std::string& name : namen) {
        if (!enthaelt(versteckt, name) && !enthaelt(reihenfolge, name)) versteckt.push_back(name);
    }
    zustand["versteckt"] = std::move(versteckt);
}

// Takes the captions out of the order, the hidden list and the widths. Lists that are missing or
// of the wrong type are passed over, and entries that are not strings stay.
void entfernen(Json& zustand, const Texte& namen) {
    auto weg = [&](const Json& e) {
        return std::any_of(namen.begin(), namen.end(), [&](const std::string& n) { return ist_text(e, n); });
    };
    for (const char* glied : {"reihenfolge", "versteckt"}) {
        if (!hat_liste(zustand, glied)) continue;
        Json behalten = Json::array();
        for (const Json& e : zustand[glied]) {
            if (!weg(e)) behalten.push_back(e);
        }
        zustand[glied] = std::move(behalten);
    }
    if (zustand.contains("breiten") && zustand["breiten"].is_object()) {
        for (const std::string& name : namen) zustand["breiten"].erase(name);
    }
}

// Older versions said "Shop" where the interface now says "Händler"; those stored names
// never went through the translation.
void umbenennen(Json& zustand) {
    const std::vector<std::pair<std::string, std::string>> namen = {
        {"Shop", u8(sprache::t("Händler"))},
        {"Shop-Art.-Nr.", u8(sprache::t("Händler-Art.-Nr."))},
        {"Günstigster Shop", u8(sprache::t("Günstigster Händler"))},
    };
    // Only whole captions match, so the pair for "Shop" leaves "Shop-Art.-Nr." to its own pair;
    // any other caption comes back unchanged.
    auto neu = [&](const std::string& alt) {
        for (const auto& [von, nach] : namen) {
            if (alt == von) return nach;
        }
        return alt;
    };
    for (const char* glied : {"reihenfolge", "versteckt"}) {
        if (!hat_liste(zustand, glied)) continue;
        for (Json& e : zustand[glied]) {
            if (e.is_string()) e = neu(e.get_ref<const std::string&>());
        }
    }
    if (zustand.contains("breiten") && zustand["breiten"].is_object()) {
        // A key that lands on an existing name keeps that name's place and takes the later value.
        Json neu_breiten = Json::object();
        for (const auto& [schluessel, wert] : zustand["breiten"].items()) neu_breiten[neu(schluessel)] = wert;
        zustand["breiten"] = std::move(neu_breiten);
    }
}

// Compares as sets: order and repetition do not count, so B, A, A equals A, B. One entry that is
// not a string makes the answer false. `liste` has to be an array, which the caller checks.
bool gleiche_menge(const Json& liste, const QStringList& namen) {
    std::set<std::string> gespeichert;
    for (const Json& e : liste) {
        if (!e.is_string()) return false;
        gespeichert.insert(e.get<std::string>());
    }
    const Texte t = als_texte(namen);
    return gespeichert == std::set<std::string>(t.begin(), t.end());
}

// Position and length must both agree, so a single moved column already makes the order differ.
bool gleiche_folge(const Json& liste, const QStringList& namen) {
    if (!liste.is_array() || liste.size() != static_cast<size_t>(namen.size())) return false;
    for (qsizetype i = 0; i < namen.size(); ++i) {
        if (!ist_text(liste[static_cast<size_t>(i)], u8(namen[i]))) return false;
    }
    return true;
}

void version_setzen(Json& zustand, int version) { zustand["aufbau_version"] = version; }

// Every spelling a stored layout may use for a caption, mapped to the German one: the German
// captions of both views (and the ones earlier layouts knew), then their spelling in each
// other interface language. Earlier versions stored the captions of the language they ran
// in, so a layout written in English must still be found by the German interface.
const QHash<QString, QString>& deutsche_namen() {
    // Built once, on first use. It depends on fixed language codes and not on the current
    // interface language, so it remains valid whichever language is shown.
    static const QHash<QString, QString> karte = [] {
        QStringList deutsch = vokabular::SPALTEN_DEUTSCH() + vokabular::GRUPPEN_SPALTEN_DEUTSCH();
        for (const char* alt : {"Staffel-VK", "Staffelmenge", "Regulärer Preis Staffelquelle", "Staffelvorteil"})
            deutsch << sprache::t_in(u"de", QString::fromUtf8(alt));
        QHash<QString, QString> namen;
        // The German captions go in first, each mapped to itself. That keeps foreign spellings
        // from displacing them, and zur_anzeige recognises a German caption by this very mapping.
        // The empty caption of the check column is left out and thus passes every conversion
        // unchanged.
        for (const QString& name : deutsch)
            if (!name.isEmpty()) namen.insert(name, name);
        for (const sprache::Sprache& sprache : sprache::SPRACHEN) {
            if (sprache.code == u"de") continue;
            for (const QString& name : deutsch) {
                const QString fremd = sprache::t_in(sprache.code, name);
                // A German caption keeps its meaning when another language spells a different
                // column the same way.
                if (!fremd.isEmpty() && !namen.contains(fremd)) namen.insert(fremd, name);
            }
        }
        return namen;
    }();
    return karte;
}

// A caption the map does not know is returned as it is, so converting a layout does not lose it.
std::string auf_deutsch(const std::string& name) {
    const auto it = deutsche_namen().constFind(QString::fromStdString(name));
    return it == deutsche_namen().constEnd() ? name : u8(it.value());
}

// Translates only names that are themselves German captions; a foreign spelling or an unknown name
// is returned unchanged. Layouts therefore have to go through auf_deutsch first.
std::string zur_anzeige(const std::string& name) {
    const QString text = QString::fromStdString(name);
    const auto it = deutsche_namen().constFind(text);
    if (it == deutsche_namen().constEnd() || it.value() != text) return name;
    return u8(sprache::t(text));
}

// Rewrites every caption of a layout (the three lists and the width keys) through `neu`;
// entries of other types stay. Returns whether any caption changed.
template <typename Umschreibung>
bool namen_umschreiben(Json& zustand, Umschreibung neu) {
    if (!zustand.is_object()) return false;
    bool geaendert = false;
    for (const char* glied : {"versteckt", "reihenfolge", "fixiert"}) {
        if (!hat_liste(zustand, glied)) continue;
        for (Json& e : zustand[glied]) {
            if (!e.is_string()) continue;
            // The new name is a string of its own, because the reference passed in points into
            // `e`, which is overwritten below.
            std::string name = neu(e.get_ref<const std::string&>());
            if (name == e.get_ref<const std::string&>()) continue;
            e = std::move(name);
            geaendert = true;
        }
    }
    if (zustand.contains("breiten") && zustand["breiten"].is_object()) {
        // A key that lands on an existing name keeps that name's place and takes the later value.
        Json neu_breiten = Json::object();
        // Keys cannot be renamed in place, so the object is rebuilt from the old one even if no
        // key changes; only a differing name sets the result to true.
        for (const auto& [schluessel, wert] : zustand["breiten"].items()) {
            std::string name = neu(schluessel);
            if (name != schluessel) geaendert = true;
            neu_breiten[name] = wert;
        }
        zustand["breiten"] = std::move(neu_breiten);
    }
    return geaendert;
}

// A layout as it is stored: every caption in its German spelling, so both interface
// languages share one layout.
Json ablageform(Json zustand) {
    namen_umschreiben(zustand, auf_deutsch);
    return zustand;
}

}  // namespace

// The type test guards get_ref, which throws for a value that is not a string.
bool ist_text(const Json& wert, const std::string& text) {
    return wert.is_string() && wert.get_ref<const std::string&>() == text;
}

// Any view name other than "gruppe" means the one-row-per-source view; ansicht_spalten and
// spalten_standard decide the same way, so key and captions fit together.
QString spalten_schluessel(const QString& ansicht) {
    return ansicht == QLatin1String("gruppe") ? QStringLiteral("spalten_gruppe") : QStringLiteral("spalten_einzeln");
}

const QStringList& ansicht_spalten(const QString& ansicht) {
    return ansicht == QLatin1String("gruppe") ? vokabular::GRUPPEN_SPALTEN() : vokabular::SPALTEN();
}

Json spalten_standard(const QString& ansicht) {
    const QStringList& leise =
        ansicht == QLatin1String("gruppe") ? vokabular::LEISE_GRUPPEN_SPALTEN() : vokabular::LEISE_SPALTEN();
    Json zustand = Json::object();
    // Without this stamp the next load would read version 0 and send the fresh layout through all
    // the upgrade steps. No order is stored here, which leaves the columns in their set order.
    zustand["aufbau_version"] = SPALTEN_AUFBAU_VERSION;
    zustand["versteckt"] = als_liste(leise);
    zustand["breiten"] = Json::object();
    zustand["fixiert"] = Json::array();
    return zustand;
}

// Never fails: a missing or unreadable version counts as 0, which makes all the upgrade steps run.
long long aufbau_version_lesen(const Json& zustand) {
    if (!zustand.is_object() || !zustand.contains("aufbau_version")) return 0;
    const Json& wert = zustand["aufbau_version"];
    if (wert.is_boolean()) return wert.get<bool>() ? 1 : 0;
    if (wert.is_number_integer()) {
        // Unsigned values also count as integers here. Without the clamp, 18446744073709551615
        // would turn into -1 and look like a very old layout.
        if (wert.is_number_unsigned() && wert.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
            return std::numeric_limits<long long>::max();
        }
        return wert.get<long long>();
    }
    if (wert.is_number_float()) {
        // Fractions are cut off towards zero: 8.9 reads as 8, so the step to 9 still runs.
        // Not-a-number and out-of-range values must be caught before the cast, which is undefined
        // for them; infinity ends up in the clamps.
        const double x = std::trunc(wert.get<double>());
        if (std::isnan(x)) return 0;
        // Only the comparison with the layout versions matters: far-off values are clamped.
        if (x >= 1e18) return std::numeric_limits<long long>::max();
        if (x <= -1e18) return std::numeric_limits<long long>::min();
        return static_cast<long long>(x);
    }
    if (wert.is_string()) {
        const QString text = QString::fromStdString(wert.get<std::string>()).trimmed();
        if (const auto zahl = basis::ganzzahl_lesen(text)) return *zahl;
        // A run of digits too long for 64 bits is still a whole number, far beyond any version.
        static const QRegularExpression ziffern(QStringLiteral("^[+-]?[0-9]+$"));
        if (ziffern.match(text).hasMatch()) {
            return text.startsWith(u'-') ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
        }
    }
    return 0;
}

// Expects display captions and returns whether the layout should be written back. The version is
// read once, before the steps, and each step compares with that value: a layout at 6 takes the
// steps to 7, 8 and 9, one at 9 takes none. The steps must stay in ascending order, since later
// ones undo earlier ones. Anything but an object becomes an empty layout at version 0.
bool spalten_zustand_aufbereiten(Json& zustand, const QString& ansicht) {
    if (!zustand.is_object()) zustand = Json::object();
    const bool gruppe = ansicht == QLatin1String("gruppe");
    const long long version = aufbau_version_lesen(zustand);
    bool geaendert = false;

    if (version < 2) {
        if (gruppe) {
            // Only an order exactly equal to the old default is dropped, so that the current set
            // order applies; an order the user changed in any way is kept. The hidden list below
            // is treated likewise, but compared as a set.
            if (zustand.contains("reihenfolge") && gleiche_folge(zustand["reihenfolge"], vokabular::ALTE_GRUPPEN_REIHENFOLGE())) {
                zustand.erase("reihenfolge");
            }
            if (hat_liste(zustand, "versteckt") && gleiche_menge(zustand["versteckt"], vokabular::ALTE_LEISE_GRUPPEN_SPALTEN())) {
                zustand["versteckt"] = als_liste(vokabular::LEISE_GRUPPEN_SPALTEN());
            }
        }
        version_setzen(zustand, 2);
        geaendert = true;
    }
    if (version < 3) {
        umbenennen(zustand);
        version_setzen(zustand, 3);
        geaendert = true;
    }
    if (version < 4) {
        hinzufuegen(zustand, uebersetzt({"Netto", "Brutto", "Menge", "Bester Preis netto", "Höchster Preis netto"}));
        version_setzen(zustand, 4);
        geaendert = true;
    }
    if (version < 5) {
        hinzufuegen(zustand, uebersetzt({"Staffel-VK"}));
        version_setzen(zustand, 5);
        geaendert = true;
    }
    if (version < 6) {
        hinzufuegen(zustand, uebersetzt({"Staffelmenge"}));
        version_setzen(zustand, 6);
        geaendert = true;
    }
    if (version < 7) {
        // Takes back what the steps to 5 and 6 add. A layout coming from version 4 gets both
        // captions hidden and loses them again in the same run, together with any place in the
        // order and any width.
        entfernen(zustand, uebersetzt({"Staffel-VK", "Staffelmenge"}));
        version_setzen(zustand, 7);
        geaendert = true;
    }
    if (version < 8) {
        // The one-row-per-source view gets no new captions here but is stamped all the same, so
        // both views count the same versions.
        if (gruppe) hinzufuegen(zustand, uebersetzt({"Regulärer Preis Staffelquelle", "Staffelvorteil"}));
        version_setzen(zustand, 8);
        geaendert = true;
    }
    if (version < 9) {
        entfernen(zustand, uebersetzt({"Regulärer Preis Staffelquelle", "Staffelvorteil"}));
        version_setzen(zustand, 9);
        geaendert = true;
    }

    // Repairs only: a wrong-typed member reaches the store at the next save, not now.
    if (!zustand.contains("breiten") || !zustand["breiten"].is_object()) zustand["breiten"] = Json::object();
    if (!hat_liste(zustand, "versteckt")) zustand["versteckt"] = Json::array();
    if (!hat_liste(zustand, "fixiert")) zustand["fixiert"] = Json::array();

    // Taken only now that the member is sure to exist as an array. The code below replaces its
    // content but adds no member to the layout, so the reference stays valid.
    Json& versteckt = zustand["versteckt"];
    // The check column can never be hidden.
    if (enthaelt(versteckt, "")) {
        Json behalten = Json::array();
        for (const Json& e : versteckt) {
            if (!ist_text(e, "")) behalten.push_back(e);
        }
        versteckt = std::move(behalten);
        geaendert = true;
    }
    // A table with every named column hidden would show nothing but check boxes.
    QStringList benannt;
    for (const QString& name : ansicht_spalten(ansicht)) {
        if (!name.isEmpty()) benannt << name;
    }
    // The emptiness test is needed because all_of is true for an empty range, and first() below
    // requires an element.
    const bool alle_versteckt = !benannt.isEmpty() && std::all_of(benannt.begin(), benannt.end(), [&](const QString& n) {
        return enthaelt(versteckt, u8(n));
    });
    if (alle_versteckt) {
        // One column is brought back: "Bezeichnung" if this view has it, otherwise the first named
        // one. The rest stay hidden.
        const QString bezeichnung = sprache::t("Bezeichnung");
        const std::string zeigen = u8(benannt.contains(bezeichnung) ? bezeichnung : benannt.first());
        Json behalten = Json::array();
        for (const Json& e : versteckt) {
            if (!ist_text(e, zeigen)) behalten.push_back(e);
        }
        versteckt = std::move(behalten);
        geaendert = true;
    }
    return geaendert;
}

// Reading may also write: a default, upgraded or re-spelled layout goes into the store at once.
// The result carries display captions.
Json spalten_zustand(db::Datenbank& db, const QString& ansicht) {
    const QString schluessel = spalten_schluessel(ansicht);
    const QString text = db.einstellung(schluessel, QString());
    Json zustand;
    // Remains true when nothing is stored yet, so the default layout is saved on the first read.
    bool geaendert = true;
    if (text.isEmpty()) {
        zustand = spalten_standard(ansicht);
    } else {
        const QByteArray bytes = text.toUtf8();
        // The view points into `bytes`, which must live until parsing is done. Text that cannot be
        // parsed becomes an empty object, which runs through all the steps and replaces the stored
        // text.
        zustand = basis::json_versuchen(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))
                      .value_or(Json::object());
        // A layout stored with another language's captions is stored again in German.
        const bool umbenannt = namen_umschreiben(zustand, auf_deutsch);
        // The result is ignored on purpose: in a non-German interface this pass changes captions
        // on each load, which is no reason to write.
        namen_umschreiben(zustand, zur_anzeige);
        // The upgrade has to stand on the left of the ||; on the right it would be skipped
        // whenever a caption had been re-spelled.
        geaendert = spalten_zustand_aufbereiten(zustand, ansicht) || umbenannt;
    }
    if (geaendert) db.einstellung_setzen(schluessel, basis::json_qtext(ablageform(zustand), basis::JsonStil::kompakt));
    return zustand;
}

// Replaces the whole stored layout, so `daten` must be complete: callers load it, change a member
// and hand it back, with display captions.
void spalten_zustand_sichern(db::Datenbank& db, const QString& ansicht, const Json& daten) {
    db.einstellung_setzen(spalten_schluessel(ansicht), basis::json_qtext(ablageform(daten), basis::JsonStil::python_roh));
}

void breiten_sichern(db::Datenbank& db, const QString& ansicht, const tabellen::ZoomTabelle& tabelle) {
    const QStringList& spalten = ansicht_spalten(ansicht);
    // With a different number of columns the table does not match this view, and the indices would
    // assign widths to the wrong captions.
    if (tabelle.columnCount() != spalten.size()) return;
    Json zustand = spalten_zustand(db, ansicht);
    Json& breiten = zustand["breiten"];
    for (int i = 0; i < spalten.size(); ++i) {
        // A hidden column reads as width 0; skipping it keeps the width stored earlier for when it
        // is shown again.
        if (tabelle.isColumnHidden(i)) continue;
        const int breite = tabelle.columnWidth(i);
        // Stored without the zoom, so a later zoom change does not distort it. The check column is
        // saved too, under the empty caption: _spalten_einrichten spares itself measuring the
        // contents only if every caption has a width.
        if (breite > 0) breiten[u8(spalten[i])] = tabelle.basisbreite_aus_anzeige(breite);
    }
    spalten_zustand_sichern(db, ansicht, zustand);
}

void reihenfolge_sichern(db::Datenbank& db, const QString& ansicht, const QHeaderView& kopf) {
    const QStringList& spalten = ansicht_spalten(ansicht);
    if (kopf.count() != spalten.size()) return;
    Json reihenfolge = Json::array();
    // Walks the columns from left to right as shown: with A and B in the set and B dragged before
    // A, B is stored first. Hidden columns are included and so keep their place.
    for (int v = 0; v < kopf.count(); ++v) {
        const int logisch = kopf.logicalIndex(v);
        reihenfolge.push_back(u8(logisch >= 0 && logisch < spalten.size() ? spalten[logisch] : QString()));
    }
    Json zustand = spalten_zustand(db, ansicht);
    zustand["reihenfolge"] = std::move(reihenfolge);
    spalten_zustand_sichern(db, ansicht, zustand);
}

}  // namespace artikelliste
