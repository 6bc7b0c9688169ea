#pragma once
// The user's credential store, behind the operating system: one entry per retailer web login.
//
// Windows: generic credentials of the Credential Manager (advapi32, bound at run time), named by
// their target name. Linux: items of the Secret Service (libsecret) under one schema with the
// attributes "profil", "host" and "benutzer"; the target name is only the item's label there.
// Tests install a recording fake (geheimnisse_attrappe.h).
//
// Not-found is never an error: reading gives nothing, deleting gives false, listing gives an
// empty list. Every other failure of the store throws Geheimnisfehler. Passwords never appear
// in an error text.

#include "basis/fehler.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace plattform {

// How one entry is addressed. Windows uses `ziel`; the Secret Service uses `profil` and `host`
// as attributes. Entries read from the store carry the values exactly as stored.
struct Geheimnisschluessel {
    QString ziel;
    QString profil;
    QString host;
};

struct Geheimnisinhalt {
    QString benutzer;
    QByteArray passwort;       // UTF-16-LE without byte-order mark and terminating zero
    bool beschaedigt = false;  // the store holds bytes that are no text at all
};

struct Geheimniseintrag {
    Geheimnisschluessel schluessel;
    QString benutzer;
};

// A failed store call: the system's error code (0 where the system gives none) and a German text
// with the code and the system's own message.
class Geheimnisfehler : public basis::Laufzeitfehler {
public:
    Geheimnisfehler(const QString& meldung, long code) : basis::Laufzeitfehler(meldung), code_(code) {}
    long code() const noexcept { return code_; }

private:
    long code_;
};

class Geheimnisspeicher {
public:
    virtual ~Geheimnisspeicher() = default;
    // Whether the store can be used; never prompts and never unlocks.
    virtual bool verfuegbar() = 0;
    // Creates or replaces the entry of `schluessel`: one entry per key, also when the user name
    // changes.
    virtual void schreiben(const Geheimnisschluessel& schluessel, const QString& benutzer,
                           const QByteArray& passwort_utf16le, const QString& kommentar) = 0;
    virtual std::optional<Geheimnisinhalt> lesen(const Geheimnisschluessel& schluessel) = 0;
    // True only when an entry was removed.
    virtual bool loeschen(const Geheimnisschluessel& schluessel) = 0;
    // Every entry whose target name begins with `praefix`, in the store's order, without loading
    // or unlocking any secret.
    virtual std::vector<Geheimniseintrag> auflisten(const QString& praefix) = 0;
};

// The store in use: the system's, unless a test installed another.
Geheimnisspeicher& geheimnisspeicher();
// Installs `speicher`; nullptr restores the system's store.
void geheimnisspeicher_setzen(std::unique_ptr<Geheimnisspeicher> speicher);

// The untranslated German names of this system's store for the texts around it (both masculine):
// the full name ("Windows-Anmeldeinformationsmanager") and the short one ("Windows-Tresor").
QString geheimnisspeicher_name();
QString geheimnisspeicher_kurzname();

}  // namespace plattform
