#include "speicher/speicher.h"

#include "basis/zahlen.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "db/zeile.h"
#include "sprache/sprache.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace speicher {

namespace {

qint64 ordnergroesse(const QString& ordner) {
    qint64 summe = 0;
    const QFileInfoList eintraege =
        QDir(ordner).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : eintraege) {
        // A link inside the tree is neither followed into a folder nor counted as a file; nor
        // is a junction (Windows), which Qt does not count as a link and which may point back
        // up the tree.
        if (info.isSymLink() || info.isJunction()) continue;
        if (info.isDir())
            summe += ordnergroesse(info.absoluteFilePath());
        else if (info.isFile())
            summe += std::max<qint64>(0, info.size());
    }
    return summe;
}

}  // namespace

qint64 pfadgroesse(const QString& pfad) {
    if (pfad.isEmpty()) return 0;
    const QFileInfo info(pfad);
    // exists() follows a link, so a broken one counts as nothing.
    if (!info.exists()) return 0;
    if (info.isFile()) return std::max<qint64>(0, info.size());
    if (!info.isDir()) return 0;
    return ordnergroesse(info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath());
}

QString lesbar(std::optional<double> anzahl) {
    double wert = anzahl.value_or(0.0);
    if (!(wert > 0)) wert = 0;
    static const char* const einheiten[] = {"B", "KB", "MB", "GB"};
    int i = 0;
    while (i < 3 && wert >= 1024) {
        wert /= 1024;
        ++i;
    }
    // Rounded half to even on the exact double (2.5 KB shows as 2 KB), in the interface
    // language's form.
    const int stellen = i < 2 ? 0 : 1;
    return basis::zahl_anzeige(wert, stellen, false) + QLatin1Char(' ') + QLatin1String(einheiten[i]);
}

Stand stand(db::Datenbank& db) {
    Stand s;
    const QString daten = QDir(db::data_dir()).absolutePath();
    const QString lokal = QDir(db::lokal_dir()).absolutePath();
    s.datenordner = daten;

    s.gesamt = pfadgroesse(daten);
    // One folder counted once, however its path is spelt on a system that ignores case.
#ifdef Q_OS_WIN
    const auto normal = [](const QString& p) { return QDir::toNativeSeparators(p).toLower(); };
#else
    const auto normal = [](const QString& p) { return p; };
#endif
    if (normal(lokal) != normal(daten)) s.gesamt += pfadgroesse(lokal);

    for (const char* endung : {"", "-wal", "-shm", "-journal"})
        s.datenbank += pfadgroesse(db.pfad + QLatin1String(endung));

    const QDir d(daten);
    s.preisbelege = pfadgroesse(d.filePath(QStringLiteral("preisbelege")));
    s.produktbilder = pfadgroesse(d.filePath(QStringLiteral("bilder")));
    s.sicherungen = pfadgroesse(d.filePath(QStringLiteral("sicherungen")));

    std::set<QString> profilordner{QStringLiteral("browser")};
    for (const auto& zeile : db.profile()) {
        const QString ordner = zeile.hat(u"ordner") ? db::als_text(zeile[u"ordner"]) : QString();
        // Restored backups and packages fill the profile table: a folder value that names no
        // profile folder ("..", an absolute path) is not measured, so that nothing outside the
        // data folder is walked. What such a record has in the data folder counts as the rest.
        if (ordner.isEmpty())
            profilordner.insert(QStringLiteral("browser"));
        else if (db::Datenbank::profilordner_gueltig(ordner))
            profilordner.insert(ordner);
    }
    const QString daten_echt = QFileInfo(daten).canonicalFilePath();
    qint64 browser_gesamt = 0;
    for (const QString& name : profilordner) {
        const QString basis = d.filePath(name);
        // A profile folder that is a link leading out of the data folder is not walked either.
        if (const QFileInfo info(basis); info.isSymLink() || info.isJunction()) {
            const QString ziel = info.canonicalFilePath();
            if (ziel.isEmpty() || daten_echt.isEmpty() || !ziel.startsWith(daten_echt + u'/')) continue;
        }
        browser_gesamt += pfadgroesse(basis);
        s.browser_cache += pfadgroesse(QDir(basis).filePath(QStringLiteral("cache")));
    }
    s.browser_dauerhaft = std::max<qint64>(0, browser_gesamt - s.browser_cache);

    const qint64 bekannt = s.datenbank + s.preisbelege + s.produktbilder + s.sicherungen + browser_gesamt;
    s.sonstiges = std::max<qint64>(0, s.gesamt - bekannt);
    return s;
}

QString uebersicht(const Stand& s) {
    const auto g = [](qint64 wert) { return lesbar(double(wert)); };
    return QStringList{
        sprache::t("Gesamt gespeichert: {groesse}", {{u"groesse", g(s.gesamt)}}),
        sprache::t("Datenbank und Preisverlauf: {groesse}", {{u"groesse", g(s.datenbank)}}),
        sprache::t("Browser-Anmeldungen und Marktauswahl: {groesse}", {{u"groesse", g(s.browser_dauerhaft)}}),
        sprache::t("Erneut ladbarer Browser-Cache: {groesse}", {{u"groesse", g(s.browser_cache)}}),
        sprache::t("Produktvorschaubilder: {groesse}", {{u"groesse", g(s.produktbilder)}}),
        sprache::t("Bildnachweise von Preisänderungen: {groesse}", {{u"groesse", g(s.preisbelege)}}),
        sprache::t("Update-Sicherung und Sonstiges: {groesse}", {{u"groesse", g(s.sicherungen + s.sonstiges)}}),
    }.join(QLatin1Char('\n'));
}

}  // namespace speicher
