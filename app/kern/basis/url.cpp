#include "basis/url.h"

#include "basis/text.h"

#include <QByteArray>

namespace basis {

namespace {

bool ascii_buchstabe(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool ascii_ziffer(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool schemazeichen(QChar c) {
    return ascii_buchstabe(c) || ascii_ziffer(c) || c == u'+' || c == u'-' || c == u'.';
}

// Length of the scheme before ":", or 0 when the text does not start with one.
qsizetype schema_laenge(QStringView url) {
    const qsizetype i = url.indexOf(u':');
    if (i <= 0 || !ascii_buchstabe(url[0])) return 0;
    for (qsizetype k = 1; k < i; ++k)
        if (!schemazeichen(url[k])) return 0;
    return i;
}

qsizetype erstes_von(QStringView t, QStringView zeichen, qsizetype ab = 0) {
    for (qsizetype k = ab; k < t.size(); ++k)
        if (zeichen.contains(t[k])) return k;
    return t.size();
}

struct HostUndPort {
    QStringView host;
    QStringView port;
};

// The number a port text of ASCII digits names, leading zeros allowed; nothing for an empty
// text, any other character or a number above 65535.
std::optional<int> portzahl(QStringView port) {
    if (port.isEmpty()) return std::nullopt;
    int wert = 0;
    for (const QChar c : port) {
        if (!ascii_ziffer(c)) return std::nullopt;
        wert = wert * 10 + (c.unicode() - u'0');
        if (wert > 65535) return std::nullopt;
    }
    return wert;
}

// Lenient, never failing: the host info follows the last "@"; a "[" starts a bracketed
// host whose port follows "]:", otherwise the port is everything after the first ":".
HostUndPort host_und_port(QStringView netzort) {
    const qsizetype at = netzort.lastIndexOf(u'@');
    const QStringView info = at >= 0 ? netzort.mid(at + 1) : netzort;
    HostUndPort e;
    const qsizetype auf = info.indexOf(u'[');
    if (auf >= 0) {
        const QStringView klammer = info.mid(auf + 1);
        const qsizetype zu = klammer.indexOf(u']');
        if (zu < 0) {
            e.host = klammer;
        } else {
            e.host = klammer.left(zu);
            const QStringView danach = klammer.mid(zu + 1);
            const qsizetype dp = danach.indexOf(u':');
            if (dp >= 0) e.port = danach.mid(dp + 1);
        }
    } else {
        const qsizetype dp = info.indexOf(u':');
        e.host = dp >= 0 ? info.left(dp) : info;
        if (dp >= 0) e.port = info.mid(dp + 1);
    }
    return e;
}

QString host_klein(QStringView host) {
    // An IPv6 zone id ("%eth0") keeps its case.
    const qsizetype p = host.indexOf(u'%');
    if (p < 0) return host.toString().toLower();
    return host.left(p).toString().toLower().append(host.mid(p));
}

// RFC 3986 section 5.2.4.
QString punktsegmente_entfernen(QStringView ein) {
    QString aus;
    aus.reserve(ein.size());
    auto letztes_segment_weg = [&aus] {
        const qsizetype s = aus.lastIndexOf(u'/');
        aus.truncate(s < 0 ? 0 : s);
    };
    while (!ein.isEmpty()) {
        if (ein.startsWith(u"../")) {
            ein = ein.mid(3);
        } else if (ein.startsWith(u"./")) {
            ein = ein.mid(2);
        } else if (ein.startsWith(u"/./")) {
            ein = ein.mid(2);
        } else if (ein == u"/.") {
            ein = u"/";
        } else if (ein.startsWith(u"/../")) {
            ein = ein.mid(3);
            letztes_segment_weg();
        } else if (ein == u"/..") {
            ein = u"/";
            letztes_segment_weg();
        } else if (ein == u"." || ein == u"..") {
            ein = {};
        } else {
            const qsizetype ende = ein.indexOf(u'/', ein.startsWith(u'/') ? 1 : 0);
            const qsizetype n = ende < 0 ? ein.size() : ende;
            aus += ein.left(n);
            ein = ein.mid(n);
        }
    }
    return aus;
}

// Decodes UTF-8 with one U+FFFD for each maximal ill-formed subpart (Unicode's recommended
// practice): a truncated sequence gives one, every byte that cannot start or continue one
// gives one of its own.
void utf8_anhaengen(const QByteArray& bytes, QString& ziel) {
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ziel += QChar(b);
            ++i;
            continue;
        }
        int laenge = 0;
        unsigned char unten = 0x80, oben = 0xBF;
        char32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            laenge = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            laenge = 3;
            cp = b & 0x0F;
            if (b == 0xE0) unten = 0xA0;
            if (b == 0xED) oben = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            laenge = 4;
            cp = b & 0x07;
            if (b == 0xF0) unten = 0x90;
            if (b == 0xF4) oben = 0x8F;  // nothing above U+10FFFF
        } else {
            ziel += QChar(0xFFFD);
            ++i;
            continue;
        }
        int j = 1;
        for (; j < laenge && i + j < n; ++j) {
            const unsigned char c = static_cast<unsigned char>(bytes[i + j]);
            if (c < unten || c > oben) break;
            cp = (cp << 6) | (c & 0x3F);
            unten = 0x80;
            oben = 0xBF;
        }
        if (j == laenge) {
            if (QChar::requiresSurrogates(cp)) {
                ziel += QChar(QChar::highSurrogate(cp));
                ziel += QChar(QChar::lowSurrogate(cp));
            } else {
                ziel += QChar(static_cast<char16_t>(cp));
            }
        } else {
            ziel += QChar(0xFFFD);
        }
        i += j;
    }
}

int hexwert(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

bool immer_sicher(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_' ||
           b == '.' || b == '-' || b == '~';
}

QString kodieren(QStringView text, QStringView sicher, bool plus) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString aus;
    aus.reserve(bytes.size());
    for (const char zeichen : bytes) {
        const unsigned char b = static_cast<unsigned char>(zeichen);
        if (immer_sicher(b) || (b < 0x80 && sicher.contains(QChar(b)))) {
            aus += QChar(b);
        } else if (b == ' ' && plus) {
            aus += u'+';
        } else {
            aus += u'%';
            aus += QChar(hex[b >> 4]);
            aus += QChar(hex[b & 0x0F]);
        }
    }
    return aus;
}

}  // namespace

UrlTeile url_teilen(QStringView url) {
    UrlTeile t;
    QStringView rest = url;
    if (const qsizetype n = schema_laenge(url)) {
        t.schema = url.left(n).toString().toLower();
        rest = url.mid(n + 1);
    }
    if (rest.startsWith(u"//")) {
        const qsizetype ende = erstes_von(rest, u"/?#", 2);
        t.netzort = rest.mid(2, ende - 2).toString();
        t.hat_netzort = true;
        rest = rest.mid(ende);
    }
    if (const qsizetype f = rest.indexOf(u'#'); f >= 0) {
        t.fragment = rest.mid(f + 1).toString();
        t.hat_fragment = true;
        rest = rest.left(f);
    }
    if (const qsizetype q = rest.indexOf(u'?'); q >= 0) {
        t.abfrage = rest.mid(q + 1).toString();
        t.hat_abfrage = true;
        rest = rest.left(q);
    }
    t.pfad = rest.toString();
    return t;
}

QString url_zusammensetzen(const UrlTeile& teile) {
    QString aus;
    if (!teile.schema.isEmpty()) aus += teile.schema + u':';
    const bool netzort = teile.hat_netzort || !teile.netzort.isEmpty();
    if (netzort) {
        aus += QStringLiteral("//") + teile.netzort;
        if (!teile.pfad.isEmpty() && !teile.pfad.startsWith(u'/')) aus += u'/';
    } else if (teile.pfad.startsWith(u"//")) {
        aus += u"//";
    }
    aus += teile.pfad;
    if (teile.hat_abfrage || !teile.abfrage.isEmpty()) aus += u'?' + teile.abfrage;
    if (teile.hat_fragment || !teile.fragment.isEmpty()) aus += u'#' + teile.fragment;
    return aus;
}

QString url_host(QStringView url) {
    const UrlTeile t = url_teilen(url);
    return host_klein(host_und_port(t.netzort).host);
}

std::optional<int> url_port(QStringView url) {
    const UrlTeile t = url_teilen(url);
    return portzahl(host_und_port(t.netzort).port);
}

QString adresse_normalform(QStringView url) {
    UrlTeile t = url_teilen(url);
    if (!t.hat_netzort) return url_zusammensetzen(t);
    const QStringView netz = t.netzort;
    const qsizetype at = netz.lastIndexOf(u'@');
    const QStringView info = at >= 0 ? netz.left(at + 1) : QStringView();
    const QStringView rest = at >= 0 ? netz.mid(at + 1) : netz;
    // The port follows the first ":" after a bracketed IPv6 host, else the first ":".
    const qsizetype zu = rest.startsWith(u'[') ? rest.indexOf(u']') : -1;
    const qsizetype dp = rest.indexOf(u':', zu < 0 ? 0 : zu);
    const QStringView host = dp >= 0 ? rest.left(dp) : rest;
    const QStringView port = dp >= 0 ? rest.mid(dp + 1) : QStringView();
    bool standard = port.isEmpty();
    if (!standard) {
        // Leading zeros name the same port ("0443").
        const std::optional<int> wert = portzahl(port);
        standard = wert && ((t.schema == u"http" && *wert == 80) || (t.schema == u"https" && *wert == 443));
    }
    t.netzort = info.toString() + host_klein(host);
    if (!standard) t.netzort += u':' + port.toString();
    return url_zusammensetzen(t);
}

bool adressen_gleich(QStringView a, QStringView b) {
    return adresse_normalform(trimmen(a)) == adresse_normalform(trimmen(b));
}

QString url_aufloesen(QStringView basis, QStringView bezug) {
    const UrlTeile b = url_teilen(basis);
    const UrlTeile r = url_teilen(bezug);
    UrlTeile t;
    if (!r.schema.isEmpty()) {
        t = r;
        t.pfad = punktsegmente_entfernen(r.pfad);
    } else {
        if (r.hat_netzort) {
            t.netzort = r.netzort;
            t.hat_netzort = true;
            t.pfad = punktsegmente_entfernen(r.pfad);
            t.abfrage = r.abfrage;
            t.hat_abfrage = r.hat_abfrage;
        } else {
            if (r.pfad.isEmpty()) {
                t.pfad = b.pfad;
                if (r.hat_abfrage) {
                    t.abfrage = r.abfrage;
                    t.hat_abfrage = true;
                } else {
                    t.abfrage = b.abfrage;
                    t.hat_abfrage = b.hat_abfrage;
                }
            } else {
                if (r.pfad.startsWith(u'/')) {
                    t.pfad = punktsegmente_entfernen(r.pfad);
                } else {
                    // Merge (section 5.2.3): the base path up to its last "/".
                    QString zusammen;
                    if (b.hat_netzort && b.pfad.isEmpty())
                        zusammen = u'/' + r.pfad;
                    else
                        zusammen = b.pfad.left(b.pfad.lastIndexOf(u'/') + 1) + r.pfad;
                    t.pfad = punktsegmente_entfernen(zusammen);
                }
                t.abfrage = r.abfrage;
                t.hat_abfrage = r.hat_abfrage;
            }
            t.netzort = b.netzort;
            t.hat_netzort = b.hat_netzort;
        }
        t.schema = b.schema;
    }
    t.fragment = r.fragment;
    t.hat_fragment = r.hat_fragment;
    return url_zusammensetzen(t);
}

QString form_kodieren(QStringView text) {
    return kodieren(text, {}, true);
}

QString prozent_kodieren(QStringView text, QStringView sicher) {
    return kodieren(text, sicher, false);
}

QString form_dekodieren(QStringView text) {
    QString aus;
    aus.reserve(text.size());
    QByteArray bytes;  // a run of %XX escapes, decoded together
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (text[i] == u'%' && i + 2 < n) {
            const int hoch = hexwert(text[i + 1]);
            const int tief = hoch < 0 ? -1 : hexwert(text[i + 2]);
            if (tief >= 0) {
                bytes += static_cast<char>(hoch * 16 + tief);
                i += 3;
                continue;
            }
        }
        if (!bytes.isEmpty()) {
            utf8_anhaengen(bytes, aus);
            bytes.clear();
        }
        aus += text[i] == u'+' ? QChar(u' ') : text[i];
        ++i;
    }
    if (!bytes.isEmpty()) utf8_anhaengen(bytes, aus);
    return aus;
}

QString form_paare(const QList<QPair<QString, QString>>& paare) {
    QString aus;
    for (const auto& [name, wert] : paare) {
        if (!aus.isEmpty()) aus += u'&';
        aus += form_kodieren(name) + u'=' + form_kodieren(wert);
    }
    return aus;
}

bool ist_web_adresse(QStringView url) {
    const UrlTeile t = url_teilen(url);
    if (t.schema != u"http" && t.schema != u"https") return false;
    return !host_und_port(t.netzort).host.isEmpty();
}

QString adresse_ergaenzen(QStringView eingabe) {
    const QString text = trimmen(eingabe);
    if (text.isEmpty()) return text;
    if (const qsizetype n = schema_laenge(text)) {
        // "localhost:8080" or "shop.de:443/x": a host with a port, not a scheme.
        const QStringView rest = QStringView(text).mid(n + 1);
        const QStringView port = rest.left(erstes_von(rest, u"/?#"));
        bool nur_ziffern = !port.isEmpty();
        for (const QChar c : port) nur_ziffern = nur_ziffern && ascii_ziffer(c);
        if (!nur_ziffern) return text;
    }
    return QStringLiteral("https://") + text;
}

bool host_gehoert_zu(QStringView host, QStringView domain) {
    if (domain.isEmpty()) return false;
    const QString h = host.toString().toLower();
    const QString d = domain.toString().toLower();
    return h == d || h.endsWith(u'.' + d);
}

bool host_oertlich_oder_ip(QStringView host) {
    QString h = host.toString().toLower();
    while (h.endsWith(u'.')) h.chop(1);
    if (h.isEmpty()) return true;
    if (h == u"localhost" || h.endsWith(u".localhost")) return true;
    if (h.contains(u':') || h.contains(u'[') || h.contains(u']')) return true;
    // A name without a dot is a machine of the local network, never a public shop.
    if (!h.contains(u'.')) return true;
    const QString letztes = h.mid(h.lastIndexOf(u'.') + 1);
    if (letztes.isEmpty()) return true;
    const auto alle = [](QStringView t, auto passt) {
        for (QChar c : t)
            if (!passt(c)) return false;
        return true;
    };
    if (alle(letztes, [](QChar c) { return c >= u'0' && c <= u'9'; })) return true;
    if (letztes.startsWith(u"0x") &&
        alle(QStringView(letztes).mid(2), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }))
        return true;
    return false;
}

namespace {

QString ohne_fuehrende_punkte(QString text) {
    qsizetype n = 0;
    while (n < text.size() && text[n] == u'.') ++n;
    return text.mid(n);
}

}  // namespace

QString cookie_ziel(QStringView domain) {
    QString ziel = ohne_fuehrende_punkte(domain.toString().toLower());
    if (ziel.startsWith(QLatin1String("www."))) ziel = ohne_fuehrende_punkte(ziel.mid(4));
    return ziel;
}

bool cookie_domain_passt(QStringView cookie_domain, QStringView ziel) {
    return host_gehoert_zu(ohne_fuehrende_punkte(cookie_domain.toString().toLower()), ziel);
}

bool ist_shopdomain(QStringView domain) {
    // The domain becomes the host of the visit's address: nothing in it may start a port,
    // user name, path, query or fragment there.
    for (const QChar zeichen : domain)
        if (zeichen.isSpace() || zeichen.category() == QChar::Other_Control || QStringView(u"/\\?#@:%[]").contains(zeichen))
            return false;
    const auto teile = domain.split(u'.');
    if (teile.size() < 2) return false;
    for (const QStringView teil : teile)
        if (teil.isEmpty()) return false;
    return true;
}

}  // namespace basis
