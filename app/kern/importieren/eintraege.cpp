#include "importieren/eintraege.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/stammdatengrenzen.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

namespace importieren {

bool ist_uebersprungen(const QString& status) { return status.startsWith(u"übersprungen"); }
bool ist_neu(const QString& status) { return status.startsWith(u"neu"); }
bool ist_aktualisierung(const QString& status) { return status == STATUS_AKTUALISIERT; }

int feldgrenze(const QString& feld) { return db::textgrenze(feld); }

namespace {

// The heading a number field's column is named by in a reason, as the import template heads it;
// empty for any other field.
QString spaltenname(const QString& feld) {
    static const std::map<QString, QString> NAMEN = {
        {QStringLiteral("eigener_preis"), QStringLiteral("Eigener VK")},
        {QStringLiteral("mwst_satz"), QStringLiteral("MwSt.-Satz")},
        {QStringLiteral("staffelmenge_1"), QStringLiteral("Staffelmenge 1")},
        {QStringLiteral("staffelpreis_1"), QStringLiteral("Staffelpreis 1")},
        {QStringLiteral("staffelmenge_2"), QStringLiteral("Staffelmenge 2")},
        {QStringLiteral("staffelpreis_2"), QStringLiteral("Staffelpreis 2")},
        {QStringLiteral("staffelmenge_3"), QStringLiteral("Staffelmenge 3")},
        {QStringLiteral("staffelpreis_3"), QStringLiteral("Staffelpreis 3")},
    };
    const auto it = NAMEN.find(feld);
    return it == NAMEN.end() ? QString() : it->second;
}

}  // namespace

QString fehler_datum(const QString& feld) {
    const QString spalte = spaltenname(feld);
    return spalte.isEmpty() ? QString() : QStringLiteral("Datum statt Zahl in Spalte ") + spalte + u'.';
}

QString fehler_spanne(const QString& feld) {
    const QString spalte = spaltenname(feld);
    return spalte.isEmpty() ? QString()
                            : QStringLiteral("Unklare Spanne in Spalte ") + spalte +
                                  QStringLiteral(" (erwartet „von – bis“, die kleinere Zahl vorn).");
}

namespace {

bool preisfeld(const QString& feld) {
    return feld == u"eigener_preis" || feld.startsWith(u"staffelpreis_");
}

// The German reason with "{text}" where the cell's text goes; empty for a field that is no price.
QString angabe_vorlage(const QString& feld) {
    const QString spalte = preisfeld(feld) ? spaltenname(feld) : QString();
    return spalte.isEmpty() ? QString()
                            : QStringLiteral("Unklare Angabe in Spalte ") + spalte +
                                  QStringLiteral(": „{text}“ (welche Zahl der Betrag ist, lässt sich nicht erkennen).");
}

// The cell's text as a reason quotes it: one line, cut after 60 characters.
QString zitat(const QString& text) {
    QString zeile = text.simplified();
    if (zeile.size() > 60) zeile = zeile.left(59) + u'…';
    return zeile;
}

}  // namespace

QString fehler_angabe(const QString& feld, const QString& zelltext) {
    const QString vorlage = angabe_vorlage(feld);
    return vorlage.isEmpty() ? QString() : sprache::einsetzen(vorlage, {{u"text", zitat(zelltext)}});
}

QString meldung_anzeige(const QString& meldung) {
    for (const char* feld : {"eigener_preis", "staffelpreis_1", "staffelpreis_2", "staffelpreis_3"}) {
        const QString vorlage = angabe_vorlage(QString::fromLatin1(feld));
        const qsizetype stelle = vorlage.indexOf(QStringLiteral("{text}"));
        const QStringView vorn = QStringView(vorlage).left(stelle), hinten = QStringView(vorlage).mid(stelle + 6);
        if (meldung.size() >= vorn.size() + hinten.size() && meldung.startsWith(vorn) && meldung.endsWith(hinten)) {
            const QString text = meldung.mid(vorn.size(), meldung.size() - vorn.size() - hinten.size());
            return sprache::t(QStringView(vorlage), {{u"text", text}});
        }
    }
    return sprache::t(meldung);
}

namespace {

// The message for the first text of a recognised column beyond its field's cap, in file
// order; nullopt when every text fits.
std::optional<QString> zu_langer_text(const Tabelle& tabelle, const Zuordnung& zuordnung) {
    std::vector<std::pair<int, int>> spalten;  // (column, cap), left to right
    for (const auto& [feld, spalte] : zuordnung)
        if (const int grenze = feldgrenze(feld); grenze > 0 && spalte >= 0) spalten.emplace_back(spalte, grenze);
    std::sort(spalten.begin(), spalten.end());
    for (size_t i = 0; i < tabelle.zeilen.size(); ++i) {
        const Zeile& zeile = tabelle.zeilen[i];
        for (const auto& [spalte, grenze] : spalten) {
            if (size_t(spalte) >= zeile.size()) break;
            const QString text = zelltext(zeile[size_t(spalte)]);
            if (text.size() <= grenze || basis::trimmen(text).size() <= grenze) continue;
            QString kopf = size_t(spalte) < tabelle.kopf.size() ? basis::trimmen(zelltext(tabelle.kopf[size_t(spalte)]))
                                                               : QString();
            // A heading is named, not quoted at any length.
            if (kopf.size() > 60) kopf = kopf.left(59) + u'…';
            return sprache::t("Zeile {zeile}: Der Text in der Spalte „{spalte}“ ist länger als {grenze} Zeichen. Die "
                              "Datei wird nicht eingelesen.",
                              {{u"zeile", basis::ganz_anzeige(static_cast<long long>(i + 2))},
                               {u"spalte", kopf},
                               {u"grenze", basis::ganz_anzeige(grenze)}});
        }
    }
    return std::nullopt;
}

}  // namespace

Dateiannahme datei_annehmen(Tabelle tabelle) {
    Dateiannahme annahme;
    // A heading row without values ends before its first cell; with data below it, the
    // headings are missing, not the data.
    if (tabelle.kopf.empty() && !tabelle.werte_jenseits_kopf) return annahme;
    Zuordnung zuordnung = _spalten_zuordnen(tabelle.kopf);
    if (!zuordnung.count(QStringLiteral("eigene_nummer")) || !zuordnung.count(QStringLiteral("url"))) {
        QStringList gefunden;
        for (const Zellwert& zelle : tabelle.kopf)
            if (!zelle_nichtig(zelle)) gefunden << zelltext(zelle);
        annahme.ergebnis = Dateipruefung::spalten_fehlen;
        annahme.gefunden = gefunden.join(QStringLiteral(", "));
        return annahme;
    }
    if (std::optional<QString> meldung = zu_langer_text(tabelle, zuordnung)) {
        annahme.ergebnis = Dateipruefung::zu_lang;
        annahme.meldung = std::move(*meldung);
        return annahme;
    }
    static const QStringList EINKAUF = {QStringLiteral("ek"), QStringLiteral("einkaufspreis"),
                                        QStringLiteral("purchase price"), QStringLiteral("cost price")};
    for (const Zellwert& zelle : tabelle.kopf)
        if (EINKAUF.contains(_kopfname(zelle))) annahme.datei.einkaufspreis_spalte = true;
    annahme.ergebnis = Dateipruefung::angenommen;
    annahme.datei.rohzeilen = std::move(tabelle.zeilen);
    annahme.datei.zuordnung = std::move(zuordnung);
    return annahme;
}

namespace {

const Zellwert* zelle(const Zeile& zeile, const Zuordnung& zuordnung, const QString& feld) {
    const auto it = zuordnung.find(feld);
    if (it == zuordnung.end() || it->second < 0 || size_t(it->second) >= zeile.size()) return nullptr;
    return &zeile[size_t(it->second)];
}

}  // namespace

QString hole(const Zeile& zeile, const Zuordnung& zuordnung, const QString& feld) {
    const Zellwert* z = zelle(zeile, zuordnung, feld);
    return z ? basis::trimmen(zelltext(*z)) : QString();
}

namespace {

// A minus as it is typed or as word processors and fonts turn it: the hyphen-minus, the
// hyphens and dashes up to the en dash, the minus sign and the small and full-width forms.
// Not the em dash: "5,—" and "—" are a German amount without cents and "none".
bool minuszeichen(QChar c) {
    switch (c.unicode()) {
    case u'-':
    case 0x2010:  // hyphen
    case 0x2011:  // non-breaking hyphen
    case 0x2012:  // figure dash
    case 0x2013:  // en dash
    case 0x2212:  // minus sign
    case 0xFE63:  // small hyphen-minus
    case 0xFF0D:  // full-width hyphen-minus
        return true;
    default:
        return false;
    }
}

// A blank or a currency sign, also one that the price reader does not name.
bool leer(QChar c) { return c.isSpace() || c.category() == QChar::Symbol_Currency; }

// [from, to) of every currency (sign or code) in `text`, left to right.
using Waehrungen = std::vector<std::pair<qsizetype, qsizetype>>;
Waehrungen waehrungen_in(const QString& text) {
    return preise::waehrungen(text);
}

// The currency that begins at `i`, or the one that ends at `i` (its last character at i - 1);
// nullptr where none does. The currencies stand in order and apart, so that their beginnings
// and ends both ascend: a search, not a walk, for a text full of them.
const std::pair<qsizetype, qsizetype>* waehrung_ab(const Waehrungen& w, qsizetype i) {
    const auto it = std::lower_bound(w.begin(), w.end(), i, [](const auto& b, qsizetype x) { return b.first < x; });
    return it != w.end() && it->first == i ? &*it : nullptr;
}
const std::pair<qsizetype, qsizetype>* waehrung_bis(const Waehrungen& w, qsizetype i) {
    const auto it = std::lower_bound(w.begin(), w.end(), i, [](const auto& b, qsizetype x) { return b.second < x; });
    return it != w.end() && it->second == i ? &*it : nullptr;
}

// Whether the number at [anfang, ende) of `text` is negative, blanks and currencies (signs
// and codes: "€", "EUR", "CHF") between the marks and the number allowed:
// a minus right before it ("-5", "€ -5", "− 5,00 €", "-EUR 5,00"), a minus right after its
// last digit with no digit behind ("5,00-", "5,00 EUR-", as accounting programs write it;
// "5,-" is five), or brackets around it ("(5,00)", "(EUR 5,00)", an accounting program's
// negative amount). A dash with a blank on either side and text beyond it parts the amount
// from that text ("Preis – 12,99 €", "12,99 € – Angebot"); "– 12,99 €" and "12,99 € –" stay
// negative.
bool negativ(const QString& text, qsizetype anfang, qsizetype ende) {
    const auto waehrungen = waehrungen_in(text);
    // From `i` towards the front (`schritt` -1) or the back (+1), past blanks and currencies:
    // the first position of anything else, -1 or text.size() when nothing else comes.
    auto vorbei = [&](qsizetype i, int schritt) {
        while (i >= 0 && i < text.size()) {
            const auto* w = schritt < 0 ? waehrung_bis(waehrungen, i + 1) : waehrung_ab(waehrungen, i);
            if (w) i = schritt < 0 ? w->first - 1 : w->second;
            else if (leer(text[i])) i += schritt;
            else break;
        }
        return i;
    };
    // The dash at `i` stands apart between blanks, with text beyond it on side `schritt`.
    auto trennstrich = [&](qsizetype i, int schritt) {
        const qsizetype jenseits = i + schritt;
        const qsizetype diesseits = i - schritt;
        if (jenseits < 0 || jenseits >= text.size() || diesseits < 0 || diesseits >= text.size()) return false;
        if (!text[jenseits].isSpace() || !text[diesseits].isSpace()) return false;
        const qsizetype weiter = vorbei(jenseits, schritt);
        return weiter >= 0 && weiter < text.size();
    };
    const qsizetype i = vorbei(anfang - 1, -1);
    // The dash of a no-cents mark belongs to the amount before ("UVP 763,– EUR 564,87").
    const bool ohne_cent = i >= 2 && (text[i - 1] == u',' || text[i - 1] == u'.') && text[i - 2].isDigit();
    if (i >= 0 && minuszeichen(text[i]) && !trennstrich(i, -1) && !ohne_cent) return true;
    const bool klammer = i >= 0 && text[i] == u'(';
    if (!text[ende - 1].isDigit()) return false;
    ende = vorbei(ende, 1);
    if (ende >= text.size()) return false;
    if (klammer && text[ende] == u')') return true;
    if (!minuszeichen(text[ende]) || trennstrich(ende, 1)) return false;
    return std::none_of(text.begin() + ende, text.end(), [](QChar c) { return c.isDigit(); });
}

// The same for the number text `roh` that the price reader found in `text`.
bool negativ(const QString& text, const QString& roh) {
    if (roh.isEmpty()) return false;
    const qsizetype anfang = text.indexOf(roh);
    if (anfang >= 0) return negativ(text, anfang, anfang + roh.size());
    // The reader joins split cents: the number then runs from the first digit to the last.
    auto ziffer = [](QChar c) { return c.isDigit(); };
    const qsizetype erste = std::find_if(text.begin(), text.end(), ziffer) - text.begin();
    if (erste >= text.size()) return false;
    return negativ(text, erste, text.size() - (std::find_if(text.rbegin(), text.rend(), ziffer) - text.rbegin()));
}

// A dash that joins two amounts into a range: every dash a minus is typed as, and the em dash
// and its kin, which a range is set with as well.
bool spannenstrich(QChar c) { return minuszeichen(c) || c == QChar(0x2014) || c == QChar(0x2015) || c == QChar(0xFE58); }

// A cell that is a range: its only amounts are two joined by a dash, with nothing but blanks,
// currencies (signs and codes) and one dash or one run of dashes ("--") between them; words
// elsewhere do not count ("Preis 12,99 – 14,99 €"), nor does a number before a percent sign,
// which is a share ("12,99 € - 10 %"). A German amount without cents may end the first
// ("5,– – 10,– €"). Its value is the lower end, the first, negative by the same marks as a
// single amount. nullopt where the cell is no range: a pair joined beside further amounts is a
// quantity, a delivery time or an article number ("4,99 € (10-19 Stk.)", "Art. 12-34: 5,00 €"),
// and the price reader reads the cell. No clear range (unten empty): the larger end first, a
// second dash ("5 – -3"), three amounts so joined, a joined pair whose amounts touch a further
// one with no blank between ("10:00-12:00"), or one the price reader would take an end of
// beside further amounts: which number is the price cannot be told.
struct Spanne {
    std::optional<double> unten;  // nullopt: no clear range
};

// Whether a price cell's text names a price at all: a currency, a number written as an amount
// ("12,99", "1.299", "129,–"), a price word right before a number ("Preis 129", "ab 12") or a
// cell that is one price alone ("129 brutto"). Words with bare numbers name none: a delivery
// time, a count, a model number in a title ("Lieferzeit 2-3 Wochen", "10-20 Stück",
// "Smartphone 128 GB", "Kinderwagen 2in1").
bool preisangabe(const QString& text) {
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); })) return true;
    if (!preise::waehrungen(text).empty()) return true;
    const QString vorn = text.left(preise::MAX_PREISTEXT);
    for (const auto& z : preise::zahlen(vorn)) {
        if (preise::betragsform(vorn, z)) return true;
        qsizetype i = z.von;
        while (i > 0 && vorn[i - 1].isSpace() && !(vorn[i - 1] == u'\n' || vorn[i - 1] == u'\r')) --i;
        if (i > 0 && (vorn[i - 1] == u':' || vorn[i - 1] == u'.')) --i;
        if (i < z.von && i > 0 && vorn[i - 1].isLetter() && !preise::zahl_eines_worts(vorn, z)) return true;
    }
    const QRegularExpressionMatch nur = preise::suchen(preise::ONLY_PRICE_RE(), vorn);
    return nur.hasMatch() && nur.capturedStart() == 0 && nur.capturedEnd() == vorn.size();
}
// Whether a price cell holds a calculation rather than an amount: a spreadsheet formula's "=" or
// "@" before its first number ("=1+1", "@5", "=A1*2"), or an operator between two numbers in a
// cell with no word and no currency ("1+1", "2 * 5"). Which number is the price cannot be told.
bool rechnung(const QString& text) {
    const auto ziffer = [](QChar c) { return c.isDigit(); };
    if (std::none_of(text.begin(), text.end(), ziffer)) return false;
    if (text.startsWith(u'=') || text.startsWith(u'@')) return true;
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter() || c.category() == QChar::Symbol_Currency; }))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'+' && c != u'*' && c != u'=' && c != u'@' && c != u'^') continue;
        qsizetype a = i, b = i + 1;
        while (a > 0 && text[a - 1].isSpace()) --a;
        while (b < text.size() && text[b].isSpace()) ++b;
        if (a > 0 && b < text.size() && ziffer(text[a - 1]) && (ziffer(text[b]) || text[b] == u'(' || text[b] == u'-'))
            return true;
    }
    return false;
}

std::optional<Spanne> spanne(const QString& eingabe) {
    if (!std::any_of(eingabe.begin(), eingabe.end(), spannenstrich)) return std::nullopt;
    // As much as the price reader reads of a text.
    const QString text = eingabe.left(preise::MAX_PREISTEXT);
    const auto zahlen = preise::zahlen(text);
    // A number before a percent sign is a share, no amount.
    auto anteil = [&](const preise::Zahlstelle& zahl) {
        qsizetype i = zahl.bis;
        while (i < text.size() && text[i].isSpace()) ++i;
        return i < text.size() && text[i] == u'%';
    };
    std::vector<const preise::Zahlstelle*> betraege;
    for (const auto& zahl : zahlen)
        if (!anteil(zahl)) betraege.push_back(&zahl);
    if (betraege.size() < 2) return std::nullopt;
    const auto waehrungen = waehrungen_in(text);
    // The dash runs between two amounts, or -1 where anything but blanks, currencies and dashes
    // stands between them.
    auto striche = [&](qsizetype von, qsizetype bis) {
        if (bis - von >= 2 && (text[von] == u',' || text[von] == u'.') && spannenstrich(text[von + 1]) &&
            (von + 2 == bis || !spannenstrich(text[von + 2])))
            von += 2;  // ",–": no cents
        int laeufe = 0;
        for (qsizetype i = von; i < bis;) {
            if (const auto* w = waehrung_ab(waehrungen, i); w && w->second <= bis) {
                i = w->second;
            } else if (leer(text[i])) {
                ++i;
            } else if (spannenstrich(text[i])) {
                // A dash that begins a line is a minus: "56,49 €\n-5,00 € Gutschein".
                qsizetype z = i;
                while (z > von && text[z - 1].isSpace() && text[z - 1] != u'\n') --z;
                if (z > von && text[z - 1] == u'\n') return -1;
                ++laeufe;
                while (i < bis && spannenstrich(text[i])) ++i;
            } else {
                return -1;
            }
        }
        return laeufe;
    };
    // Two amounts with only signs between them, no blank, letter or currency: "10:00", "3/4".
    auto beruehren = [&](qsizetype von, qsizetype bis) {
        return von < bis && std::none_of(text.begin() + von, text.begin() + bis,
                                         [](QChar c) { return leer(c) || c.isLetter(); });
    };
    const std::size_t n = betraege.size();
    std::vector<int> laeufe(n - 1);
    std::size_t verbunden = 0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        laeufe[k] = striche(betraege[k]->bis, betraege[k + 1]->von);
        // A lower end that belongs to a word or code before it is a year's or a model's number
        // ("Frühjahr 2026 – 8.982,95 €", "A4 – €2.600,90"): the dash parts it from the price.
        if (laeufe[k] > 0 && preise::zahl_eines_worts(text, *betraege[k]) &&
            preise::betragsform(text, *betraege[k + 1]))
            laeufe[k] = -1;
        if (laeufe[k] > 0) ++verbunden;
    }
    if (verbunden == 0) return std::nullopt;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (laeufe[k] <= 0) continue;
        const bool davor = k > 0 && laeufe[k - 1] < 0 &&
                           beruehren(betraege[k - 1]->bis, betraege[k]->von);
        const bool danach = k + 2 < n && laeufe[k + 1] < 0 &&
                            beruehren(betraege[k + 1]->bis, betraege[k + 2]->von);
        if (davor || danach) return Spanne{};
    }
    if (verbunden < n - 1) {
        // Joined pairs beside further amounts: no range, unless the amount the price reader
        // would take is an end of one ("4,99 – 5,99 € (10-19 Stk.)" gives the upper end).
        const qsizetype gewaehlt = text.indexOf(preise::find_price(text).roh);
        auto in = [&](std::size_t k) {
            return betraege[k]->von <= gewaehlt && gewaehlt < betraege[k]->bis;
        };
        for (std::size_t k = 0; k + 1 < n; ++k) {
            if (laeufe[k] <= 0) continue;
            if (in(k) || in(k + 1)) return Spanne{};
            // A whole amount of three digits one blank after the pair's end may be that end's
            // thousands: "Staffel 10-19 249 €" may mean 10 to 19.249.
            if (k + 2 < n && in(k + 2)) {
                const preise::Zahlstelle& z = *betraege[k + 2];
                const bool dreistellig = z.bis - z.von == 3 && std::all_of(text.begin() + z.von, text.begin() + z.bis,
                                                                            [](QChar c) { return c.isDigit(); });
                if (dreistellig && z.von == betraege[k + 1]->bis + 1 && text[betraege[k + 1]->bis].isSpace())
                    return Spanne{};
            }
        }
        return std::nullopt;
    }
    if (n > 2 || laeufe[0] > 1) return Spanne{};
    const auto& a = *betraege[0];
    auto wert = [&](const preise::Zahlstelle& z) { return preise::_to_float(QStringView(text).mid(z.von, z.bis - z.von)); };
    std::optional<double> unten = wert(a);
    const std::optional<double> oben = wert(*betraege[1]);
    if (!unten || !oben) return Spanne{};
    if (negativ(text, a.von, a.bis)) unten = -*unten;
    if (*unten > *oben) return Spanne{};
    return Spanne{unten};
}

// A date where a number belongs: a cell of a date or time kind, or a text that reads as a
// full date (a spreadsheet's date cell written into a text file).
bool datum(const Zellwert& z) {
    if (zelle_datum(z)) return true;
    const auto* text = std::get_if<QString>(&z);
    return text && ist_datumstext(*text);
}

}  // namespace

namespace {

// One number field's cell of a row, read once: the row checks ask for its date test and its
// amount several times per cell.
struct Zahlzelle {
    const Zellwert* z = nullptr;
    bool datum = false;
    bool spanne_unklar = false;  // amounts joined by a dash in no clear range
    bool angabe_unklar = false;  // a price cell whose numbers allow more than one reading
    std::optional<double> wert;  // the amount, as betrag() gives it
};

Zahlzelle zahlzelle(const Zeile& zeile, const Zuordnung& zuordnung, const QString& feld) {
    Zahlzelle zz;
    zz.z = zelle(zeile, zuordnung, feld);
    const Zellwert* z = zz.z;
    if (!z || std::holds_alternative<UnlesbareZahl>(*z)) return zz;
    zz.datum = datum(*z);
    if (zz.datum) return zz;
    // A stored number is taken as it is: turned into text, 0.899 would read as 899 under the
    // price reader's thousands rule.
    zz.wert = zellzahl(*z);
    if (!zz.wert) {
        // No-break and thin blanks are blanks to the price reader; read with them as blanks, the
        // reader's number text is found in the cell again, with its sign.
        QString text = basis::trimmen(zelltext(*z));
        text.replace(QChar(0x00a0), u' ').replace(QChar(0x202f), u' ');
        if (preisfeld(feld) && rechnung(text)) {
            zz.angabe_unklar = true;
            return zz;
        }
        if (preisfeld(feld) && !preisangabe(text)) {
            // Numbers that name no price leave the amount open, as where two amounts compete.
            zz.angabe_unklar = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
            return zz;
        }
        if (const std::optional<Spanne> s = spanne(text)) {
            // One rule for every spelling of a range: the price reader alone would take the end
            // nearer a currency sign, and a dash right before it for a minus.
            zz.wert = s->unten;
            zz.spanne_unklar = !s->unten;
        } else {
            // A price cell gives its amount only where a person reads one; a count or rate is
            // read as the price reader reads it, beside its unit or percent sign.
            preise::Preisfund fund;
            if (preisfeld(feld)) {
                preise::Einzelpreis lesung = preise::einziger_preis(text);
                if (!lesung.eindeutig) {
                    zz.angabe_unklar = true;
                    return zz;
                }
                fund = std::move(lesung.fund);
            } else {
                fund = preise::find_price(text);
            }
            zz.wert = fund.betrag;
            if (zz.wert && negativ(text, fund.roh)) zz.wert = -*zz.wert;
        }
    }
    if (zz.wert && !std::isfinite(*zz.wert)) zz.wert.reset();
    return zz;
}

std::optional<std::pair<int, double>> staffel_von(const std::optional<double>& menge, const std::optional<double>& preis) {
    if (!menge || !preis) return std::nullopt;
    if (!db::staffelmenge_zulaessig(*menge) || !db::staffelpreis_zulaessig(*preis)) return std::nullopt;
    return std::make_pair(int(*menge), *preis);
}

// The trimmed text of a cell, as `hole` gives it.
QString text_von(const Zahlzelle& zz) { return zz.z ? basis::trimmen(zelltext(*zz.z)) : QString(); }

}  // namespace

std::optional<double> betrag(const Zeile& zeile, const Zuordnung& zuordnung, const QString& feld) {
    return zahlzelle(zeile, zuordnung, feld).wert;
}

std::optional<std::pair<int, double>> _staffel(const Zeile& zeile, const Zuordnung& zuordnung, int i) {
    const QString n = QString::number(i);
    return staffel_von(betrag(zeile, zuordnung, QStringLiteral("staffelmenge_") + n),
                       betrag(zeile, zuordnung, QStringLiteral("staffelpreis_") + n));
}

bool adresse_wechselt(const QString& gespeichert, const Importeintrag& e) { return !basis::adressen_gleich(gespeichert, e.url); }

namespace {

// The number fields, in the order their reasons are given.
const QStringList& ZAHLFELDER() {
    static const QStringList felder = {
        QStringLiteral("eigener_preis"),  QStringLiteral("mwst_satz"),      QStringLiteral("staffelmenge_1"),
        QStringLiteral("staffelpreis_1"), QStringLiteral("staffelmenge_2"), QStringLiteral("staffelpreis_2"),
        QStringLiteral("staffelmenge_3"), QStringLiteral("staffelpreis_3")};
    return felder;
}

// Where ZAHLFELDER holds a field: tier i (1 to 3) has its quantity at 2i and its price at 2i + 1.
constexpr std::size_t ZAHL_VK = 0, ZAHL_MWST = 1;
constexpr std::size_t zahl_menge(int i) { return std::size_t(2 * i); }
constexpr std::size_t zahl_preis(int i) { return std::size_t(2 * i + 1); }

}  // namespace

std::vector<Importeintrag> eintraege_bilden(db::Datenbank& datenbank, const Importdatei& datei, bool aktualisieren) {
    return *eintraege_bilden(datenbank, datei, aktualisieren, {});
}

std::optional<std::vector<Importeintrag>> eintraege_bilden(db::Datenbank& datenbank, const Importdatei& datei,
                                                           bool aktualisieren,
                                                           const std::function<bool(size_t, size_t)>& weiter) {
    const Zuordnung& karte = datei.zuordnung;
    auto f = [](const char* name) { return QString::fromLatin1(name); };
    std::vector<Importeintrag> eintraege;
    eintraege.reserve(datei.rohzeilen.size());
    // (own-number key, retailer key) of the rows that reached the store lookup.
    std::set<std::pair<QString, QString>> schluessel;

    size_t gesehen = 0;
    for (const Zeile& zeile : datei.rohzeilen) {
        if (weiter && gesehen > 0 && !weiter(gesehen, datei.rohzeilen.size())) return std::nullopt;
        ++gesehen;
        const QString nummer = hole(zeile, karte, f("eigene_nummer"));
        const QString adresse = hole(zeile, karte, f("url"));
        if (nummer.isEmpty() && adresse.isEmpty()) continue;

        Importeintrag e;
        e.eigene_nummer = nummer;
        e.url = adresse.isEmpty() ? QString() : basis::adresse_ergaenzen(adresse);
        e.bereich = hole(zeile, karte, f("bereich"));
        e.hat_bereich = karte.count(f("bereich")) > 0;
        e.bezeichnung = hole(zeile, karte, f("bezeichnung"));
        std::array<Zahlzelle, 8> zahlen;
        for (std::size_t k = 0; k < zahlen.size(); ++k) zahlen[k] = zahlzelle(zeile, karte, ZAHLFELDER()[qsizetype(k)]);
        e.eigener_preis = zahlen[ZAHL_VK].wert;
        const QString vk_basis = hole(zeile, karte, f("vk_preisbasis"));
        e.vk_preisbasis = _preisbasis(Zellwert(vk_basis), QStringLiteral("brutto"));
        const QString mwst = text_von(zahlen[ZAHL_MWST]);
        e.mwst_satz = mwst.isEmpty() ? std::optional<double>(19.0) : zahlen[ZAHL_MWST].wert;
        const QString quell_basis = hole(zeile, karte, f("quell_preisbasis"));
        e.quell_preisbasis = _preisbasis(Zellwert(quell_basis), QStringLiteral("auto"));
        e.hat_vk_preisbasis = !vk_basis.isEmpty();
        e.hat_mwst_satz = !mwst.isEmpty();
        e.hat_quell_preisbasis = !quell_basis.isEmpty();
        e.notiz = hole(zeile, karte, f("notiz"));
        e.ean = hole(zeile, karte, f("ean"));
        e.marke = hole(zeile, karte, f("marke"));
        e.hersteller_nr = hole(zeile, karte, f("hersteller_nr"));
        e.inhalt = hole(zeile, karte, f("inhalt"));
        if (karte.count(f("wichtig"))) e.wichtig = _wahrheitswert(Zellwert(hole(zeile, karte, f("wichtig"))));
        std::array<std::optional<std::pair<int, double>>, 3> stufen;
        for (int i = 1; i <= 3; ++i) {
            stufen[std::size_t(i - 1)] = staffel_von(zahlen[zahl_menge(i)].wert, zahlen[zahl_preis(i)].wert);
            if (const auto& stufe = stufen[std::size_t(i - 1)]) e.eigene_staffel.push_back(*stufe);
        }

        if (!e.vk_preisbasis || !e.quell_preisbasis) e.import_fehler << FEHLER_PREISBASIS;
        // A date, or a range that is none, stands where a number belongs: its own reason, in
        // place of the bounds'.
        for (std::size_t k = 0; k < zahlen.size(); ++k) {
            if (zahlen[k].datum) e.import_fehler << fehler_datum(ZAHLFELDER()[qsizetype(k)]);
            if (zahlen[k].spanne_unklar) e.import_fehler << fehler_spanne(ZAHLFELDER()[qsizetype(k)]);
            if (zahlen[k].angabe_unklar) e.import_fehler << fehler_angabe(ZAHLFELDER()[qsizetype(k)], text_von(zahlen[k]));
        }
        auto eigener_grund = [](const Zahlzelle& zz) { return zz.datum || zz.spanne_unklar || zz.angabe_unklar; };
        for (int i = 1; i <= 3; ++i) {
            const Zahlzelle& menge = zahlen[zahl_menge(i)];
            const Zahlzelle& preis = zahlen[zahl_preis(i)];
            const bool leer = text_von(menge).isEmpty() && text_von(preis).isEmpty();
            if (!leer && !eigener_grund(menge) && !eigener_grund(preis) && !stufen[std::size_t(i - 1)])
                e.import_fehler << FEHLER_STAFFEL;
        }
        // The same ranges as typing the values into the master data. A cell without a number
        // ("—", "k. A.", "auf Anfrage") is no price, as an empty one is: the row comes in.
        if (e.eigener_preis && !db::eigener_preis_zulaessig(*e.eigener_preis)) e.import_fehler << FEHLER_EIGENER_PREIS;
        if (e.hat_mwst_satz && e.mwst_satz && !db::mwst_zulaessig(*e.mwst_satz)) e.import_fehler << FEHLER_MWST;
        for (const auto& [feld, spalte] : karte)
            if (spalte >= 0 && size_t(spalte) < zeile.size() && std::holds_alternative<UnlesbareZahl>(zeile[size_t(spalte)])) {
                e.import_fehler << FEHLER_ZAHL;
                break;
            }

        if (!e.import_fehler.isEmpty()) {
            e.status = STATUS_UEBERSPRUNGEN + e.import_fehler.join(u' ');
        } else if (nummer.isEmpty()) {
            e.status = STATUS_UEBERSPRUNGEN + GRUND_KEINE_NUMMER;
        } else if (adresse.isEmpty()) {
            e.status = STATUS_UEBERSPRUNGEN + GRUND_KEINE_ADRESSE;
        } else if (!basis::ist_web_adresse(e.url)) {
            e.status = STATUS_UEBERSPRUNGEN + GRUND_KEINE_WEBADRESSE;
        } else {
            const QString domain = db::domain_von(e.url);
            if (!schluessel.insert({db::nummer_schluessel(nummer), domain}).second) {
                e.status = STATUS_UEBERSPRUNGEN + GRUND_DOPPELT;
            } else {
                const std::vector<db::Zeile> quellen = datenbank.quellen_der_nummer(nummer);
                std::optional<qint64> vorhanden;
                QString gespeichert;
                for (const db::Zeile& q : quellen) {
                    if (db::domain_von(db::als_text(q[u"url"])) == domain) {
                        vorhanden = db::als_ganz(q[u"id"]);
                        gespeichert = db::als_text(q[u"url"]);
                        break;
                    }
                }
                if (vorhanden && aktualisieren) {
                    e.status = STATUS_AKTUALISIERT;
                    e.vorhanden_id = vorhanden;
                    e.verlauf_zuruecksetzen = adresse_wechselt(gespeichert, e);
                } else if (vorhanden) {
                    e.status = STATUS_UEBERSPRUNGEN + GRUND_VORHANDEN;
                } else if (!quellen.empty()) {
                    e.status = STATUS_WEITERE_QUELLE;
                } else {
                    e.status = STATUS_NEU;
                }
            }
        }
        eintraege.push_back(std::move(e));
    }
    if (weiter && !weiter(gesehen, datei.rohzeilen.size())) return std::nullopt;
    return eintraege;
}

}  // namespace importieren
