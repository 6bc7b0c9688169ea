#pragma once
// Field values for identity and product-change tests written as one short text:
// "ean=4001234567890|marke=Bio" becomes a map of texts; values keep their blanks.

#include "produktintelligenz/identitaet.h"

#include <QString>

#include <map>

namespace testbib {

inline produktintelligenz::Felder felder(const QString& text) {
    std::map<QString, QString> werte;
    for (const QString& teil : text.split(u'|', Qt::SkipEmptyParts)) {
        const qsizetype gleich = teil.indexOf(u'=');
        werte[teil.left(gleich)] = teil.mid(gleich + 1);
    }
    return produktintelligenz::Felder(werte);
}

}  // namespace testbib
