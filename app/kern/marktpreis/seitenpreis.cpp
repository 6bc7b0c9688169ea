#include "marktpreis/seitenpreis.h"

#include "basis/muster.h"
#include "basis/text.h"
#include "preise/preistext.h"
#include "preise/verifiziert.h"
#include "sprache/sprache.h"

#include <QRegularExpression>

namespace marktpreis {

namespace {

const QRegularExpression& muster(int nr) {
    static const QRegularExpression alle[] = {
        // A tier price that states its quantities.
        basis::suchmuster(QStringLiteral("(?:\\bab\\s*\\d+|\\b\\d+\\s*[-\u2013]\\s*\\d+|\\b\\d+\\s*\\+)"),
                          u"Marktpreisregeln"),
        basis::suchmuster(QStringLiteral("(?:grund|basis|einheits|stück|stueck)preis"), u"Marktpreisregeln"),
        basis::suchmuster(QStringLiteral("(?:€|eur)\\s*(?:/|je\\b|pro\\b)\\s*(?:\\d+\\s*)?"
                                         "(?:stück|stueck|stk\\.?|st\\.?|kg|g|l|liter|ml|packung|einheit)"),
                          u"Marktpreisregeln"),
        basis::suchmuster(QStringLiteral("(?:je|pro)\\s*(?:\\d+\\s*)?"
                                         "(?:stück|stueck|stk\\.?|st\\.?|kg|g|l|liter|ml|packung|einheit)"
                                         "[^€\\d]{0,12}\\d+[,.]\\d{2}\\s*(?:€|eur)"),
                          u"Marktpreisregeln"),
    };
    return alle[nr];
}

bool trifft(int nr, const QString& text) { return muster(nr).match(text).hasMatch(); }

bool enthaelt_eines(const QString& text, std::initializer_list<const char16_t*> woerter) {
    for (const char16_t* wort : woerter)
        if (text.contains(QStringView(wort))) return true;
    return false;
}

QString gefaltet_zusammengezogen(QStringView text) { return basis::falten(basis::woerter_teilen(text).join(u' ')); }

// The items of a "|"-separated data text, trimmed, empty ones dropped.
QStringList teile(const QString& text) {
    QStringList liste;
    for (const QString& teil : text.split(u'|')) {
        const QString s = basis::trimmen(teil);
        if (!s.isEmpty()) liste.append(s);
    }
    return liste;
}

basis::Json quelle(const char* art, const QString& preis, const QString& label) {
    basis::Json q = basis::Json::object();
    q["art"] = art;
    q["preis"] = preis.toStdString();
    q["quelle"] = label.toStdString();
    return q;
}

}  // namespace

bool _marktcheck_ist_einheitspreis(QStringView text, QStringView feldname) {
    const QString name = gefaltet_zusammengezogen(feldname);
    const QString wert = gefaltet_zusammengezogen(text);
    if (enthaelt_eines(name, {u"staffel", u"mengenpreis", u"rabattpreis"}) && trifft(0, wert)) return false;
    if (enthaelt_eines(name, {u"grundpreis", u"basispreis", u"einheitspreis", u"stückpreis", u"stueckpreis",
                              u"preis je", u"preis pro"}))
        return true;
    if (wert.isEmpty()) return false;
    return trifft(1, wert) || trifft(2, wert) || trifft(3, wert);
}

bool _marktcheck_ist_einheitspreis(const basis::Json& text, QStringView feldname) {
    return _marktcheck_ist_einheitspreis(QStringView(wert_text(text)), feldname);
}

QString _marktcheck_sichtbarer_preis(const basis::Json& gefunden, const basis::Json& felder) {
    for (const basis::Json& eintrag : antwort_seite(gefunden)) {
        const std::optional<qsizetype> index = zugelassener_index(eintrag, felder);
        if (!index) continue;
        const basis::Json& feld = felder[static_cast<size_t>(*index)];
        if (!feld.is_object() || !basis::json_wahr(feld.value("ist_preis", basis::Json()))) continue;
        const QString text = feld_text(eintrag, "text");
        if (_marktcheck_ist_einheitspreis(QStringView(text), QStringView(feld_text(feld, "name")))) continue;
        // The price field's check, as every reader of a page's price field decides: an old price,
        // a rate or two competing amounts are no visible price.
        const preise::Preisfund fund = preise::find_verified_price(text, feld_text(eintrag, "selektor"));
        if (!fund.betrag || !(*fund.betrag > 0)) continue;
        return basis::trimmen(preise::format_de(fund.betrag) + u' ' + fund.waehrung);
    }
    return {};
}

QString _marktcheck_automatischer_preis(const basis::Json& gefunden, const basis::Json& felder) {
    const QString sichtbar = _marktcheck_sichtbarer_preis(gefunden, felder);
    if (!sichtbar.isEmpty()) return sichtbar;
    const basis::Json& daten = antwort_daten(gefunden);
    const QStringList staffelpreise = teile(feld_text(daten, "staffelpreis"));
    const QStringList staffelmengen = teile(feld_text(daten, "staffelmenge"));
    if (staffelpreise.size() >= 2 && staffelmengen.size() == staffelpreise.size()) {
        for (const QString& p : staffelpreise) {
            const std::optional<double> zahl = preise::zahl_aus_daten(QStringView(p));
            if (zahl && *zahl > 0) return preise::format_de(zahl);
        }
    }
    const QString preis = feld_text(daten, "price");
    if (_marktcheck_ist_einheitspreis(QStringView(preis), u"Preis")) return {};
    const std::optional<double> zahl = preise::zahl_aus_daten(QStringView(preis));
    if (zahl && *zahl > 0) return preise::format_de(zahl);
    return {};
}

basis::Json _marktcheck_preisquellen(const basis::Json& gefunden, const QString& fester_preis,
                                     const basis::Json& felder) {
    const QString sichtbar = _marktcheck_sichtbarer_preis(gefunden, felder);
    QString datenpreis = feld_text(antwort_daten(gefunden), "price");
    if (!datenpreis.isEmpty()) datenpreis = preise::format_de(preise::zahl_aus_daten(QStringView(datenpreis)));
    basis::Json quellen = basis::Json::array();
    if (!fester_preis.isEmpty())
        quellen.push_back(quelle("preisstelle", fester_preis, sprache::t("Gespeicherte Preisstelle")));
    if (!sichtbar.isEmpty()) quellen.push_back(quelle("sichtbar", sichtbar, sprache::t("Sichtbarer Hauptpreis")));
    if (!datenpreis.isEmpty()) quellen.push_back(quelle("produktdaten", datenpreis, sprache::t("Produktdaten")));
    return quellen;
}

QString _marktcheck_produkttext(const basis::Json& gefunden, const Artikelangaben& artikel) {
    QStringList teile_;
    for (const QString& s : {feld_text(antwort_daten(gefunden), "name"), basis::trimmen(artikel.bezeichnung),
                             basis::trimmen(artikel.inhalt)})
        if (!s.isEmpty()) teile_.append(s);
    return teile_.join(u' ');
}

Preisentscheidung _marktcheck_preisentscheidung(const basis::Json& gefunden, const QString& fester_preis,
                                                const Artikelangaben& artikel) {
    Preisentscheidung e = marktcheck_preisentscheidung(_marktcheck_preisquellen(gefunden, fester_preis, artikel.felder),
                                                       _marktcheck_produkttext(gefunden, artikel));
    if (e.preis.isEmpty() && !e.konflikt) e.preis = _marktcheck_automatischer_preis(gefunden, artikel.felder);
    return e;
}

QString _marktcheck_nachweis(const basis::Json& gefunden) {
    const basis::Json& daten = antwort_daten(gefunden);
    QStringList teile_;
    for (const auto& [schluessel, label] : {std::pair{"sku", "SKU"}, {"gtin", "GTIN"}, {"mpn", "MPN"}}) {
        const auto it = daten.find(schluessel);
        const QString wert = it == daten.end() ? QString() : zusammengezogen(*it);
        if (!wert.isEmpty()) teile_.append(QString::fromLatin1(label) + u' ' + basis::anfang_codepunkte(wert, 36));
    }
    const auto it = daten.find("name");
    const QString name = it == daten.end() ? QString() : zusammengezogen(*it);
    if (!name.isEmpty()) teile_.append(basis::anfang_codepunkte(name, 64));
    if (teile_.isEmpty()) return sprache::t("Markt und Produktseite bestätigt");
    return teile_.join(QStringLiteral(" · "));
}

}  // namespace marktpreis
