// The rebuild: a fresh gathering on worker threads, every chosen tile's card in its loading
// state, each filled when the parts it reads are in, placed section by section with the alert
// band before the first section after the key figures once market and history are in.
#include "auswertungen/auswertungen_fenster.h"

#include "auswertungen/raster.h"
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <bit>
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
    _laden_abbrechen();
    ++_ladung;
    _teile_da = 0;
    _teile_erwartet = _teile_gewuenscht();
    _ladefehler_text.clear();
    _aufbau_faelle.reset();
    if (roll) _scroll_halten = roll->verticalScrollBar()->value();
    _berichtknoepfe_stellen();
    _kacheln_legen();
    _laden_starten();
}

unsigned AuswertungenFenster::_teile_gewuenscht() {
    // The alert band reads market and history whatever the tiles, the report the price index
    // as well: a preset without the index tile would otherwise report the last one read.
    unsigned teile = teil::markt | teil::verlauf | teil::index;
    const QStringList gewaehlt = _auswahl_lesen();
    for (const auto& [kid, kachel] : _katalog())
        if (gewaehlt.contains(kid)) teile |= kachel.braucht;
    return teile;
}

void AuswertungenFenster::_laden_starten() {
    Sammelauftrag auftrag;
    auftrag.filter = _filter;
    auftrag.jetzt = basis::jetzt();
    auftrag.teile = _teile_erwartet;
    if (auftrag.teile & teil::faelle) auftrag.faelle = _fallvorgaben();
    const quint64 ladung = _ladung;
    try {
        if (!nebenher_lesbar(db)) {
            // What the window's connection holds uncommitted no other connection sees: read
            // here, at once.
            der_reihe_nach_sammeln(db, auftrag, [this, ladung](std::shared_ptr<const Sammelteil> teil) {
                _teil_uebernehmen(ladung, *teil);
            });
            return;
        }
        // The callbacks run on the workers and only post to this thread; none runs after the
        // gathering was cancelled, which the destructor does before anything else goes.
        _sammlung = std::make_unique<Sammlung>(
            db.pfad, auftrag,
            [this, ladung](std::shared_ptr<const Sammelteil> teil) { emit _teil_gesammelt(ladung, std::move(teil)); },
            [this, ladung](std::exception_ptr fehler) {
                QString text;
                try {
                    std::rethrow_exception(fehler);
                } catch (const std::exception& e) {
                    text = basis::fehlertext(e);
                } catch (...) {
                    text = t("Unbekannter Fehler.");
                }
                emit _sammeln_fehlgeschlagen(ladung, text);
            });
    } catch (const std::exception& e) {
        _ladefehler(ladung, basis::fehlertext(e));
        return;
    }
    _ladestand_zeigen();
}

void AuswertungenFenster::_laden_abbrechen() {
    std::erase_if(_abgebrochen, [](const std::unique_ptr<Sammlung>& s) { return s->beendet(); });
    if (!_sammlung) return;
    _sammlung->abbrechen();
    _abgebrochen.push_back(std::move(_sammlung));
}

bool AuswertungenFenster::laedt() const { return _sammlung != nullptr; }

void AuswertungenFenster::_teil_uebernehmen(quint64 ladung, const Sammelteil& teil_) {
    if (ladung != _ladung || !_ladefehler_text.isEmpty()) return;
    switch (teil_.teil) {
    case teil::markt:
        _mp = teil_.daten.mp;
        _artikel_gruppen = teil_.daten.artikel_gruppen;
        _haendler = teil_.daten.haendler;
        break;
    case teil::verlauf:
        _ev = teil_.daten.ev;
        _health = teil_.daten.health;
        break;
    case teil::index: _index = teil_.daten.index; break;
    case teil::faelle:
        // A map changed since the gathering read it (an acknowledgement, a derivation here):
        // the cases are derived again from what is stored now.
        if (db.einstellung(ENTSTEHUNGEN_SCHLUESSEL, QStringLiteral("{}")) == teil_.entstehungen_text &&
            db.einstellung(QUITTIERUNGEN_SCHLUESSEL, QStringLiteral("{}")) == teil_.quittierungen_text)
            _aufbau_faelle = _faelle_uebernehmen(teil_.faelle);
        else
            _aufbau_faelle = _handlungsfaelle();
        break;
    default: return;
    }
    _teile_da |= teil_.teil;
    _berichtknoepfe_stellen();
    _kacheln_fuellen();
    _anordnen();
    if (_scroll_halten) _scroll_wiederherstellen(*_scroll_halten);
    if ((_teile_da & _teile_erwartet) == _teile_erwartet) {
        _scroll_halten.reset();
        _laden_abbrechen();
        _ladestand_zeigen();
        emit ladung_beendet();
    } else {
        _ladestand_zeigen();
    }
}

void AuswertungenFenster::_ladefehler(quint64 ladung, const QString& meldung) {
    if (ladung != _ladung) return;
    _scroll_halten.reset();
    _laden_abbrechen();
    _ladefehler_text = t("Die Auswertung konnte nicht geladen werden: {fehler}", {{u"fehler", meldung}});
    _kacheln_fuellen();
    _anordnen();
    _ladestand_zeigen();
    emit ladung_beendet();
}

void AuswertungenFenster::_ladestand_zeigen() {
    if (!ladestand) return;
    if (!_ladefehler_text.isEmpty()) {
        ladestand->setText(_ladefehler_text);
        ladestand->setStyleSheet(QStringLiteral("color:") + theme::farbtext(*farben, "fehler") +
                                 QStringLiteral(";font-weight:600"));
        ladestand->show();
        return;
    }
    if (!laedt()) {
        ladestand->hide();
        return;
    }
    ladestand->setText(t("Auswertung wird geladen … {n} von {m} Teilen",
                         {{u"n", basis::ganz_anzeige(std::popcount(_teile_da & _teile_erwartet))},
                          {u"m", basis::ganz_anzeige(std::popcount(_teile_erwartet))}}));
    ladestand->setStyleSheet(QString());
    ladestand->show();
}

void AuswertungenFenster::_kacheln_legen() {
    _leeren();
    _plaetze.clear();
    _zwischen.clear();
    _katalog_stand = _katalog();
    for (const QString& kid : _auswahl_lesen()) {
        for (const auto& [schluessel, kachel] : _katalog_stand) {
            if (schluessel != kid) continue;
            Kartenplatz platz = _karte_rahmen(kachel.titel, kachel.cat, kachel.minh, kid);
            platz.kachel = &kachel;
            _plaetze.push_back(std::move(platz));
            break;
        }
    }
    _kacheln_fuellen();
    _anordnen();
}

void AuswertungenFenster::_kacheln_fuellen() {
    const QString nicht_geladen = QStringLiteral("kachel_nicht_geladen");
    for (Kartenplatz& platz : _plaetze) {
        if (platz.gefuellt) continue;
        if ((platz.kachel->braucht & _teile_da) == platz.kachel->braucht)
            _karte_fuellen(platz, platz.kachel->bauer, platz.kachel->minh);
        else if (!_ladefehler_text.isEmpty() && platz.inhalt->objectName() != nicht_geladen)
            _karte_hinweis(platz, nicht_geladen, t("Keine Daten – siehe die Meldung oben."), platz.kachel->minh);
    }
}

void AuswertungenFenster::_anordnen() {
    // The cards stay; headers and band are made anew.
    while (raster->count() > 0) delete raster->takeAt(0);
    for (QWidget* w : _zwischen) {
        w->hide();
        w->deleteLater();
    }
    _zwischen.clear();

    const int n = _spaltenzahl();
    _letzte_spalten = n;
    for (int c = 0; c < 12; ++c) raster->setColumnStretch(c, c < n ? 1 : 0);
    for (int r = 0; r < 60; ++r) {
        raster->setRowStretch(r, 0);
        raster->setRowMinimumHeight(r, 0);
    }

    if (_plaetze.empty()) {
        auto* hinweis = new QLabel(t("Keine Kacheln ausgewählt – oben „Kacheln wählen …“."));
        hinweis->setObjectName(QStringLiteral("keine_kacheln"));
        hinweis->setProperty("rolle", "hinweis");
        hinweis->setAlignment(Qt::AlignCenter);
        raster->addWidget(hinweis, 0, 0, 1, n);
        _zwischen.push_back(hinweis);
        return;
    }

    std::vector<Rasterkachel> gewaehlt;
    std::map<QString, const Kartenplatz*> nach_key;
    for (const Kartenplatz& platz : _plaetze) {
        gewaehlt.push_back({platz.kid, platz.kachel->cat, platz.kachel->gewicht});
        nach_key[platz.kid] = &platz;
    }
    // The band needs market and history; until both are in, its row is not there.
    const unsigned band_teile = teil::markt | teil::verlauf;
    const bool band_bereit = (_teile_da & band_teile) == band_teile;
    const auto hinzu = [&](QWidget* w, int reihe) {
        raster->addWidget(w, reihe, 0, 1, n);
        _zwischen.push_back(w);
    };

    int r = 0;
    std::optional<int> voriger_abschnitt;
    bool alert_eingefuegt = false;
    for (const Rasterreihe& reihe : anordnen(gewaehlt, n)) {
        const int g = reihe.gruppe;
        if (g > 0 && !alert_eingefuegt) {
            if (band_bereit)
                if (QWidget* band = _alertband()) hinzu(band, r++);
            alert_eingefuegt = true;
        }
        if (g > 0 && voriger_abschnitt != g) {
            const QString titel_text = abschnitt_titel(g);
            if (!titel_text.isEmpty()) hinzu(abschnitt_kopf(titel_text, *farben), r++);
        }
        voriger_abschnitt = g;
        int hoehe = gruppen_hoehe(g);
        for (const Rasterplatz& platz : reihe.kacheln) {
            const Kartenplatz& karte = *nach_key.at(platz.kid);
            raster->addWidget(karte.karte, r, platz.spalte, 1, platz.breite);
            hoehe = std::max(hoehe, karte.noetig);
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
