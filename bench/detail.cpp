// The detail pane for one article group: the refresh the user waits for on every click in the
// list, and the paint of its price history chart.
#include "bench.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "detailbereich/detailbereich.h"
#include "theme/farben.h"
#include "verlaufsdiagramm/verlaufsdiagramm.h"

#include <QComboBox>
#include <QImage>
#include <QSignalBlocker>
#include <QTableWidget>

namespace bench {

namespace {

struct Gruppe {
    QString nummer;
    QList<qint64> ids;
};

// The first own article with exactly five sources, each with its history.
Gruppe fuenf_quellen(db::Datenbank& datenbank) {
    const std::optional<db::Zeile> gruppe = datenbank.con.erste(
        u"SELECT eigene_nummer FROM artikel GROUP BY nummer_schluessel HAVING COUNT(*) = 5 "
        u"ORDER BY MIN(id) LIMIT 1");
    if (!gruppe) throw basis::Laufzeitfehler(QStringLiteral("Kein eigener Artikel mit fünf Quellen."));
    const QString nummer = db::als_text(gruppe->wert(0));
    const std::optional<db::Datenbank::Stammdaten> stamm = datenbank.gruppen_stammdaten(nummer);
    if (!stamm || stamm->ids.size() != 5)
        throw basis::Laufzeitfehler(QStringLiteral("Die Gruppe „%1“ hat nicht fünf Quellen.").arg(nummer));
    return {nummer, stamm->ids};
}

// The detail pane bound to that group as the list would bind it, the chart set to the whole
// history.
void anbinden(detailbereich::Detailbereich& bereich, const Gruppe& g) {
    detailbereich::Detailbereich::Anbindung a;
    a.markierte_ids = [ids = g.ids] { return ids; };
    a.gewaehlte_gruppe = [g] { return std::optional<std::pair<QString, QList<qint64>>>({g.nummer, g.ids}); };
    a.ansicht = [] { return QStringLiteral("gruppe"); };
    a.aktuelle_zeile_ist_quelle = [] { return false; };
    bereich.anbinden(std::move(a));
    if (auto* zeitraum = bereich.findChild<QComboBox*>(QStringLiteral("zeitraumwahl"))) {
        const QSignalBlocker sperre(zeitraum);
        zeitraum->setCurrentIndex(zeitraum->count() - 1);
    }
}

}  // namespace

void detail_gruppe(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const Gruppe g = fuenf_quellen(datenbank);
    detailbereich::Detailbereich bereich(datenbank, theme::palette(false));
    // The chart shows the whole history, so every reading of the five sources is read.
    anbinden(bereich, g);

    lauf.messen([&] { bereich.detail_anzeigen(); });

    const auto* quellen = bereich.findChild<QTableWidget*>(QStringLiteral("quellentabelle"));
    const auto* diagramm = bereich.findChild<Verlaufsdiagramm*>(QStringLiteral("diagramm"));
    const qint64 reihen = diagramm ? static_cast<qint64>(diagramm->daten.size()) : 0;
    if (!quellen || quellen->rowCount() != 5)
        throw basis::Laufzeitfehler(QStringLiteral("Die Quellentabelle zeigt %1 statt 5 Quellen.")
                                        .arg(quellen ? quellen->rowCount() : -1));
    if (reihen != 5)
        throw basis::Laufzeitfehler(QStringLiteral("Das Diagramm zeigt %1 statt 5 Verläufe.").arg(reihen));
}

void verlaufsdiagramm(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const Gruppe g = fuenf_quellen(datenbank);
    detailbereich::Detailbereich bereich(datenbank, theme::palette(false));
    anbinden(bereich, g);
    bereich.detail_anzeigen();
    const auto* im_bereich = bereich.findChild<Verlaufsdiagramm*>(QStringLiteral("diagramm"));
    if (!im_bereich) throw basis::Laufzeitfehler(QStringLiteral("Der Detailbereich hat kein Diagramm."));

    // The pane's series and own price, painted as the pane's chart at 900 x 320.
    Verlaufsdiagramm diagramm(nullptr, &theme::palette(false));
    diagramm.setzen(im_bereich->daten, im_bereich->eigener_preis, im_bereich->titel);
    diagramm.resize(900, 320);
    QImage bild(diagramm.size(), QImage::Format_ARGB32_Premultiplied);
    bild.fill(Qt::transparent);

    lauf.messen([&] { diagramm.render(&bild, QPoint(), QRegion(), QWidget::RenderFlags()); });

    if (diagramm.daten.size() != 5)
        throw basis::Laufzeitfehler(QStringLiteral("Das Diagramm zeigt %1 statt 5 Verläufe.").arg(diagramm.daten.size()));
    if (diagramm._punkte.isEmpty()) throw basis::Laufzeitfehler(QStringLiteral("Das Diagramm hat keine Punkte gemalt."));
}

}  // namespace bench
