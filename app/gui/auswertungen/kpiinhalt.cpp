/*
 * Shows a key figure in a large label above a wrapped sub text. The constructor picks one of two
 * ways by the type stored in the target: a number starts at the formatted zero and hands
 * _animation a callback into _setp, which rewrites the label at each step, while any other value
 * is written once as text.
 */
#include "auswertungen/kpiinhalt.h"

#include "auswertungen/animation.h"
#include "auswertungen/zahltexte.h"
#include "basis/zahlen.h"

#include <QLabel>
#include <QMetaType>
#include <QVBoxLayout>

namespace auswertungen {

// An empty fmt is replaced by standardformat, so _fmt can be called without a check; calling an
// empty std::function would throw.
KpiInhalt::KpiInhalt(const QVariant& ziel, const QString& text, Format fmt, const QString& farbe,
                     const theme::Palette* farben, QWidget* parent)
    : QWidget(parent), _ziel(ziel), _fmt(fmt ? std::move(fmt) : Format(&KpiInhalt::standardformat)) {
    auto* aufbau = new QVBoxLayout(this);
    aufbau->setContentsMargins(0, 0, 0, 0);
    aufbau->setSpacing(1);

    QString farbtext = farbe;
    if (farbtext.isEmpty() && farben) farbtext = theme::farbtext(*farben, "schrift");
    if (farbtext.isEmpty()) farbtext = QStringLiteral("#000000");
    gross = new QLabel(this);
    gross->setObjectName(QStringLiteral("gross"));
    gross->setProperty("rolle", QStringLiteral("gross"));
    gross->setStyleSheet(QStringLiteral("color:") + farbtext + QStringLiteral(";font-size:26px;font-weight:800"));
    aufbau->addWidget(gross);

    unter = new QLabel(text, this);
    unter->setObjectName(QStringLiteral("unter"));
    unter->setProperty("rolle", QStringLiteral("hinweis"));
    unter->setWordWrap(true);
    aufbau->addWidget(unter);
    aufbau->addStretch(1);

    if (ziel_ist_zahl()) {
        // Fills the label with the formatted zero before the animation is set up, so it is not
        // blank before the first step.
        gross->setText(_fmt(0.0));
        _animation(this, [this](double v) { _setp(v); });
    } else {
        gross->setText(_ziel.toString());
    }
}

// Goes by the stored type, not the content: a QString holding "12" is text and is not counted up.
bool KpiInhalt::ziel_ist_zahl() const {
    switch (_ziel.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

void KpiInhalt::_setp(double v) {
    // A text target has nothing to count.
    if (!ziel_ist_zahl()) return;
    // Works from the full target at each step, so rounding does not add up: a target of 250 gives
    // 125 at v = 0.5 and exactly 250 at v = 1.
    gross->setText(_fmt(_ziel.toDouble() * v));
}

QString KpiInhalt::standardformat(double wert) { return _zahl(basis::runden(wert, 0), 0); }

}  // namespace auswertungen
