#include "basis/stempel.h"

#include "basis/uhr.h"
#include "basis/zeit.h"

namespace basis {

bool stempel_faellig(QStringView stempel, qint64 intervall_s) {
    const std::optional<QDateTime> zeit = iso_lesen(stempel);
    // Stamps are written as local time without an offset; anything else was not written here.
    if (!zeit || !zeit->isValid() || zeit->timeSpec() != Qt::LocalTime) return true;
    const qint64 alter = zeit->secsTo(jetzt());
    return alter < 0 || alter >= intervall_s;
}

}  // namespace basis
