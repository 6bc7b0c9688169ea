#include "auswertungen/faelle.h"

#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <utility>

using sprache::t;

namespace auswertungen {

namespace {

basis::Json text_json(const QString& text) { return basis::Json(text.toStdString()); }

QString json_als_text(const basis::Json& wert) {
    return wert.is_string() ? QString::fromStdString(wert.get<std::string>()) : QString();
}

// A stored value as an SQL-free JSON value: numbers stay numbers, other values become text.
basis::Json wert_json(const db::Wert& wert) {
    if (db::ist_null(wert)) return nullptr;
    if (db::ist_ganz(wert)) return std::get<qint64>(wert);
    if (db::ist_zahl(wert)) return std::get<double>(wert);
    return text_json(db::als_text(wert));
}

// ISO local time as the first-seen map keeps it: to the second, with the fraction when there is one.
QString iso_form(const QDateTime& zeit) {
    return zeit.time().msec() != 0 ? basis::iso_mikro(zeit) : basis::iso_sekunden(zeit);
}

}  // namespace

QString fallschluessel(const QString& kennung) { return basis::falten(kennung); }

int befundstufe(double prozent) {
    const double betrag = std::fabs(prozent);
    if (betrag >= 20) return 2;
    if (betrag >= 10) return 1;
    return 0;
}

QList<Auffaelligkeit> auffaelligkeiten(const db::MarktpositionErgebnis& mp, const Preisereignisse& ev) {
    std::map<QString, const db::MarktpositionZeile*> markt;
    for (const db::MarktpositionZeile& z : mp.details) markt.try_emplace(basis::falten(z.eigene_nummer), &z);

    QList<Auffaelligkeit> liste;
    std::map<QString, qsizetype> stelle;  // event key -> index in `liste`
    for (std::size_t i = 0; i < ev.size(); ++i) {
        const benachrichtigungen::Preisereignis& e = ev[i];
        // Prefixes keep a source id apart from an own number that reads the same.
        const QString schluessel = e.artikel_id ? QStringLiteral("id:%1").arg(e.artikel_id)
                                   : !e.eigene_nummer.isEmpty() ? QStringLiteral("nr:") + e.eigene_nummer
                                                                : QStringLiteral("ereignis-%1").arg(i);
        Auffaelligkeit a;
        a.ereignis = e;
        if (const auto treffer = markt.find(basis::falten(e.eigene_nummer)); !e.eigene_nummer.isEmpty() && treffer != markt.end())
            a.markt = *treffer->second;
        a.punkte = std::max(std::fabs(e.prozent), a.markt ? std::fabs(a.markt->abstand_prozent.value_or(0.0)) : 0.0);
        const auto [platz, neu] = stelle.try_emplace(schluessel, liste.size());
        if (neu)
            liste.append(std::move(a));
        else if (a.punkte > liste[platz->second].punkte)
            liste[platz->second] = std::move(a);
    }
    std::stable_sort(liste.begin(), liste.end(),
                     [](const Auffaelligkeit& a, const Auffaelligkeit& b) { return a.punkte > b.punkte; });
    return liste;
}

basis::Json fallkarte_lesen(const QString& gespeichert) {
    const QString text = gespeichert.isEmpty() ? QStringLiteral("{}") : gespeichert;
    const std::optional<basis::Json> wert = basis::json_versuchen(text.toStdString());
    if (!wert || !wert->is_object()) return basis::Json::object();
    return *wert;
}

basis::Json fallkarte(db::Datenbank& db, const QString& schluessel) {
    return fallkarte_lesen(db.einstellung(schluessel, QStringLiteral("{}")));
}

void fallkarte_schreiben(db::Datenbank& db, const QString& schluessel, const basis::Json& karte) {
    db.einstellung_setzen(schluessel, basis::json_qtext(karte, basis::JsonStil::kompakt));
}

QString signatur_name(const QString& signatur) {
    return QString::fromLatin1(QCryptographicHash::hash(signatur.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<QDateTime> zeitwert(const QString& text) {
    const QString rein = basis::trimmen(text);
    if (rein.isEmpty()) return std::nullopt;
    std::optional<QDateTime> zeit = basis::iso_lesen(rein);
    if (!zeit || !zeit->isValid()) return std::nullopt;
    if (zeit->timeSpec() != Qt::LocalTime) zeit = zeit->toLocalTime();
    return zeit;
}

void entstehungen_beschneiden(basis::Json& karte, const QSet<QString>& gesehen) {
    if (!karte.is_object() || karte.size() <= ENTSTEHUNGEN_GRENZE) return;
    struct Kandidat {
        std::string name;
        std::string wert;
    };
    std::vector<Kandidat> kandidaten;
    for (auto it = karte.begin(); it != karte.end(); ++it)
        if (!gesehen.contains(QString::fromStdString(it.key())))
            kandidaten.push_back({it.key(), it.value().is_string() ? it.value().get<std::string>() : std::string()});
    // Oldest first; equal times keep the map's order. Byte order of UTF-8 is code point order.
    std::stable_sort(kandidaten.begin(), kandidaten.end(),
                     [](const Kandidat& a, const Kandidat& b) { return a.wert < b.wert; });
    for (const Kandidat& k : kandidaten) {
        if (karte.size() <= ENTSTEHUNGEN_BEHALTEN) break;
        karte.erase(k.name);
    }
}

Fallableitung faelle_ableiten(const db::MarktpositionErgebnis& mp, const QList<Auffaelligkeit>& auffaellig,
                              const std::function<QString(const QString&)>& gruppenstand,
                              const basis::Json& entstehungen_gelesen, const basis::Json& quittierungen,
                              const std::map<QString, QString>& farben, const Fallformate& formate) {
    basis::Json entstehungen = entstehungen_gelesen.is_object() ? entstehungen_gelesen : basis::Json::object();
    bool geaendert = false;
    QSet<QString> gesehen;

    // The first-seen time of one signature: a readable source time wins, else the stored time,
    // else now.
    auto entstanden = [&](const QString& signatur, const std::optional<QString>& quellzeit) {
        const QString name = signatur_name(signatur);
        gesehen.insert(name);
        const std::string schluessel = name.toStdString();
        QString wert;
        if (const auto zeit = quellzeit ? zeitwert(*quellzeit) : std::nullopt) {
            wert = iso_form(*zeit);
        } else {
            const auto gespeichert = entstehungen.find(schluessel);
            wert = gespeichert != entstehungen.end() ? json_als_text(*gespeichert) : QString();
            if (!zeitwert(wert)) wert = basis::iso_sekunden(basis::jetzt());
        }
        const auto gespeichert = entstehungen.find(schluessel);
        if (gespeichert == entstehungen.end() || json_als_text(*gespeichert) != wert || !gespeichert->is_string()) {
            entstehungen[schluessel] = wert.toStdString();
            geaendert = true;
        }
        return wert;
    };

    std::vector<Handlungsfall> faelle;
    std::map<QString, std::size_t> nach_schluessel;
    std::vector<QStringList> zeiten;  // per case: first-seen time of each signature

    auto hinzufuegen = [&](const QString& kennung, const QString& bezeichnung, const QString& problem,
                           const QString& grund, double rang, int status, const QString& signatur,
                           const std::optional<QString>& quellzeit = std::nullopt) {
        if (kennung.isEmpty()) return;
        const QString schluessel = fallschluessel(kennung);
        auto [platz, neu] = nach_schluessel.try_emplace(schluessel, faelle.size());
        if (neu) {
            Handlungsfall f;
            f.kennung = kennung;
            f.bezeichnung = bezeichnung.isEmpty() ? QStringLiteral("\u2014") : bezeichnung;
            f.rang = rang;
            f.status = status;
            faelle.push_back(std::move(f));
            zeiten.emplace_back();
        }
        Handlungsfall& f = faelle[platz->second];
        if (!f.probleme.contains(problem)) f.probleme << problem;
        if (!grund.isEmpty() && !f.gruende.contains(grund)) f.gruende << grund;
        f.rang = std::max(f.rang, rang);
        f.status = std::max(f.status, status);
        if (!f.signaturen.contains(signatur)) {
            f.signaturen << signatur;
            zeiten[platz->second] << entstanden(signatur, quellzeit);
        }
    };

    for (const db::MarktpositionZeile& z : mp.details) {
        if (z.lage != QLatin1String("darueber")) continue;
        const double abstand = std::fabs(z.abstand_prozent.value_or(0.0));
        const int status = befundstufe(abstand);
        basis::Json werte = basis::Json::array();
        werte.push_back(z.eigener_preis);
        werte.push_back(z.markt_median);
        werte.push_back(z.abstand_prozent ? basis::Json(*z.abstand_prozent) : basis::Json(nullptr));
        hinzufuegen(z.eigene_nummer, z.bezeichnung, t("VK prüfen"),
                    t("Eigener VK {vk} · Marktmitte {markt} · {abstand}",
                      {{u"vk", formate.geld(z.eigener_preis)},
                       {u"markt", formate.geld(z.markt_median)},
                       {u"abstand", formate.proz(z.abstand_prozent)}}),
                    status * 1000 + abstand, status,
                    QStringLiteral("vk:") + basis::json_qtext(werte, basis::JsonStil::kompakt));
    }
    for (const db::MarktpositionLuecke& l : mp.ohne_markt_details)
        hinzufuegen(l.eigene_nummer, l.bezeichnung, t("Marktpreis fehlt"),
                    t("Keine aktuelle Händlerquelle im gewählten Zeitraum und Filter."), 1500, 1,
                    QStringLiteral("markt-fehlt:") + gruppenstand(l.eigene_nummer));
    for (const Auffaelligkeit& a : auffaellig) {
        const benachrichtigungen::Preisereignis& e = a.ereignis;
        if (e.prozent == 0) continue;
        const double betrag = std::fabs(e.prozent);
        const int status = befundstufe(betrag);
        basis::Json werte = basis::Json::array();
        werte.push_back(e.artikel_id);
        werte.push_back(e.zeitpunkt.toStdString());
        werte.push_back(e.vorher);
        werte.push_back(e.jetzt);
        hinzufuegen(e.eigene_nummer.isEmpty() ? QString::number(e.artikel_id) : e.eigene_nummer, e.bezeichnung,
                    t("Preisänderung prüfen"),
                    t("{haendler}: {vorher} → {jetzt} · {prozent}",
                      {{u"haendler", e.shop},
                       {u"vorher", formate.geld(e.vorher)},
                       {u"jetzt", formate.geld(e.jetzt)},
                       {u"prozent", formate.proz(e.prozent)}}),
                    status * 1000 + betrag, status,
                    QStringLiteral("aenderung:") + basis::json_qtext(werte, basis::JsonStil::kompakt), e.zeitpunkt);
    }

    auto farbe = [&](const char* rolle) {
        const auto it = farben.find(QString::fromLatin1(rolle));
        return it != farben.end() ? it->second : QString();
    };
    for (std::size_t i = 0; i < faelle.size(); ++i) {
        Handlungsfall& f = faelle[i];
        f.status_text = f.status == 2 ? t("Kritisch") : f.status == 1 ? t("Warnung") : t("Beobachten");
        f.farbe = farbe(f.status == 2 ? "fehler" : f.status == 1 ? "warnung" : "akzent");
        QStringList sortiert = f.signaturen;
        basis::codepunkt_sortieren(sortiert);
        f.fingerabdruck = basis::json_qtext(basis::json_liste(sortiert), basis::JsonStil::kompakt);
        std::optional<QDateTime> spaetester;
        for (const QString& zeit : zeiten[i]) {
            const auto gelesen = zeitwert(zeit);
            if (gelesen && (!spaetester || *gelesen > *spaetester)) {
                spaetester = gelesen;
                f.entstanden_am = zeit;
            }
        }
    }

    Fallableitung ergebnis;
    if (geaendert) {
        entstehungen_beschneiden(entstehungen, gesehen);
        ergebnis.entstehungen = std::move(entstehungen);
    }
    for (Handlungsfall& f : faelle) {
        const std::string schluessel = fallschluessel(f.kennung).toStdString();
        const auto q = quittierungen.is_object() ? quittierungen.find(schluessel) : quittierungen.end();
        if (quittierungen.is_object() && q != quittierungen.end() && q->is_string() &&
            json_als_text(*q) == f.fingerabdruck) {
            ++ergebnis.verdeckt;
            continue;
        }
        ergebnis.offen.append(std::move(f));
    }
    std::stable_sort(ergebnis.offen.begin(), ergebnis.offen.end(), [](const Handlungsfall& a, const Handlungsfall& b) {
        if (a.rang != b.rang) return a.rang > b.rang;
        return basis::codepunkt_vergleich(fallschluessel(a.kennung), fallschluessel(b.kennung)) < 0;
    });
    return ergebnis;
}

std::map<QString, QString> gruppenstaende(db::Datenbank& db, const std::optional<QSet<QString>>& nur) {
    std::map<QString, basis::Json> listen;
    // One query for all own articles; ids ascending is the sorted order of the tuples.
    db.con.abfrage_stroemen(
        u"SELECT nummer_schluessel(eigene_nummer), id, letzte_pruefung, letzter_status, letzter_preis FROM artikel "
        u"ORDER BY id",
        {}, [&](const db::Zeilenblick& z) {
            const QString schluessel = db::als_text(z.wert(0));
            if (nur && !nur->contains(schluessel)) return;
            basis::Json eintrag = basis::Json::array();
            for (int i = 1; i <= 4; ++i) eintrag.push_back(wert_json(z.wert(i)));
            auto [platz, neu] = listen.try_emplace(schluessel, basis::Json::array());
            platz->second.push_back(std::move(eintrag));
        });
    std::map<QString, QString> texte;
    for (const auto& [schluessel, liste] : listen)
        texte.emplace(schluessel, basis::json_qtext(liste, basis::JsonStil::python_roh));
    return texte;
}

QString gruppenstand_signatur(db::Datenbank& db, const QString& eigene_nummer) {
    const QString schluessel = db::nummer_schluessel(eigene_nummer);
    const auto texte = gruppenstaende(db, QSet<QString>{schluessel});
    const auto it = texte.find(schluessel);
    return it != texte.end() ? it->second : QStringLiteral("[]");
}

basis::Json quittierungen_setzen(basis::Json karte, const QList<Handlungsfall>& faelle) {
    if (!karte.is_object()) karte = basis::Json::object();
    for (const Handlungsfall& f : faelle) karte[fallschluessel(f.kennung).toStdString()] = f.fingerabdruck.toStdString();
    return karte;
}

Fallzahlen fallzahlen(const QList<Handlungsfall>& offen) {
    Fallzahlen z;
    for (const Handlungsfall& f : offen) {
        if (f.status == 2) ++z.kritisch;
        if (f.status == 1) ++z.warnung;
    }
    return z;
}

}  // namespace auswertungen
