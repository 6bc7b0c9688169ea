#include "mainwindow/tabellenklassen.h"

#include <QMetaType>
#include <QMouseEvent>

#include <cstring>
#include <utility>

namespace mainwindow {

KopierRahmen::KopierRahmen(QWidget* viewport, const QColor& farbe) : QWidget(viewport) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _farbe = farbe;
    _phase = 0;
    hide();
}

void KopierRahmen::phase_weiter() {
    _phase = (_phase + 2) % 8;
    update();
}

AuswahlKopf::AuswahlKopf(Qt::Orientation orientierung, QWidget* tabelle, Umschalten umschalten, Zustand zustand,
                         const theme::Palette& farben)
    : QHeaderView(orientierung, tabelle),
      _umschalten(std::move(umschalten)),
      _zustand(std::move(zustand)),
      _farben(farben) {
    setSectionsClickable(true);
}

void AuswahlKopf::farben_setzen(const theme::Palette& farben) {
    _farben = farben;
    viewport()->update();
}

Qt::CheckState AuswahlKopf::zustand() const {
    return _zustand ? _zustand() : Qt::Unchecked;
}

void AuswahlKopf::mousePressEvent(QMouseEvent* ereignis) {
    // Section 0 is the select-all box as a whole: any button, any point of it. The press never
    // reaches the base header there, so it starts no click, move or resize of that section.
    if (logicalIndexAt(ereignis->position().toPoint()) == 0) {
        if (_umschalten) _umschalten();
        updateSection(0);
        return;
    }
    QHeaderView::mousePressEvent(ereignis);
}

HakenDelegate::HakenDelegate(const theme::Palette& farben, QObject* parent)
    : QStyledItemDelegate(parent), _farben(farben) {}

void HakenDelegate::farben_setzen(const theme::Palette& farben) {
    _farben = farben;
}

namespace {

// The integer stored in an enumeration value, read by the enumeration's size: the variant
// keeps the enumerator in its own type, which plain conversion does not reliably unwrap.
bool enum_wert(const QVariant& stand, long long& wert) {
    const QMetaType typ = stand.metaType();
    if (!(typ.flags() & QMetaType::IsEnumeration)) return false;
    const void* daten = stand.constData();
    switch (typ.sizeOf()) {
    case 1: {
        qint8 w;
        std::memcpy(&w, daten, 1);
        wert = w;
        return true;
    }
    case 2: {
        qint16 w;
        std::memcpy(&w, daten, 2);
        wert = w;
        return true;
    }
    case 4: {
        qint32 w;
        std::memcpy(&w, daten, 4);
        wert = w;
        return true;
    }
    case 8: {
        qint64 w;
        std::memcpy(&w, daten, 8);
        wert = w;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

int HakenDelegate::_stand_int(const QVariant& stand) {
    if (!stand.isValid()) return 0;
    switch (stand.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:  // a flag counts as the integer 0 or 1
        return static_cast<int>(stand.toLongLong());
    default:
        break;
    }
    long long wert = 0;
    if (enum_wert(stand, wert)) return static_cast<int>(wert);
    // No other kind of value equals one of the check states.
    return 0;
}

} // namespace mainwindow
