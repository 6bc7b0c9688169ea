#pragma once
// The retailer check matrix: a modal dialog with one row per retailer of the retailer page,
// the page's set-up state on the left and the user's own record of a real shop
// test on the right (status, time of the last status change, note), saved into the settings
// and exported as a CSV file for a spreadsheet. The component opens it from the ribbon, at
// most one at a time.

#include "basis/json.h"
#include "pruefmatrix/praxistests.h"

#include <QDialog>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QPushButton;
class QTableWidget;
class QWidget;

namespace db {
class Datenbank;
}
namespace rueckfrage {
class Dienst;
}

namespace pruefmatrix {

// The dialog's column of the status choice and of the note.
inline constexpr int SPALTE_STATUS = 7;
inline constexpr int SPALTE_NOTIZ = 9;

class PruefmatrixDialog : public QDialog {
    Q_OBJECT

public:
    // `haendler`: the rows in page order; `staende`: the stored records by retailer key;
    // `meldung`: the main window's status line; `fragen`: the prompt service (null: the active one).
    PruefmatrixDialog(db::Datenbank& datenbank, const std::vector<Haendlerzeile>& haendler,
                      const QMap<QString, basis::Json>& staende, std::function<void(const QString&)> meldung,
                      rueckfrage::Dienst* fragen, QWidget* eltern);

    QTableWidget* tabelle() const { return tabelle_; }
    // The ten translated header labels, as the CSV file's first record.
    const QStringList& kopf() const { return kopf_; }
    // The status choice of a row, null outside the table.
    QComboBox* status_feld(int zeile) const;

    // The records to store, one per row in row order; stores nothing.
    basis::Json daten_aus_tabelle() const;
    // Stores the records, reports in the status line and closes as accepted.
    void speichern_und_schliessen();
    // Asks for a target file and writes the table as shown; the dialog stays open.
    void exportieren();

    // Sets the box's property `zustand` to its current key and re-polishes it.
    static void status_stil(QComboBox* feld);

private:
    struct Matrixeintrag {
        QString shop;
        int zeile = 0;
        QComboBox* feld = nullptr;
        QString status_beim_oeffnen;
        QString zeit_beim_oeffnen;
    };

    rueckfrage::Dienst& fragen() const;

    db::Datenbank& db_;
    std::function<void(const QString&)> meldung_;
    rueckfrage::Dienst* fragen_ = nullptr;
    QTableWidget* tabelle_ = nullptr;
    QStringList kopf_;
    // The row map, in row order.
    std::vector<Matrixeintrag> zeilen_;
};

// The retailer rows of the retailer page's table in row order, entry rows left out: the key
// and the texts of the page columns 2 to 7, an empty text for a cell without an item.
std::vector<Haendlerzeile> zeilen_aus_seite(const QTableWidget& seite);

class Pruefmatrix : public QObject {
    Q_OBJECT

public:
    // What the matrix needs of the window. Unset functions take the defaults named.
    struct Anbindung {
        // Parent of the dialog and the boxes.
        QWidget* eltern = nullptr;
        // The window's status line.
        std::function<void(const QString&)> meldung;
        // The prompt service; null: the active one.
        rueckfrage::Dienst* fragen = nullptr;
        // Reloads the retailer page; false when it could not be filled. The matrix starts
        // from the page as that reload leaves it.
        std::function<bool()> shopliste_laden;
        // The retailer page's table.
        std::function<QTableWidget*()> shoptabelle;
        // Runs the dialog modally and gives its result; unset: exec.
        std::function<int(QDialog&)> modal_ausfuehren;
    };

    Pruefmatrix(db::Datenbank& datenbank, Anbindung anbindung, QObject* eltern = nullptr);

    // Opens the matrix modally and returns when it has closed; returns at once while one is
    // open. When the retailer page cannot be filled it opens nothing and says so: an empty
    // matrix saved then would drop every stored record.
    void haendler_pruefmatrix();
    bool offen() const { return _pruefmatrix_offen; }

private:
    db::Datenbank& db_;
    Anbindung a_;
    bool _pruefmatrix_offen = false;
};

}  // namespace pruefmatrix
