// Placeholder bodies until the matcher's rules are in; they give empty or neutral results.
#include "matcher/bewertung.h"
#include "matcher/suchbegriffe.h"
#include "matcher/trefferlisten.h"
#include "matcher/woerter.h"

namespace matcher {

QString normalisieren(const QString& text) { return text.toLower(); }
// Splits at blanks only and ignores the flag, so "Bio-Tee 500g" gives "bio-tee" and "500g".
QStringList woerter(const QString& text, bool) { return text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts); }
QString _vereinheitlichen(const QString& text) { return text.toLower(); }
QStringList _tokens(const QString& text) { return woerter(text); }
QString _ohne_akzente(const QString& text) { return text; }
std::pair<int, int> woerterbuch_stand() { return {0, 0}; }

QString ean_finden(const QStringList&) { return {}; }
bool ean_gueltig(const QString&) { return false; }
// Gives at most one term, the designation unchanged; an article that is no object, or whose
// designation is missing or no string, gives an empty list.
QStringList suchbegriffe(const basis::Json& artikel) {
    QStringList begriffe;
    if (artikel.is_object() && artikel.contains("bezeichnung") && artikel["bezeichnung"].is_string())
        begriffe << QString::fromStdString(artikel["bezeichnung"].get<std::string>());
    return begriffe;
}

// The result does not depend on either argument: 0 points together with the same level that
// stufe_von returns.
basis::Json bewerten(const basis::Json&, const basis::Json&) {
    return basis::Json{{"punkte", 0}, {"stufe", "vermutlich falsch"}, {"gruende", basis::Json::array()},
                       {"ean", ""}, {"inhalt", nullptr}, {"merkmale", basis::Json::array()}};
}
QString stufe_von(double, const QStringList&) { return QStringLiteral("vermutlich falsch"); }

basis::Json treffer_bewerten(const basis::Json& artikel, const basis::Json& treffer_liste) {
    basis::Json liste = basis::Json::array();
    if (!treffer_liste.is_array()) return liste;
    for (const basis::Json& treffer : treffer_liste) {
        // Works on a copy because the caller's list is const and must keep its hits as they are.
        basis::Json kopie = treffer;
        for (const auto& [schluessel, wert] : bewerten(artikel, treffer).items()) kopie[schluessel] = wert;
        liste.push_back(kopie);
    }
    // No sorting is needed here: bewerten gives each hit 0 points, and equal points have to keep
    // the input order.
    return liste;
}
bool sind_dubletten(const basis::Json&, const basis::Json&, double) { return false; }
basis::Json& nach_ablehnung(basis::Json& treffer_liste, const basis::Json&) { return treffer_liste; }

}  // namespace matcher
