// Group master data and the price facts of own articles. An own article has no row of its
// own: it is the set of sources whose own numbers share one `nummer_schluessel`, and every
// writer here changes the whole set with one UPDATE keyed the same way, so that a selection
// and the write that follows it always reach the same rows.

#include "db/datenbank.h"
#include "db/zeilen.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/zeit.h"
#include "sprache/sprache.h"
#include "steuer/steuer.h"

#include <QSet>

#include <cmath>

namespace db {

namespace {

// The value under `schluessel`, the last one when a caller passed it twice (as a map keeps it).
const Wert* finden(const std::vector<std::pair<QString, Wert>>& werte, const QString& schluessel) {
    // nullptr means the key is absent, which callers keep apart from a key present with a NULL
    // value. The pointer leads into the caller's vector and holds only as long as that vector is
    // neither changed nor destroyed.
    const Wert* gefunden = nullptr;
    for (const auto& [name, wert] : werte)
        if (name == schluessel)
            gefunden = &wert;
    return gefunden;
}

// The number 0 and a text of blanks do not count as empty.
bool ist_leer(const Wert& w) { return ist_null(w) || (ist_text(w) && std::get<QString>(w).isEmpty()); }

// Clamped to 0..100, upper bound first: NaN ends as 100.0, -0.0 as 0.0.
double begrenzt(double x) {
    // Comparisons with NaN are false, so the operand order decides its result: here NaN takes the
    // 100.0 branch. Written as 100.0 < x ? 100.0 : x, NaN would reach the next line and end as
    // 0.0. Ordinary values: 120 gives 100, -5 gives 0, 7 stays 7.
    const double oben = x < 100.0 ? x : 100.0;
    return oben > 0.0 ? oben : 0.0;
}

// A rate read from the store: NULL the default, the empty text 0.0; a text that is no number
// cannot be a rate, and the standard rate is the one every conversion then falls back to.
double gespeicherter_satz(const Wert& w) {
    // The same value as the column default in SCHEMA, so a stored NULL and an omitted rate mean
    // the same.
    if (ist_null(w))
        return 19.0;
    // Tested before the conversion, because the empty text means a rate of zero and must not reach
    // the fallback below.
    if (ist_text(w) && std::get<QString>(w).isEmpty())
        return 0.0;
    // The number is returned as stored; the range 0..100 is applied on writing, by the methods
    // that call begrenzt.
    return als_zahl(w).value_or(steuer::DEFAULT_STANDARD);
}

// The group's sources in id order; an empty key names no group.
std::vector<Zeile> gruppe_lesen(Datenbank& d, const QString& nummer) {
    // Without this test an empty number could gather sources that have no own number and treat
    // them as one article.
    if (nummer_schluessel(nummer).isEmpty())
        return {};
    return d.quellen_der_nummer(nummer);
}

// Bound as a single text parameter and unpacked again by json_each in the statements below.
QString json_liste(const basis::Json& liste) { return basis::json_qtext(liste, basis::JsonStil::kompakt); }

// One distinct value per kind: numbers by value (19 and 19.0 are one), texts exactly.
bool gleich(const Wert& a, const Wert& b) {
    // Integers and reals are different alternatives of Wert, so a plain == would call 19 and 19.0
    // different; both are therefore compared as numbers when each side is numeric.
    const bool za = ist_ganz(a) || ist_zahl(a);
    const bool zb = ist_ganz(b) || ist_zahl(b);
    if (za && zb)
        return *als_zahl(a) == *als_zahl(b);
    // Reached when at least one side is not a number; the text "19" and the number 19 therefore
    // count as different.
    return a == b;
}

}  // namespace

// These names are pasted into UPDATE statements as column names, so this list decides what the
// writers below can touch. eigene_nummer is absent because it may only change together with
// nummer_schluessel; mwst_auto and bild_url are read into Stammdaten but not written through this
// list.
const QStringList& Datenbank::STAMMDATEN_SCHLUESSEL() {
    static const QStringList schluessel{
        QStringLiteral("bezeichnung"), QStringLiteral("bereich"), QStringLiteral("eigener_preis"),
        QStringLiteral("vk_preisbasis"), QStringLiteral("mwst_satz"), QStringLiteral("notiz"),
        QStringLiteral("ean"), QStringLiteral("marke"), QStringLiteral("hersteller_nr"),
        QStringLiteral("inhalt"), QStringLiteral("wichtig")};
    return schluessel;
}

// Merges the sources of one own article into a single record. Number, price basis, rate and
// automatic flag come from the source with the lowest id, the texts and the price from the first
// source that has one, and the importance from any source. Returns nullopt when the number names
// no group.
std::optional<Datenbank::Stammdaten> Datenbank::gruppen_stammdaten(const QString& eigene_nummer) {
    const std::vector<Zeile> quellen = gruppe_lesen(*this, eigene_nummer);
    if (quellen.empty())
        return std::nullopt;
    const Zeile& erste = quellen.front();

    Stammdaten s;
    s.eigene_nummer = als_text(wert_oder(erste, "eigene_nummer"));
    const Wert preisbasis = wert_oder(erste, "vk_preisbasis");
    s.vk_preisbasis = ist_leer(preisbasis) ? QStringLiteral("brutto") : als_text(preisbasis);
    s.mwst_satz = gespeicherter_satz(wert_oder(erste, "mwst_satz"));
    // A missing flag counts as 1, the column default, so the rate then follows the area.
    s.mwst_auto = als_ganz(wert_oder(erste, "mwst_auto")).value_or(1);

    // One important source is enough to mark the whole article, whatever the others hold.
    for (const Zeile& q : quellen) {
        s.ids << *als_ganz(q["id"]);
        if (als_zahl(wert_oder(q, "wichtig")).value_or(0.0) != 0.0)
            s.wichtig = true;
    }

    const std::pair<const char*, QString Stammdaten::*> textfelder[] = {
        {"bezeichnung", &Stammdaten::bezeichnung}, {"bereich", &Stammdaten::bereich},
        {"notiz", &Stammdaten::notiz},             {"ean", &Stammdaten::ean},
        {"marke", &Stammdaten::marke},             {"hersteller_nr", &Stammdaten::hersteller_nr},
        {"inhalt", &Stammdaten::inhalt},           {"bild_url", &Stammdaten::bild_url}};
    // Each field is searched separately, so the EAN may come from one source and the brand from
    // another. With the EANs '', 'A' and 'B' in id order the result is 'A'; if all are empty the
    // field stays empty.
    for (const auto& [name, feld] : textfelder) {
        for (const Zeile& q : quellen) {
            const Wert w = wert_oder(q, name);
            if (!ist_leer(w)) {
                s.*feld = als_text(w);
                break;
            }
        }
    }

    // A price text that reads as no number is no price to show.
    for (const Zeile& q : quellen) {
        // A price of 0 is a number too and ends the search; only NULL and unreadable values let
        // the next source have its turn.
        if (const auto preis = als_zahl(wert_oder(q, "eigener_preis"))) {
            s.eigener_preis = preis;
            break;
        }
    }
    return s;
}

// Reads one field by its column name and covers eigene_nummer plus each name in
// STAMMDATEN_SCHLUESSEL. A name added to that list needs a branch here as well, or it would read
// as NULL.
Wert Datenbank::stammdaten_wert(const Stammdaten& s, const QString& schluessel) {
    if (schluessel == u"eigene_nummer")
        return s.eigene_nummer;
    if (schluessel == u"eigener_preis")
        return s.eigener_preis ? Wert(*s.eigener_preis) : Wert();
    if (schluessel == u"vk_preisbasis")
        return s.vk_preisbasis;
    if (schluessel == u"mwst_satz")
        return s.mwst_satz;
    // An integer 1 or 0, the form in which the column holds the flag.
    if (schluessel == u"wichtig")
        return qint64(s.wichtig ? 1 : 0);
    const std::pair<const char*, QString Stammdaten::*> textfelder[] = {
        {"bezeichnung", &Stammdaten::bezeichnung}, {"bereich", &Stammdaten::bereich},
        {"notiz", &Stammdaten::notiz},             {"ean", &Stammdaten::ean},
        {"marke", &Stammdaten::marke},             {"hersteller_nr", &Stammdaten::hersteller_nr},
        {"inhalt", &Stammdaten::inhalt}};
    for (const auto& [name, feld] : textfelder)
        if (schluessel == QLatin1String(name))
            return s.*feld;
    // An unknown name yields NULL, which a caller cannot tell from a missing own price.
    return Wert();
}

// Replaces the full set: a key missing from werte is passed on as NULL and clears its column. To
// change only some fields, call gruppen_stammdaten_aendern, which leaves missing keys alone.
int Datenbank::gruppen_stammdaten_setzen(const QString& alte_nummer, const std::vector<std::pair<QString, Wert>>& werte) {
    const Wert* nummer_wert = finden(werte, QStringLiteral("eigene_nummer"));
    // The number is put in even when the caller gave none, so the number check in
    // gruppen_stammdaten_aendern runs on each call.
    std::vector<std::pair<QString, Wert>> alle{{QStringLiteral("eigene_nummer"), nummer_wert ? *nummer_wert : Wert()}};
    for (const QString& schluessel : STAMMDATEN_SCHLUESSEL()) {
        const Wert* w = finden(werte, schluessel);
        alle.emplace_back(schluessel, w ? *w : Wert());
    }
    return gruppen_stammdaten_aendern(alte_nummer, alle);
}

// Checks a new number first, then writes the given fields to all sources of the group with one
// UPDATE, commits, and finally confirms the product basis again if the identity changed. Both
// input errors are thrown before anything is written. Returns the number of sources.
int Datenbank::gruppen_stammdaten_aendern(const QString& alte_nummer,
                                           const std::vector<std::pair<QString, Wert>>& aenderungen) {
    // Must be read before the UPDATE: the comparison at the end needs the old values, and after a
    // renaming the old number may no longer find the group.
    const std::optional<Stammdaten> vorher = gruppen_stammdaten(alte_nummer);

    const QString alter_schluessel = nummer_schluessel(alte_nummer);
    std::optional<QString> neue_nummer;
    if (const Wert* nummer_wert = finden(aenderungen, QStringLiteral("eigene_nummer"))) {
        neue_nummer = basis::trimmen(als_text(*nummer_wert));
        if (neue_nummer->isEmpty())
            throw basis::Eingabefehler(sprache::t("Die eigene Artikelnummer darf nicht leer sein."));
        // The two conditions allow a new spelling of the same number. If old and new number give
        // the same key, the row would have to equal and differ from it at once, so nothing
        // matches; a different key that some source already carries is a collision, which would
        // otherwise merge two articles.
        const bool kollision = !ist_null(con.wert(
            u"SELECT 1 FROM artikel WHERE nummer_schluessel = ? AND nummer_schluessel <> ? LIMIT 1",
            {nummer_schluessel(*neue_nummer), alter_schluessel}));
        if (kollision)
            throw basis::Eingabefehler(sprache::t("Diese Artikelnummer wird bereits verwendet."));
    }

    // An empty old number names no group: nothing to update (not the sources without number).
    if (alter_schluessel.isEmpty())
        return 0;

    // Assignments and parameters grow in step, since the question marks are bound by position.
    // Walking the fixed list instead of the caller's keeps unknown names out of the SQL and sets
    // each column at most once.
    QStringList zuweisungen;
    std::vector<Wert> parameter;
    for (const QString& schluessel : STAMMDATEN_SCHLUESSEL()) {
        // The test is for presence, not content: a key given with NULL does set the column to
        // NULL.
        if (const Wert* w = finden(aenderungen, schluessel)) {
            zuweisungen << schluessel + QStringLiteral(" = ?");
            parameter.push_back(*w);
        }
    }
    // Both columns have to change in the same statement. The group is found by nummer_schluessel,
    // so a new number with the old key would still be found under the old number.
    if (neue_nummer) {
        zuweisungen << QStringLiteral("eigene_nummer = ?") << QStringLiteral("nummer_schluessel = ?");
        parameter.emplace_back(*neue_nummer);
        parameter.emplace_back(nummer_schluessel(*neue_nummer));
    }
    // With nothing to write, the size of the group is returned as if it had been updated: three
    // sources give 3, an unknown number 0.
    if (zuweisungen.isEmpty())
        return vorher ? int(vorher->ids.size()) : 0;
    // Comes last because its question mark stands in the WHERE clause, behind all assignments.
    parameter.emplace_back(alter_schluessel);
    con.ausfuehren(QStringLiteral("UPDATE artikel SET %1 WHERE nummer_schluessel = ?")
                       .arg(zuweisungen.join(QStringLiteral(", "))),
                   parameter);
    // Taken before the confirmations below run further statements.
    const int anzahl = con.geaendert();
    con.commit();

    // A changed identity (EAN, maker's number, content) makes the stored product basis of
    // every source stale; the name or a price alone does not.
    const auto geaendert = [&](const char* name, QString Stammdaten::*feld) {
        // Both sides are trimmed, so added blanks alone are no change. The old value is the merged
        // one of the group; without a group it counts as empty. A field absent from aenderungen
        // never counts as changed.
        const Wert* w = finden(aenderungen, QString::fromLatin1(name));
        return w && basis::trimmen(als_text(*w)) != (vorher ? basis::trimmen((*vorher).*feld) : QString());
    };
    const bool identitaet_geaendert = geaendert("ean", &Stammdaten::ean) ||
                                      geaendert("hersteller_nr", &Stammdaten::hersteller_nr) ||
                                      geaendert("inhalt", &Stammdaten::inhalt);
    // After a renaming the sources are found only under the new number, hence neue_nummer before
    // alte_nummer.
    if (identitaet_geaendert)
        for (const Zeile& q : gruppe_lesen(*this, neue_nummer.value_or(alte_nummer)))
            produktbasis_bestaetigen(*als_ganz(q["id"]));
    return anzahl;
}

// Changes only the fields given and cannot rename: eigene_nummer is not in the list and is skipped
// like any unknown name. Values are normalised first; then the previous own price goes into
// vk_verlauf and the fields are updated in one transaction.
int Datenbank::gruppen_stammdaten_teilsetzen(const QString& eigene_nummer,
                                              const std::vector<std::pair<QString, Wert>>& werte) {
    std::vector<std::pair<QString, Wert>> setzen;
    for (const auto& [name, wert] : werte) {
        if (!STAMMDATEN_SCHLUESSEL().contains(name))
            continue;
        // A name given twice keeps its first position and takes the last value, so the SET list
        // names each column once. The init capture is there because lambdas before C++20 cannot
        // capture a structured binding directly.
        auto it = std::find_if(setzen.begin(), setzen.end(), [&name = name](const auto& e) { return e.first == name; });
        if (it != setzen.end())
            it->second = wert;
        else
            setzen.emplace_back(name, wert);
    }

    // The step forward sits at the end of the body, because erase already returns the next
    // element; a further ++it after it would skip that element or run past the end.
    for (auto it = setzen.begin(); it != setzen.end();) {
        if (it->first == u"vk_preisbasis") {
            // Anything but the two known words, NULL included, is stored as "brutto".
            const bool gueltig = ist_text(it->second) && (std::get<QString>(it->second) == u"netto" ||
                                                          std::get<QString>(it->second) == u"brutto");
            if (!gueltig)
                it->second = QStringLiteral("brutto");
        } else if (it->first == u"mwst_satz") {
            const auto satz = als_zahl(it->second);
            if (!satz) {
                // An unreadable rate is dropped and the stored one stays, whereas
                // preisangaben_gruppen_setzen throws in that case.
                it = setzen.erase(it);
                continue;
            }
            it->second = begrenzt(*satz);
        }
        ++it;
    }
    // Also reached when an unreadable rate was the only field.
    if (setzen.empty())
        return 0;

    const QString schluessel = nummer_schluessel(eigene_nummer);
    if (schluessel.isEmpty())
        return 0;

    // The history row and the UPDATE belong together; a failure between them must not leave a
    // history entry for a change that did not happen.
    Transaktion t(con);
    const Wert* neuer_preis = finden(setzen, QStringLiteral("eigener_preis"));
    // Clearing the price with NULL writes no history row.
    if (neuer_preis && !ist_null(*neuer_preis)) {
        // Has to run before the UPDATE, which overwrites the old price. The lowest id with a price
        // stands for the whole group, so one change adds at most one row.
        const auto alt = con.erste(
            u"SELECT eigener_preis, vk_preisbasis FROM artikel "
            u"WHERE nummer_schluessel = ? AND eigener_preis IS NOT NULL ORDER BY id LIMIT 1",
            {schluessel});
        if (alt) {
            const auto vorher = als_zahl((*alt)[0]);
            const auto nachher = als_zahl(*neuer_preis);
            // The history receives the old price with its old basis, not the new one. From 19.99
            // to 20.49 a row with 19.99 is added; a difference of up to 0.0001 counts as the same
            // price.
            if (vorher && nachher && std::fabs(*vorher - *nachher) > 0.0001)
                con.ausfuehren(u"INSERT INTO vk_verlauf (eigene_nummer, zeitpunkt, vk, basis) VALUES (?, ?, ?, ?)",
                               {eigene_nummer, basis::iso_jetzt(), (*alt)[0], (*alt)[1]});
        }
    }

    QStringList zuweisungen;
    std::vector<Wert> parameter;
    // The names can be joined into the SQL because only those from STAMMDATEN_SCHLUESSEL got into
    // setzen.
    for (const auto& [name, wert] : setzen) {
        zuweisungen << name + QStringLiteral(" = ?");
        parameter.push_back(wert);
    }
    parameter.emplace_back(schluessel);
    con.ausfuehren(QStringLiteral("UPDATE artikel SET %1 WHERE nummer_schluessel = ?")
                       .arg(zuweisungen.join(QStringLiteral(", "))),
                   parameter);
    const int anzahl = con.geaendert();
    t.fertig();
    con.commit();
    return anzahl;
}

// Sets the flag on each source of the group, so that gruppen_stammdaten, which takes one marked
// source as enough, also sees it cleared.
int Datenbank::gruppen_prioritaet_setzen(const QString& eigene_nummer, bool wichtig) {
    const QString schluessel = nummer_schluessel(eigene_nummer);
    if (schluessel.isEmpty())
        return 0;
    con.ausfuehren(u"UPDATE artikel SET wichtig = ? WHERE nummer_schluessel = ?",
                   {qint64(wichtig ? 1 : 0), schluessel});
    const int anzahl = con.geaendert();
    con.commit();
    return anzahl;
}

// The stored rate counts only when the flag is 0. With flag 0 and rate 7 the result is 7; with
// flag 1, or none, the 7 is ignored and the area decides. The other overloads only fetch the three
// values and end here.
double Datenbank::_mwst_effektiv(const Wert& mwst_auto, const Wert& mwst_satz, const Wert& bereich) {
    const qint64 flag = als_ganz(mwst_auto).value_or(1);
    if (flag == 0)
        return gespeicherter_satz(mwst_satz);
    return steuer::satz_fuer_bereich(als_text(bereich));
}

double Datenbank::_mwst_effektiv(const Zeile& eintrag) {
    return _mwst_effektiv(wert_oder(eintrag, "mwst_auto"), wert_oder(eintrag, "mwst_satz"), wert_oder(eintrag, "bereich"));
}

double Datenbank::_mwst_effektiv(const Stammdaten& eintrag) {
    return _mwst_effektiv(Wert(eintrag.mwst_auto), Wert(eintrag.mwst_satz), Wert(eintrag.bereich));
}

// A missing key becomes NULL and so gets the same defaults as a NULL column.
double Datenbank::_mwst_effektiv(const std::map<QString, Wert>& eintrag) {
    const auto von = [&](const char* name) {
        const auto it = eintrag.find(QString::fromLatin1(name));
        return it == eintrag.end() ? Wert() : it->second;
    };
    return _mwst_effektiv(von("mwst_auto"), von("mwst_satz"), von("bereich"));
}

Datenbank::PreisangabenAuswahl Datenbank::preisangaben_auswahl(const QList<qint64>& artikel_ids) {
    return preisangaben_auswahl(std::vector<std::optional<qint64>>(artikel_ids.begin(), artikel_ids.end()));
}

// Widens the marked sources to whole own articles: marking one of three sources selects all three
// ids and one number. Also returns the price settings the selected sources have in common, as the
// starting point for a change through preisangaben_gruppen_setzen.
Datenbank::PreisangabenAuswahl Datenbank::preisangaben_auswahl(const std::vector<std::optional<qint64>>& artikel_ids) {
    // Drops missing ids and duplicates.
    QSet<qint64> markiert;
    for (const auto& id : artikel_ids)
        if (id)
            markiert.insert(*id);
    if (markiert.isEmpty())
        return {};

    // Both passes below use this one reading, and gewaehlt points into it, so it must outlive
    // those pointers.
    const std::vector<Zeile> alle = alle_artikel();
    QSet<QString> schluessel_menge;
    PreisangabenAuswahl auswahl;
    for (const Zeile& q : alle) {
        if (!markiert.contains(*als_ganz(q["id"])))
            continue;
        const QString nummer = als_text(wert_oder(q, "eigene_nummer"));
        const QString schluessel = nummer_schluessel(nummer);
        // Sources without an own number belong to no group and are left out even when marked. Of
        // several spellings with the same key, the first marked one is kept.
        if (schluessel.isEmpty() || schluessel_menge.contains(schluessel))
            continue;
        schluessel_menge.insert(schluessel);
        auswahl.nummern << nummer;
    }
    if (auswahl.nummern.isEmpty())
        return {};

    std::vector<const Zeile*> gewaehlt;
    // A second pass is needed because an unmarked source may stand in the list before the marked
    // one that brings its group in.
    for (const Zeile& q : alle) {
        if (schluessel_menge.contains(nummer_schluessel(als_text(wert_oder(q, "eigene_nummer"))))) {
            gewaehlt.push_back(&q);
            auswahl.ids << *als_ganz(q["id"]);
        }
    }

    // The one value all sources share, or nullopt when they differ.
    const auto einheitlich = [&](const char* name, const Wert& standard) -> std::optional<Wert> {
        std::vector<Wert> verschieden;
        for (const Zeile* q : gewaehlt) {
            Wert w = wert_oder(*q, name);
            // NULL is replaced by the column's default from SCHEMA before comparing, so a NULL
            // rate and 19 agree on 19, while 19 and 7 yield nullopt.
            if (ist_null(w))
                w = standard;
            if (std::none_of(verschieden.begin(), verschieden.end(), [&](const Wert& v) { return gleich(v, w); }))
                verschieden.push_back(w);
        }
        if (verschieden.size() != 1)
            return std::nullopt;
        return verschieden.front();
    };
    // A setting on which the sources differ is not assigned here.
    Preisangaben ausgang;
    if (const auto w = einheitlich("vk_preisbasis", QStringLiteral("brutto")))
        ausgang.vk_preisbasis = als_text(*w);
    if (const auto w = einheitlich("mwst_satz", 19.0))
        ausgang.mwst_satz = als_zahl(*w);
    if (const auto w = einheitlich("quell_preisbasis", QStringLiteral("auto")))
        ausgang.quell_preisbasis = als_text(*w);
    auswahl.ausgang = ausgang;
    return auswahl;
}

// Writes up to three price settings to all sources of the given articles. A basis other than the
// accepted words and a NULL rate mean "leave as it is"; a rate that is not a number throws before
// anything is written.
int Datenbank::preisangaben_gruppen_setzen(const QStringList& eigene_nummern, const QString& vk_preisbasis,
                                            const Wert& mwst_satz, const QString& quell_preisbasis) {
    QStringList schluessel;
    // Spellings of the same number collapse into one key, and empty keys are dropped so that
    // sources without a number are not reached.
    for (const QString& nummer : eigene_nummern) {
        const QString k = nummer_schluessel(nummer);
        if (!k.isEmpty() && !schluessel.contains(k))
            schluessel << k;
    }
    basis::codepunkt_sortieren(schluessel);

    QStringList zuweisungen;
    std::vector<Wert> parameter;
    if (vk_preisbasis == u"netto" || vk_preisbasis == u"brutto") {
        zuweisungen << QStringLiteral("vk_preisbasis = ?");
        parameter.emplace_back(vk_preisbasis);
    }
    if (!ist_null(mwst_satz)) {
        const auto satz = als_zahl(mwst_satz);
        if (!satz)
            throw basis::Eingabefehler(
                sprache::t("Der MwSt.-Satz „{wert}“ ist keine Zahl.", {{u"wert", als_text(mwst_satz)}}));
        zuweisungen << QStringLiteral("mwst_satz = ?");
        parameter.emplace_back(begrenzt(*satz));
    }
    if (quell_preisbasis == u"auto" || quell_preisbasis == u"netto" || quell_preisbasis == u"brutto") {
        zuweisungen << QStringLiteral("quell_preisbasis = ?");
        parameter.emplace_back(quell_preisbasis);
    }
    // Tested after the rate, so an unreadable rate is reported even if no article is selected.
    if (schluessel.isEmpty() || zuweisungen.isEmpty())
        return 0;

    // The keys travel as one JSON array, so that any number of own articles fits one
    // statement (no limit on bound parameters).
    basis::Json liste = basis::Json::array();
    for (const QString& k : schluessel)
        liste.push_back(k.toStdString());
    parameter.emplace_back(json_liste(liste));
    // json_each returns one row per array element, with the element in its column "value".
    con.ausfuehren(QStringLiteral("UPDATE artikel SET %1 WHERE nummer_schluessel IN "
                                  "(SELECT value FROM json_each(?))")
                       .arg(zuweisungen.join(QStringLiteral(", "))),
                   parameter);
    const int anzahl = con.geaendert();
    con.commit();
    return anzahl;
}

// Works on exactly the rows named by id and does not widen them to their groups; to change a whole
// own article, the list must hold the ids of all its sources. nullopt clears the price and adds
// nothing to the history.
int Datenbank::eigenen_preis_setzen(const QList<qint64>& artikel_ids, std::optional<double> preis) {
    if (artikel_ids.isEmpty())
        return 0;
    basis::Json liste = basis::Json::array();
    for (const qint64 id : artikel_ids)
        liste.push_back(id);
    const QString ids = json_liste(liste);

    Transaktion t(con);
    if (preis) {
        // One timestamp for all history rows of this call, so they can be recognised as one
        // change.
        const QString zeit = basis::iso_jetzt();
        // The grouping merges sources with the same number, price and basis: three sources at 9.99
        // give one history row, not three. If they held 9.99 and 10.49, each price would get its
        // own row. The query must run before the UPDATE below.
        const auto alte = con.abfrage(
            u"SELECT eigene_nummer, eigener_preis, vk_preisbasis FROM artikel "
            u"WHERE id IN (SELECT value FROM json_each(?)) AND eigener_preis IS NOT NULL "
            u"GROUP BY eigene_nummer, eigener_preis, vk_preisbasis ORDER BY min(id)",
            {ids});
        for (const Zeile& alt : alte) {
            const auto vorher = als_zahl(alt[1]);
            if (vorher && std::fabs(*vorher - *preis) > 0.0001)
                con.ausfuehren(u"INSERT INTO vk_verlauf (eigene_nummer, zeitpunkt, vk, basis) VALUES (?, ?, ?, ?)",
                               {alt[0], zeit, alt[1], alt[2]});
        }
    }
    con.ausfuehren(u"UPDATE artikel SET eigener_preis = ? WHERE id IN (SELECT value FROM json_each(?))",
                   {preis ? Wert(*preis) : Wert(), ids});
    t.fertig();
    con.commit();
    // The count of ids passed in, not of rows changed; a repeated or unknown id is counted too.
    return static_cast<int>(artikel_ids.size());
}

}  // namespace db
