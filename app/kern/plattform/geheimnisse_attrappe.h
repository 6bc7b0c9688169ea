#pragma once
// A recording stand-in for the credential store, for tests: entries keyed by target name as on
// Windows, a call log without secrets, and failures on demand.

#include "plattform/geheimnisse.h"

#include <QHash>
#include <QStringList>

#include <utility>

namespace plattform {

class Geheimnisattrappe final : public Geheimnisspeicher {
public:
    struct Eintrag {
        QString benutzer;
        QByteArray passwort;  // UTF-16-LE as written
        QString kommentar;
    };

    bool erreichbar = true;
    // The store's entries by target name, in the order the listing returns them (a rewrite keeps
    // the place).
    std::vector<std::pair<QString, Eintrag>> eintraege;
    // The entry of `ziel`, or nullptr.
    Eintrag* finden(const QString& ziel);
    // Calls as "verfuegbar", "schreiben <ziel>", "lesen <ziel>", "loeschen <ziel>",
    // "auflisten <praefix>"; never a secret.
    QStringList protokoll;
    // An operation name ("schreiben", "lesen", "loeschen", "auflisten") mapped to the error code
    // with which it fails while the entry is set.
    QHash<QString, long> fehler;
    // Reading returns the stored bytes marked as no text.
    bool beschaedigt_lesen = false;

    bool verfuegbar() override;
    void schreiben(const Geheimnisschluessel& schluessel, const QString& benutzer,
                   const QByteArray& passwort_utf16le, const QString& kommentar) override;
    std::optional<Geheimnisinhalt> lesen(const Geheimnisschluessel& schluessel) override;
    bool loeschen(const Geheimnisschluessel& schluessel) override;
    std::vector<Geheimniseintrag> auflisten(const QString& praefix) override;

private:
    void vielleicht_scheitern(const QString& operation) const;
};

}  // namespace plattform
