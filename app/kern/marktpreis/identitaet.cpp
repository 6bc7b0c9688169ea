#include "marktpreis/identitaet.h"

#include "basis/text.h"
#include "basis/url.h"
#include "produktintelligenz/inhalt.h"

#include <array>
#include <set>

namespace marktpreis {

namespace {

bool enthaelt_eines(const QString& text, std::initializer_list<const char16_t*> woerter) {
    for (const char16_t* wort : woerter)
        if (text.contains(QStringView(wort))) return true;
    return false;
}

bool ist_titelfeld(QStringView name) {
    return _marktcheck_feldart(name).isEmpty()
        && enthaelt_eines(basis::falten(name), {u"bezeichnung", u"produktname", u"titel"});
}

const std::array<const char*, 3> ARTEN = {"gtin", "sku", "mpn"};

int art_index(const QString& art) {
    for (int i = 0; i < 3; ++i)
        if (art == QLatin1String(ARTEN[static_cast<size_t>(i)])) return i;
    return -1;
}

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
    for (const basis::Json& eintrag : antwort_seite(gefunden)) {
        const std::optional<qsizetype> index = zugelassener_index(eintrag, felder);
        if (!index) continue;
        const QString name = basis::klein(feld_text(felder[static_cast<size_t>(*index)], "name"));
        if (enthaelt_eines(name, {u"bezeichnung", u"produktname", u"artikelnummer", u"artikel-nr", u"händler-art",
                                  u"haendler-art", u"sku", u"ean", u"gtin"}))
            return true;
    }
    return false;
}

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
    pfad = basis::form_dekodieren(pfad);
    while (pfad.endsWith(u'/')) pfad.chop(1);
    const qsizetype schnitt = pfad.lastIndexOf(u'/');
    if (schnitt >= 0) pfad = pfad.mid(schnitt + 1);
    pfad.replace(u'-', u' ');
    return pfad;
}

bool _marktcheck_produkt_passt(const basis::Json& gefunden, const Artikelangaben& artikel) {
    if (!_marktcheck_produkt_erkannt(gefunden, artikel.felder)) return false;
    const basis::Json& daten = antwort_daten(gefunden);
    const basis::Json& felder = artikel.felder.is_array() ? artikel.felder : basis::Json::array();

    std::array<QStringList, 3> erwartet;
    std::array<QStringList, 3> erkannt;
    for (size_t i = 0; i < 3; ++i) erkannt[i].append(basis::trimmen(feld_text(daten, ARTEN[i])));
    QStringList soll_titel{basis::trimmen(artikel.bezeichnung)};
    QStringList titel{basis::trimmen(feld_text(daten, "name"))};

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
    for (size_t i = 0; i < 3; ++i) {
        const std::set<QString> soll = gefaltete_menge(erwartet[i]);
        const std::set<QString> ist = gefaltete_menge(erkannt[i]);
        if (soll.empty() || ist.empty()) continue;
        bool gemeinsam = false;
        for (const QString& s : soll)
            if (ist.count(s)) gemeinsam = true;
        if (!gemeinsam) return false;
        einig = true;
    }
    if (einig) return true;

    const QString slug = _marktcheck_slug(artikel.adresse);
    if (basis::laenge_codepunkte(slug) >= 12) soll_titel.append(slug);
    for (const QString& soll : soll_titel) {
        if (soll.isEmpty()) continue;
        for (const QString& ist : titel) {
            if (ist.isEmpty()) continue;
            if (produktintelligenz::textaehnlichkeit(soll, ist) >= 0.55) return true;
        }
    }
    return false;
}

}  // namespace marktpreis
