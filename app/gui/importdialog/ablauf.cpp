// The import window's commands: choosing and reading a file, the checks on its table, the
// preview entries, and the import run.
#include "importdialog/importdialog.h"

#include "basis/anzeige.h"
#include "basis/bote.h"
#include "basis/fehler.h"
#include "bibliotheken/bibliotheken.h"
#include "db/datenbank.h"
#include "fenster/fenster.h"
#include "importieren/lauf.h"
#include "importieren/leser.h"
#include "importieren/vorlage.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QThreadPool>

using sprache::t;

namespace importdialog {

void ImportDialog::datei_waehlen() {
    if (liest()) return;
    rueckfrage::Dateiwahl wahl;
    wahl.titel = t("Datei auswählen");
    wahl.ordner = QDir::homePath();
    wahl.filter = t("Tabellen (*.xlsx *.xlsm *.csv *.txt)");
    const QString pfad = rueckfrage::dienst().datei_oeffnen(this, wahl);
    if (pfad.isEmpty()) return;
    datei_laden(pfad);
}

void ImportDialog::datei_laden(const QString& pfad) {
    // The running import reads the entries.
    if (liest() || schreibt_) return;
    // A build for the option still reads the kept rows.
    _bau_abbrechen();
    // Kept aside until the new file has passed; a preview build called off leaves none.
    vor_der_wahl_.dateiname = dateiname->text();
    vor_der_wahl_.datei = std::move(datei_);
    vor_der_wahl_.eintraege = std::move(eintraege);
    vor_der_wahl_.zusammenfassung = std::move(zusammenfassung_);
    vor_der_wahl_.hinweis = std::move(_import_hinweis);
    vor_der_wahl_.importierbar = importierbar_;
    eintraege.clear();
    zusammenfassung_.clear();
    datei_ = importieren::Importdatei{};
    vorschau->neu_fuellen();
    btn_import->setEnabled(false);
    dateiname->setText(QFileInfo(pfad).fileName());
    status->clear();
    fortschritt->setVisible(false);
    _import_hinweis.clear();

    const QString endung = importieren::dateiendung(pfad);
    if ((endung == QLatin1String(".xlsx") || endung == QLatin1String(".xlsm")) &&
        !bibliotheken::sicherstellen(bibliotheken::XLSX, nullptr, t("Excel-Dateien lesen"))) {
        // The component check has told the user what is missing.
        _vorher_herstellen();
        emit datei_verarbeitet();
        return;
    }

    bote_ = std::make_shared<Lesebote>();
    sanduhr_ = std::make_unique<fenster::Sanduhr>();
    datei_offen_ = true;
    btn_datei->setEnabled(false);
    // A large workbook takes seconds: the window says what it is doing.
    status->setText(t("Die Datei wird gelesen …"));
    fortschritt->setRange(0, 0);
    fortschritt->setVisible(true);
    // Parsing and the checks over every cell: a large workbook must not freeze the window.
    const basis::Bote zurueck = basis::Bote::an(this);
    QThreadPool::globalInstance()->start([this, bote = bote_, zurueck, pfad, vorher = _vor_dem_lesen]() mutable {
        if (vorher) vorher();
        try {
            bote->annahme = importieren::datei_annehmen(importieren::datei_lesen(pfad));
        } catch (...) {
            bote->fehler = std::current_exception();
        }
        // The answer alone touches the window, and only while it lives; a read the window gave
        // up meanwhile (closed, another file) comes to nothing.
        zurueck.senden([this, b = std::move(bote)] {
            if (b == bote_) basis::geschuetzt("datei_gelesen", [this] { _gelesen(); });
        });
    });
}

void ImportDialog::_gelesen() {
    const std::shared_ptr<Lesebote> bote = std::move(bote_);
    if (!bote) return;
    // Also when an unforeseen error leaves through the guard: the waiting side learns of the
    // end, unless the preview is being built now (its end tells then).
    struct Ende {
        ImportDialog* d;
        ~Ende() {
            if (!d->baut()) d->_datei_abschliessen();
        }
    } ende{this};
    if (bote->fehler) {
        status->clear();
        fortschritt->setVisible(false);
        try {
            std::rethrow_exception(bote->fehler);
        } catch (const basis::Fehler& f) {
            rueckfrage::kritisch(this, t("Datei konnte nicht gelesen werden"), f.meldung());
            _vorher_herstellen();
            return;
        }
    }
    annahme_uebernehmen(std::move(bote->annahme));
}

void ImportDialog::_vorher_herstellen() {
    fortschritt->setVisible(false);
    dateiname->setText(vor_der_wahl_.dateiname);
    datei_ = std::move(vor_der_wahl_.datei);
    eintraege = std::move(vor_der_wahl_.eintraege);
    zusammenfassung_ = std::move(vor_der_wahl_.zusammenfassung);
    _import_hinweis = std::move(vor_der_wahl_.hinweis);
    importierbar_ = vor_der_wahl_.importierbar;
    vor_der_wahl_ = {};
    vorschau->neu_fuellen();
    if (zusammenfassung_.isEmpty()) {
        status->setText(datei_ ? QString() : t("Bitte zuerst eine Datei auswählen."));
        btn_import->setEnabled(false);
    } else {
        _bereitschaft_zeigen();
    }
}

void ImportDialog::_datei_abschliessen() {
    sanduhr_.reset();
    btn_datei->setEnabled(!schreibt_);
    if (!datei_offen_) return;
    datei_offen_ = false;
    emit datei_verarbeitet();
}

void ImportDialog::annahme_uebernehmen(importieren::Dateiannahme annahme) {
    status->clear();
    fortschritt->setVisible(false);
    if (annahme.ergebnis == importieren::Dateipruefung::keine_daten) {
        rueckfrage::warnung(this, t("Datei konnte nicht gelesen werden"), t("Die Datei enthält keine Daten."));
        _vorher_herstellen();
        return;
    }
    if (annahme.ergebnis == importieren::Dateipruefung::spalten_fehlen) {
        rueckfrage::warnung(this, t("Spalten nicht erkannt"),
                            t("In der Datei fehlen Pflichtspalten.\n\nBenötigt werden eine Spalte für die Artikelnummer "
                              "(Überschrift „SAP“ oder „Artikelnummer“) und eine für die Adresse (Überschrift „Link“ "
                              "oder „URL“).\n\nGefundene Überschriften: {gefunden}",
                              {{u"gefunden", annahme.gefunden}}));
        _vorher_herstellen();
        return;
    }
    if (annahme.ergebnis == importieren::Dateipruefung::zu_lang) {
        rueckfrage::kritisch(this, t("Datei konnte nicht gelesen werden"), annahme.meldung);
        _vorher_herstellen();
        return;
    }
    vor_der_wahl_ = {};
    datei_ = std::move(annahme.datei);
    if (datei_->einkaufspreis_spalte)
        _import_hinweis = t("Einkaufspreis (EK) wird nicht als eigener VK übernommen. Verwenden Sie dafür eine eigene "
                            "VK-Spalte.");
    _vorschau_aufbauen();
}

void ImportDialog::_vorschau_aufbauen() {
    // Before any file was chosen there is nothing to rebuild; while one is read, its end builds
    // with the option as it stands then.
    if (!datei_ || bote_ || schreibt_) return;
    _bau_abbrechen();
    zusammenfassung_.clear();
    btn_import->setEnabled(false);
    status->setText(t("Die Vorschau wird aufgebaut …"));
    // A second connection sees neither a store outside a file nor writes of the program's own
    // connection not yet committed: the rows are matched here then.
    if (!QFileInfo(db.pfad).isFile() || db.con.in_transaktion()) {
        const fenster::Sanduhr sanduhr;
        statusfeld->repaint();
        eintraege = importieren::eintraege_bilden(db, *datei_, opt_aktualisieren->isChecked());
        _tabelle_fuellen();
        emit vorschau_fertig();
        return;
    }
    if (!sanduhr_) sanduhr_ = std::make_unique<fenster::Sanduhr>();
    btn_datei->setEnabled(false);
    fortschritt->setRange(0, 100);
    fortschritt->setValue(0);
    fortschritt->setVisible(true);
    bau_abbruch_ = false;
    bau_ausgang_ = {};
    const unsigned nummer = ++bau_nummer_;
    // The worker reads the kept rows, which stay untouched until it is joined (every change of
    // them calls it off first).
    bau_ = std::thread([this, nummer, pfad = db.pfad, aktualisieren = opt_aktualisieren->isChecked()] {
        try {
            db::Datenbank leser(db::Datenbank::NurLesen{}, pfad);
            int gemeldet = -1;
            bau_ausgang_.eintraege =
                importieren::eintraege_bilden(leser, *datei_, aktualisieren, [&](size_t erledigt, size_t gesamt) {
                    if (_im_bau_nach_zeile) _im_bau_nach_zeile(erledigt);
                    if (bau_abbruch_) return false;
                    // A step per percent reaches the window, not one per row.
                    const int schritt = gesamt ? int(erledigt * 100 / gesamt) : 100;
                    if (schritt != gemeldet) {
                        gemeldet = schritt;
                        QMetaObject::invokeMethod(
                            this,
                            [this, nummer, erledigt, gesamt] {
                                if (nummer != bau_nummer_ || !baut()) return;
                                fortschritt->setValue(gesamt ? int(erledigt * 100 / gesamt) : 100);
                                emit vorschau_fortschritt(int(erledigt), int(gesamt));
                            },
                            Qt::QueuedConnection);
                    }
                    return true;
                });
        } catch (...) {
            bau_ausgang_.fehler = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this, [this, nummer] { basis::geschuetzt("vorschau_aufbauen", [&] { _bau_beenden(nummer); }); },
            Qt::QueuedConnection);
    });
}

void ImportDialog::_bau_abbrechen() {
    if (!bau_.joinable()) return;
    bau_abbruch_ = true;
    bau_.join();
    bau_ausgang_ = {};
    fortschritt->setVisible(false);
}

void ImportDialog::_bau_beenden(unsigned nummer) {
    // A build called off, or ended by a quit: its end is passed over.
    if (nummer != bau_nummer_ || !bau_.joinable()) return;
    bau_.join();
    auto ausgang = std::move(bau_ausgang_);
    bau_ausgang_ = {};
    fortschritt->setVisible(false);
    struct Ende {
        ImportDialog* d;
        ~Ende() {
            d->_datei_abschliessen();
            emit d->vorschau_fertig();
        }
    } ende{this};
    if (ausgang.fehler) {
        // The store could not be read: no entries, and the failure is told as the import
        // button's are, never taken for a fault of the file.
        eintraege.clear();
        vorschau->neu_fuellen();
        status->clear();
        std::rethrow_exception(ausgang.fehler);
    }
    if (!ausgang.eintraege) return;
    eintraege = std::move(*ausgang.eintraege);
    _tabelle_fuellen();
}

void ImportDialog::vorbereiten(std::function<void(db::Datenbank&, const std::atomic<bool>&)> lesen) {
    _vorbereitung_abbrechen();
    if (!lesen) return;
    // As the preview: a second connection sees neither a store outside a file nor writes of the
    // program's own connection not yet committed.
    if (!QFileInfo(db.pfad).isFile() || db.con.in_transaktion()) {
        const std::atomic<bool> abbruch{false};
        lesen(db, abbruch);
        return;
    }
    vorbereitung_abbruch_ = false;
    const unsigned nummer = ++vorbereitung_nummer_;
    vorbereitung_ = std::thread([this, nummer, pfad = db.pfad, lesen = std::move(lesen)] {
        try {
            db::Datenbank leser(db::Datenbank::NurLesen{}, pfad);
            lesen(leser, vorbereitung_abbruch_);
        } catch (...) {
            // The caller finds nothing read and reads on the window's connection instead.
        }
        QMetaObject::invokeMethod(
            this, [this, nummer] { basis::geschuetzt("vorbereiten", [&] { _vorbereitung_beenden(nummer); }); },
            Qt::QueuedConnection);
    });
    _bereitschaft_zeigen();
}

void ImportDialog::_vorbereitung_abbrechen() {
    if (!vorbereitung_.joinable()) return;
    vorbereitung_abbruch_ = true;
    vorbereitung_.join();
}

void ImportDialog::_vorbereitung_beenden(unsigned nummer) {
    // Called off meanwhile (a later one may run now): nothing to show.
    if (nummer != vorbereitung_nummer_ || !vorbereitung_.joinable()) return;
    vorbereitung_.join();
    if (!liest() && !baut() && !schreibt_) _bereitschaft_zeigen();
    emit vorbereitet();
}

void ImportDialog::importieren() {
    if (liest() || baut() || bereitet_vor() || schreibt_) return;
    if (vor_dem_import) vor_dem_import(eintraege);
    ::importieren::Importoptionen optionen;
    optionen.vorlage_uebernehmen = opt_vorlage->isChecked();
    optionen.browserprofil = profilwahl->currentData().toString();
    vorher_ = status->text();
    gezeigt_ = -1;
    // No control of the window may act while the rows are written, the cancel button least of
    // all: the run is one unit of work that only a quit of the program stops.
    schreibt_ = true;
    for (QWidget* w : bedienelemente()) w->setEnabled(false);
    fortschritt->setRange(0, 100);
    fortschritt->setValue(0);
    fortschritt->setVisible(true);
    sanduhr_ = std::make_unique<fenster::Sanduhr>();
    repaint();

    // A store in a file is written by a worker on a connection of its own: the window answers
    // meanwhile, and a quit stops the run at once. Writes of the program that come meanwhile
    // wait a moment and then fail with their reason (the run is one transaction). Writes of the
    // caller still open on the program's connection would hold the worker off: the run then
    // joins them here.
    if (!QFileInfo(db.pfad).isFile() || db.con.in_transaktion()) {
        std::exception_ptr fehler;
        ::importieren::Importergebnis ergebnis;
        try {
            // The run holds the GUI thread: the window is painted at each step without handing
            // control to the event loop, so nothing else can act or write in between.
            ergebnis = ::importieren::importieren(db, eintraege, optionen, [this](size_t erledigt, size_t gesamt) {
                _fortschritt_zeigen(erledigt, gesamt);
                statusfeld->repaint();
            });
        } catch (...) {
            fehler = std::current_exception();
        }
        _lauf_beenden(std::move(ergebnis), fehler);
        return;
    }
    abbruch_ = false;
    ausgang_ = {};
    {
        const std::lock_guard sperre(halt_sperre_);
        halt_ = false;
        // Without rows the run has nothing to hold before its commit.
        abschluss_ = eintraege.empty();
    }
    lauf_ = std::thread([this, pfad = db.pfad, optionen] {
        int gemeldet = -1;
        try {
            ausgang_.ergebnis = ::importieren::importieren_nebenher(pfad, eintraege, optionen, abbruch_, [&](size_t erledigt, size_t gesamt) {
                _halt_abwarten(erledigt >= gesamt);
                if (_im_lauf_nach_zeile) _im_lauf_nach_zeile(erledigt);
                // A step per percent reaches the window, not one per row.
                const int schritt = gesamt ? int(erledigt * 100 / gesamt) : 100;
                if (schritt == gemeldet) return;
                gemeldet = schritt;
                QMetaObject::invokeMethod(this, [this, erledigt, gesamt] { _fortschritt_zeigen(erledigt, gesamt); }, Qt::QueuedConnection);
            });
        } catch (...) {
            ausgang_.fehler = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A quit may have taken the run's end already.
                if (!lauf_.joinable()) return;
                lauf_.join();
                _lauf_beenden(std::move(ausgang_.ergebnis), ausgang_.fehler);
            },
            Qt::QueuedConnection);
    });
    // The main window's close button stays a way out while the rows are written.
    schliessbitte_ = schliessbitte_hoeren(this);
}

void ImportDialog::_lauf_beenden(::importieren::Importergebnis ergebnis, std::exception_ptr fehler) {
    schreibt_ = false;
    schliessbitte_.reset();
    sanduhr_.reset();
    fortschritt->setVisible(false);
    status->setText(vorher_);
    if (fehler) {
        // Nothing of the run stayed: the window is as it was, and the error is told as one of
        // the import button's.
        for (QWidget* w : bedienelemente()) w->setEnabled(true);
        basis::geschuetzt("importieren", [&] { std::rethrow_exception(fehler); });
        return;
    }
    // After a finished run the controls stay off: a click queued during the run arrives at a
    // dialog that has nothing left to do.
    ergebnis_text = ergebnis.text;
    accept();
}

void ImportDialog::_halt_abwarten(bool letzte_zeile) {
    std::unique_lock sperre(halt_sperre_);
    if (halt_ && !abbruch_ && _im_halt) _im_halt();
    halt_wecker_.wait(sperre, [this] { return !halt_ || abbruch_; });
    if (abbruch_) throw ::importieren::Importabbruch{};
    if (letzte_zeile) abschluss_ = true;
}

bool ImportDialog::arbeit_anhalten() {
    if (!lauf_.joinable()) return false;
    const std::lock_guard sperre(halt_sperre_);
    if (abschluss_) return false;
    halt_ = true;
    return true;
}

void ImportDialog::arbeit_fortsetzen() {
    {
        const std::lock_guard sperre(halt_sperre_);
        halt_ = false;
    }
    halt_wecker_.notify_all();
}

void ImportDialog::beim_beenden() {
    if (!lauf_.joinable()) {
        // A preview being built or a step being read has nothing to keep.
        _vorbereitung_abbrechen();
        _bau_abbrechen();
        _datei_abschliessen();
        return;
    }
    {
        // A commit under way is let finish: what the quit said (nothing discarded) holds.
        const std::lock_guard sperre(halt_sperre_);
        if (!abschluss_) abbruch_ = true;
        halt_ = false;
    }
    halt_wecker_.notify_all();
    lauf_.join();
    schreibt_ = false;
    schliessbitte_.reset();
    sanduhr_.reset();
    // Rolled back, nothing of the run stays; a run that was done before the stop kept its rows.
    // Either way the caller's undo step goes now, while the store is still open: the program
    // ends, and the history with it.
    if (nach_dem_verwerfen) nach_dem_verwerfen();
    reject();
}

std::vector<QWidget*> ImportDialog::bedienelemente() const {
    std::vector<QWidget*> liste;
    for (QWidget* w : std::initializer_list<QWidget*>{btn_abbrechen, btn_import, btn_datei, btn_vorlage, btn_tour,
                                                      opt_aktualisieren, opt_vorlage, profilwahl})
        if (w) liste.push_back(w);
    return liste;
}

void ImportDialog::_fortschritt_zeigen(size_t erledigt, size_t gesamt) {
    // A step of the worker that arrives after a quit has ended the run.
    if (!schreibt_) return;
    // A step per percent: 30,000 rows repaint a hundred times, not 30,000.
    const int schritt = gesamt ? int(erledigt * 100 / gesamt) : 100;
    if (schritt == gezeigt_) return;
    gezeigt_ = schritt;
    fortschritt->setValue(schritt);
    status->setText(t("Zeile {n} von {gesamt} wird übernommen …",
                      {{u"n", basis::ganz_anzeige(qint64(erledigt))}, {u"gesamt", basis::ganz_anzeige(qint64(gesamt))}}));
    emit fortschritt_gezeigt(int(erledigt), int(gesamt));
}

void ImportDialog::vorlage_erstellen() {
    if (!bibliotheken::sicherstellen(bibliotheken::XLSX, this, t("Excel-Importvorlage erstellen"))) return;
    rueckfrage::Dateiwahl wahl;
    wahl.titel = t("Excel-Importvorlage speichern");
    wahl.ordner = QDir(QDir::homePath()).filePath(QString::fromLatin1(::importieren::VORLAGE_DATEINAME));
    wahl.filter = t("Excel-Datei (*.xlsx)");
    // The ending is settled below: "liste.xls" becomes "liste.xls.xlsx", not "liste.xls".
    const QString pfad = ::importieren::vorlage_pfad(rueckfrage::dienst().datei_speichern(this, wahl));
    if (pfad.isEmpty()) return;
    if (const std::optional<QString> fehler = ::importieren::vorlage_schreiben(pfad)) {
        rueckfrage::kritisch(this, t("Vorlage konnte nicht gespeichert werden"), *fehler);
        return;
    }
    rueckfrage::information(this, t("Excel-Vorlage erstellt"),
                            t("Die Vorlage wurde gespeichert und kann direkt ausgefüllt und anschließend hier "
                              "eingelesen werden.\n\n") +
                                QDir::toNativeSeparators(pfad));
}

}  // namespace importdialog
