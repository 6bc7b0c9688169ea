#include "auswertungen/topabweichler.h"

#include "auswertungen/zahltexte.h"
#include "sprache/sprache.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using sprache::t;

namespace auswertungen {

namespace {

constexpr int NAMENSPALTE = 172;
constexpr int OBEN = 6;
// 5 px gap and the 73 px value column right of the bar area.
constexpr int WERTSPALTE = 73;
constexpr int RECHTS = 5 + WERTSPALTE;

double abweichung(const Abweichungszeile& zeile) { return zeile.abstand_prozent.value_or(0.0); }

}  // namespace

TopAbweichler::TopAbweichler(const theme::Palette& farben_, QWidget* parent) : Diagramm(farben_, parent) {
    setMinimumHeight(58);
}

void TopAbweichler::setzen(const QList<Abweichungszeile>& neue_daten) {
    daten = neue_daten.mid(0, HOECHSTENS);
    updateGeometry();
    aufdecken();
}

QSize TopAbweichler::sizeHint() const {
    return QSize(460, 8 + static_cast<int>(std::max<qsizetype>(1, daten.size())) * _ZH + 6);
}

void TopAbweichler::paintEvent(QPaintEvent* /*ereignis*/) {
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    if (daten.isEmpty()) {
        leer_malen(maler, t("Keine vergleichbaren Artikel im Filter."));
        return;
    }
    const int n = static_cast<int>(daten.size());
    const int zeile_h = std::max(20, std::min(30, (height() - 12) / n));
    // On a narrow card the name column gives way first, so the bars and values stay whole.
    const int namensspalte = std::clamp(width() - RECHTS - 90, 80, NAMENSPALTE);
    const int balkenbreite = std::max(40, width() - namensspalte - RECHTS);
    const double null_x = namensspalte + balkenbreite / 2.0;
    double skala = 5.0;
    for (const Abweichungszeile& z : daten) skala = std::max(skala, std::fabs(abweichung(z)));
    const QFontMetrics metrik = maler.fontMetrics();

    QPen nulllinie(farbe("rand_stark"));
    nulllinie.setWidth(1);
    maler.setPen(nulllinie);
    maler.drawLine(QPointF(std::trunc(null_x), 4), QPointF(std::trunc(null_x), height() - 4));

    for (int i = 0; i < n; ++i) {
        const Abweichungszeile& zeile = daten[i];
        const double y = OBEN + i * zeile_h;
        const double a = abweichung(zeile);

        const QString name = zeile.bezeichnung.isEmpty() ? QStringLiteral("—") : zeile.bezeichnung;
        maler.setPen(farbe("schrift_leise"));
        maler.drawText(QRectF(0, y, namensspalte - 9, zeile_h), Qt::AlignRight | Qt::AlignVCenter,
                       metrik.elidedText(name, Qt::ElideRight, namensspalte - 10));

        const double laenge = std::fabs(a) / skala * (balkenbreite / 2.0 - 5) * _p;
        const double links = a < 0 ? null_x - laenge : null_x;
        const char* rolle = a < -2 ? "gut" : a > 2 ? "fehler" : "warnung";
        maler.setPen(Qt::NoPen);
        maler.setBrush(farbe(rolle));
        maler.drawRoundedRect(QRectF(links, y + zeile_h / 2.0 - 6, std::max(2.0, laenge), 12), 3, 3);

        maler.setPen(farbe("schrift"));
        maler.drawText(QRectF(namensspalte + balkenbreite + 5, y, WERTSPALTE, zeile_h), Qt::AlignLeft | Qt::AlignVCenter,
                       _abweichungsmarke(a));
    }
}

}  // namespace auswertungen
