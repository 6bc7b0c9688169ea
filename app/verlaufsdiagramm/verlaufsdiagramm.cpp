#include "verlaufsdiagramm/verlaufsdiagramm.h"

#include "sprache/sprache.h"

#include <QPaintEvent>
#include <QPainter>

Verlaufsdiagramm::Verlaufsdiagramm(QWidget* parent, const theme::Palette* farben_) : QWidget(parent) {
    setMinimumHeight(160);
    if (farben_ && !farben_->empty()) farben = *farben_;
    setMouseTracking(true);
    setToolTip(QString());
}

Verlaufsdiagramm::~Verlaufsdiagramm() = default;

void Verlaufsdiagramm::farben_setzen(const theme::Palette& neue_farben) {
    farben = neue_farben;
    update();
}

QString Verlaufsdiagramm::leertext() {
    return sprache::t("Noch kein Verlauf vorhanden.\nNach der zweiten Abfrage entsteht hier eine Kurve.");
}

QColor Verlaufsdiagramm::farbe(const char* rolle, const char* ersatz) const {
    const auto stelle = farben.find(QString::fromLatin1(rolle));
    if (stelle != farben.end()) {
        const QColor gelesen = QColor::fromString(stelle->second);
        if (gelesen.isValid()) return gelesen;
    }
    return QColor::fromString(QString::fromLatin1(ersatz));
}

void Verlaufsdiagramm::paintEvent(QPaintEvent* /*ereignis*/) {
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    if (daten.isEmpty()) {
        maler.setPen(farbe("schrift_leise", "#6b7280"));
        maler.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, leertext());
    }
}
