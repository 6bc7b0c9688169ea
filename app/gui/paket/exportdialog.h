#pragma once
// The small modal dialog shown before an article package is written: how many article rows
// go into the file, and what else it carries (shop templates, last prices, the whole price
// history, the settings). One dialog for passing articles on and for a safety copy; the two
// differ in title and in which boxes start ticked.
//
// Writing the chosen package is PaketExportLauf: a pool job with its own read-only
// connection, a progress dialog and a cancel button, so that a safety copy with the whole
// history never freezes the window.

#include "db/zeile.h"
#include "paket/bauen.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressDialog;
class QTimer;

namespace paket {

class PaketExportDialog : public QDialog {
    Q_OBJECT

public:
    // A word-wrapped label carrying `text` and the style role `rolle`.
    using Beschriftung = std::function<QLabel*(const QString& text, const QString& rolle)>;

    // `anzahl`: the articles about to be written (only shown; one article may have several
    // source rows). Without `beschriftung`
    // the dialog makes its labels itself. `sicherung`: the safety copy, with prices, history
    // and settings ticked.
    explicit PaketExportDialog(qint64 anzahl, QWidget* parent = nullptr, Beschriftung beschriftung = {},
                               bool sicherung = false);

    // The choice as the builder takes it, from the four optional boxes.
    Bauoptionen umfang() const;

    QCheckBox* haken_stamm = nullptr;  // always part of a package: ticked, disabled
    QCheckBox* haken_vorlagen = nullptr;
    QCheckBox* haken_preise = nullptr;
    QCheckBox* haken_verlauf = nullptr;
    QCheckBox* haken_einstellungen = nullptr;
};

namespace detail {
// What the pool job and the GUI thread share: the cancel flag, the progress, the outcome.
// `beendet` is emitted by the job once, after its last write to the other members.
class Paketbaubote : public QObject {
    Q_OBJECT

public:
    std::atomic<bool> abbruch = false;
    std::atomic<size_t> fertig = 0;
    bool abgebrochen = false;
    std::exception_ptr fehler;  // null: no error

signals:
    void beendet();
};
}  // namespace detail

// Writes one package file in a pool job while a window-modal progress dialog shows how many
// sources are done and offers "Abbrechen". The job reads over its own read-only connection
// to the database file; a cancel or an error leaves no file (an earlier file under the
// target stays as it was). A failure is shown in a critical message box "Speichern
// fehlgeschlagen". The object deletes itself after `fertig`; destroying it earlier (its
// parent window closes) cancels the job.
class PaketExportLauf : public QObject {
    Q_OBJECT

public:
    enum class Ende { gespeichert, abgebrochen, fehlgeschlagen };
    Q_ENUM(Ende)

    // The builder; the real one unless a test passes its own.
    using Bauen = std::function<size_t(const QString& datenbankpfad, const std::vector<db::Zeile>& artikel_liste,
                                       const QString& absender, const Bauoptionen& optionen, const QString& ziel,
                                       const std::function<void(size_t, size_t)>& fortschritt,
                                       const std::atomic<bool>* abbruch)>;

    PaketExportLauf(QWidget* eltern, QString datenbankpfad, std::vector<db::Zeile> artikel_liste, QString absender,
                    Bauoptionen optionen, QString ziel, Bauen bauen = {});
    ~PaketExportLauf() override;

    // Shows the progress dialog and starts the job. Once only.
    void starten();
    // As the progress dialog's "Abbrechen": the job stops at the next source.
    void abbrechen();

    bool laeuft() const { return laeuft_; }
    QProgressDialog* fortschrittsdialog() const;

signals:
    // Once, on the GUI thread. `text`: for the status line ("{n} Artikel gespeichert unter
    // {ziel}"), the cancel note, or the error's message (already shown in its box).
    void fertig(paket::PaketExportLauf::Ende ende, const QString& text);

private:
    void _fortschritt_zeigen();
    void _beendet();

    QPointer<QWidget> eltern_;
    QString datenbankpfad_;
    std::vector<db::Zeile> zeilen_;  // handed to the job at the start
    size_t gesamt_ = 0;
    qint64 artikel_ = 0;  // the articles among the rows, for the message
    QString absender_;
    Bauoptionen optionen_;
    QString ziel_;
    Bauen bauen_;
    std::shared_ptr<detail::Paketbaubote> bote_;
    QPointer<QProgressDialog> fortschritt_;
    QTimer* takt_ = nullptr;
    bool laeuft_ = false;
    bool gestartet_ = false;
};

}  // namespace paket
