#include "auswertungen/bereichebalken.h"

#include "auswertungen/zahltexte.h"
#include "basis/text.h"
#include "sprache/sprache.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using sprache::t;

namespace auswertungen {

namespace {

constexpr int NAMENSPALTE = 130;
constexpr int OBEN = 10;
// 5 px gap and the 73 px value column right of the bar area.
constexpr int WERTSPALTE = 73;
constexpr int RECHTS = 5 + WERTSPALTE;
// Longer category names are cut to 16 characters and an ellipsis.
constexpr qsizetype NAME_GANZ_BIS = 18;

double abstand(const Bereichszeile& zeile) { return zeile.abstand_prozent.value_or(0.0); }

}  // namespace

BereicheBalken::BereicheBalken(const theme::Palette& farben_, QWidget* parent) : Diagramm(farben_, parent) {
    setMinimumHeight(58);
}

void BereicheBalken::setzen(const QList<Bereichszeile>& neue_daten) {
    daten = neue_daten.mid(0, HOECHSTENS);
    updateGeometry();
    aufdecken();
}

QSize BereicheBalken::sizeHint() const {
    return QSize(420, 12 + static_cast<int>(std::max<qsizetype>(1, daten.size())) * _ZH + 6);
}

double BereicheBalken::groesster() const {
    double g = 10.0;
    for (const Bereichszeile& z : daten) g = std::max(g, std::fabs(abstand(z)));
    return g;
}

void BereicheBalken::paintEvent(QPaintEvent* /*ereignis*/) {
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    if (daten.isEmpty()) {
        leer_malen(maler, t("Noch keine vergleichbaren Artikel vorhanden."));
        return;
    }
    const int n = static_cast<int>(daten.size());
    const int zeile_h = std::max(20, std::min(30, (height() - 20) / n));
    const int balkenbreite = std::max(40, width() - NAMENSPALTE - RECHTS);
    const double null_x = NAMENSPALTE + balkenbreite / 2.0;
    const double skala = groesster();

    QPen nulllinie(farbe("rand_stark"));
    nulllinie.setWidth(1);
    maler.setPen(nulllinie);
    maler.drawLine(QPointF(std::trunc(null_x), 4), QPointF(std::trunc(null_x), height() - 4));

    for (int i = 0; i < n; ++i) {
        const Bereichszeile& zeile = daten[i];
        const double y = OBEN + i * zeile_h;
        const double w = abstand(zeile);

        QString name = zeile.bereich;
        if (basis::laenge_codepunkte(name) > NAME_GANZ_BIS) name = basis::anfang_codepunkte(name, 16) + QStringLiteral("…");
        maler.setPen(farbe("schrift_leise"));
        maler.drawText(QRectF(0, y, NAMENSPALTE - 9, zeile_h), Qt::AlignRight | Qt::AlignVCenter, name);

        const double laenge = std::fabs(w) / skala * (balkenbreite / 2.0 - 5) * _p;
        const double links = w < 0 ? null_x - laenge : null_x;
        const char* rolle = w < -2 ? "gut" : w > 2 ? "fehler" : "warnung";
        maler.setPen(Qt::NoPen);
        maler.setBrush(farbe(rolle));
        maler.drawRoundedRect(QRectF(links, y + zeile_h / 2.0 - 6, std::max(2.0, laenge), 12), 3, 3);

        maler.setPen(farbe("schrift"));
        maler.drawText(QRectF(NAMENSPALTE + balkenbreite + 5, y, WERTSPALTE, zeile_h), Qt::AlignLeft | Qt::AlignVCenter,
                       _abweichungsmarke(w));
    }
}

}  // namespace auswertungen
