// Variant scoring: the kind of a field, the verified number of a hit, and one evaluation
// record per variant from what an article's readings found.
#include "vorlagenlauf/vorlagenlauf.h"
#include "vorlagenlauf/intern.h"

#include "basis/text.h"
#include "db/feldliste.h"
#include "preise/verifiziert.h"

#include <initializer_list>

namespace vorlagenlauf {

using namespace intern;
using basis::Json;

namespace {

bool enthaelt_eines(const QString& name, std::initializer_list<const char16_t*> woerter) {
    for (const char16_t* w : woerter) {
        if (name.contains(QStringView(w))) return true;
    }
    return false;
}

}  // namespace

QString feldart(const Json& feld) {
    const QString name = basis::falten(text_von(feld, "name"));
    const bool preis = wahr_von(feld, "ist_preis");
    if (enthaelt_eines(name, {u"grundpreis", u"basispreis", u"unit price"})) return QStringLiteral("grundpreis");
    if (enthaelt_eines(name, {u"staffelmenge", u"staffel menge", u"mengenstaffel", u"bulk quantity", u"tier quantity"}))
        return QStringLiteral("staffelmenge");
    // A tier word decides alone: without the price flag such a field has no kind.
    if (enthaelt_eines(name, {u"staffel", u"mengenpreis", u"bulk", u"tier"}))
        return preis ? QStringLiteral("staffel") : QString();
    if (enthaelt_eines(name, {u"artikelnummer", u"artikel-nr", u"sku", u"ean", u"gtin", u"herstellernummer", u"mpn"}))
        return QStringLiteral("nummer");
    if (enthaelt_eines(name, {u"bezeichnung", u"produktname", u"artikeltitel", u"produkt titel"}))
        return QStringLiteral("bezeichnung");
    if (enthaelt_eines(name, {u"verfüg", u"verfueg", u"bestand", u"lieferbar"})) return QStringLiteral("verfuegbar");
    if (enthaelt_eines(name, {u"inhalt", u"gewicht", u"einheit", u"menge"})) return QStringLiteral("einheit");
    return preis ? QStringLiteral("preis") : QString();
}

std::optional<double> zahl(const Json& treffer) {
    if (!treffer.is_object() || treffer.empty()) return std::nullopt;
    const QString text = text_von(treffer, "text");
    const QString selektor = text_von(treffer, "selektor");
    const bool strukturiert = text_von(treffer, "quelle") == QLatin1String("daten") || selektor.startsWith(u'@');
    return preise::find_verified_price(QStringView(text), QStringView(selektor), strukturiert).betrag;
}

Json bewerten(const Json& varianten, const std::map<QString, QString>& bestes, const std::map<QString, Json>& treffer,
              const Json& formbasis, const QString& vorlage_name) {
    static const Json kein_treffer = Json::object();
    Json liste = Json::array();
    if (!varianten.is_array()) return liste;
    int v = 0;
    for (const Json& variante : varianten) {
        int punkte = 0, gelesen = 0, preisfelder = 0, preise_n = 0, felder_n = 0, konflikte = 0;
        bool hat_name = false, hat_nummer = false;
        Json fehlend = Json::array();
        const Json& felder = glied(variante, "felder");
        if (felder.is_array()) {
            int f = 0;
            for (const Json& feld : felder) {
                const int nr = f++;
                if (db::ist_produktbild_feld(feld)) continue;
                ++felder_n;
                const QString schluessel = feldschluessel(v, nr);
                const auto b = bestes.find(schluessel);
                const QString text = b == bestes.end() ? QString() : b->second;
                const QString name = text_von(feld, "name");
                if (text.isEmpty()) {
                    fehlend.push_back(s(name));
                    continue;
                }
                if (wahr_von(feld, "ist_preis")) {
                    ++preisfelder;
                    const auto t = treffer.find(schluessel);
                    if (zahl(t == treffer.end() ? kein_treffer : t->second)) {
                        punkte += PUNKTE_PREIS;
                        ++gelesen;
                        ++preise_n;
                    } else {
                        punkte += PUNKTE_TEXT_OHNE_ZAHL;
                        fehlend.push_back(s(vorlagen::offenes_feld(laufgrund::OFFEN_KEINE_ZAHL, name)));
                    }
                    continue;
                }
                punkte += PUNKTE_TEXT;
                ++gelesen;
                const QString art = feldart(feld);
                if (art == QLatin1String("bezeichnung") || art == QLatin1String("nummer")) {
                    if (identitaetskonflikt(feld, Json(s(text)), formbasis)) {
                        punkte -= 8;
                        ++konflikte;
                        fehlend.push_back(s(vorlagen::offenes_feld(laufgrund::OFFEN_FREMDES_PRODUKT, name)));
                    } else if (art == QLatin1String("bezeichnung")) {
                        hat_name = true;
                    } else {
                        hat_nummer = true;
                    }
                }
            }
        }
        QString art = text_von(variante, "art");
        if (art.isEmpty()) art = QStringLiteral("unbekannt");
        Json satz = Json::object();
        satz["nummer"] = v;
        satz["name"] = s(text_von(variante, "name"));
        satz["art"] = s(art);
        satz["punkte"] = punkte;
        satz["gelesen"] = gelesen;
        satz["preisfelder"] = preisfelder;
        satz["preise"] = preise_n;
        satz["identitaet"] = int(hat_name) + int(hat_nummer);
        satz["identitaetskonflikte"] = konflikte;
        satz["form"] = form_score(variante, formbasis, vorlage_name);
        satz["preis_ok"] = preise_n > 0 || preisfelder == 0;
        satz["felder"] = felder_n;
        const bool vollstaendig = felder_n > 0 && fehlend.empty();
        satz["fehlend"] = std::move(fehlend);
        satz["vollstaendig"] = vollstaendig;
        liste.push_back(std::move(satz));
        ++v;
    }
    return liste;
}

}  // namespace vorlagenlauf
