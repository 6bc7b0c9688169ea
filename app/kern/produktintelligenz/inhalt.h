#pragma once
// Normalised package contents (record Inhalt with its comparison key) and the similarity of
// two product titles, for the product-identity watch. Pure functions; the one pattern is
// compiled once, on first use. This content reader follows rules of its own and shares
// nothing with einheiten::inhalt_lesen.

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <optional>

namespace produktintelligenz {

// Comparison key of a content: the unit first, then the total rounded to 6 places.
struct Schluessel {
    QString einheit;
    double gesamt = 0.0;

    bool operator==(const Schluessel&) const = default;
};

// Immutable record of one package content.
class Inhalt {
public:
    Inhalt() = default;
    explicit Inhalt(QString roh, std::optional<double> gesamt = std::nullopt, QString einheit = {},
                    std::optional<double> packungen = std::nullopt);

    // The input with white-space runs (no-break spaces included) collapsed to one blank, trimmed.
    const QString& roh() const { return roh_; }
    // Total in einheit (one pack times the packs); nullopt when no amount was recognised.
    const std::optional<double>& gesamt() const { return gesamt_; }
    // "g", "ml" or "Stück"; empty when no amount was recognised.
    const QString& einheit() const { return einheit_; }
    // Number of packs (1.0 when none is named); nullopt when no amount was recognised.
    const std::optional<double>& packungen() const { return packungen_; }

    // nullopt when gesamt has no value or einheit is empty.
    std::optional<Schluessel> schluessel() const;

    bool operator==(const Inhalt&) const = default;

private:
    QString roh_;
    std::optional<double> gesamt_;
    QString einheit_;
    std::optional<double> packungen_;
};

size_t qHash(const Inhalt& inhalt, size_t seed = 0) noexcept;

// Always a record; one without gesamt when the text (null view: missing) holds no amount.
Inhalt inhalt_normalisieren(QStringView text);

// Similarity of two titles from 0.0 to 1.0: the larger of the sequence ratio and the word
// overlap of the normalised titles; 1.0 when both normalise to empty, 0.0 when one does.
double textaehnlichkeit(QStringView alt, QStringView neu);

// Number text: with a comma, points are thousands separators; nullopt when it does not read.
std::optional<double> _float(QStringView text);

// Title for comparison: case-folded, every character other than a-z, 0-9, ä, ö, ü, ß
// separates words, words of one character and stop words dropped.
QString _text_normalisieren(QStringView text);

}  // namespace produktintelligenz

template <>
struct std::hash<produktintelligenz::Inhalt> {
    size_t operator()(const produktintelligenz::Inhalt& inhalt) const noexcept {
        return produktintelligenz::qHash(inhalt);
    }
};
