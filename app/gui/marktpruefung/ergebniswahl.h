#pragma once
// The choice at the end of a market check: every find of the run, one candidate per market,
// in a modal table with a search field and a filter, a line of counts and the most frequent
// rejection reason. The dialog only chooses; it writes nothing and changes no run state. The
// check asks for the choice through a factory that tests replace.

#include "basis/json.h"
#include "marktpruefung/lauf.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace marktpruefung {

// What the user chose: a candidate record (the very one of the candidate list), or
// `aktion` "suchen" for a new product address, or neither.
struct Ergebniswahl {
    std::optional<basis::Json> fund;
    QString aktion;
};

class MarktErgebnisDialog : public QDialog {
    Q_OBJECT
public:
    // `kandidaten`: the candidate list of the run (anything but a list shows as none); `lauf`
    // gives the counts, the rejection reasons and the introductory text. Both are read only.
    MarktErgebnisDialog(const basis::Json& kandidaten, const Marktlauf& lauf, QWidget* eltern = nullptr);

    // Shows or hides every row by the search text and the filter mode; never changes the
    // selection or the assign button.
    void filtern();

    const Ergebniswahl& ergebnis() const { return _ergebnis; }

    // Cell texts of one candidate, in column order (market, price, status, source, evidence).
    static QStringList zellen(const basis::Json& fund);
    // The line of counts under the table.
    static QString zusammenfassung(const basis::Json& kandidaten, const Marktlauf& lauf);
    // The warning text with the most frequent reason of `auto_fehler` (ties go to the reason
    // seen first); empty when there is none.
    static QString haeufigster_grund(const QList<Eintrag>& auto_fehler);

    QLabel* einleitung = nullptr;
    QLabel* hinweis = nullptr;
    QLineEdit* suchfeld = nullptr;
    QComboBox* filterwahl = nullptr;
    QTableWidget* tabelle = nullptr;
    QLabel* zusammenfassung_label = nullptr;
    QLabel* warnung = nullptr;  // null without rejections
    QPushButton* btn_suchen = nullptr;
    QPushButton* btn_schliessen = nullptr;
    QPushButton* btn_zuweisen = nullptr;

private:
    void auswahl_aktualisieren();
    void gewaehlt();
    void suche_starten();
    // The candidate of a row; an empty record when its first cell carries none.
    basis::Json kandidat(int zeile) const;

    basis::Json _kandidaten;
    Ergebniswahl _ergebnis;
};

// Asks for the choice among `kandidaten` (never empty) of `lauf`; the real one runs
// MarktErgebnisDialog modally over `eltern`. Tests put in one that answers by itself.
using ErgebniswahlFabrik =
    std::function<Ergebniswahl(QWidget* eltern, const basis::Json& kandidaten, const Marktlauf& lauf)>;
// Installs `fabrik`; an empty one restores the real dialog.
void ergebniswahl_fabrik_setzen(ErgebniswahlFabrik fabrik);
Ergebniswahl ergebniswahl(QWidget* eltern, const basis::Json& kandidaten, const Marktlauf& lauf);

}  // namespace marktpruefung
