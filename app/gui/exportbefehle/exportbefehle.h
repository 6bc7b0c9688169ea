#pragma once
// The main window's exports and run-end reports: the export menu under the export button
// (Ctrl+E), its commands (the list as shown as Excel or CSV, all data as Excel or CSV, the
// machine-readable CSV, and the data-care entries), the one report of a failed write, and
// what a finished price run asks for: the change notice, the automatic export and the start
// of the due mail report, whose job runs on the global thread pool.
//
// The files themselves are written by the kern writers (exporte/schreiber.h); this class asks
// for the target, reads the table as shown and reports. Every prompt goes through the prompt
// service. A command ends with one line in the status line and reloads nothing.

#include "exporte/schreiber.h"
#include "laufsteuerung/laufsteuerung.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QPushButton;
class QTableWidget;
class QWidget;

namespace ablage {
class Ablage;
}
namespace auftraege {
class MailSignale;
}
namespace db {
class Datenbank;
}

namespace exportbefehle {

class Exportbefehle : public QObject {
    Q_OBJECT

public:
    // What the commands ask of the window. Unset functions are skipped (a function with a
    // result then gives the empty one; `vollpaket_erlaubt` unset allows the hand-over).
    struct Anbindung {
        // Parent of the boxes, dialogs and the menu.
        QWidget* fenster = nullptr;
        // Quiet mode: no box; texts go to standard output.
        bool still = false;
        std::function<void(const QString&)> melden;
        // The article table as shown, the caption list of its view and the view's key
        // ("gruppe" for the grouped view).
        std::function<QTableWidget*()> tabelle;
        std::function<QStringList()> aktuelle_spalten;
        std::function<QString()> ansicht;
        std::function<void(const QString&)> reiter_waehlen;
        std::function<QPushButton*()> btn_export;
        // The tray icon, null in quiet mode and without a tray.
        std::function<ablage::Ablage*()> ablage;
        // Whether the window is shown (the change notice waits for a hidden window).
        std::function<bool()> sichtbar;
        // The quiet run's flag, and its quit after `ms` milliseconds.
        std::function<bool()> lauf_fertig_beenden;
        std::function<void(int ms, int code)> still_beenden;
        // Whether the remote configuration allows the full hand-over package.
        std::function<bool()> vollpaket_erlaubt;
        // The data-care commands of the menu: an article package (`sicherung` false: for a
        // colleague), the safety copy, the full hand-over package.
        std::function<void(bool sicherung)> paket_erzeugen;
        std::function<void()> sicherung_erstellen;
        std::function<void()> vollpaket_erzeugen;
        // Builds the due mail job (nullopt: not due); throws with the finished message.
        // Unset: the mail report is not part of this version, which it says as its failure.
        std::function<std::optional<basis::Json>()> versand_vorbereiten;
    };

    Exportbefehle(db::Datenbank& db, Anbindung anbindung, QObject* eltern = nullptr);
    ~Exportbefehle() override;

    // The export menu: built afresh, shown under the export button, its choice started.
    void export_menue();
    // Ctrl+E: the ribbon's page "import" first, so that the button is on screen.
    void _export_schnell();
    // The menu as export_menue shows it (the caller owns it).
    QMenu* _menue_bauen();

    void export_liste_xlsx();
    void export_liste_csv();
    void export_csv();
    void export_xlsx();
    void export_maschinell();

    // The save dialog ("Speichern"), proposing the default name in the home folder; the
    // empty text when cancelled.
    QString _ziel_waehlen(const QString& endung, const QString& filter_text);
    // The one report of a failed write: a box (standard output in quiet mode), then the
    // status line "Export fehlgeschlagen – ziel: fehler".
    void _schreibfehler(const QString& ziel, const QString& fehler);
    // True, after a box, when the article table has no rows.
    bool _ansicht_leer_pruefen();
    // The article table as shown: visible columns in screen order (without the check-mark
    // column), cleaned cells, the price column's note in a last column "Aktionsart"; numbers
    // in money columns when `zahlen`.
    exporte::Listenstand _tabelle_wie_angezeigt(bool zahlen = false);
    QString kopftext(int spalte);

    // --- After a price run (the run control's follow-up hooks).
    void _bericht_melden();
    QStringList automatischer_export();
    // Starts the due mail report's job; a failure to prepare it comes back as its text.
    laufsteuerung::Mailstart _mailbericht_starten();
    void _mailbericht_fertig(bool erfolg, const QString& fehler, int anzahl, const QString& zeitpunkt);
    // Whether a mail job is in flight.
    bool mail_unterwegs() const { return mailauftrag_ != nullptr; }

private:
    void melden(const QString& text);
    void ausgeben(const QString& zeile);

    db::Datenbank& db_;
    Anbindung a_;
    std::shared_ptr<auftraege::MailSignale> mailauftrag_;
};

}  // namespace exportbefehle
