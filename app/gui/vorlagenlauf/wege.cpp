// Selector path robustness and learning: a robustness score per path, the most robust path
// of a hit, a field's ordered path list, the run paths remembered per field kind, and paths
// made permanent in the templates once two articles have shown them.
#include "vorlagenlauf/vorlagenlauf.h"
#include "basis/anzeige.h"
#include "vorlagenlauf/intern.h"

#include "basis/text.h"
#include "db/datenbank.h"
#include "db/feldliste.h"

#include <algorithm>

namespace vorlagenlauf {

using namespace intern;
using basis::Json;

namespace {

// The paths of a hit in order (its selektor, then its varianten), blank ones and repeats left out.
QStringList kandidaten(const Json& treffer) {
    QStringList wege;
    const auto nehmen = [&](const Json& w) {
        if (!w.is_string()) return;
        const QString weg = q(w.get<std::string>());
        if (!weg.isEmpty() && !wege.contains(weg)) wege << weg;
    };
    nehmen(glied(treffer, "selektor"));
    const Json& varianten = glied(treffer, "varianten");
    if (varianten.is_array()) {
        for (const Json& w : varianten) nehmen(w);
    }
    return wege;
}

// Sorted by score, highest first; equal scores keep their order.
void nach_punkten(QStringList& wege) {
    std::vector<std::pair<int, QString>> bewertet;
    for (const QString& w : wege) bewertet.emplace_back(weg_punkte(Json(s(w))), w);
    std::stable_sort(bewertet.begin(), bewertet.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    wege.clear();
    for (auto& [p, w] : bewertet) wege << w;
}

}  // namespace

int weg_punkte(const Json& weg_json) {
    constexpr int ABGELEHNT = -10000;
    if (!weg_json.is_string()) return ABGELEHNT;
    const QString weg = basis::trimmen(q(weg_json.get<std::string>()));
    if (weg.isEmpty()) return ABGELEHNT;
    if (weg.startsWith(u'@')) return 1000;
    const qsizetype laenge = basis::laenge_codepunkte(weg);
    if (laenge > 260) return ABGELEHNT;
    if (weg.count(QStringLiteral(":nth-")) > 5) return ABGELEHNT;
    int punkte = 180 - int(std::min<qsizetype>(laenge, 180)) - 8 * int(weg.count(u'>'));
    const QString klein = basis::falten(weg);
    static const QStringList nackt = {u"span"_qs, u"td"_qs, u"strong"_qs, u"h2"_qs, u"b"_qs, u"h1"_qs, u"p"_qs, u"div"_qs};
    if (nackt.contains(klein)) punkte -= 500;
    static const QStringList stabil = {u"itemprop"_qs, u"data-testid"_qs, u"data-test"_qs, u"data-qa"_qs, u"#"_qs};
    static const QStringList produkt = {u"price"_qs,   u"preis"_qs, u"product"_qs, u"article"_qs,
                                        u"artikel"_qs, u"sku"_qs,   u"gtin"_qs,    u"title"_qs,
                                        u"name"_qs,    u"bulk"_qs,  u"tier"_qs,    u"staffel"_qs};
    const auto eines = [&](const QStringList& woerter) {
        return std::any_of(woerter.begin(), woerter.end(), [&](const QString& w) { return klein.contains(w); });
    };
    if (eines(stabil)) punkte += 150;
    if (eines(produkt)) punkte += 100;
    if (!klein.contains(QStringLiteral(":nth-"))) punkte += 45;
    if (klein.startsWith(QStringLiteral("html > body")) || klein.startsWith(QStringLiteral("body >"))) punkte -= 90;
    return punkte;
}

QString stabiler_weg(const Json& treffer) {
    QStringList wege = kandidaten(treffer);
    nach_punkten(wege);
    if (wege.isEmpty() || weg_punkte(Json(s(wege.first()))) <= -1000) return QString();
    return wege.first();
}

QStringList ausweichwege(const Json& feld, const Json& treffer) {
    QStringList wege;
    const auto nehmen = [&](const QString& w) {
        if (!w.isEmpty() && !wege.contains(w)) wege << w;
    };
    nehmen(stabiler_weg(treffer));
    for (const QString& w : kandidaten(treffer)) nehmen(w);
    nehmen(text_von(feld, "selektor"));
    for (const QString& w : db::wegliste(feld, "selektor_alt")) nehmen(w);
    return wege;
}

QString Vorlagenlauf::_sitzungsweg_merken(const QString& art, const Json& treffer) {
    if (art.isEmpty() || !treffer.is_object() || treffer.empty()) return QString();
    QStringList wege;
    for (const QString& w : kandidaten(treffer)) {
        if (weg_punkte(Json(s(w))) > -1000) wege << w;
    }
    nach_punkten(wege);
    QStringList& gemerkt = _sitzungswege[art];
    for (qsizetype i = 0; i < wege.size() && i < 4; ++i) {
        if (!gemerkt.contains(wege[i])) gemerkt << wege[i];
    }
    return wege.isEmpty() ? QString() : wege.first();
}

QString Vorlagenlauf::_lernweg_bestaetigen(const QString& art, const Json& treffer, const QString& variantenname) {
    const QString weg = _sitzungsweg_merken(art, treffer);
    if (weg.isEmpty() || index < 0 || index >= int(artikel.size())) return QString();
    const Lernschluessel schluessel{variantenname, art, weg};
    std::set<qint64>& belege = _lernbelege[schluessel];
    belege.insert(zeile_id(_aktuell()));
    if (belege.size() < 2 || _dauerhaft_gelernt.count(schluessel) || _eigene_layoutwege.count(schluessel))
        return QString();

    int geaendert = 0;
    for (Json& variante : varianten) {
        if (!variantenname.isEmpty() && text_von(variante, "name") != variantenname) continue;
        const Json& felder = glied(variante, "felder");
        if (!felder.is_array()) continue;
        Json neu = Json::array();
        bool anders = false;
        for (const Json& feld : felder) {
            Json kopie = feld;
            QStringList alt = db::wegliste(feld, "selektor_alt");
            if (feldart(kopie) == art && text_von(kopie, "selektor") != weg && !alt.contains(weg)) {
                alt.prepend(weg);
                anders = true;
            }
            if (kopie.is_object()) kopie["selektor_alt"] = basis::json_liste(alt);
            neu.push_back(std::move(kopie));
        }
        if (!anders) continue;
        variante["felder"] = neu;
        const QString name = text_von(variante, "name");
        db.variante_speichern(domain, name, neu, text_von(variante, "art"));
        _optimierte_vorlagen.insert(name);
        ++geaendert;
    }
    _dauerhaft_gelernt.insert(schluessel);
    if (geaendert == 0) return QString();
    return grund_text(laufgrund::AUFBAU_ERGAENZT, {{u"art", art},
                                               {u"n", vorlagen::grund_zahl(qint64(belege.size()))},
                                               {u"m", vorlagen::grund_zahl(geaendert)}});
}

QString Vorlagenlauf::_aus_exaktem_treffer_lernen(const Json& variante, int varianten_nummer) {
    QStringList meldungen;
    const Json felder = glied(variante, "felder");  // a copy: learning may replace the list
    const QString name = text_von(variante, "name");
    if (!felder.is_array()) return QString();
    int f = 0;
    for (const Json& feld : felder) {
        const int nr = f++;
        const QString art = feldart(feld);
        const auto it = _treffer.find(feldschluessel(varianten_nummer, nr));
        const Json treffer = it == _treffer.end() ? Json::object() : it->second;
        const QString weg = text_von(treffer, "selektor");
        if (art.isEmpty()) continue;
        const auto wege = _sitzungswege.find(art);
        if (wege == _sitzungswege.end() || weg.isEmpty() || !wege->second.contains(weg)) continue;
        if (wahr_von(feld, "ist_preis") && !zahl(treffer)) continue;
        Json neu = Json::object();
        neu["selektor"] = s(weg);
        neu["varianten"] = Json::array();
        neu["text"] = s(text_von(treffer, "text"));
        const QString meldung = _lernweg_bestaetigen(art, neu, name);
        if (!meldung.isEmpty() && !meldungen.contains(meldung)) meldungen << meldung;
    }
    return meldungen.join(laufgrund::TRENNER.toString());
}

}  // namespace vorlagenlauf
