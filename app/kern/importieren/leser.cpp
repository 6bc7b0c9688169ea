/*
 * Chooses the parser by the file's extension alone, never by its content, and opens the file here
 * so that both kinds report an unreadable one with the same message.
 */
#include "importieren/leser.h"
#include "importieren/tabellenbau.h"

#include "basis/fehler.h"
#include "sprache/sprache.h"

#include <QFile>
#include <QFileInfo>

namespace importieren {

QString dateiendung(const QString& pfad) {
    const QString name = QFileInfo(pfad).fileName();
    qsizetype anfang = 0;
    while (anfang < name.size() && name[anfang] == u'.') ++anfang;
    const qsizetype punkt = name.lastIndexOf(u'.');
    // Without a full stop `punkt` is -1 and falls below `anfang` too; "..csv" gives 1 < 2, so it
    // has no extension either, while "a.b.CSV" gives ".csv".
    return punkt < anfang ? QString() : name.mid(punkt).toLower();
}

Tabelle datei_lesen(const QString& pfad, const Lesegrenzen& grenzen) {
    const QString endung = dateiendung(pfad);
    const bool mappe = endung == u".xlsx" || endung == u".xlsm";
    const bool text = endung == u".csv" || endung == u".txt";
    if (!mappe && !text)
        throw basis::Laufzeitfehler(sprache::t("Nicht unterstütztes Dateiformat. Erwartet: .xlsx oder .csv"));

    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        throw basis::Laufzeitfehler(
            sprache::t("Die Datei „{datei}“ lässt sich nicht öffnen: {grund}",
                       {{u"datei", QFileInfo(pfad).fileName()}, {u"grund", datei.errorString()}}));
    if (mappe) {
        // Opening only proved the file readable, which xlsx_lesen() requires; it works from the
        // path, with the default package limits.
        datei.close();
        return xlsx_lesen(pfad, {}, grenzen);
    }
    // A text beyond the cap is refused before it is read into memory (see csv_lesen).
    if (datei.size() / 3 > grenzen.text) Tabellenbau::text_zu_lang(0, grenzen.text);
    const QByteArray bytes = datei.readAll();
    // readAll() returns the bytes it got even when reading breaks off, so without this check a
    // shortened table would pass as complete.
    if (datei.error() != QFileDevice::NoError)
        throw basis::Laufzeitfehler(
            sprache::t("Die Datei „{datei}“ lässt sich nicht öffnen: {grund}",
                       {{u"datei", QFileInfo(pfad).fileName()}, {u"grund", datei.errorString()}}));
    return csv_lesen(bytes, grenzen);
}

}  // namespace importieren
