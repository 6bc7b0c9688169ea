#pragma once
// What a template run reports in a test: progress lines, article results and its end, plus
// the articles it is given.

#include "basis/json.h"
#include "db/datenbank.h"
#include "vorlagenlauf/vorlagenlauf.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

namespace testbib {

// A text member of a result record; "" when missing or no text.
inline QString satztext(const basis::Json& satz, const char* schluessel) {
    const auto it = satz.find(schluessel);
    return it != satz.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

struct Laufprotokoll {
    QList<basis::Json> ergebnisse;
    QStringList fortschritte;
    QList<basis::Json> enden;
    std::function<void(const basis::Json&)> bei_ergebnis;

    void verbinden(vorlagenlauf::Vorlagenlauf& lauf) {
        using vorlagenlauf::Vorlagenlauf;
        QObject::connect(&lauf, &Vorlagenlauf::fortschritt, [this](int, int, const QString& t) { fortschritte << t; });
        QObject::connect(&lauf, &Vorlagenlauf::artikel_fertig, [this](const basis::Json& e) {
            ergebnisse << e;
            if (bei_ergebnis) bei_ergebnis(e);
        });
        QObject::connect(&lauf, &Vorlagenlauf::fertig, [this](const basis::Json& z) { enden << z; });
    }
};

// A source "Artikel <nummer>" at `url` with the fields of `felder` (JSON text).
inline qint64 laufartikel(db::Datenbank& datenbank, const char* nummer, const QString& url, const char* felder) {
    db::Datenbank::NeuerArtikel neu;
    neu.eigene_nummer = QString::fromUtf8(nummer);
    neu.bezeichnung = QStringLiteral("Artikel ") + QString::fromUtf8(nummer);
    neu.url = url;
    neu.felder = basis::json_lesen(felder);
    return datenbank.artikel_anlegen(neu);
}

// The stored rows of the given sources, in that order.
inline std::vector<db::Zeile> laufzeilen(db::Datenbank& datenbank, const QList<qint64>& ids) {
    std::vector<db::Zeile> liste;
    for (qint64 id : ids) liste.push_back(*datenbank.artikel(id));
    return liste;
}

}  // namespace testbib
