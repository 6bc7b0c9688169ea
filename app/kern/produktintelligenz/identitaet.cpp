/*
 * Rates how surely a read product is identified, alone or against a reference article, and turns
 * the rating into display texts. Felder gives one look-up by name over maps, database rows and
 * JSON objects; identitaetsdaten reduces it to six trimmed texts, identitaetsbewertung picks one
 * code from them, and the identitaetsanzeige functions add badge, short text and explanation. The
 * code ties the two constant tables together: BEWERTUNGEN gives level, reason and warning,
 * IDENTITAETSTEXTE the texts.
 */
#include "produktintelligenz/identitaet.h"

#include "basis/text.h"
#include "produktintelligenz/inhalt.h"

#include <QChar>

#include <array>
#include <limits>

namespace produktintelligenz {

namespace {

db::Wert aus_json(const basis::Json& w) {
    switch (w.type()) {
    case basis::Json::value_t::string:
        return QString::fromStdString(w.get<std::string>());
    case basis::Json::value_t::boolean:
        // true reads as the text "True"; false is an empty value like 0.
        return w.get<bool>() ? db::Wert(QStringLiteral("True")) : db::Wert();
    case basis::Json::value_t::number_integer:
        return static_cast<qint64>(w.get<std::int64_t>());
    // nlohmann parses a non-negative whole number as unsigned, so a GTIN written as a number
    // arrives here. Above the qint64 range only double is left, which no longer keeps every digit.
    case basis::Json::value_t::number_unsigned: {
        const auto u = w.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return static_cast<qint64>(u);
        return static_cast<double>(u);
    }
    case basis::Json::value_t::number_float:
        return w.get<double>();
    case basis::Json::value_t::object:
    case basis::Json::value_t::array:
        // An empty list or object counts as no value; otherwise its JSON text would be "[]" or
        // "{}" and pass as a filled field.
        if (w.empty()) return db::Wert();
        return basis::json_qtext(w, basis::JsonStil::python_roh);
    default:
        return db::Wert();
    }
}

// Null and the numbers 0 and 0.0 give an empty text, so that in _datenwert the next field name
// gets its turn. The text "0" is not caught by these tests.
QString wert_als_text(const db::Wert& w) {
    if (db::ist_null(w)) return {};
    if (db::ist_ganz(w) && std::get<qint64>(w) == 0) return {};
    if (db::ist_zahl(w) && std::get<double>(w) == 0.0) return {};
    return db::als_text(w);
}

struct Texte {
    const char16_t* code;
    const char16_t* badge;
    const char16_t* kurz;
    const char16_t* erklaerung;
};

// anzeigetexte relies on finding each code that anzeigecode can return, so a code named there
// needs a row here. The array size has to match the rows: one left unfilled would hold null
// pointers.
constexpr std::array<Texte, 10> IDENTITAETSTEXTE{{
    {u"ean_gleich", u"EAN eindeutig", u"Eindeutig über EAN zugeordnet",
     u"Die gelesene EAN/GTIN stimmt mit dem eigenen Artikel überein."},
    {u"ean", u"EAN vorhanden", u"Eindeutig über EAN erkannt", u"Die Produktseite liefert eine eindeutige EAN/GTIN."},
    {u"hersteller_gleich", u"Hersteller-Nr. eindeutig", u"Eindeutig über Herstellernummer zugeordnet",
     u"Die gelesene Herstellernummer stimmt mit dem eigenen Artikel überein."},
    {u"hersteller", u"Hersteller-Nr. vorhanden", u"Eindeutig über Herstellernummer erkannt",
     u"Die Produktseite liefert eine eindeutige Herstellernummer."},
    {u"haendlernummer", u"Händlernummer", u"Gut über Händlernummer belegt",
     u"Der Händler liefert eine eigene Artikelnummer für dieses Produkt."},
    {u"produktmerkmale", u"Produktmerkmale", u"Plausibel über Produktmerkmale",
     u"Marke, Bezeichnung und Inhalt bilden gemeinsam den Nachweis."},
    {u"text_und_inhalt", u"Schwach belegt", u"Schwach belegt",
     u"Die Zuordnung beruht nur auf Bezeichnung und Inhalt und sollte geprüft werden."},
    {u"offen", u"Zuordnung offen", u"Nicht eindeutig zugeordnet", u"Es wurde keine eindeutige Produktkennung gefunden."},
    {u"ean_konflikt", u"EAN-Konflikt", u"Kennung widerspricht dem Artikel",
     u"Die gelesene EAN/GTIN weicht vom eigenen Artikel ab."},
    {u"hersteller_konflikt", u"Hersteller-Nr.-Konflikt", u"Kennung widerspricht dem Artikel",
     u"Die gelesene Herstellernummer weicht vom eigenen Artikel ab."},
}};

const Texte* texte_von(const QString& code) {
    for (const Texte& t : IDENTITAETSTEXTE)
        if (code == QStringView(t.code)) return &t;
    return nullptr;
}

struct Bewertung {
    const char16_t* code;
    const char16_t* stufe;
    const char16_t* grund;
    bool warnen;
};

// Holds the same ten codes as IDENTITAETSTEXTE. anzeigecode compares the reasons literally to find
// a code again from level and reason; a reason reworded here has to be reworded there too, or a
// rating without a known code is shown as "offen".
constexpr std::array<Bewertung, 10> BEWERTUNGEN{{
    {u"ean_konflikt", u"konflikt", u"EAN/GTIN", true},
    {u"ean_gleich", u"stark", u"EAN/GTIN", false},
    {u"hersteller_konflikt", u"konflikt", u"Herstellernummer", true},
    {u"hersteller_gleich", u"stark", u"Herstellernummer", false},
    {u"ean", u"stark", u"EAN/GTIN", false},
    {u"hersteller", u"stark", u"Herstellernummer", false},
    {u"haendlernummer", u"gut", u"Händler-Artikelnummer", false},
    {u"produktmerkmale", u"plausibel", u"Marke + Bezeichnung + Inhalt", false},
    {u"text_und_inhalt", u"schwach", u"Bezeichnung + Inhalt", true},
    {u"offen", u"offen", u"keine eindeutige Produktkennung", true},
}};

Identitaetsbewertung bewertung_von(QStringView code) {
    for (const Bewertung& b : BEWERTUNGEN)
        if (code == QStringView(b.code))
            return {QString::fromUtf16(b.stufe), QString::fromUtf16(b.grund), QString::fromUtf16(b.code), b.warnen};
    // An unknown code is rated as open. The recursion ends after one step because the table has an
    // "offen" row; without that row it would not end.
    return bewertung_von(u"offen");
}

// The code whose texts a rating shows: its own when the table knows it, else one derived
// from level and reason (an equal-EAN or equal-number match is never derived).
QString anzeigecode(const QString& code, QString stufe, const QString& grund) {
    if (texte_von(code)) return code;
    if (stufe.isEmpty()) stufe = QStringLiteral("offen");
    const bool konflikt = stufe == u"konflikt";
    // The level matters only for the two reasons that can be in conflict: "konflikt" with
    // "Herstellernummer" gives "hersteller_konflikt", while "stark" or an empty level with the
    // same reason gives "hersteller".
    if (grund == u"EAN/GTIN") return konflikt ? QStringLiteral("ean_konflikt") : QStringLiteral("ean");
    if (grund == u"Herstellernummer")
        return konflikt ? QStringLiteral("hersteller_konflikt") : QStringLiteral("hersteller");
    if (grund == u"Händler-Artikelnummer") return QStringLiteral("haendlernummer");
    if (grund == u"Marke + Bezeichnung + Inhalt") return QStringLiteral("produktmerkmale");
    if (grund == u"Bezeichnung + Inhalt") return QStringLiteral("text_und_inhalt");
    return QStringLiteral("offen");
}

struct Anzeigetexte {
    QString badge, kurz, erklaerung;
};

// Translated in the order badge, short text, explanation.
Anzeigetexte anzeigetexte(const QString& code, const Uebersetzen& uebersetzen) {
    // The code has to come from anzeigecode, whose results all have a row in IDENTITAETSTEXTE; the
    // pointer is used without a test.
    const Texte* t = texte_von(code);
    const auto tr = [&](const char16_t* text) {
        const QString s = QString::fromUtf16(text);
        return uebersetzen ? uebersetzen(s) : s;
    };
    Anzeigetexte a;
    a.badge = tr(t->badge);
    a.kurz = tr(t->kurz);
    a.erklaerung = tr(t->erklaerung);
    return a;
}

QString json_feldtext(const basis::Json& objekt, const char* name) {
    const auto it = objekt.find(name);
    return it == objekt.end() ? QString() : wert_als_text(aus_json(*it));
}

}  // namespace

// The map is moved into the lambda, so the reader stays usable after the caller's data is gone.
// nullopt stands for an unknown name, an empty text for a name without content.
Felder::Felder(std::map<QString, QString> werte)
    : leser_([werte = std::move(werte)](const QString& name) -> std::optional<db::Wert> {
          const auto it = werte.find(name);
          if (it == werte.end()) return std::nullopt;
          return db::Wert(it->second);
      }) {}

Felder::Felder(std::map<QString, db::Wert> werte)
    : leser_([werte = std::move(werte)](const QString& name) -> std::optional<db::Wert> {
          const auto it = werte.find(name);
          if (it == werte.end()) return std::nullopt;
          return it->second;
      }) {}

Felder::Felder(db::Zeile zeile)
    : leser_([zeile = std::move(zeile)](const QString& name) -> std::optional<db::Wert> {
          // Field names match exactly; the row's own look-up ignores ASCII case.
          const int stelle = static_cast<int>(zeile.spalten().indexOf(name));
          if (stelle < 0) return std::nullopt;
          return zeile[stelle];
      }) {}

Felder::Felder(basis::Json objekt) {
    // Anything but an object leaves leser_ empty, and lesen then reports each name as missing.
    if (!objekt.is_object()) return;
    leser_ = [objekt = std::move(objekt)](const QString& name) -> std::optional<db::Wert> {
        const auto it = objekt.find(name.toStdString());
        if (it == objekt.end()) return std::nullopt;
        return aus_json(*it);
    };
}

// Lets already reduced data pass as a field source. The keys are the first names identitaetsdaten
// looks for, so reading them back gives the same six values, trimmed.
Felder::Felder(const Identitaetsdaten& daten)
    : Felder(std::map<QString, QString>{{QStringLiteral("ean"), daten.ean},
                                        {QStringLiteral("hersteller_nr"), daten.hersteller_nr},
                                        {QStringLiteral("haendler_nr"), daten.haendler_nr},
                                        {QStringLiteral("marke"), daten.marke},
                                        {QStringLiteral("inhalt"), daten.inhalt},
                                        {QStringLiteral("bezeichnung"), daten.bezeichnung}}) {}

std::optional<db::Wert> Felder::lesen(const QString& name) const {
    if (!leser_) return std::nullopt;
    return leser_(name);
}

QString feldtext(const Felder& daten, const QString& name) {
    const std::optional<db::Wert> w = daten.lesen(name);
    return w ? wert_als_text(*w) : QString();
}

// The order of the names is a precedence: the first one with text left after trimming wins. With
// "ean" blank or the number 0 and "GTIN" set to "12345678", the GTIN is returned.
QString _datenwert(const Felder& daten, std::initializer_list<QStringView> namen) {
    for (const QStringView name : namen) {
        // The name's characters outlive the call: no copy of them.
        const QString text = basis::trimmen(feldtext(daten, QString::fromRawData(name.data(), name.size())));
        if (!text.isEmpty()) return text;
    }
    return {};
}

Identitaetsdaten identitaetsdaten(const Felder& daten) {
    Identitaetsdaten d;
    d.ean = _datenwert(daten, {u"ean", u"EAN", u"GTIN", u"gtin"});
    d.hersteller_nr = _datenwert(daten, {u"hersteller_nr", u"Herstellernummer", u"Artikelnummer des Herstellers"});
    d.haendler_nr = _datenwert(
        daten, {u"haendler_nr", u"artikelnummer", u"Artikelnummer des Händlers", u"Händler-Art.-Nr.", u"SKU"});
    d.marke = _datenwert(daten, {u"marke", u"Marke", u"Brand"});
    d.inhalt = _datenwert(daten, {u"inhalt", u"Inhalt / Gewicht", u"Inhalt / Einheit"});
    d.bezeichnung = _datenwert(daten, {u"bezeichnung", u"titel", u"Bezeichnung beim Händler"});
    return d;
}

// Drops everything but decimal digits, so "4006-381 33" becomes "400638133". Digits of other
// scripts are kept and not converted to 0 to 9.
QString ean_ziffern(const QString& ean) {
    QString ziffern;
    ziffern.reserve(ean.size());
    for (const char32_t c : basis::codepunkte(ean)) {
        if (QChar::category(c) != QChar::Number_DecimalDigit) continue;
        if (QChar::requiresSurrogates(c))
            ziffern += QString::fromUcs4(&c, 1);
        else
            ziffern += QChar(char16_t(c));
    }
    return ziffern;
}

// Case and the width of the gaps between words stop mattering, while the words and their order
// still do. Both sides must go through this before they are compared.
QString kennung_normalisieren(const QString& kennung) {
    return basis::woerter_teilen(basis::falten(kennung)).join(QLatin1Char(' '));
}

// Two texts without any digit are equal here, both being reduced to nothing; identitaetsbewertung
// therefore calls it only when both sides have digits.
bool ean_gleich(const QString& a, const QString& b) {
    // The digits as they stand: a GTIN-14 with a leading zero is another text than the
    // EAN-13 without it, and no check digit is evaluated.
    return ean_ziffern(a) == ean_ziffern(b);
}

Identitaetsbewertung identitaetsbewertung(const Felder& daten, const std::optional<Felder>& referenz) {
    return identitaetsbewertung(identitaetsdaten(daten),
                                referenz ? std::optional<Identitaetsdaten>(identitaetsdaten(*referenz)) : std::nullopt);
}

// The tests run from the strongest evidence to the weakest, and the first hit decides. An absent
// reference is treated like one with empty fields.
Identitaetsbewertung identitaetsbewertung(const Identitaetsdaten& eigen, const std::optional<Identitaetsdaten>& referenz) {
    const Identitaetsdaten ref = referenz.value_or(Identitaetsdaten{});
    const QString ean = ean_ziffern(eigen.ean);
    const QString ref_ean = ean_ziffern(ref.ean);
    const QString nummer = kennung_normalisieren(eigen.hersteller_nr);
    const QString ref_nummer = kennung_normalisieren(ref.hersteller_nr);

    // A comparison needs the code on both sides. Differing EANs end in a conflict even when the
    // manufacturer numbers agree; when one side has no EAN, the numbers are compared although the
    // other side has one.
    if (!ean.isEmpty() && !ref_ean.isEmpty())
        return bewertung_von(ean_gleich(ean, ref_ean) ? u"ean_gleich" : u"ean_konflikt");
    if (!nummer.isEmpty() && !ref_nummer.isEmpty())
        return bewertung_von(nummer == ref_nummer ? u"hersteller_gleich" : u"hersteller_konflikt");
    // From here on no kind of code exists on both sides, so only what the article brings itself
    // counts.
    if (!ean.isEmpty()) return bewertung_von(u"ean");
    if (!nummer.isEmpty()) return bewertung_von(u"hersteller");
    // Values are expected trimmed, as identitaetsdaten delivers them; a text of blanks would count
    // as a dealer number.
    if (!eigen.haendler_nr.isEmpty()) return bewertung_von(u"haendlernummer");
    // The content counts only when inhalt_normalisieren yields a key for it; without one even
    // brand and name together end in "offen".
    const bool inhalt = inhalt_normalisieren(eigen.inhalt).schluessel().has_value();
    if (!eigen.marke.isEmpty() && !eigen.bezeichnung.isEmpty() && inhalt) return bewertung_von(u"produktmerkmale");
    if (!eigen.bezeichnung.isEmpty() && inhalt) return bewertung_von(u"text_und_inhalt");
    return bewertung_von(u"offen");
}

Identitaetsanzeige identitaetsanzeige_aus_bewertung(const Identitaetsbewertung& bewertung,
                                                    const Uebersetzen& uebersetzen) {
    Identitaetsanzeige a;
    a.stufe = bewertung.stufe;
    a.grund = bewertung.grund;
    a.warnen = bewertung.warnen;
    a.code = anzeigecode(bewertung.code, bewertung.stufe, bewertung.grund);
    Anzeigetexte t = anzeigetexte(a.code, uebersetzen);
    a.badge = std::move(t.badge);
    a.kurz = std::move(t.kurz);
    a.erklaerung = std::move(t.erklaerung);
    return a;
}

basis::Json identitaetsanzeige_aus_bewertung(const basis::Json& bewertung, const Uebersetzen& uebersetzen) {
    // Works on a copy: other keys, among them stufe and grund, stay as they were, and the four
    // display keys are added or overwritten. Anything but an object starts from an empty one and
    // ends as "offen".
    basis::Json kopie = bewertung.is_object() ? bewertung : basis::Json::object();
    const QString code = anzeigecode(json_feldtext(kopie, "code"), json_feldtext(kopie, "stufe"),
                                     json_feldtext(kopie, "grund"));
    const Anzeigetexte t = anzeigetexte(code, uebersetzen);
    kopie["code"] = code.toStdString();
    kopie["badge"] = t.badge.toStdString();
    kopie["kurz"] = t.kurz.toStdString();
    kopie["erklaerung"] = t.erklaerung.toStdString();
    return kopie;
}

Identitaetsanzeige identitaetsanzeige(const Felder& daten, const std::optional<Felder>& referenz,
                                      const Uebersetzen& uebersetzen) {
    return identitaetsanzeige_aus_bewertung(identitaetsbewertung(daten, referenz), uebersetzen);
}

std::pair<QString, QString> identitaetsnachweis(const Felder& daten) {
    Identitaetsbewertung b = identitaetsbewertung(daten);
    return {std::move(b.stufe), std::move(b.grund)};
}

// Rebuilds the display from a reason alone: " Bezeichnung + Inhalt " is trimmed, leads to
// "text_und_inhalt" and from there to the level "schwach" with a warning. An unknown or empty
// reason gives "offen".
Identitaetsanzeige identitaetsanzeige_aus_nachweis(const QString& grund, const Uebersetzen& uebersetzen) {
    // Without a reference no conflict and no match: the reason alone names the code.
    return identitaetsanzeige_aus_bewertung(bewertung_von(anzeigecode(QString(), QString(), basis::trimmen(grund))),
                                            uebersetzen);
}

}  // namespace produktintelligenz
