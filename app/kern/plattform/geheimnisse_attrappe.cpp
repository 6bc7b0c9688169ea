/*
 * Keeps credentials in a plain vector and plays the store's part for tests. Each operation first
 * writes its line to the log, then may throw the configured error, and only then touches the
 * entries. A failed call is therefore logged but changes nothing.
 */
#include "plattform/geheimnisse_attrappe.h"

namespace plattform {

// The pointer leads into the vector, so adding or removing an entry can invalidate it.
Geheimnisattrappe::Eintrag* Geheimnisattrappe::finden(const QString& ziel) {
    for (auto& [name, e] : eintraege)
        if (name == ziel) return &e;
    return nullptr;
}

// With "lesen" mapped to 5, lesen() throws "Testfehler 5" with code 5 until the mapping is
// removed. verfuegbar() does not ask here; it is steered by erreichbar alone.
void Geheimnisattrappe::vielleicht_scheitern(const QString& operation) const {
    const auto it = fehler.constFind(operation);
    if (it != fehler.constEnd())
        throw Geheimnisfehler(QStringLiteral("Testfehler %1").arg(*it), *it);
}

bool Geheimnisattrappe::verfuegbar() {
    protokoll.append(QStringLiteral("verfuegbar"));
    return erreichbar;
}

void Geheimnisattrappe::schreiben(const Geheimnisschluessel& schluessel, const QString& benutzer,
                                  const QByteArray& passwort_utf16le, const QString& kommentar) {
    protokoll.append(QStringLiteral("schreiben ") + schluessel.ziel);
    vielleicht_scheitern(QStringLiteral("schreiben"));
    if (Eintrag* e = finden(schluessel.ziel))
        *e = {benutzer, passwort_utf16le, kommentar};
    else
        eintraege.push_back({schluessel.ziel, {benutzer, passwort_utf16le, kommentar}});
}

std::optional<Geheimnisinhalt> Geheimnisattrappe::lesen(const Geheimnisschluessel& schluessel) {
    protokoll.append(QStringLiteral("lesen ") + schluessel.ziel);
    vielleicht_scheitern(QStringLiteral("lesen"));
    const Eintrag* e = finden(schluessel.ziel);
    if (!e) return std::nullopt;
    return Geheimnisinhalt{e->benutzer, e->passwort, beschaedigt_lesen};
}

bool Geheimnisattrappe::loeschen(const Geheimnisschluessel& schluessel) {
    protokoll.append(QStringLiteral("loeschen ") + schluessel.ziel);
    vielleicht_scheitern(QStringLiteral("loeschen"));
    const auto vorher = eintraege.size();
    std::erase_if(eintraege, [&](const auto& p) { return p.first == schluessel.ziel; });
    // The size shrinks only if an entry matched, so an unknown target gives false.
    return eintraege.size() != vorher;
}

std::vector<Geheimniseintrag> Geheimnisattrappe::auflisten(const QString& praefix) {
    protokoll.append(QStringLiteral("auflisten ") + praefix);
    vielleicht_scheitern(QStringLiteral("auflisten"));
    std::vector<Geheimniseintrag> liste;
    // Only the target name and user are filled in; profil and host stay empty.
    for (const auto& [ziel, e] : eintraege)
        if (ziel.startsWith(praefix)) liste.push_back({{ziel, {}, {}}, e.benutzer});
    return liste;
}

}  // namespace plattform
