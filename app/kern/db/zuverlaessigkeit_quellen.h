#pragma once
// The sources behind the reliability cockpit's retailer key for addresses that name no
// retailer: a repair needs a retailer, so the cockpit names these sources instead.

#include <QString>

#include <utility>
#include <vector>

namespace db {

class Datenbank;

// The retailer key of the sources whose address names no retailer. It is a key, never shown
// as it stands: haendler_gezeigt words it in the interface language.
inline const QString OHNE_HAENDLER = QStringLiteral("unbekannt");

// A retailer key of the reliability figures as the screen shows it.
QString haendler_gezeigt(const QString& shop);

// Own number and description of the active sources in scope (area and profile as for
// Datenbank::zuverlaessigkeit_auswerten) whose address names no retailer, in id order.
std::vector<std::pair<QString, QString>> quellen_ohne_haendler(Datenbank& db, const QString& bereich,
                                                               const QString& profil);

}  // namespace db
