#pragma once
// The due test of the periodic fetches (notices, shop rules, terms, configuration): each
// kind keeps the local time of its last counted fetch in the settings.

#include <QStringView>
#include <QtGlobal>

namespace basis {

// Whether a fetch is due by its stamp (as iso_sekunden writes it): an empty or unreadable
// stamp, or one with an offset or "Z", is due; otherwise due once at least `intervall_s`
// seconds have passed on the injectable clock ("strictly less than the interval" holds it
// off). A stamp ahead of the clock (the clock was set back) is due too, so a wrong clock once
// cannot stop the fetches for a long time.
bool stempel_faellig(QStringView stempel, qint64 intervall_s);

}  // namespace basis
