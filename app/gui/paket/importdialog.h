#pragma once
// The package import window: where a read package comes from, the merge options and the
// target profile, a preview of what the import does with every article, and the import.
// The preview judges each article by the import's own rule (paket::zuordnen), so what it
// promises is what the import then does.

#include "paket/einspielen.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QProgressDialog;
class QPushButton;
class QTableWidget;

namespace db {
class Datenbank;
}

namespace paket {

// The preview's six column titles, translated.
QStringList VORSCHAU_SPALTEN();

// Makes a label from a text and a style role; the main window passes its shared one.
using Beschriftung = std::function<QLabel*(const QString& text, const QString& rolle)>;

// The header line: file, creation time, sender and the numbers of articles and shop
// templates. Missing keys give "unbekannt", "ohne Angabe" and 0.
QString kopfzeile_text(const basis::Json& daten, const QString& pfad);

// The status text of one preview row.
QString status_text(Urteil urteil);
// Whether the row is one the import passes over (drawn gray).
bool uebersprungen(Urteil urteil);

// The one-line result for the main window's status line.
QString ergebnis_zeile(const Bericht& bericht);

// The import as the dialog calls it; paket_einspielen unless a caller puts another in.
using Einspielen = std::function<Bericht(db::Datenbank&, const Paketinhalt&, const Einspieloptionen&,
                                         const std::function<void(size_t, size_t)>&)>;
// Reading a package file as the reader job calls it; paket_einlesen unless a caller puts
// another in. Runs on a pool thread.
using Einlesen = std::function<Paketinhalt(const QString& pfad, const std::function<void(qint64, qint64)>& fortschritt,
                                           const std::atomic<bool>* abbruch)>;

class PaketImportDialog : public QDialog {
    Q_OBJECT

public:
    // `paket` must outlive the dialog; the dialog only reads it.
    PaketImportDialog(db::Datenbank& datenbank, const Paketinhalt& paket, const QString& pfad,
                      QWidget* parent = nullptr, Beschriftung beschriftung = {});
    ~PaketImportDialog() override;

    db::Datenbank& db;
    const Paketinhalt& paket;

    // After a completed import: articles created plus updated, and the result line.
    int uebernommen = 0;
    QString ergebnis_text;

    QLabel* kopfzeile = nullptr;
    QCheckBox* opt_aktualisieren = nullptr;
    QCheckBox* opt_vorlagen = nullptr;
    QCheckBox* opt_preise = nullptr;
    QCheckBox* opt_einstellungen = nullptr;
    // Under the settings box while the package holds settings: which ones stay as they are.
    QLabel* einstellungen_hinweis = nullptr;
    QComboBox* profilwahl = nullptr;
    QTableWidget* tabelle = nullptr;
    QFrame* statusfeld = nullptr;
    QLabel* status = nullptr;
    QProgressBar* fortschritt = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_abbrechen = nullptr;

    // The import `uebernehmen` runs; paket_einspielen from construction.
    Einspielen einspielen;

    // The import's options as the boxes and the profile choice stand now.
    Einspieloptionen optionen() const;

    // Table, summary and OK button afresh from the package, the store and the options.
    void vorschau_aufbauen();
    // Runs the import; on success sets the result, names created profiles and accepts. An
    // error leaves the dialog open with its options and reaches the caller (the slot guard).
    void uebernehmen();

signals:
    // While the import runs, each time the shown progress moves.
    void fortschritt_gezeigt(int erledigt, int gesamt);

private:
    void knopf_pruefen();
    void fortschritt_zeigen(size_t erledigt, size_t gesamt);
    void bedienbar(bool an);

    int neu_ = 0;
    int ueberschreiben_ = 0;
    int fehlerhaft_ = 0;  // records the import would stop at
    int gezeigt_ = -1;  // last progress step shown, so a large package repaints seldom
    bool laeuft_ = false;
    // Whether the package holds anything for these boxes; a box without is off and disabled.
    bool vorlagen_frei_ = false;
    bool preise_frei_ = false;
    bool einstellungen_frei_ = false;
};

// Reads a package file in a pool job behind a progress window with a cancel button, so the
// main window stays responsive while a large package is checked. Starts at construction.
// When it ends it emits exactly one of gelesen, fehlgeschlagen (after showing the reason in
// a message box) and abgebrochen. Destroying it cancels a running read; its job then ends on
// its own without reporting.
class Paketlesen : public QObject {
    Q_OBJECT

public:
    Paketlesen(const QString& pfad, QWidget* fenster, Einlesen einlesen = {});
    ~Paketlesen() override;

    // Reads `pfad` and hands the package to `weiter` on the GUI thread; failures are shown,
    // a cancel ends quietly. The reader deletes itself when done.
    static Paketlesen* starten(const QString& pfad, QWidget* fenster, std::function<void(Paketinhalt)> weiter,
                               Einlesen einlesen = {});

    const QString& pfad() const { return pfad_; }
    bool laeuft() const;
    QProgressDialog* fortschritt() const;
    // After gelesen: the package, to be taken once.
    Paketinhalt inhalt_nehmen();
    // Asks the job to stop; it ends with abgebrochen.
    void abbrechen();

signals:
    void gelesen();
    void fehlgeschlagen(const QString& meldung);
    void abgebrochen();

private:
    class Bote;
    void fertig();
    void fortschritt_setzen(qint64 gelesen, qint64 gesamt);

    QString pfad_;
    QWidget* fenster_ = nullptr;
    std::shared_ptr<Bote> bote_;
    QPointer<QProgressDialog> fortschritt_;
    std::optional<Paketinhalt> inhalt_;
};

}  // namespace paket
