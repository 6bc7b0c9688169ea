#include "browser/profile.h"

#include "basis/fehler.h"
#include "browser/cookies.h"
#include "browser/folgekarte.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "plattform/offene_dateien.h"
#include "plattform/rechte.h"
#include "sprache/sprache.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <algorithm>

using sprache::t;

namespace browser {

namespace {

// The size of a memory cache that holds no entry: the engine stores none larger than an eighth
// of its size (0 is the engine's default size).
constexpr int CACHE_KEIN_EINTRAG = 1;

// The longest the end of the process waits for the engine to write its cookie files.
constexpr qint64 ABBAU_MAX_MS = 5000;

// GUI thread only, like the profiles themselves.
struct Register {
    Folgekarte<QString, QPointer<QWebEngineProfile>> profile;
    // Each profile's engine user agent without the engine token, as recorded when it was made.
    Folgekarte<QString, QString> standard_kennung;
    std::map<QString, QString> ordner{{STANDARD, STANDARD_ORDNER}};
    QString user_agent;
    bool bilder = false;
};

Register& reg() {
    static Register r;
    return r;
}

QString oder_standard(const QString& name) { return name.isEmpty() ? STANDARD : name; }

// QTWEBENGINE_CHROMIUM_FLAGS as the engine splits it: blanks separate, double quotes group
// and are dropped.
QStringList flaggen_lesen(const QString& text) {
    QStringList flaggen;
    QString flagge;
    bool in_anfuehrung = false, begonnen = false;
    for (const QChar c : text) {
        if (c == u'"') {
            in_anfuehrung = !in_anfuehrung;
            begonnen = true;
        } else if (c == u' ' && !in_anfuehrung) {
            if (begonnen) flaggen << flagge;
            flagge.clear();
            begonnen = false;
        } else {
            flagge += c;
            begonnen = true;
        }
    }
    if (!flagge.isEmpty()) flaggen << flagge;
    return flaggen;
}

// Whether a flag switches the sandbox off or runs pages outside it, in every spelling the
// engine takes: "--" or "-" (on Windows also "/") before the name, a value after "=".
bool schaltet_sandkasten_ab(const QString& flagge) {
    static const QStringList NAMEN{QStringLiteral("no-sandbox"), QStringLiteral("disable-namespace-sandbox"),
                                   QStringLiteral("disable-seccomp-filter-sandbox"),
                                   QStringLiteral("disable-gpu-sandbox"), QStringLiteral("single-process")};
    QStringView name(flagge);
    if (name.startsWith(u"--"))
        name = name.mid(2);
    else if (name.startsWith(u'-'))
        name = name.mid(1);
#ifdef Q_OS_WIN
    else if (name.startsWith(u'/'))
        name = name.mid(1);
#endif
    else
        return false;
    if (const qsizetype gleich = name.indexOf(u'='); gleich >= 0) name = name.first(gleich);
    return std::any_of(NAMEN.begin(), NAMEN.end(),
                       [name](const QString& n) { return name.compare(n, Qt::CaseInsensitive) == 0; });
}

}  // namespace

void sandkasten_fuer_root() {
    static bool geprueft = false;
    if (geprueft) return;
    geprueft = true;
    detail::sandkasten_pruefen(plattform::als_root(), QCoreApplication::arguments());
}

bool ist_profilordner(const QString& ordner) {
    static const QRegularExpression MUSTER(QStringLiteral("\\Abrowser(_[a-z0-9_-]+)?\\z"));
    return MUSTER.match(ordner).hasMatch();
}

std::optional<QString> profilpfad(const QString& ordner) {
    if (!ist_profilordner(ordner)) return std::nullopt;
    const QString daten = db::data_dir();
    const QString pfad = QDir(daten).filePath(ordner);
    const QFileInfo info(pfad);
    if (info.isSymLink()) return std::nullopt;
    if (info.exists() && info.canonicalFilePath() != QDir(QFileInfo(daten).canonicalFilePath()).filePath(ordner))
        return std::nullopt;
    return pfad;
}

QString speicherort(const QString& name) {
    const QString profilname = oder_standard(name);
    const auto eintrag = reg().ordner.find(profilname);
    const QString ordner = eintrag == reg().ordner.end() ? STANDARD_ORDNER : eintrag->second;
    // A record without a folder is damaged; the default folder would give it Standard's
    // logins and cookies.
    if (ordner.isEmpty())
        throw basis::Laufzeitfehler(t("Das Browserprofil „{name}“ hat keinen Speicherordner. Die Profildaten sind "
                                      "beschädigt; bitte das Profil neu anlegen.",
                                      {{u"name", profilname}}));
    if (!ist_profilordner(ordner))
        throw basis::Laufzeitfehler(t("Der Ordner „{ordner}“ des Browserprofils „{name}“ ist kein Profilordner.",
                                      {{u"ordner", ordner}, {u"name", profilname}}));
    // A link of that name could lead anywhere: the folder must really lie in the data folder.
    const std::optional<QString> pfad = profilpfad(ordner);
    if (!pfad)
        throw basis::Laufzeitfehler(t("Der Profilordner „{pfad}“ liegt nicht im Datenordner.",
                                      {{u"pfad", QDir::toNativeSeparators(QDir(db::data_dir()).filePath(ordner))}}));
    if (!QDir().mkpath(*pfad))
        throw basis::Laufzeitfehler(t("Der Profilordner „{pfad}“ lässt sich nicht anlegen.",
                                      {{u"pfad", QDir::toNativeSeparators(*pfad)}}));
    return *pfad;
}

QWebEngineProfile* profil(const QString& name) {
    const QString profilname = oder_standard(name);
    Register& r = reg();
    if (QPointer<QWebEngineProfile>* da = r.profile.finden(profilname)) {
        if (*da) return *da;
        r.profile.entfernen(profilname);
    }
    const QString ordner = speicherort(profilname);
    // Two engine profiles on one folder would write each other's cookies and cache files
    // at once; a restored backup or a package can give two records one folder.
    for (const auto& [anderer, objekt] : r.profile)
        if (objekt && ordner_geteilt(profilname) && QDir(objekt->persistentStoragePath()) == QDir(ordner))
            throw basis::Laufzeitfehler(t("Der Profilordner „{pfad}“ wird schon vom Browserprofil „{anderes}“ genutzt; "
                                          "das Browserprofil „{name}“ kann ihn nicht zugleich öffnen.",
                                          {{u"pfad", QDir::toNativeSeparators(ordner)}, {u"anderes", anderer}, {u"name", profilname}}));
    sandkasten_fuer_root();
    const QString speichername =
        profilname == STANDARD ? QStringLiteral("kelvaro") : QStringLiteral("kelvaro_") + profilname;
    auto* neu = new QWebEngineProfile(speichername, QCoreApplication::instance());
    neu->setPersistentStoragePath(ordner);
    neu->setCachePath(QDir(ordner).filePath(QStringLiteral("cache")));
    // Session cookies too: a shop login that lives only for the session survives a restart.
    neu->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    // An HTTP cache that keeps nothing: every read a page makes, from whatever host, at its
    // load or long after, comes from the server, and no request needs a header of ours (which
    // a CORS check would see, also after a redirect to another host). Set before the profile's
    // first page, when the network side is made with it. Not NoCache: switching to that
    // empties the old cache and then renews the network side, which cuts a first page short
    // and can lose its cookies; a memory cache whose largest entry is 0 bytes stores nothing.
    neu->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    neu->setHttpCacheMaximumSize(CACHE_KEIN_EINTRAG);
    neu->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    // No page of the program is a local file (only http and https are loaded), so none
    // needs to read file addresses; the engine's default would allow it.
    neu->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    const QString kennung = ohne_engine_kennung(neu->httpUserAgent());
    r.standard_kennung.setzen(profilname, kennung);
    neu->setHttpUserAgent(r.user_agent.isEmpty() ? kennung : r.user_agent);
    neu->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, r.bilder);
    r.profile.setzen(profilname, neu);
    detail::cookies_beobachten(neu, profilname);
    return neu;
}

void ordnerzuordnung_setzen(const std::map<QString, QString>& zuordnung) {
    std::map<QString, QString> neu{{STANDARD, STANDARD_ORDNER}};
    // An empty folder stays empty, so that speicherort refuses it; only the default profile
    // has the default folder as its own.
    for (const auto& [name, ordner] : zuordnung)
        neu[oder_standard(name)] = ordner.isEmpty() && oder_standard(name) == STANDARD ? STANDARD_ORDNER : ordner;
    reg().ordner = std::move(neu);
}

bool ordner_geteilt(const QString& name) {
    const QString profilname = oder_standard(name);
    const auto& karte = reg().ordner;
    // Only records count: a name without one has no folder of its own to share.
    const auto eintrag = karte.find(profilname);
    if (eintrag == karte.end() || eintrag->second.isEmpty()) return false;
    return std::any_of(karte.begin(), karte.end(),
                       [&](const auto& e) { return e.first != profilname && e.second == eintrag->second; });
}

void ordnerzuordnung_aus(db::Datenbank& datenbank) {
    std::map<QString, QString> zuordnung;
    // Names and folders only: no count of the sources per profile.
    for (const auto& [name, ordner] : datenbank.profile_kurz(true)) zuordnung[name] = ordner;
    ordnerzuordnung_setzen(zuordnung);
}

const std::map<QString, QString>& ordnerzuordnung() { return reg().ordner; }

std::pair<bool, QString> profil_anlegen(db::Datenbank& datenbank, const QString& name, const QString& beschreibung) {
    const auto antwort = datenbank.profil_anlegen(name, beschreibung);
    if (antwort.first) ordnerzuordnung_aus(datenbank);
    return antwort;
}

bool profil_umbenennen(db::Datenbank& datenbank, const QString& alt, const QString& neu) {
    if (!datenbank.profil_umbenennen(alt, neu)) return false;
    profilname_umbenennen(alt, neu);
    ordnerzuordnung_aus(datenbank);
    return true;
}

void profilname_umbenennen(const QString& alt, const QString& neu) {
    const QString von = oder_standard(alt), nach = oder_standard(neu);
    if (von == nach) return;
    reg().profile.umbenennen(von, nach);
    reg().standard_kennung.umbenennen(von, nach);
    // The folder goes with the name: a profile renamed before it was first opened would
    // otherwise fall back to the folder of "Standard" and share its login.
    if (const auto eintrag = reg().ordner.find(von); eintrag != reg().ordner.end() && von != STANDARD) {
        const QString ordner = eintrag->second;
        reg().ordner.erase(eintrag);
        reg().ordner[nach] = ordner;
    }
    detail::cookies_umbenennen(von, nach);
}

bool profil_eingerichtet(const QString& name) {
    const QDir ordner(speicherort(name));
    for (const char* eintrag : {"Cookies", "Local Storage", "Network"})
        if (QFileInfo::exists(ordner.filePath(QLatin1String(eintrag)))) return true;
    return false;
}

void profile_vorwaermen(const QStringList& namen) {
    QStringList liste{STANDARD};
    for (const QString& name : namen)
        if (!name.isEmpty() && name != STANDARD) liste << name;
    for (const QString& name : liste) {
        try {
            profil(name);
        } catch (const std::exception&) {
            // One profile that cannot be made must not keep the others from being ready.
        }
    }
}

namespace {
enum class Vorwaermung { nie, laeuft, bereit, gescheitert };
Vorwaermung vorwaermung = Vorwaermung::nie;
// The warm-up's own profile, off the record: a page loaded in a stored profile makes the
// engine write its files there, and those files are what tells a profile the user set up.
QPointer<QWebEngineProfile> vorwaermprofil;
}  // namespace

QPointer<QWebEnginePage> motor_vorwaermen() {
    if (vorwaermung != Vorwaermung::nie) return nullptr;
    vorwaermung = Vorwaermung::laeuft;
    QPointer<BrowserSeite> seite;
    try {
        sandkasten_fuer_root();
        vorwaermprofil = new QWebEngineProfile();
        // A page of the registry, so that the end of the process deletes it before its profile.
        seite = new BrowserSeite(vorwaermprofil, nullptr);
        seitenbilder_setzen(seite, false);
    } catch (const std::exception&) {
        vorwaermung = Vorwaermung::gescheitert;
        delete vorwaermprofil.data();
        return nullptr;
    }
    QObject::connect(seite, &QWebEnginePage::loadFinished, seite, [seite](bool erfolg) {
        vorwaermung = erfolg ? Vorwaermung::bereit : Vorwaermung::gescheitert;
        // Posted in this order, the page goes before its profile.
        if (seite) seite->deleteLater();
        if (vorwaermprofil) vorwaermprofil->deleteLater();
    });
    seite->load(QUrl(QStringLiteral("about:blank")));
    return seite.data();
}

bool motor_bereit() { return vorwaermung == Vorwaermung::bereit; }
bool motor_startet() { return vorwaermung == Vorwaermung::laeuft; }

QStringList profilnamen() {
    QStringList namen;
    for (const auto& [name, objekt] : reg().profile)
        if (objekt) namen << name;
    return namen;
}

bool daten_sichern_anstossen() {
    Register& r = reg();
    if (r.profile.empty()) return false;
    for (const auto& [name, objekt] : r.profile) {
        if (!objekt) continue;
        if (QWebEngineCookieStore* speicher = objekt->cookieStore()) speicher->loadAllCookies();
    }
    return true;
}

void daten_sichern(int wartezeit_ms) {
    if (!daten_sichern_anstossen()) return;
    // A real wait, not the injectable clock: the engine writes on its own threads meanwhile.
    QEventLoop schleife;
    QTimer::singleShot(wartezeit_ms < 0 ? 0 : wartezeit_ms, &schleife, &QEventLoop::quit);
    schleife.exec();
}

void daten_sichern_bis_ruhe(int wartezeit_ms, int ruhe_ms) {
    Register& r = reg();
    QEventLoop schleife;
    QTimer ruhe;
    ruhe.setSingleShot(true);
    ruhe.setInterval(std::clamp(ruhe_ms, 0, std::max(wartezeit_ms, 0)));
    QObject::connect(&ruhe, &QTimer::timeout, &schleife, &QEventLoop::quit);
    std::vector<QPointer<QWebEngineCookieStore>> speicher;
    for (const auto& [name, objekt] : r.profile)
        if (objekt && objekt->cookieStore()) speicher.emplace_back(objekt->cookieStore());
    if (speicher.empty()) return;
    // Each cookie the engine reports restarts the quiet time.
    for (const QPointer<QWebEngineCookieStore>& s : speicher)
        QObject::connect(s.data(), &QWebEngineCookieStore::cookieAdded, &ruhe, [&ruhe] { ruhe.start(); });
    for (const QPointer<QWebEngineCookieStore>& s : speicher)
        if (s) s->loadAllCookies();
    ruhe.start();
    // A real wait, not the injectable clock: the engine answers on its own threads.
    QTimer::singleShot(std::max(wartezeit_ms, 0), &schleife, &QEventLoop::quit);
    schleife.exec();
}

void profile_abbauen() {
    detail::seiten_abbauen();
    delete vorwaermprofil.data();
    Register& r = reg();
    std::vector<QPointer<QWebEngineProfile>> objekte;
    QStringList cookiedateien;
    for (const auto& [name, objekt] : r.profile) {
        objekte.push_back(objekt);
        if (objekt) cookiedateien.append(QDir(objekt->persistentStoragePath()).filePath(QStringLiteral("Cookies")));
    }
    r.profile.clear();
    r.standard_kennung.clear();
    for (const QPointer<QWebEngineProfile>& objekt : objekte) delete objekt.data();
    // The engine writes a profile's last cookie changes only once the profile has gone, on its
    // own threads, and closes the cookie file after that write; a process that ended sooner
    // lost the login. Where the system shows this process's open files, wait (bounded) until
    // the engine has let go of every cookie file.
    QElapsedTimer uhr;
    uhr.start();
    while (uhr.elapsed() < ABBAU_MAX_MS) {
        const std::optional<QStringList> offen = plattform::selbst_offen(cookiedateien);
        if (!offen || offen->isEmpty()) break;
        QThread::msleep(5);
    }
}

namespace detail {

bool sandkasten_pruefen(bool als_root, const QStringList& argumente) {
    if (!als_root) {
        // What the user set stays exactly as set: where the namespace sandbox is unavailable
        // (containers, systems that restrict user namespaces) it is the only way to start the
        // embedded browser. The engine switches its sandbox off for this variable whatever value
        // it holds, and for a switch that does among its flags: those of
        // QTWEBENGINE_CHROMIUM_FLAGS, else the program's arguments after "--webEngineArgs".
        QStringList flaggen;
        if (qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")) {
            flaggen = flaggen_lesen(qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"));
        } else {
            const qsizetype stelle = argumente.indexOf(
                QRegularExpression(QStringLiteral("--webEngineArgs"), QRegularExpression::CaseInsensitiveOption));
            if (stelle >= 0) flaggen = argumente.mid(stelle + 1);
        }
        if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
            std::any_of(flaggen.begin(), flaggen.end(), schaltet_sandkasten_ab))
            qWarning("Die Sandbox des eingebetteten Browsers ist durch die Umgebung oder die Befehlszeile "
                     "abgeschaltet; Webseiten laufen ohne diesen Schutz.");
        return false;
    }
    // A value the superuser set himself stays his.
    if (!qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) return false;
    qWarning("Als root gestartet: der eingebettete Browser läuft ohne Sandbox.");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}

QWebEngineProfile* profil_austragen(const QString& name) {
    Register& r = reg();
    QWebEngineProfile* objekt = nullptr;
    if (const QPointer<QWebEngineProfile>* da = r.profile.finden(name)) objekt = da->data();
    r.profile.entfernen(name);
    r.standard_kennung.entfernen(name);
    r.ordner.erase(name);
    return objekt;
}

}  // namespace detail

void user_agent_setzen(const QString& ua) {
    Register& r = reg();
    r.user_agent = ua;
    for (const auto& [name, objekt] : r.profile) {
        if (!objekt) continue;
        QString kennung = r.user_agent;
        if (kennung.isEmpty())
            if (const QString* aufgezeichnet = r.standard_kennung.finden(name)) kennung = *aufgezeichnet;
        if (kennung.isEmpty()) kennung = ohne_engine_kennung(objekt->httpUserAgent());
        objekt->setHttpUserAgent(kennung);
    }
}

const QString& user_agent() { return reg().user_agent; }

void bilder_laden_setzen(bool an) {
    Register& r = reg();
    r.bilder = an;
    for (const auto& [name, objekt] : r.profile)
        if (objekt) objekt->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, an);
}

bool bilder_laden_aktiv() { return reg().bilder; }

QString ohne_engine_kennung(const QString& ua) {
    static const QRegularExpression ENGINE(QStringLiteral("\\s+QtWebEngine/[^\\s]+"));
    return QString(ua).remove(ENGINE).trimmed();
}

}  // namespace browser
