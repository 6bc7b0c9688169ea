// Reading the shop's market list in the temporary profile, and what its answer decides. The
// reader runs on its own in the program's script world and leaves its answer there, where
// page code can neither read nor forge it; the dialog polls for it.
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "browser/stempel.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "sprache/sprache.h"
#include "webjs/marktwechsel.h"

#include <QPointer>
#include <QSet>
#include <QWebEnginePage>

#include <cmath>

namespace marktpruefung {

using sprache::t;

namespace {

// The name the failure list gives the automatic market list, in the interface language.
QString liste_name() { return t("Automatische Marktliste"); }
const QString LESEN = QStringLiteral("auto_liste_lesen");
constexpr int POLL_MS = 250;
constexpr int LETZTER_VERSUCH = 80;
// A shop's list is the work list of the whole pass: bounded, whatever the page offers, but
// far above the several thousand markets of a real chain (webjs::MAX_MARKTLISTE).
constexpr qsizetype MAX_MAERKTE = webjs::MAX_MARKTLISTE;
constexpr qsizetype MAX_NAME = 200;
constexpr qsizetype MAX_GRUND = 300;
constexpr qsizetype MAX_ZUSTAND = 40;

// Token, this very page, the load generation and the reading phase.

const basis::Json* feld(const basis::Json& satz, const char* name) {
    if (!satz.is_object()) return nullptr;
    const auto it = satz.find(name);
    return it == satz.end() ? nullptr : &*it;
}

QString text_feld(const basis::Json& satz, const char* name, qsizetype hoechstens) {
    const basis::Json* wert = feld(satz, name);
    if (!wert || !wert->is_string()) return {};
    return basis::anfang_codepunkte(basis::trimmen(QString::fromStdString(wert->get<std::string>())), hoechstens);
}

// A whole, finite, non-negative number of the answer.
std::optional<qint64> ganz_feld(const basis::Json& satz, const char* name) {
    const basis::Json* wert = feld(satz, name);
    if (!wert || !wert->is_number()) return std::nullopt;
    const double zahl = wert->get<double>();
    if (!std::isfinite(zahl) || zahl < 0 || zahl > 1e12 || std::floor(zahl) != zahl) return std::nullopt;
    return qint64(zahl);
}

struct Marktliste {
    QStringList namen;
    // The page offered more than the list holds, or the reader could not reach its end.
    bool abgeschnitten = false;
};

// The answer's entries as market names: blanks collapsed, empty and repeated names left out,
// in the order first seen; only texts count.
Marktliste maerkte_aus(const basis::Json& ergebnis) {
    Marktliste liste;
    const basis::Json* schnitt = feld(ergebnis, "abgeschnitten");
    liste.abgeschnitten = schnitt && schnitt->is_boolean() && schnitt->get<bool>();
    const basis::Json* maerkte = feld(ergebnis, "maerkte");
    if (!maerkte || !maerkte->is_array()) return liste;
    QSet<QString> gesehen;
    for (const basis::Json& eintrag : *maerkte) {
        if (!eintrag.is_string()) continue;
        const QString name = basis::anfang_codepunkte(
            basis::woerter_teilen(QString::fromStdString(eintrag.get<std::string>())).join(u' '), MAX_NAME);
        if (name.isEmpty() || gesehen.contains(name)) continue;
        if (liste.namen.size() >= MAX_MAERKTE) {
            liste.abgeschnitten = true;
            break;
        }
        gesehen.insert(name);
        liste.namen.append(name);
    }
    return liste;
}

// Why no market was found, with what the reader saw of the page.
QString grund_aus(const basis::Json& ergebnis) {
    const QString eigener = text_feld(ergebnis, "grund", MAX_GRUND);
    QString grund = eigener.isEmpty() ? t("Keine aufzählbare Marktliste gefunden") : t(eigener);
    if (const std::optional<qint64> ist = ganz_feld(ergebnis, "gelernteSchritte"))
        grund += t(" · Gelernte Schritte ausgeführt: {ist} von {alle}",
                   {{u"ist", basis::ganz_anzeige(*ist)},
                    {u"alle", basis::ganz_anzeige(ganz_feld(ergebnis, "praefixSchritte").value_or(0))}});
    const basis::Json* diagnose = feld(ergebnis, "diagnose");
    if (diagnose && diagnose->is_object() && !diagnose->empty()) {
        const auto zustand = [&](const char* name) {
            const QString wert = text_feld(*diagnose, name, MAX_ZUSTAND);
            return wert.isEmpty() ? t("unbekannt") : wert;
        };
        grund += t(" · Diagnose: Seite {bereit}/{sichtbarkeit}, Marktschalter {schalter}, Auswahlfelder {felder}",
                   {{u"bereit", zustand("bereit")},
                    {u"sichtbarkeit", zustand("sichtbarkeit")},
                    {u"schalter", basis::ganz_anzeige(ganz_feld(*diagnose, "marktschalter").value_or(0))},
                    {u"felder", basis::ganz_anzeige(ganz_feld(*diagnose, "auswahlfelder").value_or(0))}});
    }
    return grund;
}

}  // namespace

void Marktpruefung::_marktcheck_marktliste_auslesen(int token, QWebEnginePage* seite) {
    if (!_marktcheck || _marktcheck->token != token) return;
    if (!seite || _marktcheck->seite != seite) return;
    if (_marktcheck->phase != QStringLiteral("auto_liste_warten")) return;
    Marktlauf& lauf = *_marktcheck;
    lauf.phase = LESEN;
    const int kennung = lauf.auto_kennung;
    // Started without waiting: the reader answers at once and works on in the page.
    browser::skript_gestempelt(seite, this, _lesestempel, _lesestempel.neu(), webjs::marktliste_js(lauf.schritte()), {},
                               "Marktpruefung.marktliste_start");
    QPointer<QWebEnginePage> page(seite);
    basis::einmal(POLL_MS, this,
                  basis::geschuetzt_ohne_argumente("Marktpruefung.marktliste_poll", [this, token, page, kennung] {
                      _marktcheck_marktliste_poll(token, page, kennung, 0);
                  }));
}

void Marktpruefung::_marktcheck_marktliste_poll(int token, QWebEnginePage* seite, int kennung, int versuch) {
    if (!listenschritt_gilt(_marktcheck, token, seite, kennung, {LESEN})) return;
    QPointer<QWebEnginePage> page(seite);
    browser::skript_gestempelt(
        seite, this, _lesestempel, _lesestempel.neu(), webjs::marktliste_ergebnis_js(),
        [this, token, page, kennung, versuch](const QVariant& antwort) {
            _marktcheck_marktliste_poll_ergebnis(token, page, kennung, versuch, antwort);
        },
        "Marktpruefung.marktliste_poll_ergebnis");
}

void Marktpruefung::_marktcheck_marktliste_poll_ergebnis(int token, QWebEnginePage* seite, int kennung, int versuch,
                                                         const QVariant& ergebnis) {
    // Checked before use: a page answer that is no object (also "null" while the reader
    // works) is no result.
    const std::optional<basis::Json> satz = webjs::marktliste_ergebnis_lesen(ergebnis);
    if (!listenschritt_gilt(_marktcheck, token, seite, kennung, {LESEN})) return;
    if (satz) {
        _marktcheck_marktliste_ergebnis(token, seite, *satz);
        return;
    }
    // After the last attempt the list page's time-out ends the pass.
    if (versuch >= LETZTER_VERSUCH) return;
    QPointer<QWebEnginePage> page(seite);
    basis::einmal(POLL_MS, this,
                  basis::geschuetzt_ohne_argumente("Marktpruefung.marktliste_poll",
                                                   [this, token, page, kennung, versuch] {
                                                       _marktcheck_marktliste_poll(token, page, kennung, versuch + 1);
                                                   }));
}

void Marktpruefung::_marktcheck_marktliste_ergebnis(int token, QWebEnginePage* seite, const basis::Json& ergebnis) {
    if (!_marktcheck || _marktcheck->token != token) return;
    if (!seite || _marktcheck->seite != seite) return;
    if (_marktcheck->phase != LESEN) return;
    Marktlauf& lauf = *_marktcheck;
    const Marktliste gelesen = maerkte_aus(ergebnis);
    const QStringList& maerkte = gelesen.namen;
    if (maerkte.isEmpty()) {
        lauf.fehler.append({liste_name(), grund_aus(ergebnis)});
        _marktcheck_beenden(false);
        return;
    }
    lauf.auto_maerkte = maerkte;
    lauf.auto_index = 0;
    lauf.phase = QStringLiteral("auto_zwischen");
    const int gespeichert = int(lauf.profile.size());
    if (lauf.dialog) {
        lauf.dialog->setMaximum(gespeichert + int(maerkte.size()));
        // The saved-profile pass counts as done.
        lauf.dialog->setValue(gespeichert);
    }
    QString meldung = sprache::t_n("{n} Markt erkannt. Er wird jetzt nur für diesen Artikel geprüft …",
                                   "{n} Märkte erkannt. Sie werden jetzt nacheinander nur für diesen Artikel geprüft …",
                                   int(maerkte.size()));
    // A cut list is named: the markets after the cut are not checked.
    if (gelesen.abgeschnitten)
        meldung += u' ' + sprache::t_n("Die Marktliste der Seite wurde nach {n} Markt abgeschnitten.",
                                       "Die Marktliste der Seite wurde nach {n} Märkten abgeschnitten.",
                                       int(maerkte.size()));
    _melden(meldung, gelesen.abgeschnitten ? QStringLiteral("warnung") : QStringLiteral("neutral"));
    _marktcheck_auto_markt_naechster(token);
}

}  // namespace marktpruefung
