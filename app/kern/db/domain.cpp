// The retailer domain key. The split follows the generic URL syntax: the authority is taken
// whole, with user information and port, and only the bracket rules of IPv6 hosts can
// reject an address.

#include "db/domain.h"

#include "basis/text.h"
#include "basis/url.h"
#include "db/zeilen.h"

#include <QRegularExpression>
#include <QStringList>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <set>
#include <unordered_map>

namespace db {

namespace {

const std::set<QString>& zweiteilige_endungen() {
    static const std::set<QString> endungen{
        QStringLiteral("ac.uk"),  QStringLiteral("co.jp"),  QStringLiteral("co.kr"),  QStringLiteral("co.nz"),
        QStringLiteral("co.uk"),  QStringLiteral("co.za"),  QStringLiteral("com.au"), QStringLiteral("com.br"),
        QStringLiteral("com.cn"), QStringLiteral("com.es"), QStringLiteral("com.mx"), QStringLiteral("com.pl"),
        QStringLiteral("com.tr"), QStringLiteral("gov.uk"), QStringLiteral("net.au"), QStringLiteral("org.au"),
        QStringLiteral("org.uk"),
    };
    return endungen;
}

// The longest first label of the two-part endings ("com" of "com.au"): a longer one names
// none of them, and the set need not be searched.
qsizetype laengster_endungsanfang() {
    static const qsizetype laenge = [] {
        qsizetype l = 0;
        for (const QString& e : zweiteilige_endungen()) l = std::max(l, e.indexOf(u'.'));
        return l;
    }();
    return laenge;
}

bool hex_ziffer(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool ascii_ziffer(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// Strict dotted IPv4: four decimal octets of at most three ASCII digits, no leading zeros,
// each at most 255.
bool ist_ipv4(QStringView text) {
    const QList<QStringView> teile = text.split(u'.');
    if (teile.size() != 4) return false;
    for (QStringView t : teile) {
        if (t.isEmpty() || t.size() > 3) return false;
        for (QChar c : t)
            if (!ascii_ziffer(c)) return false;
        if (t.size() > 1 && t[0] == u'0') return false;
        if (t.toInt() > 255) return false;
    }
    return true;
}

// An IPv6 address in text form (RFC 4291 section 2.2), optionally with a zone "%id",
// checked group by group: at most eight groups of one to four hex digits, at most one "::",
// an embedded dotted IPv4 only as the last two groups.
bool ist_ipv6(QStringView text) {
    if (const qsizetype p = text.indexOf(u'%'); p >= 0) {
        const QStringView zone = text.mid(p + 1);
        if (zone.isEmpty() || zone.contains(u'%')) return false;
        text = text.left(p);
    }
    if (text.isEmpty()) return false;
    QList<QStringView> teile = text.split(u':');
    if (teile.size() < 3) return false;
    // A dotted IPv4 tail stands for the last two groups.
    static const QString null_gruppe = QStringLiteral("0");
    if (teile.last().contains(u'.')) {
        if (!ist_ipv4(teile.last())) return false;
        teile.removeLast();
        teile << null_gruppe << null_gruppe;
    }
    const qsizetype n = teile.size();
    if (n > 9) return false;
    // At most one "::"; a leading or trailing ":" only as part of it.
    qsizetype luecke = -1;
    for (qsizetype i = 1; i + 1 < n; ++i) {
        if (!teile[i].isEmpty()) continue;
        if (luecke >= 0) return false;
        luecke = i;
    }
    qsizetype vorne = n, hinten = 0;
    if (luecke >= 0) {
        vorne = luecke;
        hinten = n - luecke - 1;
        if (teile.first().isEmpty() && --vorne) return false;
        if (teile.last().isEmpty() && --hinten) return false;
        if (8 - (vorne + hinten) < 1) return false;
    } else if (n != 8 || teile.first().isEmpty() || teile.last().isEmpty()) {
        return false;
    }
    auto gruppe_gueltig = [](QStringView g) {
        if (g.isEmpty() || g.size() > 4) return false;
        for (QChar c : g)
            if (!hex_ziffer(c)) return false;
        return true;
    };
    for (qsizetype i = 0; i < vorne; ++i)
        if (!gruppe_gueltig(teile[i])) return false;
    for (qsizetype i = n - hinten; i < n; ++i)
        if (!gruppe_gueltig(teile[i])) return false;
    return true;
}

// A bracketed host: an IPv6 address or an IPvFuture literal ("v" hex "." rest).
bool klammerhost_gueltig(QStringView host) {
    if (host.startsWith(u'v')) {
        static const QRegularExpression zukunft(QStringLiteral("\\Av[a-fA-F0-9]+\\..+\\z"));
        return zukunft.match(host).hasMatch();
    }
    return ist_ipv6(host);
}

// Characters such as U+2100 turn into "a/c" under NFKC; such an authority would name a
// different host once a resolver normalises it, so the split refuses it.
bool nfkc_unbedenklich(const QString& netzort) {
    bool ascii = true;
    for (QChar c : netzort) ascii = ascii && c.unicode() < 0x80;
    if (ascii) return true;
    QString n = netzort;
    for (const char16_t z : {u'@', u':', u'#', u'?'}) n.remove(QChar(z));
    UErrorCode fehler = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(fehler);
    if (U_FAILURE(fehler)) return true;
    const icu::UnicodeString quelle(reinterpret_cast<const UChar*>(n.utf16()), static_cast<int32_t>(n.size()));
    const icu::UnicodeString ziel = nfkc->normalize(quelle, fehler);
    if (U_FAILURE(fehler) || ziel == quelle) return true;
    for (const char16_t z : {u'/', u'?', u'#', u'@', u':'})
        if (ziel.indexOf(static_cast<UChar>(z)) >= 0) return false;
    return true;
}

// Tab, line feed and carriage return are dropped anywhere, leading controls and blanks
// are skipped, as the URL splitting of browsers does.
QString bereinigt(const QString& url) {
    QString aus;
    aus.reserve(url.size());
    for (QChar c : url)
        if (c != u'\t' && c != u'\n' && c != u'\r') aus += c;
    qsizetype a = 0;
    while (a < aus.size() && aus[a].unicode() <= 0x20) ++a;
    return aus.mid(a);
}

// The authority of an address; nullopt when the split refuses it. Brackets are allowed
// only around the whole host: nothing may stand between the user information and "[",
// and only a port may follow "]".
std::optional<QString> netzort(const QString& url) {
    const basis::UrlTeile teile = basis::url_teilen(url);
    const QString& n = teile.netzort;
    const bool auf = n.contains(u'['), zu = n.contains(u']');
    if (auf != zu) return std::nullopt;
    if (auf) {
        const QStringView host_und_port = QStringView(n).mid(n.lastIndexOf(u'@') + 1);
        QStringView host;
        if (const qsizetype a = host_und_port.indexOf(u'['); a >= 0) {
            if (a > 0) return std::nullopt;
            host = host_und_port.mid(1);
            QStringView port;
            if (const qsizetype e = host.indexOf(u']'); e >= 0) {
                port = host.mid(e + 1);
                host = host.left(e);
            }
            if (!port.isEmpty() && !port.startsWith(u':')) return std::nullopt;
        } else {
            // The brackets stand in the user information: the host itself must then be one.
            host = host_und_port.left(host_und_port.indexOf(u':'));
        }
        if (!klammerhost_gueltig(host)) return std::nullopt;
    }
    if (!nfkc_unbedenklich(n)) return std::nullopt;
    return n;
}

// The common case without the full split: printable ASCII, a valid scheme right before
// "://", no brackets in the authority. Then the authority is the text after "//" up to the
// first "/", "?" or "#", exactly as the full split gives it; anything else returns nullopt and
// takes the full way.
std::optional<QStringView> schneller_netzort(QStringView adresse) {
    const qsizetype doppelpunkt = adresse.indexOf(u':');
    if (doppelpunkt < 1 || !adresse.mid(doppelpunkt).startsWith(u"://")) return std::nullopt;
    for (QChar c : adresse)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F) return std::nullopt;
    const auto buchstabe = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (!buchstabe(adresse[0].unicode())) return std::nullopt;
    for (qsizetype i = 1; i < doppelpunkt; ++i) {
        const char16_t c = adresse[i].unicode();
        if (!buchstabe(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.') return std::nullopt;
    }
    const qsizetype anfang = doppelpunkt + 3;
    qsizetype ende = anfang;
    while (ende < adresse.size()) {
        const char16_t c = adresse[ende].unicode();
        if (c == u'/' || c == u'?' || c == u'#') break;
        if (c == u'[' || c == u']') return std::nullopt;
        ++ende;
    }
    return adresse.mid(anfang, ende - anfang);
}

QString mit_port(QStringView host, QStringView port) {
    return port.isEmpty() ? host.toString() : host.toString() + u':' + port.toString();
}

// The key of one authority, as taken from the address.
QString domain_aus_netzort(const QString& n) {
    // Most hosts are written in lower case already.
    const bool umwandeln = std::any_of(n.cbegin(), n.cend(), [](QChar c) {
        return (c.unicode() >= u'A' && c.unicode() <= u'Z') || c.unicode() >= 0x80;
    });
    const QString host_klein = umwandeln ? basis::klein(n) : n;
    QStringView host(host_klein);
    QStringView port;
    if (host.startsWith(u'[')) {
        // An IPv6 (or future) literal, checked by the split: the whole host is the key.
        const qsizetype e = host.indexOf(u']');
        port = host.mid(e + 1);
        host = host.left(e + 1);
        if (port.startsWith(u':')) port = port.mid(1);
        return mit_port(host, port);
    }
    if (const qsizetype p = host.indexOf(u':'); p >= 0) {
        port = host.mid(p + 1);
        host = host.left(p);
    }
    // An address without a name of its own: every machine is a retailer of its own, told
    // apart by its port too (two local shops on one machine). Not with user information,
    // whose password would stand after the first ':'.
    const bool maschine = !host_klein.contains(u'@');
    if (maschine && ist_ipv4(host)) return mit_port(host, port);
    // The last three non-empty dot-separated labels, last first, without splitting the
    // whole host: this runs for every source of every list reload.
    QStringView labels[3];
    int anzahl = 0;
    bool alle = false;  // every non-empty label of the host is in `labels`
    qsizetype ende = host.size();
    while (anzahl < 3) {
        const qsizetype punkt = ende > 0 ? host.lastIndexOf(u'.', ende - 1) : -1;
        const QStringView label = host.mid(punkt + 1, ende - punkt - 1);
        if (!label.isEmpty()) labels[anzahl++] = label;
        if (punkt < 0) {
            alle = true;
            break;
        }
        ende = punkt;
    }
    if (alle && anzahl <= 2) {
        if (anzahl == 0) return QStringList().join(u'.');
        // A single-label host such as "localhost" is a machine, not a name of a retailer.
        if (anzahl == 1) return maschine ? mit_port(labels[0], port) : labels[0].toString();
    }
    QString paar;
    paar.reserve(labels[1].size() + 1 + labels[0].size());
    paar.append(labels[1]).append(u'.').append(labels[0]);
    if (anzahl == 3 && labels[1].size() <= laengster_endungsanfang() && zweiteilige_endungen().count(paar))
        return labels[2].toString() + u'.' + paar;
    return paar;
}

// Authorities whose key was worked out, per thread: a list shows the same few retailers
// over and over. Bounded, as a thread may meet any number of hosts.
class Netzortmerker {
public:
    const QString& schluessel(QStringView netzort) {
        if (const auto it = schluessel_.find(netzort); it != schluessel_.end()) return it->second;
        if (schluessel_.size() >= GRENZE) schluessel_.clear();
        QString n = netzort.toString();
        QString s = domain_aus_netzort(n);
        return schluessel_.emplace(std::move(n), std::move(s)).first->second;
    }

private:
    static constexpr size_t GRENZE = 4096;
    struct Hash {
        using is_transparent = void;
        size_t operator()(QStringView s) const noexcept { return qHash(s); }
    };
    struct Gleich {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };
    std::unordered_map<QString, QString, Hash, Gleich> schluessel_;
};

}  // namespace

QString domain_von(const QString& url) {
    if (url.isEmpty()) return QStringLiteral("");
    // On the quick way the key depends on the authority alone (the address then holds
    // "://" and is taken as it stands).
    if (const std::optional<QStringView> n = schneller_netzort(url)) {
        thread_local Netzortmerker merker;
        return merker.schluessel(*n);
    }
    const QString adresse = url.contains(QStringLiteral("://")) ? url : QStringLiteral("https://") + url;
    std::optional<QString> n;
    if (const std::optional<QStringView> schnell = schneller_netzort(adresse)) n = schnell->toString();
    if (!n) n = netzort(bereinigt(adresse));
    if (!n) return QStringLiteral("");
    return domain_aus_netzort(*n);
}

std::map<QString, qint64> quellen_je_haendler(const std::vector<Zeile>& quellen) {
    std::map<QString, qint64> anzahl;
    const QStringList* spalten = nullptr;
    int url = -1;
    for (const Zeile& quelle : quellen) {
        if (spalten != &quelle.spalten()) {
            spalten = &quelle.spalten();
            url = quelle.stelle_von(u"url");
        }
        if (url < 0) continue;
        if (const QString wirt = domain_von(als_text(quelle.wert(url))); !wirt.isEmpty()) ++anzahl[wirt];
    }
    return anzahl;
}

}  // namespace db
