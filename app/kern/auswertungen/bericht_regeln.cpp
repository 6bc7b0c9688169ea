#include "auswertungen/bericht_regeln.h"

#include "auswertungen/kacheln_kennzahlen.h"
#include "auswertungen/zahltexte.h"
#include "basis/anzeige.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "haendler/katalog.h"
#include "sprache/sprache.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

using sprache::t;

namespace auswertungen {

namespace {

const QString STRICH = QStringLiteral("\u2014");

QString oder_strich(const QString& text) { return text.isEmpty() ? STRICH : text; }

}  // namespace

Note note(double prozent) {
    if (prozent >= 95.0) return Note::gut;
    if (prozent >= 75.0) return Note::maessig;
    return Note::schlecht;
}

double zeilenhoehe(double tabellenhoehe, qsizetype zeilen) {
    const double geteilt = (tabellenhoehe - TABELLENKOPF) / static_cast<double>(std::max<qsizetype>(1, zeilen));
    return std::min(43.0, std::max(30.0, geteilt));
}

Berichtfarbe statusfarbe(const QString& wort) {
    const QString gefaltet = basis::falten(wort);
    const auto ist = [&](const char* deutsch) { return gefaltet == basis::falten(t(deutsch)); };
    if (ist("Kritisch") || ist("Fehler")) return Berichtfarbe::fehler;
    if (ist("Warnung") || ist("Verzögert")) return Berichtfarbe::warn;
    if (ist("OK") || ist("Normal")) return Berichtfarbe::gut;
    return Berichtfarbe::akzent;
}

Berichtkennzahlen berichtkennzahlen(const db::Zuverlaessigkeit& health, qint64 quellen_gesamt) {
    Berichtkennzahlen k;
    k.quellen_gesamt = quellen_gesamt;
    k.quellen_aktiv = static_cast<qint64>(health.shops.size());
    k.quellartikel = health.artikel;
    k.ohne = health.ohne_pruefung;
    k.abdeckung = abdeckungsquote(health).value_or(0.0);
    k.quote = health.quote.value_or(0.0);
    return k;
}

Kritische kritische(const db::MarktpositionErgebnis& mp, const Preisereignisse& ev) {
    Kritische k;
    for (const db::MarktpositionZeile& z : mp.details)
        if (std::abs(z.abstand_prozent.value_or(0.0)) >= 20.0) ++k.markt;
    for (const benachrichtigungen::Preisereignis& e : ev)
        if (std::abs(e.prozent) >= 20.0) ++k.bewegung;
    return k;
}

QStringList meldungen(qint64 markt_kritisch, qint64 fehler) {
    QStringList texte;
    if (markt_kritisch != 0)
        texte << sprache::t_n("{n} Produkt weicht mehr als 20 % vom Markt ab", "{n} Produkte weichen mehr als 20 % vom Markt ab", markt_kritisch);
    if (fehler != 0) texte << sprache::t_n("{n} Abfrage war nicht erfolgreich", "{n} Abfragen waren nicht erfolgreich", fehler);
    return texte;
}

QList<Handlungspunkt> handlungspunkte(const db::MarktpositionErgebnis& mp, qint64 fehler, qint64 ungesehen) {
    QList<Handlungspunkt> punkte;
    const auto punkt = [&](Berichtfarbe farbe, const QString& text) { punkte.append({farbe, text}); };
    if (mp.darueber != 0)
        punkt(Berichtfarbe::fehler, sprache::t_n("{n} Artikel über der Marktmitte", "{n} Artikel über der Marktmitte", mp.darueber));
    if (mp.ohne_markt != 0)
        punkt(Berichtfarbe::warn, sprache::t_n("{n} Artikel ohne Marktpreis", "{n} Artikel ohne Marktpreis", mp.ohne_markt));
    if (fehler != 0)
        punkt(Berichtfarbe::warn, sprache::t_n("{n} fehlgeschlagene Abfrage", "{n} fehlgeschlagene Abfragen", fehler));
    if (ungesehen != 0)
        punkt(Berichtfarbe::akzent, sprache::t_n("{n} ungesehene Änderung", "{n} ungesehene Änderungen", ungesehen));
    if (punkte.isEmpty()) punkt(Berichtfarbe::gut, t("Keine dringenden Aufgaben"));
    return punkte;
}

std::vector<Abweichungsbalken> abweichungsbalken(const std::vector<db::MarktpositionZeile>& details, double spur) {
    std::vector<db::MarktpositionZeile> top = top_abweichungen(details);
    if (top.size() > 6) top.resize(6);
    double maximum = 1.0;
    for (const auto& z : top) maximum = std::max(maximum, std::abs(z.abstand_prozent.value_or(0.0)));
    std::vector<Abweichungsbalken> balken;
    for (const auto& z : top) {
        const double d = z.abstand_prozent.value_or(0.0);
        const Berichtfarbe farbe = d > 2.0 ? Berichtfarbe::fehler : d < -2.0 ? Berichtfarbe::gut : Berichtfarbe::warn;
        balken.push_back(
            {oder_strich(z.bezeichnung), z.abstand_prozent, std::max(4.0, spur * std::abs(d) / maximum), farbe});
    }
    return balken;
}

Auffaelligkeitszeilen::Auffaelligkeitszeilen(const db::MarktpositionErgebnis& mp, const Preisereignisse& ev) {
    QHash<QString, const db::MarktpositionZeile*> markt_je_nummer;
    for (const db::MarktpositionZeile& z : mp.details)
        markt_je_nummer.insert(db::nummer_schluessel(z.eigene_nummer), &z);
    // The catalogue is searched once per retailer, not once per event.
    QHash<QString, bool> gross_je_shop;

    zeilen_.reserve(ev.size());
    QSet<QString> bekannte;
    for (const benachrichtigungen::Preisereignis& e : ev) {
        const QString schluessel = db::nummer_schluessel(e.eigene_nummer);
        bekannte.insert(schluessel);
        const db::MarktpositionZeile* markt = markt_je_nummer.value(schluessel, nullptr);
        auto gross = gross_je_shop.constFind(e.shop);
        if (gross == gross_je_shop.cend()) {
            const auto eintrag = haendler::nach_domain(e.shop);
            gross = gross_je_shop.insert(e.shop, eintrag && eintrag->gross);
        }
        const double abweichung = markt ? std::abs(markt->abstand_prozent.value_or(0.0)) : 0.0;
        const double staerke = std::max(std::abs(e.prozent), abweichung);
        zeilen_.push_back({&e, markt, *gross, staerke >= 20.0 ? 2 : staerke >= 10.0 ? 1 : 0});
    }
    for (const db::MarktpositionZeile& z : mp.details) {
        if (bekannte.contains(db::nummer_schluessel(z.eigene_nummer))) continue;
        const double a = std::abs(z.abstand_prozent.value_or(0.0));
        if (a >= 10.0) zeilen_.push_back({nullptr, &z, false, a >= 20.0 ? 2 : 1});
    }
    if (zeilen_.empty()) zeilen_.push_back({});
}

QStringList Auffaelligkeitszeilen::zeile(qsizetype i) const {
    const Eintrag& z = zeilen_.at(static_cast<size_t>(i));
    const QString status = z.stufe == 2 ? t("Kritisch") : z.stufe == 1 ? t("Warnung") : t("Beobachten");
    if (const benachrichtigungen::Preisereignis* e = z.ereignis) {
        const std::optional<double> abweichung = z.markt ? z.markt->abstand_prozent : std::nullopt;
        return {oder_strich(e->bezeichnung),
                oder_strich(e->shop),
                z.grosshandel ? t("Großhandel") : t("Einzelhandel"),
                _geld(e->jetzt),
                _geld(e->vorher),
                z.markt ? _geld(z.markt->markt_median) : STRICH,
                _proz(e->prozent),
                _proz(abweichung),
                status};
    }
    if (const db::MarktpositionZeile* m = z.markt)
        return {oder_strich(m->bezeichnung),
                t("Marktvergleich"),
                STRICH,
                _geld(m->eigener_preis),
                STRICH,
                _geld(m->markt_median),
                STRICH,
                _proz(m->abstand_prozent),
                status};
    QStringList leer{t("Keine Auffälligkeiten im Zeitraum")};
    for (int n = 0; n < 7; ++n) leer << STRICH;
    leer << t("Normal");
    return leer;
}

QList<QStringList> Auffaelligkeitszeilen::zeilen(qsizetype start, qsizetype anzahl) const {
    QList<QStringList> teil;
    for (qsizetype i = std::max<qsizetype>(0, start); i < std::min(size(), start + anzahl); ++i) teil.append(zeile(i));
    return teil;
}

QList<Topfolie> topfolien(qsizetype zeilen) {
    QList<Topfolie> folien;
    const qsizetype gesamt = (zeilen + ZEILEN_JE_TOPFOLIE - 1) / ZEILEN_JE_TOPFOLIE;
    for (qsizetype start = 0; start < zeilen; start += ZEILEN_JE_TOPFOLIE) {
        Topfolie folie{start, std::min(ZEILEN_JE_TOPFOLIE, zeilen - start), QString()};
        if (zeilen > ZEILEN_JE_TOPFOLIE)
            folie.zusatz = QStringLiteral(" \u00b7 %1/%2")
                               .arg(basis::ganz_anzeige(start / ZEILEN_JE_TOPFOLIE + 1), basis::ganz_anzeige(gesamt));
        folien.append(folie);
    }
    return folien;
}

Statuszaehlung statuszaehlung(const QList<QStringList>& zeilen) {
    const QString kritisch = t("Kritisch");
    const QString warnung = t("Warnung");
    const QString beobachten = t("Beobachten");
    Statuszaehlung z;
    for (const QStringList& zeile : zeilen) {
        const QString status = zeile.value(8);
        if (status == kritisch)
            ++z.kritisch;
        else if (status == warnung)
            ++z.warnung;
        else if (status == beobachten)
            ++z.beobachten;
    }
    return z;
}

QString titel_slug(const QString& titel) {
    QString slug;
    for (const char32_t zeichen : basis::codepunkte(titel)) {
        if (QChar::isLetterOrNumber(zeichen))
            slug += QString::fromUcs4(&zeichen, 1);
        else
            slug += u'_';
    }
    qsizetype anfang = 0, ende = slug.size();
    while (anfang < ende && slug.at(anfang) == u'_') ++anfang;
    while (ende > anfang && slug.at(ende - 1) == u'_') --ende;
    return basis::klein(QStringView(slug).mid(anfang, ende - anfang));
}

QString dateibasis(const QString& titel, const QDate& tag) {
    QString slug = titel_slug(titel);
    if (slug.isEmpty()) slug = QStringLiteral("auswertung");
    return QStringLiteral("kelvaro_") + slug + u'_' + tag.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace auswertungen
