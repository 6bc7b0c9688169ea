#include "basis/zeit.h"

#include "basis/anzeige.h"
#include "basis/uhr.h"

#include <QTimeZone>

#include <cstdlib>

namespace basis {

namespace {

// Two digits, zero-padded; the numbers here are never negative.
QString zwei(int n) {
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString versatz_text(int sekunden) {
    QString s = sekunden < 0 ? QStringLiteral("-") : QStringLiteral("+");
    const int betrag = std::abs(sekunden);
    s += zwei(betrag / 3600) + QLatin1Char(':') + zwei(betrag / 60 % 60);
    if (betrag % 60 != 0) s += QLatin1Char(':') + zwei(betrag % 60);
    return s;
}

// A small cursor over the text: reads fixed-width digit groups and single characters.
struct Leser {
    QStringView t;
    qsizetype pos = 0;

    bool am_ende() const { return pos >= t.size(); }
    QChar jetzt() const { return am_ende() ? QChar() : t[pos]; }
    static bool ziffer(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
    bool zahl(int breite, int& wert) {
        if (pos + breite > t.size()) return false;
        int w = 0;
        for (int i = 0; i < breite; ++i) {
            const QChar c = t[pos + i];
            if (!ziffer(c)) return false;
            w = w * 10 + (c.unicode() - u'0');
        }
        pos += breite;
        wert = w;
        return true;
    }
    bool zeichen(char16_t c) {
        if (am_ende() || t[pos] != c) return false;
        ++pos;
        return true;
    }
};

// "HH", "HHMM", "HH:MM" or "HH:MM:SS" after the sign; nullopt when malformed or not
// strictly within a day.
std::optional<int> versatz_lesen(Leser& l) {
    int h = 0, m = 0, s = 0;
    if (!l.zahl(2, h)) return std::nullopt;
    if (l.zeichen(u':')) {
        if (!l.zahl(2, m)) return std::nullopt;
        if (l.zeichen(u':') && !l.zahl(2, s)) return std::nullopt;
    } else if (!l.am_ende()) {
        if (!l.zahl(2, m)) return std::nullopt;
    }
    if (m > 59 || s > 59) return std::nullopt;
    const int gesamt = h * 3600 + m * 60 + s;
    if (gesamt >= 24 * 3600) return std::nullopt;
    return gesamt;
}

}  // namespace

QString iso_sekunden(const QDateTime& zeit) {
    if (!zeit.isValid()) return {};
    return zeit.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString iso_jetzt() {
    return iso_sekunden(jetzt());
}

QString iso_mikro(const QDateTime& zeit) {
    if (!zeit.isValid()) return {};
    return zeit.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000");
}

QString iso_mit_versatz(const QDateTime& zeit) {
    if (!zeit.isValid()) return {};
    return zeit.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + versatz_text(zeit.offsetFromUtc());
}

namespace {

// What an ISO text names before it becomes a QDateTime: the wall time and, when the text
// gives one, its offset in seconds (none: local time).
struct IsoTeile {
    QDate datum;
    QTime uhrzeit;
    std::optional<int> versatz;
};

std::optional<IsoTeile> iso_zerlegen(QStringView text) {
    Leser l{text};
    int jahr = 0, monat = 0, tag = 0;
    if (!l.zahl(4, jahr) || !l.zeichen(u'-') || !l.zahl(2, monat) || !l.zeichen(u'-') || !l.zahl(2, tag))
        return std::nullopt;
    // QDate knows year 0 and proleptic negatives; readable dates start at year 1.
    const QDate datum(jahr, monat, tag);
    if (jahr < 1 || !datum.isValid()) return std::nullopt;
    if (l.am_ende()) return IsoTeile{datum, QTime(0, 0), std::nullopt};

    if (!l.zeichen(u'T') && !l.zeichen(u' ')) return std::nullopt;
    int h = 0, m = 0, s = 0, ms = 0;
    if (!l.zahl(2, h)) return std::nullopt;
    if (l.zeichen(u':')) {
        if (!l.zahl(2, m)) return std::nullopt;
        if (l.zeichen(u':')) {
            if (!l.zahl(2, s)) return std::nullopt;
            if (l.zeichen(u'.') || l.zeichen(u',')) {
                // Any number of digits; beyond the millisecond they are dropped, not rounded.
                int stellen = 0;
                while (!l.am_ende() && Leser::ziffer(l.jetzt())) {
                    if (stellen < 3) ms = ms * 10 + (l.jetzt().unicode() - u'0');
                    ++stellen;
                    ++l.pos;
                }
                if (stellen == 0) return std::nullopt;
                for (int i = stellen; i < 3; ++i) ms *= 10;
            }
        }
    }
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    const QTime uhrzeit(h, m, s, ms);

    if (l.am_ende()) return IsoTeile{datum, uhrzeit, std::nullopt};
    if (l.zeichen(u'Z')) {
        if (!l.am_ende()) return std::nullopt;
        return IsoTeile{datum, uhrzeit, 0};
    }
    int vorzeichen = 0;
    if (l.zeichen(u'+'))
        vorzeichen = 1;
    else if (l.zeichen(u'-'))
        vorzeichen = -1;
    else
        return std::nullopt;
    const std::optional<int> versatz = versatz_lesen(l);
    if (!versatz || !l.am_ende()) return std::nullopt;
    return IsoTeile{datum, uhrzeit, vorzeichen * *versatz};
}

std::optional<QDateTime> als_zeit(const IsoTeile& t) {
    if (!t.versatz) return QDateTime(t.datum, t.uhrzeit, Qt::LocalTime);
    if (*t.versatz == 0) return QDateTime(t.datum, t.uhrzeit, Qt::UTC);
    // Qt's fixed offsets end at 14 hours; beyond that there is no value to give.
    const QDateTime mit_versatz(t.datum, t.uhrzeit, QTimeZone(*t.versatz));
    if (!mit_versatz.isValid()) return std::nullopt;
    return mit_versatz;
}

// Milliseconds since the epoch of a wall time read as UTC.
qint64 ms_als_utc(QDate datum, QTime uhrzeit) {
    constexpr qint64 TAG_MS = 86400 * 1000;
    return (datum.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * TAG_MS + uhrzeit.msecsSinceStartOfDay();
}

}  // namespace

std::optional<QDateTime> iso_lesen(QStringView text) {
    const std::optional<IsoTeile> teile = iso_zerlegen(text);
    if (!teile) return std::nullopt;
    return als_zeit(*teile);
}

std::optional<qint64> Zeitpunktleser::ms_seit_epoche(QStringView text) {
    const std::optional<IsoTeile> teile = iso_zerlegen(text);
    if (!teile) return std::nullopt;
    if (!teile->versatz) {
        const qint64 tag = teile->datum.toJulianDay();
        auto eintrag = versatz_je_tag_.find(tag);
        if (eintrag == versatz_je_tag_.end()) {
            // The offset at both ends of the day: equal, it holds all day; a day on which
            // the clock changes goes the full way for each of its times.
            const QDateTime anfang(teile->datum, QTime(0, 0), Qt::LocalTime);
            const QDateTime ende(teile->datum, QTime(23, 59, 59, 999), Qt::LocalTime);
            std::optional<int> versatz;
            if (anfang.isValid() && ende.isValid() && anfang.offsetFromUtc() == ende.offsetFromUtc())
                versatz = anfang.offsetFromUtc();
            eintrag = versatz_je_tag_.emplace(tag, versatz).first;
        }
        if (eintrag->second) return ms_als_utc(teile->datum, teile->uhrzeit) - qint64(*eintrag->second) * 1000;
    }
    const std::optional<QDateTime> zeit = als_zeit(*teile);
    if (!zeit || !zeit->isValid()) return std::nullopt;
    return zeit->toMSecsSinceEpoch();
}

qint64 sekunden_zwischen(qint64 von_ms, qint64 bis_ms) { return (bis_ms - von_ms) / 1000; }

QString anzeige_zeit(const QDateTime& zeit) { return anzeige_zeit(zeit, u"  "); }

QString gespeicherte_zeit_text(const QString& zeitpunkt) { return gespeicherte_zeit_text(zeitpunkt, u"  "); }

QString gespeicherte_uhrzeit_text(const QString& zeitpunkt) {
    if (zeitpunkt.isEmpty()) return QString();
    const std::optional<QDateTime> zeit = iso_lesen(zeitpunkt);
    return zeit ? zeit->toString(QStringLiteral("HH:mm")) : QString();
}

}  // namespace basis
