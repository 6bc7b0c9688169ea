/*
 * Fetches an update file into the user's own update folder, copies the database before the update
 * and hands the file to the platform's installer. herunterladen checks the fields, streams the
 * body into a ".part" file while counting and hashing, and renames it once size and digest match.
 * installer_starten reads the file from disk again and compares the same two values, so the steps
 * share nothing but the file and what the caller passes in. datenbank_sichern also works through a
 * temporary file and a rename; the caller has to run it before installer_starten.
 */
#include "updater/herunterladen.h"

#include "basis/fehler.h"
#include "basis/programm.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "http/http.h"
#include "plattform/update.h"
#include "shopregeln/shopregeln.h"
#include "sprache/sprache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <exception>
#include <filesystem>
#include <system_error>

namespace updater {

using sprache::t;

namespace {

// 1 MiB: bounds the memory used for reading and receiving, and sets how often the progress
// callback runs.
constexpr qint64 BLOCK = 1048576;
const QString URL_ANFANG = QStringLiteral("/v1/update/datei/");

// A file of the partial download could not be made or written: reported like a broken transfer.
struct Schreibfehler {};

QString hex(const QByteArray& digest) { return QString::fromLatin1(digest.toHex()); }

// The forms the download relies on: a plain file name of this system's ending (no folder part
// can reach the path), the service's path of exactly that name (its characters need no
// percent-encoding), a size within the cap, a digest to compare.
void felder_pruefen(const Updatedatei& d, qint64 max_bytes) {
    static const QRegularExpression name(QStringLiteral("\\A[A-Za-z0-9][A-Za-z0-9._-]{0,159}\\z"));
    static const QRegularExpression digest(QStringLiteral("\\A[0-9a-f]{64}\\z"));
    // Comparing the whole url with prefix plus name leaves no room for another folder, a host or a
    // query.
    const bool gut = name.match(d.datei).hasMatch() && d.datei.endsWith(plattform::update_endung()) &&
                     d.url == URL_ANFANG + d.datei && d.groesse >= 1 && d.groesse <= max_bytes &&
                     digest.match(d.sha256).hasMatch();
    if (!gut) throw basis::Eingabefehler(t("Die Angaben zur Update-Datei sind ungültig."));
}

// Puts `von` in the place of `nach`, replacing a file there in one step (on Windows too); on
// failure `von` is removed and the operating system's error passes on.
void an_seinen_platz(const QString& von, const QString& nach) {
    std::error_code fehler;
    // QFile::rename refuses an existing target, hence the standard library's rename. Both callers
    // keep the temporary file in the target's folder, so the move never crosses file systems.
    std::filesystem::rename(std::filesystem::path(von.toStdWString()), std::filesystem::path(nach.toStdWString()), fehler);
    if (!fehler) return;
    QFile::remove(von);
    throw basis::Laufzeitfehler(QString::fromLocal8Bit(fehler.message().c_str()));
}

}  // namespace

QString update_ordner() {
    const QString ordner = QDir(db::lokal_dir()).filePath(QStringLiteral("update"));
    const QFileInfo info(ordner);
    const auto fehler = [&] {
        return basis::Laufzeitfehler(t("Der Ordner für Updates {pfad} konnte nicht angelegt werden.", {{u"pfad", ordner}}));
    };
    // A link could point the download anywhere; only a plain folder of the user's own is used.
    if (info.isSymLink() || (info.exists() && !info.isDir())) throw fehler();
    // mkpath also succeeds for an existing folder, even one reached through a link, so the test
    // above has to come first.
    if (!QDir().mkpath(ordner)) throw fehler();
    const QFileDevice::Permissions nur_ich = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
#ifndef Q_OS_WIN
    if (!QFile::setPermissions(ordner, nur_ich)) throw fehler();
    // Reads the rights back in case the file system reported success but kept wider ones. Qt
    // reports the current user's access in the separate User bits, so these are masked out: 0700
    // leaves 0, while 0755 leaves the group and other bits and is refused.
    if ((QFileInfo(ordner).permissions() & ~(nur_ich | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser)) != 0)
        throw fehler();
#endif
    return ordner;
}

// Joins the name unchecked; herunterladen calls felder_pruefen first so that the name cannot lead
// out of the folder.
QString installer_pfad(const Updatedatei& datei) { return QDir(update_ordner()).filePath(datei.datei); }

// The digest is compared as text with the lower-case output of toHex, so the same digest in upper
// case gives false.
bool installer_pruefen(const QString& pfad, qint64 groesse, const QString& sha256) {
    const QFileInfo info(pfad);
    if (!info.exists() || !info.isFile()) return false;
    if (info.size() != groesse) return false;
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly)) throw basis::Laufzeitfehler(datei.errorString());
    QCryptographicHash summe(QCryptographicHash::Sha256);
    while (!datei.atEnd()) {
        const QByteArray block = datei.read(BLOCK);
        // An empty block alone does not tell a read error from the end of the file; without this
        // test a failing disk could look like a changed file or keep the loop running.
        if (block.isEmpty() && datei.error() != QFileDevice::NoError) throw basis::Laufzeitfehler(datei.errorString());
        summe.addData(block);
    }
    return hex(summe.result()) == sha256;
}

// Example: a body of 2,500,000 bytes fills two blocks during the transfer and leaves 402,848 bytes
// for the flush after it, so the callback sees 1,048,576, then 2,097,152, then 2,500,000.
QString herunterladen(const Updatedatei& d, const Fortschritt& fortschritt, const Ladequelle& quelle) {
    felder_pruefen(d, quelle.max_bytes);
    const QString ziel = installer_pfad(d);
    const QString teil = ziel + QStringLiteral(".part");

    QString basis = quelle.basis.isEmpty() ? shopregeln::SERVER_URL() : quelle.basis;
    while (basis.endsWith(QLatin1Char('/'))) basis.chop(1);
    http::Anfrage anfrage;
    anfrage.url = basis + d.url;
    anfrage.kopf = {{QStringLiteral("Accept"), QStringLiteral("application/octet-stream")},
                    {QStringLiteral("User-Agent"), basis::PROGRAMM + QLatin1Char('/') + basis::VERSION}};
    anfrage.nur_https = true;
    // Size and digest describe the bytes as sent; unpacking them on the way would make both
    // comparisons fail.
    anfrage.entpacken = false;
    anfrage.verbinden_s = quelle.zeitlimit_s;
    // No limit for the whole transfer, since a large file on a slow line may rightly take long;
    // the two values below end one that stalls.
    anfrage.gesamt_ms = 0;
    anfrage.langsam_s = quelle.zeitlimit_s;
    anfrage.langsam_bytes = 1;

    QFile datei(teil);
    QCryptographicHash summe(QCryptographicHash::Sha256);
    qint64 gelesen = 0;
    QByteArray block;
    // Keeps the original exception, so that it can be thrown on whatever http::abrufen makes of
    // one that leaves its callback.
    std::exception_ptr eigener;  // from the checks, the file or the callback: not a network error

    // Hashes, writes and counts one block, and reports progress after the write, so a reported
    // byte count has been accepted by the file.
    const auto block_fertig = [&] {
        summe.addData(block);
        if (datei.write(block) != block.size()) throw Schreibfehler{};
        gelesen += block.size();
        block.clear();
        if (fortschritt) fortschritt(gelesen, d.groesse);
    };
    anfrage.koerper_ziel = [&](const char* daten, qint64 laenge) {
        try {
            // The piece that crosses the announced size is neither hashed nor written.
            const qint64 bisher = gelesen + block.size();
            // Bytes still waiting in the block count as received, otherwise an excess of up to one
            // block would go unnoticed here.
            if (bisher + laenge > d.groesse || bisher + laenge > quelle.max_bytes)
                throw basis::Eingabefehler(t("Die Update-Datei ist größer als angekündigt."));
            while (laenge > 0) {
                // A network piece may end anywhere, so it is cut at the block border and the rest
                // starts the next block.
                const qint64 stueck = std::min(laenge, BLOCK - block.size());
                block.append(daten, stueck);
                daten += stueck;
                laenge -= stueck;
                if (block.size() == BLOCK) block_fertig();
            }
        } catch (...) {
            eigener = std::current_exception();
            throw;
        }
    };

    try {
        if (!datei.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw Schreibfehler{};
        http::abrufen(anfrage);
        try {
            if (!block.isEmpty()) block_fertig();
        } catch (...) {
            eigener = std::current_exception();
            throw;
        }
        // close() returns nothing, so a full disk would show up here or not at all. The file is
        // closed before the rename because Windows does not move an open file.
        if (!datei.flush()) throw Schreibfehler{};
        datei.close();
    } catch (...) {
        datei.close();
        QFile::remove(teil);
        const auto nicht_vollstaendig = [] {
            return basis::Laufzeitfehler(t("Das Update konnte nicht vollständig heruntergeladen werden."));
        };
        try {
            // An own exception takes precedence over the one caught. A cancel of another type than
            // those handled below leaves this function unchanged.
            if (eigener) std::rethrow_exception(eigener);
            throw;
        } catch (const Schreibfehler&) {
            throw nicht_vollstaendig();
        } catch (const basis::Eingabefehler&) {
            throw;
        } catch (const basis::Laufzeitfehler&) {
            if (eigener) throw;  // the callback's own error stays as it is
            throw nicht_vollstaendig();
        }
    }

    // A body that is too long has already failed during the transfer; a short or altered one is
    // found here.
    if (gelesen != d.groesse || hex(summe.result()) != d.sha256) {
        QFile::remove(teil);
        throw basis::Eingabefehler(t("Prüfsumme oder Größe des Updates stimmt nicht. Die Datei wurde verworfen."));
    }
    an_seinen_platz(teil, ziel);
    return ziel;
}

QString datenbank_sicherung_pfad() {
    return QDir(db::data_dir()).filePath(QStringLiteral("sicherungen/kelvaro-vor-update.db"));
}

QString datenbank_sichern(db::Datenbank& datenbank) {
    const QString ordner = QDir(db::data_dir()).filePath(QStringLiteral("sicherungen"));
    if (!QDir().mkpath(ordner))
        throw basis::Laufzeitfehler(t("Der Ordner {pfad} konnte nicht angelegt werden.", {{u"pfad", ordner}}));
    const QString ziel = datenbank_sicherung_pfad();
    const QString temp = QDir(ordner).filePath(QStringLiteral("kelvaro-vor-update.db.tmp"));
    // A leftover of an interrupted run must go first, because opening with CREATE would take up
    // the old file instead of starting an empty one.
    if (QFileInfo::exists(temp) && !QFile::remove(temp))
        throw basis::Laufzeitfehler(t("Die Datei {pfad} konnte nicht gelöscht werden.", {{u"pfad", temp}}));

    sqlite3* kopie = nullptr;
    const int rc = sqlite3_open_v2(temp.toUtf8().constData(), &kopie, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const auto abbrechen = [&](int code) {
        // The message belongs to the connection and has to be read before it is closed. When
        // SQLite could not even allocate the handle, kopie is null and the text comes from the
        // code; closing null does nothing.
        const QString meldung = QString::fromUtf8(kopie ? sqlite3_errmsg(kopie) : sqlite3_errstr(code));
        sqlite3_close(kopie);
        QFile::remove(temp);
        throw db::SqlFehler(meldung, code);
    };
    if (rc != SQLITE_OK) abbrechen(rc);
    // All pages in one step: one consistent image of the database at this moment.
    sqlite3_backup* sicherung = sqlite3_backup_init(kopie, "main", datenbank.con.roh(), "main");
    if (!sicherung) abbrechen(sqlite3_errcode(kopie));
    const int schritt = sqlite3_backup_step(sicherung, -1);
    // Finish has to run after a failed step too: it releases the backup, and a connection with an
    // unfinished one cannot be closed. The step's own code is reported first.
    const int ende = sqlite3_backup_finish(sicherung);
    if (schritt != SQLITE_DONE) abbrechen(schritt);
    if (ende != SQLITE_OK) abbrechen(ende);
    sqlite3_close(kopie);
    an_seinen_platz(temp, ziel);
    return ziel;
}

// Time may have passed since the download, so the file is hashed anew right before it is handed
// on.
Installation installer_starten(const QString& pfad, qint64 groesse, const QString& sha256) {
    if (!installer_pruefen(pfad, groesse, sha256))
        throw basis::Eingabefehler(t("Die heruntergeladene Update-Datei ist nicht mehr unverändert vorhanden."));
    const QString absolut = QFileInfo(pfad).canonicalFilePath();
    Installation ergebnis;
    if (plattform::installer_startbar()) {
        plattform::installer_ausfuehren(absolut);
        ergebnis.gestartet = true;
        ergebnis.meldung = t("Das Update wird jetzt installiert. {programm} wird dafür beendet und danach neu gestartet.",
                             {{u"programm", basis::PROGRAMM}});
    } else {
        ergebnis.meldung = t("Das Update wurde geprüft und liegt hier:\n{pfad}\n\nInstallieren Sie es mit der "
                             "Paketverwaltung Ihres Systems, zum Beispiel mit „sudo apt install {pfad}“.",
                             {{u"pfad", absolut}});
    }
    return ergebnis;
}

}  // namespace updater
