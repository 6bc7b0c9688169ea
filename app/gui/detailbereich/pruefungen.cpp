// The plausibility card: at most four findings over the whole catalogue, rebuilt at every
// reload of the article list whether the card is open or not.
#include "detailbereich/detailbereich.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "db/wert.h"
#include "layouthilfe/layouthilfe.h"
#include "picker/beschriftung.h"
#include "sprache/sprache.h"
#include "symbole/symbole.h"
#include "vokabular/vokabular.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using sprache::t;

namespace detailbereich {

namespace {

constexpr int HOECHSTENS_BEFUNDE = 4;
constexpr qint64 HOECHSTENS_EREIGNISSE = 200;
constexpr qint64 TAG_S = 86400;

// Column positions of the source rows, looked up once per column list: the rows of one query
// share theirs, and finding each column by name in each of many thousand rows costs more than
// the rules themselves. A row without one of them reads it by name, which fails as before.
struct Quellstellen {
    const QStringList* liste = nullptr;
    int id = -1, nummer = -1, bezeichnung = -1, url = -1, vorher = -1, letzter = -1, pruefung = -1;

    void fuer(const db::Zeile& zeile) {
        if (liste == &zeile.spalten()) return;
        liste = &zeile.spalten();
        id = zeile.stelle_von(u"id");
        nummer = zeile.stelle_von(u"eigene_nummer");
        bezeichnung = zeile.stelle_von(u"bezeichnung");
        url = zeile.stelle_von(u"url");
        vorher = zeile.stelle_von(u"vorheriger_preis");
        letzter = zeile.stelle_von(u"letzter_preis");
        pruefung = zeile.stelle_von(u"letzte_pruefung");
    }
};

const db::Wert& wert_an(const db::Zeile& zeile, int stelle, QStringView name) {
    return stelle >= 0 ? zeile.wert(stelle) : zeile.wert(name);
}

}  // namespace

QString Detailbereich::_uhrzeit(const QString& zeitpunkt) { return basis::gespeicherte_uhrzeit_text(zeitpunkt); }

std::vector<Befund> Detailbereich::_befunde() {
    std::vector<Befund> befunde;
    // This runs at every reload of the list, which has just read every source and its fields:
    // taken from the list while the data is unchanged.
    std::shared_ptr<const std::vector<db::Zeile>> quellen = a_.quellen ? a_.quellen() : nullptr;
    if (!quellen) quellen = std::make_shared<const std::vector<db::Zeile>>(db_.alle_artikel());
    const std::vector<db::Zeile>& artikel = *quellen;
    if (artikel.empty()) return befunde;

    // The settings dialog stores whole numbers only; anything else counts as the default.
    const QString schwelle_text =
        basis::trimmen(db_.einstellung(QStringLiteral("pruefschwelle"), QStringLiteral("30")));
    bool gelesen = false;
    const int gelesene_schwelle = schwelle_text.toInt(&gelesen);
    const int schwelle = gelesen ? gelesene_schwelle : 30;

    // Rule 1: open product-identity events, blocking ones first.
    const std::vector<db::Zeile> ereignisse = db_.produkt_ereignisse(QList<qint64>{}, true, HOECHSTENS_EREIGNISSE);
    if (!ereignisse.empty()) {
        const auto kritisch = std::find_if(ereignisse.begin(), ereignisse.end(), [](const db::Zeile& e) {
            return db::als_text(e[u"schwere"]) == QLatin1String("fehler");
        });
        const bool hat_kritisch = kritisch != ereignisse.end();
        const db::Zeile& beispiel = hat_kritisch ? *kritisch : ereignisse.front();
        const qsizetype n = qsizetype(ereignisse.size());
        befunde.push_back({hat_kritisch ? QStringLiteral("fehler") : QStringLiteral("warnung"),
                           hat_kritisch ? t("Produktidentität prüfen") : t("Packungs-/Inhaltsänderung erkannt"),
                           sprache::t_n("{n} Hinweis; Beispiel {nummer}: {details}",
                                        "{n} Hinweise; Beispiel {nummer}: {details}", n,
                                        {{u"nummer", db::als_text(beispiel[u"eigene_nummer"])},
                                         {u"details", db::als_text(beispiel[u"details"])}}),
                           _uhrzeit(db::als_text(beispiel[u"zeitpunkt"]))});
    }

    std::shared_ptr<const Befundgrundlage> grundlage = a_.grundlage ? a_.grundlage() : nullptr;
    // Worked out from other rows than those at hand (never so while the list is the source
    // of both): worked out here.
    if (!grundlage || grundlage->quellen != artikel.size()) {
        std::shared_ptr<const db::Datenbank::Felderkarte> felder = a_.felder ? a_.felder() : nullptr;
        if (!felder) felder = std::make_shared<const db::Datenbank::Felderkarte>(db_.felder_je_quelle());
        grundlage = std::make_shared<const Befundgrundlage>(befundgrundlage(artikel, *felder));
    }

    // Rule 2: the largest price change at or beyond the threshold.
    const auto& aenderungen = grundlage->aenderungen;
    const auto ueber = std::partition_point(aenderungen.begin(), aenderungen.end(), [schwelle](const auto& x) {
        return std::abs(x.prozent) >= schwelle;
    });
    if (ueber != aenderungen.begin()) {
        const db::Zeile& a = artikel[aenderungen.front().stelle];
        QString name = db::als_text(a[u"bezeichnung"]);
        if (name.isEmpty()) name = db::als_text(a[u"eigene_nummer"]);
        QString text = name + QStringLiteral(": ") + basis::prozent_mit_vorzeichen(aenderungen.front().prozent, 1);
        const auto weitere = ueber - aenderungen.begin() - 1;
        if (weitere > 0) text += t(" und {zahl} weitere", {{u"zahl", basis::ganz_anzeige(weitere)}});
        befunde.push_back({QStringLiteral("fehler"), t("Ungewöhnliche Preisänderung"), text,
                           _uhrzeit(db::als_text(a[u"letzte_pruefung"]))});
    }

    // Rule 3: readings older than a day, the oldest named (the first in list order of those
    // equally old to the second).
    const auto& zeiten = grundlage->pruefzeiten;
    const qint64 jetzt_ms = basis::jetzt().toMSecsSinceEpoch();
    const auto alter = [jetzt_ms](const Befundgrundlage::Pruefzeit& z) { return basis::sekunden_zwischen(z.ms, jetzt_ms); };
    const auto juenger = std::partition_point(zeiten.begin(), zeiten.end(), [&](const auto& z) { return alter(z) > TAG_S; });
    if (juenger != zeiten.begin()) {
        const qint64 hoechstes = alter(zeiten.front());
        std::size_t stelle = zeiten.front().stelle;
        for (auto z = zeiten.begin(); z != juenger && alter(*z) == hoechstes; ++z) stelle = std::min(stelle, z->stelle);
        const qint64 luecken = juenger - zeiten.begin();
        const db::Zeile& aelteste = artikel[stelle];
        const QString stunden = basis::ganz_anzeige(hoechstes / 3600);
        const QString domain = db::domain_von(db::als_text(aelteste[u"url"]));
        Befund b{QStringLiteral("warnung"), QString(), QString(), _uhrzeit(db::als_text(aelteste[u"letzte_pruefung"]))};
        if (luecken > 1) {
            b.titel = sprache::t_n("Datenlücke bei {n} Artikel", "Datenlücke bei {n} Artikeln", luecken);
            // {domain} is filled before {zahl}.
            b.text = t("Seit über 24 Std. kein frischer Preis. Älteste: {domain}, vor {zahl} Std.",
                       {{u"domain", domain}, {u"zahl", stunden}});
        } else {
            b.titel = t("Datenlücke bei ") + domain;
            b.text = t("Letzter Preis vor {zahl} Std.", {{u"zahl", stunden}});
        }
        befunde.push_back(b);
    }

    // Rule 4: sources whose fields name no price location.
    if (const qint64 ohne = grundlage->ohne_preisstelle; ohne > 0)
        befunde.push_back({QStringLiteral("warnung"), t("Ohne Preisstelle"),
                           sprache::t_n("Ein Artikel weiß nicht, wo der Preis steht.",
                                        "{n} Artikel wissen nicht, wo der Preis steht.", ohne),
                           QString()});
    return befunde;
}

Befundgrundlage befundgrundlage(const std::vector<db::Zeile>& artikel, const db::Datenbank::Felderkarte& felder) {
    Befundgrundlage g;
    g.quellen = artikel.size();
    Quellstellen st;
    // Every time as seconds since the epoch: the local offset is asked once per day, not once
    // per source.
    basis::Zeitpunktleser zeitpunkte;
    for (std::size_t i = 0; i < artikel.size(); ++i) {
        const db::Zeile& a = artikel[i];
        st.fuer(a);
        if (st.vorher >= 0) {
            const double vorher = db::als_zahl(a.wert(st.vorher)).value_or(0.0);
            const std::optional<double> zuletzt = db::als_zahl(wert_an(a, st.letzter, u"letzter_preis"));
            if (vorher > 0 && zuletzt && *zuletzt != 0) {
                const double prozent = (*zuletzt - vorher) / vorher * 100.0;
                // Not a number meets no threshold, and would upset the order.
                if (!std::isnan(prozent)) g.aenderungen.push_back({i, prozent});
            }
        }
        const QString pruefung = db::als_text(wert_an(a, st.pruefung, u"letzte_pruefung"));
        if (!pruefung.isEmpty())
            if (const std::optional<qint64> zeit = zeitpunkte.ms_seit_epoche(pruefung)) g.pruefzeiten.push_back({i, *zeit});
        const auto eintrag = felder.find(db::als_ganz(wert_an(a, st.id, u"id")).value_or(-1));
        if (eintrag == felder.end() || !db::hat_eingerichtete_nutzfelder(eintrag->second)) ++g.ohne_preisstelle;
    }
    std::stable_sort(g.aenderungen.begin(), g.aenderungen.end(),
                     [](const auto& x, const auto& y) { return std::abs(x.prozent) > std::abs(y.prozent); });
    std::stable_sort(g.pruefzeiten.begin(), g.pruefzeiten.end(), [](const auto& x, const auto& y) { return x.ms < y.ms; });
    return g;
}

QHBoxLayout* Detailbereich::_befundzeile(const Befund& befund) {
    auto* zeile = new QHBoxLayout;
    zeile->setSpacing(9);
    // A severity the palette does not know is drawn in the quiet text colour.
    const QString farbe = farben_.count(befund.schwere) ? theme::farbtext(farben_, befund.schwere)
                                                        : theme::farbtext(farben_, "schrift_leise");

    auto* marke = new QLabel;
    marke->setFixedSize(17, 17);
    marke->setPixmap(symbole::symbol(QStringLiteral("pruefung"), farbe, 17).pixmap(17, 17));
    zeile->addWidget(marke, 0, Qt::AlignTop);

    // Titles and explanations carry article names and event details: plain text.
    auto* spalte = new QVBoxLayout;
    spalte->setSpacing(1);
    auto* titel = new QLabel(befund.titel);
    titel->setTextFormat(Qt::PlainText);
    titel->setStyleSheet(QStringLiteral("color: ") + farbe + QStringLiteral("; font-weight: 600;"));
    titel->setWordWrap(true);
    spalte->addWidget(titel);
    QLabel* text = picker::beschriftung(befund.text, QStringLiteral("hinweis"));
    text->setTextFormat(Qt::PlainText);
    spalte->addWidget(text);
    zeile->addLayout(spalte, 1);

    if (!befund.zeitpunkt.isEmpty()) {
        QLabel* zeit = picker::beschriftung(befund.zeitpunkt, QStringLiteral("hinweis"));
        zeit->setAlignment(Qt::AlignRight | Qt::AlignTop);
        zeile->addWidget(zeit, 0, Qt::AlignTop);
    }
    return zeile;
}

void Detailbereich::pruefungen_anzeigen() {
    layouthilfe::layout_leeren(pruefliste_);
    std::vector<Befund> befunde = _befunde();
    const int warnungen = int(std::count_if(befunde.begin(), befunde.end(),
                                            [](const Befund& b) { return b.schwere != QLatin1String("gut"); }));
    if (befunde.empty())
        befunde.push_back({QStringLiteral("gut"), t("Nichts zu beanstanden"), t("Alle Werte sind aktuell und unauffällig."),
                           QString()});
    for (qsizetype i = 0; i < qsizetype(befunde.size()) && i < HOECHSTENS_BEFUNDE; ++i)
        pruefliste_->addLayout(_befundzeile(befunde[size_t(i)]));
    emit warnungen_gezaehlt(warnungen);
}

}  // namespace detailbereich
