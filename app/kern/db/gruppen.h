#pragma once
// The grouped main-list model: one record per own article number with its sources, every
// source's price brought onto one comparable gross footing, the best and the highest
// competing price, tier-price and promotion facts, net values, and the distance and place
// of the own selling price. Built by Datenbank::gruppen_uebersicht (gruppen.cpp); the
// grouped list, the detail pane, the exports and the market-position evaluation read it.

#include "db/zeile.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace db {

// The cash-and-carry market whose tier-template sources are completed from their history
// when the current reading lacks a full tier table.
inline const QString STAFFEL_DOMAIN = QStringLiteral("metro.de");

// One tier step: quantity text ("ab 10", "1-9", "10+") and its price.
struct Stufe {
    QString menge;
    double preis = 0.0;
    bool operator==(const Stufe&) const = default;
};
using Stufen = std::vector<Stufe>;

// One source's usable price, ready for comparison.
struct Preiszeile {
    double vergleichspreis = 0.0;     // used price x factor, as gross
    QString shop;                     // retailer key of the address
    double preis = 0.0;               // used price as read (tier price when one won)
    double faktor = 1.0;              // quantity factor
    QString basis;                    // effective price basis, "netto" or "brutto"
    QString basis_einstellung;        // the source's price-basis setting ("auto" when empty)
    bool aktion = false;              // promotion price (and no tier price)
    bool staffel_genutzt = false;     // the used price is a tier price
    QString staffelmenge;             // quantity of the winning tier from the tier list
    Stufen staffeln;                  // the tier list as finally used
    double hoechster_vergleichspreis = 0.0;  // regular comparison price
    QString hoechste_staffelmenge;    // quantity of the tier serving as regular price
    std::optional<double> normal_vergleichspreis;  // read price x factor, as gross
    std::optional<double> normal_netto;            // the same on the net basis
    std::optional<double> letzter_preis;           // the read price as read
    std::optional<double> staffel_vorteil;         // saving of the tier price in percent
    QString preisbasis;               // effective price basis (the same as `basis`)
};

// Field by field in declaration order; texts by code point, a missing number before any
// number, tier lists element by element.
bool operator<(const Preiszeile& a, const Preiszeile& b);
bool operator==(const Preiszeile& a, const Preiszeile& b);

// What the sub-row of one priced source shows.
struct QuellWerte {
    double brutto = 0.0;
    double netto = 0.0;
    bool staffel = false;
    bool hat_staffel = false;
    QString staffelmenge;
    Stufen staffeln;
    std::optional<double> normal_brutto;
    std::optional<double> normal_netto;
    std::optional<double> normal_roh;
    QString normal_basis;
    std::optional<double> staffel_vorteil_prozent;
    bool aktion = false;
};

// One own article.
struct Gruppe {
    QString eigene_nummer;  // as stored on the group's first source in input order
    QString bezeichnung;
    QString bereich;
    std::optional<double> eigener_preis;
    QString vk_preisbasis = QStringLiteral("brutto");
    double mwst_satz = 19.0;
    QString notiz;
    std::vector<Zeile> quellen;           // all sources in input order
    std::vector<Preiszeile> preise;       // current readings ("ok", tiers not from history)
    std::vector<Preiszeile> preise_letzte;  // every usable price
    bool geaendert = false;
    bool wichtig = false;
    std::vector<qint64> ids;
    QString gebinde;
    QString shopnummer;
    QString verfuegbarkeit;
    bool bester_aktion = false;
    bool aktion_irgendwo = false;
    bool bester_staffel = false;
    QString beste_staffelmenge;
    Stufen beste_staffeln;
    std::optional<double> staffel_quelle_normalpreis;
    std::optional<double> staffel_quelle_normalpreis_netto;
    std::optional<double> staffel_quelle_normalpreis_roh;
    QString staffel_quelle_preisbasis;
    QString staffel_quelle_domain;
    std::optional<double> staffel_vorteil_prozent;
    QString hoechste_staffelmenge;
    std::optional<double> bester_netto;
    std::optional<double> hoechster_netto;
    std::map<qint64, QuellWerte> quell_werte;  // per source id, priced sources only

    int anzahl_quellen = 0;
    int mit_preis = 0;
    int mit_letztem_preis = 0;
    bool preis_veraltet = false;
    std::optional<double> bester_preis;
    QString bester_shop;
    std::optional<double> hoechster_preis;
    std::optional<double> spanne;
    bool umgerechnet = false;
    bool steuer_umgerechnet = false;
    std::optional<double> eigener_preis_brutto;
    std::optional<double> abstand;
    std::optional<double> abstand_prozent;
    std::optional<qint64> position;
};

}  // namespace db
