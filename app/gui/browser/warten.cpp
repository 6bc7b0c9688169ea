#include "browser/warten.h"

#include "basis/uhr.h"

#include <QEventLoop>

#include <cmath>

namespace browser {

int wartezeit(double ms, int mindestens) {
    const double ganz = std::trunc(ms);
    if (!(ganz >= mindestens)) return mindestens;
    return ganz > 1e9 ? 1'000'000'000 : static_cast<int>(ganz);
}

void warten(int ms) {
    QEventLoop schleife;
    basis::einmal(ms, &schleife, [&schleife] { schleife.quit(); });
    schleife.exec();
}

}  // namespace browser
