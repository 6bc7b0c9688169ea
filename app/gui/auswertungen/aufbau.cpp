// The rebuild: one fresh gathering of the data, then every chosen tile placed anew, section
// by section, with the alert band before the first section after the key figures.
#include "auswertungen/auswertungen_fenster.h"

#include "auswertungen/raster.h"
#include "sprache/sprache.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <map>

using sprache::t;
using sprache::t_n;

namespace auswertungen {

namespace {

QString abschnitt_titel(int gruppe) {
    switch (gruppe) {
    case 1: return t("Datenerfassung");
    case 2: return t("Markt- und Preisanalyse");
    case 3: return t("Konkrete Fälle");
    default: return QString();
    }
}

QWidget* abschnitt_kopf(const QString& titel, const theme::Palette& farben) {
    auto* kopf = new QWidget;
    kopf->setObjectName(QStringLiteral("abschnitt"));
    auto* zeile = new QHBoxLayout(kopf);
    zeile->setContentsMargins(0, 2, 0, 0);
    zeile->setSpacing(12);
    auto* text = new QLabel(titel, kopf);
    text->setTextFormat(Qt::PlainText);
    text->setStyleSheet(QStringLiteral("color:") + theme::farbtext(farben, "schrift") +
                        QStringLiteral(";font-size:14px;font-weight:750"));
    zeile->addWidget(text);
    auto* linie = new QFrame(kopf);
    linie->setFrameShape(QFrame::HLine);
    const QString rand = theme::farbtext(farben, "rand");
    linie->setStyleSheet(QStringLiteral("color:") + rand + QStringLiteral(";border-top:1px solid ") + rand);
    zeile->addWidget(linie, 1, Qt::AlignVCenter);
    return kopf;
}

}  // namespace

void AuswertungenFenster::_neu_aufbauen() {
    for (auto& [schluessel, knopf] : _preset_knoepfe) knopf->setChecked(schluessel == _preset);

    // A failed gathering throws here, before anything changed: the old tiles and their data
    // stay as they were.
    Dashboarddaten daten = _daten(db, _filter);
    _mp = std::move(daten.mp);
    _ev = std::move(daten.ev);
    _health = std::move(daten.health);

    _leeren();
    // The tiles of this rebuild share one derivation of the action cases; the next rebuild
    // derives afresh (acknowledgements may have changed in between).
    _aufbau_faelle.reset();
    _im_aufbau = true;
    struct Aufbauende {
        AuswertungenFenster& f;
        ~Aufbauende() {
            f._im_aufbau = false;
            f._aufbau_faelle.reset();
        }
    } aufbauende{*this};
    const auto katalog = _katalog();
    std::map<QString, const Kachel*> nach_key;
    for (const auto& [kid, kachel] : katalog) nach_key[kid] = &kachel;
    std::vector<Rasterkachel> gewaehlt;
    for (const QString& kid : _auswahl_lesen()) {
        const auto it = nach_key.find(kid);
        if (it != nach_key.end()) gewaehlt.push_back({kid, it->second->cat, it->second->gewicht});
    }

    const int n = _spaltenzahl();
    _letzte_spalten = n;
    for (int c = 0; c < 12; ++c) raster->setColumnStretch(c, c < n ? 1 : 0);
    for (int r = 0; r < 60; ++r) {
        raster->setRowStretch(r, 0);
        raster->setRowMinimumHeight(r, 0);
    }

    if (gewaehlt.empty()) {
        auto* hinweis = new QLabel(t("Keine Kacheln ausgewählt – oben „Kacheln wählen …“."));
        hinweis->setObjectName(QStringLiteral("keine_kacheln"));
        hinweis->setProperty("rolle", "hinweis");
        hinweis->setAlignment(Qt::AlignCenter);
        raster->addWidget(hinweis, 0, 0, 1, n);
        return;
    }

    int r = 0;
    std::optional<int> voriger_abschnitt;
    bool alert_eingefuegt = false;
    for (const Rasterreihe& reihe : anordnen(gewaehlt, n)) {
        const int g = reihe.gruppe;
        if (g > 0 && !alert_eingefuegt) {
            if (QWidget* band = _alertband()) raster->addWidget(band, r++, 0, 1, n);
            alert_eingefuegt = true;
        }
        if (g > 0 && voriger_abschnitt != g) {
            const QString titel_text = abschnitt_titel(g);
            if (!titel_text.isEmpty()) raster->addWidget(abschnitt_kopf(titel_text, *farben), r++, 0, 1, n);
        }
        voriger_abschnitt = g;
        int hoehe = gruppen_hoehe(g);
        for (const Rasterplatz& platz : reihe.kacheln) {
            const Kachel& k = *nach_key.at(platz.kid);
            auto [karte, noetig] = _karte(k.titel, k.cat, k.minh, k.bauer, platz.kid);
            raster->addWidget(karte, r, platz.spalte, 1, platz.breite);
            hoehe = std::max(hoehe, noetig);
        }
        raster->setRowMinimumHeight(r, hoehe);
        raster->setRowStretch(r, 0);
        ++r;
    }
    raster->setRowStretch(r, 1);
}

QWidget* AuswertungenFenster::_alertband() {
    const qint64 fehler = _health.fehler;
    qint64 kritisch = 0;
    for (const db::MarktpositionZeile& z : _mp.details)
        if (std::abs(z.abstand_prozent.value_or(0.0)) >= 20.0) ++kritisch;
    if (fehler == 0 && kritisch == 0) return nullptr;

    const QString akzent = theme::farbtext(*farben, kritisch > 0 ? "fehler" : "warnung");
    auto* rahmen = new QFrame;
    rahmen->setObjectName(QStringLiteral("alertband"));
    rahmen->setProperty("rolle", "karte");
    rahmen->setStyleSheet(QStringLiteral("QFrame[rolle=\"karte\"]{border-left:4px solid ") + akzent +
                          QStringLiteral(";}"));
    auto* lay = new QHBoxLayout(rahmen);
    lay->setContentsMargins(14, 9, 14, 9);
    const QString stufe = kritisch > 0 ? t("Kritisch") : t("Prüfen");
    QStringList teile;
    if (kritisch > 0)
        teile << t_n("{n} Produkt weicht mehr als 20 % von der Marktmitte ab.",
                     "{n} Produkte weichen mehr als 20 % von der Marktmitte ab.", kritisch);
    if (fehler > 0)
        teile << t_n("{n} Abfrage war im Zeitraum nicht erfolgreich.", "{n} Abfragen waren im Zeitraum nicht erfolgreich.",
                     fehler);
    auto* badge = new QLabel(stufe.toUpper(), rahmen);
    badge->setObjectName(QStringLiteral("alertband_stufe"));
    badge->setTextFormat(Qt::PlainText);
    badge->setStyleSheet(QStringLiteral("color:") + akzent + QStringLiteral(";font-weight:800;font-size:9pt"));
    auto* text = new QLabel(teile.join(QStringLiteral("  ")), rahmen);
    text->setObjectName(QStringLiteral("alertband_text"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    lay->addWidget(badge);
    lay->addWidget(text, 1);
    return rahmen;
}

}  // namespace auswertungen
