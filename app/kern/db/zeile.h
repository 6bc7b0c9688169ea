#pragma once
// One result row: values by position or by column name. All rows of one query share one
// list of column names, and a row's values never change once read, so its copies share
// them too: copying a row copies two handles, however many columns it has.

#include "db/wert.h"

#include <QAnyStringView>
#include <QStringList>

#include <memory>
#include <vector>

namespace db {

class Zeile {
public:
    Zeile() = default;
    Zeile(std::shared_ptr<const QStringList> spalten, std::vector<Wert> werte);
    // Values held elsewhere (the reader keeps several rows' values in one block).
    Zeile(std::shared_ptr<const QStringList> spalten, std::shared_ptr<const std::vector<Wert>> werte);

    int groesse() const { return werte_ ? static_cast<int>(werte_->size()) : 0; }
    const QStringList& spalten() const;
    const std::vector<Wert>& werte() const;

    // By position; a position outside the row throws basis::Laufzeitfehler.
    const Wert& wert(int stelle) const;
    const Wert& operator[](int stelle) const { return wert(stelle); }

    // By column name, ASCII letters compared without case ("ID" finds "id", "Ä" does not
    // find "ä"); with duplicate names the first column wins. An unknown name throws
    // basis::Laufzeitfehler.
    const Wert& wert(QAnyStringView name) const;
    const Wert& operator[](QAnyStringView name) const { return wert(name); }

    // Position of a column name, -1 when the row has no such column.
    int stelle_von(QAnyStringView name) const;
    bool hat(QAnyStringView name) const { return stelle_von(name) >= 0; }

private:
    std::shared_ptr<const QStringList> spalten_;
    std::shared_ptr<const std::vector<Wert>> werte_;  // null only for an empty row
};

// A column read by name from many rows: its position is looked up once for all rows of one
// query (they share their column list) and again only when a row of another query comes.
// `name` must outlive the object (a literal).
class Spalte {
public:
    explicit Spalte(QAnyStringView name) : name_(name) {}
    // The column's position in `zeile`, -1 when it has none.
    int stelle(const Zeile& zeile) {
        if (spalten_ != &zeile.spalten()) {
            spalten_ = &zeile.spalten();
            stelle_ = zeile.stelle_von(name_);
        }
        return stelle_;
    }

private:
    QAnyStringView name_;
    const QStringList* spalten_ = nullptr;
    int stelle_ = -1;
};

}  // namespace db
