#include "produktintelligenz/fehlerklasse.h"

#include "basis/text.h"

#include <array>

namespace produktintelligenz {

namespace {

struct Klasse {
    const char16_t* name;
    std::array<const char16_t*, 5> stichwoerter;  // folded already; unused places are null
};

const std::array<Klasse, 5> KLASSEN{{
    {u"Anmeldung/Zugriff", {u"login", u"anmeld", u"sitzung", u"session", u"zugriff"}},
    {u"Markt/Profil", {u"markt", u"standort", u"belieferungsadresse", u"profil"}},
    // A product page the retailer's server no longer has (HTTP 404 or 410): the article is
    // not to be had there, however the page is read.
    {u"Nicht verfügbar", {u"nicht verfügbar", u"ausverkauft", u"vergriffen", u"produktseite nicht gefunden"}},
    {u"Preisstelle/Layout", {u"selektor", u"preisstelle", u"layout", u"feld"}},
    {u"Laden/Netzwerk", {u"timeout", u"zeitüberschreitung", u"netz", u"laden", u"nicht erreichbar"}},
}};

}  // namespace

QString fehlerklasse(QStringView status) {
    const QString text = basis::falten(status);
    for (const Klasse& k : KLASSEN)
        for (const char16_t* wort : k.stichwoerter)
            if (wort && text.contains(QStringView(wort))) return QString::fromUtf16(k.name);
    return QStringLiteral("Sonstige");
}

}  // namespace produktintelligenz
