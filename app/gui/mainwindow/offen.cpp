// The placeholders of units that are not part of this edition yet.
#include "mainwindow/offen.h"

#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

using sprache::t;

namespace mainwindow {

void Offen::noch_nicht_gebaut(const QString& befehl) { rueckfrage::noch_nicht_gebaut(eltern_, befehl); }

}  // namespace mainwindow
