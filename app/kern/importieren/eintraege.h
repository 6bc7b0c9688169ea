#pragma once
// The import's preview entries: what the import would do with every data row of a table,
// decided before anything is written. Functions over a table and the article store (which
// they only read); the dialog shows the entries and hands them to importieren() (lauf.h).
//
//   const auto annahme = importieren::datei_annehmen(importieren::datei_lesen(pfad));
//   if (annahme.ergebnis == importieren::Dateipruefung::spalten_fehlen) ... annahme.gefunden ...
//   auto eintraege = importieren::eintraege_bilden(db, annahme.datei, aktualisieren);

#include "importieren/spalten.h"
#include "importieren/zellen.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Datenbank;
}

namespace importieren {

// Outcome texts, stored and compared in German (translated only for display). The dash is
// U+2013 with one blank on each side. Readers classify by them: see the functions below.
inline const QString STATUS_NEU = QStringLiteral("neu");
inline const QString STATUS_WEITERE_QUELLE = QStringLiteral("neu – weitere Quelle");
inline const QString STATUS_AKTUALISIERT = QStringLiteral("wird aktualisiert");
inline const QString STATUS_UEBERSPRUNGEN = QStringLiteral("übersprungen – ");
inline const QString GRUND_KEINE_NUMMER = QStringLiteral("keine Nummer");
inline const QString GRUND_KEINE_ADRESSE = QStringLiteral("keine Adresse");
// An address with a scheme other than http or https: nothing the program may load.
inline const QString GRUND_KEINE_WEBADRESSE = QStringLiteral("keine Webadresse");
inline const QString GRUND_DOPPELT = QStringLiteral("doppelt in der Datei");
inline const QString GRUND_VORHANDEN = QStringLiteral("Shop bereits hinterlegt");
inline const QString FEHLER_PREISBASIS = QStringLiteral("Preisbasis muss netto, brutto oder automatisch sein.");
inline const QString FEHLER_STAFFEL =
    QStringLiteral("Staffelmenge muss eine ganze Zahl ab 2 sein; Staffelpreis muss positiv sein.");
// Numbers outside what the master-data dialog accepts (db/stammdatengrenzen.h).
inline const QString FEHLER_EIGENER_PREIS = QStringLiteral("Eigener VK muss eine Zahl ab 0 sein.");
inline const QString FEHLER_MWST = QStringLiteral("MwSt.-Satz muss zwischen 0 und 100 % liegen.");
// A cell of a column the import reads holds a number that does not read (UnlesbareZahl).
inline const QString FEHLER_ZAHL = QStringLiteral("Die Zahl in einer Zelle lässt sich nicht lesen.");

// The reason for a date or time in number field `feld` (own price, VAT, a tier's quantity or
// price), naming the column as the reasons above do: "Datum statt Zahl in Spalte Eigener VK."
// A spreadsheet makes a typed "1.5" the 1st of May, whose text would read as 2026.
QString fehler_datum(const QString& feld);
// The reason for a text in number field `feld` that joins amounts by a dash without making a
// clear range (the larger end first, three amounts, a second dash, amounts run together as in
// "10:00-12:00"), naming the column the same way: "Unklare Spanne in Spalte Eigener VK (…)."
QString fehler_spanne(const QString& feld);
// The reason for a text in a price field (own price, a tier's price) whose numbers leave it
// unclear which is the amount ("Nr. 1234 999", "19,99 € 14,99 €"), quoting the cell's text (one
// line, at most 60 characters): "Unklare Angabe in Spalte Eigener VK: „…“ (…)." Empty for any
// other field.
QString fehler_angabe(const QString& feld, const QString& zelltext);
// A stored reason in the interface language, also one that quotes a cell's text.
QString meldung_anzeige(const QString& meldung);

bool ist_uebersprungen(const QString& status);  // begins with "übersprungen"
bool ist_neu(const QString& status);            // begins with "neu"
bool ist_aktualisierung(const QString& status); // exactly "wird aktualisiert"

// One data row of the table with its values read and checked, and its outcome.
struct Importeintrag {
    QString eigene_nummer;                 // trimmed cell text; may be empty
    QString url;                           // trimmed; "https://" put before an address without scheme
    QString bereich;
    QString bezeichnung;
    std::optional<double> eigener_preis;   // nullopt: empty cell or no number in it
    std::optional<QString> vk_preisbasis;  // "netto" or "brutto"; nullopt: not accepted
    std::optional<double> mwst_satz;       // 19.0 for an empty cell or no VAT column
    std::optional<QString> quell_preisbasis;  // "netto", "brutto" or "auto"; nullopt: not accepted
    bool hat_vk_preisbasis = false;        // the value beside it was read from the file
    bool hat_mwst_satz = false;
    bool hat_quell_preisbasis = false;
    bool hat_bereich = false;              // the table has an area column
    QString notiz;
    QString ean;
    QString marke;
    QString hersteller_nr;
    QString inhalt;
    std::optional<bool> wichtig;           // nullopt: no priority column, or a word neither yes nor no
    std::vector<std::pair<int, double>> eigene_staffel;  // the valid tiers 1 to 3, in order
    QStringList import_fehler;             // German messages; empty without errors
    QString status;
    std::optional<qint64> vorhanden_id;    // the source to update, with "wird aktualisiert" only
    // With "wird aktualisiert": the address names another page than the stored one
    // (adresse_wechselt), so the run clears the source's history, receipts and readings.
    bool verlauf_zuruecksetzen = false;
};

// A table that passed the column check, kept for rebuilding the entries.
struct Importdatei {
    std::vector<Zeile> rohzeilen;
    Zuordnung zuordnung;
    // A purchase-price column ("EK", "Einkaufspreis", ...) is there: the dialog says that it is
    // not taken as the own selling price.
    bool einkaufspreis_spalte = false;
};

enum class Dateipruefung {
    angenommen,
    keine_daten,     // no heading and no value below it (an empty file)
    spalten_fehlen,  // no column for the own number or the address
    zu_lang,         // a text cell is longer than its field may hold
};

struct Dateiannahme {
    Dateipruefung ergebnis = Dateipruefung::keine_daten;
    Importdatei datei;  // filled when angenommen
    QString gefunden;   // with spalten_fehlen: the non-empty headings as they stand, joined by ", "
    QString meldung;    // with zu_lang: the translated message naming the row, column and cap
};

// The longest text each field of the article takes from a file, in characters after
// trimming: numbers (own number, EAN, maker's number), names (name, area, brand, content),
// the address and the note. Fields read as numbers or words have none beyond the reader's
// cell cap.
int feldgrenze(const QString& feld);  // 0: none

// The checks after reading a file: data there, both required columns recognised, no text
// of a recognised column beyond its field's cap (the first such cell in file order is named,
// its row counted with the heading as row 1).
Dateiannahme datei_annehmen(Tabelle tabelle);

// The trimmed text of field `feld` in `zeile`; empty when the table has no such column, the
// row is shorter, or the cell is empty.
QString hole(const Zeile& zeile, const Zuordnung& zuordnung, const QString& feld);

// An amount from a cell: a cell stored as a number is that number; a text cell is read with
// the price reader, a minus right before the number or right after its last digit ("5,00-",
// "–5,00 €", "5,00 EUR-"; blanks, currency signs and codes between; the dashes a minus is
// typed as count) or brackets around it ("(5,00 €)", "(EUR 5,00)", as accounting programs
// write a negative amount) making it negative; a dash between blanks with a word beyond it
// parts the amount from that word ("Preis – 12,99 €" is 12,99). A cell whose only amounts are
// two joined by a dash is a range, whatever the dash and with or without blanks and currencies
// on either end ("5–10 €", "12,99 € – 14,99 €", "9,99 - 12,99", "12,99 — 14,99"): its lower
// end, which is the first; equal ends are that amount. A pair so joined beside further amounts
// is no range ("4,99 € (10-19 Stk.)" is 4,99). A price field's text gives its amount only
// where a person reads one (preise::einziger_preis): the number at the currency wins over a
// bare one, joined numbers, counts, labels' numbers and EANs are no amount. nullopt when the
// cell is empty, holds a date or time or a text of a date's shape (ist_datumstext), joins
// amounts by a dash in no clear range (fehler_spanne), is a price whose numbers leave it unclear
// (fehler_angabe), or holds no (finite) number ("—", "k. A."). The master data's bounds are
// the caller's to check.
std::optional<double> betrag(const Zeile& zeile, const Zuordnung& zuordnung, const QString& feld);

// Tier `i` (1 to 3) of a row: (quantity, price) when both are in the master data's ranges
// (a whole number from 2 to 999,999, a price above 0); nullopt otherwise.
std::optional<std::pair<int, double>> _staffel(const Zeile& zeile, const Zuordnung& zuordnung, int i);

// Whether the update `e` moves a source stored with address `gespeichert` to another page:
// the run then clears the source's history, receipts and readings. Addresses are compared
// in their normal form (basis::adressen_gleich): letter case of scheme and host and a
// default port make no other page.
bool adresse_wechselt(const QString& gespeichert, const Importeintrag& e);

// One entry per data row that has an own number or an address, in file order, with its
// outcome against the store (one lookup per row that gets that far).
std::vector<Importeintrag> eintraege_bilden(db::Datenbank& datenbank, const Importdatei& datei, bool aktualisieren);
// The same, asking `weiter(erledigt, gesamt)` after each of the table's rows (those without
// number and address included): false stops the build, which then gives nullopt. For a worker
// on a connection of its own while the window goes on.
std::optional<std::vector<Importeintrag>> eintraege_bilden(db::Datenbank& datenbank, const Importdatei& datei,
                                                           bool aktualisieren,
                                                           const std::function<bool(size_t, size_t)>& weiter);

}  // namespace importieren
