/*
 * Brings search groups into one normal form and bases the row test, the JSON output and the group
 * edits on it. Sammler does this work: it trims terms and removes duplicates by folded key, while
 * the first spelling stays. The edits find their target by exact comparison with that spelling, so
 * callers must pass groups and terms as an earlier normalisation returned them. Edits that build
 * new groups normalise a second time, since the change can create duplicates. Suchpruefung keeps
 * folded terms and is meant to be built once and then asked for each row.
 */
#include "suchgruppen/suchgruppen.h"

#include "basis/text.h"

#include <QSet>

#include <algorithm>
#include <set>

namespace suchgruppen {

size_t qHash(const ExakterSuchbegriff& b, size_t seed) noexcept {
    return ::qHash(b.text, seed);
}

// Covers the same two members as operator==, so equal terms hash alike. "Hose" and "hose" are
// different keys here, although Sammler treats them as duplicates.
size_t qHash(const Suchbegriff& b, size_t seed) noexcept {
    return qHashMulti(seed, b.text(), b.exakt());
}

QString _suchbegriff_text(const Suchbegriff& begriff) {
    return begriff.text();
}

QString _suchbegriff_anzeige(const Suchbegriff& begriff) {
    return begriff.exakt() ? QStringLiteral("= ") + begriff.text() : begriff.text();
}

namespace {

using Begriffschluessel = std::pair<QString, bool>;  // (folded text, exact)
using Gruppenschluessel = std::vector<Begriffschluessel>;  // sorted: independent of term order

// Collects groups in normal form while the raw input is walked once.
class Sammler {
public:
    // The calls must come in the order gruppe_anfangen(), then begriff() for each term, then
    // gruppe_beenden(). The working state is cleared here and not at the end, so terms added
    // without a new start would extend the previous group.
    void gruppe_anfangen() {
        gruppe_.clear();
        schluessel_.clear();
    }

    void begriff(const QString& roh, bool exakt) {
        QString text = basis::trimmen(roh);
        if (text.isEmpty()) return;
        // The key is built before `text` is moved into the term below. The flag belongs to it:
        // after a plain "Hose", a plain " hose " is dropped, but an exact "hose" stays as a second
        // term.
        Begriffschluessel schluessel{basis::falten(text), exakt};
        if (!schluessel_.insert(schluessel).second) return;  // first occurrence wins
        gruppe_.append(exakt ? Suchbegriff::genau(std::move(text)) : Suchbegriff::einfach(std::move(text)));
    }

    void gruppe_beenden() {
        if (gruppe_.isEmpty()) return;
        // The set yields its keys sorted, so [Rot, Hose] and [hose, rot] both give (hose, false),
        // (rot, false) and the second group is dropped. gruppe_ itself keeps the order in which
        // the terms came.
        Gruppenschluessel schluessel(schluessel_.begin(), schluessel_.end());
        if (!gesehen_.insert(std::move(schluessel)).second) return;  // the earlier group stays
        ergebnis_.append(gruppe_);
    }

    void gruppe(const Suchgruppe& g) {
        gruppe_anfangen();
        for (const Suchbegriff& b : g) begriff(b.text(), b.exakt());
        gruppe_beenden();
    }

    // Callable only on an rvalue because it moves the list out; the collector is used up
    // afterwards.
    Gruppenliste ergebnis() && { return std::move(ergebnis_); }

private:
    Gruppenliste ergebnis_;
    std::set<Gruppenschluessel> gesehen_;
    Suchgruppe gruppe_;
    std::set<Begriffschluessel> schluessel_;
};

// The value must be a string: get_ref() throws for any other type, so callers test is_string()
// first.
QString json_zu_text(const basis::Json& wert) {
    return QString::fromStdString(wert.get_ref<const std::string&>());
}

void json_begriff(Sammler& sammler, const basis::Json& eintrag) {
    bool exakt = false;
    const basis::Json* text = &eintrag;
    if (eintrag.is_object()) {
        const auto e = eintrag.find("exakt");
        if (e != eintrag.end()) {
            if (!e->is_boolean()) return;
            exakt = e->get<bool>();
        }
        const auto t = eintrag.find("text");
        if (t == eintrag.end()) return;
        // Points into `eintrag` without a copy. The string test below then serves both forms, a
        // bare string and the "text" of an object.
        text = &*t;
    }
    if (!text->is_string()) return;
    sammler.begriff(json_zu_text(*text), exakt);
}

// Finds a group only with the same spelling, flags and term order: [rot, hose] does not find
// [hose, rot]. Callers pass a normalised list, so there is at most one hit.
std::optional<qsizetype> stelle(const Gruppenliste& gruppen, const Suchgruppe& gruppe) {
    const qsizetype i = gruppen.indexOf(gruppe);
    if (i < 0) return std::nullopt;
    return i;
}

}  // namespace

Gruppenliste _suchgruppen_normalisieren(const basis::Json& roh) {
    Sammler sammler;
    if (!roh.is_array()) return {};
    for (const basis::Json& eintrag : roh) {
        // ["rot", ["hose", "blau"]] gives two groups: rot, or hose together with blau. An object
        // directly in the outer array is skipped, so a lone exact term needs an array around it,
        // as _suchgruppen_serialisieren() writes it.
        if (eintrag.is_string()) {
            sammler.gruppe_anfangen();
            sammler.begriff(json_zu_text(eintrag), false);
            sammler.gruppe_beenden();
        } else if (eintrag.is_array()) {
            sammler.gruppe_anfangen();
            for (const basis::Json& b : eintrag) json_begriff(sammler, b);
            sammler.gruppe_beenden();
        }
    }
    return std::move(sammler).ergebnis();
}

Gruppenliste _suchgruppen_normalisieren(const Gruppenliste& roh) {
    Sammler sammler;
    for (const Suchgruppe& g : roh) sammler.gruppe(g);
    return std::move(sammler).ergebnis();
}

Gruppenliste _suchgruppen_normalisieren(const Gruppenliste& roh, const QString& anhang) {
    Sammler sammler;
    for (const Suchgruppe& g : roh) sammler.gruppe(g);
    sammler.gruppe_anfangen();
    // A blank text is dropped in begriff(), and gruppe_beenden() then skips the empty group, so an
    // empty search field adds nothing. The same holds for a text that is already a plain one-term
    // group.
    sammler.begriff(anhang, false);
    sammler.gruppe_beenden();
    return std::move(sammler).ergebnis();
}

basis::Json _suchgruppen_serialisieren(const Gruppenliste& gruppen) {
    basis::Json ergebnis = basis::Json::array();
    // Normalising before writing keeps blanks and duplicates out of stored views. The shapes
    // written below are those the JSON reader accepts, so the groups can be loaded again.
    for (const Suchgruppe& g : _suchgruppen_normalisieren(gruppen)) {
        basis::Json gruppe = basis::Json::array();
        for (const Suchbegriff& b : g) {
            if (b.exakt()) {
                basis::Json objekt = basis::Json::object();
                objekt["text"] = b.text().toStdString();
                objekt["exakt"] = true;
                gruppe.push_back(std::move(objekt));
            } else {
                gruppe.push_back(b.text().toStdString());
            }
        }
        ergebnis.push_back(std::move(gruppe));
    }
    return ergebnis;
}

basis::Json _suchgruppen_serialisieren(const basis::Json& gruppen) {
    return _suchgruppen_serialisieren(_suchgruppen_normalisieren(gruppen));
}

Suchpruefung::Suchpruefung(const Gruppenliste& gruppen) {
    // Normalisation guarantees at least one term per stored group. An empty group would satisfy
    // all_of() in passt() and let every row through.
    for (const Suchgruppe& g : _suchgruppen_normalisieren(gruppen)) {
        std::vector<Begriff> begriffe;
        begriffe.reserve(static_cast<size_t>(g.size()));
        for (const Suchbegriff& b : g) begriffe.push_back({basis::falten(b.text()), b.exakt()});
        gruppen_.push_back(std::move(begriffe));
    }
}

Suchpruefung::Suchpruefung(const basis::Json& gruppen) : Suchpruefung(_suchgruppen_normalisieren(gruppen)) {}

bool Suchpruefung::passt(const QStringList& teile, const std::optional<QStringList>& exakte_teile) const {
    // Needed because any_of() over no groups is false: without this line an empty search would
    // hide all rows.
    if (gruppen_.empty()) return true;
    const QStringList& exakt_quelle = exakte_teile ? *exakte_teile : teile;
    QSet<QString> exakt;
    exakt.reserve(exakt_quelle.size());
    // The parts are trimmed because the terms are: a cell " Rot " then equals the exact term
    // "rot". "Rotwein" does not equal it and is found only by the plain term.
    for (const QString& teil : exakt_quelle) exakt.insert(basis::falten(basis::trimmen(teil)));
    QStringList gefaltet;
    gefaltet.reserve(teile.size());
    for (const QString& teil : teile) gefaltet.append(basis::falten(teil));

    const auto trifft = [&](const Begriff& b) {
        if (b.exakt) return exakt.contains(b.gefaltet);
        return std::any_of(gefaltet.cbegin(), gefaltet.cend(),
                           [&](const QString& teil) { return teil.contains(b.gefaltet); });
    };
    return std::any_of(gruppen_.cbegin(), gruppen_.cend(),
                       [&](const std::vector<Begriff>& g) { return std::all_of(g.cbegin(), g.cend(), trifft); });
}

bool _suchgruppen_passen(const QStringList& teile, const Gruppenliste& gruppen,
                         const std::optional<QStringList>& exakte_teile) {
    // Folds all terms anew on each call; for many rows, build one Suchpruefung and call passt() on
    // it.
    return Suchpruefung(gruppen).passt(teile, exakte_teile);
}

bool _suchgruppen_passen(const QStringList& teile, const basis::Json& gruppen,
                         const std::optional<QStringList>& exakte_teile) {
    return Suchpruefung(gruppen).passt(teile, exakte_teile);
}

Gruppenliste gruppe_entfernt(const Gruppenliste& gruppen, const Suchgruppe& gruppe) {
    Gruppenliste ergebnis = _suchgruppen_normalisieren(gruppen);
    // Compares spelling and order, so a group passed with other letters or another term order
    // removes nothing.
    ergebnis.removeAll(gruppe);
    return ergebnis;
}

std::optional<Gruppenliste> begriff_modus_gesetzt(const Gruppenliste& gruppen, const Suchgruppe& gruppe,
                                                  const Suchbegriff& begriff, bool exakt) {
    Gruppenliste liste = _suchgruppen_normalisieren(gruppen);
    const auto i = stelle(liste, gruppe);
    if (!i || !liste[*i].contains(begriff)) return std::nullopt;
    const Suchbegriff neu = exakt ? Suchbegriff::genau(begriff.text()) : Suchbegriff::einfach(begriff.text());
    if (neu == begriff) return std::nullopt;
    Suchgruppe geaendert = liste[*i];
    // Replaces the term in place, so it keeps its position in the group.
    std::replace(geaendert.begin(), geaendert.end(), begriff, neu);
    liste[*i] = geaendert;
    // The switch can create a duplicate: in [Rot, = rot], making Rot exact gives [= Rot, = rot],
    // which shrinks to [= Rot]. The changed group can also coincide with another one, and then the
    // earlier of the two stays.
    return _suchgruppen_normalisieren(liste);
}

std::optional<Gruppenliste> gruppen_verknuepft(const Gruppenliste& gruppen, const Suchgruppe& quelle,
                                               const Suchgruppe& ziel) {
    Gruppenliste liste = _suchgruppen_normalisieren(gruppen);
    if (quelle == ziel) return std::nullopt;
    const auto iq = stelle(liste, quelle);
    const auto iz = stelle(liste, ziel);
    if (!iq || !iz) return std::nullopt;
    const qsizetype position = std::min(*iq, *iz);
    // Joining removes terms found in both: target [rot] and source [Rot, hose] give [rot, hose],
    // with the target's spelling. Neither group is empty, so there is exactly one joined group to
    // insert.
    const Gruppenliste verbunden = _suchgruppen_normalisieren(Gruppenliste{ziel + quelle});
    // The larger index goes first so that the smaller one stays valid. With the groups at 1 and 3,
    // 3 is removed, then 1, and the joined group goes in at 1; the other way round, the second
    // group would have moved to 2.
    liste.removeAt(std::max(*iq, *iz));
    liste.removeAt(position);
    liste.insert(position, verbunden.value(0));
    return _suchgruppen_normalisieren(liste);
}

std::optional<Gruppenliste> gruppe_getrennt(const Gruppenliste& gruppen, const Suchgruppe& gruppe) {
    Gruppenliste liste = _suchgruppen_normalisieren(gruppen);
    const auto i = stelle(liste, gruppe);
    if (!i || liste[*i].size() < 2) return std::nullopt;
    Gruppenliste neu;
    for (qsizetype k = 0; k < liste.size(); ++k) {
        if (k != *i) {
            neu.append(liste[k]);
            continue;
        }
        // Terms that had to match together become alternatives, so the list can show more rows
        // than before.
        for (const Suchbegriff& b : liste[k]) neu.append(Suchgruppe{b});
    }
    // Removes pieces that already exist as groups: splitting the second group of [[hose], [hose,
    // rot]] gives hose, hose, rot and ends as [[hose], [rot]].
    return _suchgruppen_normalisieren(neu);
}

}  // namespace suchgruppen
