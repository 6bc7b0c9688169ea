// The operations on stored web logins: save, load, delete, list, and the status hint.

#include "anmeldedaten/anmeldedaten.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "sprache/sprache.h"
#include "wege/wege.h"

#include <QStringList>

#include <algorithm>

using sprache::t;

namespace anmeldedaten {
namespace {

bool hat_einzelne_surrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate()) return true;
            ++i;
        } else if (c.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

QByteArray utf16le(const QString& text) {
    QByteArray aus;
    aus.reserve(text.size() * 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        aus.append(static_cast<char>(u & 0xFF));
        aus.append(static_cast<char>(u >> 8));
    }
    return aus;
}

QString dekodierfehler() { return t("Das gespeicherte Passwort ist beschädigt und kann nicht gelesen werden."); }

// Strict UTF-16-LE: an odd byte count or an unpaired surrogate is refused.
QString aus_utf16le(const QByteArray& bytes) {
    if (bytes.size() % 2 != 0) throw basis::Eingabefehler(dekodierfehler());
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes.at(i));
        const auto hi = static_cast<unsigned char>(bytes.at(i + 1));
        text.append(QChar(static_cast<char16_t>(lo | (hi << 8))));
    }
    if (hat_einzelne_surrogate(text)) throw basis::Eingabefehler(dekodierfehler());
    return text;
}

plattform::Geheimnisschluessel schluessel_fuer(const QString& profil_id, const QString& host) {
    return {_ziel(profil_id, host), _sauber(profil_id), host_normalisieren(host)};
}

// Overwrites a byte buffer that held a password before it is released.
struct Loescher {
    QByteArray& bytes;
    ~Loescher() { bytes.fill('\0'); }
};

// The store's entries under the prefix, sorted by folded profile, host, folded user name.
std::vector<Anmeldung> auflisten_aus(plattform::Geheimnisspeicher& speicher) {
    std::vector<Anmeldung> liste;
    for (const auto& e : speicher.auflisten(PRAEFIX)) {
        const auto teile = _ziel_lesen(e.schluessel.ziel);
        if (!teile) continue;
        Anmeldung a;
        a.profil_id = teile->first;
        a.host = teile->second;
        a.benutzer = e.benutzer;
        a.schluessel = e.schluessel;
        liste.push_back(std::move(a));
    }
    struct Sortiert {
        QString profil, host, benutzer;
        Anmeldung a;
    };
    std::vector<Sortiert> schluessel;
    schluessel.reserve(liste.size());
    for (auto& a : liste)
        schluessel.push_back({basis::falten(a.profil_id), a.host, basis::falten(a.benutzer), std::move(a)});
    std::stable_sort(schluessel.begin(), schluessel.end(), [](const Sortiert& x, const Sortiert& y) {
        if (int v = basis::codepunkt_vergleich(x.profil, y.profil)) return v < 0;
        if (int v = basis::codepunkt_vergleich(x.host, y.host)) return v < 0;
        return basis::codepunkt_vergleich(x.benutzer, y.benutzer) < 0;
    });
    std::vector<Anmeldung> aus;
    aus.reserve(schluessel.size());
    for (auto& s : schluessel) aus.push_back(std::move(s.a));
    return aus;
}

}  // namespace

QString speichername() { return t(plattform::geheimnisspeicher_name()); }
QString kurzname() { return t(plattform::geheimnisspeicher_kurzname()); }

bool verfuegbar() { return plattform::geheimnisspeicher().verfuegbar(); }

plattform::Geheimnisspeicher& _api() {
    auto& speicher = plattform::geheimnisspeicher();
    if (!speicher.verfuegbar())
        throw basis::Laufzeitfehler(
            t("Sichere Web-Anmeldedaten brauchen den {speicher}; er antwortet nicht.",
              {{u"speicher", speichername()}}));
    return speicher;
}

QString speichern(const QString& profil_id, const QString& host, const QString& benutzer,
                  const QString& passwort) {
    const auto schluessel = schluessel_fuer(profil_id, host);
    const QString name = basis::trimmen(benutzer);
    if (name.isEmpty() || passwort.isEmpty())
        throw basis::Eingabefehler(t("Benutzername und Passwort dürfen nicht leer sein."));
    // A lone surrogate (no text a field can hold) would be saved but never read back.
    if (hat_einzelne_surrogate(passwort))
        throw basis::Eingabefehler(t("Das Passwort enthält ungültige Zeichen."));
    QByteArray blob = utf16le(passwort);
    Loescher loescher{blob};
    if (blob.size() > PASSWORT_MAX_BYTES)
        throw basis::Eingabefehler(t("Das Passwort ist für den {speicher} zu lang.",
                                     {{u"speicher", kurzname()}}));
    _api().schreiben(schluessel, name, blob, QStringLiteral("Kelvaro Web-Login; nicht exportieren"));
    return schluessel.ziel;
}

std::optional<Anmeldung> laden(const QString& profil_id, const QString& host) {
    const auto schluessel = schluessel_fuer(profil_id, host);
    auto inhalt = _api().lesen(schluessel);
    if (!inhalt) return std::nullopt;
    Loescher loescher{inhalt->passwort};
    if (inhalt->beschaedigt) throw basis::Eingabefehler(dekodierfehler());
    Anmeldung a;
    a.profil_id = schluessel.profil;
    a.host = schluessel.host;
    a.benutzer = inhalt->benutzer;
    a.passwort = aus_utf16le(inhalt->passwort);
    a.schluessel = schluessel;
    return a;
}

bool loeschen(const QString& profil_id, const QString& host) {
    const auto schluessel = schluessel_fuer(profil_id, host);
    return _api().loeschen(schluessel);
}

bool eintrag_loeschen(const Anmeldung& eintrag) {
    // Only names under the prefix: nothing else of the store is ever touched.
    if (!_ziel_lesen(eintrag.schluessel.ziel)) return false;
    return _api().loeschen(eintrag.schluessel);
}

std::vector<Anmeldung> auflisten() { return auflisten_aus(_api()); }

QString status_text(const QString& profil_id, const QString& host, bool aktiv) {
    const QString normal = host_normalisieren(host);
    // The store is asked once for its answer, then listed.
    auto& speicher = plattform::geheimnisspeicher();
    if (!speicher.verfuegbar())
        return t("Der {speicher} ist nicht verfügbar.", {{u"speicher", speichername()}});
    std::vector<Anmeldung> liste;
    try {
        liste = auflisten_aus(speicher);
    } catch (const basis::Laufzeitfehler&) {
        // The stored logins are listed in the settings: named only where they can be opened.
        return wege::erreichbar(wege::Ziel::einstellungen)
                   ? t("Login-Daten: {speicher} derzeit nicht lesbar. Bitte unter Einstellungen → Erweitert "
                       "die gespeicherten Zugänge prüfen.",
                       {{u"speicher", kurzname()}})
                   : t("Login-Daten: {speicher} derzeit nicht lesbar.", {{u"speicher", kurzname()}});
    }
    const QString profil = _sauber(profil_id);
    QStringList hosts;
    for (const auto& a : liste)
        if (a.profil_id == profil && !hosts.contains(a.host)) hosts.append(a.host);
    basis::codepunkt_sortieren(hosts);

    QString text;
    QStringList andere;
    if (!aktiv) {
        text = wege::erreichbar(wege::Ziel::einstellungen)
                   ? t("Login-Daten: Speicherung und automatisches Einfüllen sind ausgeschaltet. Freigabe "
                       "unter Einstellungen → Erweitert.")
                   : t("Login-Daten: Speicherung und automatisches Einfüllen sind ausgeschaltet.");
        andere = hosts;
    } else {
        if (!normal.isEmpty() && hosts.contains(normal))
            text = t("Login-Daten für dieses Profil und {domain} sind im {speicher} gespeichert. Das "
                     "Formular wird nicht automatisch abgesendet.",
                     {{u"domain", normal}, {u"speicher", kurzname()}});
        else
            text = t("Für diese Domain sind in diesem Profil keine Login-Daten gespeichert. Auf der "
                     "tatsächlichen Anmeldeseite „Login-Daten speichern …“ verwenden; das Anmelden "
                     "allein reicht nicht.");
        for (const auto& h : hosts)
            if (h != normal) andere.append(h);
    }
    if (!andere.isEmpty())
        text += u' ' + t("In diesem Profil bereits gespeichert für: {domains}. Auf anderen Domains "
                         "werden diese Daten nicht eingefüllt.",
                         {{u"domains", andere.join(QStringLiteral(", "))}});
    return text;
}

}  // namespace anmeldedaten
