/*
 * Turns the stored articles, their page fields and the group overview into one flat table of typed
 * cells. The reads are made once and passed in, and the table is built in two passes over the
 * articles: the first settles which field and tier columns exist, the second fills one row per
 * article. The header is put together between the passes, and the rows push their cells in the
 * same order, so a column added, moved or dropped in one place has to follow in the other. Number
 * formatting is left to the writers, which learn from zahl_spalten where numbers stand.
 */
#include "exporte/exportdaten.h"

#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "db/domain.h"
#include "db/preisbasis.h"
#include "preise/staffeln.h"
#include "vokabular/vokabular.h"

#include <QDate>
#include <QTime>

#include <map>
#include <unordered_map>

namespace exporte {

using db::Wert;
using db::Zeile;

// The order counts: the group overview is computed from the articles and fields read just before
// it. Without articles it is not asked for and gruppen stays empty.
Grundlage grundlage_lesen(db::Datenbank& datenbank) {
    Grundlage g;
    g.artikel = datenbank.alle_artikel();
    g.felder = datenbank.felder_je_quelle();
    if (!g.artikel.empty()) g.gruppen = datenbank.gruppen_uebersicht(g.artikel, g.felder);
    return g;
}

// Returns a copy, so callers may pass a temporary as `standard`; Spalte in the header hands back a
// reference instead.
Wert wert_oder(const Zeile& zeile, QAnyStringView name, const Wert& standard) {
    const int stelle = zeile.stelle_von(name);
    if (stelle < 0) return standard;
    const Wert& w = zeile[stelle];
    return db::ist_null(w) ? standard : w;
}

namespace {

// The caller must make sure that von + n lies within the text; exportzeit checks the length of 19
// first. The limit of 127 shuts out the digits of other scripts, which isDigit accepts as well.
bool ziffern(QStringView text, qsizetype von, qsizetype n) {
    for (qsizetype i = von; i < von + n; ++i)
        if (!text.at(i).isDigit() || text.at(i).unicode() > 127) return false;
    return true;
}

// als_zahl decides first: if it yields a number, anything but zero is true. Otherwise a non-empty
// text is true, and whatever is left is false.
bool wahr(const Wert& w) {
    if (const auto z = db::als_zahl(w)) return *z != 0.0;
    return db::ist_text(w) && !std::get<QString>(w).isEmpty();
}

QString text_oder_leer(const Wert& w) { return db::ist_null(w) ? QString(QStringLiteral("")) : db::als_text(w); }

const QString LEER = QStringLiteral("");

}  // namespace

// "2024-03-05T07:08:09" becomes "05.03.2024 07:08": the pieces are put in a new order and the
// seconds dropped. Texts of another length or shape take the slower way through iso_lesen.
QString exportzeit(const QString& gespeichert) {
    // The stored form "YYYY-MM-DDTHH:MM:SS" is cut apart directly: a local time made through
    // QDateTime asks the zone for every row.
    if (gespeichert.size() == 19 && ziffern(gespeichert, 0, 4) && gespeichert[4] == u'-' && ziffern(gespeichert, 5, 2) &&
        gespeichert[7] == u'-' && ziffern(gespeichert, 8, 2) && (gespeichert[10] == u'T' || gespeichert[10] == u' ') &&
        ziffern(gespeichert, 11, 2) && gespeichert[13] == u':' && ziffern(gespeichert, 14, 2) &&
        gespeichert[16] == u':' && ziffern(gespeichert, 17, 2)) {
        // Date and time are built here just to check the ranges; the result is joined from the
        // original slices, which keeps leading zeros.
        const QDate datum(gespeichert.mid(0, 4).toInt(), gespeichert.mid(5, 2).toInt(), gespeichert.mid(8, 2).toInt());
        const QTime zeit(gespeichert.mid(11, 2).toInt(), gespeichert.mid(14, 2).toInt(), gespeichert.mid(17, 2).toInt());
        if (datum.isValid() && zeit.isValid() && datum.year() >= 1)
            return gespeichert.mid(8, 2) + u'.' + gespeichert.mid(5, 2) + u'.' + gespeichert.mid(0, 4) + u' ' +
                   gespeichert.mid(11, 5);
        // Right shape but no real time, such as "2024-02-30T10:00:00": it comes back unchanged and
        // is not tried with iso_lesen.
        return gespeichert;
    }
    const auto zeit = basis::iso_lesen(gespeichert);
    if (!zeit || !zeit->isValid()) return gespeichert;
    return zeit->toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Articles, fields and groups come from `grundlage`, while the own tiers are read from the
// database in this call. `grundlage` must stay unchanged meanwhile, as pointers and references
// into it are held.
Exportdaten exportdaten(db::Datenbank& datenbank, const Grundlage& grundlage) {
    const std::vector<Zeile>& artikel = grundlage.artikel;
    Exportdaten d;

    // First pass: field names in order of first appearance, which names are price fields
    // anywhere, and the retailer tiers of every source.
    QSet<QString> bekannt;
    // One source that marks a name as a price is enough: the column then stands in the price block
    // for every row.
    QSet<QString> feld_ist_preis;
    std::unordered_map<qint64, std::vector<preise::Staffel>> haendler_staffeln;
    std::size_t max_haendler = 0;
    // Lets felder_von return a reference for an article without fields too; a local empty vector
    // would be gone by the time the caller reads it.
    static const std::vector<Zeile> KEINE;
    auto felder_von = [&](qint64 id) -> const std::vector<Zeile>& {
        const auto it = grundlage.felder.find(id);
        return it == grundlage.felder.end() ? KEINE : it->second;
    };
    for (const Zeile& eintrag : artikel) {
        const qint64 id = db::als_ganz(eintrag[u"id"]).value_or(0);
        QString staffelpreis, staffelmenge;
        for (const Zeile& feld : felder_von(id)) {
            const QString name = db::als_text(feld[u"name"]);
            // The set answers quickly whether a name is known, the list keeps the order of first
            // appearance, which a QSet does not have.
            if (!bekannt.contains(name)) {
                bekannt.insert(name);
                d.feldnamen.append(name);
            }
            if (wahr(feld[u"ist_preis"])) feld_ist_preis.insert(name);
            // The two raw tier fields are remembered while walking the fields and parsed together
            // afterwards, since they may come in either order. If a name occurs twice within a
            // source, the later one counts.
            if (name == u"Staffelpreis") staffelpreis = text_oder_leer(feld[u"letzter_wert"]);
            if (name == u"Staffelmenge") staffelmenge = text_oder_leer(feld[u"letzter_wert"]);
        }
        std::vector<preise::Staffel> stufen = preise::staffeln_aus_text(staffelpreis, staffelmenge);
        // The size has to be taken before stufen is moved into the map. The largest count over all
        // sources sets how many column pairs each row gets.
        max_haendler = std::max(max_haendler, stufen.size());
        if (!stufen.empty()) haendler_staffeln.emplace(id, std::move(stufen));
    }

    // Own tiers by the own number's key.
    std::unordered_map<QString, std::vector<std::pair<int, double>>> eigene_staffeln;
    std::size_t max_eigene = 0;
    // The keys must have the form db::nummer_schluessel gives, because the rows look their tiers
    // up with it.
    for (auto& [schluessel, stufen] : datenbank.alle_eigene_staffel()) {
        max_eigene = std::max(max_eigene, stufen.size());
        eigene_staffeln[schluessel] = stufen;
    }

    // With max_eigene at 2 this gives quantity 1, price 1, quantity 2, price 2; with 0 the block
    // vanishes from the header.
    QStringList eigene_kopf, haendler_kopf;
    for (std::size_t i = 1; i <= max_eigene; ++i)
        eigene_kopf << QStringLiteral("Eigene Staffelmenge %1").arg(i) << QStringLiteral("Eigener Staffelpreis %1").arg(i);
    for (std::size_t i = 1; i <= max_haendler; ++i)
        haendler_kopf << QStringLiteral("Händler-Staffelmenge %1").arg(i) << QStringLiteral("Händler-Staffelpreis %1").arg(i);
    // The header order within each block follows feldnamen. Staffelpreis is left out among the
    // price fields and Staffelmenge among the text fields, as the numbered tier columns carry
    // their parsed content.
    QStringList preis_felder, text_felder;
    for (const QString& name : d.feldnamen) {
        if (feld_ist_preis.contains(name)) {
            if (name != u"Staffelpreis") preis_felder << name;
        } else if (name != u"Staffelmenge") {
            text_felder << name;
        }
    }
    // 19 columns are fixed, the rest depends on the data: two own tiers, three price fields, one
    // retailer tier and four text fields give 19 + 4 + 3 + 2 + 4 = 32.
    d.kopf << QStringLiteral("Eigene Nummer") << QStringLiteral("Bezeichnung") << QStringLiteral("Bereich")
           << QStringLiteral("Aktionsart") << QStringLiteral("Vergleichspreis brutto") << QStringLiteral("Eigener VK brutto")
           << QStringLiteral("Abstand zum Günstigsten") << QStringLiteral("Eigener VK") << eigene_kopf
           << QStringLiteral("Vorheriger Preis") << QStringLiteral("Differenz") << QStringLiteral("Änderung %")
           << preis_felder << haendler_kopf << QStringLiteral("VK-Preisbasis") << QStringLiteral("MwSt. %")
           << QStringLiteral("Händlerpreisbasis") << text_felder << QStringLiteral("Shop") << QStringLiteral("Markt / Profil")
           << QStringLiteral("Status") << QStringLiteral("Letzte Abfrage") << QStringLiteral("Adresse");

    // Pointers into grundlage.gruppen, so nothing is copied. Of two groups with the same key the
    // later one would stay.
    std::unordered_map<QString, const db::Gruppe*> gruppen;
    for (const db::Gruppe& g : grundlage.gruppen) gruppen[db::nummer_schluessel(g.eigene_nummer)] = &g;

    d.zeilen.reserve(artikel.size());
    d.geaendert_zeilen.reserve(artikel.size());
    std::map<QString, Wert> gelesen;
    for (const Zeile& eintrag : artikel) {
        const qint64 id = db::als_ganz(eintrag[u"id"]).value_or(0);
        gelesen.clear();
        for (const Zeile& feld : felder_von(id)) {
            const QString name = db::als_text(feld[u"name"]);
            const Wert& zahl = feld[u"letzte_zahl"];
            // A price field gives a number cell if a number was read for it, otherwise its stored
            // text. A price column can therefore mix both, and it counts as a number column as
            // soon as one row has a number.
            if (wahr(feld[u"ist_preis"]) && !db::ist_null(zahl)) {
                gelesen[name] = zahl;
                d.zahl_spalten.insert(name);
            } else {
                gelesen[name] = Wert(text_oder_leer(feld[u"letzter_wert"]));
            }
        }
        const QString zeitpunkt = exportzeit(text_oder_leer(wert_oder(eintrag, u"letzte_pruefung")));
        const std::optional<double> vorher = db::als_zahl(wert_oder(eintrag, u"vorheriger_preis"));
        const std::optional<double> jetzt = db::als_zahl(wert_oder(eintrag, u"letzter_preis"));
        const bool ist_geaendert = eintrag.hat(u"geaendert") && wahr(eintrag[u"geaendert"]);

        const QString nummer = db::als_text(eintrag[u"eigene_nummer"]);
        const auto git = gruppen.find(db::nummer_schluessel(nummer));
        const db::Gruppe* gruppe = git == gruppen.end() ? nullptr : git->second;
        const Wert abstand = gruppe && gruppe->abstand ? Wert(*gruppe->abstand) : Wert(LEER);

        const Wert eigener = wert_oder(eintrag, u"eigener_preis");
        const QString vk_basis = db::als_text(wert_oder(eintrag, u"vk_preisbasis", Wert(QStringLiteral("brutto"))));
        const double mwst = db::Datenbank::_mwst_effektiv(eintrag);
        const QString url = db::als_text(eintrag[u"url"]);
        const std::optional<double> eigener_brutto = db::preis_als_brutto(eigener, vk_basis, Wert(mwst));
        const QString quell_basis = db::effektive_preisbasis(
            db::als_text(wert_oder(eintrag, u"quell_preisbasis", Wert(QStringLiteral("auto")))), url);
        // The gross price of this very source, found by its id within the group, not a figure of
        // the group as a whole.
        std::optional<double> vergleichspreis;
        if (gruppe) {
            const auto q = gruppe->quell_werte.find(id);
            if (q != gruppe->quell_werte.end()) vergleichspreis = q->second.brutto;
        }

        Wert differenz(LEER), anteil(LEER);
        // Filled just for sources marked changed. From 20 to 25 gives 5 and 25 percent; from 0 to
        // 25 gives the difference 25 and an empty percentage, as there is nothing to divide by.
        if (ist_geaendert && vorher && jetzt) {
            differenz = basis::runden(*jetzt - *vorher, 4);
            if (*vorher != 0.0) anteil = basis::runden((*jetzt - *vorher) / *vorher * 100.0, 2);
        }

        QString aktionsart;
        // An offer outranks a quantity tier when both are set. An unknown or empty kind ends up as
        // the general "Aktionspreis".
        if (wahr(wert_oder(eintrag, u"letzte_aktion", Wert(qint64(0))))) {
            QString art = db::als_text(wert_oder(eintrag, u"letzte_aktionsart", Wert(QStringLiteral("aktion"))));
            if (art.isEmpty()) art = QStringLiteral("aktion");
            // The file's own words, German in every interface language, as the import and
            // other programs read them back.
            aktionsart = art == u"coupon"        ? QStringLiteral("Coupon-/App-Preis")
                         : art == u"kundenpreis" ? QStringLiteral("Kundenkartenpreis")
                                                 : QStringLiteral("Aktionspreis");
        } else if (wahr(wert_oder(eintrag, u"letzte_staffel", Wert(qint64(0))))) {
            aktionsart = QStringLiteral("Mengenstaffel");
        }

        // From here on each push must match the header position by position; both branches of
        // every condition add equally many cells.
        std::vector<Zelle> zeile;
        zeile.reserve(std::size_t(d.kopf.size()));
        zeile.emplace_back(nummer);
        zeile.emplace_back(text_oder_leer(wert_oder(eintrag, u"bezeichnung")));
        zeile.emplace_back(text_oder_leer(wert_oder(eintrag, u"bereich")));
        zeile.emplace_back(aktionsart);
        zeile.push_back(vergleichspreis ? Wert(*vergleichspreis) : Wert(LEER));
        zeile.push_back(eigener_brutto ? Wert(*eigener_brutto) : Wert(LEER));
        zeile.push_back(abstand);
        zeile.push_back(db::ist_null(eigener) ? Wert(LEER) : eigener);
        const auto eit = eigene_staffeln.find(db::nummer_schluessel(nummer));
        // Rows are padded to the common width: with max_eigene at 3, a number with one tier gets
        // its pair and four empty cells.
        for (std::size_t i = 0; i < max_eigene; ++i) {
            if (eit != eigene_staffeln.end() && i < eit->second.size()) {
                // The quantity stays an integer and the price a double, which the writers format
                // differently.
                zeile.emplace_back(qint64(eit->second[i].first));
                zeile.emplace_back(eit->second[i].second);
            } else {
                zeile.emplace_back(LEER);
                zeile.emplace_back(LEER);
            }
        }
        zeile.push_back(ist_geaendert && vorher ? Wert(*vorher) : Wert(LEER));
        zeile.push_back(differenz);
        zeile.push_back(anteil);
        // Walks the same list the header was built from; a field this source lacks leaves its cell
        // empty.
        for (const QString& name : preis_felder) {
            const auto it = gelesen.find(name);
            zeile.push_back(it == gelesen.end() ? Wert(LEER) : it->second);
        }
        const auto hit = haendler_staffeln.find(id);
        for (std::size_t i = 0; i < max_haendler; ++i) {
            if (hit != haendler_staffeln.end() && i < hit->second.size()) {
                zeile.emplace_back(hit->second[i].menge);
                zeile.emplace_back(hit->second[i].preis);
            } else {
                zeile.emplace_back(LEER);
                zeile.emplace_back(LEER);
            }
        }
        // The stored price bases ("brutto", "netto"), which the import takes back as they are.
        zeile.emplace_back(vk_basis);
        zeile.emplace_back(mwst);
        zeile.emplace_back(quell_basis);
        // Field cells hold the stored values, markers such as "nicht gefunden" included: other
        // programs read them, so not the screen's words.
        for (const QString& name : text_felder) {
            const auto it = gelesen.find(name);
            zeile.push_back(it == gelesen.end() ? Wert(LEER) : it->second);
        }
        zeile.emplace_back(db::domain_von(url));
        zeile.emplace_back(db::Datenbank::profil_von(eintrag));
        const QString status = text_oder_leer(wert_oder(eintrag, u"letzter_status"));
        zeile.emplace_back(vokabular::status_gezeigt(status));
        zeile.emplace_back(zeitpunkt);
        zeile.emplace_back(url);
        d.zeilen.push_back(std::move(zeile));
        // Kept in step with zeilen, because the writers find a row's mark by its index.
        d.geaendert_zeilen.push_back(ist_geaendert);
    }

    // These names must match the header literals to the letter. fromUtf8 is needed for the umlauts
    // in them.
    for (const char* name : {"Vergleichspreis brutto", "Eigener VK brutto", "Abstand zum Günstigsten", "Eigener VK",
                             "Vorheriger Preis", "Differenz", "Änderung %", "MwSt. %"})
        d.zahl_spalten.insert(QString::fromUtf8(name));
    // Matches "Eigener Staffelpreis 1" and "Händler-Staffelpreis 1" but no quantity column, so
    // quantities get no money format.
    for (const QString& k : eigene_kopf + haendler_kopf)
        if (k.contains(u"Staffelpreis")) d.zahl_spalten.insert(k);
    return d;
}

}  // namespace exporte
