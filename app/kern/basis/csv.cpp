/*
 * Turns rows of texts into CSV bytes and puts them on disk under their final name in one step.
 * csv_schreiben takes the whole file from csv_text in memory, csv_text builds its records from
 * csv_feld, and csv_feld cleans, neutralises and quotes a field in that order. Nothing is kept
 * between calls.
 */
#include "basis/csv.h"
#include "basis/schreibfehler.h"
#include "basis/text.h"

#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>

namespace basis {

namespace {

// A sign is optional, a digit must follow: "-3,50" is a number, "+A1" and "-3+2" are not and get
// the apostrophe.
bool ist_zahl(const QString& feld) {
    static const QRegularExpression zahl(QStringLiteral("^[-+]?[0-9][0-9.,]*$"));
    return zahl.match(feld).hasMatch();
}

bool wie_formel(const QString& feld) {
    if (feld.isEmpty()) return false;
    const QChar erstes = feld.front();
    const bool zeichen = erstes == u'=' || erstes == u'+' || erstes == u'-' || erstes == u'@' || erstes == u'\t' ||
                         erstes == u'\r';
    return zeichen && !ist_zahl(feld);
}

}  // namespace

QString csv_feld(const QString& feld, const CsvOptionen& optionen) {
    // A control character from a page or a file never goes out raw.
    const QString sauber = ohne_steuerzeichen(feld);
    QString text = optionen.formeln_entschaerfen && wie_formel(sauber) ? QStringLiteral("'") + sauber : sauber;
    const bool quoten = text.contains(optionen.trenner) || text.contains(u'"') || text.contains(u'\r') ||
                        text.contains(u'\n');
    if (!quoten) return text;
    // Inner quotes are doubled before the outer ones go on, else those would be doubled too.
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

QByteArray csv_text(const QList<QStringList>& zeilen, const CsvOptionen& optionen) {
    QString text;
    for (const QStringList& zeile : zeilen) {
        QStringList felder;
        felder.reserve(zeile.size());
        for (const QString& feld : zeile) felder << csv_feld(feld, optionen);
        text += felder.join(optionen.trenner) + QStringLiteral("\r\n");
    }
    QByteArray bytes = optionen.bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    return bytes + text.toUtf8();
}

std::optional<QString> csv_schreiben(const QString& pfad, const QList<QStringList>& zeilen,
                                     const CsvOptionen& optionen) {
    QSaveFile datei(pfad);
    // Cleared so that the error text does not pick up a code left by an earlier call.
    errno = 0;
    if (!datei.open(QIODevice::WriteOnly)) return schreibfehler_text(datei, errno, pfad);
    const QByteArray bytes = csv_text(zeilen, optionen);
    errno = 0;
    // A short write counts as a failure, and flush brings out buffered errors before the commit.
    if (datei.write(bytes) != bytes.size() || !datei.flush()) {
        const QString fehler = schreibfehler_text(datei, errno, pfad);
        datei.cancelWriting();
        return fehler;
    }
    errno = 0;
    if (!datei.commit()) return schreibfehler_text(datei, errno, pfad);
    return std::nullopt;
}

}  // namespace basis
