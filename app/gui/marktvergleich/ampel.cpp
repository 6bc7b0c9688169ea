/*
 * Looks a status key up in a fixed table of marks, colour kinds and German templates and builds
 * the retailer line from the row found, falling back to a neutral row for an unlisted key.
 */
#include "marktvergleich/ampel.h"

#include "basis/anzeige.h"
#include "sprache/sprache.h"

namespace marktvergleich {

const std::array<Ampel, 5> AMPEL = {{
    {u"ok", u"●", u"gut", u"{name}: durchsucht"},
    {u"leer", u"○", u"warnung", u"{name}: erreichbar, nichts Passendes"},
    {u"braucht_browser", u"◐", u"warnung", u"{name}: braucht Anmeldung – „Im Browser laden“"},
    {u"keine_suche", u"–", u"warnung", u"{name}: keine Suchadresse hinterlegt"},
    {u"nicht_erreichbar", u"!", u"fehler", u"{name}: nicht erreichbar"},
}};

Ampel ampel(QStringView status) {
    for (const Ampel& zeile : AMPEL)
        if (zeile.status == status) return zeile;
    // This row only borrows `status` as a view, so it must not outlive the caller's text; the
    // table's rows point at literals.
    return Ampel{status, u"·", u"neutral", u"{name}: {status}"};
}

QString ampel_text(QStringView status, const QString& name) {
    const Ampel zeile = ampel(status);
    return sprache::t(zeile.vorlage, {{u"name", name}, {u"status", status.toString()}});
}

QString ampel_zeile(QStringView status, const QString& name, int anzahl) {
    QString text = ampel(status).zeichen.toString() + QStringLiteral("  ") + ampel_text(status, name);
    if (status == u"ok" && anzahl > 0) text += QStringLiteral("  (%1)").arg(basis::ganz_anzeige(anzahl));
    return text;
}

}  // namespace marktvergleich
