// The middle of each batch target: the learned steps replayed in the page with the target
// filled in, the replay's result polled, at most 20 s for it, then a second script checks
// whether the page shows the target market. Every delayed step and script answer carries
// its batch number and target position, so nothing late reaches another batch or target.
#include "shopfenster/shopfenster.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "sprache/sprache.h"
#include "webjs/marktwechsel.h"
#include "webjs/produktdaten.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace shopfenster {

using sprache::t;

namespace {

constexpr int POLL_MS = 250;
constexpr int LETZTER_VERSUCH = 80;
constexpr int ZEITLIMIT_MS = 20000;
constexpr int PRUEFEN_NACH_ERFOLG_MS = 1100;

}  // namespace

void ShopFenster::_marktstapel_wiedergabe(int nummer, int fortschritt) {
    if (_beendet || !_marktstapel_gilt(nummer, u"laden", fortschritt)) return;
    _marktstapel->phase = QStringLiteral("wiedergabe");
    const Marktziel& ziel = *_marktstapel->aktuell;
    const int nr = ziel.fortschritt > 0 ? ziel.fortschritt : 1;
    const int gesamt = _marktstapel->gesamt > 0 ? _marktstapel->gesamt : 1;
    _browser_melden(t("Markt {nr} von {gesamt}: gelernte Auswahl für „{ziel}“ wird ausgeführt …",
                      {{u"nr", basis::ganz_anzeige(nr)}, {u"gesamt", basis::ganz_anzeige(gesamt)}, {u"ziel", ziel.ziel}}));
    const auto it = _marktstapel->rezept.find("schritte");
    const basis::Json schritte = it != _marktstapel->rezept.end() && it->is_array() ? *it : basis::Json::array();
    if (ansicht && ansicht->page())
        ansicht->page()->runJavaScript(webjs::wiedergabe_js(schritte, ziel.ziel), webjs::DATEN_WELT);
    _spaeter(POLL_MS, [this, nummer, fortschritt] { _marktstapel_wiedergabe_poll(nummer, fortschritt, 0); });
    _spaeter(ZEITLIMIT_MS, [this, nummer, fortschritt] { _marktstapel_zeitlimit(nummer, fortschritt); });
}

void ShopFenster::_marktstapel_wiedergabe_poll(int nummer, int fortschritt, int versuch) {
    if (_beendet || !_marktstapel_gilt(nummer, u"wiedergabe", fortschritt)) return;
    QWebEnginePage* seite = ansicht ? ansicht->page() : nullptr;
    if (!seite) return;
    // The answer comes later; by then window and page may be gone.
    QPointer<ShopFenster> fenster(this);
    seite->runJavaScript(webjs::wiedergabe_ergebnis_js(), webjs::DATEN_WELT,
                         [fenster, nummer, fortschritt, versuch](const QVariant& antwort) {
                             if (fenster)
                                 fenster->_marktstapel_wiedergabe_poll_ergebnis(nummer, fortschritt, versuch, antwort);
                         });
}

void ShopFenster::_marktstapel_wiedergabe_poll_ergebnis(int nummer, int fortschritt, int versuch,
                                                        const QVariant& ergebnis) {
    const std::optional<basis::Json> satz = webjs::wiedergabe_ergebnis_lesen(ergebnis);
    if (_beendet || !_marktstapel_gilt(nummer, u"wiedergabe", fortschritt)) return;
    if (satz) {
        _marktstapel_wiedergabe_fertig(nummer, fortschritt, *satz);
        return;
    }
    // Attempt 80 is the last; the time limit moves the target on.
    if (versuch < LETZTER_VERSUCH)
        _spaeter(POLL_MS, [this, nummer, fortschritt, versuch] {
            _marktstapel_wiedergabe_poll(nummer, fortschritt, versuch + 1);
        });
}

void ShopFenster::_marktstapel_wiedergabe_fertig(int nummer, int fortschritt, const basis::Json& ergebnis) {
    if (_beendet || !_marktstapel_gilt(nummer, u"wiedergabe", fortschritt)) return;
    const auto ok = ergebnis.find("ok");
    if (ok != ergebnis.end() && ok->is_boolean() && ok->get<bool>()) {
        // A replay that says it worked is not trusted by itself: the check decides.
        _spaeter(PRUEFEN_NACH_ERFOLG_MS, [this, nummer, fortschritt] { _marktstapel_pruefen(nummer, fortschritt); });
        return;
    }
    QString grund = basis::json_feld_text(ergebnis, "grund");
    if (grund.isEmpty()) grund = t("Gelernter Schritt konnte nicht ausgeführt werden");
    const auto schritt = ergebnis.find("schritt");
    if (schritt != ergebnis.end() && schritt->is_number_integer() && schritt->get<qint64>() != 0)
        grund += QStringLiteral(" · ") + t("Schritt {zahl}", {{u"zahl", basis::ganz_anzeige(schritt->get<qint64>())}});
    _marktstapel_ergebnis(false, grund);
}

void ShopFenster::_marktstapel_zeitlimit(int nummer, int fortschritt) {
    if (_marktstapel_gilt(nummer, u"wiedergabe", fortschritt)) _marktstapel_pruefen(nummer, fortschritt);
}

void ShopFenster::_marktstapel_pruefen(int nummer, int fortschritt) {
    // Of the three ways here (replay success, page load, time limit) only the first acts.
    if (_beendet || !_marktstapel_gilt(nummer, u"wiedergabe", fortschritt)) return;
    _marktstapel->phase = QStringLiteral("pruefen");
    const QString ziel = _marktstapel->aktuell->ziel;
    QWebEnginePage* seite = ansicht ? ansicht->page() : nullptr;
    if (!seite) {
        _marktstapel_pruefung_fertig(nummer, fortschritt, QVariant());
        return;
    }
    QPointer<ShopFenster> fenster(this);
    seite->runJavaScript(webjs::pruefung_js(ziel), webjs::DATEN_WELT, [fenster, nummer, fortschritt](const QVariant& a) {
        if (fenster) fenster->_marktstapel_pruefung_fertig(nummer, fortschritt, a);
    });
}

void ShopFenster::_marktstapel_pruefung_fertig(int nummer, int fortschritt, const QVariant& ergebnis) {
    const std::optional<basis::Json> satz = webjs::pruefung_lesen(ergebnis);
    if (_beendet || !_marktstapel_gilt(nummer, u"pruefen", fortschritt)) return;
    const auto it = satz ? satz->find("passt") : basis::Json::const_iterator();
    const bool passt = satz && it != satz->end() && it->is_boolean() && it->get<bool>();
    if (passt)
        _marktstapel_ergebnis(true);
    else
        _marktstapel_ergebnis(false, t("Zielmarkt nach der Auswahl nicht eindeutig sichtbar"));
}

}  // namespace shopfenster
