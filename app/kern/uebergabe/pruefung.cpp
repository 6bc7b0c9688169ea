#include "uebergabe/pruefung.h"

#include "basis/schreibfehler.h"

#include "basis/abbruch.h"
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/reste.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "sicherungen/sicherungen.h"
#include "sprache/sprache.h"
#include "uebergabe/konstanten.h"

#include <QBuffer>
#include <QDir>
#include <QFileDevice>

#include <cerrno>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <set>
#include <system_error>

using sprache::t;

namespace uebergabe {

namespace detail {
std::function<qint64(const QString& ordner)> freier_platz = [](const QString& ordner) -> qint64 {
    const QStorageInfo laufwerk(ordner);
    return laufwerk.isValid() ? laufwerk.bytesAvailable() : -1;
};
}  // namespace detail

namespace {

const char* const KEIN_PAKET = "Die Datei ist kein Kelvaro-Übergabe-Paket.";
const char* const UNVOLLSTAENDIG = "Das Paket ist unvollständig.";
const char* const INHALTSVERZEICHNIS = "Das Paket hat ein beschädigtes Inhaltsverzeichnis.";
const char* const DB_UNVOLLSTAENDIG = "Die enthaltene Datenbank ist unvollständig.";
const char* const DB_BESCHAEDIGT = "Die enthaltene Datenbank ist beschädigt.";
const char* const DB_KODIERUNG =
    "Die enthaltene Datenbank speichert ihre Texte als UTF-16; Kelvaro-Datenbanken verwenden UTF-8.";
const char* const DB_ZEILE = "Die enthaltene Datenbank enthält in der Tabelle „{tabelle}“ Zeilen, die Kelvaro so nicht speichern kann.";
const char* const DB_SCHLUESSEL = "Die enthaltene Datenbank enthält in der Tabelle „{tabelle}“ einen Schlüssel oder "
                                  "Schlüsselzähler über {grenze}; neue Einträge fänden danach keinen Schlüssel mehr.";
const char* const DB_TEXT = "Die enthaltene Datenbank enthält in der Tabelle „{tabelle}“, Zeile {zeile}, Spalte „{spalte}“ "
                            "einen Text von mehr als {grenze} Zeichen.";
const char* const DB_ZEILEN = "Die enthaltene Datenbank enthält mehr als {grenze} Zeilen (bis zur Tabelle „{tabelle}“).";
const char* const DB_WERT = "Die enthaltene Datenbank enthält in der Tabelle „{tabelle}“, Zeile {zeile}, Spalte „{spalte}“ "
                            "den Wert {wert} außerhalb des zulässigen Bereichs ({bereich}).";
const char* const DB_GESAMTTEXT =
    "Die Texte der enthaltenen Datenbank umfassen mehr als {grenze} Zeichen (bis zur Tabelle „{tabelle}“).";

const QString PROFILE = QStringLiteral("profile");
const QString BELEGE = QStringLiteral("preisbelege");

// A manifest is a few hundred bytes; one beyond this is no manifest of ours.
constexpr qint64 MANIFEST_HOECHSTENS = 1024 * 1024;
// What unpacking leaves free on the drive at the least, so the system does not run dry.
constexpr qint64 RESERVE = 16LL * 1024 * 1024;
constexpr qint64 BLOCK = 1024 * 1024;

[[noreturn]] void ablehnen(const char* meldung) { throw basis::Eingabefehler(t(meldung)); }

std::filesystem::path fs_pfad(const QString& pfad) { return std::filesystem::path(pfad.toStdU16String()); }

// The member name without a folder entry's closing "/", or nothing when the package must be
// refused for it.
std::optional<QString> gueltiger_name(const QString& roh, bool& ordner) {
    if (roh.isEmpty() || roh.startsWith(u'/')) return std::nullopt;
    QString name = roh;
    ordner = name.endsWith(u'/');
    if (ordner) name.chop(1);
    const QStringList teile = name.split(u'/');
    // Backslashes are separators on Windows, a colon makes a drive or a stream there; the
    // package must unpack there as it does here.
    for (const QString& teil : teile)
        if (!_namensteil_tragbar(teil)) return std::nullopt;
    const QString& erstes = teile.front();
    // Compared without case too: on Windows "Profile/" is the same folder.
    if (erstes.compare(PROFILE, Qt::CaseInsensitive) == 0) {
        if (erstes != PROFILE) return std::nullopt;
        if (teile.size() == 1 && !ordner) return std::nullopt;
        if (teile.size() >= 2) {
            // The take-over moves each folder here into the data folder by its name.
            if (!db::Datenbank::profilordner_gueltig(teile[1])) return std::nullopt;
            if (teile.size() == 2 && !ordner) return std::nullopt;
        }
    }
    if (teile.size() == 1 && !ordner) {
        auto gleich = [&](const QString& fest) { return erstes.compare(fest, Qt::CaseInsensitive) == 0; };
        if (gleich(_MARKE) || gleich(BELEGE)) return std::nullopt;
        if (erstes.startsWith(_DB_NAME + u'-', Qt::CaseInsensitive)) return std::nullopt;
        if ((gleich(_MANIFEST) && erstes != _MANIFEST) || (gleich(_DB_NAME) && erstes != _DB_NAME)) return std::nullopt;
    }
    return name;
}

struct Inhalt {
    basis::Json manifest;
    qint64 db_groesse = 0;
    qint64 summe = 0;  // stated sizes of all members
};

struct Zaehler {
    const Fortschritt& fortschritt;
    qint64 gesamt = 0;
    qint64 fertig = 0;
    void plus(qint64 n) {
        fertig += n;
        if (fortschritt) fortschritt(std::min(fertig, gesamt), gesamt);
    }
    void unmessbar() {
        if (fortschritt) fortschritt(0, 0);
    }
};

// Copies the current member into `ziel`, never more than its stated size. `beschaedigt`
// names a member whose data cannot be inflated or fails its checksum.
void auspacken(QuaZip& zip, QIODevice& ziel, qint64 angegeben, const char* beschaedigt, Zaehler& zaehler,
               const std::atomic<bool>* abbruch) {
    QuaZipFile quelle(&zip);
    if (!quelle.open(QIODevice::ReadOnly)) ablehnen(beschaedigt);
    QByteArray block(BLOCK, Qt::Uninitialized);
    qint64 gelesen = 0;
    for (;;) {
        basis::abbruch_pruefen(abbruch);
        const qint64 n = quelle.read(block.data(), BLOCK);
        if (n < 0) ablehnen(beschaedigt);
        if (n == 0) break;
        gelesen += n;
        if (gelesen > angegeben) ablehnen(KEIN_PAKET);
        if (ziel.write(block.constData(), n) != n)
            throw basis::schreibfehler(ziel.property("pfad").toString(), basis::schreibnummer(errno, -1), ziel.errorString());
        zaehler.plus(n);
    }
    quelle.close();
    if (quelle.getZipError() != UNZ_OK) ablehnen(beschaedigt);
    if (gelesen != angegeben) ablehnen(KEIN_PAKET);
}

// Opens the archive and checks its directory and manifest.
Inhalt inhalt_lesen(QuaZip& zip) {
    if (!zip.open(QuaZip::mdUnzip)) ablehnen(KEIN_PAKET);
    const QList<QuaZipFileInfo64> infos = zip.getFileInfoList64();
    if (zip.getZipError() != UNZ_OK) ablehnen(KEIN_PAKET);
    Inhalt inhalt;
    // Compared in folded case: on Windows "a.png" and "A.PNG" are one file, and a file "a"
    // cannot stand where a member "A/x" needs a folder.
    std::set<QString> namen, dateien, ordnerpfade;
    bool hat_manifest = false, hat_db = false;
    qint64 manifest_groesse = 0;
    for (const QuaZipFileInfo64& info : infos) {
        bool ordner = false;
        const std::optional<QString> name = gueltiger_name(info.name, ordner);
        if (!name || info.isSymbolicLink() || (info.flags & 1) != 0 || (info.method != 0 && info.method != Z_DEFLATED))
            ablehnen(KEIN_PAKET);
        const QString gefaltet = name->toCaseFolded();
        if (!namen.insert(gefaltet).second) ablehnen(KEIN_PAKET);
        (ordner ? ordnerpfade : dateien).insert(gefaltet);
        for (qsizetype ende = gefaltet.indexOf(u'/'); ende >= 0; ende = gefaltet.indexOf(u'/', ende + 1))
            ordnerpfade.insert(gefaltet.left(ende));
        if (info.uncompressedSize > quint64(std::numeric_limits<qint64>::max() / 4)) ablehnen(KEIN_PAKET);
        const qint64 groesse = qint64(info.uncompressedSize);
        // Stated sizes that add up beyond any drive are no package's.
        if (groesse > std::numeric_limits<qint64>::max() - inhalt.summe) ablehnen(KEIN_PAKET);
        inhalt.summe += groesse;
        if (ordner) continue;
        if (*name == _MANIFEST) {
            hat_manifest = true;
            manifest_groesse = groesse;
        } else if (*name == _DB_NAME) {
            hat_db = true;
            inhalt.db_groesse = groesse;
        }
    }
    for (const QString& datei : dateien)
        if (ordnerpfade.count(datei)) ablehnen(KEIN_PAKET);
    if (!hat_manifest || !hat_db) ablehnen(UNVOLLSTAENDIG);

    if (manifest_groesse > MANIFEST_HOECHSTENS || !zip.setCurrentFile(_MANIFEST, QuaZip::csSensitive))
        ablehnen(INHALTSVERZEICHNIS);
    QByteArray text;
    {
        QBuffer puffer(&text);
        puffer.open(QIODevice::WriteOnly);
        const Fortschritt ohne;
        Zaehler zaehler{ohne};
        auspacken(zip, puffer, manifest_groesse, INHALTSVERZEICHNIS, zaehler, nullptr);
    }
    // The reader refuses bytes that are no UTF-8 along with any syntax fault.
    std::optional<basis::Json> manifest = basis::json_versuchen(std::string_view(text.constData(), size_t(text.size())));
    if (!manifest || !manifest->is_object()) ablehnen(INHALTSVERZEICHNIS);
    const auto typ = manifest->find("typ");
    if (typ == manifest->end() || !typ->is_string() || typ->get<std::string>() != _TYP.toStdString())
        ablehnen(KEIN_PAKET);
    inhalt.manifest = std::move(*manifest);
    return inhalt;
}

void platz_pruefen(const QString& ordner, qint64 noetig) {
    const qint64 frei = detail::freier_platz(ordner);
    if (frei < 0 || noetig + RESERVE <= frei) return;
    throw basis::Laufzeitfehler(t("Auf dem Laufwerk des Datenordners ist nicht genug Platz frei: Das Paket braucht "
                                  "{noetig}, frei sind {frei}.",
                                  {{u"noetig", basis::groesse_anzeige(double(noetig + RESERVE))},
                                   {u"frei", basis::groesse_anzeige(double(frei))}}));
}

// The temporaries of a check and of a staging, as their jobs name them.
const QString PRUEFKOPIE_STAMM = QStringLiteral("_pruef_");
const QString PRUEFKOPIE_ENDUNG = QStringLiteral(".db");
const QString NEU_ENDUNG = QStringLiteral(".neu-");

QStringList restmuster() {
    // The check builds the new store beside its copy, under the copy's name and ".tmp".
    return {PRUEFKOPIE_STAMM + u'*' + PRUEFKOPIE_ENDUNG, PRUEFKOPIE_STAMM + u'*' + PRUEFKOPIE_ENDUNG + QStringLiteral(".tmp"),
            _PENDING + NEU_ENDUNG + u'*'};
}

// A file the check writes that could not be written, through the one wording of every writer.
QString schreibfehler_text(const QFileDevice& datei, const QString& pfad = QString()) {
    return basis::schreibfehler_text(datei, errno, pfad);
}

// Removes a staging folder; a link in its place goes, never what it points to.
void ordner_entfernen(const QString& pfad) {
    const QFileInfo info(pfad);
    if (info.isSymLink() || info.isFile()) {
        QFile::remove(pfad);
        return;
    }
    if (info.isDir()) QDir(pfad).removeRecursively();
}

}  // namespace

qint64 datenbank_pruefen(const QString& datei, const std::atomic<bool>* abbruch) {
    try {
        return sicherungen::kopie_pruefen(datei, {t(DB_UNVOLLSTAENDIG), t(DB_BESCHAEDIGT), t(DB_KODIERUNG), t(DB_ZEILE), t(DB_SCHLUESSEL),
                                                   t(DB_TEXT), t(DB_ZEILEN), t(DB_GESAMTTEXT), t(DB_WERT)},
                                   abbruch);
    } catch (const db::SqlFehler& f) {
        if (f.grundcode() == SQLITE_INTERRUPT) throw basis::Abgebrochen();
        // SQLite's English words would reach the user: a file it cannot read is damaged.
        ablehnen(DB_BESCHAEDIGT);
    }
}

basis::Json paket_pruefen(const QString& pfad, const Fortschritt& fortschritt, const std::atomic<bool>* abbruch) {
    basis::abbruch_pruefen(abbruch);
    QuaZip zip(pfad);
    Inhalt inhalt = inhalt_lesen(zip);
    const QString daten = db::data_dir();
    platz_pruefen(daten, inhalt.db_groesse);

    // A unique name: a file of the user's is never overwritten, and two instances keep apart.
    // What a killed check left goes first.
    basis::reste_entfernen(daten, restmuster());
    const basis::Arbeitsrest rest(daten, PRUEFKOPIE_STAMM, PRUEFKOPIE_ENDUNG);
    QFile kopie(rest.pfad());
    if (!kopie.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw basis::Laufzeitfehler(schreibfehler_text(kopie));
    kopie.setProperty("pfad", kopie.fileName());

    Zaehler zaehler{fortschritt, inhalt.db_groesse};
    if (!zip.setCurrentFile(_DB_NAME, QuaZip::csSensitive)) ablehnen(UNVOLLSTAENDIG);
    auspacken(zip, kopie, inhalt.db_groesse, DB_BESCHAEDIGT, zaehler, abbruch);
    if (!kopie.flush()) throw basis::Laufzeitfehler(schreibfehler_text(kopie));
    // Closed, not removed: the database engine opens the file by its name.
    kopie.close();
    zaehler.unmessbar();
    datenbank_pruefen(kopie.fileName(), abbruch);
    zip.close();
    return inhalt.manifest;
}

basis::Json uebernahme_vormerken(const QString& pfad, const Fortschritt& fortschritt, const std::atomic<bool>* abbruch) {
    basis::abbruch_pruefen(abbruch);
    QuaZip zip(pfad);
    Inhalt inhalt = inhalt_lesen(zip);
    const QString daten = db::data_dir();
    platz_pruefen(daten, inhalt.summe);

    // Unpacked into a new private folder first: a package that fails half-way leaves an
    // earlier staging as it was, and the staged folder appears complete or not at all. What a
    // killed staging left goes first.
    basis::reste_entfernen(daten, restmuster());
    basis::Arbeitsrest neu(daten, _PENDING + NEU_ENDUNG, QString());
    if (!QDir().mkdir(neu.pfad()))
        throw basis::Laufzeitfehler(t("Der Ordner {pfad} kann nicht angelegt werden.", {{u"pfad", QDir::toNativeSeparators(neu.pfad())}}));
    // It will hold the profiles' logins.
    QFile::setPermissions(neu.pfad(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QDir wurzel(neu.pfad());

    Zaehler zaehler{fortschritt, inhalt.summe};
    for (bool weiter = zip.goToFirstFile(); weiter; weiter = zip.goToNextFile()) {
        basis::abbruch_pruefen(abbruch);
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) ablehnen(KEIN_PAKET);
        bool ordner = false;
        const std::optional<QString> name = gueltiger_name(info.name, ordner);
        if (!name) ablehnen(KEIN_PAKET);
        const QString ziel = wurzel.filePath(*name);
        const QString ordnerpfad = ordner ? ziel : QFileInfo(ziel).absolutePath();
        if (!QDir().mkpath(ordnerpfad))
            throw basis::Laufzeitfehler(t("Der Ordner {pfad} kann nicht angelegt werden.", {{u"pfad", QDir::toNativeSeparators(ordnerpfad)}}));
        if (ordner) continue;
        QFile aus(ziel);
        aus.setProperty("pfad", ziel);
        if (!aus.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw basis::Laufzeitfehler(schreibfehler_text(aus, ziel));
        auspacken(zip, aus, qint64(info.uncompressedSize), *name == _DB_NAME ? DB_BESCHAEDIGT : KEIN_PAKET, zaehler,
                  abbruch);
        if (!aus.flush()) throw basis::Laufzeitfehler(schreibfehler_text(aus, ziel));
        aus.close();
    }
    if (zip.getZipError() != UNZ_OK) ablehnen(KEIN_PAKET);
    zip.close();

    // The database that was unpacked is the one checked: no second unpacking for the check.
    zaehler.unmessbar();
    const QString datenbank = wurzel.filePath(_DB_NAME);
    datenbank_pruefen(datenbank, abbruch);
    db::begleiter_entfernen(datenbank);  // the check leaves none of its own files behind
    basis::abbruch_pruefen(abbruch);

    {
        basis::Json marke = basis::Json::object();
        marke["vorgemerkt"] = basis::iso_jetzt().toStdString();
        const std::string text = basis::json_text(marke, basis::JsonStil::python_roh);
        QFile datei(wurzel.filePath(_MARKE));
        if (!datei.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            datei.write(text.data(), qint64(text.size())) != qint64(text.size()) || !datei.flush())
            throw basis::Laufzeitfehler(schreibfehler_text(datei));
    }

    const QString staging = _pending_ordner();
    if (QFileInfo::exists(staging) || QFileInfo(staging).isSymLink()) {
        // The marker goes first: a folder that can only be partly removed must not count as
        // staged at the next start.
        const QString alte_marke = QDir(staging).filePath(_MARKE);
        if (QFileInfo(staging).isDir() && !QFileInfo(staging).isSymLink() && QFileInfo::exists(alte_marke) &&
            !QFile::remove(alte_marke))
            throw basis::Laufzeitfehler(t("Das zuvor vorgemerkte Paket kann nicht entfernt werden: {pfad}",
                                          {{u"pfad", QDir::toNativeSeparators(staging)}}));
        ordner_entfernen(staging);
    }
    std::error_code fehler;
    std::filesystem::rename(fs_pfad(neu.pfad()), fs_pfad(staging), fehler);
    if (fehler)
        throw basis::Laufzeitfehler(t("Das Paket kann nicht unter {pfad} vorgemerkt werden: {fehler}",
                                      {{u"pfad", QDir::toNativeSeparators(staging)},
                                       {u"fehler", QString::fromStdString(fehler.message())}}));
    neu.behalten();
    return inhalt.manifest;
}

std::optional<basis::Json> ausstehende_uebernahme() {
    const QDir staging(_pending_ordner());
    if (!QFileInfo(staging.filePath(_MARKE)).isFile()) return std::nullopt;
    QFile datei(staging.filePath(_MANIFEST));
    if (!datei.open(QIODevice::ReadOnly) || datei.size() > MANIFEST_HOECHSTENS) return std::nullopt;
    const QByteArray text = datei.readAll();
    std::optional<basis::Json> manifest = basis::json_versuchen(std::string_view(text.constData(), size_t(text.size())));
    if (!manifest || !manifest->is_object()) return std::nullopt;
    return manifest;
}

void uebernahme_verwerfen() { ordner_entfernen(_pending_ordner()); }

void reste_entfernen() { basis::reste_entfernen(db::data_dir(), restmuster()); }

}  // namespace uebergabe
