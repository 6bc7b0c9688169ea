/*
 * Turns raw browser events into a short list of steps that pick a retailer's branch, and keeps
 * those lists in one settings entry. Events pass through a filter and a merge before the code
 * looks for the step that names the market, which becomes the action "treffer". Storing and
 * deleting both load the whole JSON object, change one domain and write everything back. Further
 * helpers build unused profile names and turn a page script's answer into a JSON object.
 */
#include "markttraining/rezepte.h"

#include "basis/muster.h"
#include "basis/text.h"
#include "basis/titelschrift.h"
#include "basis/zeit.h"
#include "db/datenbank.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVariantMap>

#include <algorithm>
#include <set>

namespace markttraining {

namespace {

const QString schluessel() { return SPEICHERSCHLUESSEL.toString(); }

// A missing map key arrives here as an invalid variant and gives an empty text, so callers can
// read optional event fields without checking first.
QString als_text(const QVariant& wert) {
    if (!wert.isValid() || wert.isNull()) return {};
    // Only scalar values carry text; a list or map in a text field counts as empty.
    switch (wert.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return wert.toString();
    default:
        return {};
    }
}

QString anfang(const QString& text, qsizetype n) { return basis::anfang_codepunkte(text, n); }

// The pattern has no anchors, so a hit inside a longer word counts too: "benutzername" matches
// through "benutzer". Callers pass folded text.
const QRegularExpression& sensibel() {
    static const QRegularExpression muster = basis::suchmuster(
        QStringLiteral("passwort|password|kennwort|e-?mail|benutzer|username|login|one-time|otp|kredit|credit.?card"),
        u"Marktschulung");
    return muster;
}
// The class lists lower-case letters only. Text has to be folded first, or capitals would be
// turned into blanks.
const QRegularExpression& nicht_markt() {
    static const QRegularExpression muster =
        basis::suchmuster(QStringLiteral("[^a-z0-9äöüß]+"), u"Marktschulung");
    return muster;
}
const QRegularExpression& bestaetigung_ort() {
    static const QRegularExpression muster = basis::suchmuster(QStringLiteral("markt|filiale|standort|betrieb"), u"Marktschulung");
    return muster;
}
// These are word stems, so "übernehmen" and "übernehme" both match. A confirming click has to
// match this pattern and bestaetigung_ort.
const QRegularExpression& bestaetigung_tat() {
    static const QRegularExpression muster =
        basis::suchmuster(QStringLiteral("auswähl|übernehm|bestätig|speicher"), u"Marktschulung");
    return muster;
}
// Anchored at both ends, so only a complete label counts: "x" is a closing button, while "Xanten"
// can still be a market. The text tested is trimmed but not folded, hence the case-insensitive
// option.
const QRegularExpression& schliessen() {
    static const QRegularExpression muster = basis::suchmuster(
        QStringLiteral("\\A(?:x|schließen|close|löschen|leeren|markt auswählen|auswählen)\\z"), u"Marktschulung",
        basis::Schreibung::ohne_gross_klein);
    return muster;
}

// Overwrites the complete settings value. Pass the full object from rezepte_laden with the change
// applied, since a partial one would drop the recipes of the other domains.
void speichern(db::Datenbank& db, const basis::Json& alle) {
    db.einstellung_setzen(schluessel(), basis::json_qtext(alle, basis::JsonStil::kompakt));
}

// An absent member and one that is not a text both read as empty, so the comparisons below need no
// type checks.
QString feld(const basis::Json& schritt, const char* name) {
    const auto it = schritt.find(name);
    if (it == schritt.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

// Role or tag alone is enough, because many pages build their lists from plain li elements without
// a role.
bool ist_option(const basis::Json& schritt) {
    const QString rolle = feld(schritt, "rolle");
    const QString tag = feld(schritt, "tag");
    return rolle == u"option" || rolle == u"menuitem" || tag == u"li" || tag == u"option";
}

basis::Json erste(const basis::Json& schritte) {
    basis::Json ergebnis = basis::Json::array();
    for (size_t i = 0; i < schritte.size() && i < size_t(MAX_SCHRITTE); ++i) ergebnis.push_back(schritte[i]);
    return ergebnis;
}

}  // namespace

// Folding has to come before the replacement. "Köln-Ehrenfeld (Nord)" becomes "köln ehrenfeld nord
// ", and trimming removes the blank left by the bracket.
QString markt_normal(const QString& text) {
    QString gefaltet = basis::falten(text);
    gefaltet.replace(nicht_markt(), QStringLiteral(" "));
    return gefaltet.trimmed();
}

basis::Json rezepte_laden(db::Datenbank& db) {
    QString text = db.einstellung(schluessel(), QStringLiteral("{}"));
    if (text.trimmed().isEmpty()) text = QStringLiteral("{}");
    // The string view points into this buffer, so the buffer has to outlive the parse call.
    const QByteArray roh = text.toUtf8();
    const auto wert = basis::json_versuchen(std::string_view(roh.constData(), size_t(roh.size())));
    if (!wert || !wert->is_object()) return basis::Json::object();
    return *wert;
}

// The domain's old record is replaced as a whole and not merged, so a member that is not set here
// is lost on the next save.
void rezept_speichern(db::Datenbank& db, const QString& domain, const basis::Json& schritte, const QString& beispiel,
                      const std::optional<QString>& start_url) {
    basis::Json alle = rezepte_laden(db);
    basis::Json rezept = basis::Json::object();
    rezept["version"] = 3;
    rezept["geaendert"] = basis::iso_jetzt().toStdString();
    rezept["beispiel"] = beispiel.toStdString();
    // The member is written in either case. Null means that no address was given, which stays
    // distinct from an empty text.
    rezept["start_url"] = start_url ? basis::Json(start_url->toStdString()) : basis::Json(nullptr);
    rezept["schritte"] = schritte;
    alle[domain.toStdString()] = std::move(rezept);  // ordered_json keeps an existing key's place
    speichern(db, alle);
}

// Returns a copy; changes to it reach the store only through rezept_speichern.
basis::Json rezept_fuer(db::Datenbank& db, const QString& domain) {
    const basis::Json alle = rezepte_laden(db);
    const auto it = alle.find(domain.toStdString());
    if (it == alle.end() || !it->is_object()) return basis::Json::object();
    return *it;
}

bool rezept_loeschen(db::Datenbank& db, const QString& domain) {
    basis::Json alle = rezepte_laden(db);
    if (!alle.contains(domain.toStdString())) return false;
    alle.erase(domain.toStdString());
    speichern(db, alle);
    return true;
}

// Works in two phases: filter and merge the events, then find the step that names the market.
// Typed or selected input takes precedence over clicks. Callers have to test the step list and not
// the text, because an input without a matching choice returns its text together with an empty
// list.
std::pair<basis::Json, QString> schritte_bereinigen(const QVariantList& ereignisse) {
    basis::Json schritte = basis::Json::array();

    // Phase 1: one step per usable event, repeated inputs and clicks merged.
    for (const QVariant& eintrag : ereignisse) {
        if (eintrag.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap ereignis = eintrag.toMap();
        const QString aktion = als_text(ereignis.value(QStringLiteral("aktion")));
        if (aktion != u"klick" && aktion != u"eingabe" && aktion != u"enter") continue;
        const QString typ = basis::falten(als_text(ereignis.value(QStringLiteral("typ"))));
        // One match covers all three fields, and the blanks keep the end of one field from forming
        // a word with the start of the next. The texts are still at full length here, so a telling
        // word beyond the cuts below also drops the event.
        const QString wache = basis::falten(typ + u' ' + als_text(ereignis.value(QStringLiteral("selektor"))) + u' ' +
                                            als_text(ereignis.value(QStringLiteral("text"))));
        // Credentials, e-mail fields, one-time codes and card data never reach a recipe.
        if (typ == u"password" || typ == u"email" || sensibel().match(wache).hasMatch()) continue;

        basis::Json schritt = basis::Json::object();
        schritt["aktion"] = aktion.toStdString();
        schritt["selektor"] = anfang(als_text(ereignis.value(QStringLiteral("selektor"))), 500).toStdString();
        schritt["text"] = anfang(als_text(ereignis.value(QStringLiteral("text"))), 180).toStdString();
        schritt["wert"] = anfang(als_text(ereignis.value(QStringLiteral("wert"))), 160).toStdString();
        schritt["tag"] = anfang(als_text(ereignis.value(QStringLiteral("tag"))), 30).toStdString();
        schritt["rolle"] = anfang(als_text(ereignis.value(QStringLiteral("rolle"))), 40).toStdString();

        // Read back from the step so that they carry the same cuts as the values of the previous
        // step. A selector of 600 characters would otherwise never equal its stored form of 500.
        const QString tag = feld(schritt, "tag");
        const QString text = feld(schritt, "text");
        const QString selektor = feld(schritt, "selektor");
        if (aktion == u"klick" && text.isEmpty() && (tag == u"svg" || tag == u"path")) continue;  // bare icon
        // A click on a native selection box only opens or closes its list (its text is every
        // option, so it would pass for the market); the choice itself comes as the input.
        if (aktion == u"klick" && tag == u"select") continue;
        // Without a selector and a text, nothing would be left to find the element by.
        if (selektor.isEmpty() && text.isEmpty()) continue;

        if (!schritte.empty()) {
            const basis::Json& letzter = schritte.back();
            const bool gleich = feld(letzter, "selektor") == selektor;
            // Only the directly preceding kept step is compared. Inputs "K", "Kö" and "Köln" in
            // one field leave a single step with "Köln", while a kept click between two inputs
            // keeps both. An "enter" is a different action and stays a step of its own.
            if (aktion == u"eingabe" && feld(letzter, "aktion") == u"eingabe" && gleich) {
                schritte.back() = std::move(schritt);  // the later value wins
                continue;
            }
            // A list option is reported on mouse press and the click may follow.
            if (aktion == u"klick" && feld(letzter, "aktion") == u"klick" && gleich) continue;
        }
        schritte.push_back(std::move(schritt));
    }

    // Phase 2: which step names the market.
    const auto ist_eingabe = [](const basis::Json& s) {
        const QString a = feld(s, "aktion");
        return a == u"eingabe" || a == u"enter";
    };
    // Each later input with a value overwrites the index, so the last one counts: after a postcode
    // and then a market name, the market name is taken. -1 means that nothing was entered.
    qsizetype markteingabe = -1;
    for (size_t i = 0; i < schritte.size(); ++i)
        if (ist_eingabe(schritte[i]) && !feld(schritte[i], "wert").isEmpty()) markteingabe = qsizetype(i);

    if (markteingabe >= 0) {
        // The market is typed or selected.
        const basis::Json eingabe = schritte[size_t(markteingabe)];
        // Both values come from a copy of the step, because the loop below replaces `wert` in the
        // list itself.
        const QString beispiel = feld(eingabe, "wert");
        const QString selektor = feld(eingabe, "selektor");
        // An "enter" in the same field gets the placeholder as well. Inputs with other selectors
        // keep their recorded value.
        for (auto& s : schritte)
            if (ist_eingabe(s) && feld(s, "selektor") == selektor) s["wert"] = MARKT_PLATZHALTER.toString().toStdString();
        const QStringList woerter = markt_normal(beispiel).split(u' ', Qt::SkipEmptyParts);
        for (size_t i = size_t(markteingabe) + 1; i < schritte.size(); ++i) {
            basis::Json& s = schritte[i];
            if (feld(s, "aktion") != u"klick") continue;
            bool wahl = ist_option(s);
            // The empty check matters: all_of is true for an empty list, so an input without
            // letters or digits would otherwise accept the first click that follows.
            if (!wahl && !woerter.isEmpty()) {
                const QString text = markt_normal(feld(s, "text"));
                // Every word has to occur, in whatever order and also inside longer words. For
                // "Nord Köln", a click on "Markt Köln-Nord, Hof 5" fits.
                wahl = std::all_of(woerter.begin(), woerter.end(), [&](const QString& w) { return text.contains(w); });
            }
            if (wahl) {
                // The first fitting click after the input becomes the hit. Later steps, such as a
                // confirmation, stay in the list as they are.
                s["aktion"] = "treffer";
                return {erste(schritte), beispiel};
            }
        }
        if (feld(eingabe, "tag") == u"select") return {erste(schritte), beispiel};  // a native box needs no click
        return {basis::Json::array(), beispiel};
    }

    // The market is chosen by clicks.
    qsizetype wahl = -1;
    // The last option with a text wins, so in nested lists "Hessen" followed by "Kassel" gives
    // "Kassel". The text is required because it becomes the example.
    for (size_t i = 0; i < schritte.size(); ++i) {
        const basis::Json& s = schritte[i];
        if (feld(s, "aktion") == u"klick" && !basis::trimmen(feld(s, "text")).isEmpty() && ist_option(s)) wahl = qsizetype(i);
    }
    // Without a recognisable list option, the last click whose label names both a place and an
    // action, such as "Filiale übernehmen", serves as the anchor for the search.
    if (wahl < 0) {
        qsizetype bestaetigung = -1;
        for (size_t i = 0; i < schritte.size(); ++i) {
            const basis::Json& s = schritte[i];
            const QString text = basis::falten(feld(s, "text"));
            if (feld(s, "aktion") == u"klick" && bestaetigung_ort().match(text).hasMatch() &&
                bestaetigung_tat().match(text).hasMatch())
                bestaetigung = qsizetype(i);
        }
        if (bestaetigung < 0) return {basis::Json::array(), QString()};
        // Walks back to the nearest click that has a text and is no closing label. With "Köln
        // Mitte", "Schließen", "Markt auswählen" the anchor is index 2, index 1 is skipped and
        // index 0 is the market.
        for (qsizetype i = bestaetigung - 1; i >= 0; --i) {
            const basis::Json& s = schritte[size_t(i)];
            const QString text = basis::trimmen(feld(s, "text"));
            if (feld(s, "aktion") == u"klick" && !text.isEmpty() && !schliessen().match(text).hasMatch()) {
                wahl = i;
                break;
            }
        }
        if (wahl < 0) return {basis::Json::array(), QString()};
    }
    basis::Json& markt = schritte[size_t(wahl)];
    const QString beispiel = basis::trimmen(feld(markt, "text"));
    markt["aktion"] = "treffer";
    return {erste(schritte), beispiel};
}

// The shop part ends at the first dot, so "beispiel.de" gives "beispiel". A domain that starts
// with a dot leaves nothing and falls back to "Markt". The length limit applies to the joined
// name, so a long market name loses its end.
QString profilname(const QString& domain, const QString& ziel) {
    QString shop = domain.isEmpty() ? QStringLiteral("Markt") : domain;
    const qsizetype punkt = shop.indexOf(u'.');
    if (punkt >= 0) shop.truncate(punkt);
    QString titel = basis::titelschrift(basis::trimmen(shop));
    if (titel.isEmpty()) titel = QStringLiteral("Markt");
    const QString markt = basis::woerter_teilen(ziel).join(u' ');
    return anfang(titel + QStringLiteral(" \u2013 ") + markt, 80);
}

// Both sides are folded before the comparison, so "markt köln" in `vergeben` also blocks "Markt
// Köln".
QString freier_profilname(const QString& basis_name, const QStringList& vergeben, qsizetype laenge) {
    std::set<QString> belegt;
    for (const QString& name : vergeben) belegt.insert(basis::falten(name));
    const QString grund = laenge >= 0 ? anfang(basis_name, laenge) : basis_name;
    if (!belegt.count(basis::falten(grund))) return grund;
    // Fewer names than tries exist, so one of the numbers is free.
    const qsizetype versuche = qsizetype(belegt.size()) + 1;
    // Three different taken names give four tries, 2 to 5, and at least one of those candidates
    // has to be free.
    for (qsizetype n = 2; n <= versuche + 1; ++n) {
        const QString zusatz = QLatin1Char(' ') + QString::number(n);
        // The suffix is plain ASCII, so its size equals its code points. With `laenge` 10,
        // "Beispielmarkt" gives "Beispiel 2", and from number 10 on one more letter goes: "Beispie
        // 10".
        const QString kandidat =
            laenge >= 0 ? anfang(basis_name, std::max<qsizetype>(0, laenge - zusatz.size())) + zusatz
                        : basis_name + zusatz;
        if (!belegt.count(basis::falten(kandidat))) return kandidat;
    }
    return grund;
}

std::optional<basis::Json> ergebnis_aus_js(const QVariant& wert) {
    try {
        if (wert.typeId() == QMetaType::QVariantMap) {
            // The map goes through compact JSON text, so both kinds of answer end in the same
            // parser and the same object check.
            const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(wert.toMap())).toJson(QJsonDocument::Compact);
            auto gelesen = basis::json_versuchen(std::string_view(text.constData(), size_t(text.size())));
            if (gelesen && gelesen->is_object()) return gelesen;
            return std::nullopt;
        }
        if (wert.typeId() != QMetaType::QString) return std::nullopt;
        const QString text = wert.toString();
        // The length is checked before the conversion and the parse, so an oversized text costs
        // neither.
        if (text.size() > MAX_ANTWORT || basis::trimmen(text).isEmpty()) return std::nullopt;
        const QByteArray roh = text.toUtf8();
        auto gelesen = basis::json_versuchen(std::string_view(roh.constData(), size_t(roh.size())));
        if (!gelesen || !gelesen->is_object()) return std::nullopt;
        return gelesen;
    } catch (const std::exception&) {
        return std::nullopt;  // an answer the reader cannot take counts as not there yet
    }
}

}  // namespace markttraining
