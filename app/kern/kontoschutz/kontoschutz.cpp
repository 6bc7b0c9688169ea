/*
 * Reduces an address to one key per retailer and keeps under it the next free start time and a
 * possible pause. reservieren() hands out start times one after another, sperre_melden() sets a
 * pause when a text contains a block phrase, and blockierung() reports it and clears it once it
 * has run out. reservieren() does not look at pauses, so a caller has to ask blockierung() as
 * well. Nothing here sleeps: waiting is left to the caller.
 */
#include "kontoschutz/kontoschutz.h"

#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/url.h"

#include <QMutexLocker>
#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace kontoschutz {

namespace {

// Suffixes under which a retailer's name is the third label from the end.
constexpr std::array<const char16_t*, 7> ZWEITEILIGE_ENDUNGEN{
    u"co.uk", u"org.uk", u"ac.uk", u"com.au", u"net.au", u"co.nz", u"co.at"};

// Entries must be case-folded with single blanks, because they are searched in the output of
// vereinheitlicht(); one with a capital letter would never match. They match as parts of words
// too: "captcha" also finds "reCAPTCHA".
constexpr std::array<const char16_t*, 11> SPERRPHRASEN{
    u"captcha",
    u"sicherheitsabfrage",
    u"access denied",
    u"zugriff verweigert",
    u"zugriffsprüfung",
    u"zugriff auf die produktseite verweigert",
    u"too many requests",
    u"zu viele anfragen",
    u"rate limit",
    u"temporarily blocked",
    u"vorübergehend blockiert",
};

// Case-folded, every run of white space one blank.
QString vereinheitlicht(const QString& text) {
    // "Access \n Denied" becomes "access denied", so a phrase is found across line breaks. White
    // space at the ends shrinks to one blank but is not removed.
    const std::u32string punkte = basis::codepunkte(basis::falten(text));
    std::u32string aus;
    aus.reserve(punkte.size());
    bool im_leerraum = false;
    for (const char32_t c : punkte) {
        if (basis::ist_leerraum(c)) {
            if (!im_leerraum) aus.push_back(U' ');
            im_leerraum = true;
        } else {
            aus.push_back(c);
            im_leerraum = false;
        }
    }
    return basis::aus_codepunkten(aus);
}

}  // namespace

QString haendler_schluessel(const QString& adresse) {
    QString a = basis::trimmen(adresse);
    if (a.isEmpty()) return {};
    // Without a scheme, "shop.example.de/x" would be split as a mere path and give no host.
    if (!a.contains(u"://")) a.prepend(u"https://");
    const basis::UrlTeile teile = basis::url_teilen(a);
    // An authority with unbalanced IPv6 brackets names no host.
    if (teile.netzort.contains(u'[') != teile.netzort.contains(u']')) return {};
    QString host = basis::falten(basis::url_host(a));
    while (host.startsWith(u'.')) host.remove(0, 1);
    while (host.endsWith(u'.')) host.chop(1);
    if (host.startsWith(u"www.")) host.remove(0, 4);
    if (host.isEmpty()) return {};
    const QStringList labels = host.split(u'.');
    // "m.shop.example.de" gives "example.de", while "m.shop.co.uk" ends in a listed suffix and
    // keeps three labels, "shop.co.uk". A host of one or two labels is its own key.
    if (labels.size() <= 2) return host;
    const QString letzte_zwei = labels.mid(labels.size() - 2).join(u'.');
    for (const char16_t* endung : ZWEITEILIGE_ENDUNGEN)
        if (letzte_zwei == QStringView(endung)) return labels.mid(labels.size() - 3).join(u'.');
    return letzte_zwei;
}

bool ist_sperrsignal(const QString& text) {
    if (text.isEmpty()) return false;
    const QString v = vereinheitlicht(text);
    for (const char16_t* phrase : SPERRPHRASEN)
        if (v.contains(QStringView(phrase))) return true;
    return false;
}

std::pair<qint64, QString> LokalerKontoschutz::blockierung(const QString& adresse) {
    const QString schluessel = haendler_schluessel(adresse);
    if (schluessel.isEmpty()) return {0, QString()};
    QMutexLocker lock(&sperre_);
    // A lookup with find() adds no entry for a retailer that was merely asked about.
    const auto it = haendler_.find(schluessel);
    if (it == haendler_.end() || !it->second.pausiert) return {0, QString()};
    const qint64 jetzt = basis::monoton_ms();
    Stand& stand = it->second;
    if (stand.pause_ende > jetzt) return {stand.pause_ende - jetzt, stand.grund};
    // The pause has run out: forget it.
    stand.pausiert = false;
    // The reserved start time is left alone, so the spacing of page starts outlives the pause.
    stand.pause_ende = 0;
    stand.grund.clear();
    return {0, QString()};
}

// With a spacing of 1250 and a spread that comes out as 100, a first call at 1000 returns 0 and
// sets the next start to 2350. A second call at 1000 returns 1350 and moves it on to 3700, so
// parallel callers queue up.
qint64 LokalerKontoschutz::reservieren(const QString& adresse, qint64 mindestabstand_ms, qint64 streuung_ms) {
    const QString schluessel = haendler_schluessel(adresse);
    if (schluessel.isEmpty()) return 0;
    QMutexLocker lock(&sperre_);
    const qint64 jetzt = basis::monoton_ms();
    Stand& stand = haendler_[schluessel];
    // A start time already past is replaced by now: idle time is not saved up for a burst.
    const qint64 start = stand.hat_start ? std::max(jetzt, stand.naechster_start) : jetzt;
    const qint64 bis = std::max<qint64>(0, streuung_ms);
    qint64 streuung = 0;
    if (bis > 0) {
        // bounded() excludes its upper limit, hence the + 1. A source that was set runs under the
        // lock and must not call vergessen(), which would remove the entry `stand` refers to.
        streuung = zufall_ ? zufall_(bis) : QRandomGenerator::system()->bounded(bis + 1);
        // Holds a source that was set to its range, so the next start never falls before this one.
        streuung = std::clamp<qint64>(streuung, 0, bis);
    }
    stand.naechster_start = start + std::max<qint64>(0, mindestabstand_ms) + streuung;
    stand.hat_start = true;
    return std::max<qint64>(0, start - jetzt);
}

bool LokalerKontoschutz::sperre_melden(const QString& adresse, const QString& grund, qint64 dauer_ms) {
    if (!ist_sperrsignal(grund)) return false;
    const QString schluessel = haendler_schluessel(adresse);
    if (schluessel.isEmpty()) return false;
    QMutexLocker lock(&sperre_);
    // A zero or negative duration still pauses for one second.
    const qint64 ende = basis::monoton_ms() + std::max<qint64>(1000, dauer_ms);
    Stand& stand = haendler_[schluessel];
    // A further report can lengthen a running pause but not shorten it: with 900000 ms left, a new
    // 60000 changes only the reason.
    stand.pause_ende = stand.pausiert ? std::max(stand.pause_ende, ende) : ende;
    stand.pausiert = true;
    stand.grund = basis::trimmen(grund);
    return true;
}

void LokalerKontoschutz::zufall_setzen(Zufall zufall) {
    QMutexLocker lock(&sperre_);
    zufall_ = std::move(zufall);
}

void LokalerKontoschutz::vergessen() {
    QMutexLocker lock(&sperre_);
    // The random source set by zufall_setzen() stays.
    haendler_.clear();
}

LokalerKontoschutz& instanz() {
    // Built on the first call; the language makes that initialisation thread-safe.
    static LokalerKontoschutz schutz;
    return schutz;
}

}  // namespace kontoschutz
