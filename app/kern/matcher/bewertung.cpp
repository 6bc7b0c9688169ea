// Scoring one hit: every fact that can be compared adds a weighted fraction; facts that
// cannot be compared weigh neither for nor against the hit.

#include "matcher/bewertung.h"

#include "basis/aehnlichkeit.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "einheiten/inhalt_json.h"
#include "matcher/suchbegriffe.h"
#include "matcher/werte.h"
#include "matcher/woerter.h"

#include <algorithm>

namespace matcher {

namespace {

// A beginning counts in both directions, so "schoko" pairs with "schokolade" and the reverse. Own
// words under three code points have to be equal. The caller passes the length so that it is
// counted once per own word and not for each comparison.
bool paart(const QString& eigen, qsizetype eigen_n, const QString& fremd) {
    if (fremd == eigen) return true;
    return eigen_n >= 3 && (fremd.startsWith(eigen) || eigen.startsWith(fremd));
}

}  // namespace

// The thresholds depend on the strongest feature that was compared, and each bound is inclusive.
// 60 points give "prüfen" with an EAN but "wahrscheinlich" with only a brand. "sehr sicher" needs
// an EAN or a manufacturer number among the features.
QString stufe_von(double punkte, const QStringList& merkmale) {
    if (merkmale.contains(u"ean") || merkmale.contains(u"han")) {
        if (punkte >= 88) return QStringLiteral("sehr sicher");
        if (punkte >= 70) return QStringLiteral("wahrscheinlich");
        if (punkte >= 45) return QStringLiteral("prüfen");
        return QStringLiteral("vermutlich falsch");
    }
    if (merkmale.contains(u"marke")) {
        if (punkte >= 60) return QStringLiteral("wahrscheinlich");
        if (punkte >= 38) return QStringLiteral("prüfen");
        return QStringLiteral("vermutlich falsch");
    }
    if (punkte >= 55) return QStringLiteral("wahrscheinlich");
    if (punkte >= 33) return QStringLiteral("prüfen");
    return QStringLiteral("vermutlich falsch");
}

// List members that are no text are skipped. Without a usable feature, the thresholds for hits
// lacking EAN, number and brand apply.
QString stufe_von(double punkte, const basis::Json& merkmale) {
    QStringList liste;
    if (merkmale.is_array())
        for (const basis::Json& m : merkmale)
            if (m.is_string()) liste.append(QString::fromStdString(m.get_ref<const std::string&>()));
    return stufe_von(punkte, liste);
}

double _wortaehnlichkeit(const QStringList& eigene, const QStringList& fremde) {
    if (eigene.isEmpty() || fremde.isEmpty()) return 0.0;
    // Paired words are removed from this copy, so one foreign word cannot serve two own words.
    // Each own word takes the first partner that fits, in list order.
    QStringList uebrig = fremde;
    int paare = 0;
    for (const QString& eigen : eigene) {
        const qsizetype n = basis::laenge_codepunkte(eigen);
        const auto it = std::find_if(uebrig.begin(), uebrig.end(), [&](const QString& f) { return paart(eigen, n, f); });
        if (it == uebrig.end()) continue;
        ++paare;
        uebrig.erase(it);
    }
    // Coverage is measured against the shorter list, so extra words on one side do not lower it:
    // four own and two foreign words with two pairs give 1.0. Both lists are non-empty here, which
    // rules out a division by zero.
    const double abdeckung = paare / static_cast<double>(std::min(eigene.size(), fremde.size()));
    const double quote = basis::sequenz_quote(eigene.join(u' '), fremde.join(u' '));
    double wert = 0.8 * abdeckung + 0.2 * quote;
    // Two or more pairs with full coverage give at least 0.9, whatever the word order does to the
    // sequence ratio. A single pair is weak evidence for a longer description: "vollmilch
    // schokolade nuss" against "schokolade" has coverage 1.0 but is held at 0.5.
    if (paare >= 2 && abdeckung >= 0.999)
        wert = std::max(wert, 0.9);
    else if (paare <= 1 && eigene.size() > 1)
        wert = std::min(wert, 0.5);
    return basis::runden(std::min(1.0, wert), 4);
}

EigenerArtikel artikel_vorbereiten(const basis::Json& artikel, const AktivesWoerterbuch& woerterbuch) {
    EigenerArtikel e;
    e.ean = basis::trimmen(text_von(artikel, "ean"));
    e.hersteller_nr = normalisieren(basis::trimmen(text_von(artikel, "hersteller_nr")));
    e.marke = normalisieren(basis::trimmen(text_von(artikel, "marke")));
    const QString bezeichnung = text_von(artikel, "bezeichnung");
    e.woerter = woerter(bezeichnung, true, woerterbuch);
    // operator[] on a const JSON object requires an existing key, so `contains` has to be asked
    // first.
    if (artikel.is_object() && artikel.contains("inhalt_gelesen")) e.inhalt = einheiten::inhalt_aus_json(artikel["inhalt_gelesen"]);
    if (!e.inhalt) e.inhalt = einheiten::inhalt_lesen(text_von(artikel, "inhalt"));
    if (!e.inhalt) e.inhalt = einheiten::inhalt_lesen(bezeichnung);
    return e;
}

// One dictionary snapshot serves both the article and the hit, so their words are resolved by the
// same rules. For a whole hit list, prepare the article once and call the other overload.
basis::Json bewerten(const basis::Json& artikel, const basis::Json& treffer) {
    const auto woerterbuch = aktives_woerterbuch();
    return bewerten(artikel_vorbereiten(artikel, *woerterbuch), treffer, *woerterbuch);
}

basis::Json bewerten(const EigenerArtikel& artikel, const basis::Json& treffer, const AktivesWoerterbuch& woerterbuch) {
    const QString titel = text_von(treffer, "titel");
    const QString url = text_von(treffer, "url");
    double gewichte = 0.0;
    double erreicht = 0.0;
    // The weight counts even when the fraction is 0, and that is how a contradiction lowers the
    // score. A fact that cannot be compared has to skip this call altogether.
    const auto teil = [&](double gewicht, double anteil) {
        gewichte += gewicht;
        erreicht += gewicht * anteil;
    };
    QStringList gruende;
    QStringList merkmale;

    // EAN: compared as texts; an EAN that differs caps the score.
    QString ean = basis::trimmen(text_von(treffer, "ean"));
    // The hit's own field has precedence; title and address are searched only when it is empty.
    // The number found also goes into the record.
    if (ean.isEmpty()) ean = ean_finden({titel, url});
    bool ean_widerspruch = false;
    if (!artikel.ean.isEmpty() && !ean.isEmpty()) {
        merkmale << QStringLiteral("ean");
        if (artikel.ean == ean) {
            teil(GEWICHT_EAN, 1.0);
            gruende << QStringLiteral("EAN stimmt überein");
        } else {
            teil(GEWICHT_EAN, 0.0);
            gruende << QStringLiteral("EAN weicht ab");
            ean_widerspruch = true;
        }
    }

    // Manufacturer number: only found counts; short numbers occur by chance.
    if (basis::laenge_codepunkte(artikel.hersteller_nr) >= 4) {
        // Normalised in the same way as the article's number, since otherwise differences in
        // spelling would prevent a hit.
        const QString suchtext = normalisieren(titel + u' ' + text_von(treffer, "artikelnummer") + u' ' + url);
        if (suchtext.contains(artikel.hersteller_nr)) {
            teil(GEWICHT_HAN, 1.0);
            merkmale << QStringLiteral("han");
            gruende << QStringLiteral("Herstellernummer gefunden");
        }
    }

    // The order of the branches matters: the own brand in the title is checked before a differing
    // brand field counts as a contradiction, so such a hit still gets 0.9. If the hit names no
    // brand at all, only a reason is added and the score is unaffected.
    if (!artikel.marke.isEmpty()) {
        const QString marke_roh = text_von(treffer, "marke");
        const QString marke = normalisieren(marke_roh);
        if (!marke.isEmpty() && marke == artikel.marke) {
            teil(GEWICHT_MARKE, 1.0);
            merkmale << QStringLiteral("marke");
            gruende << QStringLiteral("Marke stimmt");
        } else if (normalisieren(titel).contains(artikel.marke)) {
            teil(GEWICHT_MARKE, 0.9);
            merkmale << QStringLiteral("marke");
            gruende << QStringLiteral("Marke im Titel");
        } else if (!marke.isEmpty()) {
            teil(GEWICHT_MARKE, 0.0);
            merkmale << QStringLiteral("marke");
            gruende << QStringLiteral("andere Marke: ") + marke_roh;
        } else {
            gruende << QStringLiteral("Marke im Treffer nicht genannt");
        }
    }

    if (!artikel.woerter.isEmpty()) {
        // A title without usable words gives 0.0 at full weight, so it pulls the score down
        // instead of being neutral.
        const double s = _wortaehnlichkeit(artikel.woerter, woerter(titel, false, woerterbuch));
        merkmale << QStringLiteral("titel");
        teil(GEWICHT_TITEL, s);
        gruende << (s >= 0.8   ? QStringLiteral("Bezeichnung passt sehr gut")
                    : s >= 0.5 ? QStringLiteral("Bezeichnung passt grob")
                               : QStringLiteral("Bezeichnung passt kaum"));
    }

    // Read even when the article has no content of its own, because the record carries the hit's
    // content either way.
    const std::optional<einheiten::Inhaltsangabe> inhalt = einheiten::inhalt_lesen(titel);
    if (artikel.inhalt) {
        if (inhalt) {
            merkmale << QStringLiteral("inhalt");
            const double m = einheiten::mengen_aehnlichkeit(artikel.inhalt, inhalt);
            teil(GEWICHT_INHALT, m);
            gruende << (m >= 0.995 ? QStringLiteral("Inhalt identisch")
                        : m >= 0.9 ? QStringLiteral("Inhalt fast gleich")
                        : m > 0    ? QStringLiteral("Inhalt weicht ab")
                                   : QStringLiteral("andere Einheit"));
        } else {
            gruende << QStringLiteral("Inhalt beim Treffer unbekannt");
        }
    }

    // A weighted average over the compared facts only. Matching brand and title similarity 0.8
    // give (20 + 36) / 65, about 86 points. Without a comparable fact the score is 0.
    double punkte = gewichte > 0 ? 100.0 * erreicht / gewichte : 0.0;
    // The cap comes after the average, because other facts could outweigh the EAN: with brand,
    // title and content all perfect, 77 / 127 would still give about 61 points. At 30 the level is
    // "vermutlich falsch".
    if (ean_widerspruch) punkte = std::min(punkte, DECKEL_EAN_WIDERSPRUCH);
    const auto preis = treffer.is_object() ? treffer.find("preis") : treffer.end();
    // The tests run in this order so that the iterator is dereferenced only when it points to a
    // member.
    if (!treffer.is_object() || preis == treffer.end() || preis->is_null()) gruende << QStringLiteral("kein Preis erkannt");
    punkte = std::clamp(punkte, 0.0, 100.0);
    if (artikel.ean.isEmpty() && merkmale.contains(u"titel")) gruende << QStringLiteral("ohne EAN geprüft");

    merkmale.sort();
    basis::Json satz = basis::Json::object();
    satz["punkte"] = basis::runden_ganz(punkte);
    // The level uses the unrounded points, so a score just below a threshold stays in the lower
    // level even if the rounded number reaches it.
    satz["stufe"] = stufe_von(punkte, merkmale).toStdString();
    satz["gruende"] = basis::json_liste(gruende);
    satz["ean"] = ean.toStdString();
    satz["inhalt"] = einheiten::inhalt_als_json(inhalt);
    satz["merkmale"] = basis::json_liste(merkmale);
    return satz;
}

}  // namespace matcher
