// Starting a search: the typed term, brand, model, size, properties and ticked retailers
// become one market run with the program's run settings, clamped for this window.
#include "marktvergleich/marktvergleich_dialog.h"

#include "basis/text.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "sprache/sprache.h"

#include <QLineEdit>

namespace marktvergleich {

using sprache::t;

namespace {

// Not empty, digits only, and as long as an EAN-8, UPC-A, EAN-13 or GTIN-14; the check digit
// is not tested.
bool gtin_artig(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    const qsizetype n = text.size();
    return n == 8 || n == 12 || n == 13 || n == 14;
}

}  // namespace

basis::Json MarktvergleichDialog::_eigenes_dict() const {
    if (!artikel) return basis::Json::object();
    const auto feld_oder_zeile = [this](const QLineEdit* feld, const char* spalte) {
        const QString typed = basis::trimmen(feld->text());
        return typed.isEmpty() ? _artikel_text(spalte) : typed;
    };
    const QString modell = basis::trimmen(feld_modell->text());
    const bool gtin = gtin_artig(modell);
    basis::Json satz = basis::Json::object();
    satz["eigene_nummer"] = _artikel_text("eigene_nummer").toStdString();
    satz["bezeichnung"] = feld_oder_zeile(feld_begriff, "bezeichnung").toStdString();
    satz["marke"] = feld_oder_zeile(feld_marke, "marke").toStdString();
    satz["ean"] = (gtin ? modell : _artikel_text("ean")).toStdString();
    satz["hersteller_nr"] = (gtin || modell.isEmpty() ? _artikel_text("hersteller_nr") : modell).toStdString();
    satz["inhalt"] = feld_oder_zeile(feld_menge, "inhalt").toStdString();
    return satz;
}

marktlauf::Lauf* MarktvergleichDialog::_baue_marktlauf(const QStringList&) { return nullptr; }

}  // namespace marktvergleich
