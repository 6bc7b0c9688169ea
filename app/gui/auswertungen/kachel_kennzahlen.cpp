// The key-figure tiles: monitored articles, retailers with attempts, data coverage, the last
// attempt, price changes and conspicuities, each a big figure over its sub-line.

#include "auswertungen/auswertungen_fenster.h"

#include "auswertungen/kacheln_kennzahlen.h"
#include "auswertungen/kpiinhalt.h"
#include "auswertungen/zahltexte.h"
#include "basis/anzeige.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QLabel>

#include <algorithm>

namespace auswertungen {

using sprache::t;
using sprache::t_n;

namespace {

// First line, a line break and the delta in its tone's colour: only the program's own texts
// and numbers, so the rich text holds no outside text.
QString mit_delta(const QString& erste, const Delta& delta, const theme::Palette& farben) {
    return erste.toHtmlEscaped() + QStringLiteral("<br>") + _delta_html(delta.text, delta.ton, farben);
}

QString prozent_format(double wert) { return basis::prozent_anzeige(wert, 1); }

// Keeps the figure "vor 5 Min." true while the window stays open: it is read anew whenever
// the age of the reading passes a full minute. Bound to the figure, so a rebuilt tile drops
// the old figure's timer with it.
void alter_nachfuehren(KpiInhalt* inhalt, const QString& zeittext) {
    const auto zeit = basis::iso_lesen(basis::trimmen(zeittext));
    if (!zeit || !zeit->isValid() || zeit->timeSpec() != Qt::LocalTime) return;
    const qint64 alter_ms = zeit->msecsTo(basis::jetzt());
    // A reading stamped ahead of the clock shows 0 minutes until its time has come.
    const qint64 bis_minute = alter_ms < 0 ? -alter_ms + 60000 : 60000 - alter_ms % 60000;
    const int warten = static_cast<int>(std::min<qint64>(bis_minute, 60000));
    basis::einmal(warten, inhalt, [inhalt, zeittext] {
        inhalt->_ziel = relativ(zeittext);
        inhalt->gross->setText(inhalt->_ziel.toString());
        alter_nachfuehren(inhalt, zeittext);
    });
}

}  // namespace

QWidget* AuswertungenFenster::_b_artikel() {
    return new KpiInhalt(QVariant::fromValue<qint64>(_artikel_gruppen), t("Artikel überwacht"), {}, QString(), farben);
}

QWidget* AuswertungenFenster::_b_quellen() {
    const qint64 n = anzahl_problemquellen(_health);
    const QString wert = basis::ganz_anzeige(qint64(_health.shops.size())) + QStringLiteral(" / ") +
                         basis::ganz_anzeige(_haendler);
    // With nothing checked the figure reads "0 / N" and no success is claimed; the last-check
    // tile beside it says that no query ran in the period.
    const QString text = n > 0                 ? sprache::t_n("{n} Quelle unter 95 % Erfolgsquote", "{n} Quellen unter 95 % Erfolgsquote", n)
                         : _health.shops.empty() ? t("Noch keine Quelle geprüft")
                                                 : t("Alle geprüften Quellen erfolgreich");
    return new KpiInhalt(wert, text.toHtmlEscaped(), {}, n > 0 ? theme::farbtext(*farben, "warnung") : QString(), farben);
}

QWidget* AuswertungenFenster::_b_abdeckung() {
    // Without sources the figure and the comparison take 0 %; a previous period without
    // sources has no coverage to compare with.
    const double quote = abdeckungsquote(_health).value_or(0.0);
    const qint64 ohne = _health.ohne_pruefung;
    const QString erste = sprache::t_n("{n} Produktquelle ohne Abfrageversuch", "{n} Produktquellen ohne Abfrageversuch", ohne);
    const Delta delta = _raten_delta(quote, abdeckungsquote(_health._vorperiode));
    return new KpiInhalt(quote, mit_delta(erste, delta, *farben), prozent_format,
                         ohne != 0 ? theme::farbtext(*farben, "warnung") : QString(), farben);
}

QWidget* AuswertungenFenster::_b_letzter() {
    const auto quote = _health.quote;
    const QString erste = quote ? t("{n} % erfolgreich", {{u"n", _zahl(*quote, 1)}}) : t("Noch keine Abfrage im Zeitraum");
    const Delta delta = _raten_delta(quote, _health._vorperiode.quote);
    auto* inhalt = new KpiInhalt(_relativ(_health.letzte), mit_delta(erste, delta, *farben), {},
                                 quote && *quote < 95.0 ? theme::farbtext(*farben, "warnung") : QString(), farben);
    alter_nachfuehren(inhalt, _health.letzte);
    return inhalt;
}

QWidget* AuswertungenFenster::_b_bewegungen_kpi() {
    const auto jetzt = static_cast<double>(_ev.size());
    const Delta delta = _anzahl_delta(jetzt, static_cast<double>(_health._preisereignisse_vorperiode));
    return new KpiInhalt(QVariant::fromValue<qint64>(static_cast<qint64>(_ev.size())),
                         mit_delta(t("im Zeitraum"), delta, *farben), {}, QString(), farben);
}

QString AuswertungenFenster::_relativ(const QString& zeittext) { return relativ(zeittext); }

QWidget* AuswertungenFenster::_b_auffaellig() {
    const Auffaelligkeiten a = auffaelligkeiten(_mp.details, _ev);
    const qsizetype n = a.gesamt();
    const QString text = t_n("{n} Marktposition", "{n} Marktpositionen", a.markt.size()) + QStringLiteral(" · ") +
                         t_n("{n} Preisbewegung", "{n} Preisbewegungen", a.preis.size());
    return new KpiInhalt(QVariant::fromValue<qint64>(n), text.toHtmlEscaped(), {},
                         n > 0 ? theme::farbtext(*farben, "fehler") : QString(), farben);
}

}  // namespace auswertungen
