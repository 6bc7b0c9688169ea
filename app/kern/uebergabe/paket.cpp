#include "uebergabe/paket.h"

#include "basis/schreibfehler.h"

#include "basis/abbruch.h"
#include "basis/fehler.h"
#include "basis/reste.h"
#include "basis/text.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "sicherungen/sicherungen.h"
#include "sprache/sprache.h"
#include "uebergabe/konstanten.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <zlib.h>

#include <memory>
#include <filesystem>
#include <set>
#include <system_error>

using sprache::t;

namespace uebergabe {

namespace {

const QString BELEGE = QStringLiteral("preisbelege");
const QString PROFILE = QStringLiteral("profile");

// Files up to this size are read whole before their member is opened, so that one the
// system refuses half-way is simply left out; larger ones are streamed.
constexpr qint64 GANZ_LESEN_BIS = 16LL * 1024 * 1024;
constexpr qint64 BLOCK = 1024 * 1024;
// Deflate level of every member.
constexpr int STUFE = 6;
// The longest name of a file or folder that Windows takes, in UTF-16 units.
constexpr qsizetype NAME_HOECHSTENS = 255;

std::filesystem::path fs_pfad(const QString& pfad) { return std::filesystem::path(pfad.toStdU16String()); }

// The build's temporaries: half the archive beside the target, and in the data folder the
// database copy and the note that names the archive.
const QString TEIL_ENDUNG = QStringLiteral(".kelvaro-teil");
const QString BAU_STAMM = QStringLiteral("_paketbau_");
const QString BAU_DB_ENDUNG = QStringLiteral(".db");
const QString BAU_NOTIZ_ENDUNG = QStringLiteral(".ort");

// The database copy (with the temporary name it is written under) and the note.
QStringList bau_muster() {
    return {BAU_STAMM + u'*' + BAU_DB_ENDUNG, BAU_STAMM + u'*' + BAU_DB_ENDUNG + QStringLiteral(".tmp"),
            BAU_STAMM + u'*' + BAU_NOTIZ_ENDUNG};
}

// The half archive a killed build's note names; only a name of the build's own is touched, and
// by that name: the target's name within it may hold "[", "]", "*" or "?".
void teil_entfernen(const QString& notiz) {
    if (!notiz.endsWith(BAU_NOTIZ_ENDUNG)) return;
    QFile datei(notiz);
    if (!datei.open(QIODevice::ReadOnly) || datei.size() > 64 * 1024) return;
    const QFileInfo teil(QString::fromUtf8(datei.readAll()));
    if (!teil.isAbsolute() || !teil.fileName().endsWith(TEIL_ENDUNG)) return;
    basis::rest_entfernen(teil.absoluteFilePath());
}

// A real folder, not a link to one (which could lead anywhere).
bool echter_ordner(const QString& pfad) {
    const QFileInfo info(pfad);
    return info.isDir() && !info.isSymLink();
}

void sammeln(const QString& ordner, const QString& praefix, std::vector<Packdatei>& aus) {
    const QDir dir(ordner);
    // The check refuses two names of one folder that differ in letter case only: the first
    // one goes in, as one folder on Windows would hold it.
    std::set<QString> vergeben;
    auto neu = [&](const QString& name) { return _namensteil_tragbar(name) && vergeben.insert(name.toCaseFolded()).second; };
    for (const QFileInfo& datei : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
        if (!datei.isFile() || datei.isSymLink() || !neu(datei.fileName())) continue;
        aus.push_back({datei.absoluteFilePath(), praefix + u'/' + datei.fileName(), datei.size()});
    }
    for (const QFileInfo& unter :
         dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name)) {
        if (unter.isSymLink() || _UEBERSPRINGEN.contains(unter.fileName()) || !neu(unter.fileName())) continue;
        sammeln(unter.absoluteFilePath(), praefix + u'/' + unter.fileName(), aus);
    }
}

// The error of the archive being written, in the operating system's words when it has some,
// said of `anzeige`, the package the user named (the archive is written under a name of its own).
[[noreturn]] void schreibfehler(QuaZip& zip, int code, const QString& anzeige) {
    const int nummer = errno;
    if (const auto* datei = qobject_cast<const QFileDevice*>(zip.getIoDevice()))
        throw basis::Laufzeitfehler(basis::schreibfehler_text(*datei, nummer, anzeige));
    QString grund = zip.getIoDevice() ? zip.getIoDevice()->errorString() : QString();
    if (grund.isEmpty() || grund == u"Unknown error") grund = t("ZIP-Fehler {code}", {{u"code", QString::number(code)}});
    throw basis::schreibfehler(anzeige, basis::schreibnummer(nummer, QFileInfo(zip.getZipName()).size()), grund);
}

class Schreiber {
public:
    Schreiber(QuaZip& zip, const QString& anzeige, qint64 gesamt, const Fortschritt& fortschritt,
              const std::atomic<bool>* abbruch)
        : zip_(zip), anzeige_(anzeige), gesamt_(gesamt), fortschritt_(fortschritt), abbruch_(abbruch) {}

    void bytes(const QString& name, const QByteArray& inhalt, const QString& zeit_von = QString()) {
        QuaZipNewInfo info = zeit_von.isEmpty() ? QuaZipNewInfo(name) : QuaZipNewInfo(name, zeit_von);
        info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QuaZipFile aus(&zip_);
        oeffnen(aus, info);
        schreiben(aus, inhalt.constData(), inhalt.size());
        schliessen(aus);
    }

    // A file of a packed folder: left out when the system will not let it be read.
    void datei(const Packdatei& d) { datei_eintragen(d, false); }
    // The database copy, which the package cannot do without.
    void pflichtdatei(const Packdatei& d) { datei_eintragen(d, true); }

private:
    void datei_eintragen(const Packdatei& d, bool pflicht) {
        basis::abbruch_pruefen(abbruch_);
        QFile quelle(d.pfad);
        if (!quelle.open(QIODevice::ReadOnly)) {
            if (pflicht)
                throw basis::Laufzeitfehler(t("Die Datei {pfad} kann nicht gelesen werden: {fehler}",
                                              {{u"pfad", QDir::toNativeSeparators(d.pfad)}, {u"fehler", quelle.errorString()}}));
            return;
        }
        if (!pflicht && quelle.size() <= GANZ_LESEN_BIS) {
            const QByteArray inhalt = quelle.readAll();
            if (quelle.error() != QFileDevice::NoError) return;
            bytes(d.name, inhalt, d.pfad);
            return;
        }
        QuaZipNewInfo info(d.name, d.pfad);
        QuaZipFile aus(&zip_);
        oeffnen(aus, info);
        QByteArray block(BLOCK, Qt::Uninitialized);
        for (;;) {
            basis::abbruch_pruefen(abbruch_);
            const qint64 n = quelle.read(block.data(), BLOCK);
            if (n < 0)
                // Half a member is in the archive already: the build cannot go on without
                // a damaged file in the package.
                throw basis::Laufzeitfehler(t("Die Datei {pfad} kann nicht gelesen werden: {fehler}",
                                              {{u"pfad", QDir::toNativeSeparators(d.pfad)}, {u"fehler", quelle.errorString()}}));
            if (n == 0) break;
            schreiben(aus, block.constData(), n);
        }
        schliessen(aus);
    }

    void oeffnen(QuaZipFile& aus, const QuaZipNewInfo& info) {
        if (!aus.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, STUFE)) schreibfehler(zip_, aus.getZipError(), anzeige_);
    }

    void schreiben(QuaZipFile& aus, const char* daten, qint64 n) {
        for (qint64 ab = 0; ab < n;) {
            basis::abbruch_pruefen(abbruch_);
            const qint64 stueck = std::min<qint64>(BLOCK, n - ab);
            if (aus.write(daten + ab, stueck) != stueck) schreibfehler(zip_, aus.getZipError(), anzeige_);
            ab += stueck;
            fertig_ += stueck;
            if (fortschritt_) fortschritt_(std::min(fertig_, gesamt_), gesamt_);
        }
    }

    void schliessen(QuaZipFile& aus) {
        aus.close();
        if (aus.getZipError() != ZIP_OK) schreibfehler(zip_, aus.getZipError(), anzeige_);
    }

    QuaZip& zip_;
    QString anzeige_;
    qint64 gesamt_;
    qint64 fertig_ = 0;
    const Fortschritt& fortschritt_;
    const std::atomic<bool>* abbruch_;
};

}  // namespace

bool _namensteil_tragbar(QStringView teil) {
    if (teil.isEmpty() || teil == u"." || teil == u"..") return false;
    if (teil.size() > NAME_HOECHSTENS) return false;
    for (const QChar c : teil) {
        const char16_t z = c.unicode();
        if (z < 0x20 || z == 0x7F) return false;
        if (QStringView(u"\\/:*?\"<>|").contains(QChar(z))) return false;
    }
    // Windows drops a final dot or blank, and two names would become one.
    if (teil.endsWith(u'.') || teil.endsWith(u' ')) return false;
    // Device names stand for the device in every folder, whatever follows the first dot.
    const QString stamm = teil.left(teil.indexOf(u'.') < 0 ? teil.size() : teil.indexOf(u'.')).trimmed().toString().toUpper();
    static const QStringList GERAETE = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                        QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (GERAETE.contains(stamm)) return false;
    // Windows takes the superscripts one to three for digits there too.
    if (stamm.size() == 4 && (stamm.startsWith(u"COM") || stamm.startsWith(u"LPT")) &&
        (stamm[3].isDigit() || QStringView(u"\u00B9\u00B2\u00B3").contains(stamm[3])))
        return false;
    return true;
}

QString _db_pfad() { return QDir(db::data_dir()).filePath(_DB_NAME); }

QStringList _profilordner(db::Datenbank& db) {
    std::set<QString> namen{QStringLiteral("browser")};
    try {
        for (const auto& [name, ordner] : db.profile_kurz()) {
            const QString bereinigt = basis::trimmen(ordner);
            if (!bereinigt.isEmpty()) namen.insert(bereinigt);
        }
    } catch (const std::exception&) {
        // What was gathered before the error still goes along.
    }
    const QDir daten(db::data_dir());
    QStringList aus;
    for (const QString& name : namen)
        if (db::Datenbank::profilordner_gueltig(name) && echter_ordner(daten.filePath(name))) aus << name;
    return aus;
}

std::vector<Packdatei> _dateien(const QString& quelle, const QString& zielpraefix) {
    std::vector<Packdatei> aus;
    if (echter_ordner(quelle)) sammeln(quelle, zielpraefix, aus);
    return aus;
}

basis::Json manifest(const QString& erstellt, const QString& absender, const QStringList& profile, bool hat_belege) {
    basis::Json m = basis::Json::object();
    m["typ"] = _TYP.toStdString();
    m["version"] = 1;
    m["erstellt"] = erstellt.toStdString();
    m["absender"] = absender.toStdString();
    m["profile"] = basis::json_liste(profile);
    m["hat_belege"] = hat_belege;
    m["enthaelt_anmeldungen"] = true;
    return m;
}

QByteArray manifest_bytes(const basis::Json& manifest) {
    const std::string text = basis::json_text(manifest, basis::JsonStil::eingerueckt);
    return QByteArray(text.data(), qsizetype(text.size()));
}

namespace {

// The path with its folder's links resolved, as far as the folder exists.
QString aufgeloest(const QString& pfad) {
    const QFileInfo info(pfad);
    const QString ordner = QFileInfo(info.absolutePath()).canonicalFilePath();
    return ordner.isEmpty() ? info.absoluteFilePath() : QDir(ordner).filePath(info.fileName());
}

}  // namespace

Bauplan bau_planen(db::Datenbank& db, const QString& ziel, const QString& absender) {
    // Renamed over the live database (or its log), the package would destroy what it is to
    // carry.
    const QString wohin = aufgeloest(ziel);
    QStringList belegt{db.pfad};
    for (const char* endung : db::BEGLEITER) belegt << db.pfad + QLatin1String(endung);
    for (const QString& datei : belegt)
        if (wohin == aufgeloest(datei))
            throw basis::Eingabefehler(t("Das Übergabe-Paket kann nicht an der Stelle der Datenbank gespeichert werden. "
                                         "Bitte wählen Sie einen anderen Ort."));
    Bauplan plan;
    // The copy is read through a second connection: it sees what is committed.
    db.con.commit();
    plan.datenordner = db::data_dir();
    plan.datenbank = db.pfad;
    plan.ziel = ziel;
    plan.profile = _profilordner(db);
    plan.hat_belege = echter_ordner(QDir(plan.datenordner).filePath(BELEGE));
    plan.manifest = manifest(basis::iso_jetzt(), absender, plan.profile, plan.hat_belege);
    return plan;
}

QString paket_schreiben(const Bauplan& plan, const Fortschritt& fortschritt, const std::atomic<bool>* abbruch) {
    basis::abbruch_pruefen(abbruch);
    const QDir daten(plan.datenordner);
    std::vector<Packdatei> dateien;
    for (const QString& name : plan.profile) {
        std::vector<Packdatei> teil = _dateien(daten.filePath(name), PROFILE + u'/' + name);
        dateien.insert(dateien.end(), std::make_move_iterator(teil.begin()), std::make_move_iterator(teil.end()));
    }
    if (plan.hat_belege) {
        std::vector<Packdatei> teil = _dateien(daten.filePath(BELEGE), BELEGE);
        dateien.insert(dateien.end(), std::make_move_iterator(teil.begin()), std::make_move_iterator(teil.end()));
    }
    const QByteArray manifest_text = manifest_bytes(plan.manifest);
    qint64 gesamt = manifest_text.size() + QFileInfo(plan.datenbank).size();
    for (const Packdatei& d : dateien) gesamt += d.groesse;

    // The archive is written beside the target under a name of its own, so that no file of
    // the user's is ever taken for it, and renamed at the end; the database copy lies in the
    // data folder meanwhile. A note there names the archive, so that the start's tidying finds
    // what a killed build left beside the target (it holds the profiles' cookies).
    const QFileInfo ziel_info(plan.ziel);
    const QDir ordner(ziel_info.absolutePath());
    basis::reste_entfernen(ordner.path(), {u'*' + TEIL_ENDUNG});
    basis::reste_entfernen(plan.datenordner, bau_muster(), teil_entfernen);
    auto anlegen_fehler = [](const QString& im_ordner, const QString& grund) {
        return basis::Laufzeitfehler(t("Im Ordner {ordner} kann keine Datei angelegt werden: {fehler}",
                                       {{u"ordner", QDir::toNativeSeparators(im_ordner)}, {u"fehler", grund}}));
    };
    // A folder that takes no file is said of the package the user named, with the reason.
    basis::Arbeitsrest archiv(ordner.path(), ziel_info.fileName() + u'.', TEIL_ENDUNG, plan.ziel);
    basis::Arbeitsrest notiz(plan.datenordner, BAU_STAMM, BAU_NOTIZ_ENDUNG);
    {
        QFile datei(notiz.pfad());
        const QByteArray text = archiv.pfad().toUtf8();
        if (!datei.open(QIODevice::WriteOnly | QIODevice::NewOnly) || datei.write(text) != text.size() || !datei.flush())
            throw anlegen_fehler(plan.datenordner, datei.errorString());
    }
    {
        // Created owner-only before the archive is written into it: it will hold logins.
        QFile datei(archiv.pfad());
        if (!datei.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !datei.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw anlegen_fehler(ordner.path(), datei.errorString());
    }
    const basis::Arbeitsrest kopie_rest(plan.datenordner, BAU_STAMM, BAU_DB_ENDUNG);

    const QString kopie = kopie_rest.pfad();
    sicherungen::datei_sichern(plan.datenbank, kopie, nullptr, plan.ziel);
    basis::abbruch_pruefen(abbruch);
    // The estimate counted the live file; the copy is what goes in.
    gesamt += QFileInfo(kopie).size() - QFileInfo(plan.datenbank).size();
    if (fortschritt) fortschritt(0, gesamt);

    {
        QuaZip zip(archiv.pfad());
        zip.setUtf8Enabled(true);
        zip.setZip64Enabled(plan.zip64 || gesamt >= ZIP64_AB);
        if (!zip.open(QuaZip::mdCreate)) schreibfehler(zip, zip.getZipError(), plan.ziel);
        Schreiber schreiber(zip, plan.ziel, gesamt, fortschritt, abbruch);
        schreiber.bytes(_MANIFEST, manifest_text);
        schreiber.pflichtdatei({kopie, _DB_NAME, QFileInfo(kopie).size()});
        for (const Packdatei& d : dateien) schreiber.datei(d);
        zip.close();
        if (zip.getZipError() != ZIP_OK) schreibfehler(zip, zip.getZipError(), plan.ziel);
    }
    basis::abbruch_pruefen(abbruch);

    std::error_code fehler;
    std::filesystem::rename(fs_pfad(archiv.pfad()), fs_pfad(plan.ziel), fehler);
    if (fehler)
        throw basis::Laufzeitfehler(t("Das Übergabe-Paket kann nicht unter {pfad} abgelegt werden: {fehler}",
                                      {{u"pfad", QDir::toNativeSeparators(plan.ziel)},
                                       {u"fehler", QString::fromStdString(fehler.message())}}));
    archiv.behalten();
    if (fortschritt) fortschritt(gesamt, gesamt);
    return plan.ziel;
}

QString paket_bauen(db::Datenbank& db, const QString& ziel, const QString& absender, const std::function<void()>& flush) {
    if (flush) {
        try {
            flush();
        } catch (...) {
            // The profiles' last moments are not worth a failed package.
        }
    }
    return paket_schreiben(bau_planen(db, ziel, absender));
}

qint64 groessen_schaetzung(db::Datenbank& db) {
    qint64 summe = 0;
    const QFileInfo datenbank(_db_pfad());
    if (datenbank.isFile()) summe += std::max<qint64>(0, datenbank.size());
    const QDir daten(db::data_dir());
    QStringList ordner = _profilordner(db);
    ordner << BELEGE;
    for (const QString& name : ordner)
        for (const Packdatei& d : _dateien(daten.filePath(name), name)) summe += std::max<qint64>(0, d.groesse);
    return summe;
}

void bau_reste_entfernen() {
    basis::reste_entfernen(db::data_dir(), bau_muster(), teil_entfernen);
}

}  // namespace uebergabe
