#pragma once
// Long work in a pool job while a progress dialog shows how far it is and offers to stop it:
// the data care's copies and checks and the storage clean-up wait through the same piece.
//
//   fenster::Warteanzeige anzeige;
//   anzeige.eltern = fenster; anzeige.titel = ...; anzeige.text = ...; anzeige.name = ...;
//   const fenster::Wartausgang aus = fenster::mit_fortschritt_warten(anzeige,
//       [](const std::atomic<bool>* abbruch, const fenster::Fortschritt& melden) { ... });

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QWidget;

namespace fenster {

// The report of one pool job: its error text, empty on success.
class Jobsignale : public QObject {
    Q_OBJECT
signals:
    void fertig(const QString& fehler);
};

// Starts `arbeit` on the pool; `signale` reports its error text (the message of what it
// threw, "?" where that has none).
void im_pool_starten(std::function<void()> arbeit, std::shared_ptr<Jobsignale> signale);

// The progress dialog `name` over `eltern` with the given modality, a cancel button when
// `abbrechbar`, the job started after `vorlauf_ms` (a timer; the event loop runs on
// meanwhile); with `titel_ganz` wide enough for its title.
struct Warteanzeige {
    QWidget* eltern = nullptr;
    QString titel, text, name;
    Qt::WindowModality modal = Qt::WindowModal;
    bool abbrechbar = true;
    int vorlauf_ms = 0;
    bool titel_ganz = false;
};

struct Wartausgang {
    bool abgebrochen = false;
    QString fehler;  // empty on success
    // The wait ended before the job reported: the program quits. The job may still be at work.
    bool unvollendet = false;
};

// What the job reports of its progress: done of in all (any unit; a busy indicator while
// `gesamt` is 0).
using Fortschritt = std::function<void(qint64 fertig, qint64 gesamt)>;

// Runs `arbeit` in a pool job under the dialog `anzeige`; the cancel button sets the flag the
// work gets. Returns when the job has reported.
Wartausgang mit_fortschritt_warten(const Warteanzeige& anzeige,
                                   std::function<void(const std::atomic<bool>*, const Fortschritt&)> arbeit);

}  // namespace fenster
