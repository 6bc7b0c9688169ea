#include "marktpreis/produktseite.h"

#include "basis/text.h"
#include "basis/url.h"
#include "db/domain.h"

#include <QString>

namespace marktpreis {

namespace {

// The path as a comparison text: the page reports its address percent-encoded while the
// article's address may be typed with plain umlauts, so both are decoded; a "+" stays.
QString pfad_von(QStringView adresse) {
    QString pfad = basis::url_teilen(adresse).pfad;
    pfad.replace(u'+', QStringLiteral("%2B"));
    pfad = basis::form_dekodieren(pfad);
    while (pfad.endsWith(u'/')) pfad.chop(1);
    return pfad;
}

}  // namespace

bool gleiche_produktseite(QStringView seitenadresse, QStringView produktadresse) {
    if (!basis::ist_web_adresse(seitenadresse) || !basis::ist_web_adresse(produktadresse)) return false;
    const QString domain = db::domain_von(seitenadresse.toString());
    if (domain.isEmpty() || domain != db::domain_von(produktadresse.toString())) return false;
    const QString a = pfad_von(seitenadresse);
    const QString b = pfad_von(produktadresse);
    if (a.isEmpty() || b.isEmpty()) return false;
    if (a == b) return true;
    const QString& kurz = basis::laenge_codepunkte(a) <= basis::laenge_codepunkte(b) ? a : b;
    const QString& lang = &kurz == &a ? b : a;
    return basis::laenge_codepunkte(kurz) >= 24 && lang.contains(kurz);
}

}  // namespace marktpreis
