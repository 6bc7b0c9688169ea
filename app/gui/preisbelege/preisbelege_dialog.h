#pragma once
// The viewer of the stored price-change receipts of some sources: the receipts newest first
// above, the chosen one's page picture and text excerpt below, and commands to open its
// product page in the browser and its picture file in the picture viewer.
//
//   auto* fenster = new preisbelege::PreisbelegeDialog(db, ids, eltern);
//   fenster->setAttribute(Qt::WA_DeleteOnClose);
//   fenster->show();  // non-modal
//
// The window only reads. A receipt's picture is decoded in the picture helper, off the GUI
// thread; the window answers meanwhile. The list is read once, while the window is built; a
// database error leaves the constructor. Stored texts are outside data and shown as plain text
// only.

#include "db/zeile.h"
#include "theme/farben.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;
class QTableWidget;
class TestPreisbelegeDialog;

namespace db {
class Datenbank;
}

namespace preisbelege {

// One listed receipt: its `preisbeleg` row plus what the list adds to it.
struct Eintrag {
    db::Zeile zeile;   // every column of the receipt row
    QString shop;      // domain_von of the address the receipt's article holds now
    QString bildpfad;  // full path of its existing picture file, else empty
};

class PreisbelegeDialog : public QDialog, public theme::Farbtraeger {
    Q_OBJECT

public:
    // `artikel_ids`: ids of `artikel` rows; repeated ids count once, unknown ones are skipped.
    PreisbelegeDialog(db::Datenbank& datenbank, const QList<qint64>& artikel_ids, QWidget* parent = nullptr);

    // The receipts shown; entry i belongs to table row i.
    const std::vector<Eintrag>& eintraegeListe() const { return eintraege; }
    const theme::Palette& farbpalette() const { return farben; }
    // The unscaled picture on show (null while none is shown).
    const QPixmap& bildOriginal() const { return _bild_original; }

    // A new palette after a theme switch; cells already coloured keep their colours.
    void farben_setzen(const theme::Palette& neue) override;

signals:
    // The chosen receipt's picture was read (shown, or "no picture" when it has none to show).
    void bild_gelesen();

public:
    // Display texts of the list's cells (also used by the tests).
    static QString _zeit(const QString& zeitpunkt);
    static QString _aenderung(double prozent);
    static QString _preis(const db::Zeile& beleg);

protected:
    void resizeEvent(QResizeEvent* ereignis) override;

private:
    friend class ::TestPreisbelegeDialog;

    std::optional<Eintrag> _aktuell() const;
    void _laden(const QList<qint64>& artikel_ids);
    void _detail_anzeigen();
    void _bild_skalieren();
    void _quelle_oeffnen();
    void _bild_oeffnen();

    db::Datenbank& db;
    theme::Palette farben;
    std::vector<Eintrag> eintraege;
    QTableWidget* tabelle = nullptr;
    QLabel* bild = nullptr;
    QPixmap _bild_original;
    QPlainTextEdit* text = nullptr;
    QPushButton* btn_quelle = nullptr;
    QPushButton* btn_bild = nullptr;
};

}  // namespace preisbelege
