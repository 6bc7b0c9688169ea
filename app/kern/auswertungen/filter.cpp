/*
 * Reads and writes two dashboard settings as JSON text, the filter record and the tile choice.
 * Reading is tolerant: text that can't be used falls back to an empty record or to the caller's
 * standard choice instead of raising an error. A record passes from the field texts through
 * filter_satz and filter_speicherform into storage, and returns through filter_aus_text, from
 * which single members are taken with a fallback. The functions keep no state between calls.
 */
#include "auswertungen/filter.h"

#include "basis/zahlen.h"

#include <QSet>

namespace auswertungen {

namespace {

QString nach_qt(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

basis::Json filter_aus_text(const QString& text) {
    // The view handed to the parser points into this byte array, so the array must stay alive
    // until parsing has finished.
    const QByteArray roh = (text.isEmpty() ? QStringLiteral("{}") : text).toUtf8();
    std::optional<basis::Json> wert = basis::json_versuchen(std::string_view(roh.constData(), roh.size()));
    if (!wert || !wert->is_object()) return basis::Json::object();
    return *wert;
}

std::optional<double> zahl_von(const basis::Json& wert) {
    if (wert.is_number()) return wert.get<double>();
    if (wert.is_string()) return basis::dezimal_lesen(QString::fromStdString(wert.get<std::string>()).trimmed());
    return std::nullopt;
}

QString filter_wert_text(const basis::Json& satz, const char* schluessel, const QString& standard) {
    if (!satz.is_object()) return standard;
    const auto it = satz.find(schluessel);
    if (it == satz.end()) return standard;
    if (it->is_string()) return nach_qt(it->get<std::string>());
    // Must come before the general number test, which also accepts integers: 30 gives "30" here
    // without passing through a double.
    if (it->is_number_integer()) return QString::number(it->get<long long>());
    if (it->is_number()) {
        const double d = it->get<double>();
        // 10.0 matches the entry "10": a whole number is written without its fraction.
        if (d == static_cast<double>(static_cast<long long>(d))) return QString::number(static_cast<long long>(d));
        return basis::float_text(d);
    }
    return standard;
}

basis::Json filter_satz(const QString& zeitraum, const QString& bereich, const QString& shop, const QString& profil,
                        const QString& schwelle) {
    basis::Json satz = basis::Json::object();
    satz["zeitraum"] = zeitraum.toStdString();
    satz["bereich"] = bereich.toStdString();
    satz["shop"] = shop.toStdString();
    satz["profil"] = profil.toStdString();
    satz["schwelle"] = basis::dezimal_lesen(schwelle.trimmed()).value_or(0.0);
    return satz;
}

QString filter_speicherform(const basis::Json& satz) { return basis::json_qtext(satz, basis::JsonStil::python); }

// The threshold is compared as a number, so "5" and " 5 " both count as the default. An empty or
// unreadable one reads as 0.0, differs from 5.0 and therefore counts as active.
std::array<bool, 5> filter_aktiv(const QString& zeitraum, const QString& bereich, const QString& shop,
                                 const QString& profil, const QString& schwelle) {
    const double s = basis::dezimal_lesen(schwelle.trimmed()).value_or(0.0);
    return {zeitraum != u"30", !bereich.isEmpty(), !shop.isEmpty(), !profil.isEmpty(), s != 5.0};
}

QStringList auswahl_aus_text(const QString& text, const QStringList& katalog, const QStringList& standard) {
    if (text.isEmpty()) return standard;
    const QByteArray roh = text.toUtf8();
    const std::optional<basis::Json> wert = basis::json_versuchen(std::string_view(roh.constData(), roh.size()));
    if (!wert) return standard;

    // Items that can serve as keys: texts stay texts, other scalars can never match a tile.
    QStringList gelesen;
    // One nested array or object in the list rejects the whole choice, whereas a number or null
    // only loses its own place.
    bool brauchbar = true;
    auto item = [&](const basis::Json& e) {
        if (e.is_string())
            gelesen << nach_qt(e.get<std::string>());
        else if (e.is_array() || e.is_object())
            brauchbar = false;
        else
            gelesen << QString();  // numbers, true, false, null: dropped below
    };
    if (wert->is_array()) {
        for (const basis::Json& e : *wert) item(e);
    } else if (wert->is_object()) {
        // For an object only the member names count as tile keys; their values are ignored.
        for (auto it = wert->begin(); it != wert->end(); ++it) gelesen << nach_qt(it.key());
    } else if (wert->is_string()) {
        // A bare JSON string is taken apart into its characters, each tried as a key of its own.
        for (const QChar c : nach_qt(wert->get<std::string>())) gelesen << QString(c);
    } else {
        return standard;
    }
    if (!brauchbar) return standard;

    static const QHash<QString, QString> nachfolger = {
        {QStringLiteral("position_ring"), QStringLiteral("position")},
        {QStringLiteral("heatmap"), QStringLiteral("bereiche")},
        {QStringLiteral("wochen"), QStringLiteral("verlauf")},
        {QStringLiteral("ueber"), QStringLiteral("todo")},
        {QStringLiteral("unter"), QStringLiteral("todo")},
        {QStringLiteral("preisalarme"), QStringLiteral("todo")},
        {QStringLiteral("verlauf_tab"), QStringLiteral("todo")},
    };
    QStringList ergebnis;
    QSet<QString> gesehen;
    for (const QString& k : gelesen) {
        const QString key = nachfolger.value(k, k);
        if (gesehen.contains(key)) continue;
        gesehen.insert(key);
        if (!key.isEmpty() && katalog.contains(key)) ergebnis << key;
    }
    return ergebnis.isEmpty() ? standard : ergebnis;
}

QString auswahl_speicherform(const QStringList& kacheln) {
    return basis::json_qtext(basis::json_liste(kacheln), basis::JsonStil::python);
}

}  // namespace auswertungen
