// Reading the article's saved price locations in one market page: every known price field
// (the article's own, the dialog's, the retailer's template variants) in one script run in
// the program's script world. The first accepted reading becomes the market's saved-location
// price, the first of the article's own fields its article price; a block signal in the page
// status ends the check through the account protection, any other page status discards the
// readings. The page recogniser (erkennung.cpp) follows in every other case.
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "vokabular/laufzustaende.h"
#include "webjs/produktdaten.h"
#include "webjs/ruhe.h"
#include "kontoschutz/kontoschutz.h"
#include "marktpreis/seitenpreis.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "preise/preistext.h"
#include "preise/verifiziert.h"
#include "sprache/sprache.h"
#include "webjs/antwort.h"
#include "webjs/feldlesen.h"
#include "webjs/seitentext.h"

#include <QPointer>
#include <QWebEnginePage>

#include <map>

namespace marktpruefung {

using sprache::t;

namespace {

// Phases in which the market's outcome is recorded or the run has moved past the page: a
// reading started now (a late load report or repeat) would file a second outcome.
bool liest_nicht_mehr(const QString& phase) {
    return phase == QStringLiteral("fertig") || phase == QStringLiteral("auto_zwischen") ||
           phase == QStringLiteral("auto_final_sichern") || phase == QStringLiteral("zuordnung_sichern");
}

// The German amount, then one blank and the currency code when the reading names one.
QString preistext(const preise::Preisfund& fund) {
    const QString betrag = preise::format_de(fund.betrag);
    if (fund.waehrung.isEmpty()) return betrag;
    return betrag + u' ' + fund.waehrung;
}

}  // namespace

void Marktpruefung::_marktcheck_fest_auslesen(int token, const QString& name, int index, QWebEnginePage* seite,
                                              int versuch, int kennung) {
    if (!_marktcheck || _marktcheck->token != token) return;
    if (!seite || _marktcheck->seite != seite) return;
    // The step counter always exists, so its test always applies.
    if (_marktcheck->auto_kennung != kennung) return;
    if (liest_nicht_mehr(_marktcheck->phase)) return;
    // Every reading first asks whether a service worker controls the document (one may claim
    // it between two readings) and whether the page's own requests for its price have ended.
    _marktcheck->phase = QStringLiteral("dienst_fragen");
    QPointer<QWebEnginePage> page(seite);
    seite->runJavaScript(webjs::ruhe_frage_js(), webjs::DATEN_WELT,
                         [this, token, name, index, page, versuch, kennung, halter = QPointer<QObject>(this)](
                             const QVariant& antwort) {
                             if (!halter) return;
                             basis::geschuetzt("Marktpruefung.ruhe_geprueft", [&] {
                                 _marktcheck_ruhe_geprueft(token, name, index, page, versuch, kennung, antwort);
                             });
                         });
}

void Marktpruefung::_marktcheck_ruhe_geprueft(int token, const QString& name, int index, QWebEnginePage* seite,
                                              int versuch, int kennung, const QVariant& antwort) {
    if (!_marktcheck || _marktcheck->token != token) return;
    if (!seite || _marktcheck->seite != seite || _marktcheck->auto_kennung != kennung) return;
    if (_marktcheck->phase != QStringLiteral("dienst_fragen")) return;
    Marktlauf& lauf = *_marktcheck;
    // An answer is judged against the previous one of the same document only.
    const auto dokument = std::make_tuple(QPointer<QWebEnginePage>(seite), kennung,
                                          lauf.dienst_vorbei_seite == seite && lauf.dienst_vorbei_kennung == kennung);
    if (lauf.ruhe_dokument != dokument) {
        lauf.ruhe_dokument = dokument;
        lauf.ruhe_seit_ms = -1;
        lauf.ruhefolge.vergessen();
    }
    const webjs::Ruhefolge::Urteil urteil = lauf.ruhefolge.urteilen(antwort);
    if (urteil == webjs::Ruhefolge::Urteil::dienst) {
        lauf.preis_kandidat.reset();
        _marktcheck_dienst_geprueft(token, name, index, seite, kennung, true);
        return;
    }
    if (urteil == webjs::Ruhefolge::Urteil::ruhig) {
        lauf.ruhe_seit_ms = -1;
        _marktcheck_preisstellen_lesen(token, name, index, seite, versuch, kennung);
        return;
    }
    // Read now, the page may show the price it kept while the current one is on its way.
    const qint64 jetzt = basis::monoton_ms();
    if (lauf.ruhe_seit_ms < 0) lauf.ruhe_seit_ms = jetzt;
    if (jetzt - lauf.ruhe_seit_ms >= RUHE_FRIST_MS) {
        _marktcheck_abschliessen_profil(token, name, seite, QString(), t(vokabular::laufzustand::NICHT_FRISCH.toString()));
        return;
    }
    lauf.phase = QStringLiteral("ruhe_warten");
    QPointer<QWebEnginePage> page(seite);
    basis::einmal(RUHE_TAKT_MS, this,
                  basis::geschuetzt_ohne_argumente("Marktpruefung.ruhe_warten", [this, token, name, index, page, versuch, kennung] {
                      if (!_marktcheck || _marktcheck->token != token || !page || _marktcheck->seite != page) return;
                      if (_marktcheck->auto_kennung != kennung || _marktcheck->phase != QStringLiteral("ruhe_warten")) return;
                      _marktcheck_fest_auslesen(token, name, index, page, versuch, kennung);
                  }));
}

void Marktpruefung::_marktcheck_preisstellen_lesen(int token, const QString& name, int index, QWebEnginePage* seite,
                                                   int versuch, int kennung) {
    Marktlauf& lauf = *_marktcheck;
    lauf.phase = QStringLiteral("preisstellen");
    if (lauf.dialog) {
        QString text;
        if (lauf.final_auswahl)
            text = t("Gewählter Markt wird übernommen: Artikel und Preis werden erneut geprüft …\n{markt}",
                     {{u"markt", lauf.auto_ziel.isEmpty() ? name : lauf.auto_ziel}});
        else if (lauf.auto_modus)
            text = t("Temporärer Markt {aktuell} von {alle}: gespeicherte Preisstellen werden geprüft …",
                     {{u"aktuell", basis::ganz_anzeige(index + 1)}, {u"alle", basis::ganz_anzeige(lauf.auto_maerkte.size())}});
        else
            text = t("Markt {aktuell} von {alle}: gespeicherte Preisstellen werden geprüft …\n{name}",
                     {{u"aktuell", basis::ganz_anzeige(index + 1)},
                      {u"alle", basis::ganz_anzeige(lauf.profile.size())},
                      {u"name", name}});
        lauf.dialog->setLabelText(text);
    }
    const basis::Json auftrag = _marktcheck_feste_auftrag();
    if (auftrag.empty()) {
        lauf.fester_preis.clear();
        lauf.artikelpreis.clear();
        _marktcheck_auto_auslesen(token, name, index, seite, versuch);
        return;
    }
    const QString skript = webjs::extract_many_js(auftrag);
    QPointer<QWebEnginePage> page(seite);
    browser::skript_gestempelt(
        seite, this, _lesestempel, _lesestempel.neu(), skript,
        [this, token, name, index, page, versuch, kennung](const QVariant& antwort) {
            _marktcheck_fest_ergebnis(token, name, index, page, antwort, versuch, kennung);
        },
        "Marktpruefung.fest_ergebnis");
}

void Marktpruefung::_marktcheck_fest_ergebnis(int token, const QString& name, int index, QWebEnginePage* seite,
                                              const QVariant& rohdaten, int versuch, int kennung) {
    if (!_marktcheck || _marktcheck->token != token) return;
    if (!seite || _marktcheck->seite != seite) return;
    if (_marktcheck->auto_kennung != kennung) return;
    if (_marktcheck->phase != QStringLiteral("preisstellen")) return;

    // The job again, to name each reading's field. A reading for an id the job does not
    // hold is page-made and counts for nothing.
    const basis::Json auftrag = _marktcheck_feste_auftrag();
    std::map<std::string, QString> name_von;
    for (const basis::Json& eintrag : auftrag)
        name_von.emplace(webjs::antwort::feld(eintrag, "id", 200),
                         QString::fromStdString(webjs::antwort::feld(eintrag, "name", 500)));

    const std::optional<basis::Json> ergebnis = webjs::feldantwort_lesen(rohdaten);
    QString fest;
    QString artikel;
    QString seitenstatus;
    if (ergebnis && ergebnis->is_array()) {
        for (const basis::Json& eintrag : *ergebnis) {
            if (!eintrag.is_object()) continue;
            const std::string id = webjs::antwort::feld(eintrag, "id", 200);
            if (id == "__aktion__") {
                seitenstatus = QString::fromStdString(webjs::antwort::feld(eintrag, "seitenstatus", 500));
                continue;
            }
            const auto ok = eintrag.find("ok");
            if (ok == eintrag.end() || !ok->is_boolean() || !ok->get<bool>()) continue;
            const auto feld = name_von.find(id);
            if (feld == name_von.end()) continue;
            const QString text = QString::fromStdString(webjs::antwort::feld(eintrag, "text", 2000));
            // Unit, base and per-quantity prices never stand for the selling price.
            if (marktpreis::_marktcheck_ist_einheitspreis(QStringView(text), QStringView(feld->second))) continue;
            const QString selektor = QString::fromStdString(webjs::antwort::feld(eintrag, "selektor", 2000));
            const bool strukturiert = webjs::antwort::feld(eintrag, "quelle", 20) == "daten";
            const preise::Preisfund fund = preise::find_verified_price(QStringView(text), selektor, strukturiert);
            if (!fund.betrag || !(*fund.betrag > 0)) continue;
            const QString preis = preistext(fund);
            if (fest.isEmpty()) fest = preis;
            if (artikel.isEmpty() && id.rfind("artikel:", 0) == 0) artikel = preis;
        }
    }
    if (kontoschutz::ist_sperrsignal(seitenstatus)) {
        _marktcheck_kontoschutz_sperren(token, seitenstatus);
        return;
    }
    // An expired session or a market without delivery address shows prices that are not
    // this market's.
    _marktcheck->fester_preis = seitenstatus.isEmpty() ? fest : QString();
    _marktcheck->artikelpreis = seitenstatus.isEmpty() ? artikel : QString();
    _marktcheck_auto_auslesen(token, name, index, seite, versuch);
}

}  // namespace marktpruefung
