#pragma once
// A workbook's bytes read back as a spreadsheet program sees them: sheet names, cells (text or
// number, with their style's number format, font and fill), frozen pane, filter, column
// widths, and hyperlinks with their targets from the sheet's relationships. Parsed with
// QuaZip and QXmlStreamReader; a part that is missing or not well-formed leaves `fehler` set.
//
//   const testbib::Gelesen m = testbib::mappe_lesen(bytes);
//   QCOMPARE(m.blaetter[0].zelle("E7").text, "shop-a.test");
//   QCOMPARE(m.blaetter[0].links.at("E7").ziel, "https://www.shop-a.test/p/1");

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace testbib {

struct Stil {
    QString zahlformat;   // "" for General
    bool fett = false;
    bool unterstrichen = false;
    QString schriftfarbe; // "FF0563C1"; "" for a theme colour
    QString fuellung;     // a solid fill's foreground colour, "" without
    double groesse = 0;   // font size in points
    QString senkrecht;    // vertical alignment, "" when not set
    QString waagrecht;    // horizontal alignment, "" when not set
    bool umbruch = false; // wrap text
};

struct Gueltigkeit {
    QString art;       // type: "list", "decimal", ...
    QString operator_; // "" when not set (between)
    QString bereich;   // sqref
    QString formel1, formel2;
    bool leer_erlaubt = false;     // allowBlank
    bool fehlermeldung = false;    // showErrorMessage
    bool eingabehinweis = false;   // showInputMessage
    bool ohne_auswahl = false;     // showDropDown (which hides the drop-down)
};

struct Gelesene_zelle {
    bool gibt_es = false;
    bool ist_text = false;  // a shared or inline string
    bool formel = false;    // an <f> element
    QString text;
    std::optional<double> zahl;
    Stil stil;
};

struct Link {
    QString ziel;
    QString modus;  // TargetMode
};

struct Gelesenes_blatt {
    QString titel;
    std::map<QString, Gelesene_zelle> zellen;  // by reference ("A1")
    QString fixiert;                           // the pane's topLeftCell; "" without
    int fixiert_zeilen = 0;                    // ySplit
    int fixiert_spalten = 0;                   // xSplit
    QString filter;                            // the autoFilter's ref
    std::map<int, double> breiten;             // column (1-based) -> stored width
    std::map<int, bool> breite_eigen;          // column (1-based) -> customWidth
    std::map<int, Stil> spaltenstile;          // column (1-based) -> the column's default style
    std::vector<Gueltigkeit> gueltigkeiten;    // data validations in file order
    bool gitternetz = true;                    // the view's showGridLines
    bool gewaehlt = false;                     // the view's tabSelected
    std::map<int, double> hoehen;              // row (1-based) -> stored height, rows that set one
    std::map<QString, Link> links;             // by cell reference
    QStringList teile;                         // the worksheet's child elements in file order
    int letzte_zeile = 0;                      // highest row number with a cell

    const Gelesene_zelle& zelle(const QString& ref) const;
    // The texts (numbers as shortest text, "" for an empty cell) of row `zeile` from column A
    // to column `spalten`.
    QStringList zeile(int zeile, int spalten) const;
};

struct Gelesen {
    QString fehler;  // empty when every part was read
    std::vector<Gelesenes_blatt> blaetter;
    int aktiv = 0;   // the workbook view's activeTab
    QStringList titel() const;
};

Gelesen mappe_lesen(const QByteArray& xlsx);

}  // namespace testbib
