/*
 * Supplies the captions, explanations and status words that the views show, and turns names,
 * prices and percentages into display text. The lists and tables are function-local statics: each
 * is filled on first use and then stays as it is, so translated ones keep the language that was in
 * force at that moment. Status, price basis and template names are translated at every call
 * instead. Grouped column positions are found by looking a translated caption up in the translated
 * column list, so both places must use the same source text. vokabular_aufbauen fills the main
 * tables in one go and has to run after the interface language is set.
 */
#include "vokabular/vokabular.h"

#include "basis/fehler.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"
#include "vokabular/feldwerte.h"

#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstddef>
#include <charconv>

namespace vokabular {

using sprache::t;

Texttabelle::Texttabelle(std::initializer_list<Eintrag> eintraege) : eintraege_(eintraege) {}

// Tells a missing key apart from one whose text happens to equal the default a caller would pass
// to wert. Keys are compared exactly, including case.
bool Texttabelle::enthaelt(const QString& schluessel) const {
    for (const auto& [k, w] : eintraege_)
        if (k == schluessel) return true;
    return false;
}

// If a key occurs twice, the first entry wins; the constructor does not check for duplicates. An
// unknown key gives back `standard`.
QString Texttabelle::wert(const QString& schluessel, const QString& standard) const {
    // A handful of entries: a linear search is faster than hashing here.
    for (const auto& [k, w] : eintraege_)
        if (k == schluessel) return w;
    return standard;
}

namespace {

// The captions as the German interface writes them: the source texts of both views.
const char* const EINZEL_QUELLEN[] = {
    "",         "Eigene Nr.", "Bezeichnung", "Preis",          "Änderung", "Händler", "Markt / Profil", "Bereich",
    "Status",   "Währung",    "Felder",      "Letzte Abfrage", "Adresse",  "Netto",   "Brutto",         "Menge",
};
// The order here defines the column positions: "Bester Preis" is 5, for example. Inserting a
// caption shifts the later positions and gruppenstellen follows by itself, but renaming one here
// without renaming it there makes _g throw.
const char* const GRUPPEN_QUELLEN[] = {
    "",
    "Bezeichnung",
    "Eigene Nr.",
    "Bereich",
    "Eigener VK",
    "Bester Preis",
    "Spanne",
    "Günstigster Händler",
    "Quellen",
    "Verfügbar",
    "Inhalt",
    "Händler-Art.-Nr.",
    "Höchster Preis",
    "Position",
    "Notiz",
    "Bester Preis netto",
    "Höchster Preis netto",
};

// The array length is deduced, so adding a caption needs no count to be updated. Both variants
// keep the source order, so an index means the same column in the translated and in the German
// list.
template <std::size_t N>
QStringList liste_aus(const char* const (&quellen)[N], bool uebersetzen) {
    QStringList liste;
    for (const char* text : quellen)
        liste << (uebersetzen ? t(text) : sprache::t_in(u"de", QString::fromUtf8(text)));
    return liste;
}

}  // namespace

const QStringList& SPALTEN() {
    static const QStringList spalten = liste_aus(EINZEL_QUELLEN, true);
    return spalten;
}

const QStringList& GRUPPEN_SPALTEN() {
    static const QStringList spalten = liste_aus(GRUPPEN_QUELLEN, true);
    return spalten;
}

// Runs parallel to SPALTEN: index 3 is "Preis" here and its translation there, which lets a
// caption be carried between the languages by position.
const QStringList& SPALTEN_DEUTSCH() {
    static const QStringList spalten = liste_aus(EINZEL_QUELLEN, false);
    return spalten;
}

const QStringList& GRUPPEN_SPALTEN_DEUTSCH() {
    static const QStringList spalten = liste_aus(GRUPPEN_QUELLEN, false);
    return spalten;
}

// Expects the caption in the interface language, as GRUPPEN_SPALTEN holds it. An unknown name
// throws instead of returning -1, so no caller goes on with an invalid column. If two captions
// were translated to the same words, both would resolve to the first of them.
int _g(const QString& name) {
    const qsizetype stelle = GRUPPEN_SPALTEN().indexOf(name);
    if (stelle < 0)
        throw basis::Eingabefehler(sprache::t("Unbekannte Spalte der Gruppenansicht: {name}", {{u"name", name}}));
    return static_cast<int>(stelle);
}

namespace {

// The grouped view's column positions, computed once from the translated captions.
struct Gruppenstellen {
    // gruppenstellen fills these by position, not by name. All are int, so a changed order here
    // without the same change there compiles and silently swaps columns.
    int bezeichnung, nummer, bereich, vk, bester_preis, spanne, shop, quellen, verfuegbar, inhalt,
        shopnummer, hoechster, position, bester_netto, hoechster_netto;
};

// If one lookup throws, the static stays uninitialised and the next call tries again from the
// start.
const Gruppenstellen& gruppenstellen() {
    static const Gruppenstellen g{
        _g(t("Bezeichnung")),
        _g(t("Eigene Nr.")),
        _g(t("Bereich")),
        _g(t("Eigener VK")),
        _g(t("Bester Preis")),
        _g(t("Spanne")),
        _g(t("Günstigster Händler")),
        _g(t("Quellen")),
        _g(t("Verfügbar")),
        _g(t("Inhalt")),
        _g(t("Händler-Art.-Nr.")),
        _g(t("Höchster Preis")),
        _g(t("Position")),
        _g(t("Bester Preis netto")),
        _g(t("Höchster Preis netto")),
    };
    return g;
}

}  // namespace

// The first call to any of these accessors works out all positions together, so each of them can
// throw Eingabefehler when any one caption is not found, not just its own.
int GRUPPE_BEZEICHNUNG() { return gruppenstellen().bezeichnung; }
int GRUPPE_NUMMER() { return gruppenstellen().nummer; }
int GRUPPE_BEREICH() { return gruppenstellen().bereich; }
int GRUPPE_VK() { return gruppenstellen().vk; }
int GRUPPE_BESTER_PREIS() { return gruppenstellen().bester_preis; }
int GRUPPE_SPANNE() { return gruppenstellen().spanne; }
int GRUPPE_SHOP() { return gruppenstellen().shop; }
int GRUPPE_QUELLEN() { return gruppenstellen().quellen; }
int GRUPPE_VERFUEGBAR() { return gruppenstellen().verfuegbar; }
int GRUPPE_INHALT() { return gruppenstellen().inhalt; }
int GRUPPE_SHOPNUMMER() { return gruppenstellen().shopnummer; }
int GRUPPE_HOECHSTER() { return gruppenstellen().hoechster; }
int GRUPPE_POSITION() { return gruppenstellen().position; }
int GRUPPE_BESTER_NETTO() { return gruppenstellen().bester_netto; }
int GRUPPE_HOECHSTER_NETTO() { return gruppenstellen().hoechster_netto; }

// Columns are named by translated caption, not by index, so moving a column in SPALTEN does not
// affect this list. Each text has to stay identical to its caption in EINZEL_QUELLEN to be
// matched.
const QStringList& LEISE_SPALTEN() {
    static const QStringList liste{
        t("Währung"), t("Felder"), t("Letzte Abfrage"), t("Adresse"), t("Netto"), t("Brutto"), t("Menge"),
    };
    return liste;
}

// The counterpart for the grouped view; each text has to match a caption in GRUPPEN_QUELLEN.
const QStringList& LEISE_GRUPPEN_SPALTEN() {
    static const QStringList liste{
        t("Händler-Art.-Nr."), t("Inhalt"),   t("Höchster Preis"),       t("Position"),
        t("Notiz"),            t("Bester Preis netto"), t("Höchster Preis netto"),
    };
    return liste;
}

// The sequence itself is the information: the index is the position in the old layout.
// "Bezeichnung", for example, was at 3 and is at 1 in GRUPPEN_SPALTEN. The two net price columns
// do not occur here, so adding them would misdescribe old states.
const QStringList& ALTE_GRUPPEN_REIHENFOLGE() {
    // "Shop-Art.-Nr." and "Günstigster Shop" are the captions stored by the first layout;
    // translating them would stop old states from being recognised.
    static const QStringList liste{
        QString(),
        t("Eigene Nr."),
        QStringLiteral("Shop-Art.-Nr."),
        t("Bezeichnung"),
        t("Bereich"),
        t("Inhalt"),
        t("Quellen"),
        QStringLiteral("Günstigster Shop"),
        t("Bester Preis"),
        t("Höchster Preis"),
        t("Spanne"),
        t("Eigener VK"),
        t("Position"),
        t("Verfügbar"),
        t("Notiz"),
    };
    return liste;
}

// Names only columns that ALTE_GRUPPEN_REIHENFOLGE knows; the current list, LEISE_GRUPPEN_SPALTEN,
// has these three and four more.
const QStringList& ALTE_LEISE_GRUPPEN_SPALTEN() {
    static const QStringList liste{t("Höchster Preis"), t("Position"), t("Notiz")};
    return liste;
}

// Holds only the columns whose header differs from the caption; for others, wert gives back the
// default it is passed. The caption remains the key: a header such as "Niedrigster Preis\nbrutto"
// passed to _g would throw.
const Texttabelle& GRUPPEN_ANZEIGENAMEN() {
    static const Texttabelle tabelle{
        {t("Händler-Art.-Nr."), t("Händler-\nArt.-Nr.")},
        {t("Bester Preis"), t("Niedrigster Preis\nbrutto")},
        {t("Bester Preis netto"), t("Niedrigster Preis\nnetto")},
        {t("Höchster Preis"), t("Höchster Preis\nbrutto")},
        {t("Höchster Preis netto"), t("Höchster Preis\nnetto")},
        {t("Spanne"), t("Preisspanne")},
        {t("Günstigster Händler"), t("Günstigster\nAnbieter")},
    };
    return tabelle;
}

// Undoes the line breaks of a header for places that need one line. "Niedrigster Preis\nbrutto"
// becomes "Niedrigster Preis brutto", while "Händler-\nArt.-Nr." becomes "Händler-Art.-Nr."
// because a part ending in a hyphen is joined without a space.
QString einzeilig(const QString& kopftext) {
    const QStringList zeilen = kopftext.split(u'\n');
    QString text;
    for (const QString& roh : zeilen) {
        const QString zeile = roh.trimmed();
        // Without this, an empty line in the header would leave an extra space in the result.
        if (zeile.isEmpty()) continue;
        if (!text.isEmpty() && !text.endsWith(u'-')) text += u' ';
        text += zeile;
    }
    return text;
}

// One table serves both views, so a caption they share, such as "Bereich", has a single
// explanation that must be right for both. Some columns, "Verfügbar" and "Menge" among them, have
// no entry, so callers get their default for those.
const Texttabelle& SPALTEN_ERKLAERT() {
    static const Texttabelle tabelle{
        {t("Eigene Nr."),
         t("Ihre eigene Artikelnummer, z. B. aus SAP.\nMehrere Händler mit derselben Nummer gehören zusammen und "
           "werden verglichen.")},
        {t("Bezeichnung"), t("Frei wählbar – nur zum Wiedererkennen in der Liste.")},
        {t("Preis"),
         t("Der zuletzt gelesene Preis. Fett, weil er die Frage beantwortet, für die es dieses Programm gibt.")},
        {t("Änderung"), t("Unterschied zur vorherigen Abfrage.\nRot heißt teurer geworden, grün günstiger.")},
        {t("Händler"), t("Von welcher Seite der Preis stammt.")},
        {t("Markt / Profil"),
         t("Der gespeicherte Browser, mit dem diese Seite geöffnet wird – mit Anmeldung und Cookies.\nNötig, "
           "wenn ein Händler Preise erst nach dem Anmelden zeigt.")},
        {t("Bereich"), t("Freie Einteilung, z. B. Warengruppe. Nur zum Filtern.")},
        {t("Händler-Art.-Nr."),
         t("Artikelnummer, die der Händler für das Produkt verwendet. Sie kann von Ihrer eigenen Artikelnummer "
           "und von der EAN abweichen.")},
        {t("Status"), t("Ob die letzte Abfrage geklappt hat. Ein Klick auf die Zeile zeigt Genaueres.")},
        {t("Währung"), t("Wird von der Seite mitgelesen, sofern angegeben.")},
        {t("Felder"),
         t("Wie viele der angelegten Felder eine Stelle auf der Seite haben.\n„0 von 2“ heißt: hier wird noch "
           "nichts gelesen.")},
        {t("Letzte Abfrage"), t("Wann dieser Wert geholt wurde.")},
        {t("Adresse"), t("Die Produktseite beim Händler.")},
        {t("Quellen"), t("Wie viele Händler für diese Artikelnummer einen Preis geliefert haben.")},
        {t("Günstigster Händler"), t("Anbieter des niedrigsten vergleichbaren Marktpreises.")},
        {t("Bester Preis"),
         t("Niedrigster vergleichbarer Marktpreis über alle Händler und Preisstaffeln – einschließlich Gebinde- "
           "und Steuerumrechnung.")},
        {t("Bester Preis netto"),
         t("Niedrigster vergleichbarer Nettomarktpreis über alle Händler und Preisstaffeln – einschließlich "
           "Gebindeumrechnung.")},
        {t("Höchster Preis"),
         t("Höchster vergleichbarer Marktpreis über alle Händler und Preisstaffeln. Bei nur einer Quelle kann "
           "dies deren höchste Staffel, zum Beispiel die 1er-Menge, sein.")},
        {t("Höchster Preis netto"),
         t("Höchster vergleichbarer Nettomarktpreis über alle Händler und Preisstaffeln. Bei nur einer Quelle "
           "kann dies deren höchste Staffel sein.")},
        {t("Spanne"),
         t("Differenz zwischen niedrigstem und höchstem vergleichbaren Marktpreis einschließlich vorhandener "
           "Preisstaffeln.")},
        {t("Eigener VK"), t("Ihr Verkaufspreis, beim Artikel eingetragen.")},
        {t("Inhalt"),
         t("Menge oder Gebinde, beim Artikel eingetragen – z. B. 6×1,5 L. Grundlage für die Umrechnung.")},
        {t("Position"), t("Der wievielt günstigste Anbieter Sie mit Ihrem VK wären.")},
        {t("Notiz"), t("Freier Text zum Artikel.")},
    };
    return tabelle;
}

// Only the labels are translated. The identification strings are the same in every language, so an
// entry can be recognised by its string but not by its label.
const QList<Browserkennung>& BROWSERKENNUNGEN() {
    static const QList<Browserkennung> liste{
        {t("Standard des eingebauten Browsers (empfohlen)"), QString()},
        {t("Chrome unter Windows"),
         QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                        "Chrome/124.0.0.0 Safari/537.36")},
        {t("Edge unter Windows"),
         QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                        "Chrome/124.0.0.0 Safari/537.36 Edg/124.0.0.0")},
        {t("Firefox unter Windows"),
         QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:126.0) Gecko/20100101 Firefox/126.0")},
        {t("Safari unter macOS"),
         QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                        "Version/17.4 Safari/605.1.15")},
    };
    return liste;
}

namespace {

// The three states of a reading and their German source texts.
struct Grundzustand {
    // The stored status, compared exactly; it is a key and must not be translated.
    const char16_t* status;
    const char* text;
};
// STATUS_TEXT addresses these entries by index, while status_gezeigt loops over them. A further
// entry would therefore be shown by status_gezeigt but be absent from STATUS_TEXT until it is
// added there too.
constexpr Grundzustand GRUNDZUSTAENDE[] = {
    {u"ok", "gelesen"},
    {u"neu", "noch nicht abgefragt"},
    {u"prüfen", "auffällig – bitte prüfen"},
};

}  // namespace

const Texttabelle& STATUS_TEXT() {
    static const Texttabelle tabelle{
        {QString::fromUtf16(GRUNDZUSTAENDE[0].status), t(GRUNDZUSTAENDE[0].text)},
        {QString::fromUtf16(GRUNDZUSTAENDE[1].status), t(GRUNDZUSTAENDE[1].text)},
        {QString::fromUtf16(GRUNDZUSTAENDE[2].status), t(GRUNDZUSTAENDE[2].text)},
    };
    return tabelle;
}

// An empty status is treated as "neu", so it shows the circle and "noch nicht abgefragt". Any
// status outside the three basic ones gets "!", and its words come from feldwert_gezeigt: "Zugriff
// blockiert" keeps its meaning and is shown translated.
QString status_mit_symbol(const QString& status) {
    const QString s = status.isEmpty() ? QStringLiteral("neu") : status;
    QString zeichen;
    if (s == u"ok")
        zeichen = QStringLiteral("✓");
    else if (s == u"neu")
        zeichen = QStringLiteral("○");
    else if (s == u"prüfen")
        zeichen = QStringLiteral("⚠");
    else
        zeichen = QStringLiteral("!");
    return zeichen + QStringLiteral("  ") + status_gezeigt(s);
}

// The three basic states are tried first; the rest goes to feldwert_gezeigt, which knows markers,
// run states and availability words and returns unknown text unchanged. An empty status stays
// empty here, since only status_mit_symbol replaces it by "neu".
QString status_gezeigt(const QString& status) {
    // Translated at every call, as the field values are: the same words in every window and
    // file of this language.
    for (const Grundzustand& z : GRUNDZUSTAENDE)
        if (status == QStringView(z.status)) return t(z.text);
    return feldwert_gezeigt(status);
}

// Any other basis is returned as it stands, so an unexpected stored value stays visible.
QString preisbasis_gezeigt(const QString& basis) {
    if (basis == u"brutto") return t("brutto");
    if (basis == u"netto") return t("netto");
    return basis;
}

// In German, 14.9 with "EUR" and "brutto" gives "Gelesen: 14,90 EUR (brutto)". The currency is
// inserted as passed; only the amount and the basis are adapted to the language.
QString gelesen_zeile(double preis, const QString& waehrung, const QString& basis) {
    return t("Gelesen") + QStringLiteral(": ") + preise::betrag_anzeige(preis) + u' ' + waehrung + QStringLiteral(" (") +
           preisbasis_gezeigt(basis) + u')';
}

namespace {

// The domain's ending with its dot (".de", ".com"), or nothing for a name that is no domain.
qsizetype endung_laenge(const QString& name) {
    // Only the last dot counts: "beispiel.de" gives 3, and "beispiel.co.uk" also gives 3, for
    // ".uk". A name with a space or slash does not match and gives 0.
    static const QRegularExpression endung(QStringLiteral("^[^\\s/]+(\\.[A-Za-z]{2,6})$"));
    const QRegularExpressionMatch treffer = endung.match(name);
    return treffer.hasMatch() ? treffer.capturedLength(1) : 0;
}

// The longest start `name` has in common with another of the sorted `nachbarn`.
qsizetype geteilter_anfang(const QString& name, const QStringList& nachbarn) {
    // Counts equal UTF-16 units from the start and is case-sensitive, like the ordering used for
    // the search.
    const auto gemeinsam = [&name](const QString& anderer) {
        qsizetype i = 0;
        while (i < name.size() && i < anderer.size() && name.at(i) == anderer.at(i)) ++i;
        return i;
    };
    // In sorted order the names nearest in their start stand next to where `name` stands.
    const auto stelle = std::lower_bound(nachbarn.cbegin(), nachbarn.cend(), name);
    // With "alpha-markt.de", "alpha-shop.de" and "beta.de" as neighbours, "alpha-shop.de" shares 6
    // units ("alpha-") with the one before and 0 with the one after, so the result is 6. One
    // differing name on each side is enough, because names further away cannot share a longer
    // start.
    qsizetype laenge = 0;
    for (auto vor = stelle; vor != nachbarn.cbegin();) {
        --vor;
        if (*vor == name) continue;
        laenge = std::max(laenge, gemeinsam(*vor));
        break;
    }
    // lower_bound lands on the name's own entry if the list contains it. Without skipping it, the
    // whole name would count as shared.
    for (auto nach = stelle; nach != nachbarn.cend(); ++nach) {
        if (*nach == name) continue;
        laenge = std::max(laenge, gemeinsam(*nach));
        break;
    }
    return laenge;
}

}  // namespace

// Prepares the list that haendler_gekuerzt expects. Sorting must come before std::unique, which
// drops only adjacent duplicates, and the binary search in geteilter_anfang depends on the same
// order. The list is taken by value, so the caller's copy keeps its order.
QStringList haendler_nachbarn(QStringList namen) {
    namen.removeAll(QString());
    namen.sort();
    namen.erase(std::unique(namen.begin(), namen.end()), namen.end());
    return namen;
}

// Returns the name unchanged if it fits into `breite` pixels. Otherwise it prefers a long start
// plus the domain ending, and switches to a short start plus a long end when the visible start
// would not distinguish the name from a neighbour. `nachbarn` must be sorted, as haendler_nachbarn
// returns it.
QString haendler_gekuerzt(const QString& name, const QFontMetrics& masse, int breite, const QStringList& nachbarn) {
    if (masse.horizontalAdvance(name) <= breite) return name;
    const QString auslassung(QChar(0x2026));
    // Never between the two halves of a surrogate pair.
    const auto ganz = [&name](qsizetype stelle) {
        // Moves a cut that would fall inside a pair one unit back, to before the pair. The bounds
        // check comes first so that name.at is never called with the full length.
        return stelle > 0 && stelle < name.size() && name.at(stelle).isLowSurrogate() ? stelle - 1 : stelle;
    };
    const qsizetype endung = endung_laenge(name);
    const qsizetype geteilt = geteilter_anfang(name, nachbarn);
    // `behalten` characters in all: the start up to the ending, or a short start and the end.
    const auto vorn_lang = [&](qsizetype behalten) {
        // The ending is part of `behalten`: with 10 and ".de", 7 characters of the start remain,
        // so "beispielhandel.de" becomes "beispie….de". Below the length of the ending, the start
        // is empty but the ending is still shown whole.
        const qsizetype vorn = ganz(std::max<qsizetype>(0, behalten - endung));
        return name.left(vorn) + auslassung + name.right(endung);
    };
    const auto hinten_lang = [&](qsizetype behalten) {
        // About a quarter goes to the start, at least one character, and the rest to the end. With
        // 12, "alpha-shop-nord.de" keeps 3 and 9 and becomes "alp…p-nord.de".
        const qsizetype vorn = ganz(std::max<qsizetype>(1, behalten / 4));
        const qsizetype hinten = name.size() - ganz(name.size() - std::max<qsizetype>(0, behalten - vorn));
        return name.left(vorn) + auslassung + name.right(hinten);
    };
    // The most characters kept that still fit; the width grows with their number.
    const auto meiste = [&](const auto& kuerzen) {
        // Zero is the starting assumption and is never measured, so a result of 0 means that no
        // tested length fitted. The upper limit is one less than the length, since a shortened
        // name must leave something out.
        qsizetype unten = 0, oben = name.size() - 1;
        while (unten < oben) {
            // Rounded up so that `mitte` is always above `unten`. Rounded down, the range 4 to 5
            // would test 4 again and never end once 4 fits.
            const qsizetype mitte = (unten + oben + 1) / 2;
            if (masse.horizontalAdvance(kuerzen(mitte)) <= breite)
                unten = mitte;
            else
                oben = mitte - 1;
        }
        return unten;
    };
    // `vorn` includes the ending, which is why it is subtracted before the comparison. With 6
    // shared characters and ".de", at least 10 must fit: 10 - 3 = 7 goes one past the shared part,
    // whereas 9 would show "alpha-….de" for both names.
    const qsizetype vorn = meiste(vorn_lang);
    // The start tells the name apart once it reaches past what another name shares.
    if (vorn - endung > std::max<qsizetype>(geteilt, 0) && vorn - endung > 0) return vorn_lang(vorn);
    const qsizetype hinten = meiste(hinten_lang);
    // hinten_lang(0) would still contain the first character and be too wide, so only the ellipsis
    // is left, or an empty text if even that does not fit.
    if (hinten == 0) return masse.horizontalAdvance(auslassung) <= breite ? auslassung : QString();
    return hinten_lang(hinten);
}

// Translates only names that match a generated pattern completely. "Einzelpreis 2" is translated
// and keeps its " 2", as the second group includes the space; "Einzelpreis 02" or "Mein
// Einzelpreis" counts as the user's own wording and is returned unchanged.
QString vorlagenname_gezeigt(const QString& name) {
    static const QRegularExpression preisart(QStringLiteral("^(Einzelpreis|Staffelpreis)( [1-9][0-9]{0,5})?$"));
    static const QRegularExpression erkannt(QStringLiteral("^Automatisch erkannt ([0-9a-f]{10}|[1-9][0-9]{0,5})$"));
    if (const QRegularExpressionMatch m = preisart.match(name); m.hasMatch())
        return (m.captured(1) == u"Einzelpreis" ? t("Einzelpreis") : t("Staffelpreis")) + m.captured(2);
    // The identifier is either ten lower-case hex digits or a number of up to six digits without a
    // leading zero; it is carried over untranslated.
    if (const QRegularExpressionMatch m = erkannt.match(name); m.hasMatch())
        return t("Automatisch erkannt {kennung}", {{u"kennung", m.captured(1)}});
    return name;
}

// Counterpart of vorlagenname_gezeigt for an input field prefilled with the shown name. If the
// user leaves it unchanged, the German `vorschlag` is stored, so the name can still be translated
// later; any edited text is stored as typed.
QString vorlagenname_gespeichert(const QString& eingabe, const QString& vorschlag) {
    return eingabe == vorlagenname_gezeigt(vorschlag) ? vorschlag : eingabe;
}

bool status_nie_gelesen(const QString& status) { return status.isEmpty() || status == u"neu"; }

// True for exactly the statuses that status_mit_symbol marks with "!". "prüfen" does not count as
// a problem, because a value was read.
bool status_mit_problem(const QString& status) {
    return !status_nie_gelesen(status) && status != u"ok" && status != u"prüfen";
}

// In German with a sign, 12.25 gives "+12,2" and -3.5 gives "−3,5", each followed by the percent
// sign. Zero gets a plus when `mit_vorzeichen` is set.
QString prozent_de(double wert, bool mit_vorzeichen) {
    // to_chars rounds the exact binary value correctly (ties to even) and knows no locale.
    std::array<char, 400> puffer{};
    const auto [ende, fehler] = std::to_chars(puffer.data(), puffer.data() + puffer.size(), wert,
                                              std::chars_format::fixed, 1);
    // The largest finite double needs 309 digits before the point, so sign, point and one decimal
    // bring it to 312 characters, which the buffer holds.
    if (fehler != std::errc())
        throw basis::Eingabefehler(sprache::t("Prozentwert nicht darstellbar."));
    // to_chars writes no terminating null, so the length has to come from `ende`.
    QString text = QString::fromLatin1(puffer.data(), ende - puffer.data());
    // A negative value keeps its sign even when it rounds to zero ("-0.0").
    if (mit_vorzeichen && !text.startsWith(u'-')) text.prepend(u'+');
    // The decimal separator of the interface language, as every number on screen.
    if (sprache::aktuell() == QLatin1String("de")) text.replace(u'.', u',');
    // Has to follow the sign check above, which looks for the ASCII hyphen; replaced earlier, a
    // negative number would get a plus in front of its minus.
    text.replace(u'-', QChar(0x2212));
    return text + QStringLiteral(" %");
}

// A missing value shows as a dash, which keeps it distinct from a change of zero.
QString prozent_de(std::optional<double> wert, bool mit_vorzeichen) {
    if (!wert) return QStringLiteral("—");
    return prozent_de(*wert, mit_vorzeichen);
}

// Switches on the font's tabular digits so that numbers in a column line up. Before Qt 6.7 the
// body is empty and the font stays as it is, hence the maybe_unused.
void _ziffern_gleich_breit([[maybe_unused]] QFont& schrift) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    schrift.setFeature(QFont::Tag("tnum"), 1);
#endif
}

// Called for the side effect of filling the statics; the results are dropped. A caption that
// gruppenstellen cannot find then throws here and not in the middle of showing a view.
void vokabular_aufbauen() {
    SPALTEN();
    GRUPPEN_SPALTEN();
    gruppenstellen();
    LEISE_SPALTEN();
    LEISE_GRUPPEN_SPALTEN();
    ALTE_GRUPPEN_REIHENFOLGE();
    ALTE_LEISE_GRUPPEN_SPALTEN();
    GRUPPEN_ANZEIGENAMEN();
    SPALTEN_ERKLAERT();
    BROWSERKENNUNGEN();
    STATUS_TEXT();
}

QString noch_nicht_gebaut_text(const QString& befehl) {
    return t("„{befehl}“ ist in dieser Programmversion noch nicht verfügbar.", {{u"befehl", befehl}});
}

// Positions start with "Händler" at 0; unlike SPALTEN and GRUPPEN_SPALTEN, there is no empty
// caption in front.
const QStringList& SHOP_SPALTEN() {
    static const QStringList spalten{
        t("Händler"), t("Nächster Schritt"), t("Zugang / Anmeldung"), t("Preisstelle"),
        t("Suche"),   t("Quellen"),          t("Letzte Abfrage"),     t("Zustand"),
    };
    return spalten;
}

// Deliberately not passed through t: the names are the same in every interface language, so
// whatever reads them can rely on them. Renaming or reordering an entry changes the format for
// those readers.
const QStringList& MASCHINEN_SPALTEN() {
    static const QStringList spalten{
        QStringLiteral("item_no"),         QStringLiteral("description"),   QStringLiteral("category"),
        QStringLiteral("shop"),            QStringLiteral("market"),        QStringLiteral("url"),
        QStringLiteral("price"),           QStringLiteral("currency"),      QStringLiteral("previous_price"),
        QStringLiteral("difference"),      QStringLiteral("change_percent"), QStringLiteral("own_price"),
        QStringLiteral("gap_to_cheapest"), QStringLiteral("factor"),        QStringLiteral("status"),
        QStringLiteral("checked_at"),      QStringLiteral("action_type"),
    };
    return spalten;
}

}  // namespace vokabular
