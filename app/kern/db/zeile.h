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

}  // namespace db
