#pragma once
// The built-in retailer catalogue. Until it ships with its entries the catalogue is empty;
// callers treat it as the list of known retailers and add what the articles name.

#include <QString>

#include <vector>

namespace haendlerkatalog {

struct Haendler {
    QString name;    // display name
    QString domain;  // registrable domain
    QString such_url;
    bool gross = false;
    QString hinweis;
    QString bereich;
    QString land;
};

// The catalogue in its own order.
std::vector<Haendler> als_dicts();

}  // namespace haendlerkatalog
