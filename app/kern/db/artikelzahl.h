#pragma once
// How many articles a set of source rows covers: one article per own number, however many
// retailer sources it has. Texts that name articles count with this, texts that name sources
// count the rows.

#include "db/datenbank.h"
#include "db/zeilen.h"

#include <QSet>

#include <vector>

namespace db {

// The distinct `nummer_schluessel` of the rows' `eigene_nummer`. A row without an own number
// is an article of its own.
inline qint64 artikel_anzahl(const std::vector<Zeile>& quellen) {
    QSet<QString> nummern;
    qint64 ohne_nummer = 0;
    for (const Zeile& zeile : quellen) {
        const QString schluessel = nummer_schluessel(text_oder(zeile, "eigene_nummer"));
        if (schluessel.isEmpty())
            ++ohne_nummer;
        else
            nummern.insert(schluessel);
    }
    return static_cast<qint64>(nummern.size()) + ohne_nummer;
}

}  // namespace db
