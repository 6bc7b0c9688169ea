#include "vokabular/feldwerte.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"
#include "vokabular/laufzustaende.h"

#include <QStringView>

#include <initializer_list>

namespace vokabular {

namespace {

using sprache::t;

// Searched by exact text: these are the program's own names and markers, written one way.
bool gleich_einem(const QString& text, std::initializer_list<const char16_t*> liste) {
    for (const char16_t* eintrag : liste)
        if (text == QStringView(eintrag)) return true;
    return false;
}

}  // namespace

std::optional<std::pair<QString, bool>> verfuegbarkeit_wort(const QString& text) {
    QStringView wert(text);
    if (const qsizetype strich = wert.lastIndexOf(u'/'); strich >= 0) {
        const QStringView vorn = wert.left(strich);
        if (!vorn.endsWith(u"schema.org", Qt::CaseInsensitive)) return std::nullopt;
        wert = wert.mid(strich + 1);
    }
    struct Wort {
        const char16_t* wert;
        const char* text;
        bool lieferbar;
    };
    static const Wort WOERTER[] = {
        {u"InStock", "lieferbar", true},           {u"InStoreOnly", "nur im Markt", true},
        {u"OnlineOnly", "nur online", true},       {u"LimitedAvailability", "begrenzt lieferbar", true},
        {u"PreOrder", "vorbestellbar", true},      {u"PreSale", "im Vorverkauf", true},
        {u"BackOrder", "nachbestellt", true},      {u"MadeToOrder", "auf Bestellung", true},
        {u"OutOfStock", "nicht lieferbar", false}, {u"SoldOut", "ausverkauft", false},
        {u"Discontinued", "nicht mehr erhältlich", false},
    };
    for (const Wort& w : WOERTER)
        if (wert.compare(QStringView(w.wert), Qt::CaseInsensitive) == 0) return std::pair{t(w.text), w.lieferbar};
    return std::nullopt;
}

QString feldname_gezeigt(const QString& name) {
    // The names the program gives its fields (suggestions, product data, united lists).
    if (gleich_einem(name, {u"Preis", u"Grundpreis", u"Staffelpreis", u"Staffelmenge", u"Bezeichnung beim Händler",
                            u"Artikelnummer des Händlers", u"Inhalt / Einheit", u"Inhalt / Gewicht", u"Verfügbarkeit",
                            u"Aktionshinweis", u"Produktbild", u"Währung", u"Marke", u"EAN", u"Herstellernummer",
                            u"Warengruppe", u"Originalpreis"}))
        return t(name);
    return name;
}

QString preissprung_text(const QString& feldname, double vorher, double jetzt, double abweichung_prozent) {
    return feldname_gezeigt(feldname) + QStringLiteral(": ") + preise::betrag_anzeige(vorher) +
           QStringLiteral(" → ") + preise::betrag_anzeige(jetzt) + QStringLiteral(" (") +
           basis::prozent_anzeige(abweichung_prozent, 0) + u')';
}

namespace {

const QString LESEFEHLER = QStringLiteral("Lesefehler: ");

// What a price run stores as a source's or a field's state when the page gave no reading.
// The database keeps them German (the problem classes, filters and files read them), so only
// what is shown is translated.
constexpr QStringView LAUFZUSTAENDE[] = {
    laufzustand::BLOCKIERT,
    laufzustand::UNERREICHBAR,
    laufzustand::ZEIT,
    laufzustand::KEINE_ANTWORT,
    laufzustand::ABSTURZ,
    laufzustand::ABSTURZ_BEENDET,
    laufzustand::ABSTURZ_UNERWARTET,
    laufzustand::SITZUNG_ABGELAUFEN,
    laufzustand::NICHT_FRISCH,
    // Written by the page reading script.
    u"Zugriff auf die Produktseite verweigert",
    u"Sicherheitsabfrage des Händlers aktiv",
    u"Metro-Marktprofil ohne gültige Belieferungsadresse",
    laufzustand::METRO_STAFFEL_UNBESTAETIGT,
    laufzustand::IDENTITAET,
};

// Run states with a part the run fills in. The catalogue holds the stored text with the part
// as "{platzhalter}". A part that is itself a state (the reason a retailer was paused) is
// shown as one.
struct Zustandsmuster {
    laufzustand::MitTeil zustand;
    QStringView platzhalter;
    bool teil_ist_zustand;
};
constexpr Zustandsmuster ZUSTANDSMUSTER[] = {
    {laufzustand::NICHT_GEFUNDEN, u"code", false},
    {laufzustand::INTERN, u"wo", false},
    {laufzustand::PAUSIERT, u"grund", true},
    {laufzustand::VORABTEST, u"grund", true},
    {laufzustand::IDENTITAET_GRUENDE, u"gruende", false},
};

std::optional<QString> laufzustand_gezeigt(const QString& status) {
    for (const QStringView zustand : LAUFZUSTAENDE)
        if (status == zustand) return t(status);
    for (const Zustandsmuster& m : ZUSTANDSMUSTER) {
        const QStringView anfang = m.zustand.anfang, ende = m.zustand.ende;
        if (status.size() <= anfang.size() + ende.size() || !status.startsWith(anfang) || !status.endsWith(ende))
            continue;
        const QString teil = status.mid(anfang.size(), status.size() - anfang.size() - ende.size());
        const QString text = m.zustand.mit(u'{' + m.platzhalter.toString() + u'}');
        return t(text, {{m.platzhalter, m.teil_ist_zustand ? feldwert_gezeigt(teil) : teil}});
    }
    return std::nullopt;
}

bool markertext(const QString& wert) {
    return gleich_einem(wert, {u"nicht gefunden", u"auf der Seite nicht gefunden", u"leer", u"nicht eingerichtet",
                               u"Preisstelle nicht sicher bestätigt", u"Seiten-/Profilhinweis verworfen"});
}

}  // namespace

bool ist_markerwert(const QString& wert) { return markertext(wert) || wert.startsWith(LESEFEHLER); }

QString feldwert_gezeigt(const QString& wert) {
    if (markertext(wert)) return t(wert);
    if (wert.startsWith(LESEFEHLER)) return t("Lesefehler: {code}", {{u"code", wert.mid(LESEFEHLER.size())}});
    if (const auto lauf = laufzustand_gezeigt(wert)) return *lauf;
    if (const auto wort = verfuegbarkeit_wort(basis::trimmen(wert))) return wort->first;
    return wert;
}

}  // namespace vokabular
