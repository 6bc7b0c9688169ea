#include "browser/profile.h"

#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace browser {

namespace {

// GUI thread only, like the profiles themselves.
struct Register {
    QList<QPointer<QWebEngineProfile>> profile;
    bool je_geoeffnet = false;
};

Register& register_() {
    static Register r;
    return r;
}

struct Vorgaben {
    std::map<QString, QString> ordner{{STANDARD_PROFIL, STANDARD_ORDNER}};
    QStringList vorwaermen;
    QString user_agent;
    bool bilder = false;
};

Vorgaben& vorgaben() {
    static Vorgaben v;
    return v;
}

}  // namespace

void ordnerzuordnung_setzen(const std::map<QString, QString>& zuordnung) {
    std::map<QString, QString> neu{{STANDARD_PROFIL, STANDARD_ORDNER}};
    for (const auto& [name, ordner] : zuordnung) neu[name] = ordner.isEmpty() ? STANDARD_ORDNER : ordner;
    vorgaben().ordner = std::move(neu);
}

const std::map<QString, QString>& ordnerzuordnung() {
    return vorgaben().ordner;
}

void profile_vorwaermen(const QStringList& namen) {
    QStringList liste{STANDARD_PROFIL};
    for (const QString& name : namen)
        if (!liste.contains(name)) liste << name;
    vorgaben().vorwaermen = liste;
}

const QStringList& vorgewaermte_profile() {
    return vorgaben().vorwaermen;
}

void user_agent_setzen(const QString& ua) {
    vorgaben().user_agent = ua;
}

const QString& user_agent() {
    return vorgaben().user_agent;
}

void bilder_laden_setzen(bool an) {
    vorgaben().bilder = an;
}

bool bilder_laden() {
    return vorgaben().bilder;
}

void profil_geoeffnet(QWebEngineProfile* profil) {
    if (!profil) return;
    Register& r = register_();
    r.je_geoeffnet = true;
    r.profile.removeIf([](const QPointer<QWebEngineProfile>& p) { return p.isNull(); });
    for (const auto& p : r.profile)
        if (p == profil) return;
    r.profile.append(profil);
}

bool profil_je_geoeffnet() {
    return register_().je_geoeffnet;
}

void daten_sichern(int wartezeit_ms) {
    Register& r = register_();
    if (!r.je_geoeffnet) return;
    for (const auto& p : r.profile) {
        if (p.isNull()) continue;
        try {
            if (QWebEngineCookieStore* speicher = p->cookieStore()) speicher->loadAllCookies();
        } catch (...) {
            // One profile that fails must not keep the others from being written.
        }
    }
    // A real wait, not the injectable clock: the engine writes on its own threads meanwhile.
    QEventLoop schleife;
    QTimer::singleShot(wartezeit_ms < 0 ? 0 : wartezeit_ms, &schleife, &QEventLoop::quit);
    schleife.exec();
}

}  // namespace browser
