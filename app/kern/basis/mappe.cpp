/*
 * Collects cells, formats, links and rules per sheet in memory and packs them into an xlsx file, a
 * zip of XML parts built as strings. The setters of a sheet only record what they are given;
 * sorting, merging and XML come later, when bytes() walks the sheets through Blattzugriff. The
 * sheets of a workbook share one format table, whose numbers are handed out while cells are
 * recorded, and bytes() adds one table of shared texts that fills up as the sheets are written.
 * The shared texts part therefore has to follow the sheets, and the zip has to be closed before
 * its buffer is complete. speichern() puts the result on disk through a QSaveFile.
 */
#include "basis/mappe.h"
#include "basis/schreibfehler.h"

#include "basis/url.h"
#include "basis/zahlen.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QSaveFile>
#include <QStringList>

#include <quazip.h>
#include <quazipfile.h>
#include <zlib.h>

#include <algorithm>

#include <cmath>
#include <tuple>

namespace basis {

// Orders formats field by field so that they can be keys of the format table. Two formats that
// compare equal here share one number and so one style in the file; a field left out of the tie
// would make formats that differ only in it look alike.
bool Zellformat::operator<(const Zellformat& b) const {
    auto teile = [](const Zellformat& f) {
        return std::tie(f.schriftfarbe, f.fett, f.kursiv, f.unterstrichen, f.groesse, f.fuellung, f.waagrecht,
                        f.senkrecht_mitte, f.senkrecht_oben, f.umbruch, f.zahlformat, f.rand_unten);
    };
    return teile(*this) < teile(b);
}

QString zellentext(const QString& text) {
    if (text.size() <= ZELLE_HOECHSTENS) return text;
    qsizetype laenge = ZELLE_HOECHSTENS;
    // The last unit that would be kept may be the first half of a surrogate pair whose second half
    // falls behind the limit. It is then dropped too, and the text ends one unit short of
    // ZELLE_HOECHSTENS.
    if (text.at(laenge - 1).isHighSurrogate()) --laenge;
    return text.left(laenge);
}

// Gives -1 for the default format, otherwise the number of the format in the workbook's table. A
// new format gets the current size of the table, a known one keeps its old number, so the numbers
// run 0, 1, 2 without gaps. stile() relies on that when it uses them as indexes, and the file
// stores number + 1, since style 0 is the default.
int Arbeitsblatt::format_nummer(const Zellformat& format) {
    if (format == Zellformat{}) return -1;
    const auto [it, neu] = formate_->emplace(format, int(formate_->size()));
    return it->second;
}

// Widens the used area that teil() writes as the sheet's dimension. Empty cells count as well,
// while row heights, column widths and links do not.
void Arbeitsblatt::merken(int zeile, int spalte) {
    letzte_zeile_ = std::max(letzte_zeile_, zeile);
    letzte_spalte_ = std::max(letzte_spalte_, spalte);
}

// Adds a record even when the cell was written before; the list keeps the order of the calls, and
// teil() picks the last record per cell. The text is cut to the cell limit here, so the shared
// table only sees shortened texts.
void Arbeitsblatt::text(int zeile, int spalte, const QString& wert, const Zellformat& format) {
    zellen_.push_back({zeile, spalte, Art::text, format_nummer(format), 0.0, zellentext(wert)});
    merken(zeile, spalte);
}

void Arbeitsblatt::zahl(int zeile, int spalte, double wert, const Zellformat& format) {
    // NaN and the infinities have no form as a cell number, so the cell stays empty but keeps its
    // format. leer() does its own merken(), hence the early return.
    if (!std::isfinite(wert)) return leer(zeile, spalte, format);
    zellen_.push_back({zeile, spalte, Art::zahl, format_nummer(format), wert, {}});
    merken(zeile, spalte);
}

void Arbeitsblatt::leer(int zeile, int spalte, const Zellformat& format) {
    zellen_.push_back({zeile, spalte, Art::leer, format_nummer(format), 0.0, {}});
    merken(zeile, spalte);
}

// Heights, widths, the frozen corner and the filter are plain settings, not a log as the cells
// are: a second call for the same row, column or sheet replaces the first. Rows and columns count
// from 0 and become 1-based only in the XML.
void Arbeitsblatt::zeilenhoehe(int zeile, double punkte) { zeilenhoehen_[zeile] = punkte; }
void Arbeitsblatt::spaltenbreite(int spalte, double breite) { spaltenbreiten_[spalte] = breite; }
void Arbeitsblatt::fixieren(int zeile, int spalte) { fixiert_ = std::make_pair(zeile, spalte); }
void Arbeitsblatt::filter(int erste_zeile, int erste_spalte, int letzte_zeile, int letzte_spalte) {
    filter_ = std::array<int, 4>{erste_zeile, erste_spalte, letzte_zeile, letzte_spalte};
}

// The default format removes the entry instead of storing -1, so a column without a width of its
// own then gets no column definition at all.
void Arbeitsblatt::spaltenformat(int spalte, const Zellformat& format) {
    const int n = format_nummer(format);
    if (n < 0)
        spaltenformate_.erase(spalte);
    else
        spaltenformate_[spalte] = n;
}

// Restricts a range to a fixed choice of texts. The choices end up in one quoted, comma-separated
// string in the file, so {"ja", "nein"} counts as the 7 characters of "ja,nein" against
// LISTE_HOECHSTENS. On false nothing has been recorded and the range takes any input.
bool Arbeitsblatt::liste(int erste_zeile, int erste_spalte, int letzte_zeile, int letzte_spalte,
                         const QStringList& werte) {
    if (werte.isEmpty() || werte.join(u',').size() > LISTE_HOECHSTENS) return false;
    // A comma inside a choice would split it in two, and a quote would end the string in the
    // formula early. An empty choice is refused as well.
    for (const QString& w : werte)
        if (w.isEmpty() || w.contains(u',') || w.contains(u'"')) return false;
    gueltigkeiten_.push_back({Gueltigkeit::Art::liste, erste_zeile, erste_spalte, letzte_zeile, letzte_spalte, werte});
    return true;
}

bool Arbeitsblatt::dezimal_zwischen(int erste_zeile, int erste_spalte, int letzte_zeile, int letzte_spalte,
                                    double von, double bis) {
    // Equal bounds pass and allow exactly one value. Bounds that are not finite or stand in the
    // wrong order record nothing.
    if (!std::isfinite(von) || !std::isfinite(bis) || von > bis) return false;
    gueltigkeiten_.push_back(
        {Gueltigkeit::Art::dezimal_zwischen, erste_zeile, erste_spalte, letzte_zeile, letzte_spalte, {}, von, bis});
    return true;
}

namespace {

bool hexziffer(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Half of a surrogate pair without its other half at position `i`.
bool ungepaart(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    // A first half needs its partner right after it, a second half right before it, so a half at
    // the very end or the very start of the text counts as unpaired.
    if (c.isHighSurrogate()) return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate()) return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

// A character XML 1.0 cannot hold at all, not even as a character reference: a control
// character other than tab, line feed and carriage return, U+FFFE, U+FFFF and half a
// surrogate pair.
bool xml_fremd(const QString& text, qsizetype i) {
    const char16_t c = text.at(i).unicode();
    if (c < 0x20) return c != u'\t' && c != u'\n' && c != u'\r';
    return c == 0xFFFE || c == 0xFFFF || ungepaart(text, i);
}

// A link target as the relationship stores it: what a URI cannot hold as it stands
// percent-encoded; letters outside ASCII stay, as Excel keeps them. Half a surrogate pair has
// no UTF-8 form and goes as the replacement character, as browsers send it.
QString linkziel(const QString& adresse) {
    static const QString UNSICHER = QStringLiteral(" \"<>[]`^{}|\\");
    QString aus;
    aus.reserve(adresse.size());
    for (qsizetype i = 0; i < adresse.size(); ++i) {
        const QChar c = adresse.at(i);
        // A percent sign stays only when two hex digits follow, as it then already starts an
        // escape: "a%20b" is left alone, while "100%" becomes "100%25". Without this check,
        // addresses that are already encoded would be encoded twice.
        const bool escape =
            c == u'%' && i + 2 < adresse.size() && hexziffer(adresse.at(i + 1)) && hexziffer(adresse.at(i + 2));
        // This test has to come first: the later branches would pass half a pair through
        // unchanged. The halves of a complete pair fail it and are copied one after the other by
        // the last branch.
        if (ungepaart(adresse, i))
            aus += prozent_kodieren(QString(QChar::ReplacementCharacter), {});
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() >= 0xFFFE || UNSICHER.contains(c) ||
                 (c == u'%' && !escape))
            // None of these is a character percent encoding keeps: each goes as its %XX bytes.
            aus += prozent_kodieren(QString(c), {});
        else
            aus += c;
    }
    return aus;
}

}  // namespace

bool Arbeitsblatt::verweis(int zeile, int spalte, const QString& adresse) {
    if (!adresse.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !adresse.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return false;
    QString ziel = linkziel(adresse);
    // The length is checked after encoding, because one character can grow to several: a blank
    // takes three as "%20".
    if (ziel.size() > VERWEIS_HOECHSTENS) return false;
    const auto schluessel = std::make_pair(zeile, spalte);
    // The limit per sheet holds only for cells that have no link yet. On a full sheet an existing
    // link can still be replaced.
    if (!verweise_.count(schluessel) && int(verweise_.size()) >= VERWEISE_JE_BLATT) return false;
    verweise_[schluessel] = std::move(ziel);
    return true;
}

Arbeitsblatt& Arbeitsmappe::blatt(const QString& titel) {
    // Never half a surrogate pair at the cut.
    const qsizetype laenge = titel.size() > 31 && titel.at(30).isHighSurrogate() ? 30 : 31;
    // The new sheet gets a pointer to the workbook's format table, so equal formats on different
    // sheets get the same number and one styles part serves them all.
    blaetter_.push_back(Arbeitsblatt(titel.left(laenge), &formate_));
    return blaetter_.back();
}

namespace {

enum class Xmlform { text, attribut };

// Text as XML, the markup characters escaped.
// - As text (SpreadsheetML's own strings: cells, sheet names, number formats): characters XML
//   cannot hold take the workbook format's escape (_xHHHH_), a literal "_x" that would read
//   as such an escape is protected, and a carriage return is escaped too, as a parser reads a
//   raw one as a line feed.
// - As an attribute outside those strings (a relationship's target, an inline list): tab and
//   line breaks become character references (an attribute would read them as blanks), and
//   what XML cannot hold is dropped, as these places know no escape for it.
QString xml(const QString& text, Xmlform form = Xmlform::text) {
    const bool als_text = form == Xmlform::text;
    QString aus;
    aus.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The markup characters are replaced in both forms and skip the rest of the loop, so the
        // code below never sees them.
        switch (c.unicode()) {
        case u'&': aus += QStringLiteral("&amp;"); continue;
        case u'<': aus += QStringLiteral("&lt;"); continue;
        case u'>': aus += QStringLiteral("&gt;"); continue;
        case u'"': aus += QStringLiteral("&quot;"); continue;
        default: break;
        }
        if (als_text) {
            // Escaping only the underscore is enough: "_x0041_" is written as "_x005F_x0041_" and
            // reads back as the seven characters that were put in. Left as it is, it would read
            // back as "A".
            if (c == u'_' && i + 1 < text.size() && text.at(i + 1) == u'x')
                aus += QStringLiteral("_x005F_");
            else if (c == u'\r' || xml_fremd(text, i))
                aus += QStringLiteral("_x%1_").arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
            else
                aus += c;
        } else if (c == u'\t' || c == u'\n' || c == u'\r') {
            // The reference holds the decimal code, so a tab becomes "&#9;" and a line feed
            // "&#10;".
            aus += QStringLiteral("&#%1;").arg(int(c.unicode()));
        } else if (!xml_fremd(text, i)) {
            aus += c;
        }
    }
    return aus;
}

QString xml_attribut(const QString& text) { return xml(text, Xmlform::attribut); }

// Turns 0-based row and column into an address such as "A1". Column letters have no zero digit,
// hence the n - 1 in each round: column 27 starts with n = 28, gives "B", goes on with n = 1,
// gives "A", and ends as "AB".
QString zelladresse(int zeile, int spalte) {
    QString buchstaben;
    for (int n = spalte + 1; n > 0; n = (n - 1) / 26) buchstaben.prepend(QChar(u'A' + (n - 1) % 26));
    return buchstaben + QString::number(zeile + 1);
}

// A column width in characters as the file stores it (the cell padding of Calibri 11 added).
double gespeicherte_breite(double zeichen) {
    if (zeichen <= 0) return 0;
    if (zeichen < 1) return std::floor((zeichen * 12.0 + 0.5) / 12.0 * 256.0) / 256.0;
    // Seven pixels per character plus five of padding, rounded down to 1/256 of a character: a
    // width of 10 gives 75 / 7 = 10.714..., stored as 2742 / 256 = 10.7109375.
    return std::floor((zeichen * 7.0 + 5.0) / 7.0 * 256.0) / 256.0;
}

// The shortest text that reads back as the same number ("5.0", "0.1", "1e-05").
QString zahltext(double x) { return float_text(x); }

// A number as a formula writes it: whole numbers without ".0" ("100"), others shortest.
QString zahlformel(double x) {
    // Below 1e15 a whole double is exact and fits qint64, so the cast loses nothing. Larger whole
    // numbers take the float form instead.
    if (std::floor(x) == x && std::fabs(x) < 1e15) return QString::number(qint64(x));
    return float_text(x);
}

const char* KOPF = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* HAUPT = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* BEZUG = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The styles part: fonts, fills, borders and number formats of every format, each made once.
QString stile(const std::map<Zellformat, int>& formate) {
    // Turns the table around, from format -> number to number -> format. The map is sorted by the
    // fields of the format, but the styles have to follow the numbers that the cells already
    // carry. This needs numbers without gaps from 0, as format_nummer() gives them.
    std::vector<const Zellformat*> nach_nummer(formate.size());
    for (const auto& [f, n] : formate) nach_nummer[std::size_t(n)] = &f;
    std::map<QString, int> codes, schriften, fuellungen, raender;
    QString s_codes, s_schriften, s_fuellungen, s_raender, s_xf;
    // The finished XML of a font also serves as its key in the font table, so formats that differ
    // only in fill or alignment share a font. A size of 0 or less means 11, and an empty colour
    // means the theme's text colour.
    auto schrift = [](const Zellformat& f) {
        QString x = QStringLiteral("<font>");
        if (f.fett) x += QStringLiteral("<b/>");
        if (f.kursiv) x += QStringLiteral("<i/>");
        if (f.unterstrichen) x += QStringLiteral("<u/>");
        x += QStringLiteral("<sz val=\"%1\"/>").arg(zahltext(f.groesse > 0 ? f.groesse : 11));
        x += f.schriftfarbe.isEmpty() ? QStringLiteral("<color theme=\"1\"/>")
                                      : QStringLiteral("<color rgb=\"FF%1\"/>").arg(f.schriftfarbe.toUpper());
        return x + QStringLiteral("<name val=\"Calibri\"/><family val=\"2\"/><scheme val=\"minor\"/></font>");
    };
    // Adds an entry to one of the style lists unless the same XML is already there, and returns
    // its index either way. Indexes start at `erste`, and the list text grows in the same order as
    // the indexes, as the file refers to entries by position.
    auto eintragen = [](std::map<QString, int>& karte, QString& liste, const QString& xml_text, int erste) {
        const auto [it, neu] = karte.emplace(xml_text, erste + int(karte.size()));
        if (neu) liste += xml_text;
        return it->second;
    };
    const Zellformat standard;
    // The font of the default format and the empty border go in before the loop so that each takes
    // index 0, which the default style below refers to.
    eintragen(schriften, s_schriften, schrift(standard), 0);
    // The format reserves the first two fills, none and gray125. They are written directly and not
    // entered in `fuellungen`, which is why a format's own fill starts at index 2 and the count
    // further down adds 2.
    s_fuellungen = QStringLiteral("<fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>");
    const QString kein_rand = QStringLiteral("<border><left/><right/><top/><bottom/><diagonal/></border>");
    eintragen(raender, s_raender, kein_rand, 0);
    // This default style takes index 0 of the cell styles. The loop then adds format 0 as style 1,
    // format 1 as style 2 and so on, which is the + 1 that cells and columns apply when they name
    // a style.
    s_xf = QStringLiteral("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>");
    for (const Zellformat* f : nach_nummer) {
        const int code = f->zahlformat.isEmpty()
                             ? 0
                             : eintragen(codes, s_codes,
                                         QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>")
                                             .arg(164 + int(codes.size()))
                                             .arg(xml(f->zahlformat)),
                                         164);
        const int font = eintragen(schriften, s_schriften, schrift(*f), 0);
        const int fill = f->fuellung.isEmpty()
                             ? 0
                             : eintragen(fuellungen, s_fuellungen,
                                         QStringLiteral("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF%1\"/>"
                                                        "<bgColor indexed=\"64\"/></patternFill></fill>")
                                             .arg(f->fuellung.toUpper()),
                                         2);
        const int rand = f->rand_unten.isEmpty()
                             ? 0
                             : eintragen(raender, s_raender,
                                         QStringLiteral("<border><left/><right/><top/><bottom style=\"thin\"><color "
                                                        "rgb=\"FF%1\"/></bottom><diagonal/></border>")
                                             .arg(f->rand_unten.toUpper()),
                                         0);
        QString xf = QStringLiteral("<xf numFmtId=\"%1\" fontId=\"%2\" fillId=\"%3\" borderId=\"%4\" xfId=\"0\"")
                         .arg(code)
                         .arg(font)
                         .arg(fill)
                         .arg(rand);
        // Index 0 means the default in all four lists, so the apply flags appear only where the
        // format departs from it. A bold format with nothing else set gets applyFont alone.
        if (code) xf += QStringLiteral(" applyNumberFormat=\"1\"");
        if (font) xf += QStringLiteral(" applyFont=\"1\"");
        if (fill) xf += QStringLiteral(" applyFill=\"1\"");
        if (rand) xf += QStringLiteral(" applyBorder=\"1\"");
        // Only what differs from Excel's own alignment is named. With both vertical flags set the
        // middle wins, and without any setting the alignment element is left out.
        QString ausrichtung;
        if (f->waagrecht == Zellformat::Waagrecht::links) ausrichtung += QStringLiteral(" horizontal=\"left\"");
        if (f->waagrecht == Zellformat::Waagrecht::rechts) ausrichtung += QStringLiteral(" horizontal=\"right\"");
        if (f->senkrecht_mitte) ausrichtung += QStringLiteral(" vertical=\"center\"");
        else if (f->senkrecht_oben) ausrichtung += QStringLiteral(" vertical=\"top\"");
        if (f->umbruch) ausrichtung += QStringLiteral(" wrapText=\"1\"");
        if (ausrichtung.isEmpty())
            xf += QStringLiteral("/>");
        else
            xf += QStringLiteral(" applyAlignment=\"1\"><alignment%1/></xf>").arg(ausrichtung);
        s_xf += xf;
    }
    // Codes, fonts, fills and borders were numbered from their first index on.
    const int n_fuellungen = 2 + int(fuellungen.size());
    // The schema fixes the order of the elements from here on: number formats, fonts, fills,
    // borders, base styles, cell styles, named styles. The number formats are left out when there
    // are none.
    QString text = QString::fromLatin1(KOPF) + QStringLiteral("<styleSheet xmlns=\"%1\">").arg(QLatin1String(HAUPT));
    if (!codes.empty()) text += QStringLiteral("<numFmts count=\"%1\">%2</numFmts>").arg(codes.size()).arg(s_codes);
    text += QStringLiteral("<fonts count=\"%1\">%2</fonts>").arg(schriften.size()).arg(s_schriften);
    text += QStringLiteral("<fills count=\"%1\">%2</fills>").arg(n_fuellungen).arg(s_fuellungen);
    text += QStringLiteral("<borders count=\"%1\">%2</borders>").arg(raender.size()).arg(s_raender);
    text += QStringLiteral("<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>");
    // One more than the number of formats, for the default style at the front.
    text += QStringLiteral("<cellXfs count=\"%1\">%2</cellXfs>").arg(nach_nummer.size() + 1).arg(s_xf);
    text += QStringLiteral("<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
                           "<dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>");
    return text;
}

}  // namespace

// Hands a sheet's cells and settings to the file.
struct Blattzugriff {
    // The worksheet part; texts go into the shared table `geteilt` (text -> index).
    static QByteArray teil(const Arbeitsblatt& b, bool erstes, QHash<QString, int>& geteilt, QStringList& texte) {
        // Cells in row and column order, a later write to the same cell winning.
        std::vector<std::size_t> reihe(b.zellen_.size());
        for (std::size_t i = 0; i < reihe.size(); ++i) reihe[i] = i;
        // Only indexes are sorted, as the sheet is const here. The sort must be stable: records of
        // the same cell then stay in the order they were written, and the loop below can take the
        // last of each run as the valid one.
        std::stable_sort(reihe.begin(), reihe.end(), [&](std::size_t x, std::size_t y) {
            const auto& a = b.zellen_[x];
            const auto& c = b.zellen_[y];
            return a.zeile != c.zeile ? a.zeile < c.zeile : a.spalte < c.spalte;
        });
        QString x;
        x.reserve(qsizetype(b.zellen_.size()) * 24 + 1024);
        x += QString::fromLatin1(KOPF);
        x += QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"%2\">").arg(QLatin1String(HAUPT), QLatin1String(BEZUG));
        if (b.letzte_zeile_ >= 0)
            x += QStringLiteral("<dimension ref=\"A1:%1\"/>").arg(zelladresse(b.letzte_zeile_, b.letzte_spalte_));
        else
            x += QStringLiteral("<dimension ref=\"A1\"/>");
        // The tag is left open so that the gridline setting can still add its attribute; both
        // branches below close it. The first sheet alone is marked as selected.
        x += QStringLiteral("<sheetViews><sheetView workbookViewId=\"0\"%1").arg(erstes ? QStringLiteral(" tabSelected=\"1\"") : QString());
        if (!b.gitternetz_) x += QStringLiteral(" showGridLines=\"0\"");
        // Freezing at row 0 and column 0 would hold nothing in place and counts as no freezing.
        if (b.fixiert_ && (b.fixiert_->first > 0 || b.fixiert_->second > 0)) {
            const int zeile = b.fixiert_->first;
            const int spalte = b.fixiert_->second;
            const QString ecke = zelladresse(zeile, spalte);
            // The active pane is the one that scrolls. With fixieren(1, 0) the top row stays:
            // ySplit is 1, the scrolling part starts at "A2" and is the pane bottomLeft.
            const QString bereich = zeile > 0 && spalte > 0 ? QStringLiteral("bottomRight")
                                    : zeile > 0             ? QStringLiteral("bottomLeft")
                                                            : QStringLiteral("topRight");
            x += QStringLiteral("><pane");
            if (spalte > 0) x += QStringLiteral(" xSplit=\"%1\"").arg(spalte);
            if (zeile > 0) x += QStringLiteral(" ySplit=\"%1\"").arg(zeile);
            x += QStringLiteral(" topLeftCell=\"%1\" activePane=\"%2\" state=\"frozen\"/>").arg(ecke, bereich);
            x += QStringLiteral("<selection pane=\"%1\" activeCell=\"%2\" sqref=\"%2\"/></sheetView>").arg(bereich, ecke);
        } else {
            x += QStringLiteral("/>");
        }
        x += QStringLiteral("</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>");
        // One column definition per column that has a width or a default format; a column
        // with a format only keeps Excel's standard width (8.43 characters).
        std::map<int, std::pair<std::optional<double>, int>> spalten;
        // Widths go in first, because they set the whole pair with -1 for no format. The second
        // loop changes only the format number and so leaves a width in place; the other way round,
        // the widths would wipe out the formats.
        for (const auto& [spalte, breite] : b.spaltenbreiten_) spalten[spalte] = {breite, -1};
        for (const auto& [spalte, format] : b.spaltenformate_) spalten[spalte].second = format;
        if (!spalten.empty()) {
            x += QStringLiteral("<cols>");
            for (const auto& [spalte, art] : spalten) {
                const auto& [breite, format] = art;
                // Without a width of its own the column gets 8.43 characters, stored as 9.140625,
                // and no customWidth mark.
                x += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\"")
                         .arg(spalte + 1)
                         .arg(zahltext(gespeicherte_breite(breite.value_or(8.43))));
                if (format >= 0) x += QStringLiteral(" style=\"%1\"").arg(format + 1);
                if (breite) x += QStringLiteral(" customWidth=\"1\"");
                x += QStringLiteral("/>");
            }
            x += QStringLiteral("</cols>");
        }
        x += QStringLiteral("<sheetData>");
        // Heights and sorted cells are walked side by side, since rows must appear in ascending
        // order and each only once. The iterator only moves forward, and every height is written
        // once: before a row with cells, on such a row, or after the last one.
        auto hoehe = b.zeilenhoehen_.begin();
        int offen = -1;  // the row whose element is open
        // Starts row `r` unless it is already open, after closing the one before. With heights for
        // rows 0 and 2 and a cell in row 2, it writes an empty row element numbered 1 with its
        // height, then opens row 3 with its own height for the cell. It relies on being called
        // with rows in ascending order.
        auto zeile_oeffnen = [&](int r) {
            if (offen == r) return;
            if (offen >= 0) x += QStringLiteral("</row>");
            // Rows that only carry a height come before.
            while (hoehe != b.zeilenhoehen_.end() && hoehe->first < r) {
                x += QStringLiteral("<row r=\"%1\" ht=\"%2\" customHeight=\"1\"/>").arg(hoehe->first + 1).arg(zahltext(hoehe->second));
                ++hoehe;
            }
            x += QStringLiteral("<row r=\"%1\"").arg(r + 1);
            if (hoehe != b.zeilenhoehen_.end() && hoehe->first == r) {
                x += QStringLiteral(" ht=\"%1\" customHeight=\"1\"").arg(zahltext(hoehe->second));
                ++hoehe;
            }
            x += u'>';
            offen = r;
        };
        for (std::size_t k = 0; k < reihe.size(); ++k) {
            const auto& z = b.zellen_[reihe[k]];
            if (k + 1 < reihe.size()) {
                const auto& n = b.zellen_[reihe[k + 1]];
                // When the next record is for the same cell, this one is outdated and skipped.
                // That happens before the text is looked up, so an overwritten text does not reach
                // the shared table. A later leer() in the same way clears an earlier text.
                if (n.zeile == z.zeile && n.spalte == z.spalte) continue;
            }
            zeile_oeffnen(z.zeile);
            x += QStringLiteral("<c r=\"") + zelladresse(z.zeile, z.spalte) + u'"';
            if (z.format >= 0) x += QStringLiteral(" s=\"") + QString::number(z.format + 1) + u'"';
            switch (z.art) {
            case Arbeitsblatt::Art::text: {
                // The cell stores only the index of its text. That index is the position in
                // `texte`, so the size has to be taken before the text is appended; the hash
                // merely finds a known text quickly. Both are carried on from sheet to sheet.
                auto it = geteilt.find(z.text);
                if (it == geteilt.end()) {
                    it = geteilt.insert(z.text, int(texte.size()));
                    texte.append(z.text);
                }
                x += QStringLiteral(" t=\"s\"><v>") + QString::number(it.value()) + QStringLiteral("</v></c>");
                break;
            }
            case Arbeitsblatt::Art::zahl:
                x += QStringLiteral("><v>") + zahltext(z.zahl) + QStringLiteral("</v></c>");
                break;
            case Arbeitsblatt::Art::leer:
                x += QStringLiteral("/>");
                break;
            }
        }
        // Closes the last row with cells, if there was one, and then writes the heights of the
        // rows below it. A sheet without cells gets all its heights here.
        if (offen >= 0) x += QStringLiteral("</row>");
        for (; hoehe != b.zeilenhoehen_.end(); ++hoehe)
            x += QStringLiteral("<row r=\"%1\" ht=\"%2\" customHeight=\"1\"/>").arg(hoehe->first + 1).arg(zahltext(hoehe->second));
        x += QStringLiteral("</sheetData>");
        if (b.filter_) {
            const auto& f = *b.filter_;
            x += QStringLiteral("<autoFilter ref=\"%1:%2\"/>").arg(zelladresse(f[0], f[1]), zelladresse(f[2], f[3]));
        }
        // Validations stand between the filter and the links.
        if (!b.gueltigkeiten_.empty()) {
            x += QStringLiteral("<dataValidations count=\"%1\">").arg(b.gueltigkeiten_.size());
            for (const Gueltigkeit& g : b.gueltigkeiten_) {
                const QString bereich =
                    zelladresse(g.erste_zeile, g.erste_spalte) + u':' + zelladresse(g.letzte_zeile, g.letzte_spalte);
                // The choices go out as one quoted formula string, `&quot;ja,nein&quot;` once
                // escaped. Both values are handed to a single arg() call, so a "%1" inside a
                // choice is not taken for a place marker.
                if (g.art == Gueltigkeit::Art::liste)
                    x += QStringLiteral("<dataValidation type=\"list\" allowBlank=\"1\" sqref=\"%1\"><formula1>%2"
                                        "</formula1></dataValidation>")
                             .arg(bereich, xml_attribut(u'"' + g.werte.join(u',') + u'"'));
                else
                    x += QStringLiteral("<dataValidation type=\"decimal\" operator=\"between\" allowBlank=\"1\" "
                                        "sqref=\"%1\"><formula1>%2</formula1><formula2>%3</formula2></dataValidation>")
                             .arg(bereich, zahlformel(g.von), zahlformel(g.bis));
            }
            x += QStringLiteral("</dataValidations>");
        }
        // The schema puts the links after the filter and before the page margins; the n-th
        // link (in row and column order) is relationship rIdn of the sheet's part.
        if (!b.verweise_.empty()) {
            x += QStringLiteral("<hyperlinks>");
            int n = 0;
            for (const auto& [zelle, ziel] : b.verweise_)
                x += QStringLiteral("<hyperlink ref=\"%1\" r:id=\"rId%2\"/>")
                         .arg(zelladresse(zelle.first, zelle.second))
                         .arg(++n);
            x += QStringLiteral("</hyperlinks>");
        }
        x += QStringLiteral("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                            "footer=\"0.3\"/></worksheet>");
        return x.toUtf8();
    }

    // The sheet's relationships (its link targets); empty when it has no link.
    static QByteArray bezuege(const Arbeitsblatt& b) {
        // The empty result tells bytes() to write no relationships part for this sheet.
        if (b.verweise_.empty()) return {};
        QString x = QString::fromLatin1(KOPF) +
                    QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
        int n = 0;
        // Counts from 1 through the same map in the same order as the hyperlink elements in
        // teil(), so each rId meets its own target; a change to one loop has to be made in the
        // other. The target is filled in last, because its percent escapes, such as "%20", would
        // look like place markers to a further arg().
        for (const auto& [zelle, ziel] : b.verweise_)
            x += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                "relationships/hyperlink\" Target=\"%2\" TargetMode=\"External\"/>")
                     .arg(++n)
                     .arg(xml_attribut(ziel));
        return (x + QStringLiteral("</Relationships>")).toUtf8();
    }

    // The filter range as an absolute reference with the sheet name, for the hidden name that goes
    // with a filter in the workbook part. On a sheet called Jan's, filter(0, 0, 9, 2) gives
    // 'Jan''s'!$A$1:$C$10. Without a filter the result is empty.
    static QString filterbereich(const Arbeitsblatt& b) {
        if (!b.filter_) return {};
        const auto& f = *b.filter_;
        // Splits an address after its letters and puts a dollar sign before each half: "C10"
        // becomes "$C$10".
        auto absolut = [](int zeile, int spalte) {
            const QString a = zelladresse(zeile, spalte);
            qsizetype i = 0;
            while (i < a.size() && a.at(i).isLetter()) ++i;
            return u'$' + a.left(i) + u'$' + a.mid(i);
        };
        QString titel = b.titel_;
        // The name stands between single quotes, so a quote within it has to be doubled.
        titel.replace(u'\'', QStringLiteral("''"));
        return u'\'' + titel + QStringLiteral("'!") + absolut(f[0], f[1]) + u':' + absolut(f[2], f[3]);
    }
};

namespace {

// Writes one part into the open zip. The entry carries a fixed date instead of the current time,
// so the moment of packing leaves no trace in it. The zip error is read after close(), since
// closing is what finishes the compressed entry; a short write also counts as a failure.
bool eintragen(QuaZip& zip, const QString& name, const QByteArray& inhalt) {
    QuaZipFile datei(&zip);
    QuaZipNewInfo info(name);
    info.dateTime = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    if (!datei.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, 6)) return false;
    const bool ok = datei.write(inhalt) == inhalt.size();
    datei.close();
    return ok && datei.getZipError() == ZIP_OK;
}

}  // namespace

// Builds the whole file in memory. If a step fails, the result is nullopt and `fehler`, which may
// be null, receives a message with the zip library's error code.
std::optional<QByteArray> Arbeitsmappe::bytes(QString* fehler) const {
    QByteArray puffer;
    QBuffer geraet(&puffer);
    QuaZip zip(&geraet);
    zip.setZip64Enabled(true);
    auto scheitern = [&] {
        if (fehler) *fehler = QStringLiteral("Die Arbeitsmappe ließ sich nicht packen (Fehler %1).").arg(zip.getZipError());
        return std::nullopt;
    };
    if (!zip.open(QuaZip::mdCreate)) return scheitern();

    // The text table lives for the whole call, so a text that occurs on several sheets is stored
    // once.
    QHash<QString, int> geteilt;
    QStringList texte;
    QString typen = QString::fromLatin1(KOPF) +
                    QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                   "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
                                   "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                                   "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd."
                                   "openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>");
    QString bezuege = QString::fromLatin1(KOPF) +
                      QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    QString blaetter, namen;
    const QString blatttyp = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet");
    int n = 0;
    for (const Arbeitsblatt& b : blaetter_) {
        ++n;
        if (!eintragen(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), Blattzugriff::teil(b, n == 1, geteilt, texte)))
            return scheitern();
        if (const QByteArray links = Blattzugriff::bezuege(b);
            !links.isEmpty() && !eintragen(zip, QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(n), links))
            return scheitern();
        typen += QStringLiteral("<Override PartName=\"/xl/worksheets/sheet%1.xml\" ContentType=\"application/vnd."
                                "openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
                     .arg(n);
        bezuege += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2\" Target=\"worksheets/sheet%1.xml\"/>").arg(n).arg(blatttyp);
        blaetter += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(xml(b.titel())).arg(n);
        // The sheet index of a defined name counts from 0, unlike sheetId and the part names,
        // hence n - 1.
        const QString bereich = Blattzugriff::filterbereich(b);
        if (!bereich.isEmpty())
            namen += QStringLiteral("<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"%1\" hidden=\"1\">%2</definedName>")
                         .arg(n - 1)
                         .arg(xml(bereich));
    }
    QString sst = QString::fromLatin1(KOPF) +
                  QStringLiteral("<sst xmlns=\"%1\" count=\"%2\" uniqueCount=\"%2\">").arg(QLatin1String(HAUPT)).arg(texte.size());
    for (const QString& t : texte) {
        // XML readers may drop blanks at the edges of a text, so a text like " a" is marked to
        // keep them. An empty text needs no mark, and the check for it also protects front() and
        // back().
        const bool raender = !t.isEmpty() && (t.front().isSpace() || t.back().isSpace());
        sst += raender ? QStringLiteral("<si><t xml:space=\"preserve\">") : QStringLiteral("<si><t>");
        sst += xml(t) + QStringLiteral("</t></si>");
    }
    sst += QStringLiteral("</sst>");
    typen += QStringLiteral("<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-"
                            "officedocument.spreadsheetml.styles+xml\"/><Override PartName=\"/xl/sharedStrings.xml\" "
                            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
                            "</Types>");
    // The sheets hold rId1 to rIdn, so styles and shared texts take the next two numbers: with
    // three sheets they are rId4 and rId5.
    bezuege += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                              "relationships/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId%2\" Type=\"http://"
                              "schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                              "Target=\"sharedStrings.xml\"/></Relationships>")
                   .arg(n + 1)
                   .arg(n + 2);
    QString buch = QString::fromLatin1(KOPF) +
                   QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><bookViews><workbookView/></bookViews><sheets>")
                       .arg(QLatin1String(HAUPT), QLatin1String(BEZUG)) +
                   blaetter + QStringLiteral("</sheets>");
    if (!namen.isEmpty()) buch += QStringLiteral("<definedNames>") + namen + QStringLiteral("</definedNames>");
    buch += QStringLiteral("</workbook>");
    const QString wurzel = QString::fromLatin1(KOPF) +
                           QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                          "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas."
                                          "openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                                          "Target=\"xl/workbook.xml\"/></Relationships>");
    // These parts come last because they depend on the loop above: the shared texts, the sheet
    // list, the relationships and the content types are complete only now. The chain stops at the
    // first part that fails.
    if (!eintragen(zip, QStringLiteral("xl/sharedStrings.xml"), sst.toUtf8()) ||
        !eintragen(zip, QStringLiteral("xl/styles.xml"), stile(formate_).toUtf8()) ||
        !eintragen(zip, QStringLiteral("xl/workbook.xml"), buch.toUtf8()) ||
        !eintragen(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), bezuege.toUtf8()) ||
        !eintragen(zip, QStringLiteral("_rels/.rels"), wurzel.toUtf8()) ||
        !eintragen(zip, QStringLiteral("[Content_Types].xml"), typen.toUtf8()))
        return scheitern();
    // Closing writes the zip's directory into the buffer, and without it the bytes are no readable
    // archive. The error check must therefore follow the close, and the buffer is returned only
    // after both.
    zip.close();
    if (zip.getZipError() != ZIP_OK) return scheitern();
    return puffer;
}

// Returns nullopt on success and a message for the user otherwise. QSaveFile writes to a temporary
// file and replaces the target only in commit(), so an existing workbook stays as it was when a
// step before that fails.
std::optional<QString> Arbeitsmappe::speichern(const QString& pfad) const {
    // The target is opened first, so a folder that is missing or refuses us is reported with
    // the operating system's text before any work is done.
    QSaveFile ziel(pfad);
    // Cleared before each file operation, so that the value passed on to the message does not come
    // from some earlier call.
    errno = 0;
    if (!ziel.open(QIODevice::WriteOnly)) return schreibfehler_text(ziel, errno, pfad);
    QString fehler;
    const std::optional<QByteArray> inhalt = bytes(&fehler);
    if (!inhalt) {
        // Packing failed, so the temporary file is given up and the packing message is returned
        // instead of a file error.
        ziel.cancelWriting();
        return fehler;
    }
    errno = 0;
    // The flush brings out write errors, such as a full disk, that buffering would otherwise hold
    // back until the commit.
    if (ziel.write(*inhalt) != inhalt->size() || !ziel.flush()) {
        // The message is built before writing is cancelled, as cancelling changes the error state
        // of the file that the message is drawn from.
        const QString text = schreibfehler_text(ziel, errno, pfad);
        ziel.cancelWriting();
        return text;
    }
    errno = 0;
    // Only here does the new file take the place of the old one; this step can fail as well, and
    // its result decides whether the save counts.
    if (!ziel.commit()) return schreibfehler_text(ziel, errno, pfad);
    return std::nullopt;
}

}  // namespace basis
