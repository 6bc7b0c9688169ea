#pragma once
// The article store as the export files write it: one flat table with a header row and one
// row per source (master data, own price and own tiers, change figures, every page field,
// the retailer's tiers, price bases, retailer, profile, status, last check, address), and
// the reads it is made of, which the files of one export share: each file reads the sources,
// their fields and the group overview once.

#include "db/datenbank.h"
#include "db/gruppen.h"
#include "db/wert.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace exporte {

// What one export file reads of the store, once.
struct Grundlage {
    std::vector<db::Zeile> artikel;      // alle_artikel(), every column
    db::Datenbank::Felderkarte felder;   // felder_je_quelle()
    std::vector<db::Gruppe> gruppen;     // gruppen_uebersicht() over `artikel`
};
Grundlage grundlage_lesen(db::Datenbank& datenbank);

// A cell: a number (qint64 or double) or a text; the empty text for an empty value.
using Zelle = db::Wert;

struct Exportdaten {
    QStringList kopf;
    std::vector<std::vector<Zelle>> zeilen;  // one per source, as long as `kopf`
    QStringList feldnamen;                   // every field name, in order of first appearance
    QSet<QString> zahl_spalten;              // headers of the columns that hold numbers
    std::vector<bool> geaendert_zeilen;      // per row: the source is marked changed
};

// The table of the whole store. Headers, kinds of offer and price bases are the file's fixed
// German words in every interface language (other programs find the columns by their
// headers); the page fields hold their stored values; the states come in the interface
// language.
Exportdaten exportdaten(db::Datenbank& datenbank, const Grundlage& grundlage);

// "%d.%m.%Y %H:%M" of a stored ISO date-time; a text that is no such time comes back as it is.
QString exportzeit(const QString& gespeichert);

// The value of a row's column, `standard` when the row has no such column or it is NULL.
db::Wert wert_oder(const db::Zeile& zeile, QAnyStringView name, const db::Wert& standard = {});

// The same for many rows of one query, which share their column list: the column is looked up
// once, not per row.
class Spalte {
public:
    Spalte(const std::vector<db::Zeile>& zeilen, QAnyStringView name)
        : stelle_(zeilen.empty() ? -1 : zeilen.front().stelle_von(name)) {}
    const db::Wert& operator()(const db::Zeile& zeile, const db::Wert& standard = LEERWERT) const {
        if (stelle_ < 0) return standard;
        const db::Wert& w = zeile[stelle_];
        return db::ist_null(w) ? standard : w;
    }
    bool da() const { return stelle_ >= 0; }

private:
    static inline const db::Wert LEERWERT{};
    int stelle_;
};

}  // namespace exporte
