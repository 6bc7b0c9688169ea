/*
 * Scores how well a hit's texts fit a search term. passgenauigkeit_text turns the share of
 * identity words found into a percentage and multiplies it by the factor of eigenschaft_bewertung,
 * which averages the per-tag findings of eigenschaft_status. passt_zum_begriff is the yes-or-no
 * test and looks at identity words alone. Reasons are written as German text by grund, and
 * grund_anzeige recognises them by prefix or ending to translate them.
 */
#include "matcher/passung.h"

#include "basis/text.h"
#include "basis/zahlen.h"
#include "matcher/woerter.h"
#include "matcher/worttreffer.h"
#include "sprache/sprache.h"

#include <algorithm>

namespace matcher {

namespace {

double faktor_von(const QString& status) {
    if (status == EIG_BESTAETIGT) return 1.0;
    if (status == EIG_UNVERIFIZIERT) return 0.4;
    return 0.0;
}

// grund appends these endings and grund_anzeige cuts them off again, so a changed wording would no
// longer match reasons stored earlier. The leading blank is part of the ending.
const QString BESTAETIGT_ENDE = QStringLiteral(" bestätigt");
const QString WIDERSPROCHEN_ENDE = QStringLiteral(" widersprochen");
const QString UNVERIFIZIERT_ENDE = QStringLiteral(" nicht verifiziert");
const QString ANDERE_MARKE = QStringLiteral("andere Marke: ");

QString grund(const QString& tag, const QString& status) {
    // Each display name equals its tag, so the tag itself is stored.
    if (status == EIG_BESTAETIGT) return tag + BESTAETIGT_ENDE;
    if (status == EIG_WIDERSPROCHEN) return tag + WIDERSPROCHEN_ENDE;
    return tag + UNVERIFIZIERT_ENDE;
}

// A property's name in the interface language.
QString eigenschaft_anzeige(const QString& tag) {
    static const std::pair<const char*, const char*> namen[] = {
        {"vegan", "vegan"},           {"vegetarisch", "vegetarisch"}, {"pflanzlich", "pflanzlich"},
        {"glutenfrei", "glutenfrei"}, {"laktosefrei", "laktosefrei"}, {"zuckerfrei", "zuckerfrei"},
        {"bio", "bio"},
    };
    for (const auto& [name, text] : namen)
        if (tag == QLatin1String(name)) return sprache::t_bei("Eigenschaft", text);
    return tag;
}

}  // namespace

QString grund_anzeige(const QString& grund) {
    if (grund.startsWith(ANDERE_MARKE))
        return sprache::t("andere Marke: {marke}", {{u"marke", grund.mid(ANDERE_MARKE.size())}});
    const std::pair<const QString&, const char*> befunde[] = {
        {BESTAETIGT_ENDE, "{eigenschaft} bestätigt"},
        {WIDERSPROCHEN_ENDE, "{eigenschaft} widersprochen"},
        {UNVERIFIZIERT_ENDE, "{eigenschaft} nicht verifiziert"},
    };
    // The size test demands a tag before the ending: "vegan bestätigt" has 15 characters, loses
    // the 10 of the ending and leaves "vegan".
    for (const auto& [ende, text] : befunde)
        if (grund.size() > ende.size() && grund.endsWith(ende))
            return sprache::t(text, {{u"eigenschaft", eigenschaft_anzeige(grund.chopped(ende.size()))}});
    return sprache::t(grund);
}

Statusliste eigenschaft_status(const QStringList& gewuenscht, const QStringList& texte) {
    const QString text = texte.join(u' ');
    const QStringList toks = _tokens(text);
    const Tags haben = _eigenschaften_erweitern(eigenschaften_aus(text));
    Statusliste status;
    for (const QString& tag : gewuenscht) {
        if (std::any_of(status.begin(), status.end(), [&](const auto& e) { return e.first == tag; })) continue;
        // Confirmation is tested first, so a tag that the joined texts both name and contradict
        // counts as confirmed. A tag merely implied by a named one is confirmed too.
        if (haben.contains(tag))
            status.emplace_back(tag, EIG_BESTAETIGT);
        else if (_widersprochen(tag, toks))
            status.emplace_back(tag, EIG_WIDERSPROCHEN);
        else
            status.emplace_back(tag, EIG_UNVERIFIZIERT);
    }
    return status;
}

Eigenschaftsbewertung eigenschaft_bewertung(const Tags& gewuenscht, const QStringList& texte) {
    Eigenschaftsbewertung b;
    // Without wishes the factor stays 1.0, and the division by the number of findings below is
    // never reached with zero.
    if (gewuenscht.isEmpty()) return b;
    QStringList tags(gewuenscht.begin(), gewuenscht.end());
    // A QSet has no fixed iteration order; sorting keeps the reasons in a stable order.
    basis::codepunkt_sortieren(tags);
    const Statusliste status = eigenschaft_status(tags, texte);
    double summe = 0.0;
    for (const auto& [tag, s] : status) {
        summe += faktor_von(s);
        b.alle = b.alle && s == EIG_BESTAETIGT;
        b.widerspruch = b.widerspruch || s == EIG_WIDERSPROCHEN;
        b.gruende.append(grund(tag, s));
    }
    // One confirmed and one unverified property give (1.0 + 0.4) / 2 = 0.7.
    b.faktor = summe / static_cast<double>(status.size());
    return b;
}

QString eigenschaft_hinweis(const QString& begriff, const QStringList& texte,
                            const std::optional<QStringList>& eigenschaften) {
    return eigenschaft_bewertung(_wunsch_aus(begriff, eigenschaften), texte).gruende.join(QStringLiteral(" · "));
}

int passgenauigkeit_text(const QString& begriff, const QString& titel, const QString& rohtext,
                         const std::optional<QStringList>& eigenschaften) {
    const QStringList ident = begriff_teile(begriff).ident;
    const Tags wunsch = _wunsch_aus(begriff, eigenschaften);
    if (ident.isEmpty() && wunsch.isEmpty()) return 100;
    double wert = 100.0;
    if (!ident.isEmpty()) {
        const QStringList wo = _tokens(titel);
        const QStringList daneben = _tokens(rohtext);
        double getroffen = 0.0;
        for (const QString& wort : ident) {
            // A word found only in the raw text earns 0.75. With two identity words, one in the
            // title and one only beside it, the fit is 1.75 * 100 / 2 = 87.5.
            if (_wort_treffer(wo, wort))
                getroffen += 1.0;
            else if (!daneben.isEmpty() && _wort_treffer(daneben, wort))
                getroffen += 0.75;
        }
        wert = getroffen * 100.0 / static_cast<double>(ident.size());
        if (ident.size() >= 2 && _vereinheitlichen(titel).contains(ident.join(u' ')))
            wert = std::min(100.0, wert + 15.0);
        // Identity words written together count as a full hit, even in the raw text alone, and
        // override the share computed above.
        if (_geklebt(ident, wo) || (!daneben.isEmpty() && _geklebt(ident, daneben))) wert = 100.0;
    }
    // Applied last, so even a full word match drops to 0 when the only wished property is
    // contradicted.
    if (!wunsch.isEmpty()) wert *= eigenschaft_bewertung(wunsch, {titel, rohtext}).faktor;
    return static_cast<int>(std::clamp<long long>(basis::runden_ganz(wert), 0, 100));
}

bool passt_zum_begriff(const QString& begriff, const QStringList& texte) {
    const QStringList ident = begriff_teile(begriff).ident;
    // A term without identity words rules nothing out.
    if (ident.isEmpty()) return true;
    const QStringList tokens = _tokens(texte.join(u' '));
    if (std::all_of(ident.begin(), ident.end(), [&](const QString& w) { return _wort_treffer(tokens, w); }))
        return true;
    return _geklebt(ident, tokens);
}

}  // namespace matcher
