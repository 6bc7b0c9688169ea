#pragma once
// How many articles a set of source rows covers: one article per own number, however many
// retailer sources it has. Texts that name articles count with this, texts that name sources
// count the rows.

#include "db/datenbank.h"
#include "db/zeilen.h"

#include <QSet>

#include <vector>

namespace db {

// Counts articles from `nummer_schluessel` keys handed in one row at a time: one per distinct
// key; an empty key (a row without an own number) is an article of its own.
class Artikelzaehler {
public:
    void zaehlen(const QString& schluessel) {
        if (schluessel.isEmpty())
            ++ohne_nummer_;
        else
            nummern_.insert(schluessel);
    }
    qint64 anzahl() const { return static_cast<qint64>(nummern_.size()) + ohne_nummer_; }

private:
    QSet<QString> nummern_;
    qint64 ohne_nummer_ = 0;
};

// The distinct `nummer_schluessel` of the rows' `eigene_nummer`. A row without an own number
// is an article of its own.
inline qint64 artikel_anzahl(const std::vector<Zeile>& quellen) {
    Artikelzaehler zaehler;
    for (const Zeile& zeile : quellen) zaehler.zaehlen(nummer_schluessel(text_oder(zeile, "eigene_nummer")));
    return zaehler.anzahl();
}

}  // namespace db
