/*
 * Turns an article row into the JSON record the matcher compares hits with: each of the five
 * columns is read through db::text_oder and stored under its own column name as a std::string.
 */
#include "matcher/vergleichssatz.h"

#include "db/zeilen.h"

namespace matcher {

basis::Json vergleichssatz(const db::Zeile& artikel) {
    return basis::Json{{"bezeichnung", db::text_oder(artikel, "bezeichnung").toStdString()},
                       {"marke", db::text_oder(artikel, "marke").toStdString()},
                       {"ean", db::text_oder(artikel, "ean").toStdString()},
                       {"hersteller_nr", db::text_oder(artikel, "hersteller_nr").toStdString()},
                       {"inhalt", db::text_oder(artikel, "inhalt").toStdString()}};
}

}  // namespace matcher
