#pragma once
// The dialog in which the user keeps the matcher's dictionary of abbreviations and synonyms
// (table `abkuerzung`): a filterable list, a trial field that shows how the matcher reads a
// designation, an edit row that adds or changes one entry, deletion after a question, and
// the refill of the built-in entries. Every successful change is stored and made the
// matcher's active dictionary before its handler returns; closing undoes nothing.
//
//   abkuerzungen::AbkuerzungenDialog dlg(db, eltern, beschriftung, artikel_bezeichnung);
//   dlg.exec();
//   if (dlg.geaendert()) suchbegriffe_neu_bilden();

#include "db/datenbank.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace abkuerzungen {

// Makes a caption or hint from a text and a style role (property "rolle"); the dialog always
// names the role.
using Beschriftung = std::function<QWidget*(const QString& text, const QString& rolle)>;

// The list's column captions (German source texts).
inline constexpr std::array<const char*, 4> SPALTEN{"Kurzform", "wird gelesen als", "Art", "Herkunft"};
// Display names of the stored kinds (German source texts).
inline constexpr std::array<std::pair<const char*, const char*>, 2> ART_NAME{{
    {"abkuerzung", "Abkürzung"},
    {"synonym", "Synonym"},
}};

class AbkuerzungenDialog : public QDialog {
    Q_OBJECT

public:
    // `beschriftung` empty: the shared word-wrapped plain-text labels. `probetext` starts the
    // trial field.
    explicit AbkuerzungenDialog(db::Datenbank& datenbank, QWidget* parent = nullptr,
                                Beschriftung beschriftung = {}, const QString& probetext = {});

    // True once a save, deletion or refill succeeded; never reset.
    bool geaendert() const { return geaendert_; }
    // The entries listed, entry i in table row i.
    const std::vector<db::WoerterbuchEintrag>& eintraege() const { return _eintraege; }

    void tabelle_laden();
    void probe_aktualisieren();
    void eintrag_speichern();
    void eintrag_loeschen();
    void standard_auffuellen();

private:
    void _auswahl_uebernehmen();
    void _woerterbuch_uebernehmen();
    // The entry of the first selected row, nullptr when none is selected.
    const db::WoerterbuchEintrag* _ausgewaehlt() const;

    db::Datenbank& db;
    bool geaendert_ = false;
    std::vector<db::WoerterbuchEintrag> _eintraege;

    QLineEdit* feld_probe = nullptr;
    QLabel* probe_ergebnis = nullptr;
    QLineEdit* feld_kurz = nullptr;
    QLineEdit* feld_lang = nullptr;
    QComboBox* wahl_art = nullptr;
    QPushButton* btn_speichern = nullptr;
    QLineEdit* feld_suche = nullptr;
    QLabel* zaehler = nullptr;
    QTableWidget* tabelle = nullptr;
    QPushButton* btn_loeschen = nullptr;
    QPushButton* btn_standard = nullptr;
    QFrame* statusfeld = nullptr;
    QLabel* status = nullptr;
};

}  // namespace abkuerzungen
