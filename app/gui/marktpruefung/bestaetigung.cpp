// Reloading the article page in the switched market and confirming the market there: the
// product address loaded once more (once per market, whichever of the replay's success and
// a shop-made navigation asks first), then the page checked for the market's name up to
// three times. Only a confirmed market is read for its price; the others end as failures.
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "sprache/sprache.h"
#include "webjs/marktwechsel.h"

#include <QPointer>
#include <QWebEnginePage>

#include <algorithm>

namespace marktpruefung {

using sprache::t;

namespace {

constexpr int VERSUCHE = 3;
constexpr int MARKTTEXT_ZEICHEN = 120;


}  // namespace

void Marktpruefung::_marktcheck_auto_artikel_neu_laden(int token, QWebEnginePage* seite, int kennung) {
    if (!listenschritt_gilt(_marktcheck, token, seite, kennung, {u"auto_wiedergabe", u"auto_markt_gesetzt"})) return;
    Marktlauf& lauf = *_marktcheck;
    if (lauf.auto_artikel_neu_geladen) return;
    lauf.auto_artikel_neu_geladen = true;
    // The reload's own generation: polls, answers and the time-out of the switch load end here.
    lauf.auto_kennung = kennung + 1;
    const int neu = lauf.auto_kennung;
    lauf.phase = QStringLiteral("auto_artikel_laden");
    const QString markt = lauf.auto_ziel;
    if (lauf.dialog)
        lauf.dialog->setLabelText(
            t("Markt {markt} wurde gewählt. Die ursprüngliche Produktseite wird erneut geladen …", {{u"markt", markt}}));
    _melden(t("Markt {markt} gewählt – Produktseite wird erneut geladen …", {{u"markt", markt}}));
    QPointer<QWebEnginePage> page(seite);
    _marktcheck_geschuetzt_laden(token, seite, lauf.adresse,
                                 [this, token, page, neu] { _marktcheck_auto_timeout(token, page, neu); });
}

void Marktpruefung::_marktcheck_auto_preis_starten(int token, QWebEnginePage* seite, int kennung) {
    if (!listenschritt_gilt(_marktcheck, token, seite, kennung, {u"auto_artikel_warten"})) return;
    _marktcheck->phase = QStringLiteral("auto_markt_pruefen");
    _marktcheck->auto_bestaetigungsversuch = 0;
    _marktcheck_auto_pruefung_laufen(token, seite, kennung);
}

void Marktpruefung::_marktcheck_auto_pruefung_laufen(int token, QWebEnginePage* seite, int kennung) {
    QPointer<QWebEnginePage> page(seite);
    browser::skript_gestempelt(
        seite, this, _lesestempel, _lesestempel.neu(), webjs::pruefung_js(_marktcheck->auto_ziel),
        [this, token, page, kennung](const QVariant& antwort) {
            _marktcheck_auto_markt_bestaetigt(token, page, kennung, antwort);
        },
        "Marktpruefung.markt_bestaetigt");
}

void Marktpruefung::_marktcheck_auto_markt_bestaetigt(int token, QWebEnginePage* seite, int kennung,
                                                     const QVariant& ergebnis) {
    // A thrown script or an answer that is no JSON object counts as not confirmed.
    const std::optional<basis::Json> satz = webjs::pruefung_lesen(ergebnis);
    if (!listenschritt_gilt(_marktcheck, token, seite, kennung, {u"auto_markt_pruefen"})) return;
    Marktlauf& lauf = *_marktcheck;
    const bool passt = satz && satz->value("passt", basis::Json(false)) == basis::Json(true);
    if (passt) {
        lauf.phase = QStringLiteral("auto_preis_start");
        // A final choice is read as the chosen find, not as one more list market.
        lauf.auto_modus = !lauf.final_auswahl;
        _marktcheck_fest_auslesen(token, lauf.auto_ziel, std::max(0, lauf.auto_index - 1), seite, 0, lauf.auto_kennung);
        return;
    }
    const int versuche = std::max(0, lauf.auto_bestaetigungsversuch) + 1;
    lauf.auto_bestaetigungsversuch = versuche;
    if (versuche < VERSUCHE) {
        QPointer<QWebEnginePage> page(seite);
        basis::einmal(700 + 300 * versuche, this,
                      basis::geschuetzt_ohne_argumente("Marktpruefung.nochmals_bestaetigen", [this, token, page, kennung] {
                          _marktcheck_auto_markt_nochmals_bestaetigen(token, page, kennung);
                      }));
        return;
    }
    QString grund = t("Gewählter Markt wurde auf der Seite nicht bestätigt");
    if (satz) {
        const auto sicht = satz->find("sichtbareMaerkte");
        if (sicht != satz->end() && sicht->is_array() && !sicht->empty() && sicht->front().is_string()) {
            const QString erster = QString::fromStdString(sicht->front().get<std::string>());
            if (!erster.isEmpty())
                grund += t(" · Seite zeigt: {markt}", {{u"markt", basis::anfang_codepunkte(erster, MARKTTEXT_ZEICHEN)}});
        }
    }
    _marktcheck_auto_markt_fehler(token, grund);
}

void Marktpruefung::_marktcheck_auto_markt_nochmals_bestaetigen(int token, QWebEnginePage* seite, int kennung) {
    if (!listenschritt_gilt(_marktcheck, token, seite, kennung, {u"auto_markt_pruefen"})) return;
    Marktlauf& lauf = *_marktcheck;
    if (lauf.dialog)
        lauf.dialog->setLabelText(
            t("Marktwechsel wird sicher bestätigt ({versuch}/3) …",
              {{u"versuch", basis::ganz_anzeige(std::max(0, lauf.auto_bestaetigungsversuch) + 1)}}) +
            u'\n' + lauf.auto_ziel);
    _marktcheck_auto_pruefung_laufen(token, seite, kennung);
}

}  // namespace marktpruefung
