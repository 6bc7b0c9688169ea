/*
 * Separates the events of the program's page scripts from other console messages and turns them
 * into Qt values. konsole_prefix serves both sides: konsole_prefix_js hands it to the scripts, and
 * konsole_lesen demands it before any JSON is read. The token inside it is the one piece of shared
 * state and lasts as long as the process.
 */
#include "markttraining/konsole.h"

#include "basis/json.h"

#include <QRandomGenerator>
#include <QVariantList>

#include <array>

namespace markttraining {

namespace {

// Calls itself for nested lists and objects. The JSON reader stores whole numbers from 0 up as
// unsigned and negative ones as signed, so 5 arrives as quint64 and -5 as qint64.
QVariant als_variant(const basis::Json& wert) {
    switch (wert.type()) {
    case basis::Json::value_t::boolean:
        return wert.get<bool>();
    case basis::Json::value_t::number_integer:
        return QVariant::fromValue(wert.get<qint64>());
    case basis::Json::value_t::number_unsigned:
        return QVariant::fromValue(wert.get<quint64>());
    case basis::Json::value_t::number_float:
        return wert.get<double>();
    case basis::Json::value_t::string:
        return QString::fromStdString(wert.get_ref<const std::string&>());
    case basis::Json::value_t::array: {
        QVariantList liste;
        liste.reserve(static_cast<qsizetype>(wert.size()));
        for (const auto& teil : wert)
            liste.append(als_variant(teil));
        return liste;
    }
    case basis::Json::value_t::object: {
        QVariantMap karte;
        for (auto it = wert.begin(); it != wert.end(); ++it)
            karte.insert(QString::fromStdString(it.key()), als_variant(it.value()));
        return karte;
    }
    default:
        return {};  // null (binary and discarded do not come out of the reader)
    }
}

}  // namespace

QString konsole_token() {
    // The static is filled once; a new token per call would make konsole_lesen drop the events of
    // scripts already injected. Four 32-bit values are 16 bytes, hence 32 hex characters.
    static const QString token = [] {
        std::array<quint32, 4> zufall{};
        QRandomGenerator::system()->fillRange(zufall.data(), zufall.size());
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(zufall.data()), sizeof(zufall)).toHex());
    }();
    return token;
}

QString konsole_prefix() { return KONSOLE_MARKE.toString() + konsole_token(); }

QString konsole_prefix_js() { return basis::json_qtext(basis::Json(konsole_prefix().toStdString()), basis::JsonStil::kompakt); }

Konsolennachricht konsole_lesen(const QString& nachricht) {
    Konsolennachricht ergebnis;
    if (!nachricht.startsWith(KONSOLE_MARKE))
        return ergebnis;
    // From here the message carries the marker, so each early return below drops it instead of
    // passing it on as foreign.
    ergebnis.art = KonsolenArt::verworfen;
    const QString prefix = konsole_prefix();
    if (!nachricht.startsWith(prefix))
        return ergebnis;
    const QStringView rest = QStringView(nachricht).mid(prefix.size());
    if (rest.size() > KONSOLE_MAX_BYTES)  // a UTF-16 unit is at least one UTF-8 byte
        return ergebnis;
    const QByteArray text = rest.toUtf8();
    // The first test spares the conversion of oversized text; this one counts real bytes: 600,000
    // times "ä" is 600,000 units but 1,200,000 bytes, over the limit of 1,048,576.
    if (text.size() > KONSOLE_MAX_BYTES)
        return ergebnis;
    try {
        const auto wert = basis::json_versuchen(std::string_view(text.constData(), static_cast<size_t>(text.size())));
        if (!wert || !wert->is_object())
            return ergebnis;
        ergebnis.daten = als_variant(*wert).toMap();
        // `art` changes only after the conversion has succeeded, so an exception leaves it at
        // verworfen.
        ergebnis.art = KonsolenArt::ereignis;
    } catch (const std::exception&) {
        ergebnis.daten.clear();  // a message the reader cannot take stays dropped
    }
    return ergebnis;
}

}  // namespace markttraining
