#pragma once
// Opens the shop search set-up for one retailer domain, modally, in the given browser
// profile. True when the user saved a search template.

#include <QString>

#include <optional>

class QWidget;

namespace db {
class Datenbank;
}

namespace suchen {

bool suchvorlage_einrichten(db::Datenbank& datenbank, const QString& domain, QWidget* eltern = nullptr,
                            const QString& profil = QStringLiteral("Standard"), std::optional<bool> dunkel = std::nullopt);

}  // namespace suchen
