#include "webjs/anmeldung_fuellen.h"

#include "webjs/antwort.h"
#include "webjs/einsetzen.h"
#include "webjs/skriptdatei.h"

#include <QMetaType>

namespace webjs {

const QString ANMELDUNG_FUELLEN_VORLAGE = skript(u"webjs/skripte/anmeldung_fuellen.js");

QString anmeldung_fuellen_js(const QString& host, const QString& benutzer, const QString& passwort) {
    return einsetzen(ANMELDUNG_FUELLEN_VORLAGE, {{QStringLiteral("HOST"), host.toStdString()},
                                                 {QStringLiteral("BENUTZER"), benutzer.toStdString()},
                                                 {QStringLiteral("PASSWORT"), passwort.toStdString()}});
}

int anmeldung_fuellen_lesen(const QVariant& antwort) {
    // No answer, a text, a bool, a list: not the script's count.
    return static_cast<int>(antwort::ganzzahl(antwort, 2).value_or(0));
}

}  // namespace webjs
