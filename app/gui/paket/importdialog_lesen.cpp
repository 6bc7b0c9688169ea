// Reading a package file for the import window: a pool job behind a progress window.
#include "paket/importdialog.h"

#include "basis/abbruch.h"
#include "basis/bote.h"
#include "basis/fehler.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QPointer>
#include <QProgressDialog>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <new>

using sprache::t;

namespace paket {

// What the job and the window share. Only the GUI thread touches `ziel` and `inhalt`; the job
// reads `abbruch` and fills `inhalt` or `fehler` before it hands the messenger back.
class Paketlesen::Bote {
public:
    QPointer<Paketlesen> ziel;
    std::atomic<bool> abbruch{false};
    std::optional<Paketinhalt> inhalt;
    std::exception_ptr fehler;
};

namespace {

constexpr int STUFEN = 1000;

int stufe(qint64 gelesen, qint64 gesamt) {
    if (gesamt <= 0) return 0;
    return int(std::clamp<qint64>(gelesen, 0, gesamt) * STUFEN / gesamt);
}

}  // namespace

Paketlesen::Paketlesen(const QString& pfad, QWidget* fenster, Einlesen einlesen)
    : QObject(fenster), pfad_(pfad), fenster_(fenster), bote_(std::make_shared<Bote>()) {
    if (!einlesen) einlesen = [](const QString& p, const std::function<void(qint64, qint64)>& f,
                                 const std::atomic<bool>* a) { return paket_einlesen(p, f, a); };
    bote_->ziel = this;

    fortschritt_ = new QProgressDialog(t("Das Artikelpaket wird gelesen und geprüft …"), t("Abbrechen"), 0, STUFEN,
                                       fenster);
    fortschritt_->setWindowTitle(t("Artikelpaket einlesen"));
    fortschritt_->setWindowModality(Qt::WindowModal);
    // A small file is read before the window would appear; a large one shows it soon.
    fortschritt_->setMinimumDuration(400);
    fortschritt_->setAutoClose(false);
    fortschritt_->setAutoReset(false);
    fortschritt_->setValue(0);
    connect(fortschritt_, &QProgressDialog::canceled, this,
            basis::geschuetzt_ohne_argumente("paket_lesen_abbrechen", [this] { abbrechen(); }));

    // Parsing and checking only: the job never touches the database.
    const basis::Bote zurueck = basis::Bote::an(this);
    QThreadPool::globalInstance()->start([bote = bote_, zurueck, pfad, einlesen = std::move(einlesen)]() mutable {
        int gezeigt = -1;
        const auto melden = [&bote, &zurueck, &gezeigt](qint64 gelesen, qint64 gesamt) {
            // One message per step of a thousand: a 2 GB file does not flood the event queue.
            const int jetzt = stufe(gelesen, gesamt);
            if (jetzt == gezeigt) return;
            gezeigt = jetzt;
            zurueck.senden([b = bote, gelesen, gesamt] {
                if (b->ziel) b->ziel->fortschritt_setzen(gelesen, gesamt);
            });
        };
        try {
            bote->inhalt = einlesen(pfad, melden, &bote->abbruch);
        } catch (...) {
            bote->fehler = std::current_exception();
        }
        // The messenger goes back to the GUI thread, which lets go of it there; with the
        // reader gone, here.
        zurueck.senden([b = std::move(bote)] {
            if (b->ziel) b->ziel->fertig();
        });
    });
}

Paketlesen::~Paketlesen() {
    if (bote_) {
        bote_->abbruch = true;
        bote_->ziel = nullptr;
    }
    delete fortschritt_.data();
}

Paketlesen* Paketlesen::starten(const QString& pfad, QWidget* fenster, std::function<void(Paketinhalt)> weiter,
                                Einlesen einlesen) {
    auto* lesen = new Paketlesen(pfad, fenster, std::move(einlesen));
    connect(lesen, &Paketlesen::gelesen, lesen,
            basis::geschuetzt_ohne_argumente("paket_gelesen", [lesen, weiter = std::move(weiter)] {
                lesen->deleteLater();
                if (weiter) weiter(lesen->inhalt_nehmen());
            }));
    connect(lesen, &Paketlesen::fehlgeschlagen, lesen, &QObject::deleteLater);
    connect(lesen, &Paketlesen::abgebrochen, lesen, &QObject::deleteLater);
    return lesen;
}

bool Paketlesen::laeuft() const { return bote_ != nullptr; }

QProgressDialog* Paketlesen::fortschritt() const { return fortschritt_.data(); }

Paketinhalt Paketlesen::inhalt_nehmen() {
    Paketinhalt inhalt = inhalt_ ? std::move(*inhalt_) : Paketinhalt{};
    inhalt_.reset();
    return inhalt;
}

void Paketlesen::abbrechen() {
    if (!bote_) return;
    bote_->abbruch = true;
    if (fortschritt_) fortschritt_->setLabelText(t("Das Einlesen wird abgebrochen …"));
}

void Paketlesen::fortschritt_setzen(qint64 gelesen, qint64 gesamt) {
    if (fortschritt_ && !fortschritt_->wasCanceled()) fortschritt_->setValue(stufe(gelesen, gesamt));
}

void Paketlesen::fertig() {
    const std::shared_ptr<Bote> bote = std::move(bote_);
    if (!bote) return;
    if (fortschritt_) {
        fortschritt_->hide();
        fortschritt_->deleteLater();
    }
    // A cancel the user asked for wins over a read that finished meanwhile.
    if (bote->abbruch) {
        emit abgebrochen();
        return;
    }
    if (bote->fehler) {
        QString meldung;
        try {
            std::rethrow_exception(bote->fehler);
        } catch (const basis::Abgebrochen&) {
            emit abgebrochen();
            return;
        } catch (const std::bad_alloc&) {
            meldung = t("Das Paket ist zu groß für den freien Arbeitsspeicher dieses Computers.");
        } catch (const std::exception& e) {
            meldung = basis::fehlertext(e);
        } catch (...) {
            meldung = t("Beim Lesen ist ein unbekannter Fehler aufgetreten.");
        }
        rueckfrage::kritisch(fenster_, t("Paket konnte nicht gelesen werden"), meldung);
        emit fehlgeschlagen(meldung);
        return;
    }
    inhalt_ = std::move(bote->inhalt);
    if (!inhalt_) inhalt_.emplace();
    emit gelesen();
}

}  // namespace paket
