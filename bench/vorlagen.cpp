// The template manager on the measured data: opening it, and choosing the retailer with the
// most sources.

#include "bench.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "db/zeilen.h"
#include "vorlagen/vorlagen_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>

#include <cstdio>
#include <optional>

namespace bench {

namespace {

// The tables a back-fill of first variants writes.
db::Datenstand vorlagenstand(db::Datenbank& datenbank) {
    return datenbank.con.datenstand({"vorlage_variante", "shop_vorlage", "artikel"});
}

// The retailer with the most sources, the first in the store's order among equals.
std::pair<QString, qint64> groesster_haendler(db::Datenbank& datenbank) {
    std::pair<QString, qint64> bester;
    for (const auto& [domain, anzahl] : datenbank.alle_domains())
        if (anzahl > bester.second) bester = {domain, anzahl};
    if (bester.first.isEmpty()) throw basis::Laufzeitfehler(QStringLiteral("Die Datei hat keine Händler."));
    return bester;
}

}  // namespace

// The manager built as the main window's template command builds it: the shop table with
// its overview of every retailer, and the empty detail. A first opening before the timed
// part may write the retailers' first variants (an older file has none); the figure is a
// later opening, which must write nothing.
void vorlagen_oeffnen(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    std::optional<vorlagen::VorlagenDialog> dialog;
    dialog.emplace(datenbank);
    dialog.reset();

    const db::Datenstand vorher = vorlagenstand(datenbank);
    lauf.messen([&] { dialog.emplace(datenbank); });
    if (!(vorlagenstand(datenbank) == vorher))
        throw basis::Laufzeitfehler(QStringLiteral("Das wiederholte Öffnen hat Vorlagen oder Quellen geschrieben."));

    // One row per retailer, counting every source, and no shop chosen yet.
    const auto domains = datenbank.alle_domains();
    QTableWidget* tabelle = dialog->tabelle;
    if (tabelle->rowCount() < static_cast<int>(domains.size()) || domains.empty())
        throw basis::Laufzeitfehler(
            QStringLiteral("Die Händlertabelle hat %1 Zeilen für %2 Händler.").arg(tabelle->rowCount()).arg(domains.size()));
    // Every retailer with sources has its row, found by the domain the row holds (the counts
    // in the cells are display text, never read back).
    QSet<QString> zeilen;
    for (int r = 0; r < tabelle->rowCount(); ++r)
        if (auto* zelle = tabelle->item(r, 0); zelle && tabelle->item(r, 1) && !tabelle->item(r, 1)->text().isEmpty())
            zeilen.insert(zelle->data(Qt::UserRole).toString());
    for (const auto& [domain, anzahl] : domains)
        if (anzahl > 0 && !zeilen.contains(domain))
            throw basis::Laufzeitfehler(QStringLiteral("Die Händlertabelle hat keine Zeile für %1.").arg(domain));
    if (dialog->_gewaehlte_domain() || dialog->vorlagenliste->count() != 0)
        throw basis::Laufzeitfehler(QStringLiteral("Nach dem Öffnen ist schon ein Händler gewählt."));
    dialog.reset();
}

// Choosing the retailer with the most sources in the opened manager: its templates, the
// shop summary, the merge plan, the origin and fields of the first template, both article
// lists and the problem list. The manager is opened and nothing is chosen before the timed
// part; the figure is the choice through `shop_waehlen`.
void vorlagen_shop_wahl(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const std::pair<QString, qint64> groesster = groesster_haendler(datenbank);
    const QString& domain = groesster.first;
    vorlagen::VorlagenDialog dialog(datenbank);
    if (dialog._gewaehlte_domain()) throw basis::Laufzeitfehler(QStringLiteral("Nach dem Öffnen ist schon ein Händler gewählt."));

    bool gewaehlt = false;
    lauf.messen([&] { gewaehlt = dialog.shop_waehlen(domain); });

    // What the choice must show, read from the store after the timed part.
    if (!gewaehlt || dialog._gewaehlte_domain() != domain)
        throw basis::Laufzeitfehler(QStringLiteral("%1 ließ sich nicht wählen.").arg(domain));
    const basis::Json varianten = datenbank.varianten(domain);
    if (varianten.empty()) throw basis::Laufzeitfehler(QStringLiteral("%1 hat keine Vorlagen.").arg(domain));
    if (dialog.vorlagenliste->count() != static_cast<int>(varianten.size()) || dialog.vorlagenliste->currentRow() != 0)
        throw basis::Laufzeitfehler(QStringLiteral("Die Vorlagenliste zeigt %1 von %2 Vorlagen.")
                                        .arg(dialog.vorlagenliste->count())
                                        .arg(varianten.size()));
    const basis::Json& erste = varianten.front();
    if (dialog.feldtabelle->rowCount() != static_cast<int>(erste["felder"].size()))
        throw basis::Laufzeitfehler(QStringLiteral("Die Feldtabelle zeigt nicht die Felder der ersten Vorlage."));

    const std::vector<db::Zeile> quellen = datenbank.artikel_mit_domain(domain);
    const QString name = basis::json_feld_text(erste, "name");
    int offen = 0, mit_vorlage = 0;
    for (const db::Zeile& q : quellen) {
        if (datenbank.artikel_einrichtung_offen(q)) ++offen;
        if (db::text_oder(q, u"vorlage_name", QStringLiteral("")) == name) ++mit_vorlage;
    }
    if (offen == 0 || mit_vorlage == 0)
        throw basis::Laufzeitfehler(
            QStringLiteral("%1 hat %2 offene Quellen und %3 mit der Vorlage „%4“; die Listen hätten nichts zu zeigen.")
                .arg(domain)
                .arg(offen)
                .arg(mit_vorlage)
                .arg(name));
    if (dialog.offeneliste->count() != offen || dialog.artikelliste->count() != mit_vorlage)
        throw basis::Laufzeitfehler(QStringLiteral("Die Artikellisten zeigen %1 offene und %2 zugeordnete statt %3 und %4.")
                                        .arg(dialog.offeneliste->count())
                                        .arg(dialog.artikelliste->count())
                                        .arg(offen)
                                        .arg(mit_vorlage));
    // The summary names the chosen retailer; its counts are display text, the lists' counts
    // above are what the window holds.
    if (!dialog.status->text().startsWith(domain + QStringLiteral(": ")))
        throw basis::Laufzeitfehler(QStringLiteral("Die Zusammenfassung lautet „%1“.").arg(dialog.status->text()));
    const qint64 gruppen = static_cast<qint64>(datenbank.varianten_zusammenfuehrungsplan(domain).size());
    if (dialog.btn_zusammenfuehren->isEnabled() != (gruppen > 0))
        throw basis::Laufzeitfehler(QStringLiteral("Der Knopf zum Zusammenführen folgt dem Plan nicht."));
    if (dialog._problem_domain != domain)
        throw basis::Laufzeitfehler(QStringLiteral("Die Problemliste gehört nicht zu %1.").arg(domain));

    std::fprintf(stdout,
                 "  vorlagen_shop_wahl: %s, %lld Quellen, %lld Vorlagen, %d offen, %d mit „%s“, %lld gleiche Gruppen, "
                 "%d im Handlungsbedarf\n",
                 domain.toUtf8().constData(), static_cast<long long>(groesster.second), static_cast<long long>(varianten.size()),
                 offen, mit_vorlage, name.toUtf8().constData(), static_cast<long long>(gruppen),
                 dialog.problemliste->count());
    std::fflush(stdout);
}

}  // namespace bench
