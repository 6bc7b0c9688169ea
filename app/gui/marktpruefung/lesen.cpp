// Reading one market page, in its least form: the field-reading job runs once in the
// program's script world; the first price field that reads as a price gives the market's
// price, and a page whose status is a block signal ends the check through the account
// protection. The fuller price decision (several attempts, the page's own product data,
// conflicts between prices) builds on the same two steps.
#include "basis/fehler.h"
#include "kontoschutz/kontoschutz.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"
#include "webjs/antwort.h"
#include "webjs/feldlesen.h"

#include <QPointer>
#include <QWebEnginePage>

#include <map>

namespace marktpruefung {

using sprache::t;

namespace {

// A read price as display text: German amount and its currency sign.
QString preistext(const preise::Preisfund& fund) {
    const QString betrag = preise::format_de(fund.betrag);
    if (fund.waehrung.isEmpty() || fund.waehrung == QStringLiteral("EUR")) return betrag + QStringLiteral(" €");
    return betrag + u' ' + fund.waehrung;
}

}  // namespace

void Marktpruefung::_marktcheck_fest_auslesen(int token, const QString& name, int index, QWebEnginePage* seite,
                                              int versuch, int kennung) {
    Q_UNUSED(versuch);
    if (!_marktcheck || _marktcheck->token != token) return;
    if (!seite || _marktcheck->seite != seite) return;
    // The step counter always exists, so its test always applies.
    if (_marktcheck->auto_kennung != kennung) return;
    if (_marktcheck->phase != QStringLiteral("warten")) return;
    _marktcheck->phase = QStringLiteral("preisstellen");
    if (_marktcheck->dialog)
        _marktcheck->dialog->setLabelText(
            t("Markt {aktuell} von {alle}: gespeicherte Preisstellen werden geprüft …\n{name}",
              {{u"aktuell", QString::number(index + 1)},
               {u"alle", QString::number(_marktcheck->profile.size())},
               {u"name", name}}));
    const basis::Json auftrag = _marktcheck_feste_auftrag();
    // Also without a field the script runs: its page-fact entry tells a security page apart.
    const QString skript = webjs::extract_many_js(auftrag);
    QPointer<QWebEnginePage> page(seite);
    browser::skript_gestempelt(
        seite, this, _lesestempel, _lesestempel.neu(), skript,
        [this, token, name, page](const QVariant& antwort) { _marktcheck_fest_ergebnis(token, name, page, antwort); },
        "Marktpruefung.fest_ergebnis");
}

void Marktpruefung::_marktcheck_fest_ergebnis(int token, const QString& name, QWebEnginePage* seite,
                                              const QVariant& rohdaten) {
    if (!_marktcheck || _marktcheck->token != token) return;
    if (!seite || _marktcheck->seite != seite) return;
    if (_marktcheck->phase != QStringLiteral("preisstellen")) return;

    // The job again, to tell each answer's id by the field list the script started with.
    const basis::Json auftrag = _marktcheck_feste_auftrag();
    std::map<std::string, size_t> stelle_von;
    for (size_t i = 0; i < auftrag.size(); ++i) stelle_von.emplace(auftrag[i].at("id").get<std::string>(), i);

    const std::optional<basis::Json> ergebnis = webjs::antwort::lesen(rohdaten);
    QString preis;
    if (ergebnis && ergebnis->is_array()) {
        for (const basis::Json& eintrag : *ergebnis) {
            if (!eintrag.is_object()) continue;
            const std::string id = webjs::antwort::feld(eintrag, "id", 200);
            if (id == "__aktion__") {
                const QString status = QString::fromStdString(webjs::antwort::feld(eintrag, "seitenstatus", 500));
                if (kontoschutz::ist_sperrsignal(status)) {
                    _marktcheck_kontoschutz_sperren(token, status);
                    return;
                }
                continue;
            }
            if (!preis.isEmpty()) continue;
            const auto stelle = stelle_von.find(id);
            if (stelle == stelle_von.end() || stelle->second >= auftrag.size()) continue;
            const auto ok = eintrag.find("ok");
            if (ok == eintrag.end() || !ok->is_boolean() || !ok->get<bool>()) continue;
            const QString text = QString::fromStdString(webjs::antwort::feld(eintrag, "text", 2000));
            const preise::Preisfund fund = preise::find_price(text);
            if (!fund.betrag || *fund.betrag <= 0) continue;
            preis = preistext(fund);
            if (id.rfind("artikel:", 0) == 0) _marktcheck->artikelpreis = preis;
        }
    }
    _marktcheck->fester_preis = preis;
    _marktcheck_abschliessen_profil(token, name, seite, preis);
}

}  // namespace marktpruefung
