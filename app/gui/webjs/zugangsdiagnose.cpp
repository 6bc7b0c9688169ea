/*
 * Checks the record the access script hands back and decides whether it holds a telling sign. One
 * key list drives both the reading and the decision, so the two cannot drift apart. The reader
 * copies known keys of the right type into a new map, which the decision then searches for a true.
 */
#include "webjs/zugangsdiagnose.h"

#include "webjs/antwort.h"
#include "webjs/skriptdatei.h"

namespace webjs {

// The script is kept in ASCII: every letter outside it is a \u escape of its regular expressions.
const QString ZUGANGSDIAGNOSE_JS = skript(u"webjs/skripte/zugangsdiagnose.js");

// A key added here is both read from the record and able to decide the access check by itself.
const QStringList ZUGANGSDIAGNOSE_ZEICHEN{
    QStringLiteral("passwortfeld"), QStringLiteral("loginhinweis"),    QStringLiteral("loginKnopf"),
    QStringLiteral("fehler"),       QStringLiteral("abmelden"),        QStringLiteral("kontoBestaetigt"),
    QStringLiteral("preisSichtbar")};

QVariantMap zugangsdiagnose_lesen(const QVariant& antwort) {
    if (antwort.typeId() != QMetaType::QVariantMap) return {};
    const QVariantMap roh = antwort.toMap();
    QVariantMap aus;
    // "bereit" is read like the signs but added to a copy only, so a finished document alone
    // decides nothing.
    QStringList wahrheiten = ZUGANGSDIAGNOSE_ZEICHEN;
    wahrheiten << QStringLiteral("bereit");
    for (const QString& schluessel : wahrheiten) {
        const auto wert = roh.constFind(schluessel);
        if (wert != roh.cend() && wert->typeId() == QMetaType::Bool) aus.insert(schluessel, wert->toBool());
    }
    const auto laenge = roh.constFind(QStringLiteral("textlaenge"));
    // A page text never comes near 2^53 characters; anything beyond is no length.
    if (laenge != roh.cend())
        if (const std::optional<qint64> zahl = antwort::ganzzahl(*laenge, qint64(1) << 53))
            aus.insert(QStringLiteral("textlaenge"), *zahl);
    const auto titel = roh.constFind(QStringLiteral("titel"));
    if (titel != roh.cend() && titel->typeId() == QMetaType::QString)
        aus.insert(QStringLiteral("titel"), titel->toString().left(ZUGANGSDIAGNOSE_TITEL_MAX));
    const auto url = roh.constFind(QStringLiteral("url"));
    if (url != roh.cend() && url->typeId() == QMetaType::QString)
        aus.insert(QStringLiteral("url"), url->toString().left(ZUGANGSDIAGNOSE_URL_MAX));
    return aus;
}

// A missing key gives an invalid QVariant, which is no bool and so counts as not true. A record
// with `passwortfeld` false and `bereit` true gives false, one with `preisSichtbar` true gives
// true.
bool zugangsdiagnose_entscheidend(const QVariantMap& diagnose) {
    for (const QString& schluessel : ZUGANGSDIAGNOSE_ZEICHEN)
        if (const QVariant wert = diagnose.value(schluessel); wert.typeId() == QMetaType::Bool && wert.toBool())
            return true;
    return false;
}

}  // namespace webjs
