// Sources by retailer domain, for the shop templates and the field layout of a domain.

#include "db/datenbank.h"

#include "db/domain.h"
#include "db/zeilen.h"

namespace db {

std::vector<Zeile> Datenbank::artikel_mit_domain(const QString& domain) {
    if (domain.isEmpty()) return {};
    std::vector<Zeile> quellen = alle_artikel();
    std::erase_if(quellen, [&](const Zeile& z) { return domain_von(text_oder(z, u"url", QStringLiteral(""))) != domain; });
    return quellen;
}

}  // namespace db
