#include "preise/seitentext.h"

#include "preise/preistext.h"
#include "preise/verifiziert.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace preise {

namespace {

// Longer texts than any tile or price element hands over are cut: the reader reads fewer.
constexpr qsizetype HOECHSTENS = 20000;

bool ziffer(QChar c) { return c >= u'0' && c <= u'9'; }
bool gruppenzeichen(QChar c) {
    return c == u'.' || c == u',' || c == u'\'' || c == u'\u2019' || c == u' ' || c == u'\u00a0' || c == u'\u202f';
}

// The separator between the whole amount that ends `vor` and cents: the one its thousands
// grouping does not use (",", or "." after a grouping comma or apostrophe). Empty where `vor`
// ends in no amount, or in one with its cents already.
QString trenner_fuer(const QString& vor) {
    qsizetype i = vor.size();
    while (i > 0 && vor[i - 1] == u' ') --i;
    qsizetype ende = i;
    while (i > 0 && ziffer(vor[i - 1])) --i;
    if (i == ende) return {};
    const qsizetype letzte_gruppe = ende - i;
    // A decimal part of one or two digits: the amount has its cents (a footnote's mark follows).
    if (i >= 2 && (vor[i - 1] == u',' || vor[i - 1] == u'.') && ziffer(vor[i - 2]) && letzte_gruppe <= 2) return {};
    QChar gruppe;
    qsizetype gruppe_laenge = letzte_gruppe;
    while (i >= 2 && gruppenzeichen(vor[i - 1]) && ziffer(vor[i - 2]) && gruppe_laenge == 3) {
        const QChar z = vor[i - 1];
        if (!gruppe.isNull() && z != gruppe) break;
        qsizetype j = i - 1;
        while (j > 0 && ziffer(vor[j - 1])) --j;
        if (i - 1 - j > 3) break;
        gruppe = z;
        gruppe_laenge = i - 1 - j;
        i = j;
    }
    if (gruppe == u',' || gruppe == u'\'' || gruppe == u'\u2019') return QStringLiteral(".");
    return QStringLiteral(",");
}

// Whether `vor` ends in an amount with its cents, blanks and a currency after it aside
// ("12,99 €" before a raised "1" is a footnote's mark).
bool mit_cent_am_ende(const QString& vor) {
    qsizetype i = vor.size();
    while (i > 0 && vor[i - 1] == u' ') --i;
    const auto waehrungen = preise::waehrungen(QStringView(vor).first(i));
    if (!waehrungen.empty() && waehrungen.back().second == i) {
        i = waehrungen.back().first;
        while (i > 0 && vor[i - 1] == u' ') --i;
    }
    qsizetype ende = i;
    while (i > 0 && ziffer(vor[i - 1])) --i;
    return ende - i >= 1 && ende - i <= 2 && i >= 2 && (vor[i - 1] == u',' || vor[i - 1] == u'.') && ziffer(vor[i - 2]);
}

// Whether `vor` ends in an amount with its no-cents mark: "1.299,–", "49,-", "5'609.–".
bool ohne_cent_am_ende(const QString& vor) {
    qsizetype i = vor.size();
    while (i > 0 && vor[i - 1] == u' ') --i;
    qsizetype striche = 0;
    while (i > 0 && (vor[i - 1] == u'-' || vor[i - 1] == u'\u2013' || vor[i - 1] == u'\u2014') && striche < 2) {
        --i;
        ++striche;
    }
    return striche > 0 && i >= 2 && (vor[i - 1] == u',' || vor[i - 1] == u'.') && ziffer(vor[i - 2]);
}

// The cents marks resolved: joined with the fitting separator, or set apart by a blank. The
// digits after an amount with its cents are a footnote's mark; `fussnoten_weg` drops them.
QString cent_verbunden(QStringView markiert, bool fussnoten_weg) {
    QString aus;
    aus.reserve(markiert.size() + 8);
    for (qsizetype i = 0; i < markiert.size(); ++i) {
        const QChar c = markiert[i];
        if (c != CENT_GRENZE) {
            aus += c;
            continue;
        }
        qsizetype j = i + 1;
        while (j < markiert.size() && markiert[j] == u' ') ++j;
        qsizetype k = j;
        while (k < markiert.size() && ziffer(markiert[k]) && k - j < 3) ++k;
        const bool kurz = k > j && k - j <= 2 && (k == markiert.size() || !ziffer(markiert[k]));
        // Cents are two digits after a whole amount; one digit, or any after an amount with its
        // cents or its no-cents mark ("1.299,–²"), is a footnote's mark.
        const bool fussnote = kurz && (k - j == 1 || mit_cent_am_ende(aus) || ohne_cent_am_ende(aus));
        if (fussnote && fussnoten_weg) {
            i = k - 1;
            continue;
        }
        const bool cent = kurz && !fussnote;
        const QString trenner = cent ? trenner_fuer(aus) : QString();
        if (trenner.isEmpty()) {
            if (!aus.isEmpty() && !aus.back().isSpace()) aus += u' ';
            continue;
        }
        while (!aus.isEmpty() && aus.back() == u' ') aus.chop(1);
        aus += trenner;
        aus += markiert.mid(j, k - j);
        i = k - 1;
    }
    return aus;
}

// Runs of plain blanks as one, none at a line's ends.
QString blanks_falten(const QString& text) {
    QString aus;
    aus.reserve(text.size());
    for (const QChar c : text) {
        if (c == u' ' && (aus.isEmpty() || aus.back() == u' ' || aus.back() == u'\n')) continue;
        if (c == u'\n')
            while (!aus.isEmpty() && aus.back() == u' ') aus.chop(1);
        aus += c;
    }
    while (!aus.isEmpty() && aus.back() == u' ') aus.chop(1);
    return aus;
}

struct Teile {
    QString aussen;       // the text without its old parts, a blank in their place
    QString alt;          // the old parts, a blank between them
    QString alles;        // the whole text, a blank at every mark
    QString ohne_strich;  // the whole text without its struck parts
    std::vector<QString> alte;  // each old part of its own
    bool hat_alt = false;
    bool hat_strich = false;
};

bool anfang(QChar c) { return c == ALT_ANFANG || c == STRICH_ANFANG; }

// The old parts by their marks; an end without a start is dropped, a start without an end runs
// to the text's end. Marks inside an old part nest; an old part with a struck start anywhere in
// it is struck.
Teile teilen(const QString& text) {
    Teile t;
    int tiefe = 0;
    QString teil;
    bool gestrichen = false;
    const auto schliessen = [&] {
        if (gestrichen) t.hat_strich = true;
        else t.ohne_strich += teil;
        t.ohne_strich += u' ';
        t.alte.push_back(blanks_falten(teil));
        teil.clear();
        gestrichen = false;
    };
    for (const QChar c : text) {
        if (anfang(c)) {
            if (tiefe++ == 0) {
                t.hat_alt = true;
                t.aussen += u' ';
                t.alt += u' ';
                t.ohne_strich += u' ';
            }
            gestrichen = gestrichen || c == STRICH_ANFANG;
            t.alles += u' ';
        } else if (c == ALT_ENDE) {
            if (tiefe > 0 && --tiefe == 0) {
                t.aussen += u' ';
                schliessen();
            }
            t.alles += u' ';
        } else if (c == CENT_GRENZE) {
            continue;
        } else {
            if (tiefe > 0) {
                t.alt += c;
                teil += c;
            } else {
                t.aussen += c;
                t.ohne_strich += c;
            }
            t.alles += c;
        }
    }
    if (tiefe > 0) schliessen();
    t.aussen = blanks_falten(t.aussen);
    t.alt = blanks_falten(t.alt);
    t.alles = blanks_falten(t.alles);
    t.ohne_strich = blanks_falten(t.ohne_strich);
    return t;
}

const QRegularExpression& ALTWORT_VOR_RE() {
    // An old or recommended price's word in the phrase before its amount.
    static const QRegularExpression re(
        QStringLiteral("(?<!\\p{L})(?:statt|anstatt|uvp|rrp|vorher|früher|frueher|bisher|ehemals|ehemaliger\\s+preis|"
                       "regulär(?:er\\s+preis)?|regulaer(?:er\\s+preis)?|ursprünglich(?:er\\s+preis)?|urspruenglich|"
                       "originalpreis|original\\s+price|alter\\s+preis|streichpreis|stattpreis|listenpreis|normalpreis|"
                       "vergleichspreis|list\\s+price|regular\\s+price|was|unverbindliche\\s+preisempfehlung|"
                       "niedrigster\\s+preis\\s+der\\s+letzten\\s+30\\s+tage|typical\\s+price)(?!\\p{L})"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& ALTWORT_NACH_RE() {
    // A recommended price's word right after its amount: "29,99 € UVP", "562,99 € (UVP)", "899,00 €¹ UVP".
    static const QRegularExpression re(
        QStringLiteral("^[^\\p{L}\\p{N}\\n|;]{0,6}(?:\\p{N}{1,2}\\h*)?[(\\[]?\\h*(?:uvp|rrp|unverbindliche\\s+preisempfehlung|"
                       "listenpreis|originalpreis|streichpreis)(?!\\p{L})"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

bool gleich(double a, double b) { return std::abs(a - b) < 0.005; }

// Whether a phrase ends at text[i] for what follows it: a line break, a bracket's end, "|", ";",
// ",", "·", "•", a dash between blanks. An opening bracket does not: "(statt 1.299,00 €)".
bool phrasenende(const QString& text, qsizetype i) {
    const QChar c = text[i];
    if (c == u'\n' || c == u'|' || c == u';' || c == u',' || c == u'\u00b7' || c == u'\u2022' || c == u')' || c == u']')
        return true;
    return (c == u'-' || c == u'\u2013' || c == u'\u2014') && i > 0 && i + 1 < text.size() && text[i - 1].isSpace() &&
           text[i + 1].isSpace();
}

// Whether `text` (no marks) names the amount `betrag` old by a word in its own phrase.
bool alt_durch_wort(const QString& text, double betrag) {
    const QStringView sicht(text);
    const std::vector<Zahlstelle> z = zahlen(sicht.left(MAX_PREISTEXT));
    for (std::size_t i = 0; i < z.size(); ++i) {
        const std::optional<double> wert = _to_float(sicht.mid(z[i].von, z[i].bis - z[i].von));
        if (!wert || !gleich(*wert, betrag) || !betragsform(sicht, z[i])) continue;
        // Back to the amount before it, the phrase's start or 60 characters.
        qsizetype von = std::max<qsizetype>(0, z[i].von - 60);
        for (std::size_t j = i; j-- > 0;)
            if (betragsform(sicht, z[j])) {
                von = std::max(von, z[j].bis);
                break;
            }
        for (qsizetype k = z[i].von; k > von; --k)
            if (phrasenende(text, k - 1)) {
                von = k;
                break;
            }
        if (suchen(ALTWORT_VOR_RE(), sicht.mid(von, z[i].von - von)).hasMatch()) return true;
        qsizetype bis = std::min<qsizetype>(text.size(), z[i].bis + 40);
        if (i + 1 < z.size()) bis = std::min(bis, z[i + 1].von);
        if (suchen(ALTWORT_NACH_RE(), sicht.mid(z[i].bis, bis - z[i].bis)).hasMatch()) return true;
    }
    return false;
}

// Whether one of the amounts of `teil` is `betrag`.
bool betrag_in(const QString& teil, double betrag) {
    const QStringView sicht(teil);
    for (const Zahlstelle& z : zahlen(sicht.left(MAX_PREISTEXT)))
        if (const auto wert = _to_float(sicht.mid(z.von, z.bis - z.von)); wert && gleich(*wert, betrag)) return true;
    return false;
}

bool gilt(const std::optional<double>& wert) { return wert && std::isfinite(*wert) && *wert > 0; }

// Whether the number `roh` the reader took from `text` is written as an amount there (grouped,
// with cents, or with a currency right before or after it: "€ 107", "13€"), or is the lower end
// of a range whose upper end is one ("313–2 413 €"); true where it is not found as a number of
// its own.
bool als_betrag(const QString& text, const QString& roh) {
    const QStringView sicht = QStringView(text).left(MAX_PREISTEXT);
    const auto zeichen = waehrungen(sicht);
    const auto leer = [&](qsizetype von, qsizetype bis) {
        return bis >= von && bis - von <= 1 &&
               std::all_of(sicht.begin() + von, sicht.begin() + bis, [](QChar c) { return c.isSpace() && c != u'\n'; });
    };
    const auto betrag_geschrieben = [&](const Zahlstelle& z) {
        if (betragsform(sicht, z)) return true;
        for (const auto& [von, bis] : zeichen)
            if (leer(bis, z.von) || leer(z.bis, von)) return true;
        return false;
    };
    // Only blanks and one dash between the two: "313–2 413 €", "19 - 29 €".
    const auto strich_dazwischen = [&](qsizetype von, qsizetype bis) {
        int striche = 0;
        for (qsizetype i = von; i < bis; ++i) {
            const QChar c = sicht[i];
            if (c == u'-' || c == QChar(0x2013) || c == QChar(0x2014))
                ++striche;
            else if (!c.isSpace() || c == u'\n')
                return false;
        }
        return striche == 1;
    };
    bool gefunden = false;
    const std::vector<Zahlstelle> alle_zahlen = zahlen(sicht);
    for (std::size_t i = 0; i < alle_zahlen.size(); ++i) {
        const Zahlstelle& z = alle_zahlen[i];
        if (sicht.mid(z.von, z.bis - z.von) != roh) continue;
        if (betrag_geschrieben(z)) return true;
        if (i + 1 < alle_zahlen.size() && strich_dazwischen(z.bis, alle_zahlen[i + 1].von) &&
            betrag_geschrieben(alle_zahlen[i + 1]))
            return true;
        gefunden = true;
    }
    return !gefunden;
}

}  // namespace

bool hat_marken(QStringView text) {
    for (const QChar c : text)
        if (c == ALT_ANFANG || c == ALT_ENDE || c == CENT_GRENZE || c == STRICH_ANFANG) return true;
    return false;
}

QString lesetext(QStringView markiert) {
    markiert = markiert.left(HOECHSTENS);
    if (!hat_marken(markiert)) return markiert.toString();
    const Teile t = teilen(cent_verbunden(markiert, true));
    if (!t.hat_alt) return t.alles;
    const Preisfund aussen = find_price(t.aussen);
    // A struck price alone is what its element shows (an old price's own place): it stays.
    const bool allein = std::none_of(t.ohne_strich.begin(), t.ohne_strich.end(), [](QChar c) { return c.isLetterOrNumber(); });
    if (!aussen.betrag) return allein ? t.alles : t.ohne_strich;
    // "UVP 99,99 €" crossed out beside a bare "79,99" in a tile: the crossed-out amount is the
    // only one at a currency, and the bare number may be anything (a size, a count).
    // A bare amount with its cents beside it is the price all the same ("<s>99,99 €</s> 79,99").
    const QString& r = aussen.roh;
    const bool mit_cent = r.size() >= 3 && ziffer(r.back()) && (r[r.size() - 2] == u',' || r[r.size() - 2] == u'.' ||
                                                               (ziffer(r[r.size() - 2]) && (r[r.size() - 3] == u',' || r[r.size() - 3] == u'.')));
    if (aussen.waehrung.isEmpty() && !mit_cent && !find_price(t.alt).waehrung.isEmpty()) return t.ohne_strich;
    return t.aussen;
}

Preisfund trefferpreis(QStringView preis_text, QStringView kachel_text) {
    // A price element that shows nothing but a struck-through price leaves the tile to decide.
    const bool nur_alt = !kachel_text.trimmed().isEmpty() && nur_altpreis(preis_text);
    for (const auto& [text, selektor] : {std::pair{nur_alt ? QStringView() : preis_text, u".price"}, std::pair{kachel_text, u""}}) {
        if (text.trimmed().isEmpty()) continue;
        const QString lesbar = lesetext(text);
        Preisfund fund = find_verified_price(QStringView(lesbar), QStringView(selektor));
        // In a tile that names a currency, a number not written as an amount is none: a title's
        // number beside an old price alone ("Leuchte 25\nstatt 1.299,00 € ausverkauft").
        if (gilt(fund.betrag) && *selektor == u'\0' && !waehrungen(lesbar).empty() && !als_betrag(lesbar, fund.roh)) continue;
        if (gilt(fund.betrag)) return fund;
        if (*selektor == u'\0' && waehrungen(lesbar).empty()) {
            const Einzelpreis einzeln = einziger_preis(lesbar);
            const QString& roh = einzeln.fund.roh;
            const bool mit_cent = roh.size() >= 3 && (roh[roh.size() - 3] == u',' || roh[roh.size() - 3] == u'.') &&
                                  roh[roh.size() - 2].isDigit() && roh.back().isDigit();
            if (einzeln.eindeutig && mit_cent && gilt(einzeln.fund.betrag)) return einzeln.fund;
        }
    }
    return {};
}

namespace {

const QRegularExpression& BRUTTO_RE() {
    static const QRegularExpression re(
        QStringLiteral("\\b(?:inkl|incl?|including)\\b\\.?\\s*(?:der\\s+|gesetzl\\.?\\s*)*(?:mwst|ust|steuer|vat)|\\bbrutto\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& NETTO_RE() {
    static const QRegularExpression re(
        QStringLiteral("\\b(?:zzgl|exkl|excl?|ex|excluding|plus)\\b\\.?\\s*(?:der\\s+|gesetzl\\.?\\s*)*(?:mwst|ust|steuer|vat)|"
                       "\\bnetto\\b|\\bexkl\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// A tax phrase belongs to the amount nearest it, within this many characters of its middle.
constexpr qsizetype STEUER_ABSTAND = 24;

}  // namespace

Steuervermerk steuervermerk(QStringView preis_text, QStringView kachel_text) {
    const Preisfund fund = trefferpreis(preis_text, kachel_text);
    if (!fund.betrag) return {};
    for (const QStringView markiert : {preis_text, kachel_text}) {
        const QString lesbar = lesetext(markiert.left(HOECHSTENS)).left(MAX_PREISTEXT);
        struct Betrag {
            Zahlstelle z;
            std::optional<double> wert;
            bool brutto = false;
            bool netto = false;
        };
        std::vector<Betrag> betraege;
        const auto zeichen = waehrungen(lesbar);
        for (const Zahlstelle& z : zahlen(lesbar)) {
            Betrag b{z, _to_float(QStringView(lesbar).mid(z.von, z.bis - z.von))};
            // The amount as a person sees it, with its currency beside it.
            for (const auto& [von, bis] : zeichen) {
                if (von >= z.bis && von - z.bis <= 1) b.z.bis = bis;
                if (bis <= z.von && z.von - bis <= 1) b.z.von = von;
            }
            betraege.push_back(b);
        }
        // The amount the reader took: the first of its value.
        const auto gewaehlt = std::find_if(betraege.begin(), betraege.end(), [&](const Betrag& b) { return b.wert == fund.betrag; });
        if (gewaehlt == betraege.end()) continue;
        const auto markieren = [&](const QRegularExpression& muster, bool Betrag::*feld) {
            for (const QRegularExpressionMatch& m : alle(muster, lesbar)) {
                const qsizetype mitte = m.capturedStart() + m.capturedLength() / 2;
                Betrag* bester = nullptr;
                qsizetype abstand = STEUER_ABSTAND + 1;
                for (Betrag& b : betraege) {
                    const qsizetype d = mitte >= b.z.von && mitte <= b.z.bis ? 0 : std::min(std::abs(mitte - b.z.von), std::abs(mitte - b.z.bis));
                    if (d < abstand) {
                        abstand = d;
                        bester = &b;
                    }
                }
                if (bester) bester->*feld = true;
            }
        };
        markieren(BRUTTO_RE(), &Betrag::brutto);
        markieren(NETTO_RE(), &Betrag::netto);
        Steuervermerk v{gewaehlt->brutto, gewaehlt->netto, false};
        for (const Betrag& b : betraege) {
            if (&b == &*gewaehlt || !b.wert) continue;
            if ((v.netto && b.brutto && *b.wert < *fund.betrag) || (v.brutto && b.netto && *b.wert > *fund.betrag)) v.unklar = true;
        }
        if (v.unklar) v.brutto = v.netto = false;
        return v;
    }
    return {};
}

std::optional<double> altbetrag(QStringView markiert) {
    markiert = markiert.left(HOECHSTENS);
    if (!hat_marken(markiert)) return std::nullopt;
    const Teile t = teilen(cent_verbunden(markiert, true));
    if (!t.hat_alt) return std::nullopt;
    return find_price(t.alt).betrag;
}

bool nur_altpreis(QStringView markiert) {
    markiert = markiert.left(HOECHSTENS);
    if (!hat_marken(markiert)) return false;
    const Teile t = teilen(cent_verbunden(markiert, true));
    return t.hat_alt && find_price(t.alt).betrag && !find_price(t.aussen).betrag;
}

bool als_alt_gezeigt(QStringView markiert, double betrag) {
    markiert = markiert.left(HOECHSTENS);
    if (!gilt(betrag)) return false;
    const Teile t = teilen(cent_verbunden(markiert, true));
    for (const QString& teil : t.alte)
        if (betrag_in(teil, betrag)) return true;
    return alt_durch_wort(t.alles, betrag);
}

namespace {

template <typename Texte>
std::optional<double> datenpreis_aus(std::optional<double> daten, const Preisfund& sichtbar, const Texte& markiert) {
    if (!gilt(daten)) return std::nullopt;
    if (!gilt(sichtbar.betrag) || gleich(*sichtbar.betrag, *daten)) return daten;
    for (const auto& m : markiert)
        if (als_alt_gezeigt(m, *daten)) return sichtbar.betrag;
    return daten;
}

}  // namespace

std::optional<double> datenpreis(std::optional<double> daten, const Preisfund& sichtbar,
                                 std::initializer_list<QStringView> markiert) {
    return datenpreis_aus(daten, sichtbar, markiert);
}

std::optional<double> datenpreis(std::optional<double> daten, const Preisfund& sichtbar,
                                 const std::vector<QString>& markiert) {
    return datenpreis_aus(daten, sichtbar, markiert);
}

std::optional<Seitenpreis> statt_datenpreis(std::optional<double> daten, const QString& preis_text,
                                            const QString& kachel_text, const std::vector<QString>& boxen,
                                            const QString& seite) {
    if (!gilt(daten)) return std::nullopt;
    std::vector<QString> markiert = {preis_text, kachel_text, seite};
    markiert.insert(markiert.end(), boxen.begin(), boxen.end());
    const Preisfund sichtbar = trefferpreis(preis_text, kachel_text);
    if (datenpreis(daten, sichtbar, markiert) != daten)
        return Seitenpreis{sichtbar, preis_text.trimmed().isEmpty() || nur_altpreis(preis_text) ? kachel_text : preis_text};
    // A box shows the data's amount old beside the price a person reads there.
    for (const QString& box : boxen) {
        const Preisfund dort = trefferpreis({}, box);
        if (datenpreis(daten, dort, {QStringView(box)}) != daten) return Seitenpreis{dort, box};
    }
    return std::nullopt;
}

bool im_umfeld_preis(double betrag, QStringView umfeld) {
    umfeld = umfeld.left(HOECHSTENS);
    if (umfeld.trimmed().isEmpty()) return true;
    if (als_alt_gezeigt(umfeld, betrag)) return false;
    // The box's own elements part what its text joins ("11,90 €" "netto 10,00 €"): another
    // price read there does not refuse the place, nor does another amount that leaves the box
    // unclear; the amount alone in a side role does.
    if (gilt(trefferpreis({}, umfeld).betrag)) return true;
    const QString lesbar = lesetext(umfeld);
    const QStringView sicht(lesbar);
    for (const Zahlstelle& z : zahlen(sicht.left(MAX_PREISTEXT)))
        if (const auto wert = _to_float(sicht.mid(z.von, z.bis - z.von));
            wert && !gleich(*wert, betrag) && betragsform(sicht, z))
            return true;
    return false;
}

QString sichttext(QStringView markiert) {
    markiert = markiert.left(HOECHSTENS);
    if (!hat_marken(markiert)) return markiert.toString();
    return teilen(cent_verbunden(markiert, false)).alles;
}

}  // namespace preise
