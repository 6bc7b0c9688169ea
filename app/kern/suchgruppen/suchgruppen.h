#pragma once
// Search terms and search groups of the article list. A row passes when at least one group
// matches (OR); a group matches when every one of its terms matches (AND). A plain term must
// occur inside one of the row's texts, an exact term must equal one of them as a whole; both
// ignore case (full case folding).
//
// Every operation here is a pure function. None of them fails on malformed input: what cannot
// be used is dropped at the level where it occurs.

#include "basis/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace suchgruppen {

// An exact term: matches only a whole text. Immutable; equal when the stored texts are equal
// (case-sensitive).
struct ExakterSuchbegriff {
    const QString text;

    explicit ExakterSuchbegriff(QString t) : text(std::move(t)) {}
    bool operator==(const ExakterSuchbegriff& o) const { return text == o.text; }
};

size_t qHash(const ExakterSuchbegriff& b, size_t seed = 0) noexcept;

// One search term: a plain text or an exact term. A plain term never equals an exact term,
// even with the same text.
class Suchbegriff {
public:
    Suchbegriff() = default;
    Suchbegriff(QString text) : text_(std::move(text)) {}  // NOLINT: a plain text is a term
    Suchbegriff(const ExakterSuchbegriff& e) : text_(e.text), exakt_(true) {}  // NOLINT

    static Suchbegriff einfach(QString text) { return Suchbegriff(std::move(text)); }
    static Suchbegriff genau(QString text) { return Suchbegriff(ExakterSuchbegriff(std::move(text))); }

    const QString& text() const { return text_; }
    bool exakt() const { return exakt_; }

    bool operator==(const Suchbegriff& o) const { return exakt_ == o.exakt_ && text_ == o.text_; }

private:
    QString text_;
    bool exakt_ = false;
};

size_t qHash(const Suchbegriff& b, size_t seed = 0) noexcept;

// An ordered sequence of terms that must all match. Equal to another group only with the
// same terms at the same positions.
using Suchgruppe = QList<Suchbegriff>;
// The form in which normalisation returns groups and the main window keeps them.
using Gruppenliste = QList<Suchgruppe>;

// The text of a term, without any mark.
QString _suchbegriff_text(const Suchbegriff& begriff);
// What chips and the chip menu show: "= " before an exact term's text.
QString _suchbegriff_anzeige(const Suchbegriff& begriff);

// Normal form: trimmed, non-empty terms; within a group no two terms with the same
// (folded text, exact flag); no empty group; no two groups with the same set of such keys.
// The first occurrence wins and keeps its letters.
//
// From a JSON value (a stored filter view, any shape): anything but an array gives no
// groups; a string entry is a one-term group, an array entry a group, other entries are
// skipped; inside a group a string is a plain term, an object gives "text" and "exakt"
// (absent = false, neither true nor false = the term is dropped), anything else is dropped.
Gruppenliste _suchgruppen_normalisieren(const basis::Json& roh);
// From the program's own groups.
Gruppenliste _suchgruppen_normalisieren(const Gruppenliste& roh);
// From the program's own groups with a text appended as one more entry (a one-term plain
// group), as the search field contributes it.
Gruppenliste _suchgruppen_normalisieren(const Gruppenliste& roh, const QString& anhang);

// JSON-ready form of the normalised groups: an array of arrays; a plain term is a string, an
// exact term the object {"text": ..., "exakt": true}. "exakt": false is never written.
basis::Json _suchgruppen_serialisieren(const Gruppenliste& gruppen);
basis::Json _suchgruppen_serialisieren(const basis::Json& gruppen);

// The row test, prepared once for a set of groups so that a table reload folds every term
// only once. A part that is a null QString counts as the empty text.
class Suchpruefung {
public:
    explicit Suchpruefung(const Gruppenliste& gruppen);
    explicit Suchpruefung(const basis::Json& gruppen);

    // True without groups. `exakte_teile` without a value means `teile` themselves; an empty
    // list is used as it is (then no exact term can match).
    bool passt(const QStringList& teile, const std::optional<QStringList>& exakte_teile = std::nullopt) const;
    bool leer() const { return gruppen_.empty(); }

private:
    struct Begriff {
        QString gefaltet;
        bool exakt;
    };
    std::vector<std::vector<Begriff>> gruppen_;
};

bool _suchgruppen_passen(const QStringList& teile, const Gruppenliste& gruppen,
                         const std::optional<QStringList>& exakte_teile = std::nullopt);
bool _suchgruppen_passen(const QStringList& teile, const basis::Json& gruppen,
                         const std::optional<QStringList>& exakte_teile = std::nullopt);

// The changing operations on the main window's groups. Each works on the normalised list
// and returns the new normalised list; nullopt means "no change, no reload".

// Without every group equal, term by term, to `gruppe`. Always a result: the window reloads
// also when the group was no longer there.
Gruppenliste gruppe_entfernt(const Gruppenliste& gruppen, const Suchgruppe& gruppe);
// `begriff` of `gruppe` switched to the exact or plain form of its text. nullopt when the
// group or the term is missing or the term has that mode already.
std::optional<Gruppenliste> begriff_modus_gesetzt(const Gruppenliste& gruppen, const Suchgruppe& gruppe,
                                                  const Suchbegriff& begriff, bool exakt);
// `ziel` and `quelle` joined into one group (the terms of `ziel`, then those of `quelle`) at
// the earlier of their positions. nullopt when they are equal or either is missing.
std::optional<Gruppenliste> gruppen_verknuepft(const Gruppenliste& gruppen, const Suchgruppe& quelle,
                                               const Suchgruppe& ziel);
// `gruppe` replaced, at its position, by one single-term group per term. nullopt when the
// group is missing or has fewer than two terms.
std::optional<Gruppenliste> gruppe_getrennt(const Gruppenliste& gruppen, const Suchgruppe& gruppe);

}  // namespace suchgruppen

template <>
struct std::hash<suchgruppen::ExakterSuchbegriff> {
    size_t operator()(const suchgruppen::ExakterSuchbegriff& b) const noexcept { return suchgruppen::qHash(b); }
};

template <>
struct std::hash<suchgruppen::Suchbegriff> {
    size_t operator()(const suchgruppen::Suchbegriff& b) const noexcept { return suchgruppen::qHash(b); }
};
