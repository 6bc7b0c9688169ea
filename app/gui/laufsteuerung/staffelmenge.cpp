#include "laufsteuerung/staffelmenge.h"

#include "basis/text.h"
#include "basis/zahlen.h"
#include "db/wert.h"
#include "preise/staffeln.h"

#include <QRegularExpression>

#include <limits>
#include <optional>

namespace laufsteuerung {

namespace {

using RO = QRegularExpression::PatternOption;

// Row patterns in order of precedence: the tier row class some shop systems use wins over
// any table row.
const QRegularExpression& reihe_mit_klasse() {
    static const QRegularExpression re(QStringLiteral("tr\\.bulk_tier_row:nth-of-type\\((\\d+)\\)"),
                                       RO::CaseInsensitiveOption | RO::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& reihe_allgemein() {
    static const QRegularExpression re(QStringLiteral("tr(?:\\.[\\w-]+)*:nth-of-type\\((\\d+)\\)"),
                                       RO::CaseInsensitiveOption | RO::UseUnicodePropertiesOption);
    return re;
}

// What the function needs of one field record.
struct Feld {
    QString name;
    bool ist_preis = false;
    QString selektor;
    std::optional<basis::Json> alternativen;  // parsed alternates, nullopt when unusable
};

// Text of a value where a missing, empty, zero or false value counts as the empty text.
QString text_oder_leer(const db::Wert& w) {
    if (db::ist_ganz(w) && std::get<qint64>(w) == 0) return QString();
    if (db::ist_zahl(w) && std::get<double>(w) == 0.0) return QString();
    return db::als_text(w);
}

QString text_oder_leer(const basis::Json& w) {
    return basis::json_wahr(w) ? basis::json_wert_text(w, basis::JsonStil::python_roh) : QString();
}

std::optional<basis::Json> alternativen_lesen(const QString& text) {
    const QString roh = text.isEmpty() ? QStringLiteral("[]") : text;
    const QByteArray utf8 = roh.toUtf8();
    auto wert = basis::json_versuchen(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    if (!wert || !wert->is_array()) return std::nullopt;
    return wert;
}

Feld feld_aus(const db::Zeile& z) {
    Feld f;
    if (z.hat("name")) f.name = db::als_text(z["name"]);
    if (z.hat("ist_preis")) {
        const db::Wert& w = z["ist_preis"];
        if (auto n = db::als_zahl(w); n && !db::ist_text(w))
            f.ist_preis = *n != 0.0;
        else if (db::ist_text(w) || db::ist_blob(w))
            f.ist_preis = !db::als_text(w).isEmpty();
    }
    if (z.hat("selektor")) f.selektor = text_oder_leer(z["selektor"]);
    QString alt;
    bool alt_ist_text = true;
    if (z.hat("selektor_alt")) {
        const db::Wert& w = z["selektor_alt"];
        if (db::ist_text(w) || db::ist_blob(w) || db::ist_null(w))
            alt = db::als_text(w);
        else
            alt_ist_text = text_oder_leer(w).isEmpty();  // a number other than 0 does not parse
    }
    if (alt_ist_text) f.alternativen = alternativen_lesen(alt);
    return f;
}

Feld feld_aus(const basis::Json& j) {
    Feld f;
    if (!j.is_object()) return f;
    auto holen = [&](const char* schluessel) -> const basis::Json* {
        const auto it = j.find(schluessel);
        return it == j.end() ? nullptr : &*it;
    };
    if (const auto* w = holen("name")) f.name = w->is_null() ? QString() : text_oder_leer(*w);
    if (const auto* w = holen("ist_preis")) f.ist_preis = basis::json_wahr(*w);
    if (const auto* w = holen("selektor")) f.selektor = text_oder_leer(*w);
    const basis::Json* alt = holen("selektor_alt");
    if (!alt || !basis::json_wahr(*alt))
        f.alternativen = basis::Json::array();
    else if (alt->is_array())
        f.alternativen = *alt;
    else if (alt->is_string())
        f.alternativen = alternativen_lesen(QString::fromStdString(alt->get<std::string>()));
    return f;
}

// The captured row number minus 1, or nullopt when it is out of any sensible range.
std::optional<qsizetype> index_aus(QStringView ziffern) {
    qint64 zahl = 0;
    for (const char32_t c : basis::codepunkte(ziffern)) {
        const int ziffer = QChar::digitValue(c);
        if (ziffer < 0) return std::nullopt;
        if (zahl > (std::numeric_limits<qint32>::max() - ziffer) / 10) return std::nullopt;
        zahl = zahl * 10 + ziffer;
    }
    return static_cast<qsizetype>(zahl - 1);
}

QString suchen(const std::vector<Feld>& felder, const QString& preistext, const QString& mengentext) {
    const QStringList preis_teile = preise::teile(preistext);
    const QStringList mengen_teile = preise::teile(mengentext);
    if (preis_teile.size() != 1 || mengen_teile.size() < 2) return QString();

    const Feld* markiert = nullptr;
    for (const Feld& f : felder)
        if (f.ist_preis && basis::falten(f.name).contains(u"staffel")) {
            markiert = &f;
            break;
        }
    if (!markiert) return QString();

    QStringList selektoren{markiert->selektor};
    if (markiert->alternativen)
        for (const basis::Json& element : *markiert->alternativen) selektoren.push_back(text_oder_leer(element));

    for (const QRegularExpression* muster : {&reihe_mit_klasse(), &reihe_allgemein()})
        for (const QString& selektor : selektoren) {
            const QRegularExpressionMatch treffer = muster->match(selektor);
            if (!treffer.hasMatch()) continue;
            const auto index = index_aus(treffer.capturedView(1));
            if (!index || *index < 0 || *index >= mengen_teile.size()) continue;
            if (!preise::staffeln_aus_text(preis_teile.front(), mengen_teile[*index]).empty())
                return mengen_teile[*index];
        }
    return QString();
}

}  // namespace

QString _staffelmenge_fuer_markierten_preis(const std::vector<db::Zeile>& felder, const QString& preistext,
                                            const QString& mengentext) {
    std::vector<Feld> liste;
    liste.reserve(felder.size());
    for (const db::Zeile& z : felder) liste.push_back(feld_aus(z));
    return suchen(liste, preistext, mengentext);
}

QString _staffelmenge_fuer_markierten_preis(const basis::Json& felder, const QString& preistext,
                                            const QString& mengentext) {
    std::vector<Feld> liste;
    if (felder.is_array())
        for (const basis::Json& j : felder) liste.push_back(feld_aus(j));
    return suchen(liste, preistext, mengentext);
}

}  // namespace laufsteuerung
