// Field list helpers: recognising and completing the product-image field.

#include "db/feldliste.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/anzeige.h"
#include "db/stammdatengrenzen.h"
#include "sprache/sprache.h"

#include <algorithm>

namespace db {

namespace {

QString qtext(const basis::Json& j) { return QString::fromStdString(j.get<std::string>()); }

// The text of a key that holds a string; empty for a missing key and for other values.
QString text_von(const basis::Json& feld, const char* schluessel) {
    if (!feld.is_object()) return QString();
    const auto it = feld.find(schluessel);
    return it != feld.end() && it->is_string() ? qtext(*it) : QString();
}

QString text_von(const Zeile& feld, QAnyStringView spalte) {
    return feld.hat(spalte) ? als_text(feld[spalte]) : QString();
}

// The text without the white space around it, as basis::trimmen cuts it (every white-space
// character lies in the BMP), without a copy.
QStringView getrimmt(QStringView text) {
    qsizetype a = 0, e = text.size();
    while (a < e && basis::ist_leerraum(text[a].unicode())) ++a;
    while (e > a && basis::ist_leerraum(text[e - 1].unicode())) --e;
    return text.mid(a, e - a);
}

bool nur_ascii(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

// Asked for every field of every source at each reload of the list: an ASCII name is compared
// without folding a copy (ASCII folds to its lower case), any other is folded in full.
bool ist_bildname(const QString& name) {
    static const QString bild = basis::falten(PRODUKTBILD_NAME);
    if (name.isEmpty()) return false;
    const QStringView kern = getrimmt(name);
    if (nur_ascii(kern)) return kern.compare(bild, Qt::CaseInsensitive) == 0;
    return basis::falten(kern) == bild;
}

bool selektor_gesetzt(const QString& selektor) { return !getrimmt(selektor).isEmpty(); }

// A list must be an array of records; null stands for no list.
const basis::Json& pruefen(const basis::Json& felder) {
    static const basis::Json leer = basis::Json::array();
    if (felder.is_null()) return leer;
    if (!felder.is_array())
        throw basis::Eingabefehler(sprache::t("Die Feldliste ist keine Liste von Feldern."));
    for (const basis::Json& f : felder)
        if (!f.is_object()) throw basis::Eingabefehler(sprache::t("Die Feldliste enthält einen Eintrag, der kein Feld ist."));
    return felder;
}

std::string utf8(const QString& t) { return t.toUtf8().toStdString(); }

basis::Json json_wert(const Wert& w) {
    switch (typ(w)) {
    case Typ::null: return nullptr;
    case Typ::ganz: return std::get<qint64>(w);
    case Typ::zahl: return std::get<double>(w);
    case Typ::text:
    case Typ::blob: return utf8(als_text(w));
    }
    return nullptr;
}

// Completes one record in place; true when it is the image field.
bool bildfeld_normalisieren(basis::Json& feld) {
    if (!ist_produktbild_feld(feld)) return false;
    // Existing keys keep their place; missing ones are appended, as in a dict.
    feld["name"] = utf8(PRODUKTBILD_NAME);
    feld["ist_preis"] = false;
    if (!selektor_gesetzt(text_von(feld, "selektor"))) feld["selektor"] = "@image";
    if (!feld.contains("selektor_alt")) feld["selektor_alt"] = basis::Json::array();
    if (!feld.contains("wert")) feld["wert"] = "";
    return true;
}

basis::Json ergaenzen(basis::Json liste) {
    bool gefunden = false;
    for (basis::Json& feld : liste) gefunden = bildfeld_normalisieren(feld) || gefunden;
    if (!gefunden) {
        basis::Json bild = basis::Json::object();
        bild["name"] = utf8(PRODUKTBILD_NAME);
        bild["selektor"] = "@image";
        bild["selektor_alt"] = basis::Json::array();
        bild["ist_preis"] = false;
        bild["wert"] = "";
        liste.push_back(std::move(bild));
    }
    return liste;
}

}  // namespace

const std::vector<std::pair<QString, bool>>& FELD_VORSCHLAEGE() {
    static const std::vector<std::pair<QString, bool>> vorschlaege{
        {QStringLiteral("Preis"), true},
        {QStringLiteral("Grundpreis"), true},
        {QStringLiteral("Staffelpreis"), true},
        {QStringLiteral("Staffelmenge"), false},
        {QStringLiteral("Bezeichnung beim Händler"), false},
        {QStringLiteral("Artikelnummer des Händlers"), false},
        {QStringLiteral("Inhalt / Einheit"), false},
        {QStringLiteral("Verfügbarkeit"), false},
    };
    return vorschlaege;
}

bool ist_produktbild_feld(const basis::Json& feld) { return ist_bildname(text_von(feld, "name")); }

bool ist_produktbild_feld(const Zeile& feld) { return ist_bildname(text_von(feld, u"name")); }

basis::Json nutzfelder(const basis::Json& felder) {
    basis::Json nutz = basis::Json::array();
    for (const basis::Json& f : pruefen(felder))
        if (!ist_produktbild_feld(f)) nutz.push_back(f);
    return nutz;
}

std::vector<Zeile> nutzfelder(const std::vector<Zeile>& felder) {
    std::vector<Zeile> nutz;
    for (const Zeile& f : felder)
        if (!ist_produktbild_feld(f)) nutz.push_back(f);
    return nutz;
}

bool hat_eingerichtete_nutzfelder(const basis::Json& felder) {
    for (const basis::Json& f : pruefen(felder))
        if (!ist_produktbild_feld(f) && selektor_gesetzt(text_von(f, "selektor"))) return true;
    return false;
}

bool hat_eingerichtete_nutzfelder(const std::vector<Zeile>& felder) {
    // The step bar asks this of every source at every reload of the list: the columns are
    // looked up once per query's rows, and the name is folded only for a field with a selector.
    Spalte name_spalte(u"name"), selektor_spalte(u"selektor");
    for (const Zeile& f : felder) {
        const int selektor = selektor_spalte.stelle(f);
        if (selektor < 0 || !selektor_gesetzt(als_text(f.wert(selektor)))) continue;
        const int name = name_spalte.stelle(f);
        if (!ist_bildname(name < 0 ? QString() : als_text(f.wert(name)))) return true;
    }
    return false;
}

basis::Json produktbild_ergaenzen(const basis::Json& felder) { return ergaenzen(pruefen(felder)); }

basis::Json produktbild_ergaenzen(const std::vector<Zeile>& felder) {
    basis::Json liste = basis::Json::array();
    for (const Zeile& f : felder) liste.push_back(feld_als_json(f));
    return ergaenzen(std::move(liste));
}

basis::Json feld_als_json(const Zeile& feld) {
    basis::Json satz = basis::Json::object();
    // Sized once: a grown list keeps up to half its room unused, per record of every source.
    satz.get_ref<basis::Json::object_t&>().reserve(std::size_t(std::max(0, feld.groesse())));
    const QStringList& spalten = feld.spalten();
    for (int i = 0; i < feld.groesse(); ++i) satz[utf8(spalten.value(i))] = json_wert(feld[i]);
    return satz;
}

QStringList wegliste(const basis::Json& satz, const char* schluessel) {
    QStringList wege;
    if (!satz.is_object()) return wege;
    const auto it = satz.find(schluessel);
    if (it == satz.end()) return wege;
    basis::Json liste = basis::Json::array();
    if (it->is_array()) {
        liste = *it;
    } else if (it->is_string()) {
        if (auto gelesen = basis::json_versuchen(it->get<std::string>()); gelesen && gelesen->is_array())
            liste = std::move(*gelesen);
    }
    for (const basis::Json& w : liste)
        if (w.is_string()) wege << QString::fromStdString(w.get<std::string>());
    return wege;
}

QString vorlagentext(const basis::Json& schlanke, const QString& domain) {
    QString text = basis::json_qtext(schlanke, basis::JsonStil::python_roh);
    if (text.size() > lesegrenze(u"shop_vorlage", u"felder_json"))
        throw basis::Eingabefehler(sprache::t("Die Vorlage für {domain} ist länger als {grenze} Zeichen und wird nicht gespeichert.",
                                              {{u"domain", domain},
                                               {u"grenze", basis::ganz_anzeige(lesegrenze(u"shop_vorlage", u"felder_json"))}}));
    return text;
}

}  // namespace db
