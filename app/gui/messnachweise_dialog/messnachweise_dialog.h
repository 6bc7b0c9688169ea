#pragma once
// The viewer of the stored readings of some sources: the list of readings above, the
// evidence of the chosen reading as plain text below, and commands to open its product
// page, copy the evidence and open the price-change receipts of the same sources.
//
//   auto* fenster = new messnachweise_dialog::MessnachweiseDialog(db, ids, hauptfenster);
//   fenster->show();  // non-modal; it deletes itself when closed
//
// The list is read once, while the window is built; a database error leaves the
// constructor. Stored texts (records, addresses, profile names) are outside data: they are
// shown as plain text everywhere, tooltips included.

#include "basis/json.h"
#include "db/wert.h"
#include "db/zeile.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace db {
class Datenbank;
}

namespace messnachweise_dialog {

class MessnachweiseDialog : public QDialog {
    Q_OBJECT

public:
    // `artikel_ids`: ids of `artikel` rows; repeated ids are dropped, the first order kept.
    MessnachweiseDialog(db::Datenbank& datenbank, const QList<qint64>& artikel_ids, QWidget* parent = nullptr);

    // The ids in use (distinct, in the order first given).
    const QList<qint64>& artikelIds() const { return artikel_ids; }
    // The readings shown; entry i belongs to table row i.
    const std::vector<db::Zeile>& eintraegeListe() const { return eintraege; }
    // The receipts viewer opened last from here (null when none is open).
    QDialog* preisdialog() const { return _preisdialog; }
    bool technikGewuenscht() const { return _technik_gewuenscht; }

    // Display of a stored time: "01.05.2024  08:05" for an ISO date or date-time, else the
    // stored text (empty for NULL).
    static QString _zeit(const db::Wert& wert);
    // The evidence record of a stored text: the object, or an empty object for anything
    // else (empty, not JSON, JSON that is no object).
    static basis::Json _json(const db::Wert& text);
    // The reason of the take-over decision in words.
    static QString _entscheidung_text(const basis::Json& code, bool uebernommen);

private:
    // The entry of the table's current row, nullopt when there is none.
    std::optional<db::Zeile> _aktuell() const;

    void _laden();
    void _detail_anzeigen();
    void _technik_verfuegbarkeit_setzen(bool verfuegbar);
    void _technik_geaendert(bool aktiv);
    void _quelle_oeffnen();
    void _kopieren();
    void _preisbelege_oeffnen();

    db::Datenbank& db;
    QList<qint64> artikel_ids;
    std::vector<db::Zeile> eintraege;
    QPointer<QDialog> _preisdialog;
    QTableWidget* tabelle = nullptr;
    QPlainTextEdit* details = nullptr;
    QCheckBox* chk_technik = nullptr;
    bool _technik_gewuenscht = false;
    QPushButton* btn_quelle = nullptr;
    QPushButton* btn_kopieren = nullptr;
    QPushButton* btn_preisbelege = nullptr;
};

}  // namespace messnachweise_dialog
