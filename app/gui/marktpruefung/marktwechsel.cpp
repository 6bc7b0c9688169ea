// Switching the temporary profile's page to the next market of the list: the article page
// loaded again, the learned market switch replayed there for the market, its answer polled.
// A replay that worked hands the page to the reload and confirmation (bestaetigung.cpp);
// one that failed ends the market (listenpass.cpp). The final choice of a list market runs
// through the same replay steps.
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "sprache/sprache.h"
#include "webjs/marktwechsel.h"
#include "webjs/produktdaten.h"

#include <QPointer>
#include <QWebEnginePage>

#include <algorithm>

namespace marktpruefung {

using sprache::t;

namespace {

constexpr int POLL_MS = 250;
// Attempts 0 to 80: the market's load time-out ends a replay that never answers.
constexpr int LETZTER_VERSUCH = 80;
constexpr int NEU_LADEN_NACH_ERFOLG_MS = 900;


}  // namespace

void Marktpruefung::_marktcheck_auto_markt_naechster(int token) {
    if (!_marktcheck || _marktcheck->token != token || _marktcheck->vorzeitig_beendet) return;
    Marktlauf& lauf = *_marktcheck;
    // A stored continuation may carry any number; below 0 starts at the first market.
    const int index = std::max(0, lauf.auto_index);
    const int anzahl = int(lauf.auto_maerkte.size());
    if (index >= anzahl) {
        _marktcheck_beenden(false);
        return;
    }
    lauf.auto_index = index + 1;
    lauf.auto_ziel = lauf.auto_maerkte.at(index);
    lauf.auto_modus = false;
    lauf.bestes = basis::Json::object();
    lauf.fester_preis.clear();
    lauf.preisnachweis.clear();
    lauf.auto_artikel_neu_geladen = false;
    lauf.preis_kandidat.reset();
    lauf.artikelpreis.clear();
    lauf.auto_bestaetigungsversuch = 0;
    lauf.phase = QStringLiteral("auto_laden");
    lauf.auto_kennung += 1;
    const int kennung = lauf.auto_kennung;

    const QString aktuell = basis::ganz_anzeige(index + 1);
    const QString alle = basis::ganz_anzeige(anzahl);
    const int profile = int(lauf.profile.size());
    if (lauf.dialog)
        lauf.dialog->setLabelText(
            t("Markt {aktuell} von {alle} wird temporär geprüft …", {{u"aktuell", aktuell}, {u"alle", alle}}) +
            u'\n' + _zeittext(profile + index, profile + anzahl));
    _melden(t("Prüfe automatisch Markt {aktuell} von {alle} …", {{u"aktuell", aktuell}, {u"alle", alle}}));

    if (!lauf.seite) {
        _marktcheck_beenden(false);
        return;
    }
    QPointer<QWebEnginePage> page(lauf.seite);
    _marktcheck_geschuetzt_laden(token, lauf.seite, lauf.adresse, [this, token, page, kennung] {
        _marktcheck_auto_timeout(token, page, kennung);
    });
}

void Marktpruefung::_marktcheck_auto_markt_waehlen(int token, QWebEnginePage* seite, int kennung) {
    if (!listenschritt_gilt(_marktcheck, token, seite, kennung, {u"auto_wiedergabe"})) return;
    // The replay works on its own and leaves its answer in its world's global; the page
    // can neither read nor plant it there.
    seite->runJavaScript(webjs::wiedergabe_js(_marktcheck->schritte(), _marktcheck->auto_ziel),
                         webjs::DATEN_WELT);
    QPointer<QWebEnginePage> page(seite);
    basis::einmal(POLL_MS, this,
                  basis::geschuetzt_ohne_argumente("Marktpruefung.wiedergabe_poll", [this, token, page, kennung] {
                      _marktcheck_auto_wiedergabe_poll(token, page, kennung, 0);
                  }));
}

void Marktpruefung::_marktcheck_auto_wiedergabe_poll(int token, QWebEnginePage* seite, int kennung, int versuch) {
    if (!listenschritt_gilt(_marktcheck, token, seite, kennung, {u"auto_wiedergabe"})) return;
    QPointer<QWebEnginePage> page(seite);
    browser::skript_gestempelt(
        seite, this, _lesestempel, _lesestempel.neu(), webjs::wiedergabe_ergebnis_js(),
        [this, token, page, kennung, versuch](const QVariant& antwort) {
            _marktcheck_auto_wiedergabe_poll_ergebnis(token, page, kennung, versuch, antwort);
        },
        "Marktpruefung.wiedergabe_poll_ergebnis");
}

void Marktpruefung::_marktcheck_auto_wiedergabe_poll_ergebnis(int token, QWebEnginePage* seite, int kennung,
                                                             int versuch, const QVariant& ergebnis) {
    // Anything but a JSON object (the null of a running replay, broken text) is no answer yet.
    const std::optional<basis::Json> satz = webjs::wiedergabe_ergebnis_lesen(ergebnis);
    if (!listenschritt_gilt(_marktcheck, token, seite, kennung, {u"auto_wiedergabe"})) return;
    if (satz) {
        _marktcheck_auto_wiedergabe_ergebnis(token, seite, kennung, *satz);
        return;
    }
    if (versuch >= LETZTER_VERSUCH) return;
    QPointer<QWebEnginePage> page(seite);
    basis::einmal(POLL_MS, this,
                  basis::geschuetzt_ohne_argumente("Marktpruefung.wiedergabe_poll", [this, token, page, kennung, versuch] {
                      _marktcheck_auto_wiedergabe_poll(token, page, kennung, versuch + 1);
                  }));
}

void Marktpruefung::_marktcheck_auto_wiedergabe_ergebnis(int token, QWebEnginePage* seite, int kennung,
                                                        const basis::Json& ergebnis) {
    if (!listenschritt_gilt(_marktcheck, token, seite, kennung, {u"auto_wiedergabe"})) return;
    const auto ok = ergebnis.is_object() ? ergebnis.find("ok") : ergebnis.end();
    if (ergebnis.is_object() && ok != ergebnis.end() && ok->is_boolean() && ok->get<bool>()) {
        _marktcheck->phase = QStringLiteral("auto_markt_gesetzt");
        QPointer<QWebEnginePage> page(seite);
        basis::einmal(NEU_LADEN_NACH_ERFOLG_MS, this,
                      basis::geschuetzt_ohne_argumente("Marktpruefung.artikel_neu_laden", [this, token, page, kennung] {
                          _marktcheck_auto_artikel_neu_laden(token, page, kennung);
                      }));
        return;
    }
    QString grund = ergebnis.is_object() ? basis::json_feld_text(ergebnis, "grund") : QString();
    if (basis::trimmen(grund).isEmpty()) grund = t("Gelernte Marktauswahl nicht ausführbar");
    _marktcheck_auto_markt_fehler(token, grund);
}

}  // namespace marktpruefung
