// Workbooks: the package opened with QuaZip, its parts found by name through the
// relationships and parsed with QXmlStreamReader. Only the active sheet's stored values are
// read; formulas are never evaluated. Outside files are read defensively: bounded entry
// count and unpacked sizes, no DTD, bounded row and column numbers, and the table that comes
// out held to the caps of Lesegrenzen.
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

namespace importieren {

namespace {

// Excel's sheet limits.
constexpr qint64 HOECHSTE_ZEILE = 1048576;
constexpr int HOECHSTE_SPALTE = 16384;

[[noreturn]] void beschaedigt() {
    throw basis::Eingabefehler(sprache::t("Die Excel-Datei ist beschädigt oder kein gültiges Excel-Dokument."));
}

class Paket {
public:
    Paket(const QString& pfad, const Paketgrenzen& grenzen) : zip_(pfad), grenzen_(grenzen) {
        if (!zip_.open(QuaZip::mdUnzip)) beschaedigt();
        if (zip_.getEntriesCount() > grenzen_.eintraege) beschaedigt();
    }
    ~Paket() { zip_.close(); }

    // The part of that exact name, nullopt when the package has none.
    std::optional<QByteArray> teil(const QString& name) {
        if (name.isEmpty() || !zip_.setCurrentFile(name, QuaZip::csSensitive)) return std::nullopt;
        QuaZipFileInfo64 info;
        if (!zip_.getCurrentFileInfo(&info)) beschaedigt();
        if (qint64(info.uncompressedSize) > grenzen_.teil ||
            gelesen_ + qint64(info.uncompressedSize) > grenzen_.gesamt)
            beschaedigt();
        QuaZipFile datei(&zip_);
        if (!datei.open(QIODevice::ReadOnly)) beschaedigt();
        // The stated size may lie: the caps hold for what really comes out.
        QByteArray inhalt;
        char puffer[65536];
        for (;;) {
            const qint64 n = datei.read(puffer, sizeof puffer);
            if (n < 0) beschaedigt();
            if (n == 0) break;
            gelesen_ += n;
            if (inhalt.size() + n > grenzen_.teil || gelesen_ > grenzen_.gesamt) beschaedigt();
            inhalt.append(puffer, n);
        }
        datei.close();
        if (datei.getZipError() != 0) beschaedigt();  // a CRC or inflate error
        return inhalt;
    }

    QByteArray pflichtteil(const QString& name) {
        auto inhalt = teil(name);
        if (!inhalt) beschaedigt();
        return *inhalt;
    }

private:
    QuaZip zip_;
    Paketgrenzen grenzen_;
    qint64 gelesen_ = 0;
};

// A reader that refuses a DTD (and with it every entity declaration).
class Xml {
public:
    explicit Xml(const QByteArray& text) : r_(text) {}
    // Next start or end element; false at the end of the document. Damaged on any error.
    bool weiter() {
        while (!r_.atEnd()) {
            const auto art = r_.readNext();
            if (art == QXmlStreamReader::DTD || art == QXmlStreamReader::EntityReference) beschaedigt();
            if (art == QXmlStreamReader::StartElement || art == QXmlStreamReader::EndElement ||
                art == QXmlStreamReader::Characters)
                return true;
        }
        if (r_.hasError()) beschaedigt();
        return false;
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
    QXmlStreamReader r_;
};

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

// Id -> relationship of a relationships part.
QHash<QString, Beziehung> beziehungen(const QByteArray& text, const QString& ordner) {
    QHash<QString, Beziehung> karte;
    Xml x(text);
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

// The texts of the string items (<si>) or of one inline string (<is>): every <t>, phonetic
// runs (<rPh>) left out.
QString text_bis(Xml& x, QStringView ende) {
    QString text;
    bool im_t = false;
    int phonetisch = 0;
    while (x.weiter()) {
        if (x.ende(ende)) break;
        if (x.anfang(u"rPh")) ++phonetisch;
        else if (x.ende(u"rPh")) --phonetisch;
        else if (x.anfang(u"t")) im_t = true;
        else if (x.ende(u"t")) im_t = false;
        else if (x.zeichen() && im_t && phonetisch == 0) text += x.text();
    }
    return text;
}

// The shared texts, together no longer than the text cap: the cap holds for what a
// file's cells give, and every text here is given by some cell or by none.
QStringList geteilte_texte(const QByteArray& teil, qint64 grenze) {
    QStringList texte;
    qint64 summe = 0;
    Xml x(teil);
    while (x.weiter())
        if (x.anfang(u"si")) {
            texte << text_bis(x, u"si");
            summe += texte.back().size();
            if (summe > grenze) Tabellenbau::text_zu_lang(0, grenze);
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

// Per cell style index (s="N"): whether it shows a date or time.
std::vector<bool> datumsstile(const QByteArray& teil) {
    QHash<int, QString> eigene;
    std::vector<bool> stile;
    Xml x(teil);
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

Tabelle blatt_lesen(const QByteArray& teil, const QStringList& texte, const std::vector<bool>& datumsstil,
                    bool basis_1904, const Lesegrenzen& grenzen) {
    Tabellenbau bau(grenzen, Zellwert());
    Xml x(teil);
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
                else if (x.anfang(u"is")) inline_text = text_bis(x, u"is");
                else if (im_v && x.zeichen()) *v += x.text();
            }
            Zellwert wert;
            if (typ == u"inlineStr") {
                if (inline_text) wert = *inline_text;
            } else if (v) {
                if (typ == u"s") {
                    bool ok = false;
                    const int i = v->trimmed().toInt(&ok);
                    if (!ok || i < 0 || i >= texte.size()) beschaedigt();
                    wert = texte[i];
                } else if (typ == u"str" || typ == u"e") {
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
    if (const auto wurzel = paket.teil(QStringLiteral("_rels/.rels")))
        for (const Beziehung& b : beziehungen(*wurzel, QString()))
            if (b.typ.endsWith(u"/officeDocument")) buch = b.ziel;
    const QString ordner = ordner_von(buch);

    const QHash<QString, Beziehung> beziehung = beziehungen(paket.pflichtteil(beziehungsteil(buch)), ordner);

    std::vector<QString> blaetter;  // relationship ids in sheet order
    int aktiv = 0;
    bool basis_1904 = false;
    {
        Xml x(paket.pflichtteil(buch));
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
    if (const auto teil = paket.teil(texte_teil)) texte = geteilte_texte(*teil, lesegrenzen.text);
    std::vector<bool> datumsstil;
    if (const auto teil = paket.teil(stil_teil)) datumsstil = datumsstile(*teil);

    return blatt_lesen(paket.pflichtteil(blatt->ziel), texte, datumsstil, basis_1904, lesegrenzen);
}

}  // namespace importieren
