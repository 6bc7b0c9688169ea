/*
 * Compares two sets of identity fields and reports at most one kind of change, with its severity
 * and the reasons in words. The fields are read as text, identifiers and contents are normalised,
 * and a chain of tests then runs from the EAN down to the title alone, the first hit deciding.
 * Unit prices are worked out afterwards, whatever the verdict. The blocking flag comes last
 * because it follows from the severity the chain has set.
 */
#include "produktintelligenz/veraenderung.h"

#include "basis/text.h"
#include "sprache/sprache.h"

namespace produktintelligenz {

namespace {

// Limits of the title similarity, all strict.
constexpr double GRENZE_KENNUNG = 0.55;
constexpr double GRENZE_MARKE = 0.45;
// The weaker the other evidence, the further the titles must differ: a similarity of 0.40 counts
// together with a changed brand, but not on its own.
constexpr double GRENZE_TITEL = 0.35;

// A reason naming the old and the new value. The values go in after translating and are not
// searched again, so a value holding "{neu}" or "Shop" stays as it is.
QString wechsel(const char* text, const QString& alt, const QString& neu) {
    return sprache::t(text, {{u"alt", alt}, {u"neu", neu}});
}

QString titel_weicht_ab() { return sprache::t("Produktbezeichnung weicht deutlich ab"); }

// Sets kind and severity together. When no test calls it, the defaults stay: an empty kind and
// "gut".
void urteil(Produktveraenderung& v, const char* art, const char* schwere) {
    v.art = QString::fromLatin1(art);
    v.schwere = QString::fromLatin1(schwere);
}

}  // namespace

Produktveraenderung produktveraenderung(const Felder& alt, const Felder& neu, const db::Wert& alter_preis,
                                        const db::Wert& neuer_preis) {
    const auto feld = [](const Felder& f, const char* name) { return feldtext(f, QString::fromLatin1(name)); };
    // Reduced to digits before the emptiness tests, so an EAN field without any digit counts as
    // missing.
    const QString ean_a = ean_ziffern(feld(alt, "ean"));
    const QString ean_n = ean_ziffern(feld(neu, "ean"));
    const QString hersteller_a = feld(alt, "hersteller_nr");
    const QString hersteller_n = feld(neu, "hersteller_nr");
    const QString haendler_a = feld(alt, "haendler_nr");
    const QString haendler_n = feld(neu, "haendler_nr");
    const QString marke_a = feld(alt, "marke");
    const QString marke_n = feld(neu, "marke");
    const QString titel_a = feld(alt, "bezeichnung");
    const QString titel_n = feld(neu, "bezeichnung");

    Produktveraenderung v;
    // Both contents and the title similarity are filled in for every result, even when an earlier
    // test decides.
    v.alter_inhalt = inhalt_normalisieren(feld(alt, "inhalt"));
    v.neuer_inhalt = inhalt_normalisieren(feld(neu, "inhalt"));
    v.titel_aehnlichkeit = textaehnlichkeit(titel_a, titel_n);
    const double quote = v.titel_aehnlichkeit;

    // A value missing on either side is no evidence of a change. Only the comparison uses the
    // normalised forms; the reasons quote the values as read.
    const auto verschieden = [](const QString& a, const QString& b) {
        const QString na = kennung_normalisieren(a);
        const QString nb = kennung_normalisieren(b);
        return !na.isEmpty() && !nb.isEmpty() && na != nb;
    };
    // Past the first test of the chain this means the EANs are the same number, since differing
    // ones were caught there.
    const bool ean_beide = !ean_a.isEmpty() && !ean_n.isEmpty();
    const std::optional<Schluessel> schluessel_a = v.alter_inhalt.schluessel();
    const std::optional<Schluessel> schluessel_n = v.neuer_inhalt.schluessel();

    // The order is the ranking of the evidence. If the EAN and the content both changed, only the
    // product change is reported, so moving a branch alters which kind is shown.
    if (ean_beide && !ean_gleich(ean_a, ean_n)) {
        urteil(v, "produktwechsel", "fehler");
        v.gruende << wechsel("EAN geändert: {alt} → {neu}", ean_a, ean_n);
    } else if (verschieden(hersteller_a, hersteller_n)) {
        urteil(v, "produktwechsel", "fehler");
        v.gruende << wechsel("Herstellernummer geändert: {alt} → {neu}", hersteller_a, hersteller_n);
    } else if (verschieden(haendler_a, haendler_n)) {
        // A new retailer number alone is just a warning; a title similarity below 0.55 adds a
        // second reason but does not raise the severity.
        urteil(v, "kennung_geaendert", "warnung");
        v.gruende << wechsel("Händler-Artikelnummer geändert: {alt} → {neu}", haendler_a, haendler_n);
        if (quote < GRENZE_KENNUNG) v.gruende << titel_weicht_ab();
    } else if (schluessel_a && schluessel_n && *schluessel_a != *schluessel_n) {
        // With the same EAN on both sides the content cannot have changed legitimately.
        urteil(v, "packungsaenderung", ean_beide ? "fehler" : "warnung");
        // Shows the texts as the pages gave them, while the test used the keys: "1 kg" against
        // "1000 g" never gets here.
        v.gruende << wechsel("Inhalt geändert: {alt} → {neu}", v.alter_inhalt.roh(), v.neuer_inhalt.roh());
        if (ean_beide) v.gruende << sprache::t("Inhalt geändert, obwohl dieselbe EAN erkannt wurde");
    } else if (verschieden(marke_a, marke_n) && quote < GRENZE_MARKE) {
        // A different brand with a similar title is not reported.
        urteil(v, "produktwechsel_unsicher", "warnung");
        v.gruende << wechsel("Marke geändert: {alt} → {neu}", marke_a, marke_n) << titel_weicht_ab();
    } else if (!basis::trimmen(titel_a).isEmpty() && !basis::trimmen(titel_n).isEmpty() && quote < GRENZE_TITEL) {
        // Blank titles are excluded by the condition because one missing title gives similarity
        // 0.0, which would otherwise pass for a change.
        urteil(v, "produktwechsel_unsicher", "warnung");
        v.gruende << titel_weicht_ab();
    }

    const std::optional<double>& menge_a = v.alter_inhalt.gesamt();
    const std::optional<double>& menge_n = v.neuer_inhalt.gesamt();
    // Prices are comparable only per the same unit, and the zero tests guard the divisions. A
    // price of 2.00 for 500 g and then for 400 g gives 0.004 and 0.005 per gram.
    if (menge_a && *menge_a != 0.0 && menge_n && *menge_n != 0.0 &&
        v.alter_inhalt.einheit() == v.neuer_inhalt.einheit()) {
        // A price that does not read as a number voids both, so that no half pair is shown.
        bool lesbar = true;
        // A NULL price is not an unreadable one: it leaves its own side without a value, and the
        // other side is still calculated.
        if (!db::ist_null(alter_preis)) {
            const std::optional<double> p = db::als_zahl(alter_preis);
            if (p) v.einheitspreis_alt = *p / *menge_a;
            else lesbar = false;
        }
        if (lesbar && !db::ist_null(neuer_preis)) {
            const std::optional<double> p = db::als_zahl(neuer_preis);
            if (p) v.einheitspreis_neu = *p / *menge_n;
            else lesbar = false;
        }
        if (!lesbar) {
            // The old unit price may already be set when the new price turns out unreadable.
            v.einheitspreis_alt.reset();
            v.einheitspreis_neu.reset();
        }
    }

    v.blockieren = v.schwere == u"fehler";
    return v;
}

}  // namespace produktintelligenz
