#pragma once
// Price history series as the history store builds them and the history chart draws them:
// per retailer source a time-ordered list of comparable gross prices, each with its
// promotion mark and, where a lower tier price took the place of the unit price, that tier
// price.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace db {

// One reading of a source as a chart point.
struct Verlaufspunkt {
    QDateTime zeit;                 // local time of the reading
    double preis = 0.0;             // comparable gross price; the tier price where it replaced it
    bool aktion = false;            // the page showed a promotion price
    std::optional<double> staffel;  // the tier price when it replaced the price, else none

    bool operator==(const Verlaufspunkt&) const = default;
};

// Series label -> points, in insertion order: the span line lists the series in the group's
// order (the chart sorts them by label itself), so a sorted map would not do.
class Verlaufsreihen {
public:
    using Eintrag = std::pair<QString, QList<Verlaufspunkt>>;

    bool isEmpty() const { return eintraege_.isEmpty(); }
    qsizetype size() const { return eintraege_.size(); }
    // A new label is appended; a known one keeps its place and gets the new points.
    void insert(const QString& label, const QList<Verlaufspunkt>& punkte) {
        for (Eintrag& e : eintraege_)
            if (e.first == label) {
                e.second = punkte;
                return;
            }
        eintraege_.append({label, punkte});
    }
    bool contains(const QString& label) const {
        for (const Eintrag& e : eintraege_)
            if (e.first == label) return true;
        return false;
    }
    // The points of `label`; empty when there is no such series.
    QList<Verlaufspunkt> value(const QString& label) const {
        for (const Eintrag& e : eintraege_)
            if (e.first == label) return e.second;
        return {};
    }
    QStringList keys() const {
        QStringList k;
        k.reserve(eintraege_.size());
        for (const Eintrag& e : eintraege_) k << e.first;
        return k;
    }
    const Eintrag& at(qsizetype i) const { return eintraege_.at(i); }
    QList<Eintrag>::const_iterator begin() const { return eintraege_.cbegin(); }
    QList<Eintrag>::const_iterator end() const { return eintraege_.cend(); }

    bool operator==(const Verlaufsreihen&) const = default;

private:
    QList<Eintrag> eintraege_;
};

// Sum-up of one series over the chosen period (spanne_auswerten).
struct Spannenwerte {
    double min = 0.0;
    double max = 0.0;
    double schnitt = 0.0;  // arithmetic mean at full precision
    qint64 anzahl = 0;
    double aktuell = 0.0;  // price of the newest point

    bool operator==(const Spannenwerte&) const = default;
};
// Series label -> its span, in the order of the group's series.
using Spannen = QList<std::pair<QString, Spannenwerte>>;

}  // namespace db
