#pragma once
// The one workbook layer every Excel writer of the program uses. A workbook is collected in
// memory and written out in one go as Office Open XML, packed with QuaZip (libxlsxwriter's
// own zip functions carry the same names as QuaZip's, and in one process the first library
// loaded serves both, which crashes the other):
// - texts are always string cells, so no text a user or a page typed is ever stored or
//   evaluated as a formula, whatever it begins with; a text is cut at Excel's 32,767
//   characters per cell;
// - every part holds only characters XML 1.0 allows: in texts, control characters, U+FFFE,
//   U+FFFF and half surrogate pairs take the format's escape "_xHHHH_"; link targets carry
//   them percent-encoded;
// - a cell's look is one `Zellformat` value; each distinct combination becomes one format of
//   the file, made once however many cells share it;
// - the file is written under a temporary name and renamed over the target at the end, so a
//   failed write never leaves half a workbook under the target's name;
// - a cell may carry an external hyperlink (http and https only, within Excel's limits);
// - a column may carry a default format (what the user types there later takes it), and a
//   range may offer a drop-down list or accept decimals between two bounds (data validation).
//
//   basis::Arbeitsmappe mappe;
//   basis::Arbeitsblatt& blatt = mappe.blatt(QStringLiteral("Kelvaro"));
//   blatt.text(0, 0, QStringLiteral("Preis"), kopf);
//   blatt.zahl(1, 0, 12.5, geld);
//   if (auto fehler = mappe.speichern(pfad)) ...;   // the operating system's text

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace basis {

struct Blattzugriff;

// Excel's limit of characters in one cell.
inline constexpr int ZELLE_HOECHSTENS = 32767;
// Excel's limits of hyperlinks: per sheet, and characters of one address.
inline constexpr int VERWEISE_JE_BLATT = 65530;
inline constexpr int VERWEIS_HOECHSTENS = 2079;

struct Zellformat {
    enum class Waagrecht { keine, links, rechts };
    // Colours as six hexadecimal digits ("1F6FEB"); empty: none set.
    QString schriftfarbe;
    bool fett = false;
    bool kursiv = false;
    bool unterstrichen = false;  // single underline
    double groesse = 0;  // points; 0: the workbook's default
    QString fuellung;    // solid fill in this colour
    Waagrecht waagrecht = Waagrecht::keine;
    bool senkrecht_mitte = false;
    bool senkrecht_oben = false;  // ignored when senkrecht_mitte is set
    bool umbruch = false;     // wrap text
    QString zahlformat;       // number format code; empty: general
    QString rand_unten;       // thin bottom border in this colour

    bool operator==(const Zellformat&) const = default;
    bool operator<(const Zellformat& b) const;
};

// A data validation over one range. It allows blank cells and sets no input message and no
// error alert: a list is offered as an in-cell drop-down, other entries are not rejected.
struct Gueltigkeit {
    enum class Art { liste, dezimal_zwischen };
    Art art = Art::liste;
    int erste_zeile = 0, erste_spalte = 0, letzte_zeile = 0, letzte_spalte = 0;
    QStringList werte;        // liste
    double von = 0, bis = 0;  // dezimal_zwischen
};

// Excel's limit of characters of a list written inline (the values and their commas).
inline constexpr int LISTE_HOECHSTENS = 255;

// A text as it fits one cell: at most ZELLE_HOECHSTENS characters, never ending in half a
// surrogate pair.
QString zellentext(const QString& text);

class Arbeitsblatt {
public:
    // Rows and columns count from 0. A later write to the same cell replaces the earlier.
    void text(int zeile, int spalte, const QString& wert, const Zellformat& format = {});
    // A number that is not finite is written as an empty cell with the format.
    void zahl(int zeile, int spalte, double wert, const Zellformat& format = {});
    // An empty cell that still carries its format.
    void leer(int zeile, int spalte, const Zellformat& format);
    void zeilenhoehe(int zeile, double punkte);
    void spaltenbreite(int spalte, double breite);
    // Rows above `zeile` and columns left of `spalte` stay in view ("D2" is 1, 3).
    void fixieren(int zeile, int spalte);
    void filter(int erste_zeile, int erste_spalte, int letzte_zeile, int letzte_spalte);
    // An external hyperlink on the cell (its value and look are written as usual). Only an
    // http or https address (scheme in any case) of at most VERWEIS_HOECHSTENS characters as
    // stored becomes a link, and at most VERWEISE_JE_BLATT cells of a sheet get one; false, with
    // nothing set, for any other. Characters a link target cannot hold as they are (blanks,
    // control characters, quotes, brackets, a "%" that starts no escape) are stored
    // percent-encoded, as Excel itself does, and so do U+FFFE and U+FFFF (their UTF-8 bytes)
    // and half a surrogate pair (as U+FFFD). A later link on the same cell replaces the earlier.
    bool verweis(int zeile, int spalte, const QString& adresse);

    // The default format of a whole column (cells written into it keep their own).
    void spaltenformat(int spalte, const Zellformat& format);
    void gitternetz_zeigen(bool an) { gitternetz_ = an; }
    // A drop-down list of `werte` on the range. The values stand inline in the validation, so
    // none may hold a comma or a double quotation mark, and together they fit
    // LISTE_HOECHSTENS; false, with nothing added, for any other list or an empty one.
    bool liste(int erste_zeile, int erste_spalte, int letzte_zeile, int letzte_spalte, const QStringList& werte);
    // Decimals from `von` to `bis` (both included) on the range; false for bounds that are not
    // finite or not in order.
    bool dezimal_zwischen(int erste_zeile, int erste_spalte, int letzte_zeile, int letzte_spalte, double von,
                          double bis);
    // In the order they were added, which is the order of the file.
    const std::vector<Gueltigkeit>& gueltigkeiten() const { return gueltigkeiten_; }

    const QString& titel() const { return titel_; }
    // The highest row and column written (-1 while nothing is).
    int letzte_zeile() const { return letzte_zeile_; }
    int letzte_spalte() const { return letzte_spalte_; }

private:
    friend class Arbeitsmappe;
    friend struct Blattzugriff;
    enum class Art : unsigned char { text, zahl, leer };
    struct Zelle {
        int zeile;
        int spalte;
        Art art;
        int format;  // index into the workbook's formats, -1: none
        double zahl;
        QString text;
    };
    Arbeitsblatt(QString titel, std::map<Zellformat, int>* formate) : titel_(std::move(titel)), formate_(formate) {}
    int format_nummer(const Zellformat& format);
    void merken(int zeile, int spalte);

    QString titel_;
    std::map<Zellformat, int>* formate_;
    std::vector<Zelle> zellen_;
    std::map<int, double> zeilenhoehen_;
    std::map<int, double> spaltenbreiten_;
    std::map<int, int> spaltenformate_;  // column -> format index
    std::vector<Gueltigkeit> gueltigkeiten_;
    bool gitternetz_ = true;
    std::optional<std::pair<int, int>> fixiert_;
    std::optional<std::array<int, 4>> filter_;
    std::map<std::pair<int, int>, QString> verweise_;  // (row, column) -> stored target
    int letzte_zeile_ = -1;
    int letzte_spalte_ = -1;
};

class Arbeitsmappe {
public:
    Arbeitsmappe() = default;
    Arbeitsmappe(const Arbeitsmappe&) = delete;
    Arbeitsmappe& operator=(const Arbeitsmappe&) = delete;

    // Appends a sheet; titles are cut to Excel's 31 characters (30 where the 31st would be
    // half a surrogate pair).
    Arbeitsblatt& blatt(const QString& titel);
    const std::deque<Arbeitsblatt>& blaetter() const { return blaetter_; }

    // The workbook's bytes; nullopt with `fehler` set when the library refused.
    std::optional<QByteArray> bytes(QString* fehler = nullptr) const;
    // Writes the workbook to `pfad` through a temporary name beside it. The operating
    // system's (or the library's) error text when it failed, the target then unchanged.
    std::optional<QString> speichern(const QString& pfad) const;

private:
    std::deque<Arbeitsblatt> blaetter_;
    std::map<Zellformat, int> formate_;
};

}  // namespace basis
