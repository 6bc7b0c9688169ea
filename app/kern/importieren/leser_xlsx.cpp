// Workbooks: the package opened with QuaZip, its parts found by name through the
// relationships and parsed with QXmlStreamReader as they unpack. Only the active sheet's
// stored values are read; formulas are never evaluated. Outside files are read defensively:
// bounded entry count and unpacked sizes, no DTD, bounded row and column numbers, no run of
// text held beyond what the cell cap needs, and the table that comes out held to the caps of
// Lesegrenzen.
#include "importieren/leser.h"
#include "importieren/tabellenbau.h"

#include "basis/fehler.h"
#include "sprache/sprache.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace importieren {

namespace {

// Excel's sheet limits.
constexpr qint64 HOECHSTE_ZEILE = 1048576;
constexpr int HOECHSTE_SPALTE = 16384;

// Unpacked bytes handed to the XML reader at a time.
constexpr qsizetype BLOCK = 65536;
// A tag, comment, processing instruction or declaration of more units than this: no
// workbook has one, and the XML reader would hold it whole.
constexpr qint64 MARKUP_HOECHSTENS = 1 << 20;
// A character or entity reference ("&amp;", "&#x20AC;") of more units than this.
constexpr int REFERENZ_HOECHSTENS = 32;
// The most units one character of a text takes outside references: four bytes of UTF-8 give
// two UTF-16 units, three bytes one.
constexpr int EINHEITEN_JE_ZEICHEN = 3;
// The longest escape of one UTF-16 unit in a spreadsheet's text: "_x000D_".
constexpr qsizetype ESCAPE_LAENGE = 7;

[[noreturn]] void beschaedigt() {
    throw basis::Eingabefehler(sprache::t("Die Excel-Datei ist beschädigt oder kein gültiges Excel-Dokument."));
}

// The package; one part at a time is open and read in blocks.
class Paket {
public:
    Paket(const QString& pfad, const Paketgrenzen& grenzen) : zip_(pfad), grenzen_(grenzen) {
        if (!zip_.open(QuaZip::mdUnzip)) beschaedigt();
        if (zip_.getEntriesCount() > grenzen_.eintraege) beschaedigt();
    }
    ~Paket() {
        datei_.reset();
        zip_.close();
    }

    // Opens the part of that exact name for reading; false when the package has none.
    bool oeffnen(const QString& name) {
        datei_.reset();
        if (name.isEmpty() || !zip_.setCurrentFile(name, QuaZip::csSensitive)) return false;
        QuaZipFileInfo64 info;
        if (!zip_.getCurrentFileInfo(&info)) beschaedigt();
        if (qint64(info.uncompressedSize) > grenzen_.teil ||
            gelesen_ + qint64(info.uncompressedSize) > grenzen_.gesamt)
            beschaedigt();
        datei_ = std::make_unique<QuaZipFile>(&zip_);
        if (!datei_->open(QIODevice::ReadOnly)) beschaedigt();
        teil_ = 0;
        return true;
    }
    void pflicht_oeffnen(const QString& name) {
        if (!oeffnen(name)) beschaedigt();
    }

    // The next block of the open part, empty at its end. The stated size may lie: the caps
    // hold for what really comes out, and the checksum is checked at the end.
    QByteArray lesen() {
        if (!datei_) return {};
        QByteArray block(BLOCK, Qt::Uninitialized);
        qsizetype voll = 0;
        while (voll < block.size()) {
            const qint64 n = datei_->read(block.data() + voll, block.size() - voll);
            if (n < 0) beschaedigt();
            if (n == 0) break;
            voll += qsizetype(n);
        }
        teil_ += voll;
        gelesen_ += voll;
        if (teil_ > grenzen_.teil || gelesen_ > grenzen_.gesamt) beschaedigt();
        if (voll == 0) {
            datei_->close();
            const int fehler = datei_->getZipError();  // a CRC or inflate error
            datei_.reset();
            if (fehler != 0) beschaedigt();
        }
        block.truncate(voll);
        return block;
    }

private:
    QuaZip zip_;
    Paketgrenzen grenzen_;
    std::unique_ptr<QuaZipFile> datei_;
    qint64 teil_ = 0;
    qint64 gelesen_ = 0;
};

// Between the unpacked bytes and the XML reader. QXmlStreamReader gathers a run of text (the
// characters between two tags, a CDATA section) whole before it reports any of it, so a cell
// of 200 million characters that a few hundred kilobytes unpack to would be held whole. Here
// every run is cut after `lauf` units (bytes, or UTF-16 units in a UTF-16 part), at the start
// of a character outside a reference, so the XML stays well formed. A character of the text
// takes at most EINHEITEN_JE_ZEICHEN of the units counted (a reference counts by its "&"), so
// a cut run still holds lauf / EINHEITEN_JE_ZEICHEN characters. Markup and references beyond
// their bounds make the package damaged.
class Laufkappe {
public:
    explicit Laufkappe(qint64 lauf) : lauf_(lauf) {}

    QByteArray filtern(QByteArray block) {
        if (!kodierung_bekannt_) {
            // UTF-16 by its byte-order mark or its first "<"; the first two bytes tell.
            anfang_ += block;
            if (anfang_.size() < 2) return {};
            block = std::exchange(anfang_, QByteArray());
            const int b0 = uchar(block[0]), b1 = uchar(block[1]);
            if ((b0 == 0xFF && b1 == 0xFE) || (b0 == '<' && b1 == 0)) breite_ = 2, klein_ = true;
            else if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0 && b1 == '<')) breite_ = 2, klein_ = false;
            kodierung_bekannt_ = true;
        }
        // What comes out: at most the block, the "]" held back from the last one, the half
        // unit carried over and a section's end.
        QByteArray aus(block.size() + qsizetype(std::min<qint64>(klammern_, lauf_)) * breite_ + 8, Qt::Uninitialized);
        w_ = aus.data();
        const char* p = block.constData();
        qsizetype i = 0;
        if (breite_ == 1) {
            const qsizetype n = block.size();
            while (i < n) {
                i = ueberspringen(p, i, n);
                if (i == n) break;
                einheit(uchar(p[i]), p + i);
                ++i;
            }
            aus.truncate(w_ - aus.constData());
            return aus;
        }
        if (halb_ >= 0 && i < block.size()) {
            const char paar[2] = {char(halb_), p[i++]};
            halb_ = -1;
            einheit(wert(paar), paar);
        }
        for (; i + 1 < block.size(); i += 2) einheit(wert(p + i), p + i);
        if (i < block.size()) halb_ = uchar(p[i]);
        aus.truncate(w_ - aus.constData());
        return aus;
    }

private:
    enum class Stand { text, referenz, klammer, ausruf, strich, cdata_kopf, kommentar, pi, marke, zitat, cdata };

    // Bytes from `i` on that need no decision one by one, passed or cut in one piece: the
    // rest of a cut run up to where it may end; text up to a mark or the run's bound, plain
    // tags and their quoted values. The position of the next byte to look at one by one.
    qsizetype ueberspringen(const char* p, qsizetype i, qsizetype n) {
        if (kappen_ && (stand_ == Stand::text || (stand_ == Stand::cdata && klammern_ == 0))) {
            const void* weiter = std::memchr(p + i, stand_ == Stand::text ? '<' : ']', size_t(n - i));
            return weiter ? static_cast<const char*>(weiter) - p : n;
        }
        qsizetype j = i;
        for (;;) {
            const qsizetype von = j;
            if (stand_ == Stand::text && !kappen_) {
                const qsizetype bis = j + qsizetype(std::min<qint64>(n - j, lauf_ - gezaehlt_));
                while (j < bis && p[j] != '<' && p[j] != '&') ++j;
                gezaehlt_ += j - von;
                if (j > von) {
                    folge_ = 0;
                    for (qsizetype k = j - 1; k >= von && folge_ < 3 && (uchar(p[k]) & 0xC0) == 0x80; --k) ++folge_;
                }
                // A tag that is no comment, section, declaration or instruction.
                if (j + 1 >= n || p[j] != '<' || p[j + 1] == '!' || p[j + 1] == '?') break;
                markup_ = 1;
                stand_ = Stand::marke;
                ++j;
            } else if (stand_ == Stand::marke) {
                while (j < n && p[j] != '>' && p[j] != '"' && p[j] != '\'') ++j;
                markup_ += j - von;
                if (j == n) break;
                ++markup_;
                if (p[j] == '>') {
                    textanfang();
                } else {
                    zitat_ = char16_t(p[j]);
                    stand_ = Stand::zitat;
                }
                ++j;
            } else if (stand_ == Stand::zitat) {
                while (j < n && p[j] != char(zitat_)) ++j;
                markup_ += j - von;
                if (j == n) break;
                ++markup_;
                stand_ = Stand::marke;
                ++j;
            } else {
                break;
            }
            if (markup_ > MARKUP_HOECHSTENS) beschaedigt();
        }
        if (markup_ > MARKUP_HOECHSTENS) beschaedigt();
        std::memcpy(w_, p + i, size_t(j - i));
        w_ += j - i;
        return j;
    }

    char16_t wert(const char* roh) const {
        const auto a = uchar(roh[0]), b = uchar(roh[1]);
        return klein_ ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
    }
    void ausgeben(const char* roh) {
        std::memcpy(w_, roh, size_t(breite_));
        w_ += breite_;
    }
    void zeichen_ausgeben(char c) {
        const char einzeln[2] = {breite_ == 1 || klein_ ? c : '\0', klein_ ? '\0' : c};
        ausgeben(einzeln);
    }

    void lauf_beginnen() {
        gezaehlt_ = 0;
        kappen_ = false;
        folge_ = 0;
    }

    // One unit of character data; false when it was cut away.
    bool inhalt(char16_t c, const char* roh) {
        if (kappen_) return false;
        // A UTF-8 sequence or a surrogate pair stays whole (a single-byte encoding's
        // letters above 0x7F end a "sequence" after three).
        const bool fortsetzung = breite_ == 1 ? (c >= 0x80 && c <= 0xBF && folge_ < 3) : (c >= 0xDC00 && c <= 0xDFFF);
        folge_ = breite_ == 1 && c >= 0x80 && c <= 0xBF ? folge_ + 1 : 0;
        if (gezaehlt_ >= lauf_ && !fortsetzung) {
            kappen_ = true;
            return false;
        }
        ++gezaehlt_;
        if (roh) ausgeben(roh);
        else zeichen_ausgeben(char(c));
        return true;
    }

    void markup(const char* roh) {
        if (++markup_ > MARKUP_HOECHSTENS) beschaedigt();
        ausgeben(roh);
    }

    void einheit(char16_t c, const char* roh) {
        switch (stand_) {
        case Stand::text:
            if (c == u'<') {
                markup_ = 0;
                markup(roh);
                stand_ = Stand::klammer;
            } else if (inhalt(c, roh) && c == u'&') {
                referenz_ = 1;
                stand_ = Stand::referenz;
            }
            return;
        case Stand::referenz:
            // Kept whole once begun; a malformed one is the XML reader's to refuse.
            if (c == u'<') {
                stand_ = Stand::text;
                einheit(c, roh);
                return;
            }
            if (++referenz_ > REFERENZ_HOECHSTENS) beschaedigt();
            ausgeben(roh);
            if (c == u';') stand_ = Stand::text;
            return;
        case Stand::klammer:
            markup(roh);
            frage_ = false;
            stand_ = c == u'!' ? Stand::ausruf : c == u'?' ? Stand::pi : Stand::marke;
            if (stand_ == Stand::marke) marke(c);
            return;
        case Stand::ausruf:
            markup(roh);
            if (c == u'-') stand_ = Stand::strich;
            else if (c == u'[') kopf_ = 0, stand_ = Stand::cdata_kopf;
            else stand_ = Stand::marke, marke(c);
            return;
        case Stand::strich:
            markup(roh);
            if (c == u'-') striche_ = 0, stand_ = Stand::kommentar;
            else stand_ = Stand::marke, marke(c);
            return;
        case Stand::cdata_kopf:
            markup(roh);
            if (c != char16_t(u"CDATA["[kopf_])) {
                stand_ = Stand::marke;
                marke(c);
            } else if (++kopf_ == 6) {
                klammern_ = 0;
                lauf_beginnen();
                stand_ = Stand::cdata;
            }
            return;
        case Stand::kommentar:
            markup(roh);
            if (c == u'>' && striche_ >= 2) textanfang();
            striche_ = c == u'-' ? striche_ + 1 : 0;
            return;
        case Stand::pi:
            markup(roh);
            if (c == u'>' && frage_) textanfang();
            frage_ = c == u'?';
            return;
        case Stand::marke:
            markup(roh);
            marke(c);
            return;
        case Stand::zitat:
            markup(roh);
            if (c == zitat_) stand_ = Stand::marke;
            return;
        case Stand::cdata:
            // "]" waits until it is known whether "]]>" ends the section, which always passes.
            if (c == u']') {
                ++klammern_;
            } else if (c == u'>' && klammern_ >= 2) {
                for (; klammern_ > 2; --klammern_) inhalt(u']', nullptr);
                zeichen_ausgeben(']');
                zeichen_ausgeben(']');
                ausgeben(roh);
                textanfang();
            } else {
                for (; klammern_ > 0; --klammern_) inhalt(u']', nullptr);
                inhalt(c, roh);
            }
            return;
        }
    }

    // Within a tag: quoted values may hold ">".
    void marke(char16_t c) {
        if (c == u'"' || c == u'\'') {
            zitat_ = c;
            stand_ = Stand::zitat;
        } else if (c == u'>') {
            textanfang();
        }
    }
    void textanfang() {
        stand_ = Stand::text;
        lauf_beginnen();
    }

    qint64 lauf_;
    char* w_ = nullptr;  // where the next byte that comes out goes
    bool kodierung_bekannt_ = false;
    QByteArray anfang_;  // the part's first byte while it is the only one
    int breite_ = 1;     // bytes per unit
    bool klein_ = true;  // UTF-16 little-endian
    int halb_ = -1;      // a UTF-16 unit's first byte at the end of the last block
    Stand stand_ = Stand::text;
    qint64 gezaehlt_ = 0;  // units of the current run kept
    bool kappen_ = false;  // the rest of the current run is cut away
    int folge_ = 0;        // continuation bytes in a row
    qint64 markup_ = 0;
    int referenz_ = 0;
    int kopf_ = 0;
    int striche_ = 0;
    bool frage_ = false;
    int klammern_ = 0;
    char16_t zitat_ = 0;
};

// A reader of the open part of a package that refuses a DTD (and with it every entity
// declaration). The part is read to its end, its checksum included.
class Xml {
public:
    // Runs are cut where they hold more characters than the cell cap for certain, escapes
    // read.
    Xml(Paket& paket, const Lesegrenzen& grenzen)
        : paket_(paket), kappe_((EINHEITEN_JE_ZEICHEN + 1) * ESCAPE_LAENGE * (qint64(grenzen.zelle) + 1)) {}
    // Next start or end element or text; false at the end of the document. Damaged on any error.
    bool weiter() {
        if (fertig_) return false;
        for (;;) {
            const auto art = r_.readNext();
            if (art == QXmlStreamReader::DTD || art == QXmlStreamReader::EntityReference) beschaedigt();
            if (art == QXmlStreamReader::Invalid) {
                if (r_.error() != QXmlStreamReader::PrematureEndOfDocumentError) beschaedigt();
                const QByteArray block = paket_.lesen();
                if (block.isEmpty()) beschaedigt();  // the part ends before its document
                r_.addData(kappe_.filtern(block));
                continue;
            }
            if (art == QXmlStreamReader::EndDocument) {
                // Whatever follows the document counts against the caps and the checksum.
                while (!paket_.lesen().isEmpty()) {
                }
                fertig_ = true;
                return false;
            }
            if (art == QXmlStreamReader::StartElement || art == QXmlStreamReader::EndElement ||
                art == QXmlStreamReader::Characters)
                return true;
        }
    }
    bool anfang(QStringView name) const { return r_.isStartElement() && r_.name() == name; }
    bool ende(QStringView name) const { return r_.isEndElement() && r_.name() == name; }
    bool zeichen() const { return r_.isCharacters(); }
    QStringView text() const { return r_.text(); }
    QString attribut(QStringView name) const { return r_.attributes().value(name.toString()).toString(); }
    // The relationship id (r:id) of the element, whatever prefix its namespace has.
    QString beziehung() const {
        for (const QXmlStreamAttribute& a : r_.attributes())
            if (a.name() == u"id" && a.namespaceUri().contains(u"relationships")) return a.value().toString();
        return {};
    }

private:
    Paket& paket_;
    Laufkappe kappe_;
    QXmlStreamReader r_;
    bool fertig_ = false;
};

// `text` extended by `mehr`, kept at most one character beyond `grenze`: enough for the cap
// to refuse it, no more held.
void anfuegen(QString& text, QStringView mehr, qsizetype grenze) {
    if (text.size() <= grenze) text += mehr.left(grenze + 1 - text.size());
}

// A relationship target resolved against the folder of the part that names it ("xl/"), as a
// package name without a leading slash; ".." above the root makes the package damaged.
QString ziel_aufloesen(const QString& ordner, const QString& ziel) {
    const QString voll = ziel.startsWith(u'/') ? ziel.mid(1) : ordner + ziel;
    QStringList teile;
    for (const QString& teil : voll.split(u'/', Qt::SkipEmptyParts)) {
        if (teil == u".") continue;
        if (teil == u"..") {
            if (teile.isEmpty()) beschaedigt();
            teile.removeLast();
        } else {
            teile << teil;
        }
    }
    return teile.join(u'/');
}

struct Beziehung {
    QString typ;
    QString ziel;
};

// Id -> relationship of the open relationships part.
QHash<QString, Beziehung> beziehungen(Paket& paket, const Lesegrenzen& grenzen, const QString& ordner) {
    QHash<QString, Beziehung> karte;
    Xml x(paket, grenzen);
    while (x.weiter())
        if (x.anfang(u"Relationship") && x.attribut(u"TargetMode") != u"External")
            karte.insert(x.attribut(u"Id"), {x.attribut(u"Type"), ziel_aufloesen(ordner, x.attribut(u"Target"))});
    return karte;
}

QString ordner_von(const QString& teil) {
    const qsizetype schnitt = teil.lastIndexOf(u'/');
    return schnitt < 0 ? QString() : teil.left(schnitt + 1);
}

QString beziehungsteil(const QString& teil) {
    return ordner_von(teil) + QStringLiteral("_rels/") + teil.mid(ordner_von(teil).size()) + QStringLiteral(".rels");
}

int hexziffer(QChar c) {
    const char16_t z = c.unicode();
    if (z >= u'0' && z <= u'9') return z - u'0';
    if (z >= u'a' && z <= u'f') return z - u'a' + 10;
    if (z >= u'A' && z <= u'F') return z - u'A' + 10;
    return -1;
}

// A spreadsheet's text with its escapes read: "_xHHHH_" stands for the UTF-16 unit HHHH (a
// character XML cannot carry, a line break written so), and "_x005F_" for the underscore
// that would otherwise begin one.
QString escapes_lesen(const QString& roh) {
    if (!roh.contains(u"_x")) return roh;
    QString text;
    text.reserve(roh.size());
    for (qsizetype i = 0; i < roh.size(); ++i) {
        if (roh[i] == u'_' && i + ESCAPE_LAENGE <= roh.size() && roh[i + 1] == u'x' && roh[i + 6] == u'_') {
            int wert = 0;
            bool hex = true;
            for (qsizetype k = 2; k < 6 && hex; ++k) {
                const int ziffer = hexziffer(roh[i + k]);
                hex = ziffer >= 0;
                wert = wert * 16 + ziffer;
            }
            if (hex) {
                text += QChar(char16_t(wert));
                i += ESCAPE_LAENGE - 1;
                continue;
            }
        }
        text += roh[i];
    }
    return text;
}

// The texts of the string items (<si>) or of one inline string (<is>): every <t>, phonetic
// runs (<rPh>) left out, escapes read; kept up to one character beyond the cell cap. The raw
// text is gathered up to what escapes can make that long.
QString text_bis(Xml& x, QStringView ende, qsizetype grenze) {
    QString text;
    bool im_t = false;
    int phonetisch = 0;
    const qsizetype roh_grenze = ESCAPE_LAENGE * (grenze + 1);
    while (x.weiter()) {
        if (x.ende(ende)) break;
        if (x.anfang(u"rPh")) ++phonetisch;
        else if (x.ende(u"rPh")) --phonetisch;
        else if (x.anfang(u"t")) im_t = true;
        else if (x.ende(u"t")) im_t = false;
        else if (x.zeichen() && im_t && phonetisch == 0) anfuegen(text, x.text(), roh_grenze);
    }
    text = escapes_lesen(text);
    if (text.size() > grenze + 1) text.truncate(grenze + 1);
    return text;
}

// The shared texts of the open part, together no longer than the text cap: the cap holds
// for what a file's cells give, and every text here is given by some cell or by none. A text
// beyond the cell cap is kept one character beyond it, for the cell that gives it to be refused.
QStringList geteilte_texte(Paket& paket, const Lesegrenzen& grenzen) {
    QStringList texte;
    qint64 summe = 0;
    Xml x(paket, grenzen);
    while (x.weiter())
        if (x.anfang(u"si")) {
            texte << text_bis(x, u"si", grenzen.zelle);
            summe += texte.back().size();
            if (summe > grenzen.text) Tabellenbau::text_zu_lang(0, grenzen.text);
        }
    return texte;
}

// Whether a number format shows a date or time: the built-in date formats, or a format code
// with day, month, year, hour or second letters outside quoted text, escapes and brackets
// (colours, conditions; "[h]" elapsed hours count as time).
bool datumsformat(int id, const QString& code) {
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty()) return false;
    QString rest;
    bool zitat = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') { zitat = !zitat; continue; }
        if (zitat) continue;
        if (c == u'\\' || c == u'_' || c == u'*') { ++i; continue; }
        if (c == u'[') {
            const qsizetype zu = code.indexOf(u']', i);
            const QString innen = code.mid(i + 1, zu < 0 ? -1 : zu - i - 1).toLower();
            if (!innen.isEmpty() && std::all_of(innen.begin(), innen.end(),
                                                [](QChar z) { return z == u'h' || z == u'm' || z == u's'; }))
                return true;
            if (zu < 0) break;
            i = zu;
            continue;
        }
        rest += c.toLower();
    }
    static const QRegularExpression BUCHSTABEN(QStringLiteral("[dmyhs]"));
    return rest.contains(BUCHSTABEN);
}

// Per cell style index (s="N") of the open styles part: whether it shows a date or time.
std::vector<bool> datumsstile(Paket& paket, const Lesegrenzen& grenzen) {
    QHash<int, QString> eigene;
    std::vector<bool> stile;
    Xml x(paket, grenzen);
    bool in_xfs = false;
    while (x.weiter()) {
        if (x.anfang(u"numFmt")) eigene.insert(x.attribut(u"numFmtId").toInt(), x.attribut(u"formatCode"));
        else if (x.anfang(u"cellXfs")) in_xfs = true;
        else if (x.ende(u"cellXfs")) in_xfs = false;
        else if (in_xfs && x.anfang(u"xf")) {
            const int id = x.attribut(u"numFmtId").toInt();
            stile.push_back(datumsformat(id, eigene.value(id)));
        }
    }
    return stile;
}

// A stored serial day number as a date, a time or both.
Zellwert datum_aus_zahl(double serie, bool basis_1904) {
    if (!std::isfinite(serie) || serie < 0 || serie > 2958466) return serie;
    qint64 tage = qint64(std::floor(serie));
    qint64 ms = qint64(std::llround((serie - double(tage)) * 86400000.0));
    if (ms >= 86400000) { ++tage; ms -= 86400000; }
    // A fraction of a day alone is a time of day, in either system.
    if (tage == 0 && ms > 0) return QTime::fromMSecsSinceStartOfDay(int(ms));
    QDate datum;
    if (basis_1904) {
        datum = QDate(1904, 1, 1).addDays(tage);
    } else {
        // Excel counts a 29 February 1900 that never was: days before it are one off.
        datum = QDate(1899, 12, 30).addDays(tage < 61 ? tage + 1 : tage);
    }
    if (ms == 0) return datum;
    return QDateTime(datum, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// "BC12" -> (column 55, row 12); 0 for a part that is missing.
std::pair<int, qint64> zellbezug(const QString& ref) {
    int spalte = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        const char16_t c = ref[i].toUpper().unicode();
        if (c < u'A' || c > u'Z') beschaedigt();
        spalte = spalte * 26 + (c - u'A' + 1);
        if (spalte > HOECHSTE_SPALTE) beschaedigt();
    }
    bool ok = true;
    const qint64 zeile = i < ref.size() ? ref.mid(i).toLongLong(&ok) : 0;
    if (!ok || zeile < 0 || zeile > HOECHSTE_ZEILE) beschaedigt();
    return {spalte, zeile};
}

// A stored number; one that does not read (no number, beyond the double range) is a bad
// cell of its row, not a damaged file.
Zellwert zahl_lesen(const QString& v, bool datum, bool basis_1904) {
    static const QRegularExpression GANZ(QStringLiteral("^-?[0-9]{1,18}$"));
    const QString s = v.trimmed();
    if (!datum && GANZ.match(s).hasMatch()) return s.toLongLong();
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return UnlesbareZahl{v};
    return datum ? datum_aus_zahl(d, basis_1904) : Zellwert(d);
}

// The open sheet part.
Tabelle blatt_lesen(Paket& paket, const QStringList& texte, const std::vector<bool>& datumsstil, bool basis_1904,
                    const Lesegrenzen& grenzen) {
    Tabellenbau bau(grenzen, Zellwert());
    Xml x(paket, grenzen);
    qint64 zeilennummer = 0;
    bool in_zeile = false;
    qint64 naechste_spalte = 1;  // a cell without a reference follows the one before it
    while (x.weiter()) {
        if (x.anfang(u"row")) {
            const QString r = x.attribut(u"r");
            qint64 nummer = zeilennummer + 1;
            if (!r.isEmpty()) {
                bool ok = false;
                nummer = r.toLongLong(&ok);
                if (!ok || nummer <= zeilennummer || nummer > HOECHSTE_ZEILE) beschaedigt();
            }
            zeilennummer = nummer;
            bau.zeile(nummer);
            in_zeile = true;
            naechste_spalte = 1;
        } else if (x.ende(u"row")) {
            in_zeile = false;
        } else if (x.anfang(u"c")) {
            if (!in_zeile) beschaedigt();
            qint64 spalte = naechste_spalte;
            if (const QString r = x.attribut(u"r"); !r.isEmpty()) {
                spalte = zellbezug(r).first;
                if (spalte == 0) beschaedigt();
            }
            if (spalte > HOECHSTE_SPALTE) beschaedigt();
            naechste_spalte = spalte + 1;
            const QString typ = x.attribut(u"t");
            const int stil = x.attribut(u"s").toInt();
            std::optional<QString> v;
            std::optional<QString> inline_text;
            bool im_v = false;
            while (x.weiter() && !x.ende(u"c")) {
                if (x.anfang(u"v")) { im_v = true; v = QString(); }
                else if (x.ende(u"v")) im_v = false;
                else if (x.anfang(u"is")) inline_text = text_bis(x, u"is", grenzen.zelle);
                else if (im_v && x.zeichen()) anfuegen(*v, x.text(), grenzen.zelle);
            }
            Zellwert wert;
            if (typ == u"inlineStr") {
                if (inline_text) wert = *inline_text;
            } else if (v) {
                if (v->size() > grenzen.zelle) {
                    // A stored value beyond the cell cap, whatever its kind: kept as it stands
                    // for the cap to refuse its row, never read cut short.
                    wert = UnlesbareZahl{*v};
                } else if (typ == u"s") {
                    bool ok = false;
                    const int i = v->trimmed().toInt(&ok);
                    if (!ok || i < 0 || i >= texte.size()) beschaedigt();
                    wert = texte[i];
                } else if (typ == u"str") {
                    wert = escapes_lesen(*v);
                } else if (typ == u"e") {
                    wert = *v;
                } else if (typ == u"b") {
                    const QString b = v->trimmed();
                    wert = b == u"1" || b == u"true";
                } else if (typ == u"d") {
                    const QDateTime dz = QDateTime::fromString(v->trimmed(), Qt::ISODateWithMs);
                    wert = dz.isValid() ? Zellwert(dz) : Zellwert(*v);
                } else {
                    const bool datum = stil >= 0 && size_t(stil) < datumsstil.size() && datumsstil[size_t(stil)];
                    wert = zahl_lesen(*v, datum, basis_1904);
                }
            }
            bau.zelle(spalte, std::move(wert));
        }
    }
    return bau.fertig();
}

}  // namespace

Tabelle xlsx_lesen(const QString& pfad, const Paketgrenzen& grenzen, const Lesegrenzen& lesegrenzen) {
    Paket paket(pfad, grenzen);

    // The workbook part: where the package's relationships point, by custom at xl/workbook.xml.
    QString buch = QStringLiteral("xl/workbook.xml");
    if (paket.oeffnen(QStringLiteral("_rels/.rels")))
        for (const Beziehung& b : beziehungen(paket, lesegrenzen, QString()))
            if (b.typ.endsWith(u"/officeDocument")) buch = b.ziel;
    const QString ordner = ordner_von(buch);

    paket.pflicht_oeffnen(beziehungsteil(buch));
    const QHash<QString, Beziehung> beziehung = beziehungen(paket, lesegrenzen, ordner);

    std::vector<QString> blaetter;  // relationship ids in sheet order
    int aktiv = 0;
    bool basis_1904 = false;
    {
        paket.pflicht_oeffnen(buch);
        Xml x(paket, lesegrenzen);
        bool erste_ansicht = true;
        while (x.weiter()) {
            if (x.anfang(u"workbookPr")) {
                const QString w = x.attribut(u"date1904");
                basis_1904 = w == u"1" || w == u"true";
            } else if (x.anfang(u"workbookView") && erste_ansicht) {
                aktiv = x.attribut(u"activeTab").toInt();
                erste_ansicht = false;
            } else if (x.anfang(u"sheet")) {
                blaetter.push_back(x.beziehung());
            }
        }
    }
    if (blaetter.empty()) beschaedigt();
    // An active mark that points to no sheet: the first sheet is meant.
    if (aktiv < 0 || size_t(aktiv) >= blaetter.size()) aktiv = 0;
    const auto blatt = beziehung.constFind(blaetter[size_t(aktiv)]);
    if (blatt == beziehung.constEnd()) beschaedigt();
    // A chart sheet holds no cells.
    if (!blatt->typ.endsWith(u"/worksheet")) return {};

    QString texte_teil;
    QString stil_teil;
    for (const Beziehung& b : beziehung) {
        if (b.typ.endsWith(u"/sharedStrings")) texte_teil = b.ziel;
        else if (b.typ.endsWith(u"/styles")) stil_teil = b.ziel;
    }
    QStringList texte;
    if (paket.oeffnen(texte_teil)) texte = geteilte_texte(paket, lesegrenzen);
    std::vector<bool> datumsstil;
    if (paket.oeffnen(stil_teil)) datumsstil = datumsstile(paket, lesegrenzen);

    paket.pflicht_oeffnen(blatt->ziel);
    return blatt_lesen(paket, texte, datumsstil, basis_1904, lesegrenzen);
}

}  // namespace importieren
