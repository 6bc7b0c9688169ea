#pragma once
// The template shop of the test web (tests/daten/web/www.vorlagen-shop.test/): its three page
// layouts as the program's field lists, for the template-run tests and the test web tool.

namespace testbib::vorlagen_shop {

inline constexpr char EINZEL[] = R"([{"name": "Preis", "selektor": ".preisbox .preis", "ist_preis": true},
                                     {"name": "Bezeichnung", "selektor": "h1.titel"},
                                     {"name": "Artikelnummer", "selektor": ".sku"}])";
inline constexpr char STAFFEL[] = R"([{"name": "Preis", "selektor": "#kaufbox .betrag", "ist_preis": true},
                                      {"name": "Staffelpreis", "selektor": ".staffel .stueckpreis", "ist_preis": true},
                                      {"name": "Staffelmenge", "selektor": ".staffel .menge"},
                                      {"name": "Bezeichnung", "selektor": "h1.titel"},
                                      {"name": "Artikelnummer", "selektor": ".sku"}])";
inline constexpr char SPAET[] = R"([{"name": "Preis", "selektor": ".spaet-preis", "ist_preis": true},
                                    {"name": "Bezeichnung", "selektor": "h1.titel"},
                                    {"name": "Artikelnummer", "selektor": ".sku"}])";

}  // namespace testbib::vorlagen_shop
