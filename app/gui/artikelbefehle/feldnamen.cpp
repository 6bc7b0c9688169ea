/*
 * Turns an article key and its value into the words a question to the user shows. One function
 * looks up the label in a fixed table, the other formats the value by key; both compare the same
 * key strings, and neither keeps state that changes between calls. Keys without a rule of their
 * own still yield text: the key itself as name, the plain stored text as value.
 */
#include "artikelbefehle/feldnamen.h"

#include "basis/anzeige.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"

using sprache::t;

namespace artikelbefehle {

// The table holds the untranslated source texts and `t` runs at each call, so a label is
// translated when asked for, not when the static table is built.
QString feldname(const QString& schluessel) {
    static const std::pair<const char*, const char*> namen[] = {
        {"eigene_nummer", "Eigene Artikelnummer"},
        {"bezeichnung", "Bezeichnung"},
        {"bereich", "Bereich"},
        {"eigener_preis", "Eigener VK"},
        {"vk_preisbasis", "Preisbasis des eigenen VK"},
        {"mwst_satz", "MwSt.-Satz"},
        {"ean", "EAN"},
        {"marke", "Marke"},
        {"hersteller_nr", "Herstellernummer"},
        {"inhalt", "Inhalt / Gebinde"},
        {"wichtig", "Priorität"},
        {"notiz", "Notiz"},
        {"url", "Adresse"},
        {"browserprofil", "Marktprofil"},
        {"warte_ms", "Wartezeit nach dem Laden"},
        {"faktor", "Umrechnung"},
        {"quell_preisbasis", "Preisbasis des Händlers"},
        {"bild_url", "Produktbild"},
        {"felder", "Preisstellen und Felder"},
        {"staffel", "Eigene Staffelpreise"},
    };
    for (const auto& [name, text] : namen)
        if (schluessel == QLatin1String(name)) return t(text);
    // An unknown key comes back unchanged, so the question still names something.
    return schluessel;
}

// The order of the checks matters: null and empty text leave as "(leer)" before the rules per key,
// so an unset `wichtig` reads "(leer)", not "Nein".
QString wertanzeige(const QString& schluessel, const db::Wert& wert) {
    if (schluessel == u"felder") return QString();
    if (db::ist_null(wert) || (db::ist_text(wert) && std::get<QString>(wert).isEmpty())) return t("(leer)");
    // Without a number the rules for price, rate, factor and wait fall through to the plain text
    // at the end.
    const std::optional<double> zahl = db::als_zahl(wert);
    if (schluessel == u"eigener_preis" && zahl) return preise::betrag_anzeige(zahl);
    if (schluessel == u"mwst_satz" && zahl) return basis::prozent_anzeige(*zahl);
    if (schluessel == u"faktor" && zahl) return basis::dezimal_anzeige(*zahl);
    // The cast drops decimals: 1500.7 shows as 1500 ms.
    if (schluessel == u"warte_ms" && zahl) return basis::ganz_anzeige(qint64(*zahl)) + QStringLiteral(" ms");
    if (schluessel == u"wichtig") return zahl && *zahl != 0 ? t("Ja") : t("Nein");
    const QString text = db::als_text(wert);
    if (schluessel == u"vk_preisbasis" || schluessel == u"quell_preisbasis") {
        if (text == u"brutto") return t("Brutto");
        if (text == u"netto") return t("Netto");
        if (text == u"auto") return t("Automatisch");
    }
    // Also reached by a price basis outside the three known words, which then shows as stored.
    return text;
}

}  // namespace artikelbefehle
