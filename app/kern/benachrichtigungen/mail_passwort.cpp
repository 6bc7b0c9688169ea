/*
 * Keeps the mail password sealed in a single file and reads it back. Saving turns the text into
 * UTF-8, seals it with plattform::schuetzen and swaps the file in as a whole; loading takes the
 * same steps backwards and checks the decoded text. Both hold the plain bytes in a local buffer
 * that is overwritten when the function is left, by an exception too.
 */
#include "benachrichtigungen/mail_passwort.h"

#include "basis/fehler.h"
#include "plattform/mailschutz.h"
#include "sprache/sprache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

using sprache::t;

namespace benachrichtigungen {
namespace {

// Overwrites a buffer that held the password before it is released.
struct Loescher {
    QByteArray& bytes;
    ~Loescher() { bytes.fill('\0'); }
};

[[noreturn]] void dateifehler(const QString& pfad, const QString& meldung) {
    throw basis::Laufzeitfehler(t("Die Passwortdatei „{pfad}“ kann nicht geschrieben werden: {meldung}",
                                  {{u"pfad", QDir::toNativeSeparators(pfad)}, {u"meldung", meldung}}));
}

}  // namespace

QString _geheimnis_pfad(const QString& datenordner) {
    return QDir(datenordner).filePath(QStringLiteral("mail_credentials.bin"));
}

void passwort_speichern(const QString& datenordner, const QString& passwort) {
    QByteArray klar = passwort.toUtf8();
    // Declared after klar and so destroyed before it, while the buffer still exists; this also
    // covers a throw from schuetzen.
    const Loescher weg{klar};
    const QByteArray versiegelt = plattform::schuetzen(klar);

    const QString pfad = _geheimnis_pfad(datenordner);
    if (!QDir().mkpath(datenordner))
        dateifehler(pfad, t("Der Ordner kann nicht angelegt werden."));
    QSaveFile datei(pfad);
    // QSaveFile writes a temporary file beside the target and renames it over the target at the
    // end; it is made owner-only before the first byte goes in.
    if (!datei.open(QIODevice::WriteOnly)) dateifehler(pfad, datei.errorString());
    if (!datei.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        datei.cancelWriting();
        dateifehler(pfad, datei.errorString());
    }
    // A short write skips commit, and without a commit QSaveFile drops its temporary file, so the
    // old password file stays in place.
    if (datei.write(versiegelt) != versiegelt.size() || !datei.commit()) dateifehler(pfad, datei.errorString());
}

QString passwort_laden(const QString& datenordner) {
    const QString pfad = _geheimnis_pfad(datenordner);
    if (!QFileInfo(pfad).isFile()) return QString();
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        throw basis::Laufzeitfehler(t("Die Passwortdatei „{pfad}“ kann nicht gelesen werden: {meldung}",
                                      {{u"pfad", QDir::toNativeSeparators(pfad)}, {u"meldung", datei.errorString()}}));
    const QByteArray versiegelt = datei.readAll();
    // readAll has no failure result of its own: a broken read just yields fewer bytes, which would
    // otherwise go on to entschuetzen as if complete.
    if (datei.error() != QFileDevice::NoError)
        throw basis::Laufzeitfehler(t("Die Passwortdatei „{pfad}“ kann nicht gelesen werden: {meldung}",
                                      {{u"pfad", QDir::toNativeSeparators(pfad)}, {u"meldung", datei.errorString()}}));
    QByteArray klar = plattform::entschuetzen(versiegelt);
    const Loescher weg{klar};
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString passwort = utf8.decode(klar);
    // decode converts lazily, so the error state is meaningful only after the assignment to
    // QString above.
    if (utf8.hasError())
        throw basis::Eingabefehler(t("Das gespeicherte Passwort ist beschädigt und kann nicht gelesen werden."));
    return passwort;
}

}  // namespace benachrichtigungen
