/*
 * Builds the import template workbook with an article sheet and a sheet of notes, and writes it to
 * a path. The constant tables SPALTEN and HINWEISE hold the content, and artikelblatt and
 * hinweisblatt walk them to set texts, widths and formats. Row and column indices count from 0, so
 * index 1 is the first data row. The validations address columns by fixed index and therefore
 * depend on the order of SPALTEN.
 */
#include "importieren/vorlage.h"

#include <iterator>

namespace importieren {

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// One column of the article sheet. `kopf` must equal an alias of the column recognition once
// normalised, as "MwSt. %" does through "mwst %"; otherwise a filled template loses that column on
// import.
struct Vorlagenspalte {
    const char* kopf;
    double breite;
    const char* zahlformat;  // "" without
};

// Headings as the column recognition knows them, in column order A to T.
constexpr Vorlagenspalte SPALTEN[] = {
    {"Artikelnummer", 18, ""},     {"URL", 48, ""},
    {"Bezeichnung", 32, ""},       {"Bereich", 22, ""},
    {"Eigener VK", 14, "#,##0.00"}, {"VK-Preisbasis", 18, ""},
    {"MwSt. %", 12, "0.0"},        {"Händlerpreisbasis", 22, ""},
    {"EAN", 18, ""},               {"Marke", 18, ""},
    {"Herstellernummer", 22, ""},  {"Inhalt", 16, ""},
    {"Wichtig", 12, ""},           {"Notiz", 36, ""},
    {"Staffelmenge 1", 15, "0"},   {"Staffelpreis 1", 15, "#,##0.00"},
    {"Staffelmenge 2", 15, "0"},   {"Staffelpreis 2", 15, "#,##0.00"},
    {"Staffelmenge 3", 15, "0"},   {"Staffelpreis 3", 15, "#,##0.00"},
};
constexpr int SPALTEN_ANZAHL = int(std::size(SPALTEN));
// Validations and the filter reach to row 1001 (index 1000).
constexpr int LETZTE_ZEILE = 1000;

struct Hinweis {
    const char* text;
    bool fett;
};

// The order here is the order of rows on the sheet, and the first entry is set as the title. The
// text speaks of up to 3 quantity steps, which matches the three pairs of Staffelmenge and
// Staffelpreis in SPALTEN; the two have to change together.
constexpr Hinweis HINWEISE[] = {
    {"Kelvaro-Importvorlage", true},
    {"Pflichtfelder", true},
    {"Artikelnummer und URL müssen je ausgefüllter Zeile vorhanden sein.", false},
    {"Mehrere Händlerquellen", true},
    {"Für denselben Oberartikel dieselbe Artikelnummer in mehreren Zeilen verwenden.", false},
    {"Eigener VK", true},
    {"VK-Preisbasis: brutto oder netto. MwSt. %: z. B. 7 oder 19.", false},
    {"Händlerpreisbasis", true},
    {"auto erkennt bekannte Großhändler als netto; andere Quellen als brutto. Bei Bedarf netto oder brutto fest "
     "vorgeben.",
     false},
    {"Eigene Staffelpreise", true},
    {"Bis zu 3 Mengenstufen: „Staffelmenge 1“ ist die Menge (ab wann), „Staffelpreis 1“ der Preis dafür – z. B. ab "
     "10 Stück 5,99. Der Grundpreis (ab 1) ist der „Eigener VK“. Mengen ab 2; leere Stufen werden ignoriert. Basis "
     "(netto/brutto) = die des eigenen VK.",
     false},
    {"Leere optionale Felder", true},
    {"Bei neuen Artikeln gelten sichere Standardwerte. Beim Aktualisieren werden vorhandene Werte durch fehlende "
     "Spalten nicht überschrieben.",
     false},
};

// Inserting or moving a column in SPALTEN shifts the letters, so the indices 5, 6, 7 and 12 below
// must be moved along with it.
void artikelblatt(basis::Arbeitsblatt& blatt) {
    basis::Zellformat kopf;
    kopf.fuellung = QStringLiteral("1F6FEB");
    kopf.fett = true;
    kopf.schriftfarbe = QStringLiteral("FFFFFF");
    kopf.senkrecht_mitte = true;
    for (int c = 0; c < SPALTEN_ANZAHL; ++c) {
        blatt.text(0, c, s(SPALTEN[c].kopf), kopf);
        blatt.spaltenbreite(c, SPALTEN[c].breite);
    }
    blatt.zeilenhoehe(0, 24);
    blatt.fixieren(1, 0);
    blatt.filter(0, 0, LETZTE_ZEILE, SPALTEN_ANZAHL - 1);
    // Columns F, H, M hold codes, G the VAT rate.
    blatt.liste(1, 5, LETZTE_ZEILE, 5, {QStringLiteral("brutto"), QStringLiteral("netto")});
    // The entries are words that _preisbasis reads. "auto" is offered only in this column and not
    // in VK-Preisbasis, since that reader accepts it only where the default is "auto".
    blatt.liste(1, 7, LETZTE_ZEILE, 7, {QStringLiteral("auto"), QStringLiteral("brutto"), QStringLiteral("netto")});
    // Both words are known to _wahrheitswert, as yes and as no.
    blatt.liste(1, 12, LETZTE_ZEILE, 12, {QStringLiteral("ja"), QStringLiteral("nein")});
    // The rate is a percentage written as a plain number, 19 and not 0.19, as the notes sheet also
    // shows it.
    blatt.dezimal_zwischen(1, 6, LETZTE_ZEILE, 6, 0, 100);
    for (int c = 0; c < SPALTEN_ANZAHL; ++c) {
        // An empty format string begins with its terminating zero, so columns without a number
        // format are left untouched.
        if (!*SPALTEN[c].zahlformat) continue;
        basis::Zellformat format;
        format.zahlformat = s(SPALTEN[c].zahlformat);
        blatt.spaltenformat(c, format);
    }
}

void hinweisblatt(basis::Arbeitsblatt& blatt) {
    int zeile = 0;
    for (const Hinweis& h : HINWEISE) {
        basis::Zellformat format;
        format.fett = h.fett;
        // Only the very first row gets the larger type; later bold entries are section headings at
        // 11.
        format.groesse = zeile == 0 ? 14 : 11;
        format.umbruch = true;
        format.senkrecht_oben = true;
        blatt.text(zeile, 0, s(h.text), format);
        // The taller rows belong to the plain entries, whose longer texts wrap within the column
        // width of 105 set below.
        blatt.zeilenhoehe(zeile, h.fett ? 28 : 38);
        ++zeile;
    }
    blatt.spaltenbreite(0, 105);
    blatt.gitternetz_zeigen(false);
}

}  // namespace

// Only fills the workbook and does not save it, so the content can be built without touching a
// file.
void vorlage_aufbauen(basis::Arbeitsmappe& mappe) {
    artikelblatt(mappe.blatt(QStringLiteral("Artikel")));
    hinweisblatt(mappe.blatt(QStringLiteral("Hinweise")));
}

// `pfad` is used as it stands; adding the file ending is left to vorlage_pfad. An empty result
// means the file was written.
std::optional<QString> vorlage_schreiben(const QString& pfad) {
    basis::Arbeitsmappe mappe;
    vorlage_aufbauen(mappe);
    return mappe.speichern(pfad);
}

QString vorlage_pfad(const QString& gewaehlt) {
    // The empty answer has to be let through first, or a cancelled dialog would turn into a file
    // named just ".xlsx".
    if (gewaehlt.isEmpty() || gewaehlt.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) return gewaehlt;
    return gewaehlt + QStringLiteral(".xlsx");
}

}  // namespace importieren
