/*
 * Writes the export table as CSV and as a workbook, a narrower CSV for programs and a list as
 * displayed, and makes the change report and the automatic export. The overloads of the CSV and
 * workbook writers form chains: one reads the store, the next builds the table, the last writes
 * it, so a caller with several files can enter further down and share the work. The writers return
 * nothing on success and the error text otherwise. Numbers take a different form per target:
 * German text in the full CSV, a decimal point in the one for programs, real number cells in the
 * workbook.
 */
#include "exporte/schreiber.h"

#include "basis/anzeige.h"
#include "basis/csv.h"
#include "basis/programm.h"
#include "basis/schreibfehler.h"
#include "basis/uhr.h"
#include "basis/zahlen.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

namespace exporte {

using basis::Zellformat;
using db::Wert;
using db::Zeile;

namespace {

// Characters as a reader counts them (code points, not UTF-16 units).
qsizetype zeichen(const QString& text) {
    qsizetype n = text.size();
    // A character outside the basic plane takes two units, and taking off its low surrogate leaves
    // one: "a" plus an emoji has size 3 and counts 2.
    for (const QChar c : text)
        if (c.isLowSurrogate()) --n;
    return n;
}

const QString GELD = QStringLiteral("#,##0.00");

}  // namespace

// Just the first character of the setting is used; an empty setting falls back to the semicolon,
// as a missing one does.
QChar csv_trenner(db::Datenbank& datenbank) {
    const QString wert = datenbank.einstellung(QStringLiteral("csv_trenner"), QStringLiteral(";"));
    return wert.isEmpty() ? QChar(u';') : wert.front();
}

// `endung` comes without its dot. The time has no colon, which Windows does not allow in file
// names: 7:08 on 5 March 2024 gives "_2024-03-05_0708" after the program name.
QString standard_dateiname(const QString& endung, const QDateTime& zeit) {
    return basis::PROGRAMM.toLower() + u'_' + zeit.toString(QStringLiteral("yyyy-MM-dd_HHmm")) + u'.' + endung;
}

// Number text for programs: decimal point, at most four decimals, no trailing zeros, so 12.5 goes
// from "12.5000" to "12.5". NULL, an empty text and a text that is no number give an empty string.
QString zahl(const Wert& wert) {
    std::optional<double> x;
    if (db::ist_zahl(wert) || db::ist_ganz(wert)) {
        x = db::als_zahl(wert);
    } else if (db::ist_text(wert)) {
        const QString& text = std::get<QString>(wert);
        if (text.isEmpty()) return {};
        x = basis::float_lesen(text);
    }
    if (!x) return {};
    // Taken out before the sign handling below, which would turn a NaN with its sign bit set into
    // "-nan".
    if (std::isnan(*x)) return QStringLiteral("nan");
    if (std::isinf(*x)) return *x < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    QString text = QString::number(*x, 'f', 4);
    // A value that rounds to zero from below keeps its sign, as fixed-point printing does.
    if (std::signbit(*x) && !text.startsWith(u'-')) text.prepend(u'-');
    while (text.endsWith(u'0')) text.chop(1);
    // Must follow the removal of zeros: 100 goes from "100.0000" to "100." to "100". The point
    // stops the zeros before it from being cut as well.
    if (text.endsWith(u'.')) text.chop(1);
    return text;
}

// Just doubles get the German number format; integers such as tier quantities go out as plain text
// without decimals.
QString csv_zelle(const Zelle& wert) {
    if (db::ist_zahl(wert)) return preise::format_de(std::get<double>(wert));
    return db::als_text(wert);
}

// --- full data CSV -----------------------------------------------------------------------

std::optional<QString> csv_schreiben(db::Datenbank& datenbank, const QString& ziel, bool nur_geaendert) {
    return csv_schreiben(datenbank, grundlage_lesen(datenbank), ziel, nur_geaendert);
}

std::optional<QString> csv_schreiben(db::Datenbank& datenbank, const Grundlage& grundlage, const QString& ziel,
                                     bool nur_geaendert) {
    return csv_schreiben(datenbank, exportdaten(datenbank, grundlage), ziel, nur_geaendert);
}

// `nur_geaendert` leaves out rows without a change mark but keeps the header, so with no changed
// row the file consists of the header alone.
std::optional<QString> csv_schreiben(db::Datenbank& datenbank, const Exportdaten& daten, const QString& ziel,
                                     bool nur_geaendert) {
    basis::CsvOptionen optionen;
    optionen.trenner = csv_trenner(datenbank);
    QList<QStringList> zeilen;
    zeilen.reserve(qsizetype(daten.zeilen.size()) + 1);
    zeilen.append(daten.kopf);
    for (std::size_t i = 0; i < daten.zeilen.size(); ++i) {
        // A row without an entry in geaendert_zeilen counts as unchanged instead of being read
        // past the end.
        if (nur_geaendert && !(i < daten.geaendert_zeilen.size() && daten.geaendert_zeilen[i])) continue;
        QStringList felder;
        felder.reserve(qsizetype(daten.zeilen[i].size()));
        for (const Zelle& z : daten.zeilen[i]) felder.append(csv_zelle(z));
        zeilen.append(std::move(felder));
    }
    return basis::csv_schreiben(ziel, zeilen, optionen);
}

// --- machine-readable CSV ----------------------------------------------------------------

std::optional<QString> maschinen_csv_schreiben(db::Datenbank& datenbank, const QString& ziel) {
    // Only the columns the file shows; the group overview reads its own beside it.
    Grundlage g;
    // Each column the writer below reads must be named here. Spalte reports a missing one by no
    // error: the cells would just come out with their default.
    g.artikel = datenbank.alle_artikel(
        u"id, eigene_nummer, bezeichnung, bereich, url, browserprofil, letzter_preis, letzte_waehrung, "
        u"vorheriger_preis, eigener_preis, faktor, letzter_status, letzte_pruefung, letzte_aktion, letzte_staffel");
    // Called without arguments, because g.artikel holds a part of the columns and g.felder was not
    // read.
    if (!g.artikel.empty()) g.gruppen = datenbank.gruppen_uebersicht();
    return maschinen_csv_schreiben(datenbank, g, ziel);
}

// Columns are found by name, so both the narrow read above and the full one of grundlage_lesen
// will do. The database is not needed here and its parameter stays unnamed.
std::optional<QString> maschinen_csv_schreiben(db::Datenbank&, const Grundlage& grundlage, const QString& ziel) {
    std::unordered_map<QString, const db::Gruppe*> gruppen;
    for (const db::Gruppe& g : grundlage.gruppen) gruppen[db::nummer_schluessel(g.eigene_nummer)] = &g;
    auto text = [](const Wert& w) { return db::ist_null(w) ? QString() : db::als_text(w); };
    // Goes by the numeric value alone: NULL or a text that gives no number counts as false.
    auto wahr = [](const Wert& w) { return db::als_zahl(w).value_or(0.0) != 0.0; };
    const std::vector<Zeile>& artikel = grundlage.artikel;
    // The positions come from the first row and hold for all of them, so the rows must stem from
    // one query. Without articles there are no positions, and the loop does not run.
    const Spalte nummer_s(artikel, u"eigene_nummer"), bezeichnung(artikel, u"bezeichnung"), bereich(artikel, u"bereich"),
        url_s(artikel, u"url"), preis(artikel, u"letzter_preis"), waehrung_s(artikel, u"letzte_waehrung"),
        vorher_s(artikel, u"vorheriger_preis"), eigener(artikel, u"eigener_preis"), faktor_s(artikel, u"faktor"),
        status(artikel, u"letzter_status"), pruefung(artikel, u"letzte_pruefung"), aktion_s(artikel, u"letzte_aktion"),
        staffel(artikel, u"letzte_staffel");
    // A named object, because Spalte returns a reference to the default: a temporary in its place
    // would be gone when faktor_w is read below.
    const Wert EINS(qint64(1));

    QList<QStringList> zeilen;
    zeilen.reserve(qsizetype(artikel.size()) + 1);
    zeilen.append(vokabular::MASCHINEN_SPALTEN());
    for (const Zeile& e : artikel) {
        const Wert& vorher_w = vorher_s(e);
        const Wert& jetzt_w = preis(e);
        const std::optional<double> vorher = db::als_zahl(vorher_w);
        const std::optional<double> jetzt = db::als_zahl(jetzt_w);
        QString differenz, anteil;
        // Unlike in the full table, the change is given whether or not the source is marked
        // changed; it takes both prices and a previous one other than zero. From 20 to 25 gives
        // "5" and "25".
        if (vorher && jetzt && *vorher != 0.0) {
            differenz = zahl(Wert(*jetzt - *vorher));
            anteil = zahl(Wert((*jetzt - *vorher) / *vorher * 100.0));
        }
        const QString nummer = db::als_text(nummer_s(e));
        const auto git = gruppen.find(db::nummer_schluessel(nummer));
        QString abstand;
        if (git != gruppen.end() && git->second->abstand) abstand = zahl(Wert(*git->second->abstand));
        const Wert& faktor_w = faktor_s(e, EINS);
        const std::optional<double> faktor = db::als_zahl(faktor_w);
        QString waehrung = text(waehrung_s(e));
        if (waehrung.isEmpty()) waehrung = QStringLiteral("EUR");
        QString aktion;
        // A source with both marks is reported as "promotion". The words are fixed, as programs
        // read them.
        if (wahr(aktion_s(e)))
            aktion = QStringLiteral("promotion");
        else if (wahr(staffel(e)))
            aktion = QStringLiteral("bulk");
        const QString url = db::als_text(url_s(e));
        // The 17 values must stand in the order of vokabular::MASCHINEN_SPALTEN, which supplies
        // the header. A factor that is missing, zero or not a number is written as "1".
        zeilen.append(QStringList{nummer, text(bezeichnung(e)), text(bereich(e)), db::domain_von(url),
                                  db::Datenbank::profil_von(e), url, zahl(jetzt_w), waehrung, zahl(vorher_w), differenz,
                                  anteil, zahl(eigener(e)), abstand,
                                  faktor && *faktor != 0.0 ? zahl(faktor_w) : QStringLiteral("1"), text(status(e)),
                                  text(pruefung(e)), aktion});
    }
    basis::CsvOptionen optionen;
    // Fixed, whatever the user's separator setting says, so that reading programs meet one format.
    // The numbers from zahl have a decimal point and do not clash with the comma.
    optionen.trenner = u',';
    optionen.bom = false;
    // Meant for programs, but a double click opens it in a spreadsheet: a text from outside
    // that would run as a formula is neutralised as in the full CSV; numbers stay as they are.
    return basis::csv_schreiben(ziel, zeilen, optionen);
}

// --- full data workbook ------------------------------------------------------------------

Zellformat kopf_fuellung_und_schrift() {
    // Colours and font alone; kopfzeile adds the alignment to its own copy, while excel_auswertung
    // receives this plain form.
    Zellformat f;
    f.fuellung = QStringLiteral("1F6FEB");
    f.schriftfarbe = QStringLiteral("FFFFFF");
    f.fett = true;
    f.groesse = 11;
    return f;
}

namespace {

// One data cell as it is; an empty text keeps the cell's look.
void zelle_schreiben(basis::Arbeitsblatt& blatt, int zeile, int spalte, const Zelle& wert, const Zellformat& format) {
    // Integers are passed on as double, the one number type a worksheet cell has. An empty value
    // with the default format writes no cell at all.
    if (db::ist_zahl(wert))
        blatt.zahl(zeile, spalte, std::get<double>(wert), format);
    else if (db::ist_ganz(wert))
        blatt.zahl(zeile, spalte, double(std::get<qint64>(wert)), format);
    else if (db::ist_text(wert) && !std::get<QString>(wert).isEmpty())
        blatt.text(zeile, spalte, std::get<QString>(wert), format);
    else if (format != Zellformat{})
        blatt.leer(zeile, spalte, format);
}

// Characters of a value as the width rule counts them: a float with two decimals and
// thousands commas, anything else as its text; empty text, NULL and integer zero count 0.
qsizetype breite_von(const Zelle& wert) {
    if (db::ist_zahl(wert)) {
        const double x = std::get<double>(wert);
        // Infinity and NaN have no decimal point to count the thousands from, so their text is
        // measured as it is.
        if (!std::isfinite(x)) return zeichen(db::als_text(wert));
        // 1234567.5 gives "1234567.50" with 10 characters; the point at index 7 means (7 - 1) / 3
        // = 2 commas, 12 in all. The sign is counted apart, since left in the text it would shift
        // the index: -123 would seem to have a comma.
        const QString text = QString::number(std::fabs(x), 'f', 2);
        const qsizetype ganz = text.indexOf(u'.');
        return text.size() + (ganz - 1) / 3 + (std::signbit(x) ? 1 : 0);
    }
    if (db::ist_ganz(wert)) {
        const qint64 n = std::get<qint64>(wert);
        return n == 0 ? 0 : QString::number(n).size();
    }
    if (db::ist_null(wert)) return 0;
    return zeichen(db::als_text(wert));
}

// The header takes row 0, so the data of both sheets starts in row 1.
void kopfzeile(basis::Arbeitsblatt& blatt, const QStringList& kopf, const Zellformat& kopf_format) {
    Zellformat f = kopf_format;
    f.senkrecht_mitte = true;
    f.waagrecht = Zellformat::Waagrecht::links;
    for (int i = 0; i < kopf.size(); ++i) blatt.text(0, i, kopf[i], f);
    blatt.zeilenhoehe(0, 24);
}

}  // namespace

void xlsx_fuellen(db::Datenbank& datenbank, const Grundlage& grundlage, basis::Arbeitsmappe& mappe) {
    xlsx_fuellen(grundlage, exportdaten(datenbank, grundlage), mappe);
}

// Fills the sheet with all rows and, if any row is marked changed, a second one with just those.
// `grundlage` is needed for the evaluation at the end alone.
void xlsx_fuellen(const Grundlage& grundlage, const Exportdaten& daten, basis::Arbeitsmappe& mappe) {
    const int spalten = int(daten.kopf.size());
    const Zellformat kopf_format = kopf_fuellung_und_schrift();

    // Column roles: money format (first column of a header in zahl_spalten), the percent format
    // of "Änderung %" on the data sheet.
    std::vector<bool> geld(std::size_t(spalten), false);
    // zahl_spalten can name a field without a column of its own, such as Staffelpreis, which
    // appears as numbered tiers; indexOf then gives -1 and it is passed over.
    for (const QString& name : daten.zahl_spalten) {
        const int i = int(daten.kopf.indexOf(name));
        if (i >= 0) geld[std::size_t(i)] = true;
    }
    const int prozent_spalte = int(daten.kopf.indexOf(QStringLiteral("Änderung %")));

    // Every combination of the data sheet's looks, made once.
    Zellformat rahmen;
    rahmen.rand_unten = QStringLiteral("D5DAE2");
    // Layers the look: the border for all cells, the highlight for changed rows, then number
    // format and right alignment for number columns.
    auto datenformat = [&](int spalte, bool geaendert) {
        Zellformat f = rahmen;
        if (geaendert) {
            f.fuellung = QStringLiteral("FFF3D6");
            f.fett = true;
            f.schriftfarbe = QStringLiteral("8A5A00");
        }
        if (geld[std::size_t(spalte)]) {
            // The value is already a percentage, so the sign is quoted text; a bare one would make
            // Excel multiply by 100. The three parts are for positive, negative and zero: 25 shows
            // as "+25.00 %", -10.5 as "-10.50 %", 0 as a dash.
            f.zahlformat = spalte == prozent_spalte ? QStringLiteral("+0.00\" %\";-0.00\" %\";\"—\"") : GELD;
            f.waagrecht = Zellformat::Waagrecht::rechts;
        }
        return f;
    };
    std::vector<Zellformat> normal, markiert;
    for (int s = 0; s < spalten; ++s) {
        normal.push_back(datenformat(s, false));
        markiert.push_back(datenformat(s, true));
    }

    basis::Arbeitsblatt& blatt = mappe.blatt(basis::PROGRAMM);
    kopfzeile(blatt, daten.kopf, kopf_format);
    std::vector<qsizetype> breite(std::size_t(spalten), 0);
    // The header text sets the starting width of each column, and the cells can just widen it.
    for (int s = 0; s < spalten; ++s) breite[std::size_t(s)] = zeichen(daten.kopf[s]);
    std::vector<std::size_t> geaenderte;
    for (std::size_t n = 0; n < daten.zeilen.size(); ++n) {
        const bool geaendert = n < daten.geaendert_zeilen.size() && daten.geaendert_zeilen[n];
        if (geaendert) geaenderte.push_back(n);
        const std::vector<Zelle>& zeile = daten.zeilen[n];
        const std::vector<Zellformat>& formate = geaendert ? markiert : normal;
        // Bounded by header and row alike, so a row of another length neither reads past its end
        // nor past the formats.
        for (int s = 0; s < spalten && s < int(zeile.size()); ++s) {
            zelle_schreiben(blatt, int(n) + 1, s, zeile[std::size_t(s)], formate[std::size_t(s)]);
            breite[std::size_t(s)] = std::max(breite[std::size_t(s)], breite_von(zeile[std::size_t(s)]));
        }
    }
    std::vector<double> breiten;
    for (int s = 0; s < spalten; ++s) {
        // Three characters of padding, then held between 11 and 48: a longest text of 5 gives 11,
        // one of 20 gives 23, one of 60 gives 48.
        breiten.push_back(double(std::clamp<qsizetype>(breite[std::size_t(s)] + 3, 11, 48)));
        blatt.spaltenbreite(s, breiten.back());
    }
    const int letzte = int(daten.zeilen.size());  // 0-based index of the last row
    blatt.fixieren(1, 3);
    // Header and data rows share the filter range. Without columns its last index would be -1,
    // hence the check.
    if (spalten > 0) blatt.filter(0, 0, letzte, spalten - 1);

    if (!geaenderte.empty()) {
        basis::Arbeitsblatt& blatt2 = mappe.blatt(QStringLiteral("Änderungen"));
        kopfzeile(blatt2, daten.kopf, kopf_format);
        // No highlight here, as every row on this sheet is changed. All number columns take the
        // money format, "Änderung %" included.
        Zellformat geldformat;
        geldformat.zahlformat = GELD;
        int r = 1;
        for (const std::size_t n : geaenderte) {
            const std::vector<Zelle>& zeile = daten.zeilen[n];
            for (int s = 0; s < spalten && s < int(zeile.size()); ++s)
                zelle_schreiben(blatt2, r, s, zeile[std::size_t(s)], geld[std::size_t(s)] ? geldformat : Zellformat{});
            ++r;
        }
        // The widths of the first sheet are used again, so a column is equally wide on both.
        for (int s = 0; s < spalten; ++s) blatt2.spaltenbreite(s, breiten[std::size_t(s)]);
        blatt2.fixieren(1, 3);
        // r already stands one past the last row written.
        if (spalten > 0) blatt2.filter(0, 0, r - 1, spalten - 1);
    }

    // Runs last, so both data sheets are complete before anything in here can throw.
    try {
        excel_auswertung(mappe, grundlage, kopf_format);
    } catch (...) {
        // The evaluation is a summary on top: the data sheets are saved whatever it met.
    }
}

std::optional<QString> xlsx_schreiben(db::Datenbank& datenbank, const QString& ziel) {
    return xlsx_schreiben(datenbank, grundlage_lesen(datenbank), ziel);
}

std::optional<QString> xlsx_schreiben(db::Datenbank& datenbank, const Grundlage& grundlage, const QString& ziel) {
    return xlsx_schreiben(grundlage, exportdaten(datenbank, grundlage), ziel);
}

std::optional<QString> xlsx_schreiben(const Grundlage& grundlage, const Exportdaten& daten, const QString& ziel) {
    basis::Arbeitsmappe mappe;
    xlsx_fuellen(grundlage, daten, mappe);
    return mappe.speichern(ziel);
}

// --- list as shown -----------------------------------------------------------------------

namespace {

// Numbers go through float_text, not through the German format of csv_zelle. A cell must hold
// either a double or a QString, or std::get throws.
QString listentext(const Listenzelle& zelle) {
    if (const auto* x = std::get_if<double>(&zelle)) return basis::float_text(*x);
    return std::get<QString>(zelle);
}

}  // namespace

// The separator comes from the caller, as this function has no database to ask for the setting.
std::optional<QString> liste_csv_schreiben(const Listenstand& liste, QChar trenner, const QString& ziel) {
    QList<QStringList> zeilen;
    zeilen.reserve(qsizetype(liste.zeilen.size()) + 1);
    zeilen.append(liste.kopf);
    for (const auto& zeile : liste.zeilen) {
        QStringList felder;
        felder.reserve(qsizetype(zeile.size()));
        for (const Listenzelle& z : zeile) felder.append(listentext(z));
        zeilen.append(std::move(felder));
    }
    basis::CsvOptionen optionen;
    optionen.trenner = trenner;
    return basis::csv_schreiben(ziel, zeilen, optionen);
}

std::optional<QString> liste_xlsx_schreiben(const Listenstand& liste, const QString& ziel) {
    basis::Arbeitsmappe mappe;
    basis::Arbeitsblatt& blatt = mappe.blatt(basis::PROGRAMM);
    Zellformat kopf;
    kopf.fuellung = QStringLiteral("2B78C4");
    kopf.schriftfarbe = QStringLiteral("FFFFFF");
    kopf.fett = true;
    kopf.groesse = 11;
    kopf.senkrecht_mitte = true;
    kopf.waagrecht = Zellformat::Waagrecht::links;
    Zellformat geld;
    geld.zahlformat = GELD;
    std::vector<qsizetype> breite;
    for (int i = 0; i < liste.kopf.size(); ++i) {
        blatt.text(0, i, liste.kopf[i], kopf);
        breite.push_back(zeichen(liste.kopf[i]));
    }
    blatt.zeilenhoehe(0, 24);
    int r = 1;
    for (const auto& zeile : liste.zeilen) {
        for (std::size_t s = 0; s < zeile.size(); ++s) {
            // Each number gets the money format, whatever its column; an empty text writes no
            // cell.
            if (const auto* x = std::get_if<double>(&zeile[s]))
                blatt.zahl(r, int(s), *x, geld);
            else if (!std::get<QString>(zeile[s]).isEmpty())
                blatt.text(r, int(s), std::get<QString>(zeile[s]));
            // A row longer than the header still has its cells written, but there is no width
            // entry for the surplus columns.
            if (s < breite.size()) breite[s] = std::max(breite[s], zeichen(listentext(zeile[s])));
        }
        ++r;
    }
    // Narrower limits than in the full workbook: two characters of padding, between 8 and 40, so a
    // longest text of 5 gives 8 and one of 50 gives 40.
    for (std::size_t s = 0; s < breite.size(); ++s)
        blatt.spaltenbreite(int(s), double(std::clamp<qsizetype>(breite[s] + 2, 8, 40)));
    blatt.fixieren(1, 0);
    return mappe.speichern(ziel);
}

// --- change lines of a run's end ---------------------------------------------------------

QStringList aenderungsbericht(db::Datenbank& datenbank, int hoechstens) {
    // Each line is held with its sort key, the size of the change in percent without its sign, so
    // that sorting can wait until all lines are known.
    std::vector<std::pair<double, QString>> zeilen;
    for (const Zeile& e : datenbank.alle_artikel()) {
        if (db::als_zahl(wert_oder(e, u"geaendert")).value_or(0.0) == 0.0) continue;
        const std::optional<double> vorher = db::als_zahl(wert_oder(e, u"vorheriger_preis"));
        const std::optional<double> jetzt = db::als_zahl(wert_oder(e, u"letzter_preis"));
        // Without both prices there is no change to show, and the source does not count among the
        // remaining ones either.
        if (!vorher || !jetzt) continue;
        std::optional<double> anteil;
        // With a previous price of zero there is no percentage; the line leaves it out and sorts
        // with key 0, behind the larger changes.
        if (*vorher != 0.0) anteil = (*jetzt - *vorher) / *vorher * 100.0;
        QString name = db::als_text(wert_oder(e, u"bezeichnung"));
        if (name.isEmpty()) name = db::als_text(e[u"eigene_nummer"]);
        QString teil = (*jetzt > *vorher ? QStringLiteral("↑") : QStringLiteral("↓")) + u' ' +
                       db::domain_von(db::als_text(e[u"url"])) + QStringLiteral("  ") + name + QStringLiteral(": ") +
                       preise::betrag_anzeige(*vorher) + QStringLiteral(" → ") + preise::betrag_anzeige(*jetzt);
        if (anteil) teil += QStringLiteral("  (") + vokabular::prozent_de(*anteil, true) + u')';
        zeilen.emplace_back(anteil ? std::fabs(*anteil) : 0.0, teil);
    }
    // Largest change first in either direction: a drop of 30 percent stands before a rise of 10.
    // Lines with equal keys keep the order of the store.
    std::stable_sort(zeilen.begin(), zeilen.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList texte;
    // A negative limit becomes 0 before the cast, which would otherwise make it a huge number.
    // With 12 lines and a limit of 10 the result is 10 lines plus one that names the other 2, so
    // it can be one longer than `hoechstens`.
    const std::size_t n = std::size_t(std::max(0, hoechstens));
    for (std::size_t i = 0; i < zeilen.size() && i < n; ++i) texte.append(zeilen[i].second);
    if (zeilen.size() > n)
        texte.append(
            sprache::t("… und {zahl} weitere", {{u"zahl", basis::ganz_anzeige(qint64(zeilen.size()) - qint64(n))}}));
    return texte;
}

// --- automatic export --------------------------------------------------------------------

QStringList automatischer_export(db::Datenbank& datenbank, const Schreibfehler& schreibfehler) {
    // Runs just for the exact value "1" and with a folder set; otherwise the result is an empty
    // list and no error is reported.
    if (datenbank.einstellung(QStringLiteral("auto_export"), QStringLiteral("0")) != u"1") return {};
    const QString ordner = datenbank.einstellung(QStringLiteral("auto_export_ordner"), QString()).trimmed();
    if (ordner.isEmpty()) return {};
    std::error_code fehlercode;
    // With the error code this overload reports a file system failure instead of throwing, and a
    // folder that already exists is no failure. The UTF-16 path keeps umlauts in the folder name
    // intact.
    std::filesystem::create_directories(std::filesystem::path(ordner.toStdU16String()), fehlercode);
    if (fehlercode) {
        // The callback may be empty, so it is tested before each call. Without the folder no file
        // is tried.
        if (schreibfehler)
            schreibfehler(ordner, basis::schreibgrund(fehlercode.value(), QString::fromStdString(fehlercode.message())));
        return {};
    }
    // Taken once, so the files of one run carry the same time even if writing them passes a
    // minute.
    const QString stempel = basis::jetzt().toString(QStringLiteral("yyyy-MM-dd_HHmm"));
    // "xlsx", "csv" or "beides" choose the dated full files; the fixed-name file and the change
    // file below do not depend on it.
    const QString formate = datenbank.einstellung(QStringLiteral("auto_export_format"), QStringLiteral("beides"));
    const QDir dir(ordner);
    QStringList geschrieben;
    // The file has already been written when this is called, as its result is an argument. A
    // failure is reported and the next file is still tried; the returned list holds just the files
    // that succeeded.
    auto versuchen = [&](const QString& ziel, const std::optional<QString>& fehler) {
        if (fehler) {
            if (schreibfehler) schreibfehler(ziel, *fehler);
        } else {
            geschrieben.append(ziel);
        }
    };
    // The files of one export share one read of the store and one table of its rows, built
    // when the first file that needs it is written.
    std::optional<Grundlage> grundlage;
    std::optional<Exportdaten> daten;
    // Fills both optionals on first use and then returns the same object, so its references stay
    // valid to the end of the function.
    auto tabelle = [&]() -> const Exportdaten& {
        if (!grundlage) grundlage = grundlage_lesen(datenbank);
        if (!daten) daten = exportdaten(datenbank, *grundlage);
        return *daten;
    };
    auto datei = [&](const QString& name) { return QDir::toNativeSeparators(dir.filePath(name)); };
    if (formate == u"beides" || formate == u"xlsx") {
        const QString ziel = datei(QStringLiteral("kelvaro_") + stempel + QStringLiteral(".xlsx"));
        // Must be a statement of its own before the write: it fills grundlage, which the next line
        // dereferences, and the order in which arguments are evaluated is not fixed.
        const Exportdaten& d = tabelle();
        versuchen(ziel, xlsx_schreiben(*grundlage, d, ziel));
    }
    if (formate == u"beides" || formate == u"csv") {
        const QString ziel = datei(QStringLiteral("kelvaro_") + stempel + QStringLiteral(".csv"));
        versuchen(ziel, csv_schreiben(datenbank, tabelle(), ziel));
    }
    // Read by other programs while it is replaced: written beside it and renamed over it.
    const QString fest = datei(QStringLiteral("kelvaro_aktuell.csv"));
    // Uses the full read if a file above has made one; otherwise the other overload makes its
    // narrow read of a few columns.
    versuchen(fest, grundlage ? maschinen_csv_schreiben(datenbank, *grundlage, fest) : maschinen_csv_schreiben(datenbank, fest));
    // Without a change no file appears. If neither dated file was asked for, tabelle() reads the
    // store and builds the table here for the first time.
    if (datenbank.anzahl_geaendert() != 0) {
        const QString ziel = datei(QStringLiteral("aenderungen_") + stempel + QStringLiteral(".csv"));
        versuchen(ziel, csv_schreiben(datenbank, tabelle(), ziel, true));
    }
    return geschrieben;
}

}  // namespace exporte
