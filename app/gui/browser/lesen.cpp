#include "browser/lesen.h"

#include "basis/uhr.h"
#include "basis/url.h"
#include "browser/cookies.h"
#include "browser/seite.h"
#include "browser/warten.h"

#include <QEventLoop>
#include <QPointer>
#include <QWebEngineSettings>

#include <memory>
#include <optional>
#include <vector>

namespace browser {

namespace {

void melden(const Protokoll& protokoll, const QString& zeile) {
    if (!protokoll) return;
    try {
        protokoll(zeile);
    } catch (...) {
        // A log that fails changes nothing of the result.
    }
}

QString wahr(bool wert) { return wert ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

std::map<QString, std::map<QString, QString>> cookies_laden_mehrere(const QString& domain, const QStringList& namen,
                                                                      const QString& ping_url, double timeout_ms) {
    const QString ziel = basis::cookie_ziel(domain);
    QStringList liste;
    for (const QString& name : namen)
        if (!name.isEmpty()) liste << name;
    std::map<QString, std::map<QString, QString>> ergebnis;
    for (const QString& name : liste) ergebnis[name];
    if (ziel.isEmpty() || liste.isEmpty()) return ergebnis;
    const QString adresse = ping_url.isEmpty() ? QStringLiteral("https://www.") + ziel + QStringLiteral("/robots.txt") : ping_url;

    QStringList fehlend;
    for (const QString& name : liste)
        if (cookies_fuer(ziel, name).empty()) fehlend << name;

    QEventLoop schleife;
    int offen = 0;
    const auto einer_fertig = [&offen, &schleife] {
        if (--offen <= 0) schleife.quit();
    };
    // The pages go when the call ends, also by an error.
    struct Seiten {
        std::vector<QPointer<BrowserSeite>> liste;
        ~Seiten() {
            for (const QPointer<BrowserSeite>& seite : liste)
                if (seite) seite->deleteLater();
        }
    } seiten;
    for (const QString& name : fehlend) {
        BrowserSeite* seite = nullptr;
        try {
            seite = new BrowserSeite(profil(name), nullptr);
        } catch (const std::exception&) {
            continue;
        }
        seiten.liste.emplace_back(seite);
        ++offen;
        QObject::connect(seite, &QWebEnginePage::loadFinished, &schleife, [einer_fertig](bool) { einer_fertig(); });
        if (basis::ist_web_adresse(adresse))
            seite->load(QUrl(adresse));
        else
            einer_fertig();
    }
    if (offen > 0) {
        basis::einmal(wartezeit(timeout_ms, 1000), &schleife, [&schleife] { schleife.quit(); });
        schleife.exec();
    }
    for (const QString& name : liste) ergebnis[name] = cookies_fuer(ziel, name);
    return ergebnis;
}

QString html_via_profil(const QString& url, const QString& name, double timeout_ms, bool javascript,
                        const Protokoll& protokoll) {
    QPointer<BrowserSeite> seite;
    try {
        seite = new BrowserSeite(profil(name), nullptr);
    } catch (const std::exception&) {
        return QString();
    }
    seite->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, javascript);
    seite->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, false);

    struct Ergebnis {
        QString html;
        bool fertig = false;
        std::optional<bool> ok;
    };
    // Shared with the handlers, which may still report after the call has returned.
    const auto ergebnis = std::make_shared<Ergebnis>();
    QEventLoop schleife;
    QPointer<QEventLoop> warten(&schleife);
    const auto abschluss = [ergebnis, warten] {
        if (ergebnis->fertig) return;
        ergebnis->fertig = true;
        if (warten) warten->quit();
    };
    QObject::connect(seite, &QWebEnginePage::loadFinished, &schleife, [ergebnis, abschluss, seite](bool ok) {
        ergebnis->ok = ok;
        if (!ok || !seite) {
            abschluss();
            return;
        }
        seite->toHtml([ergebnis, abschluss](const QString& html) {
            ergebnis->html = html;
            abschluss();
        });
    });
    // Pages of the program load only web addresses.
    if (!basis::ist_web_adresse(url)) {
        seite->deleteLater();
        melden(protokoll, QStringLiteral("      html_via_profil(%1): keine Web-Adresse").arg(name));
        return QString();
    }
    seite->load(QUrl(url));
    basis::einmal(wartezeit(timeout_ms, 1000), &schleife, abschluss);
    if (!ergebnis->fertig) schleife.exec();
    melden(protokoll, QStringLiteral("      html_via_profil(%1): ok=%2 html=%3 fertig=%4")
                          .arg(name, ergebnis->ok ? wahr(*ergebnis->ok) : QStringLiteral("None"))
                          .arg(ergebnis->html.size())
                          .arg(wahr(ergebnis->fertig)));
    if (seite) seite->deleteLater();
    return ergebnis->html;
}

}  // namespace browser
