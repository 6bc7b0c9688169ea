// Recording the outcome of one market page: once per page, into the lists of the pass it
// belongs to; then the next market through a timer, never from inside the reporting step.
// While a chosen market is read again, the new reading decides whether the choice stands.
#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "marktpreis/regeln.h"
#include "marktpreis/seitenpreis.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"

#include <algorithm>

namespace marktpruefung {

using sprache::t;

namespace {

// Phases in which no page outcome is taken any more: the page's outcome is recorded, the
// run waits for its next list market, or the chosen market is being saved.
bool nimmt_kein_ergebnis(const QString& phase) {
    return phase == QStringLiteral("fertig") || phase == QStringLiteral("auto_zwischen") ||
           phase == QStringLiteral("auto_final_sichern") || phase == QStringLiteral("zuordnung_sichern");
}

QString kurz(const QString& preis) { return basis::anfang_codepunkte(preis, 60); }

}  // namespace

void Marktpruefung::_marktcheck_abschliessen_profil(int token, const QString& name, QWebEnginePage* seite,
                                                   const QString& preis, const QString& grund,
                                                   bool nicht_verfuegbar) {
    if (!_marktcheck || _marktcheck->token != token) return;
    if (!seite || _marktcheck->seite != seite) return;
    // Between a market's end and the timer that starts the next one a late decision would
    // otherwise be filed a second time, or under the wrong pass.
    if (nimmt_kein_ergebnis(_marktcheck->phase)) return;
    Marktlauf& lauf = *_marktcheck;
    lauf.phase = QStringLiteral("fertig");

    if (lauf.final_auswahl) {
        const basis::Json& fund = *lauf.final_auswahl;
        const auto verfuegbar_it = fund.is_object() ? fund.find("verfuegbar") : fund.end();
        const bool verfuegbar =
            !fund.is_object() || verfuegbar_it == fund.end() || basis::json_wahr(*verfuegbar_it);
        const bool vertraeglich = marktpreis::_preise_vertraeglich(marktpreis::_preis_betrag(QStringView(preis)), marktpreis::_preis_betrag(QStringView(lauf.artikelpreis)));
        QString abgelehnt;
        if (verfuegbar && (preis.isEmpty() || lauf.artikelpreis.isEmpty()))
            abgelehnt = !grund.isEmpty() ? grund
                                         : t("Der angezeigte Preisfund konnte mit den gespeicherten Preisstellen "
                                             "dieses Artikels nicht erneut bestätigt werden. Bitte die Preisstellen "
                                             "prüfen.");
        else if (!preis.isEmpty() && !vertraeglich)
            abgelehnt = t("Der erkannte Preis und die gespeicherte Preisstelle widersprechen sich. Die Zuordnung "
                          "wurde nicht geändert.");
        else if (preis.isEmpty() && !nicht_verfuegbar)
            abgelehnt = !grund.isEmpty() ? grund : t("Produkt nicht eindeutig erkannt");
        if (!abgelehnt.isEmpty()) {
            _marktcheck_auto_markt_fehler(token, abgelehnt);
            return;
        }
        lauf.phase = QStringLiteral("auto_final_sichern");
        ++lauf.auto_kennung;
        basis::einmal(0, this, basis::geschuetzt_ohne_argumente("Marktpruefung.final_speichern", [this, token] {
                          _marktcheck_auto_final_speichern(token);
                      }));
        return;
    }

    if (lauf.auto_modus) {
        const QString markt = lauf.auto_ziel.isEmpty() ? name : lauf.auto_ziel;
        if (!preis.isEmpty()) {
            QString nachweis = marktpreis::_marktcheck_nachweis(lauf.bestes.is_object() ? lauf.bestes : basis::Json::object());
            if (!lauf.preisnachweis.isEmpty()) nachweis += QStringLiteral(" · ") + lauf.preisnachweis;
            lauf.auto_treffer.push_back({{"markt", markt.toStdString()},
                                         {"preis", kurz(preis).toStdString()},
                                         {"nachweis", nachweis.toStdString()},
                                         {"verfuegbar", true}});
            _marktcheck_fundknopf_aktualisieren(lauf);
        } else if (nicht_verfuegbar) {
            lauf.auto_nicht_verfuegbar.append(
                {markt, grund.isEmpty() ? t("Produkt gefunden, derzeit nicht verfügbar") : grund});
        } else {
            lauf.auto_fehler.append({markt, grund.isEmpty() ? t("kein Preis gefunden") : grund});
        }
        if (lauf.dialog) lauf.dialog->setValue(int(lauf.profile.size()) + lauf.auto_index);
        lauf.auto_modus = false;
        lauf.phase = QStringLiteral("auto_zwischen");
        basis::einmal(600, this, basis::geschuetzt_ohne_argumente("Marktpruefung.naechster_listenmarkt", [this, token] {
                          _marktcheck_auto_markt_naechster(token);
                      }));
        return;
    }

    if (!preis.isEmpty()) {
        lauf.treffer.append({name, kurz(preis)});
        _marktcheck_fundknopf_aktualisieren(lauf);
    } else if (nicht_verfuegbar) {
        lauf.nicht_verfuegbar.append({name, grund.isEmpty() ? t("Produkt gefunden, derzeit nicht verfügbar") : grund});
    } else {
        lauf.fehler.append({name, grund.isEmpty() ? t("kein Preis gefunden") : grund});
    }
    if (lauf.dialog) lauf.dialog->setValue(std::min(lauf.index, int(lauf.profile.size())));
    basis::einmal(0, this, basis::geschuetzt_ohne_argumente("Marktpruefung.naechstes", [this, token] {
                      _marktcheck_naechstes(token);
                  }));
}

}  // namespace marktpruefung
