/*
 * Turns the heading row of an import table into a map from field key to column position, and reads
 * yes/no and price-basis cells. Headings and aliases both pass through _kopfname, so a comparison
 * is plain equality of two texts normalised the same way. SPALTEN_ERKENNUNG holds the aliases as
 * written, and normalisiert derives the comparable form from it; both are built on first use and
 * then shared unchanged. Every cell reader here starts from wert_getrimmt, so they agree on what
 * an empty cell is.
 */
#include "importieren/spalten.h"

#include "basis/text.h"
#include "sprache/sprache.h"

#include <QRegularExpression>

namespace importieren {

namespace {

// The literals are decoded as UTF-8, so umlauts as in "größe" arrive whole only while the compiler
// keeps the source text in UTF-8.
QStringList liste(std::initializer_list<const char*> woerter) {
    QStringList l;
    for (const char* w : woerter) l << QString::fromUtf8(w);
    return l;
}

// The position of an entry is its rank in the matching, so a new field belongs where it should win
// or lose against the others. Hyphens survive _kopfname, which is why "sap-nr" and "sap nr" are
// both listed; full stops do not, so "mwst" and "mwst." end up as the same alias, which does no
// harm.
std::vector<std::pair<QString, QStringList>> tabelle_bauen() {
    std::vector<std::pair<QString, QStringList>> t = {
        {QStringLiteral("eigene_nummer"),
         liste({"sap", "sap-nr", "sap nr", "sapnummer", "artikelnummer", "artikel-nr", "artikelnr", "nummer",
                "eigene nummer", "eigene nr", "nr", "internal no", "item no", "item number"})},
        {QStringLiteral("url"), liste({"link", "url", "adresse", "webseite", "seite", "produktlink", "address"})},
        {QStringLiteral("bereich"),
         liste({"bereich", "kategorie", "warengruppe", "gruppe", "abteilung", "category"})},
        {QStringLiteral("bezeichnung"),
         liste({"bezeichnung", "artikel", "name", "beschreibung", "text", "description"})},
        {QStringLiteral("eigener_preis"),
         liste({"vk", "eigener preis", "eigener vk", "verkaufspreis", "unser preis", "preis eigen", "zielpreis",
                "own price", "own selling price", "selling price"})},
        {QStringLiteral("vk_preisbasis"),
         liste({"vk-preisbasis", "vk preisbasis", "vk-basis", "eigener vk basis", "netto/brutto",
                "own price basis"})},
        {QStringLiteral("mwst_satz"),
         liste({"mwst", "mwst.", "mwst %", "mwst. %", "mehrwertsteuer", "steuersatz", "vat", "vat rate"})},
        {QStringLiteral("quell_preisbasis"),
         liste({"händlerpreisbasis", "haendlerpreisbasis", "händler-preisbasis", "quell-preisbasis",
                "preisquelle basis", "supplier price basis"})},
        {QStringLiteral("notiz"), liste({"notiz", "bemerkung", "kommentar", "hinweis", "note"})},
        {QStringLiteral("ean"), liste({"ean", "gtin", "ean13", "ean-13", "barcode", "strichcode"})},
        {QStringLiteral("marke"), liste({"marke", "brand", "hersteller", "lieferant"})},
        {QStringLiteral("hersteller_nr"),
         liste({"herstellernummer", "hersteller-nr", "han", "mpn", "herstellerartikelnummer", "lieferantennummer",
                "manufacturer no"})},
        {QStringLiteral("inhalt"),
         liste({"inhalt", "menge", "gebinde", "größe", "groesse", "füllmenge", "fuellmenge", "verpackung",
                "content"})},
        {QStringLiteral("wichtig"),
         liste({"wichtig", "priorität", "prioritaet", "priorisiert", "mail-priorität", "mail priorität",
                "important", "priority"})},
    };
    // The six tier fields follow one pattern; each English alias stands last in its list.
    for (int i = 1; i <= 3; ++i) {
        const QString n = QString::number(i);
        // For i = 1 this adds the key "staffelmenge_1" with headings such as "staffel ab 1"; the
        // number is part of every alias, so the three steps cannot be confused.
        t.push_back({QStringLiteral("staffelmenge_") + n,
                     {QStringLiteral("staffelmenge ") + n, QStringLiteral("staffel ab ") + n,
                      QStringLiteral("staffelmenge") + n, QStringLiteral("menge staffel ") + n,
                      QStringLiteral("staffel menge ") + n, QStringLiteral("eigene staffelmenge ") + n,
                      QStringLiteral("tier quantity ") + n}});
        t.push_back({QStringLiteral("staffelpreis_") + n,
                     {QStringLiteral("staffelpreis ") + n, QStringLiteral("staffelpreis") + n,
                      QStringLiteral("preis staffel ") + n, QStringLiteral("staffel preis ") + n,
                      QStringLiteral("eigener staffelpreis ") + n, QStringLiteral("eigene staffelpreis ") + n,
                      QStringLiteral("tier price ") + n}});
    }
    return t;
}

// The aliases as _kopfname gives them, in table order.
const std::vector<std::pair<QString, QStringList>>& normalisiert() {
    // The lambda runs once, at the first call, and the reference returned stays valid for the rest
    // of the program.
    static const auto n = [] {
        std::vector<std::pair<QString, QStringList>> t;
        for (const auto& [feld, aliase] : SPALTEN_ERKENNUNG()) {
            QStringList l;
            // An alias is wrapped as a cell value so that it takes the same path as a heading read
            // from a file. An alias compared in its written form could miss: "mwst. %" would never
            // equal the normalised "mwst %".
            for (const QString& a : aliase) l << _kopfname(Zellwert(a));
            t.emplace_back(feld, l);
        }
        return t;
    }();
    return n;
}

// Empty for a value that counts as empty, else its text trimmed.
QString wert_getrimmt(const Zellwert& wert) {
    // The number 0 and false become empty here, while the text "0" stays "0". A text of blanks
    // does not count as empty at first, but trimming leaves nothing of it.
    return zelle_nichtig(wert) ? QString() : basis::trimmen(zelltext(wert));
}

}  // namespace

const std::vector<std::pair<QString, QStringList>>& SPALTEN_ERKENNUNG() {
    static const auto t = tabelle_bauen();
    return t;
}

QString _kopfname(const Zellwert& text) {
    QString s = basis::falten(wert_getrimmt(text));
    static const QRegularExpression LAUF(QStringLiteral("[.\\s]+"), QRegularExpression::UseUnicodePropertiesOption);
    // \s with Unicode properties misses a few of the white-space set (U+001C..U+001F, U+0085);
    // they are made plain blanks first.
    for (QChar& c : s)
        if (basis::ist_leerraum(c.unicode())) c = u' ';
    // A run mixing stops and blanks shrinks to one blank: "SAP. Nr." becomes "sap nr " here. The
    // second trim then removes the blank that a stop at either end leaves behind.
    s.replace(LAUF, QStringLiteral(" "));
    return basis::trimmen(s);
}

// Works on positions in the row as given, so the result fits data rows only while their columns
// are not shifted against the heading row. Unknown headings are left out without a message.
Zuordnung _spalten_zuordnen(const Zeile& kopfzeile) {
    Zuordnung karte;
    for (int pos = 0; pos < int(kopfzeile.size()); ++pos) {
        const QString kopf = _kopfname(kopfzeile[size_t(pos)]);
        if (kopf.isEmpty()) continue;
        for (const auto& [feld, aliase] : normalisiert()) {
            // A field keeps the leftmost column that matched it. With the headings "Link" and
            // "URL", "Link" takes url at position 0; "URL" then finds url taken, matches no other
            // field and stays unassigned.
            if (karte.count(feld)) continue;
            if (aliase.contains(kopf)) {
                karte[feld] = pos;
                // Stopping at the first match keeps one column from filling two fields.
                break;
            }
        }
    }
    return karte;
}

// Typed cells work as well as text: the whole number 1 reads as "1", and the boolean true as
// "True", which lower case turns into "true".
std::optional<bool> _wahrheitswert(const Zellwert& text) {
    const QString s = basis::klein(wert_getrimmt(text));
    static const QStringList JA = {QStringLiteral("1"),    QStringLiteral("ja"),   QStringLiteral("j"),
                                   QStringLiteral("yes"),  QStringLiteral("y"),    QStringLiteral("true"),
                                   QStringLiteral("wahr"), QStringLiteral("x"),    QStringLiteral("wichtig"),
                                   QStringLiteral("hoch")};
    // The empty QString() at the end is what makes an empty cell mean no. The number 0 and the
    // boolean false also arrive through it, because wert_getrimmt empties them; "0" catches the
    // text.
    static const QStringList NEIN = {QStringLiteral("0"),     QStringLiteral("nein"),   QStringLiteral("no"),
                                     QStringLiteral("n"),     QStringLiteral("false"),  QStringLiteral("falsch"),
                                     QStringLiteral("normal"), QString()};
    if (JA.contains(s)) return true;
    if (NEIN.contains(s)) return false;
    return std::nullopt;
}

// A nullopt has two possible sources: a word that is not understood, or an empty cell when
// `standard` itself is nullopt. A caller that must tell them apart has to check the cell for
// emptiness itself.
std::optional<QString> _preisbasis(const Zellwert& text, const std::optional<QString>& standard) {
    const QString s = basis::falten(wert_getrimmt(text));
    if (s == u"netto" || s == u"net" || s == u"net price") return QStringLiteral("netto");
    if (s == u"brutto" || s == u"gross" || s == u"gross price") return QStringLiteral("brutto");
    // The word "auto" is accepted only for a field whose default is "auto"; with the default
    // "brutto" the same cell gives nullopt.
    if (standard && *standard == u"auto" && (s == u"auto" || s == u"automatic")) return QStringLiteral("auto");
    if (s.isEmpty()) return standard;
    return std::nullopt;
}

QString aufbau_hilfe() {
    // The whole list is passed to sprache::t as one text. Nothing ties it to the alias table, so a
    // heading renamed or removed there has to be changed here by hand.
    return sprache::t("•  SAP  oder  Artikelnummer  –  die eigene Nummer (Pflicht)\n"
                      "•  Link  oder  URL  –  Adresse der Produktseite (Pflicht)\n"
                      "•  Bereich  –  freie Einteilung, etwa Warengruppe (optional)\n"
                      "•  Bezeichnung  –  Klartextname (optional)\n"
                      "•  VK  oder  Verkaufspreis  –  eigener Preis für den Abstand (optional)\n"
                      "•  VK-Preisbasis  –  brutto oder netto (optional)\n"
                      "•  MwSt. %  –  etwa 7 oder 19 (optional)\n"
                      "•  Händlerpreisbasis  –  auto, brutto oder netto (optional)\n"
                      "•  Notiz  –  freie Bemerkung (optional)\n"
                      "•  EAN, Marke, Herstellernummer, Inhalt  –  verbessern die Artikelsuche erheblich (optional)\n"
                      "•  Wichtig oder Priorität – für gefilterte E-Mail-Berichte (optional)");
}

}  // namespace importieren
