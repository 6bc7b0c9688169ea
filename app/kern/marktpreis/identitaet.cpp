/*
 * Decides whether a page answer belongs to an article by comparing identifiers kind by kind and,
 * only if these settle nothing, titles by similarity. identitaet_pruefen() does the whole work and
 * yields the verdict together with its reason; the two public functions at the end each run it and
 * return one half, so verdict and reason agree for the same input. The field's name, through
 * _marktcheck_feldart(), decides on both sides which list a value joins.
 */
#include "marktpreis/identitaet.h"

#include "basis/text.h"
#include "basis/url.h"
#include "produktintelligenz/inhalt.h"
#include "sprache/sprache.h"

#include <array>
#include <set>

namespace marktpreis {

using sprache::t;

namespace {

// The comparison is exact, so callers pass the text lowered or folded and the words in the same
// form.
bool enthaelt_eines(const QString& text, std::initializer_list<const char16_t*> woerter) {
    for (const char16_t* wort : woerter)
        if (text.contains(QStringView(wort))) return true;
    return false;
}

// An identifier kind takes precedence: "Herstellerbezeichnung" contains "bezeichnung" but counts
// as "mpn", so it is no title field.
bool ist_titelfeld(QStringView name) {
    return _marktcheck_feldart(name).isEmpty()
        && enthaelt_eines(basis::falten(name), {u"bezeichnung", u"produktname", u"titel"});
}

// The names are also the keys looked up in the structured data. Their positions index `erwartet`
// and `erkannt`, and art_name() relies on the same order.
const std::array<const char*, 3> ARTEN = {"gtin", "sku", "mpn"};

int art_index(const QString& art) {
    for (int i = 0; i < 3; ++i)
        if (art == QLatin1String(ARTEN[static_cast<size_t>(i)])) return i;
    return -1;
}

// Empty texts are dropped, since otherwise a value missing on both sides would look like a shared
// one.
std::set<QString> gefaltete_menge(const QStringList& texte) {
    std::set<QString> menge;
    for (const QString& s : texte)
        if (!s.isEmpty()) menge.insert(basis::falten(s));
    return menge;
}

}  // namespace

bool _marktcheck_produkt_erkannt(const basis::Json& gefunden, const basis::Json& felder) {
    const basis::Json& daten = antwort_daten(gefunden);
    for (const char* schluessel : {"sku", "gtin", "mpn", "name"})
        if (!basis::trimmen(feld_text(daten, schluessel)).isEmpty()) return true;
    if (!antwort_ueberschrift(gefunden).isEmpty()) return true;
    for (const basis::Json& eintrag : antwort_seite(gefunden)) {
        const std::optional<qsizetype> index = zugelassener_index(eintrag, felder);
        if (!index) continue;
        // The index was checked against `felder`, so this access is in range. The name alone
        // decides; the text found for the field is not looked at.
        const QString name = basis::klein(feld_text(felder[static_cast<size_t>(*index)], "name"));
        if (enthaelt_eines(name, {u"bezeichnung", u"produktname", u"artikelnummer", u"artikel-nr", u"händler-art",
                                  u"haendler-art", u"sku", u"ean", u"gtin"}))
            return true;
    }
    return false;
}

// The order settles names that fit several rules: "Hersteller-Artikelnummer" is "mpn", not "sku",
// because "hersteller" is tested first.
QString _marktcheck_feldart(QStringView name) {
    const QString n = basis::falten(name);
    if (enthaelt_eines(n, {u"ean", u"gtin"})) return QStringLiteral("gtin");
    if (enthaelt_eines(n, {u"hersteller", u"mpn"})) return QStringLiteral("mpn");
    if (enthaelt_eines(n, {u"artikelnummer", u"artikel-nr", u"sku"})) return QStringLiteral("sku");
    return {};
}

QString _marktcheck_slug(QStringView adresse) {
    QString pfad = basis::url_teilen(adresse).pfad;
    // Percent-decoding only: form decoding would turn a "+" into a blank.
    pfad.replace(u'+', QStringLiteral("%2B"));
    // Decoding comes before the cut, so an encoded slash separates as well: "/p/a%2Fb" gives "b".
    pfad = basis::form_dekodieren(pfad);
    while (pfad.endsWith(u'/')) pfad.chop(1);
    const qsizetype schnitt = pfad.lastIndexOf(u'/');
    if (schnitt >= 0) pfad = pfad.mid(schnitt + 1);
    pfad.replace(u'-', u' ');
    return pfad;
}

namespace {

// `fehlt` is empty exactly when `passt` is true.
struct Identitaet {
    bool passt = false;
    QString fehlt;  // the reason when not
};

QString art_name(size_t art) {
    if (art == 0) return t("EAN");
    if (art == 1) return t("Artikelnummer");
    return t("Herstellernummer");
}

Identitaet identitaet_pruefen(const basis::Json& gefunden, const Artikelangaben& artikel) {
    if (!_marktcheck_produkt_erkannt(gefunden, artikel.felder))
        return {false, t("die Seite zeigt weder Produktdaten (EAN, Artikelnummer, Name) noch eine Produktüberschrift")};
    const basis::Json& daten = antwort_daten(gefunden);
    // Anything but a list is replaced by an empty one, so the loops below have nothing to visit.
    // The conditional yields a temporary, which this reference keeps alive to the end of the
    // function.
    const basis::Json& felder = artikel.felder.is_array() ? artikel.felder : basis::Json::array();

    std::array<QStringList, 3> erwartet;
    std::array<QStringList, 3> erkannt;
    // Blank values may enter these lists; gefaltete_menge() and the title loop skip them.
    for (size_t i = 0; i < 3; ++i) erkannt[i].append(basis::trimmen(feld_text(daten, ARTEN[i])));
    QStringList soll_titel{basis::trimmen(artikel.bezeichnung)};
    QStringList titel{basis::trimmen(feld_text(daten, "name")), antwort_ueberschrift(gefunden)};

    if (artikel.ean) erwartet[0].append(basis::trimmen(*artikel.ean));
    for (const basis::Json& feld : felder) {
        const QString name = feld_text(feld, "name");
        const QString wert = basis::trimmen(feld_text(feld, "wert"));
        const int art = art_index(_marktcheck_feldart(name));
        if (art >= 0)
            erwartet[static_cast<size_t>(art)].append(wert);
        else if (ist_titelfeld(name))
            soll_titel.append(wert);
    }
    for (const basis::Json& eintrag : antwort_seite(gefunden)) {
        const std::optional<qsizetype> index = zugelassener_index(eintrag, felder);
        if (!index) continue;
        const QString name = feld_text(felder[static_cast<size_t>(*index)], "name");
        const QString text = basis::trimmen(feld_text(eintrag, "text"));
        const int art = art_index(_marktcheck_feldart(name));
        if (art >= 0)
            erkannt[static_cast<size_t>(art)].append(text);
        else if (ist_titelfeld(name))
            titel.append(text);
    }

    bool einig = false;
    bool eigene_nummer = false;
    for (size_t i = 0; i < 3; ++i) {
        const std::set<QString> soll = gefaltete_menge(erwartet[i]);
        const std::set<QString> ist = gefaltete_menge(erkannt[i]);
        // Noted before the jump below, so that an article's number counts even when the page shows
        // none of that kind; the choice of the reason further down depends on it.
        eigene_nummer = eigene_nummer || !soll.empty();
        // A kind with values on one side only is neither agreement nor contradiction.
        if (soll.empty() || ist.empty()) continue;
        bool gemeinsam = false;
        for (const QString& s : soll)
            if (ist.count(s)) gemeinsam = true;
        // One shared value is enough: {"123", "456"} against {"456"} agrees. Without one the check
        // ends here, even if an earlier kind agreed, so a matching EAN does not outweigh a
        // different article number. The reason quotes the first value of each sorted set, in
        // folded form.
        if (!gemeinsam)
            return {false, t("die {art} der Seite ({seite}) weicht von der des Artikels ({artikel}) ab",
                             {{u"art", art_name(i)}, {u"seite", *ist.begin()}, {u"artikel", *soll.begin()}})};
        einig = true;
    }
    // Stands after the loop, because a later kind may still contradict.
    if (einig) return {true, {}};

    const QString slug = _marktcheck_slug(artikel.adresse);
    // "bio vollmilch 1 l" has 17 characters and is used, "bio milch" has 9 and is not. The slug
    // goes last, so the reason quotes it only when the article has no other title.
    if (basis::laenge_codepunkte(slug) >= 12) soll_titel.append(slug);
    QString erster_soll, erster_ist;
    for (const QString& soll : soll_titel) {
        if (soll.isEmpty()) continue;
        if (erster_soll.isEmpty()) erster_soll = soll;
        for (const QString& ist : titel) {
            if (ist.isEmpty()) continue;
            if (erster_ist.isEmpty()) erster_ist = ist;
            // One pair that is similar enough decides; the remaining ones are not compared.
            if (produktintelligenz::textaehnlichkeit(soll, ist) >= 0.55) return {true, {}};
        }
    }
    // The order of these reasons matters: `erster_ist` is filled only while an own title is being
    // compared, so an empty one says something about the page only after `erster_soll` is known to
    // be filled.
    if (erster_soll.isEmpty() && eigene_nummer)
        return {false, t("die Seite nennt die EAN oder Artikelnummer des Artikels nicht, und der Artikel hat keine "
                         "Bezeichnung zum Vergleich")};
    if (erster_soll.isEmpty())
        return {false, t("der Artikel hat weder Bezeichnung noch EAN oder Artikelnummer zum Vergleich")};
    if (erster_ist.isEmpty())
        return {false, t("die Seite nennt weder EAN, Artikelnummer noch Produktbezeichnung zum Vergleich")};
    // Both titles are cut to 80 code points to keep the message short.
    return {false, t("die Produktbezeichnung der Seite („{seite}“) passt nicht zur Bezeichnung des Artikels („{artikel}“)",
                     {{u"seite", basis::anfang_codepunkte(erster_ist, 80)},
                      {u"artikel", basis::anfang_codepunkte(erster_soll, 80)}})};
}

}  // namespace

bool _marktcheck_produkt_passt(const basis::Json& gefunden, const Artikelangaben& artikel) {
    return identitaet_pruefen(gefunden, artikel).passt;
}

QString _marktcheck_fehlender_nachweis(const basis::Json& gefunden, const Artikelangaben& artikel) {
    return identitaet_pruefen(gefunden, artikel).fehlt;
}

}  // namespace marktpreis
