/*
 * Joins the shared price-text function into page script templates and cleans the marked texts that
 * come back. The templates are filled before a script runs; the answer then passes through
 * feldantwort_lesen, which parses it and rewrites its texts in place.
 */
#include "webjs/seitentext.h"

#include "preise/seitentext.h"
#include "webjs/antwort.h"
#include "webjs/skriptdatei.h"

#include <stdexcept>

namespace webjs {

QString mit_preistext(const QString& vorlage) {
    static const QString PLATZHALTER = QStringLiteral("__PREISTEXT_JS__");
    // Checked up front, because replace would silently do nothing without a placeholder and insert
    // the function twice with two.
    if (vorlage.count(PLATZHALTER) != 1) throw std::logic_error("mit_preistext: no single placeholder");
    static const QString FUNKTION = [] {
        QString f = skript(u"webjs/skripte/preistext_seite.js").trimmed();
        // The function is used as an expression in parentheses, where a closing semicolon would be
        // a syntax error.
        if (f.endsWith(u';')) f.chop(1);
        // A line comment must not swallow what follows the placeholder.
        return QStringLiteral("(\n") + f + QStringLiteral("\n)");
    }();
    QString aus = vorlage;
    aus.replace(PLATZHALTER, FUNKTION);
    return aus;
}

void feldtexte_lesbar(basis::Json& antwort) {
    if (!antwort.is_array()) return;
    for (basis::Json& eintrag : antwort) {
        if (!eintrag.is_object()) continue;
        const auto it = eintrag.find("text");
        if (it == eintrag.end() || !it->is_string()) continue;
        const QString text = QString::fromStdString(it->get<std::string>());
        // Writes through the iterator into the caller's record; a text without marks stays exactly
        // as it came.
        if (preise::hat_marken(text)) *it = preise::lesetext(text).toStdString();
    }
}

std::vector<QString> gestrichene_boxen(const basis::Json& antwort) {
    std::vector<QString> boxen;
    if (!antwort.is_object()) return boxen;
    const auto g = antwort.find("gestrichen");
    if (g == antwort.end() || !g->is_array()) return boxen;
    for (const basis::Json& box : *g)
        if (box.is_string() && boxen.size() < 5) boxen.push_back(QString::fromStdString(box.get<std::string>()).left(600));
    return boxen;
}

std::optional<basis::Json> feldantwort_lesen(const QVariant& antwort, qsizetype hoechstens) {
    std::optional<basis::Json> gelesen = antwort::lesen(antwort, hoechstens);
    if (gelesen) feldtexte_lesbar(*gelesen);
    return gelesen;
}

}  // namespace webjs
