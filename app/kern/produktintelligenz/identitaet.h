#pragma once
// How well the product identity a retailer page shows is backed by evidence, whether it
// contradicts the own article, and the badge and texts the screens show for a rating.
// Pure functions over their arguments and one constant text table.

#include "basis/json.h"
#include "db/wert.h"
#include "db/zeile.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>

namespace produktintelligenz {

struct Identitaetsdaten;

// A source of field values read by exact field name: a map of texts or of stored values,
// a stored row, a JSON object (page data) or identity values. A name the source lacks
// reads as absent; a default-made source is empty. The source keeps its own copy, so it
// may outlive what it was made from.
class Felder {
public:
    Felder() = default;
    Felder(std::map<QString, QString> werte);
    Felder(std::map<QString, db::Wert> werte);
    Felder(db::Zeile zeile);
    // Anything but an object is an empty source.
    Felder(basis::Json objekt);
    Felder(const Identitaetsdaten& daten);

    // The value under `name`; nullopt when the source has no such field.
    std::optional<db::Wert> lesen(const QString& name) const;

private:
    std::function<std::optional<db::Wert>(const QString&)> leser_;
};

// A field value as text: no value, an empty text and a zero number give the empty text,
// a number its decimal form (5, 2.5, 5.0). Not trimmed.
QString feldtext(const Felder& daten, const QString& name);

// The trimmed text of the first of `namen` whose value is not empty, else the empty text.
QString _datenwert(const Felder& daten, std::initializer_list<QStringView> namen);

// The six identity values, each trimmed and empty when no field name gave one.
struct Identitaetsdaten {
    QString ean;
    QString hersteller_nr;
    QString haendler_nr;
    QString marke;
    QString inhalt;
    QString bezeichnung;

    bool operator==(const Identitaetsdaten&) const = default;
};

Identitaetsdaten identitaetsdaten(const Felder& daten = {});

// One of the ten ratings; the caller owns the copy and may change it.
struct Identitaetsbewertung {
    QString stufe;  // konflikt, stark, gut, plausibel, schwach, offen
    QString grund;  // the evidence in words, e.g. "EAN/GTIN"
    QString code;   // key of the display texts
    bool warnen = false;

    bool operator==(const Identitaetsbewertung&) const = default;
};

// Rates `daten`; with a reference (the own article, even an empty one) its EAN and maker's
// number decide conflicts and matches. EANs that differ only by leading zeros are one number.
Identitaetsbewertung identitaetsbewertung(const Felder& daten, const std::optional<Felder>& referenz = std::nullopt);
// The same over identity values read already.
Identitaetsbewertung identitaetsbewertung(const Identitaetsdaten& eigen, const std::optional<Identitaetsdaten>& referenz);

// The interface language's translation; an empty function leaves the texts as they are.
using Uebersetzen = std::function<QString(const QString&)>;

// A rating with the texts of its code, translated.
struct Identitaetsanzeige {
    QString stufe;
    QString grund;
    QString code;  // the code the texts belong to (derived when the rating's was unknown)
    bool warnen = false;
    QString badge;
    QString kurz;
    QString erklaerung;

    bool operator==(const Identitaetsanzeige&) const = default;
};

Identitaetsanzeige identitaetsanzeige_aus_bewertung(const Identitaetsbewertung& bewertung,
                                                    const Uebersetzen& uebersetzen = {});

// The same for a stored rating (a JSON object, possibly incomplete or of an older form;
// null or a non-object count as an empty object): a copy of it with "code", "badge",
// "kurz" and "erklaerung" set. The argument is never changed.
basis::Json identitaetsanzeige_aus_bewertung(const basis::Json& bewertung, const Uebersetzen& uebersetzen = {});

Identitaetsanzeige identitaetsanzeige(const Felder& daten, const std::optional<Felder>& referenz = std::nullopt,
                                      const Uebersetzen& uebersetzen = {});

// Level and reason of the rating without a reference.
std::pair<QString, QString> identitaetsnachweis(const Felder& daten);
// The rating and texts a stored reason of identitaetsnachweis stands for (trimmed; an empty
// or unknown reason is the open rating).
Identitaetsanzeige identitaetsanzeige_aus_nachweis(const QString& grund, const Uebersetzen& uebersetzen = {});

// Shared with the product change: digits only (Unicode decimal digits count), and the
// folded maker's number with white-space runs made one blank.
QString ean_ziffern(const QString& ean);
QString kennung_normalisieren(const QString& kennung);
// Two EANs name the same number: their digits are the same, leading zeros included.
bool ean_gleich(const QString& a, const QString& b);

}  // namespace produktintelligenz
