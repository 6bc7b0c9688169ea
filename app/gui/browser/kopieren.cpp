#include "browser/kopieren.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "browser/cookies.h"
#include "browser/seite.h"
#include "sprache/sprache.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QPointer>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <memory>
#include <set>
#include <tuple>

using sprache::t;

namespace browser {

namespace {

// The engine's state that carries a login and a chosen market; caches and everything else
// stay behind. Names compare case-folded.
const std::set<QString>& zustandsordner() {
    static const std::set<QString> namen{QStringLiteral("indexeddb"), QStringLiteral("local storage"),
                                         QStringLiteral("session storage"), QStringLiteral("webstorage")};
    return namen;
}
const std::set<QString>& zustandsdateien() {
    static const std::set<QString> namen{QStringLiteral("cookies"),           QStringLiteral("cookies-journal"),
                                         QStringLiteral("network persistent state"), QStringLiteral("transportsecurity"),
                                         QStringLiteral("trust tokens"),      QStringLiteral("trust tokens-journal"),
                                         QStringLiteral("user_prefs.json")};
    return namen;
}
// Lock files of a running engine: never copied, at any depth.
const std::set<QString>& sperrdateien() {
    static const std::set<QString> namen{QStringLiteral("lock"), QStringLiteral("singletoncookie"),
                                         QStringLiteral("singletonlock"), QStringLiteral("singletonsocket")};
    return namen;
}

bool in(const std::set<QString>& menge, const QString& name) { return menge.count(basis::falten(name)) > 0; }

// The checked storage folder of a profile, without making it. A folder name the registry
// refuses gets the registry's own error.
QString ordner_ohne_anlegen(const QString& name) {
    const auto& karte = ordnerzuordnung();
    const auto eintrag = karte.find(name);
    const QString ordner = eintrag == karte.end() ? STANDARD_ORDNER : eintrag->second;
    if (const std::optional<QString> pfad = profilpfad(ordner)) return *pfad;
    return speicherort(name);
}

void anlegen(const QString& pfad) {
    if (!QDir().mkpath(pfad))
        throw basis::Laufzeitfehler(t("Der Ordner „{pfad}“ lässt sich nicht anlegen.", {{u"pfad", QDir::toNativeSeparators(pfad)}}));
}

struct Zaehler {
    int kopiert = 0;
    int ausgelassen = 0;
};

bool datei_kopieren(const QString& von, const QString& nach) {
    if (QFileInfo(nach).isSymLink() || QFileInfo::exists(nach))
        if (!QFile::remove(nach)) return false;
    if (!QFile::copy(von, nach)) return false;
    QFile ziel(nach);
    const QFileInfo info(von);
    if (ziel.open(QIODevice::ReadWrite)) {
        ziel.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
        ziel.setFileTime(info.lastRead(), QFileDevice::FileAccessTime);
    }
    return true;
}

// Top down; links are neither followed nor copied (one could bring any file of the machine
// into the copy), a folder that cannot be listed is skipped.
void baum_kopieren(const QString& wurzel, const QString& zielwurzel, bool oben, Zaehler& zaehler) {
    const QDir quelle(wurzel);
    if (!quelle.isReadable()) return;
    const QFileInfoList eintraege = quelle.entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QFileInfoList ordner, dateien;
    for (const QFileInfo& eintrag : eintraege) {
        if (eintrag.isSymLink()) continue;
        if (eintrag.isDir()) {
            if (!oben || in(zustandsordner(), eintrag.fileName())) ordner << eintrag;
        } else if (!oben || in(zustandsdateien(), eintrag.fileName())) {
            dateien << eintrag;
        }
    }
    anlegen(zielwurzel);
    for (const QFileInfo& datei : dateien) {
        if (in(sperrdateien(), datei.fileName())) continue;
        // A file the engine of an open profile holds may fail; the rest still goes.
        if (datei_kopieren(datei.filePath(), QDir(zielwurzel).filePath(datei.fileName())))
            ++zaehler.kopiert;
        else
            ++zaehler.ausgelassen;
    }
    for (const QFileInfo& unter : ordner)
        baum_kopieren(unter.filePath(), QDir(zielwurzel).filePath(unter.fileName()), false, zaehler);
}

// A nested wait that ends `ruhe_ms` after the last report or after `hoechstens_ms`,
// whichever comes first; both on the program's clock.
class Ruhewarten {
public:
    Ruhewarten(int ruhe_ms, int hoechstens_ms) : ruhe_ms_(ruhe_ms), hoechstens_ms_(hoechstens_ms) {}
    void gemeldet() {
        const quint64 stand = ++generation_;
        basis::einmal(ruhe_ms_, &schleife_, [this, stand] {
            if (stand == generation_) schleife_.quit();
        });
    }
    void warten() {
        basis::einmal(hoechstens_ms_, &schleife_, [this] { schleife_.quit(); });
        schleife_.exec();
        // Later reports restart nothing.
        ++generation_;
    }
    QEventLoop* schleife() { return &schleife_; }

private:
    int ruhe_ms_;
    int hoechstens_ms_;
    quint64 generation_ = 0;
    QEventLoop schleife_;
};

int cookies_uebertragen(const QString& quelle, const QString& ziel) {
    // The mirror's copies first, the store's own reports replace them key by key.
    Folgekarte<Cookieschluessel, QNetworkCookie> cookies;
    if (const std::shared_ptr<Cookieobjekte> spiegel = cookieobjekte_von(quelle))
        for (const auto& [schluessel, cookie] : *spiegel) cookies.setzen(schluessel, cookie);

    QPointer<QWebEngineCookieStore> quell_store = profil(quelle)->cookieStore();
    if (quell_store) {
        Ruhewarten ruhe(120, 1200);
        const QMetaObject::Connection sammeln = QObject::connect(
            quell_store.data(), &QWebEngineCookieStore::cookieAdded, ruhe.schleife(), [&](const QNetworkCookie& cookie) {
                cookies.setzen(cookieschluessel(cookie), cookie);
                ruhe.gemeldet();
            });
        quell_store->loadAllCookies();
        ruhe.warten();
        QObject::disconnect(sammeln);
    }

    QPointer<QWebEngineProfile> zielprofil = profil(ziel);
    // The engine drops cookies set into a profile that has never had a page.
    // Held by a guard pointer: discarding the profile during a wait deletes its pages.
    struct Seite {
        QPointer<BrowserSeite> zeiger;
        ~Seite() { delete zeiger.data(); }
    } seite{new BrowserSeite(zielprofil, nullptr)};
    {
        // An empty document, nothing from outside: it brings the profile's network side up.
        QEventLoop bereit;
        QObject::connect(seite.zeiger.data(), &QWebEnginePage::loadFinished, &bereit, &QEventLoop::quit);
        basis::einmal(1000, &bereit, [&bereit] { bereit.quit(); });
        seite.zeiger->setHtml(QString());
        bereit.exec();
    }
    // Other handlers ran meanwhile: the profile may have been discarded.
    if (!zielprofil) return 0;
    QPointer<QWebEngineCookieStore> ziel_store = zielprofil->cookieStore();
    int anzahl = 0;
    if (!ziel_store) return 0;
    Ruhewarten ziel_ruhe(120, 1000);
    const QMetaObject::Connection melden = QObject::connect(
        ziel_store.data(), &QWebEngineCookieStore::cookieAdded, ziel_ruhe.schleife(),
        [&ziel_ruhe](const QNetworkCookie&) { ziel_ruhe.gemeldet(); });
    for (const auto& [schluessel, cookie] : cookies) {
        cookie_einsetzen(*ziel_store, cookie);
        ++anzahl;
    }
    if (anzahl > 0) ziel_ruhe.warten();
    QObject::disconnect(melden);
    delete seite.zeiger.data();
    if (anzahl > 0) daten_sichern(120);
    return anzahl;
}

}  // namespace

std::pair<bool, QString> profilzustand_kopieren(const QString& quelle_name, const QString& ziel_name) {
    const QString quelle = quelle_name.isEmpty() ? STANDARD : quelle_name;
    const QString ziel = ziel_name.isEmpty() ? STANDARD : ziel_name;
    if (quelle == ziel) return {false, t("Quell- und Zielprofil sind identisch.")};
    if (profilnamen().contains(ziel)) return {false, t("Das neue Profil wurde bereits geöffnet.")};

    // The engine writes pending cookie work before any file is read.
    daten_sichern(250);

    const QString quellpfad = ordner_ohne_anlegen(quelle);
    const QString zielpfad = ordner_ohne_anlegen(ziel);
    if (QFileInfo(quellpfad).absoluteFilePath() == QFileInfo(zielpfad).absoluteFilePath())
        return {false, t("Beide Profile verwenden denselben Speicherordner.")};
    if (!QFileInfo(quellpfad).isDir()) return {false, t("Im bisherigen Profil ist noch keine Sitzung gespeichert.")};

    // Made through the registry, which checks the folder once more.
    const QString zielordner = speicherort(ziel);
    Zaehler zaehler;
    baum_kopieren(quellpfad, zielordner, true, zaehler);

    const int cookie_anzahl = QCoreApplication::instance() ? cookies_uebertragen(quelle, ziel) : 0;

    if (zaehler.kopiert == 0 && cookie_anzahl == 0) return {false, t("Die bisherige Sitzung konnte nicht übernommen werden.")};
    const QString zusatz =
        zaehler.ausgelassen == 0
            ? QString()
            : QStringLiteral(" ") + sprache::t_n("({n} gesperrte Hilfsdatei ausgelassen)",
                                                 "({n} gesperrte Hilfsdateien ausgelassen)", zaehler.ausgelassen);
    return {true, t("Anmeldung und Marktzustand wurden übernommen ({cookies}, {dateien}){zusatz}.",
                    {{u"cookies", sprache::t_n("{n} Cookie", "{n} Cookies", cookie_anzahl)},
                     {u"dateien", sprache::t_n("{n} Speicherdatei", "{n} Speicherdateien", zaehler.kopiert)},
                     {u"zusatz", zusatz}})};
}

}  // namespace browser
