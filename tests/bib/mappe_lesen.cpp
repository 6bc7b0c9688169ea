#include "bib/mappe_lesen.h"

#include "basis/zahlen.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>

namespace testbib {

namespace {

const QString BEZUG_NS = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

class Paket {
public:
    explicit Paket(const QByteArray& bytes) : daten_(bytes), geraet_(&daten_), zip_(&geraet_) {
        offen_ = zip_.open(QuaZip::mdUnzip);
    }
    bool offen() const { return offen_; }
    std::optional<QByteArray> teil(const QString& name) {
        if (!offen_ || !zip_.setCurrentFile(name)) return std::nullopt;
        QuaZipFile datei(&zip_);
        if (!datei.open(QIODevice::ReadOnly)) return std::nullopt;
        return datei.readAll();
    }

private:
    QByteArray daten_;
    QBuffer geraet_;
    QuaZip zip_;
    bool offen_ = false;
};

QString attr(const QXmlStreamReader& x, const char* name) { return x.attributes().value(QLatin1String(name)).toString(); }

// Id -> target of a relationships part.
std::map<QString, Link> bezuege_lesen(const QByteArray& xml, QString& fehler) {
    std::map<QString, Link> aus;
    QXmlStreamReader x(xml);
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship")
            aus[attr(x, "Id")] = {attr(x, "Target"), attr(x, "TargetMode")};
    if (x.hasError()) fehler += QStringLiteral("Bezüge: ") + x.errorString() + u'\n';
    return aus;
}

std::vector<Stil> stile_lesen(const QByteArray& xml, QString& fehler) {
    std::map<int, QString> codes{{0, QString()}};
    std::vector<Stil> schriften, fuellungen, xfs;
    QXmlStreamReader x(xml);
    QString bereich;  // fonts, fills, cellXfs
    while (!x.atEnd()) {
        const auto art = x.readNext();
        if (art == QXmlStreamReader::StartElement) {
            const auto n = x.name();
            if (n == u"fonts" || n == u"fills" || n == u"cellXfs" || n == u"cellStyleXfs") {
                bereich = n.toString();
            } else if (n == u"numFmt") {
                codes[attr(x, "numFmtId").toInt()] = attr(x, "formatCode");
            } else if (bereich == u"fonts") {
                if (n == u"font") schriften.emplace_back();
                if (n == u"b") schriften.back().fett = attr(x, "val") != u"0";
                if (n == u"u") schriften.back().unterstrichen = attr(x, "val") != u"none";
                if (n == u"color") schriften.back().schriftfarbe = attr(x, "rgb");
                if (n == u"sz") schriften.back().groesse = attr(x, "val").toDouble();
            } else if (bereich == u"fills") {
                if (n == u"fill") fuellungen.emplace_back();
                if (n == u"fgColor") fuellungen.back().fuellung = attr(x, "rgb");
            } else if (bereich == u"cellXfs" && n == u"xf") {
                const int code = attr(x, "numFmtId").toInt();
                const auto font = std::size_t(attr(x, "fontId").toInt());
                const auto fill = std::size_t(attr(x, "fillId").toInt());
                Stil s = font < schriften.size() ? schriften[font] : Stil{};
                s.fuellung = fill < fuellungen.size() ? fuellungen[fill].fuellung : QString();
                s.zahlformat = codes.count(code) ? codes[code] : QString::number(code);
                xfs.push_back(s);
            } else if (bereich == u"cellXfs" && n == u"alignment" && !xfs.empty()) {
                xfs.back().senkrecht = attr(x, "vertical");
                xfs.back().waagrecht = attr(x, "horizontal");
                xfs.back().umbruch = attr(x, "wrapText") == u"1";
            }
        } else if (art == QXmlStreamReader::EndElement) {
            const auto n = x.name();
            if (n == u"fonts" || n == u"fills" || n == u"cellXfs" || n == u"cellStyleXfs") bereich.clear();
        }
    }
    if (x.hasError()) fehler += QStringLiteral("Stile: ") + x.errorString() + u'\n';
    return xfs;
}

QStringList texte_lesen(const QByteArray& xml, QString& fehler) {
    QStringList texte;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement) continue;
        if (x.name() == u"si") texte.append(QString());
        else if (x.name() == u"t" && !texte.isEmpty()) texte.back() += x.readElementText();
    }
    if (x.hasError()) fehler += QStringLiteral("Texte: ") + x.errorString() + u'\n';
    return texte;
}

int zeilennummer(const QString& ref) {
    qsizetype i = 0;
    while (i < ref.size() && ref.at(i).isLetter()) ++i;
    return ref.mid(i).toInt();
}

Gelesenes_blatt blatt_lesen(const QByteArray& xml, const QStringList& texte, const std::vector<Stil>& stile,
                            const std::map<QString, Link>& bezuege, QString& fehler) {
    Gelesenes_blatt b;
    QXmlStreamReader x(xml);
    QString ref;
    QString typ;
    int tiefe = 0;
    while (!x.atEnd()) {
        const auto art = x.readNext();
        if (art == QXmlStreamReader::EndElement) {
            --tiefe;
            continue;
        }
        if (art != QXmlStreamReader::StartElement) continue;
        ++tiefe;
        const auto n = x.name();
        if (tiefe == 2) b.teile.append(n.toString());
        if (n == u"c") {
            ref = attr(x, "r");
            typ = attr(x, "t");
            Gelesene_zelle& z = b.zellen[ref];
            z = Gelesene_zelle{};
            z.gibt_es = true;
            const auto s = std::size_t(attr(x, "s").toInt());
            if (s < stile.size()) z.stil = stile[s];
            b.letzte_zeile = std::max(b.letzte_zeile, zeilennummer(ref));
        } else if (n == u"v") {
            Gelesene_zelle& z = b.zellen[ref];
            const QString v = x.readElementText();
            --tiefe;
            if (typ == u"s") {
                z.ist_text = true;
                z.text = texte.value(v.toInt());
            } else if (typ == u"str" || typ == u"inlineStr") {
                z.ist_text = true;
                z.text = v;
            } else {
                z.zahl = v.toDouble();
                z.text = basis::float_text(*z.zahl);
            }
        } else if (n == u"t" && typ == u"inlineStr") {
            Gelesene_zelle& z = b.zellen[ref];
            z.ist_text = true;
            z.text += x.readElementText();
            --tiefe;
        } else if (n == u"f") {
            b.zellen[ref].formel = true;
        } else if (n == u"pane") {
            b.fixiert = attr(x, "topLeftCell");
            b.fixiert_zeilen = attr(x, "ySplit").toInt();
            b.fixiert_spalten = attr(x, "xSplit").toInt();
        } else if (n == u"autoFilter") {
            b.filter = attr(x, "ref");
        } else if (n == u"col") {
            for (int c = attr(x, "min").toInt(); c <= attr(x, "max").toInt(); ++c) {
                b.breiten[c] = attr(x, "width").toDouble();
                b.breite_eigen[c] = attr(x, "customWidth") == u"1";
                if (x.attributes().hasAttribute(QLatin1String("style"))) {
                    const auto st = std::size_t(attr(x, "style").toInt());
                    b.spaltenstile[c] = st < stile.size() ? stile[st] : Stil{};
                }
            }
        } else if (n == u"sheetView") {
            b.gitternetz = attr(x, "showGridLines") != u"0" && attr(x, "showGridLines") != u"false";
            b.gewaehlt = attr(x, "tabSelected") == u"1";
        } else if (n == u"dataValidation") {
            Gueltigkeit g;
            g.art = attr(x, "type");
            g.operator_ = attr(x, "operator");
            g.bereich = attr(x, "sqref");
            g.leer_erlaubt = attr(x, "allowBlank") == u"1";
            g.fehlermeldung = attr(x, "showErrorMessage") == u"1";
            g.eingabehinweis = attr(x, "showInputMessage") == u"1";
            g.ohne_auswahl = attr(x, "showDropDown") == u"1";
            b.gueltigkeiten.push_back(g);
        } else if ((n == u"formula1" || n == u"formula2") && !b.gueltigkeiten.empty()) {
            const bool erste = n == u"formula1";
            (erste ? b.gueltigkeiten.back().formel1 : b.gueltigkeiten.back().formel2) = x.readElementText();
            --tiefe;
        } else if (n == u"row" && x.attributes().hasAttribute(QLatin1String("ht"))) {
            b.hoehen[attr(x, "r").toInt()] = attr(x, "ht").toDouble();
        } else if (n == u"hyperlink") {
            const QString id = x.attributes().value(BEZUG_NS, QLatin1String("id")).toString();
            const auto it = bezuege.find(id);
            b.links[attr(x, "ref")] = it == bezuege.end() ? Link{} : it->second;
        }
    }
    if (x.hasError()) fehler += QStringLiteral("Blatt: ") + x.errorString() + u'\n';
    return b;
}

}  // namespace

const Gelesene_zelle& Gelesenes_blatt::zelle(const QString& ref) const {
    static const Gelesene_zelle LEER;
    const auto it = zellen.find(ref);
    return it == zellen.end() ? LEER : it->second;
}

QStringList Gelesenes_blatt::zeile(int nummer, int spalten) const {
    QStringList aus;
    for (int c = 0; c < spalten; ++c) aus.append(zelle(QString(QChar(u'A' + c)) + QString::number(nummer)).text);
    return aus;
}

QStringList Gelesen::titel() const {
    QStringList aus;
    for (const auto& b : blaetter) aus.append(b.titel);
    return aus;
}

Gelesen mappe_lesen(const QByteArray& xlsx) {
    Gelesen m;
    Paket paket(xlsx);
    if (!paket.offen()) {
        m.fehler = QStringLiteral("kein ZIP-Paket");
        return m;
    }
    auto teil = [&](const QString& name) {
        const auto inhalt = paket.teil(name);
        if (!inhalt) m.fehler += name + QStringLiteral(" fehlt\n");
        return inhalt.value_or(QByteArray());
    };
    const QStringList texte = texte_lesen(teil(QStringLiteral("xl/sharedStrings.xml")), m.fehler);
    const std::vector<Stil> stile = stile_lesen(teil(QStringLiteral("xl/styles.xml")), m.fehler);
    const std::map<QString, Link> buchbezuege = bezuege_lesen(teil(QStringLiteral("xl/_rels/workbook.xml.rels")), m.fehler);
    QXmlStreamReader buch(teil(QStringLiteral("xl/workbook.xml")));
    while (!buch.atEnd()) {
        if (buch.readNext() != QXmlStreamReader::StartElement) continue;
        if (buch.name() == u"workbookView") m.aktiv = buch.attributes().value(QLatin1String("activeTab")).toInt();
        if (buch.name() != u"sheet") continue;
        const QString id = buch.attributes().value(BEZUG_NS, QLatin1String("id")).toString();
        const QString titel = buch.attributes().value(QLatin1String("name")).toString();
        const auto it = buchbezuege.find(id);
        if (it == buchbezuege.end()) {
            m.fehler += QStringLiteral("Blatt ohne Bezug\n");
            continue;
        }
        const QString pfad = QStringLiteral("xl/") + it->second.ziel;
        const QString rels = pfad.left(pfad.lastIndexOf(u'/')) + QStringLiteral("/_rels/") +
                             pfad.mid(pfad.lastIndexOf(u'/') + 1) + QStringLiteral(".rels");
        const auto blattbezuege = paket.teil(rels);
        Gelesenes_blatt b = blatt_lesen(teil(pfad), texte, stile,
                                        blattbezuege ? bezuege_lesen(*blattbezuege, m.fehler) : std::map<QString, Link>{},
                                        m.fehler);
        b.titel = titel;
        m.blaetter.push_back(std::move(b));
    }
    if (buch.hasError()) m.fehler += QStringLiteral("Mappe: ") + buch.errorString() + u'\n';
    return m;
}

}  // namespace testbib
