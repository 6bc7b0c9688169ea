#pragma once
// The main window. It owns the program's one long-lived database object, which every
// component receives from it. Construction does not show the window: start-up shows it after
// the terms gate, or never in quiet mode.
//
// One class, one file per concern; later units add their own files (table, detail pane,
// ribbon, runs, ...).

#include "basis/json.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QCloseEvent;
class QComboBox;
class QLayout;

namespace db {
class Datenbank;
class Zeile;
struct Gruppe;
}  // namespace db

class Hauptfenster : public QMainWindow {
    Q_OBJECT
    // Windows the main window opens (the shop window) take their theme from it.
    Q_PROPERTY(bool dunkel READ dunkel)

public:
    // Opens the database at its default path right after storing `still`. Throws
    // basis::Laufzeitfehler with a finished German message when it cannot be opened.
    explicit Hauptfenster(bool still = false, QWidget* parent = nullptr);
    ~Hauptfenster() override;

    // Quiet mode: started unattended (`--auto`); no dialog asks anything.
    bool still() const { return still_; }

    // The quiet scheduled run: marks that the application quits once the run and its
    // follow-up work are done, and starts the run over all articles 500 ms later. Returns at
    // once; does not show the window.
    void stiller_lauf();

    // Starts a price run; `alle` over all articles, `automatisch` as the unattended run, `ids`
    // limits it to these articles, `zugang_erneut_pruefen` checks the retailer access again.
    void abfragen(bool alle = true, bool automatisch = false, std::optional<QList<qint64>> ids = std::nullopt,
                  bool zugang_erneut_pruefen = false);

    // Whether the application is to quit once the current run is done.
    bool beenden_nach_lauf() const { return beenden_nach_lauf_; }

    // Whether the dark theme is active.
    bool dunkel() const { return dunkel_; }

    std::unique_ptr<db::Datenbank> db;

    // --- Class tables (rahmen.cpp), built on first use with the language of that moment and
    // kept for the process.

    // Column captions of the retailer list's table, translated.
    static const QStringList& SHOP_SPALTEN();
    // Header row of the machine-readable CSV export; never translated.
    static const QStringList& MASCHINEN_SPALTEN();

    // --- Static helpers (rahmen.cpp); they need no window.

    // Raises the button's minimum width to its size-hint width when it has a text; never
    // lowers it, so a button keeps the width of its longest caption.
    static void _breite_sichern(QAbstractButton* knopf);
    // Key of an own-article group: its own number through the program-wide number key
    // (trimmed, case-folded); empty when the number is empty.
    static QString _gruppenschluessel(const db::Gruppe& gruppe);
    static QString _gruppenschluessel(const basis::Json& gruppe);
    // The value's text with "," read as the decimal point; nullopt when it is no number.
    static std::optional<double> _sortzahl(const QString& wert);
    static std::optional<double> _sortzahl(const QVariant& wert);
    // Takes out every item: widgets are hidden and deleted later, nested layouts emptied the
    // same way and deleted later.
    static void _layout_leeren(QLayout* layout);
    // "HH:MM" of an ISO 8601 time stamp; empty for an empty or unreadable text.
    static QString _uhrzeit(const QString& zeitpunkt);
    // The sorted (name, selector) pairs of the fields with a non-empty selector.
    using Feldaufbau = std::vector<std::pair<QString, QString>>;
    static Feldaufbau _feldaufbau(const basis::Json& felder);
    static Feldaufbau _feldaufbau(const std::vector<db::Zeile>& felder);
    static Feldaufbau _feldaufbau(const std::optional<std::vector<db::Zeile>>& felder);
    // Makes the entry whose data equals `wert` current, else entry 0.
    static void _auswahl_setzen(QComboBox* feld, const QVariant& wert);
    // "512 Bytes", "1.5 KB", "2048.0 GB": steps of 1024, one decimal above bytes.
    static QString _groesse_lesbar(double bytes_zahl);

    // Wait cursor for the lifetime of the object; restored also when the block throws.
    class _sanduhr {
    public:
        _sanduhr();
        ~_sanduhr();
        _sanduhr(const _sanduhr&) = delete;
        _sanduhr& operator=(const _sanduhr&) = delete;
    };

    // Start-up help step; nothing to do.
    void _hilfe_beim_start();

public slots:
    // Serve signals with any arguments; the arguments are not used.
    void _reihenfolge_geaendert();
    void _staffelvergleich_hoehe_aktualisieren();
    void _detailfeldtabelle_hoehe_aktualisieren();

signals:
    // A price run and its follow-up work have ended.
    void lauf_beendet();
    // The window asks the application to quit with `code` (after a quiet run).
    void beenden_angefordert(int code);

protected:
    void closeEvent(QCloseEvent* ereignis) override;

private:
    void nach_lauf();

    bool dunkel_ = false;

    bool still_ = false;
    bool beenden_nach_lauf_ = false;
};
