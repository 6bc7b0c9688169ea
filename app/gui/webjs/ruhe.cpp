/*
 * Installs a request counter in a page, turns the answer about it into a checked Ruhe and judges
 * whether the page has settled. Ruhefolge joins the steps: it reads an answer, weighs it against
 * the one kept from the call before and keeps the new one in its place. Its vergessen has to be
 * called for a new document, or the first answer there is compared with the last of the old one.
 */
#include "webjs/ruhe.h"

#include "basis/json.h"
#include "webjs/produktdaten.h"
#include "webjs/skriptdatei.h"

#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <cmath>

namespace webjs {

namespace {

const QString ZAEHLER_NAME = QStringLiteral("kelvaro-ruhe");

}  // namespace

void ruhe_einrichten(QWebEnginePage* seite) {
    if (!seite) return;
    QWebEngineScriptCollection& skripte = seite->scripts();
    // The name doubles as the mark that the counter is installed; a second copy would run in each
    // document otherwise.
    if (!skripte.find(ZAEHLER_NAME).isEmpty()) return;
    QWebEngineScript zaehler;
    zaehler.setName(ZAEHLER_NAME);
    // The page's own world: only there are its fetch and XMLHttpRequest the ones it calls.
    zaehler.setWorldId(QWebEngineScript::MainWorld);
    // At creation the counter is in place before the page's own scripts can start a request.
    zaehler.setInjectionPoint(QWebEngineScript::DocumentCreation);
    zaehler.setRunsOnSubFrames(false);
    zaehler.setSourceCode(skript(u"webjs/skripte/ruhe_zaehlen.js"));
    skripte.insert(zaehler);
}

const QString& ruhe_frage_js() { return skript(u"webjs/skripte/ruhe_fragen.js"); }

std::optional<Ruhe> ruhe_lesen(const QVariant& antwort) {
    if (antwort.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = antwort.toString();
    if (text.size() > 4000) return std::nullopt;
    basis::Json j;
    try {
        j = basis::Json::parse(text.toStdString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!j.is_object()) return std::nullopt;
    Ruhe r;
    const auto dienst = j.find("dienst");
    if (dienst == j.end() || !dienst->is_boolean()) return std::nullopt;
    r.dienst = dienst->get<bool>();
    const auto roh = j.find("ruhe");
    // A missing or null count is still a valid answer: gezaehlt stays false, and ruhig takes that
    // as settled.
    if (roh == j.end() || roh->is_null()) return r;
    if (!roh->is_string()) return std::nullopt;
    // The counter's answer comes from the page's world: read as the page may have made it.
    basis::Json z;
    try {
        z = basis::Json::parse(roh->get<std::string>());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const auto zahl = [&](const char* name) -> std::optional<double> {
        const auto w = z.is_object() ? z.find(name) : z.end();
        if (!z.is_object() || w == z.end() || !w->is_number()) return std::nullopt;
        const double d = w->get<double>();
        return std::isfinite(d) ? std::optional(d) : std::nullopt;
    };
    const auto offen = zahl("offen"), stand = zahl("stand"), still = zahl("still");
    // The limits keep the casts below in range: 1e6 fits an int, and up to 9e15 a double holds
    // whole numbers exactly. A negative `still` is let through and merely counts as less than
    // RUHE_STILL_MS.
    if (!offen || !stand || !still || *offen < 0 || *offen > 1e6 || *stand < 0 || *stand > 9e15) return std::nullopt;
    r.gezaehlt = true;
    r.offen = int(*offen);
    r.stand = qint64(*stand);
    r.still_ms = *still;
    return r;
}

bool ruhig(const Ruhe& jetzt, const std::optional<Ruhe>& vorher) {
    if (!jetzt.gezaehlt) return true;
    if (jetzt.offen > 0) return false;
    if (jetzt.stand == 0 || jetzt.still_ms >= RUHE_STILL_MS) return true;
    // With stand 12 and 80 ms of quiet the first answer is not settled; a second one still at 12
    // is, however short its quiet.
    return vorher && vorher->gezaehlt && vorher->stand == jetzt.stand;
}

Ruhefolge::Urteil Ruhefolge::urteilen(const QVariant& antwort) {
    const std::optional<Ruhe> ruhe = ruhe_lesen(antwort);
    if (ruhe && ruhe->dienst) return Urteil::dienst;
    const bool gesetzt = ruhe && ruhig(*ruhe, letzte_);
    // An unreadable answer is kept as nothing, so the next one is judged like a first. The return
    // for a worker above leaves the kept answer as it was.
    letzte_ = ruhe;
    return gesetzt ? Urteil::ruhig : Urteil::unruhig;
}

}  // namespace webjs
