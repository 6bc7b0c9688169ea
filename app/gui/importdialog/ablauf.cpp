// The import window's commands: choosing and reading a file, the checks on its table, the
// preview entries, and the import run.
#include "importdialog/importdialog.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "bibliotheken/bibliotheken.h"
#include "fenster/fenster.h"
#include "importieren/lauf.h"
#include "importieren/leser.h"
#include "importieren/vorlage.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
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
    if (liest()) return;
    eintraege.clear();
    datei_ = importieren::Importdatei{};
    tabelle->setRowCount(0);
    btn_import->setEnabled(false);
    dateiname->setText(QFileInfo(pfad).fileName());
    status->clear();
    _import_hinweis.clear();

    const QString endung = importieren::dateiendung(pfad);
    if ((endung == QLatin1String(".xlsx") || endung == QLatin1String(".xlsm")) &&
        !bibliotheken::sicherstellen(bibliotheken::XLSX, nullptr, t("Excel-Dateien lesen"))) {
        // The component check has told the user what is missing.
        emit datei_verarbeitet();
        return;
    }

    bote_ = std::make_shared<Lesebote>();
    connect(bote_.get(), &Lesebote::gelesen, this,
            basis::geschuetzt_ohne_argumente("datei_gelesen", [this] { _gelesen(); }));
    sanduhr_ = std::make_unique<fenster::Sanduhr>();
    btn_datei->setEnabled(false);
    // A large workbook takes seconds: the window says what it is doing.
    status->setText(t("Die Datei wird gelesen …"));
    // Pure parsing: a large workbook must not freeze the window.
    QThreadPool::globalInstance()->start([bote = bote_, pfad]() mutable {
        try {
            bote->tabelle = importieren::datei_lesen(pfad);
        } catch (...) {
            bote->fehler = std::current_exception();
        }
        emit bote->gelesen();
        // The messenger belongs to the GUI thread: its last share is let go there.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [b = std::move(bote)] {}, Qt::QueuedConnection);
    });
}

void ImportDialog::_gelesen() {
    const std::shared_ptr<Lesebote> bote = std::move(bote_);
    sanduhr_.reset();
    btn_datei->setEnabled(true);
    if (!bote) return;
    // Also when an unforeseen error leaves through the guard: the waiting side learns of the end.
    struct Ende {
        ImportDialog* d;
        ~Ende() { emit d->datei_verarbeitet(); }
    } ende{this};
    if (bote->fehler) {
        status->clear();
        try {
            std::rethrow_exception(bote->fehler);
        } catch (const basis::Fehler& f) {
            rueckfrage::kritisch(this, t("Datei konnte nicht gelesen werden"), f.meldung());
            return;
        }
    }
    tabelle_uebernehmen(std::move(bote->tabelle));
}

void ImportDialog::tabelle_uebernehmen(importieren::Tabelle gelesen) {
    status->clear();
    importieren::Dateiannahme annahme = importieren::datei_annehmen(std::move(gelesen));
    if (annahme.ergebnis == importieren::Dateipruefung::keine_daten) {
        status->setText(t("Die Datei enthält keine Daten."));
        return;
    }
    if (annahme.ergebnis == importieren::Dateipruefung::spalten_fehlen) {
        rueckfrage::warnung(this, t("Spalten nicht erkannt"),
                            t("In der Datei fehlen Pflichtspalten.\n\nBenötigt werden eine Spalte für die Artikelnummer "
                              "(Überschrift „SAP“ oder „Artikelnummer“) und eine für die Adresse (Überschrift „Link“ "
                              "oder „URL“).\n\nGefundene Überschriften: {gefunden}",
                              {{u"gefunden", annahme.gefunden}}));
        return;
    }
    if (annahme.ergebnis == importieren::Dateipruefung::zu_lang) {
        rueckfrage::kritisch(this, t("Datei konnte nicht gelesen werden"), annahme.meldung);
        return;
    }
    datei_ = std::move(annahme.datei);
    if (datei_->einkaufspreis_spalte)
        _import_hinweis = t("Einkaufspreis (EK) wird nicht als eigener VK übernommen. Verwenden Sie dafür eine eigene "
                            "VK-Spalte.");
    _vorschau_aufbauen();
}

void ImportDialog::_vorschau_aufbauen() {
    // Before any file was chosen there is nothing to rebuild.
    if (!datei_) return;
    // Every row is matched against the store: a long table takes a moment, painted before it.
    const fenster::Sanduhr sanduhr;
    status->setText(t("Die Vorschau wird aufgebaut …"));
    statusfeld->repaint();
    eintraege = importieren::eintraege_bilden(db, *datei_, opt_aktualisieren->isChecked());
    _tabelle_fuellen();
}

void ImportDialog::importieren() {
    if (liest()) return;
    if (vor_dem_import) vor_dem_import(eintraege);
    ::importieren::Importoptionen optionen;
    optionen.vorlage_uebernehmen = opt_vorlage->isChecked();
    optionen.browserprofil = profilwahl->currentData().toString();
    const QString vorher = status->text();
    gezeigt_ = -1;
    // The run holds the GUI thread without handing control to the event loop (nothing else
    // may write into its unit of work): no control of the window may look as if it acted
    // meanwhile, the cancel button least of all.
    schreibt_ = true;
    for (QWidget* w : bedienelemente()) w->setEnabled(false);
    fortschritt->setValue(0);
    fortschritt->setVisible(true);
    repaint();
    // Also when the import fails: the window is as it was. After a finished run the controls
    // stay off: a click queued during the run arrives at a dialog that has nothing left to do.
    struct Zurueck {
        ImportDialog* d;
        QString text;
        bool fertig = false;
        ~Zurueck() {
            d->schreibt_ = false;
            d->fortschritt->setVisible(false);
            d->status->setText(text);
            if (!fertig)
                for (QWidget* w : d->bedienelemente()) w->setEnabled(true);
        }
    } zurueck{this, vorher};
    ::importieren::Importergebnis ergebnis;
    {
        const fenster::Sanduhr sanduhr;
        // One unit of work: when it fails, nothing of it stays and the dialog stays open.
        ergebnis = ::importieren::importieren(db, eintraege, optionen,
                                              [this](size_t erledigt, size_t gesamt) { _fortschritt_zeigen(erledigt, gesamt); });
    }
    ergebnis_text = ergebnis.text;
    zurueck.fertig = true;
    schreibt_ = false;
    accept();
}

std::vector<QWidget*> ImportDialog::bedienelemente() const {
    std::vector<QWidget*> liste;
    for (QWidget* w : std::initializer_list<QWidget*>{btn_abbrechen, btn_import, btn_datei, btn_vorlage, btn_tour,
                                                      opt_aktualisieren, opt_vorlage, profilwahl})
        if (w) liste.push_back(w);
    return liste;
}

void ImportDialog::_fortschritt_zeigen(size_t erledigt, size_t gesamt) {
    // A step per percent: 30,000 rows repaint a hundred times, not 30,000.
    const int schritt = gesamt ? int(erledigt * 100 / gesamt) : 100;
    if (schritt == gezeigt_) return;
    gezeigt_ = schritt;
    fortschritt->setValue(schritt);
    status->setText(t("Zeile {n} von {gesamt} wird übernommen …",
                      {{u"n", basis::ganz_anzeige(qint64(erledigt))}, {u"gesamt", basis::ganz_anzeige(qint64(gesamt))}}));
    // The import holds the GUI thread and the connection: the window is painted now, without
    // handing control to the event loop, so nothing else can act or write in between.
    statusfeld->repaint();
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
