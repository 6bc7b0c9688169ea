#pragma once
// The retailer onboarding: the market's country and area, and which retailers take part in
// the market comparison, chosen from the catalogue's suggestions or added as own retailers
// by their search address or start page. What it decides lives in the settings and the
// retailer table; the opener only reads back whether the retailer choice changed.
//
//   const bool geaendert = markt_onboarding::oeffnen(this, db, haendler::land_aktiv(db));
//   // reload whatever shows the retailer table, in either case

#include "rundgang/rundgang.h"
#include "theme/farben.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace db {
class Datenbank;
}

namespace markt_onboarding {

// The dialog's countries in their order: German display name (shown through `t`) and code.
const std::vector<std::pair<QString, QString>>& LAENDER();
// The countries the catalogue holds retailers for ("XX" has none).
const QSet<QString>& LAENDER_MIT_HAENDLERN();
// The area choice in its order: German display text and area code.
const std::vector<std::pair<QString, QString>>& BEREICHE();

class MarktOnboarding : public QDialog {
    Q_OBJECT

public:
    struct Eigener {
        QString domain;
        QString name;
    };

    // No `startland` (or an empty one): free mode, the first use, country and area to choose.
    // A `startland`: fixed to that country (upper-cased; an unknown code falls back to the
    // first country), only the area can change. `dunkel` unset follows the applied theme.
    explicit MarktOnboarding(db::Datenbank& datenbank, QWidget* parent = nullptr,
                             std::optional<bool> dunkel = std::nullopt, const QString& startland = QString());

    std::vector<rundgang::Schritt> _tour_schritte();

    // The list.
    void _neu_aufbauen();
    void _leeren();
    void _eigene_rendern();
    void _alle(bool an);
    void _auswahl_aktualisieren();
    QStringList _gewaehlt() const;

    // Own retailer; accepting and skipping. Store failures leave these as exceptions, for the
    // slot guard to report; the dialog then stays open.
    void _eigener_haendler();
    void _uebernehmen();
    void _ueberspringen();

    bool fester_modus() const { return _fest_land.has_value(); }

    db::Datenbank& db;
    theme::Palette farben;
    // Set once retailers were taken over or an own retailer was stored; never set back.
    bool uebernommen = false;
    std::optional<QString> _fest_land;

    QLabel* titel = nullptr;
    QPushButton* btn_tour = nullptr;
    QLabel* einleitung = nullptr;
    QComboBox* land_wahl = nullptr;
    QComboBox* bereich_wahl = nullptr;
    QLabel* hinweis = nullptr;
    QLabel* vorhanden_hinweis = nullptr;
    // Says which own retailer was just stored; hidden until one is.
    QLabel* bestaetigung = nullptr;
    QPushButton* b_eigen = nullptr;
    QPushButton* b_alle = nullptr;
    QPushButton* b_keine = nullptr;
    QWidget* _halt = nullptr;
    QScrollArea* rollbereich = nullptr;
    QVBoxLayout* liste = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_skip = nullptr;

    // The suggestion boxes of the current list in list order (own retailers never).
    std::vector<std::pair<QString, QCheckBox*>> _kreuze;
    std::vector<Eigener> _eigene;
    // The own retailers' rows of the current list, by domain.
    std::vector<std::pair<QString, QCheckBox*>> _eigene_kreuze;
    QSet<QString> _vorhandene;

private:
    QString _land() const;
    QString _bereich() const;
    void _warnen(const QString& text);
    // Brings the own retailer's row into view once the rebuilt list has its geometry.
    void _eigenen_zeigen(const QString& domain);
};

// Shows the onboarding modally over `eltern` and returns whether the retailer choice changed
// (retailers taken over or an own retailer stored). An empty `startland` is the first use.
bool oeffnen(QWidget* eltern, db::Datenbank& db, const QString& startland = QString(),
             std::optional<bool> dunkel = std::nullopt);

}  // namespace markt_onboarding
