/*
 * Writes numbers, sizes and dates in the form of the interface language and reads displayed
 * numbers back. Numbers are first composed in German form and then pass through anzeige_trenner,
 * so rounding and grouping are the same in every language. Dates choose between two fixed patterns
 * instead. The language is asked again on each call and nothing is cached, so a text written
 * before a language change may no longer be readable by anzeige_zahl_lesen afterwards.
 */
#include "basis/anzeige.h"

#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "sprache/sprache.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace basis {

namespace {

// Only the exact code "de" counts as German; any other value selects the international forms.
bool deutsch() { return sprache::aktuell() == QLatin1String("de"); }

}  // namespace

QString anzeige_trenner(QString deutsch_geschrieben) {
    if (deutsch()) return deutsch_geschrieben;
    // One pass looks at each character once; two replacements in a row would turn both signs into
    // the same one. Every dot and comma is swapped, so the text should hold nothing but the
    // number.
    for (QChar& c : deutsch_geschrieben) {
        if (c == u'.') c = u',';
        else if (c == u',') c = u'.';
    }
    return deutsch_geschrieben;
}

QLocale anzeige_locale() {
    return deutsch() ? QLocale(QLocale::German, QLocale::Germany) : QLocale(QLocale::English, QLocale::UnitedKingdom);
}

QString ganz_anzeige(long long wert) {
    return anzeige_trenner(ganz_de(wert));
}

// Declared with zahl_de in basis/zahlen.h, kept here with the other language forms.
QString zahl_anzeige(double wert, int stellen, bool tausender) {
    return anzeige_trenner(zahl_de(wert, stellen, tausender));
}

QString prozent_anzeige(double wert, int stellen) { return zahl_anzeige(wert, stellen, false) + QStringLiteral(" %"); }

QString dezimal_anzeige(double wert, int mindest_stellen) {
    const QString text = float_text(wert);
    // Must come before the decimals are counted: in a text such as "1.5e-07" the exponent would
    // count as decimal places.
    if (!std::isfinite(wert) || text.contains(u'e')) return text;
    const qsizetype punkt = text.indexOf(u'.');
    // float_text writes ".0" for whole numbers: those count as no decimals.
    const QStringView nachkomma = punkt < 0 ? QStringView() : QStringView(text).mid(punkt + 1);
    // The larger count wins: 0.125 with at least 2 keeps three places, 0.5 with at least 2 is
    // filled up to two.
    const int stellen = nachkomma == u"0" ? 0 : static_cast<int>(nachkomma.size());
    // The shortest text's digits are exact for the double at that many places.
    return zahl_anzeige(wert, std::max(stellen, mindest_stellen));
}

std::optional<double> anzeige_zahl_lesen(QStringView text) {
    const bool de = deutsch();
    const QChar tausender = de ? u'.' : u',';
    const QChar dezimal = de ? u',' : u'.';
    const auto ziffern = [](QStringView teil) {
        return !teil.isEmpty() && std::all_of(teil.begin(), teil.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    QStringView zahl = text.trimmed();
    const bool minus = zahl.startsWith(u'-') || zahl.startsWith(QChar(0x2212));
    if (minus || zahl.startsWith(u'+')) zahl = zahl.mid(1);
    // Splits at the first decimal sign; a second one lands in the decimals and fails the digit
    // test there.
    const qsizetype komma = zahl.indexOf(dezimal);
    const QStringView ganz = komma < 0 ? zahl : zahl.left(komma);
    const QStringView nachkomma = komma < 0 ? QStringView() : zahl.mid(komma + 1);
    if (komma >= 0 && !ziffern(nachkomma)) return std::nullopt;
    QString ascii;
    // Without a thousands sign there is a single group of any length. An empty group is refused,
    // so neither ",5" in German nor a doubled thousands sign is read.
    const QList<QStringView> gruppen = ganz.split(tausender);
    for (qsizetype i = 0; i < gruppen.size(); ++i) {
        const QStringView g = gruppen[i];
        // The first group holds one to three digits, every later one exactly three.
        if (!ziffern(g) || (gruppen.size() > 1 && (i == 0 ? g.size() > 3 : g.size() != 3))) return std::nullopt;
        ascii += g;
    }
    // German "1.234,56" yields the groups "1" and "234" and becomes "1234.56". The language
    // decides the meaning: "1.234" is 1234 in German but 1.234 in English.
    if (komma >= 0) ascii += u'.' + nachkomma.toString();
    const std::optional<double> wert = dezimal_lesen(ascii);
    if (!wert) return std::nullopt;
    return minus ? -*wert : *wert;
}

QString groesse_anzeige(double bytes) {
    static const char* const EINHEITEN[] = {"Bytes", "KB", "MB", "GB"};
    double zahl = bytes;
    int i = 0;
    // The limit is tested before rounding, so 1048575 bytes stay in KB and read 1024.0 there.
    // Index 3 ends the loop, which leaves larger sizes in GB.
    while (i < 3 && !(zahl < 1024)) {
        zahl /= 1024;
        ++i;
    }
    // Cut rather than rounded, so 1023.9 does not appear as 1024 Bytes.
    if (i == 0) return zahl_anzeige(std::trunc(zahl), 0, false) + QStringLiteral(" Bytes");
    return zahl_anzeige(zahl, 1, false) + u' ' + QLatin1String(EINHEITEN[i]);
}

QString datum_anzeige(const QDate& datum) {
    if (!datum.isValid()) return {};
    return datum.toString(deutsch() ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("yyyy-MM-dd"));
}

QString tag_monat_anzeige(const QDate& datum) {
    if (!datum.isValid()) return {};
    return datum.toString(deutsch() ? QStringLiteral("dd.MM.") : QStringLiteral("MM-dd"));
}

QString datum_uhrzeit_anzeige(const QDate& datum, const QTime& uhrzeit, QStringView trenner) {
    // Validity is not tested here: an invalid date would leave the separator and the time standing
    // alone. anzeige_zeit and gespeicherte_zeit_text therefore return early for invalid values.
    return datum_anzeige(datum) + trenner.toString() + uhrzeit.toString(QStringLiteral("HH:mm"));
}

QString anzeige_zeit(const QDateTime& zeit, QStringView trenner) {
    if (!zeit.isValid()) return {};
    const QDateTime lokal = zeit.toLocalTime();
    return datum_uhrzeit_anzeige(lokal.date(), lokal.time(), trenner);
}

QString gespeicherte_zeit_text(const QString& zeitpunkt, QStringView trenner) {
    const std::optional<QDateTime> zeit = iso_lesen(zeitpunkt);
    if (!zeit) return zeitpunkt;
    // A local time inside a clock change does not exist.
    if (!zeit->isValid()) return {};
    // Date and time are used as iso_lesen returned them, without the toLocalTime step of
    // anzeige_zeit.
    return datum_uhrzeit_anzeige(zeit->date(), zeit->time(), trenner);
}

QString gespeichertes_datum_text(const QString& zeitpunkt) {
    const std::optional<QDateTime> zeit = iso_lesen(zeitpunkt);
    if (!zeit) return zeitpunkt;
    return datum_anzeige(zeit->date());
}

QString dokumentdatum_anzeige(const QString& datum) {
    // Trimming serves the test only; a text that is no date, "31.02.2026" included, goes back with
    // its blanks.
    const QDate tag = QDate::fromString(datum.trimmed(), QStringLiteral("dd.MM.yyyy"));
    return tag.isValid() ? datum_anzeige(tag) : datum;
}

}  // namespace basis
