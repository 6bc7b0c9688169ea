// The sources table of the detail pane: one row per retailer source of the shown article or
// group, cheapest comparable gross price first, with the state of its last reading.
#include "detailbereich/detailbereich.h"

#include "basis/anzeige.h"
#include "db/domain.h"
#include "db/preisbasis.h"
#include "db/wert.h"
#include "db/zeilen.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "theme/tooltip.h"
#include "vokabular/vokabular.h"

#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <limits>

using sprache::t;

namespace detailbereich {

namespace {

struct Quellzeile {
    db::Zeile artikel;
    QString url;
    QString domain;
    std::optional<double> preis;    // as read
    std::optional<double> vergleich;  // times the factor, as gross
    QString basis;                  // effective basis of the source
    double sortierpreis = std::numeric_limits<double>::infinity();
};

}  // namespace

Detailbereich::Quellenstand Detailbereich::_quellen_lesen(const QList<qint64>& artikel_ids, bool mit_feldern) {
    Quellenstand stand;
    for (qint64 id : artikel_ids) {
        std::optional<db::Zeile> zeile = db_.artikel(id);
        if (!zeile) continue;
        if (mit_feldern) {
            std::vector<db::Zeile> eigene = db_.felder(id);
            if (!eigene.empty()) stand.felder[id] = std::move(eigene);
        }
        stand.ids.append(id);
        stand.artikel.push_back(std::move(*zeile));
    }
    return stand;
}

void Detailbereich::_quellen_anzeigen(const QList<qint64>& artikel_ids) {
    if (!quellentabelle_) return;
    _quellentabelle_fuellen(_quellen_lesen(artikel_ids, false).artikel);
}

void Detailbereich::_quellentabelle_fuellen(const std::vector<db::Zeile>& artikel) {
    if (!quellentabelle_) return;
    // One rate for the whole table: the sources of a group share their master data.
    const double mwst = artikel.empty() ? 19.0 : db::Datenbank::_mwst_effektiv(artikel.front());

    std::vector<Quellzeile> zeilen;
    zeilen.reserve(artikel.size());
    for (const db::Zeile& a : artikel) {
        Quellzeile z;
        z.artikel = a;
        z.url = db::text_oder(a, u"url");
        z.domain = db::domain_von(z.url);
        QString einstellung = db::text_oder(a, u"quell_preisbasis");
        if (einstellung.isEmpty()) einstellung = QStringLiteral("auto");
        z.basis = db::effektive_preisbasis(einstellung, z.url);
        z.preis = db::als_zahl(db::wert_oder(a, u"letzter_preis"));
        if (z.preis) {
            std::optional<double> faktor = db::als_zahl(db::wert_oder(a, u"faktor"));
            if (!faktor || *faktor == 0.0) faktor = 1.0;
            z.vergleich = db::preis_als_brutto(*z.preis * *faktor, einstellung, db::Wert(mwst), z.url);
            // A stored "nan" would break the ordering; it sorts with the unpriced sources.
            if (z.vergleich && !std::isnan(*z.vergleich)) z.sortierpreis = *z.vergleich;
        }
        zeilen.push_back(std::move(z));
    }
    std::stable_sort(zeilen.begin(), zeilen.end(), [](const Quellzeile& x, const Quellzeile& y) {
        if (x.sortierpreis != y.sortierpreis) return x.sortierpreis < y.sortierpreis;
        return x.domain < y.domain;
    });

    QString heim = a_.heim_waehrung ? a_.heim_waehrung() : QString();
    if (heim.isEmpty()) heim = QStringLiteral("€");
    const QColor fehlerfarbe(theme::farbtext(farben_, "fehler"));

    quellentabelle_->setRowCount(int(zeilen.size()));
    QStringList haendler_namen;
    for (const Quellzeile& z : zeilen) haendler_namen << z.domain;
    tabellen::haendlernamen_setzen(quellentabelle_->model(), 0, haendler_namen);
    for (int r = 0; r < int(zeilen.size()); ++r) {
        const Quellzeile& z = zeilen[size_t(r)];
        const QString waehrung = db::text_oder(z.artikel, u"letzte_waehrung");

        auto* haendler = new QTableWidgetItem(z.domain.isEmpty() ? QStringLiteral("—") : z.domain);
        QString preistext = QStringLiteral("—");
        if (z.preis)
            preistext = (preise::betrag_anzeige(z.vergleich) + QLatin1Char(' ') +
                         (waehrung.isEmpty() ? QStringLiteral("€") : waehrung))
                            .trimmed();
        auto* preis = new QTableWidgetItem(preistext);
        preis->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QString status = db::text_oder(z.artikel, u"letzter_status");
        if (status.isEmpty()) status = QStringLiteral("neu");
        auto* zustand = new QTableWidgetItem(vokabular::status_mit_symbol(status));
        if (status != QLatin1String("ok") && status != QLatin1String("neu")) zustand->setForeground(fehlerfarbe);

        const QString zeit = db::text_oder(z.artikel, u"letzte_pruefung");
        const QString zeit_text = zeit.isEmpty() ? t("noch nicht abgefragt") : basis::gespeicherte_zeit_text(zeit, u" ");
        QString tipp = t("Markt / Profil: {profil}\nLetzte Abfrage: {zeit}",
                         {{u"profil", db::Datenbank::profil_von(z.artikel)}, {u"zeit", zeit_text}});
        if (z.preis) {
            tipp += QLatin1Char('\n') +
                    vokabular::gelesen_zeile(*z.preis, waehrung.isEmpty() ? heim : waehrung, z.basis);
            tipp += QLatin1Char('\n') + t("Vergleich brutto") + QStringLiteral(": ") + preise::betrag_anzeige(z.vergleich) +
                    QLatin1Char(' ') + heim;
        }
        // A narrow pane cuts the retailer and the state: the tool tip names both whole first.
        // Domains, profile names and currencies are outside text: shown literally.
        const QString tooltip = theme::fremdtext_tooltip(haendler->text() + QLatin1Char('\n') + zustand->text() +
                                                         QLatin1Char('\n') + tipp);
        for (QTableWidgetItem* zelle : {haendler, preis, zustand}) zelle->setToolTip(tooltip);
        quellentabelle_->setItem(r, 0, haendler);
        quellentabelle_->setItem(r, 1, preis);
        quellentabelle_->setItem(r, 2, zustand);
    }
    _quellenspalten_einpassen();
}

}  // namespace detailbereich
