// Reading the price history as chart series and spans, and the tier prices read back from a
// stored reading's field values.

#include "db/datenbank.h"
#include "basis/anzeige.h"
#include "db/domain.h"
#include "db/preisbasis.h"
#include "db/verlaufsreihen.h"
#include "db/zeilen.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "preise/preistext.h"
#include "preise/staffeln.h"
#include "sprache/sprache.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace db {

namespace {

// A reading that cannot be turned into a point: dropped without a message.
struct Unlesbar {};

// The first moment of the period as text, or a null text for the whole history. The time of
// day stays; the fraction is written only when there is one, so a reading stored at the very
// same second compares as inside.
QString periodenbeginn(std::optional<double> seit_tagen) {
    if (!seit_tagen) return QString();
    if (!std::isfinite(*seit_tagen) || std::fabs(*seit_tagen) > 3.0e6)
        throw basis::Eingabefehler(sprache::t("Der Zeitraum „{wert}“ ist keine Zahl von Tagen.",
                                              {{u"wert", basis::float_text(*seit_tagen)}}));
    const auto tage = static_cast<qint64>(std::trunc(*seit_tagen));
    if (tage == 0) return QString();
    const QDateTime beginn = basis::jetzt().addDays(-tage);
    return beginn.time().msec() ? basis::iso_mikro(beginn) : basis::iso_sekunden(beginn);
}

// The multiplier to the comparable quantity: missing, empty or 0 count as 1.
double faktor_von(const Zeile& artikel) {
    const Wert w = wert_oder(artikel, "faktor", 1.0);
    if (ist_text(w) && basis::trimmen(std::get<QString>(w)).isEmpty()) return 1.0;
    const auto zahl = als_zahl(w);
    if (!zahl || !std::isfinite(*zahl))
        throw basis::Eingabefehler(sprache::t("Der Faktor „{wert}“ ist keine Zahl.", {{u"wert", als_text(w)}}));
    return *zahl == 0.0 ? 1.0 : *zahl;
}

// What one source needs to turn its readings into comparable gross prices. The effective
// basis is decided once per source: every reading has the same address.
struct Umrechnung {
    double faktor = 1.0;
    QString basis;  // "netto" or "brutto"
    double mwst = 19.0;
    bool staffelvorlage = false;
    QString url;
};

// Whether the source still has a field its readings keep a tier value under. A source whose
// tier fields were removed reads no tiers any more: its readings are complete without them.
bool hat_staffelfeld(Verbindung& con, qint64 artikel_id) {
    return con.erste(u"SELECT 1 FROM feld WHERE artikel_id = ? AND name IN ('Staffelpreis', 'Staffelmenge') LIMIT 1",
                     {artikel_id})
        .has_value();
}

Umrechnung umrechnung_von(Verbindung& con, const Zeile& artikel, double mwst) {
    Umrechnung u;
    u.faktor = faktor_von(artikel);
    u.url = text_oder(artikel, "url");
    QString angabe = text_oder(artikel, "quell_preisbasis", QStringLiteral("auto"));
    if (angabe.isEmpty()) angabe = QStringLiteral("auto");
    u.basis = effektive_preisbasis(angabe, u.url);
    u.mwst = mwst;
    u.staffelvorlage = basis::falten(text_oder(artikel, "vorlage_name")).contains(QStringLiteral("staffel")) &&
                       hat_staffelfeld(con, ganz_oder(artikel, "id"));
    return u;
}

bool wahr(const Wert& w) {
    if (ist_null(w)) return false;
    if (const auto z = als_zahl(w)) return *z != 0.0;
    return ist_gesetzt(w);
}

// What a reading's field values say about its tier price, before any conversion. Readings of
// one source mostly repeat the same field values, so the parse and the tier reading are done
// once per distinct text.
struct Staffelbefund {
    bool unvollstaendig = false;
    std::optional<double> preis;  // lowest positive tier price as read
};
using Staffelspeicher = std::unordered_map<QString, Staffelbefund>;

const Staffelbefund& staffelbefund(Staffelspeicher& speicher, const QString& werte_json) {
    auto it = speicher.find(werte_json);
    if (it != speicher.end()) return it->second;
    Staffelbefund b;
    b.unvollstaendig = Datenbank::_staffelverlauf_unvollstaendig(werte_json);
    b.preis = Datenbank::_staffel_aus_json(werte_json, 1.0, QStringLiteral("brutto"), 0.0, QString());
    return speicher.emplace(werte_json, b).first->second;
}

// The priced readings of one source in the period as points, in time-text order. Walks the
// index on (artikel_id, zeitpunkt).
QList<Verlaufspunkt> punkte_der_quelle(Verbindung& con, qint64 artikel_id, const QString& beginn, const Umrechnung& u) {
    const Wert grenze = beginn.isNull() ? Wert() : Wert(beginn);
    const auto zeilen = con.abfrage(u"SELECT zeitpunkt, preis, aktion, werte_json FROM verlauf "
                                    u"WHERE artikel_id = ? AND preis IS NOT NULL AND (? IS NULL OR zeitpunkt >= ?) "
                                    u"ORDER BY zeitpunkt ASC, id ASC",
                                    {artikel_id, grenze, grenze});
    Staffelspeicher speicher;
    QList<Verlaufspunkt> punkte;
    punkte.reserve(static_cast<qsizetype>(zeilen.size()));
    for (const Zeile& z : zeilen) {
        try {
            const Staffelbefund& befund = staffelbefund(speicher, als_text(z[3]));
            if (u.staffelvorlage && befund.unvollstaendig) continue;
            const auto gelesen = als_zahl(z[1]);
            if (!gelesen || !std::isfinite(*gelesen)) throw Unlesbar{};
            const auto preis = preis_als_brutto(*gelesen * u.faktor, u.basis, Wert(u.mwst));
            if (!preis) throw Unlesbar{};
            // The same conversion as _staffel_aus_json with the source's values.
            const auto staffel = befund.preis ? preis_als_brutto(*befund.preis * u.faktor, u.basis, Wert(u.mwst))
                                              : std::nullopt;
            const auto zeit = basis::iso_lesen(als_text(z[0]));
            if (!ist_text(z[0]) || !zeit) throw Unlesbar{};
            Verlaufspunkt p;
            p.zeit = *zeit;
            p.aktion = wahr(z[2]);
            if (staffel && *staffel < *preis - 0.001) {
                p.preis = *staffel;
                p.staffel = staffel;
            } else {
                p.preis = *preis;
            }
            punkte.append(p);
        } catch (const Unlesbar&) {
        } catch (const basis::Eingabefehler&) {
            // A stored value the conversions refuse: this reading only.
        }
    }
    return punkte;
}

double mwst_der_gruppe(Datenbank& d, const QString& eigene_nummer) {
    const auto stamm = d.gruppen_stammdaten(eigene_nummer);
    return stamm ? Datenbank::_mwst_effektiv(*stamm) : Datenbank::_mwst_effektiv(std::map<QString, Wert>{});
}

}  // namespace

std::vector<Zeile> Datenbank::verlauf(qint64 artikel_id, qint64 limit) {
    return con.abfrage(u"SELECT * FROM verlauf WHERE artikel_id = ? ORDER BY zeitpunkt DESC LIMIT ?",
                       {artikel_id, limit});
}

Verlaufsreihen Datenbank::verlauf_einzeln(qint64 artikel_id, std::optional<double> seit_tagen) {
    Verlaufsreihen reihen;
    const auto quelle = artikel(artikel_id);
    if (!quelle) return reihen;
    const QString beginn = periodenbeginn(seit_tagen);
    const Umrechnung u = umrechnung_von(con, *quelle, mwst_der_gruppe(*this, text_oder(*quelle, "eigene_nummer")));
    const QList<Verlaufspunkt> punkte = punkte_der_quelle(con, artikel_id, beginn, u);
    if (punkte.isEmpty()) return reihen;
    const QString domain = domain_von(u.url);
    reihen.insert(domain.isEmpty() ? QStringLiteral("Quelle") : domain, punkte);
    return reihen;
}

Verlaufsreihen Datenbank::verlauf_gruppe(const QString& eigene_nummer, std::optional<double> seit_tagen) {
    Verlaufsreihen reihen;
    const QString beginn = periodenbeginn(seit_tagen);
    // The master data give the group's VAT rate; the sources are read once more in one go,
    // in the same id order as the master data list them.
    const auto stamm = gruppen_stammdaten(eigene_nummer);
    if (!stamm) return reihen;
    const double mwst = _mwst_effektiv(*stamm);

    struct Reihe {
        QString name;
        QString beschreibung;
        QList<Verlaufspunkt> punkte;
    };
    std::vector<Reihe> liste;
    for (const Zeile& quelle : quellen_der_nummer(eigene_nummer)) {
        const Umrechnung u = umrechnung_von(con, quelle, mwst);
        QList<Verlaufspunkt> punkte = punkte_der_quelle(con, ganz_oder(quelle, "id"), beginn, u);
        if (punkte.isEmpty()) continue;
        std::stable_sort(punkte.begin(), punkte.end(),
                         [](const Verlaufspunkt& a, const Verlaufspunkt& b) { return a.zeit < b.zeit; });
        QString name = domain_von(u.url);
        if (name.isEmpty()) name = QStringLiteral("unbekannt");
        liste.push_back({name, basis::trimmen(text_oder(quelle, "bezeichnung")), std::move(punkte)});
    }

    std::map<QString, int> je_name;
    for (const Reihe& r : liste) ++je_name[r.name];
    int nummer = 0;
    for (const Reihe& r : liste) {
        ++nummer;
        QString label = r.name;
        if (je_name[r.name] > 1) {
            const QString zusatz =
                r.beschreibung.isEmpty() ? QStringLiteral("Quelle %1").arg(basis::ganz_anzeige(nummer)) : r.beschreibung;
            label += QStringLiteral(" · ") + basis::anfang_codepunkte(zusatz, 28);
        }
        while (reihen.contains(label)) label += u' ';
        reihen.insert(label, r.punkte);
    }
    return reihen;
}

Spannen Datenbank::spanne_auswerten(const QString& eigene_nummer, std::optional<double> seit_tagen) {
    return _spannen_aus(verlauf_gruppe(eigene_nummer, seit_tagen));
}

Spannen Datenbank::_spannen_aus(const Verlaufsreihen& reihen) {
    Spannen spannen;
    for (const auto& [label, punkte] : reihen) {
        if (punkte.isEmpty()) continue;
        Spannenwerte w;
        w.min = std::numeric_limits<double>::infinity();
        w.max = -std::numeric_limits<double>::infinity();
        double summe = 0.0;
        for (const Verlaufspunkt& p : punkte) {
            w.min = std::min(w.min, p.preis);
            w.max = std::max(w.max, p.preis);
            summe += p.preis;
        }
        w.anzahl = punkte.size();
        w.schnitt = summe / static_cast<double>(w.anzahl);
        w.aktuell = punkte.back().preis;
        spannen.append({label, w});
    }
    return spannen;
}

namespace {

// The object of a reading's field values; nullopt for empty, unreadable or non-object text.
std::optional<basis::Json> werte_objekt(const QString& werte_json) {
    if (werte_json.isEmpty()) return std::nullopt;
    auto werte = basis::json_versuchen(werte_json.toStdString());
    if (!werte || !werte->is_object()) return std::nullopt;
    return werte;
}

// The text form of a value under `name`; empty when absent or not set.
QString feldtext(const basis::Json& werte, const char* name) {
    const auto it = werte.find(name);
    if (it == werte.end() || !basis::json_wahr(*it)) return QString();
    return basis::json_wert_text(*it, basis::JsonStil::kompakt);
}

}  // namespace

std::optional<double> Datenbank::_staffel_aus_json(const QString& werte_json, double faktor, const QString& basis,
                                                   double mwst, const QString& url) {
    const auto werte = werte_objekt(werte_json);
    if (!werte) return std::nullopt;
    const QString preise_text = feldtext(*werte, "Staffelpreis");
    if (preise_text.isEmpty()) return std::nullopt;
    const QString mengen_text = feldtext(*werte, "Staffelmenge");
    const auto stufen = preise::staffeln_aus_text(preise_text, mengen_text);
    std::optional<double> preis;
    if (!stufen.empty()) {
        preis = std::min_element(stufen.begin(), stufen.end(), [](const preise::Staffel& a, const preise::Staffel& b) {
                    return a.preis < b.preis;
                })->preis;
    } else {
        preis = preise::find_price(preise_text).betrag;
    }
    if (!preis || !(*preis > 0.0)) return std::nullopt;
    return preis_als_brutto(*preis * faktor, basis, Wert(mwst), url);
}

bool Datenbank::_staffelverlauf_unvollstaendig(const QString& werte_json) {
    const auto werte = werte_objekt(werte_json);
    if (!werte) return false;
    const QString preise_text = basis::trimmen(feldtext(*werte, "Staffelpreis"));
    const QString mengen_text = basis::trimmen(feldtext(*werte, "Staffelmenge"));
    if (preise_text.isEmpty()) return true;
    if (!mengen_text.isEmpty() || preise_text.contains(u'|') || preise_text.contains(u';') ||
        preise_text.contains(u'\n'))
        return false;
    static const QRegularExpression betrag(
        QStringLiteral("\\d{1,6}(?:[.,]\\d{2})\\s*(?:€|EUR)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression eins(QStringLiteral("^\\s*1(?:\\s|$)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    qsizetype betraege = 0;
    for (auto it = betrag.globalMatch(preise_text); it.hasNext(); it.next()) ++betraege;
    return betraege == 1 && eins.match(preise_text).hasMatch();
}

}  // namespace db
