#pragma once
// What an edit window saves: the values the user changed there, weighed against what the store
// holds now. A value changed here and, since the window opened, stored anew elsewhere too (another
// window or process, a bulk change, the program) is a contradiction the user decides before
// anything is written: keep the input, or take the stored value. Everything the user left
// untouched is never written, so it keeps what was stored meanwhile.

#include "db/wert.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace abgleich {

// One value the user changed: as stored when the window opened, and as typed.
struct Aenderung {
    QString schluessel;
    db::Wert gelesen;
    db::Wert neu;
};

// Two values the same for the user: numbers by value, NULL and the empty text alike, texts
// exactly.
bool wert_gleich(const db::Wert& a, const db::Wert& b);

class Abgleich {
public:
    // A key's name as the window labels it, translated; a stored or typed value of a key as
    // the question shows it, in the interface language.
    using Name = std::function<QString(const QString& schluessel)>;
    using Anzeige = std::function<QString(const QString& schluessel, const db::Wert& wert)>;
    Abgleich(std::vector<Aenderung> aenderungen, Name name, Anzeige anzeige)
        : aenderungen_(std::move(aenderungen)), name_(std::move(name)), anzeige_(std::move(anzeige)) {}

    bool leer() const { return aenderungen_.empty(); }

    // What to write after weighing against the store now: each key's new value, and what each
    // written key must still hold when the write comes (the writer's compare).
    struct Schreiben {
        std::vector<std::pair<QString, db::Wert>> werte;
        std::vector<std::pair<QString, db::Wert>> erwartet;
        bool enthaelt(const QString& schluessel) const;
    };
    // `jetzt` gives a key's stored value now. Every changed key whose stored value differs from
    // what was read and from the input is asked about in one question in `fenster`, unless
    // the user decided it before over the same stored value. A key whose value is no value to
    // show (the name gives it, the display gives the empty text) is named as changed on both
    // sides. nullopt: the user went back to the window.
    std::optional<Schreiben> entscheiden(QWidget* fenster, const std::function<db::Wert(const QString&)>& jetzt);

private:
    std::vector<Aenderung> aenderungen_;
    Name name_;
    Anzeige anzeige_;
    // Decided keys: the stored value then, and whether the input stays.
    std::map<QString, std::pair<db::Wert, bool>> entschieden_;
};

}  // namespace abgleich
