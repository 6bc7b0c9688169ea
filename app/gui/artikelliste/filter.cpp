// The list filter: which sources a reload shows, and the retailer, profile and area choices of
// the filter bar refilled from the current data.
#include "artikelliste/artikelliste.h"

#include "artikelliste/sperre.h"
#include "basis/anzeige.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/wert.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QComboBox>
#include <QHash>

#include <map>
#include <set>

using sprache::t;

namespace artikelliste {

namespace {

// The current choice of a filter combo; "" (no restriction) while it does not exist.
QString wahl(const QComboBox* feld) { return feld ? feld->currentData().toString() : QString(); }

QString text_von(const db::Zeile& zeile, QLatin1String name) {
    const int stelle = zeile.stelle_von(name);
    return stelle < 0 ? QString() : db::als_text(zeile.wert(stelle));
}

// Refills one combo: its "all" entry, then `eintraege` (text, data), keeping the current
// choice where it still exists.
void neu_fuellen(QComboBox* feld, const QString& alle, const std::vector<std::pair<QString, QString>>& eintraege) {
    if (!feld) return;
    const QString vorher = feld->currentData().toString();
    feld->clear();
    feld->addItem(alle, QString());
    for (const auto& [text, daten] : eintraege) feld->addItem(text, daten);
    const int stelle = feld->findData(vorher);
    feld->setCurrentIndex(stelle < 0 ? 0 : stelle);
}

// What the retailer, profile and area choices list, out of every source.
struct Filterlisten {
    // Each retailer with its sources, in code point order.
    std::vector<std::pair<QString, qint64>> haendler;
    // The sources of each stored profile name (a source without one counts for none).
    QHash<QString, qint64> profile;
    // Each area once, empty ones left out, in code point order.
    QStringList bereiche;
};

Filterlisten filterlisten_aus(const std::vector<db::Zeile>& quellen, const Felderkarte&) {
    std::map<QString, qint64, db::Datenbank::Codepunktfolge> haendler;
    std::set<QString, db::Datenbank::Codepunktfolge> bereiche;
    Filterlisten listen;
    const QStringList* spalten = nullptr;
    int profil = -1, bereich = -1;
    for (const db::Zeile& quelle : quellen) {
        if (spalten != &quelle.spalten()) {
            spalten = &quelle.spalten();
            profil = quelle.stelle_von(u"browserprofil");
            bereich = quelle.stelle_von(u"bereich");
        }
        if (profil >= 0 && !std::holds_alternative<std::monostate>(quelle.wert(profil)))
            ++listen.profile[db::als_text(quelle.wert(profil))];
        if (bereich >= 0)
            if (const QString text = db::als_text(quelle.wert(bereich)); !text.isEmpty()) bereiche.insert(text);
    }
    // Counted as the retailer page counts.
    for (const auto& [wirt, anzahl] : db::quellen_je_haendler(quellen)) haendler.emplace(wirt, anzahl);
    listen.haendler.assign(haendler.begin(), haendler.end());
    listen.bereiche = QStringList(bereiche.begin(), bereiche.end());
    return listen;
}

}  // namespace

void Artikelliste::_filterlisten_anmelden() { filterlisten_nr_ = auswertung_anmelden<Filterlisten>(&filterlisten_aus); }

Artikelliste::Filterwahl Artikelliste::_filterwahl() const {
    return {wahl(filter_shop_), wahl(filter_bereich_), wahl(filter_profil_), wahl(filter_zustand_)};
}

bool Artikelliste::passt_zum_filter(db::Datenbank& datenbank, const db::Zeile& eintrag, const std::vector<db::Zeile>& felder,
                                    const suchgruppen::Suchpruefung& suche, const Filterwahl& filter) {
    static const QLatin1String NAME("name"), WERT("letzter_wert");
    const QString url = text_von(eintrag, QLatin1String("url"));
    const QString bereich = text_von(eintrag, QLatin1String("bereich"));
    if (!suche.leer()) {
        // Exact terms match whole values only; plain terms also find a source by the name of
        // one of its fields.
        QStringList exakt{text_von(eintrag, QLatin1String("eigene_nummer")),
                          text_von(eintrag, QLatin1String("bezeichnung")), url, bereich};
        for (const db::Zeile& feld : felder) exakt << text_von(feld, WERT);
        QStringList teile = exakt;
        for (const db::Zeile& feld : felder) teile << text_von(feld, NAME);
        if (!suche.passt(teile, exakt)) return false;
    }
    if (!filter.shop.isEmpty() && db::domain_von(url) != filter.shop) return false;
    if (!filter.bereich.isEmpty() && bereich != filter.bereich) return false;
    if (!filter.profil.isEmpty() && db::Datenbank::profil_von(eintrag) != filter.profil) return false;

    const QString& zustand = filter.zustand;
    if (zustand.isEmpty()) return true;
    if (zustand == u"geaendert") {
        const int stelle = eintrag.stelle_von(u"geaendert");
        return stelle >= 0 && db::ist_gesetzt(eintrag.wert(stelle));
    }
    // The state key is written without umlaut, the stored status with it.
    const QString status = text_von(eintrag, QLatin1String("letzter_status"));
    if (zustand == u"pruefen") return status == u"prüfen";
    if (zustand == u"fehler") return vokabular::status_mit_problem(status);
    if (zustand == u"unmarkiert") return datenbank.artikel_einrichtung_offen(eintrag, &felder);
    return true;
}

void Artikelliste::_filterlisten_fuellen() {
    if (!puffer_.aktuell()) {
        _filterlisten_setzen(_filterdaten_lesen(db_.con));
        return;
    }
    const std::shared_ptr<const Filterlisten> listen = auswertung<Filterlisten>(filterlisten_nr_);
    Filterdaten daten{listen->haendler, {}, listen->bereiche};
    for (const auto& [name, ordner] : db_.profile_kurz()) daten.profile.emplace_back(name, listen->profile.value(name));
    _filterlisten_setzen(daten);
}

Artikelliste::Filterdaten Artikelliste::_filterdaten_lesen(db::Verbindung& con) {
    // Everything is read before the first combo changes: a failed read leaves all three as
    // they were.
    Filterdaten daten{db::Datenbank::alle_domains(con), {}, db::Datenbank::alle_bereiche(con)};
    for (const db::Zeile& profil : db::Datenbank::profile(con))
        daten.profile.emplace_back(db::als_text(profil[u"name"]), db::als_ganz(profil[u"artikel"]).value_or(0));
    return daten;
}

void Artikelliste::_filterlisten_setzen(const Filterdaten& daten) {
    // Under the lock the combos' change signals load nothing; the caller reloads afterwards.
    Sperre sperre(filter_sperre_);
    const QString klammer_auf = QStringLiteral("  (");
    const QString klammer_zu = QStringLiteral(")");

    std::vector<std::pair<QString, QString>> shops;
    for (const auto& [domain, anzahl] : daten.haendler)
        shops.emplace_back(domain + klammer_auf + basis::ganz_anzeige(anzahl) + klammer_zu, domain);
    std::vector<std::pair<QString, QString>> profile;
    for (const auto& [name, anzahl] : daten.profile)
        profile.emplace_back(name + klammer_auf + basis::ganz_anzeige(anzahl) + klammer_zu, name);
    std::vector<std::pair<QString, QString>> bereiche;
    for (const QString& bereich : daten.bereiche) bereiche.emplace_back(bereich, bereich);

    neu_fuellen(filter_shop_, t("Alle Händler"), shops);
    neu_fuellen(filter_profil_, t("Alle Profile"), profile);
    neu_fuellen(filter_bereich_, t("Alle Bereiche"), bereiche);
}

}  // namespace artikelliste
