#pragma once
// The built-in catalogue of competing retailers per market country: display name, domain,
// search address, wholesale flag, note and area. Read-only program data; nothing here
// touches the database.

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace haendler {

// One catalogue row with the country of its table.
struct Haendler {
    QString name;      // display name
    QString domain;    // registrable domain in lower case, unique in the catalogue
    QString such_url;  // https address with "{suche}" once; empty when unknown
    bool gross = false;  // wholesale market
    QString hinweis;   // note for the user, often empty
    QString bereich;   // "food", "nonfood", or empty for both areas
    QString land;      // country code of the table
};

// Country codes with their tables, in catalogue order: DE, AT, CH, US.
const std::vector<std::pair<QString, std::vector<Haendler>>>& katalog();
// The countries whose retailers are seeded: DE, AT, CH in this order.
const QStringList& LAENDER();
const QSet<QString>& AKTIVE_LAENDER();
// Domains the catalogue has withdrawn; their non-user entries are removed when seeding.
const QStringList& ABGEZOGEN();

// All 70 records in catalogue order, as new copies.
std::vector<Haendler> als_dicts();
// The first record whose domain equals `domain` exactly (no case change, no trimming).
std::optional<Haendler> nach_domain(const QString& domain);
// The record's display name, or `domain` itself when the catalogue does not know it.
QString anzeigename(const QString& domain);
// Currency symbol of a country: empty counts as "DE", upper-cased, not trimmed; "€" for an
// unknown code.
QString waehrung(const QString& land);
// Whether a retailer's area fits the chosen one: "beides" takes all, an empty retailer
// area fits every choice, else exact equality.
bool bereich_passt(const QString& bereich_wert, const QString& aktiv);
// The records suggested for a country and area, in catalogue order.
std::vector<Haendler> vorschlag(const QString& bereich = QStringLiteral("food"), const QString& land = QStringLiteral("DE"));

}  // namespace haendler
