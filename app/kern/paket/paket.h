#pragma once
// Article packages: one JSON object in one file that carries chosen own articles with their
// retailer sources (and, by choice, prices, history, templates and settings) to another
// installation or into the user's own safety copy.

#include "basis/fehler.h"
#include "basis/json.h"

#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <string_view>

namespace paket {

inline const QString PAKET_ART = QStringLiteral("kelvaro-artikelpaket");
// Kind markers of packages from earlier versions of the program; still read.
inline const QStringList PAKET_ART_FRUEHER = {QStringLiteral("halvexa-artikelpaket")};
inline constexpr long long PAKET_FASSUNG = 1;
inline const QString DATEIENDUNG = QStringLiteral("kvpaket");
inline const QStringList FRUEHERE_DATEIENDUNGEN = {QStringLiteral("hvpaket")};

// Checks a parsed package: an object with a known kind marker, a format version this program
// reads, and an article array. Throws basis::Eingabefehler with the message for the user.
void paket_pruefen(const basis::Json& daten);

// The package format version of `daten` as the reader counts it: 0 when missing, a number cut
// toward zero, text holding a whole number. Throws basis::Eingabefehler for anything else.
long long paket_fassung(const basis::Json& daten);

// The reader's messages, one wording for every reader of package files: a file that is no
// JSON (with the 1-based line of the fault and the parser's short description), and a file
// that cannot be opened or read at all.
basis::Eingabefehler paket_syntaxfehler(size_t zeile, const QString& beschreibung);
basis::Laufzeitfehler paket_oeffnen_fehler(const QString& pfad, const QString& grund);
basis::Laufzeitfehler paket_lesen_fehler(const QString& pfad, const QString& grund);

// Reads and checks the package at `pfad` (UTF-8, a leading byte order mark skipped, any JSON
// layout). Throws basis::Eingabefehler for a damaged or foreign file, basis::Laufzeitfehler
// when the file cannot be read at all.
basis::Json paket_lesen(const QString& pfad);

// Writes a package record by record, so that a large package never has to stand as one text
// in memory. The bytes are those of json_text(paket, kompakt). The file goes to a temporary
// name beside the target and replaces it only in abschliessen(): a failed or abandoned write
// leaves an earlier copy under the target as it was.
class Paketschreiber {
public:
    explicit Paketschreiber(const QString& pfad);  // throws basis::Laufzeitfehler
    ~Paketschreiber();
    Paketschreiber(const Paketschreiber&) = delete;
    Paketschreiber& operator=(const Paketschreiber&) = delete;

    // The keys before `artikel`, in their order (an object).
    void anfang(const basis::Json& kopf);
    // One article record.
    void artikel(const basis::Json& satz);
    // One article record given as its compact JSON text (json_text(satz, kompakt)).
    void artikel_text(std::string_view text);
    // The keys after `artikel` (an object); then the file replaces the target.
    void abschliessen(const basis::Json& rest);

private:
    void schreiben(std::string_view bytes);
    void schluessel_schreiben(const basis::Json& objekt);

    QString pfad_;
    std::unique_ptr<QSaveFile> datei_;
    std::string puffer_;
    bool erster_artikel_ = true;
    bool abgeschlossen_ = false;
};

// Writes the whole package `daten` (an object holding `artikel`) through Paketschreiber.
// Throws basis::Laufzeitfehler when the file cannot be written; the target is then unchanged.
void paket_schreiben(const QString& pfad, const basis::Json& daten);

}  // namespace paket
