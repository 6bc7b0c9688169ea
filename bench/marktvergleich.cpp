// The comparison window for an own article: built and shown offscreen over the generated file,
// the stored-shop read answered at once; and one rebuild of its retailer boxes.
#include "bench.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "haendler/markt.h"
#include "marktvergleich/marktvergleich_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

#include <cstdio>
#include <memory>

namespace bench {

namespace {

using marktvergleich::MarktvergleichDialog;

// The profile holds cookies of every second stored retailer, enough to count as set up.
MarktvergleichDialog::Shopleser sofort_leser(db::Datenbank& datenbank) {
    browser::Shopliste shops;
    int i = 0;
    for (const haendler::Eintrag& e : haendler::aus_datenbank(datenbank))
        if (i++ % 2 == 0) shops.emplace_back(e.domain, 5);
    return [shops](const QString&, QObject*, std::function<void(const browser::Shopliste&)> antwort) { antwort(shops); };
}

// The article the window is opened for, as its opener passes it: read before, not timed.
db::Zeile ein_artikel(db::Datenbank& datenbank) {
    const db::Wert id = datenbank.con.wert(u"SELECT MIN(id) FROM artikel");
    const std::optional<db::Zeile> zeile = std::holds_alternative<qint64>(id) ? datenbank.artikel(std::get<qint64>(id)) : std::nullopt;
    if (!zeile) throw basis::Laufzeitfehler(QStringLiteral("Die Datenbank hat keinen Artikel."));
    return *zeile;
}

std::unique_ptr<MarktvergleichDialog> dialog_bauen(db::Datenbank& datenbank, const db::Zeile& artikel,
                                                   const MarktvergleichDialog::Shopleser& leser) {
    return std::make_unique<MarktvergleichDialog>(datenbank, nullptr, artikel, false,
                                                  MarktvergleichDialog::Beschriftung{}, QString(),
                                                  MarktvergleichDialog::Suchfunktion{}, leser);
}

// The boxes stand for every stored retailer and show the readiness the reader answered.
void pruefen(const MarktvergleichDialog& d, db::Datenbank& datenbank, const char* name) {
    const std::size_t erwartet = haendler::eintraege(datenbank).size();
    if (erwartet == 0 || d.kreuze.size() != erwartet)
        throw basis::Laufzeitfehler(QStringLiteral("Der Vergleich zeigt %1 von %2 Händlern.").arg(d.kreuze.size()).arg(erwartet));
    if (!d._eingerichtet || d._eingerichtet->isEmpty())
        throw basis::Laufzeitfehler(QStringLiteral("Der Einrichtungsstand der Händler fehlt."));
    int offen = 0;
    for (const auto& [domain, kreuz] : d.kreuze)
        if (kreuz->text().endsWith(QStringLiteral("   ○"))) ++offen;
    if (offen != int(erwartet) - int(d._eingerichtet->size()))
        throw basis::Laufzeitfehler(QStringLiteral("Die Händler tragen nicht ihren Einrichtungsstand."));
    std::fprintf(stdout, "  %s: %zu Händler, %lld eingerichtet\n", name, erwartet, qint64(d._eingerichtet->size()));
    std::fflush(stdout);
}

}  // namespace

void vergleich_oeffnen(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    motor_aufwaermen();
    const MarktvergleichDialog::Shopleser leser = sofort_leser(datenbank);
    const db::Zeile artikel = ein_artikel(datenbank);
    std::unique_ptr<MarktvergleichDialog> dialog;
    lauf.messen([&] {
        dialog = dialog_bauen(datenbank, artikel, leser);
        dialog->show();
    });
    if (!dialog->isVisible() || dialog->feld_begriff->text().isEmpty())
        throw basis::Laufzeitfehler(QStringLiteral("Der Vergleich steht nicht mit einem Suchbegriff offen."));
    pruefen(*dialog, datenbank, "vergleich_oeffnen");
    dialog->close();
}

void vergleich_haendler_aufbauen(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    motor_aufwaermen();
    std::unique_ptr<MarktvergleichDialog> dialog = dialog_bauen(datenbank, ein_artikel(datenbank), sofort_leser(datenbank));
    dialog->show();
    const QStringList haken = dialog->_angekreuzt();
    lauf.messen([&] { dialog->_haendler_aufbauen(QSet<QString>(haken.begin(), haken.end())); });
    if (dialog->_angekreuzt() != haken) throw basis::Laufzeitfehler(QStringLiteral("Die Haken gingen beim Neuaufbau verloren."));
    pruefen(*dialog, datenbank, "vergleich_haendler_aufbauen");
    dialog->close();
}

namespace {

// A hit as a market run delivers it: title with a content, price, address, fit.
marktlauf::Treffer bench_treffer(int i) {
    basis::Json satz = basis::Json::object();
    satz["titel"] = QStringLiteral("Hafermilch Barista %1 1 l").arg(i).toStdString();
    satz["preis"] = 1.19 + (i % 37) * 0.07;
    satz["url"] = QStringLiteral("https://www.haendler%1.test/p/%2").arg(i % 25).arg(i).toStdString();
    satz["passgenauigkeit"] = 40 + i % 60;
    return marktlauf::treffer(std::move(satz));
}

}  // namespace

void vergleich_shop_fertig(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    motor_aufwaermen();
    std::unique_ptr<MarktvergleichDialog> dialog(new MarktvergleichDialog(
        datenbank, nullptr, std::nullopt, false, MarktvergleichDialog::Beschriftung{}, QString(),
        MarktvergleichDialog::Suchfunktion{}, sofort_leser(datenbank)));
    dialog->show();
    dialog->feld_begriff->setText(QStringLiteral("Hafermilch Barista"));
    dialog->feld_menge->setText(QStringLiteral("1 l"));
    dialog->_suche_merken(dialog->_suchangaben());
    for (int i = 0; i < 144; ++i) dialog->alle_treffer.push_back(bench_treffer(i));
    marktlauf::Shopergebnis ergebnis;
    ergebnis.domain = QStringLiteral("haendler7.test");
    ergebnis.shop = QStringLiteral("Händler 7");
    ergebnis.zustand = QStringLiteral("ok");
    for (int i = 0; i < 25; ++i) ergebnis.treffer.push_back(bench_treffer(1000 + i));
    lauf.messen([&] { dialog->_shop_fertig(ergebnis); });
    if (dialog->alle_treffer.size() != 150 || dialog->haendlerstand->count() != 1 || dialog->tabelle->rowCount() != 150)
        throw basis::Laufzeitfehler(QStringLiteral("Die Tabelle zeigt %1 statt 150 Treffer.").arg(dialog->tabelle->rowCount()));
    std::fprintf(stdout, "  vergleich_shop_fertig: %d Zeilen\n", dialog->tabelle->rowCount());
    std::fflush(stdout);
    dialog->close();
}

}  // namespace bench
