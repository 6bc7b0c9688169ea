// The comparison window's result table: one fill of 180 hits of a free search (no own
// article), every fit worked out by the matcher against the search term.
#include "bench.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "db/datenbank.h"
#include "marktlauf/lauf.h"
#include "marktvergleich/marktvergleich_dialog.h"

#include <QLineEdit>
#include <QTableWidget>

#include <cstdio>
#include <memory>

namespace bench {

namespace {

constexpr int TREFFERZAHL = 180;

// Hits as several retailers deliver them for one term: varied titles, raw tile texts,
// prices (some missing), tax and promotion marks and reasons; no stored fit.
marktlauf::Trefferliste treffer_bauen() {
    static const char* const MARKEN[] = {"Weihenstephan", "Landliebe", "Bärenmarke", "Milbona", "Arla", "Gut&Günstig"};
    static const char* const SORTEN[] = {"Frische Vollmilch 3,5 %", "H-Milch 1,5 %", "Bio Vollmilch 3,8 %",
                                         "Laktosefreie Milch 1,5 %", "Haltbare Alpenmilch 3,5 %", "Milchreis Klassik"};
    static const char* const MENGEN[] = {"1 l", "0,5 l", "6 x 1 l", "12 x 1 l", "500 g", "1,5 l"};
    marktlauf::Trefferliste liste;
    liste.reserve(TREFFERZAHL);
    for (int i = 0; i < TREFFERZAHL; ++i) {
        basis::Json h = basis::Json::object();
        const QString titel = QStringLiteral("%1 %2 %3, Artikel %4")
                                  .arg(QString::fromUtf8(MARKEN[i % 6]), QString::fromUtf8(SORTEN[(i / 6) % 6]),
                                       QString::fromUtf8(MENGEN[(i / 36) % 6]))
                                  .arg(1000 + i);
        h["shop"] = QStringLiteral("Händler %1").arg(i % 15).toStdString();
        h["titel"] = titel.toStdString();
        h["rohtext"] = (titel + QStringLiteral(" Grundpreis 1,19 €/l inkl. MwSt. zzgl. Versand")).toStdString();
        h["url"] = QStringLiteral("https://haendler-%1.example/produkt/%2").arg(i % 15).arg(i).toStdString();
        if (i % 9 != 0) h["preis"] = 0.79 + (i % 23) * 0.37;
        if (i % 5 == 0) h["preis_brutto"] = true;
        if (i % 7 == 0) h["gross"] = true;
        if (i % 11 == 0) {
            h["aktion"] = true;
            h["rabatt"] = 15;
        }
        if (i % 13 == 0) h["ist_staffel"] = true;
        if (i % 17 == 0) h["quelle_merkmale"] = "Suchmaschine";
        if (i % 3 == 0) h["ean"] = QStringLiteral("40%1").arg(10000000000LL + i).toStdString();
        h["marke"] = MARKEN[i % 6];
        h["stufe"] = "wahrscheinlich";
        h["gruende"] = basis::Json::array({"Marke stimmt überein", "Menge passt"});
        liste.push_back(marktlauf::treffer(std::move(h)));
    }
    return liste;
}

}  // namespace

void vergleich_tabelle(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    motor_aufwaermen();
    marktvergleich::MarktvergleichDialog dialog(
        datenbank, nullptr, std::nullopt, false, marktvergleich::MarktvergleichDialog::Beschriftung{}, QString(),
        marktvergleich::MarktvergleichDialog::Suchfunktion{},
        [](const QString&, QObject*, std::function<void(const browser::Shopliste&)> antwort) { antwort({}); });
    dialog.show();
    dialog.feld_begriff->setText(QStringLiteral("Weihenstephan Vollmilch 3,5 % 1 l"));
    dialog.alle_treffer = treffer_bauen();
    lauf.messen([&] { dialog._tabelle_fuellen(); });

    // The work really happened: every row filled, sorted by fit (best first).
    if (dialog.tabelle->rowCount() != TREFFERZAHL || dialog.alle_treffer.size() != std::size_t(TREFFERZAHL))
        throw basis::Laufzeitfehler(QStringLiteral("Die Tabelle zeigt %1 von %2 Treffern.")
                                        .arg(dialog.tabelle->rowCount())
                                        .arg(TREFFERZAHL));
    int vorher = 101;
    for (int r = 0; r < TREFFERZAHL; ++r) {
        for (int s = 0; s < 5; ++s)
            if (!dialog.tabelle->item(r, s))
                throw basis::Laufzeitfehler(QStringLiteral("Zeile %1 hat eine leere Zelle.").arg(r));
        const int fit = dialog._passgenauigkeit(*dialog.alle_treffer[std::size_t(r)]);
        if (fit > vorher) throw basis::Laufzeitfehler(QStringLiteral("Die Treffer stehen nicht nach Passung sortiert."));
        vorher = fit;
        // The row shows this hit (its title cell) with a fit cell; the fit itself is the number
        // worked out above, never read back from the cell's display text.
        if (dialog.tabelle->item(r, 2)->text().isEmpty() ||
            dialog.tabelle->item(r, 3)->text() != basis::json_feld_text(*dialog.alle_treffer[std::size_t(r)], "titel"))
            throw basis::Laufzeitfehler(QStringLiteral("Zeile %1 zeigt nicht ihren Treffer.").arg(r));
    }
    const int oben = dialog._passgenauigkeit(*dialog.alle_treffer.front());
    std::fprintf(stdout, "  vergleich_tabelle: %d Zeilen, beste Passung %d %%, schwächste %d %%\n", TREFFERZAHL, oben, vorher);
    std::fflush(stdout);
    dialog.close();
}

}  // namespace bench
