#include "marktpreis/regeln.h"

#include "basis/muster.h"
#include "basis/text.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace marktpreis {

using sprache::t;

namespace {

bool ist_schluesselzeichen(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'ä' || u == u'ö' || u == u'ü'
        || u == u'ß';
}

QString als_text(const basis::Json& wert) { return basis::json_wert_text(wert, basis::JsonStil::kompakt); }

const basis::Json& feld(const basis::Json& satz, const char* name) {
    static const basis::Json leer;
    if (!satz.is_object()) return leer;
    const auto it = satz.find(name);
    return it == satz.end() ? leer : *it;
}

int rang(const basis::Json& art) {
    if (!art.is_string()) return 9;
    const std::string& s = art.get_ref<const std::string&>();
    if (s == "preisstelle") return 0;
    if (s == "sichtbar") return 1;
    if (s == "produktdaten") return 2;
    return 9;
}

const QRegularExpression& PACK_RE() {
    static const QRegularExpression muster =
        basis::suchmuster(QStringLiteral("\\b(\\d{1,3})\\s*(?:x|\u00d7)\\s*\\d"), u"Marktpreisregeln");
    return muster;
}

struct Wert {
    const basis::Json* quelle;
    double betrag;
};

}  // namespace

QString _marktname_schluessel(QStringView name) {
    const QString gefaltet = basis::falten(name);
    QStringList laeufe;
    QString lauf;
    for (const QChar c : gefaltet) {
        if (ist_schluesselzeichen(c)) {
            lauf.append(c);
        } else if (!lauf.isEmpty()) {
            laeufe.append(lauf);
            lauf.clear();
        }
    }
    if (!lauf.isEmpty()) laeufe.append(lauf);
    return laeufe.join(u' ');
}

QString _marktname_schluessel(const basis::Json& name) { return _marktname_schluessel(als_text(name)); }

std::optional<double> _preis_betrag(const basis::Json& wert) {
    const std::optional<double> betrag = preise::zahl_aus_daten(wert);
    if (!betrag || !(*betrag > 0)) return std::nullopt;
    return betrag;
}

std::optional<double> _preis_betrag(QStringView wert) {
    const std::optional<double> betrag = preise::zahl_aus_daten(wert);
    if (!betrag || !(*betrag > 0)) return std::nullopt;
    return betrag;
}

bool _preise_vertraeglich(std::optional<double> a, std::optional<double> b) {
    if (!a || !b || *a == 0 || *b == 0) return false;
    const double klein = std::min(*a, *b);
    const double gross = std::max(*a, *b);
    if (std::abs(gross - klein) <= std::max(0.02, gross * 0.015)) return true;
    const double faktor = gross / klein;
    for (const double mwst : {1.07, 1.19}) {
        if (std::abs(faktor - mwst) <= 0.012) return true;
    }
    return false;
}

basis::Json Preisentscheidung::als_json() const {
    basis::Json satz = basis::Json::object();
    satz["preis"] = preis.toStdString();
    satz["konflikt"] = konflikt;
    satz["nachweis"] = nachweis.toStdString();
    return satz;
}

std::set<int> packmengen(QStringView produkttext) {
    std::set<int> mengen;
    const QString gefaltet = basis::falten(produkttext);
    auto treffer = PACK_RE().globalMatch(gefaltet);
    while (treffer.hasNext()) {
        const QRegularExpressionMatch m = treffer.next();
        int zahl = 0;
        for (const QChar c : m.capturedView(1)) zahl = zahl * 10 + c.digitValue();
        if (zahl >= 2 && zahl <= 100) mengen.insert(zahl);
    }
    return mengen;
}

Preisentscheidung marktcheck_preisentscheidung(const basis::Json& quellen, QStringView produkttext) {
    std::vector<Wert> werte;
    if (quellen.is_array()) {
        for (const basis::Json& quelle : quellen) {
            if (!quelle.is_object()) continue;
            if (const auto betrag = _preis_betrag(feld(quelle, "preis"))) werte.push_back({&quelle, *betrag});
        }
    }
    if (werte.empty()) return {};

    std::stable_sort(werte.begin(), werte.end(), [](const Wert& a, const Wert& b) {
        return rang(feld(*a.quelle, "art")) < rang(feld(*b.quelle, "art"));
    });

    const Wert& fuehrend = werte.front();
    const bool einig = std::all_of(werte.begin() + 1, werte.end(), [&](const Wert& w) {
        return _preise_vertraeglich(fuehrend.betrag, w.betrag);
    });
    if (einig) {
        Preisentscheidung e;
        e.preis = als_text(feld(*fuehrend.quelle, "preis"));
        e.nachweis = werte.size() >= 2 ? t("Preis durch übereinstimmende Quellen bestätigt")
                                       : als_text(feld(*fuehrend.quelle, "quelle"));
        return e;
    }

    if (werte.size() == 2) {
        const std::set<int> mengen = packmengen(produkttext);
        if (!mengen.empty()) {
            const bool erster_niedriger = werte[0].betrag <= werte[1].betrag;
            const Wert& niedrig = erster_niedriger ? werte[0] : werte[1];
            const Wert& hoch = erster_niedriger ? werte[1] : werte[0];
            const double faktor = hoch.betrag / niedrig.betrag;
            for (const int menge : mengen) {
                if (std::abs(faktor - menge) <= 0.03) {
                    Preisentscheidung e;
                    e.preis = als_text(feld(*hoch.quelle, "preis"));
                    e.nachweis = t("Packungspreis bestätigt; abweichender Stückpreis erkannt");
                    return e;
                }
            }
        }
    }

    QStringList details;
    for (const Wert& w : werte) {
        QString name = als_text(feld(*w.quelle, "quelle"));
        if (name.isEmpty()) name = t("Quelle");
        details.append(name + QStringLiteral(": ") + als_text(feld(*w.quelle, "preis")));
    }
    Preisentscheidung e;
    e.konflikt = true;
    e.nachweis = t("Preiswiderspruch – manuelle Prüfung erforderlich: ") + details.join(QStringLiteral(" · "));
    return e;
}

}  // namespace marktpreis
