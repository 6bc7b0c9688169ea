#pragma once
// The vocabulary the main window's parts share: the two column sets of the article table,
// the columns each view hides by default, the grouped view's header texts, the header
// explanations, the selectable browser identities, the status texts of a reading, and the
// percent and digit helpers of table cells.
//
// Every table is built once, on first use (or by vokabular_aufbauen() at start-up), with the
// interface language of that moment, and keeps its texts for the rest of the process: a later
// language switch takes effect at the next program start. Build them only after the language
// has been chosen.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class QFontMetrics;

class QFont;

namespace vokabular {

// A small read-only map that keeps its definition order (header menus and tooltips walk it
// as defined).
class Texttabelle {
public:
    using Eintrag = std::pair<QString, QString>;
    Texttabelle(std::initializer_list<Eintrag> eintraege);

    bool enthaelt(const QString& schluessel) const;
    // The value of `schluessel`, or `standard` when it has none.
    QString wert(const QString& schluessel, const QString& standard = QString()) const;
    qsizetype groesse() const { return eintraege_.size(); }
    const QList<Eintrag>& eintraege() const { return eintraege_; }
    auto begin() const { return eintraege_.cbegin(); }
    auto end() const { return eintraege_.cend(); }

private:
    QList<Eintrag> eintraege_;
};

// Columns of the one-row-per-source view ("einzeln"). SPALTE_HAKEN is the check-box column of
// both views.
inline constexpr int SPALTE_HAKEN = 0;
inline constexpr int SPALTE_NUMMER = 1;
inline constexpr int SPALTE_BEZEICHNUNG = 2;
inline constexpr int SPALTE_PREIS = 3;
inline constexpr int SPALTE_AENDERUNG = 4;
inline constexpr int SPALTE_SHOP = 5;
inline constexpr int SPALTE_PROFIL = 6;
inline constexpr int SPALTE_BEREICH = 7;
inline constexpr int SPALTE_STATUS = 8;
inline constexpr int SPALTE_WAEHRUNG = 9;
inline constexpr int SPALTE_FELDER = 10;
inline constexpr int SPALTE_ZEIT = 11;
inline constexpr int SPALTE_ADRESSE = 12;

// The 16 translated captions of the "einzeln" view (the check-box column's caption is empty).
const QStringList& SPALTEN();
// The 17 translated captions of the one-row-per-own-article view ("gruppe").
const QStringList& GRUPPEN_SPALTEN();

// The same two lists as the German interface writes them, whatever language is chosen: the
// spelling in which stored column layouts name their columns.
const QStringList& SPALTEN_DEUTSCH();
const QStringList& GRUPPEN_SPALTEN_DEUTSCH();

// Position of `name` in GRUPPEN_SPALTEN(), searched from the front. Throws
// basis::Eingabefehler for a caption that is not there.
int _g(const QString& name);

// Columns of the "gruppe" view, found with _g on the translated captions.
int GRUPPE_BEZEICHNUNG();
int GRUPPE_NUMMER();
int GRUPPE_BEREICH();
int GRUPPE_VK();
int GRUPPE_BESTER_PREIS();
int GRUPPE_SPANNE();
int GRUPPE_SHOP();
int GRUPPE_QUELLEN();
int GRUPPE_VERFUEGBAR();
int GRUPPE_INHALT();
int GRUPPE_SHOPNUMMER();
int GRUPPE_HOECHSTER();
int GRUPPE_POSITION();
int GRUPPE_BESTER_NETTO();
int GRUPPE_HOECHSTER_NETTO();

// Hidden columns of a view whose stored column state names none; users take a copy.
const QStringList& LEISE_SPALTEN();
const QStringList& LEISE_GRUPPEN_SPALTEN();

// Defaults of the first layout of the grouped view, to recognise stored states the user
// never changed. Two older captions stay untranslated in every language.
const QStringList& ALTE_GRUPPEN_REIHENFOLGE();
const QStringList& ALTE_LEISE_GRUPPEN_SPALTEN();

// Caption -> header text shown in the "gruppe" view (two-line texts use "\n").
const Texttabelle& GRUPPEN_ANZEIGENAMEN();
// A header text on one line, for a menu or a message: its lines joined by a blank, except
// after a line that ends in a hyphen ("Händler-\nArt.-Nr." -> "Händler-Art.-Nr.").
QString einzeilig(const QString& kopftext);
// Caption -> header tooltip, in both views.
const Texttabelle& SPALTEN_ERKLAERT();

// Browser identity choices: caption (translated) and user-agent string (empty: the built-in
// browser's default).
struct Browserkennung {
    QString beschriftung;
    QString kennung;
};
const QList<Browserkennung>& BROWSERKENNUNGEN();

// Status of a source's last reading ("ok", "neu", "prüfen") -> display text.
const Texttabelle& STATUS_TEXT();

// A stored reading status as every window and file shows it, in the interface language of the
// call: the three states in words, the states a price run stores ("Zeitüberschreitung",
// "Produktseite nicht gefunden (HTTP 404)", "Lokaler Kontoschutz pausiert …: <reason>") and the
// program's marker texts ("auf der Seite nicht gefunden", "Lesefehler: …") translated, any other
// text as it stands. The list, its copied rows and the exports all show states through it.
QString status_gezeigt(const QString& status);

// A stored price basis in the words of the interface: "brutto" and "netto" translated, any
// other value ("auto" reads alike in both languages, a value the program did not write) as it
// stands.
QString preisbasis_gezeigt(const QString& basis);

// The line about a source's price as read, in the tool tips of the detail pane's sources and
// of the group view: "Gelesen: 133,99 EUR (netto)" / "Read: 133.99 EUR (net)", the price
// basis through preisbasis_gezeigt.
QString gelesen_zeile(double preis, const QString& waehrung, const QString& basis);

// A template's name as every window shows it. The names the program gives templates itself
// ("Einzelpreis" and "Staffelpreis", each also with a number after a blank, and
// "Automatisch erkannt" with a number or a ten-digit key) are stored in German and shown in the
// interface language; any other name, typed by a user or brought by a package, as it stands.
QString vorlagenname_gezeigt(const QString& name);
// The name to store for `eingabe`, the text of a name field that was preset with the shown form
// of the program's own proposal `vorschlag`: the proposal as stored when the field was left as
// shown (so it keeps showing in either language), else `eingabe` as the user typed it.
QString vorlagenname_gespeichert(const QString& eingabe, const QString& vorschlag);

// A retailer's name (mostly its domain) cut to `breite` pixels in `masse`, "…" standing for
// what goes. The name keeps what tells it apart from `nachbarn`, the other names shown beside
// it (sorted as QStringList::sort does; the name itself may be among them): as a rule its
// start and the domain's ending ("kochhand….de"); where the start that fits is one another
// name shares ("fachhandel-fuer-…"), a short start and as much of its end as fits
// ("fac…online.de", "fac…pro.de"). Every place that cuts a retailer's name cuts it so; a name
// that fits stays whole.
QString haendler_gekuerzt(const QString& name, const QFontMetrics& masse, int breite,
                          const QStringList& nachbarn = {});
// The names of `namen` as haendler_gekuerzt takes them for `nachbarn`: sorted, each once,
// empty ones left out.
QStringList haendler_nachbarn(QStringList namen);

// Mark, two blanks and display text; an empty status counts as "neu", an unknown one shows
// itself after "!".
QString status_mit_symbol(const QString& status);

// Whether a source was never read: its status is "neu" or empty.
bool status_nie_gelesen(const QString& status);
// Whether the last reading had a problem: the status is none of "ok", "neu" (an empty one
// counts as "neu") and "prüfen". The list's state filter "Nur mit Problemen" and the step bar
// both judge by it, so what the bar counts is what the filter shows.
bool status_mit_problem(const QString& status);

// "12,5 %", "−3,0 %", "+0,0 %": one decimal, rounded half to even on the exact double, minus
// sign U+2212, blank before the percent sign; in English "12.5 %". No value gives "—" alone.
QString prozent_de(std::optional<double> wert, bool mit_vorzeichen = false);
QString prozent_de(double wert, bool mit_vorzeichen = false);

// Switches the font to tabular figures ("tnum") so numbers line up in a column. Qt before 6.7
// has no font features: the font stays as it is.
void _ziffern_gleich_breit(QFont& schrift);

// The status-line message of a command whose unit is not part of this program version yet:
// "„befehl“ ist in dieser Programmversion noch nicht verfügbar." `befehl` is the command as
// the user sees it (its translated button or menu text), never a function name.
QString noch_nicht_gebaut_text(const QString& befehl);

// Builds every table of this file now. Start-up calls it once after choosing the language.
void vokabular_aufbauen();

// Column captions of the retailer list's table, translated; built on first use with the
// language of that moment and kept for the process.
const QStringList& SHOP_SPALTEN();
// Header row of the machine-readable CSV export; never translated.
const QStringList& MASCHINEN_SPALTEN();

}  // namespace vokabular
