/*
 * Hands out the one credential store of the process and its display names. The store sits in a
 * function-local static that geheimnisspeicher() fills on first use and geheimnisspeicher_setzen()
 * replaces. Replacing destroys the previous store, so a reference obtained earlier must not be
 * used afterwards.
 */
#include "plattform/geheimnisse.h"

namespace plattform {

// Defined by the implementation of this system (geheimnisse_linux.cpp, geheimnisse_windows.cpp).
std::unique_ptr<Geheimnisspeicher> system_geheimnisspeicher();

namespace {
std::unique_ptr<Geheimnisspeicher>& aktueller() {
    static std::unique_ptr<Geheimnisspeicher> speicher;
    return speicher;
}
}  // namespace

Geheimnisspeicher& geheimnisspeicher() {
    auto& speicher = aktueller();
    // An empty pointer means "not created yet", which is why installing nullptr brings the
    // system's store back at the next access.
    if (!speicher) speicher = system_geheimnisspeicher();
    return *speicher;
}

void geheimnisspeicher_setzen(std::unique_ptr<Geheimnisspeicher> speicher) {
    aktueller() = std::move(speicher);
}

QString geheimnisspeicher_name() {
#ifdef Q_OS_WIN
    return QStringLiteral("Windows-Anmeldeinformationsmanager");
#else
    return QStringLiteral("Schlüsselbund des Systems (Secret Service)");
#endif
}

QString geheimnisspeicher_kurzname() {
#ifdef Q_OS_WIN
    return QStringLiteral("Windows-Tresor");
#else
    return QStringLiteral("Schlüsselbund des Systems");
#endif
}

}  // namespace plattform
