#include "importieren/zellen.h"

#include "basis/muster.h"
#include "basis/text.h"
#include "basis/zahlen.h"

#include <QRegularExpression>

#include <algorithm>

namespace importieren {

QString zelltext(const Zellwert& wert) {
    struct Text {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(const QString& s) const { return s; }
        QString operator()(qint64 n) const { return QString::number(n); }
        QString operator()(double d) const { return basis::float_text(d); }
        QString operator()(bool b) const { return b ? QStringLiteral("True") : QStringLiteral("False"); }
        QString operator()(const QDate& d) const { return d.toString(Qt::ISODate); }
        QString operator()(const QTime& z) const { return z.toString(QStringLiteral("HH:mm:ss")); }
        QString operator()(const QDateTime& dz) const { return dz.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
        QString operator()(const UnlesbareZahl& z) const { return z.roh; }
    };
    return std::visit(Text{}, wert);
}

bool zelle_nichtig(const Zellwert& wert) {
    if (std::holds_alternative<std::monostate>(wert)) return true;
    if (const auto* s = std::get_if<QString>(&wert)) return s->isEmpty();
    if (const auto* n = std::get_if<qint64>(&wert)) return *n == 0;
    if (const auto* d = std::get_if<double>(&wert)) return *d == 0.0;
    if (const auto* b = std::get_if<bool>(&wert)) return !*b;
    return false;
}

std::optional<double> zellzahl(const Zellwert& wert) {
    if (const auto* n = std::get_if<qint64>(&wert)) return double(*n);
    if (const auto* d = std::get_if<double>(&wert)) return *d;
    return std::nullopt;
}

bool zelle_datum(const Zellwert& wert) {
    return std::holds_alternative<QDate>(wert) || std::holds_alternative<QTime>(wert) ||
           std::holds_alternative<QDateTime>(wert);
}

namespace {

// Month names as German and English spreadsheets write them, full and short.
#define KV_MONAT                                                                                                  \
    "(?:januar|jänner|jaenner|februar|feber|märz|maerz|april|mai|juni|juli|august|september|oktober|november|" \
    "dezember|january|february|march|may|june|july|october|december|jan|feb|mär|mrz|mar|apr|jun|jul|aug|sept|"  \
    "sep|okt|oct|nov|dez|dec)\\.?"
// A time of day after the date, as a date-and-time cell is written.
#define KV_ZEIT "(?:(?:t|,?\\s+)[0-9]{1,2}:[0-9]{2}(?::[0-9]{2}(?:[.,][0-9]+)?)?(?:\\s*uhr|z|[+-][0-9]{2}:?[0-9]{2})?)?"
#define KV_JAHR "([0-9]{4}|[0-9]{2})"

// The forms a date takes, each the whole text.
const std::vector<QRegularExpression>& DATUMSFORMEN() {
    static const std::vector<QRegularExpression> formen = [] {
        auto m = [](const char* muster) {
            return basis::suchmuster(QString::fromUtf8(muster), u"Datumserkennung", basis::Schreibung::ohne_gross_klein);
        };
        return std::vector<QRegularExpression>{
            m("^[0-9]{1,2}\\.\\s?[0-9]{1,2}\\.\\s?" KV_JAHR KV_ZEIT "$"),
            m("^[0-9]{1,2}([/-])[0-9]{1,2}\\1" KV_JAHR KV_ZEIT "$"),
            m("^[0-9]{4}([-/.])[0-9]{1,2}\\1[0-9]{1,2}" KV_ZEIT "$"),
            m("^[0-9]{1,2}\\.?[\\s/-]*" KV_MONAT "(?:[\\s/.,-]*" KV_JAHR ")?" KV_ZEIT "$"),
            // A day is a whole number: a point or comma right between it and the figures after
            // it makes a decimal ("Juni 9,99", "Dez. 12,50"), not a day and a year.
            m("^" KV_MONAT "[\\s/-]*(?:[0-9]{4}|[0-9]{1,2}(?:st|nd|rd|th)?(?:(?:[\\s/-]|[.,][\\s/.,-])[\\s/.,-]*" KV_JAHR
              ")?)" KV_ZEIT "$"),
        };
    }();
    return formen;
}

#undef KV_MONAT
#undef KV_ZEIT
#undef KV_JAHR

}  // namespace

bool ist_datumstext(QStringView roh) {
    const QString text = basis::utf16_geprueft(basis::trimmen(roh));
    // No date is long; a longer text is not looked at. Every form has a digit and a month name
    // or two separators: amounts such as "12,50" and "1.234,50" are passed by at once.
    if (text.isEmpty() || text.size() > 80 || (!text.front().isDigit() && !text.front().isLetter())) return false;
    const bool ziffer = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    const bool buchstabe = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    const auto trenner = std::count_if(text.begin(), text.end(), [](QChar c) { return c == u'.' || c == u'/' || c == u'-'; });
    if (!ziffer || (!buchstabe && trenner < 2)) return false;
    // The shape decides: a month or day that cannot be ("2026-13-01", "32.01.2026") makes the
    // text no date to keep, but it is no number either.
    return std::any_of(DATUMSFORMEN().begin(), DATUMSFORMEN().end(),
                       [&](const QRegularExpression& form) { return basis::ab_suchen(form, text).hasMatch(); });
}

}  // namespace importieren
