// The update road: check, answer, download, database copy and hand-over of the checked file.
#include "serverdienste/aktualisierung.h"

#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "plattform/update.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "updater/herunterladen.h"
#include "updater/updater.h"

#include <QDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QThreadPool>
#include <QWidget>

namespace serverdienste {

using sprache::t;

namespace {

QString ausloeser_text() { return t("Nach Updates suchen"); }

}  // namespace

Aktualisierung::Aktualisierung(Anbindung anbindung, QObject* eltern) : QObject(eltern), a_(std::move(anbindung)) {}

// A job still running keeps its signal holder; its report reaches no handler once this is gone.
Aktualisierung::~Aktualisierung() = default;

bool Aktualisierung::db_offen() const { return a_.db && a_.db->con.offen(); }

QWidget* Aktualisierung::_update_eltern() {
    QWidget* dialog = _update_dialog_eltern.data();
    if (!dialog || dialog == a_.fenster) return a_.fenster;
    if (dialog->isVisible()) return dialog;
    _update_dialog_eltern = nullptr;
    return a_.fenster;
}

void Aktualisierung::nach_updates_suchen(QWidget* dialog_eltern, QPushButton* ausloeser) {
    if (zustand_ != Zustand::bereit) {
        // The road under way keeps its parent and button; this request only learns of it.
        QWidget* eltern = dialog_eltern && dialog_eltern->isVisible() ? dialog_eltern : _update_eltern();
        rueckfrage::information(eltern, t("Aktualisierung"),
                                t("Die Aktualisierung läuft bereits. Bitte warten Sie, bis sie abgeschlossen ist."));
        return;
    }
    _update_dialog_eltern = dialog_eltern ? dialog_eltern : a_.fenster;
    _update_ausloeser = ausloeser;
    if (a_.lauf_aktiv && a_.lauf_aktiv()) {
        rueckfrage::information(_update_eltern(), t("Aktualisierung"),
                                t("Bitte warten Sie, bis die laufende Abfrage abgeschlossen ist."));
        return;
    }
    if (ausloeser) {
        ausloeser->setEnabled(false);
        ausloeser->setText(t("Update wird geprüft …"));
    }
    auto* auftrag = new auftraege::UpdatePruefAuftrag();
    _update_pruefauftrag = auftrag->signale;
    connect(auftrag->signale.get(), &auftraege::UpdatePruefSignale::fertig, this,
            [this](bool erfolg, const QVariant& manifest, const QString& fehler) {
                _geschuetzt("Update prüfen", [&] { _update_pruefung_fertig(erfolg, manifest, fehler); });
            });
    zustand_ = Zustand::pruefen;
    QThreadPool::globalInstance()->start(auftrag);
}

void Aktualisierung::_geschuetzt(const char* ort, const std::function<void()>& arbeit) {
    // An error after the result was taken in must not leave the road busy for good, which
    // would refuse every later check.
    if (!basis::geschuetzt(ort, arbeit) && zustand_ == Zustand::mitgeteilt) _ende(false);
}

void Aktualisierung::_ausloeser_zuruecksetzen() {
    // The button's dialog may have been closed meanwhile: then there is nothing to restore.
    if (QPushButton* knopf = _update_ausloeser.data()) {
        knopf->setEnabled(true);
        knopf->setText(ausloeser_text());
    }
}

void Aktualisierung::_update_pruefung_fertig(bool erfolg, const QVariant& manifest, const QString& fehler) {
    _update_pruefauftrag.reset();
    // The program is quitting: nothing more is shown.
    if (!db_offen()) {
        zustand_ = Zustand::bereit;
        return;
    }
    _ausloeser_zuruecksetzen();
    zustand_ = Zustand::mitgeteilt;
    if (!erfolg) {
        rueckfrage::warnung(_update_eltern(), t("Aktualisierung nicht möglich"), fehler);
        _ende(false);
        return;
    }
    const basis::Json m = manifest.value<basis::Json>();
    updater::Manifest gelesen;
    bool neuer = false;
    try {
        gelesen = updater::manifest_lesen(m);
        neuer = updater::ist_neuer(m.contains("version") ? m["version"] : basis::Json());
    } catch (const std::exception& e) {
        rueckfrage::warnung(_update_eltern(), t("Aktualisierung nicht möglich"), basis::fehlertext(e));
        _ende(false);
        return;
    }
    if (!neuer) {
        rueckfrage::information(_update_eltern(), t("Kelvaro ist aktuell"),
                                t("Sie verwenden bereits die aktuelle Version {version}.", {{u"version", basis::VERSION}}));
        _ende(false);
        return;
    }

    rueckfrage::Meldung frage;
    frage.art = rueckfrage::Art::information;
    frage.titel = t("Aktualisierung verfügbar");
    frage.text = t("Kelvaro {version} ist verfügbar.", {{u"version", gelesen.version}});
    frage.informativ = gelesen.hinweise.trimmed();
    // Linux installs nothing itself: the package manager does, after the download.
    frage.eigene_knoepfe = {{plattform::installer_startbar() ? t("Herunterladen und installieren") : t("Herunterladen"),
                             QMessageBox::AcceptRole},
                            {t("Später"), QMessageBox::RejectRole}};
    frage.eigene_vorgabe = 0;
    if (rueckfrage::dienst().meldung_wahl(_update_eltern(), frage) != 0) {
        _ende(false);
        return;
    }
    _update_herunterladen(m);
}

void Aktualisierung::_update_herunterladen(const basis::Json& manifest) {
    _update_manifest = manifest;
    auto* fortschritt = new QProgressDialog(t("Das signierte Update wird heruntergeladen …"), QString(), 0, 100, _update_eltern());
    _update_fortschritt = fortschritt;
    fortschritt->setWindowTitle(t("Kelvaro aktualisieren"));
    fortschritt->setWindowModality(Qt::WindowModal);
    fortschritt->setCancelButton(nullptr);
    fortschritt->setMinimumDuration(0);
    fortschritt->setAutoClose(false);
    fortschritt->setAutoReset(false);
    rueckfrage::bedienbar_machen(fortschritt);
    fortschritt->setValue(0);

    auto* auftrag = new auftraege::UpdateDownloadAuftrag(manifest);
    _update_downloadauftrag = auftrag->signale;
    connect(auftrag->signale.get(), &auftraege::UpdateDownloadSignale::fortschritt, fortschritt, &QProgressDialog::setValue);
    connect(auftrag->signale.get(), &auftraege::UpdateDownloadSignale::fertig, this,
            [this](bool erfolg, const QString& pfad, const QString& fehler) {
                _geschuetzt("Update herunterladen", [&] { _update_download_fertig(erfolg, pfad, fehler); });
            });
    zustand_ = Zustand::herunterladen;
    QThreadPool::globalInstance()->start(auftrag);
}

void Aktualisierung::_update_download_fertig(bool erfolg, const QString& pfad, const QString& fehler) {
    _update_downloadauftrag.reset();
    if (QProgressDialog* fortschritt = _update_fortschritt.data()) {
        fortschritt->close();
        // Later: the report may arrive while the dialog itself is delivering events.
        fortschritt->deleteLater();
    }
    _update_fortschritt = nullptr;
    if (!db_offen()) {
        zustand_ = Zustand::bereit;
        return;
    }
    zustand_ = Zustand::mitgeteilt;
    if (!erfolg) {
        rueckfrage::warnung(_update_eltern(), t("Update fehlgeschlagen"), fehler);
        _ende(false);
        return;
    }
    // A scheduled run may have started while the question or the download was open; neither
    // the copy nor the installer may cut it short. Both follow without a turn of the event
    // loop, so one test covers them.
    if (a_.lauf_aktiv && a_.lauf_aktiv()) {
        rueckfrage::warnung(_update_eltern(), t("Update nicht gestartet"),
                            t("Während eine Preisabfrage läuft, wird das Update nicht installiert. Suchen Sie nach "
                              "Ende der Abfrage erneut nach Updates."));
        _ende(false);
        return;
    }
    QString sicherung;
    updater::Installation installation;
    try {
        sicherung = updater::datenbank_sichern(*a_.db);
        const updater::Manifest m = updater::manifest_lesen(_update_manifest);
        installation = updater::installer_starten(pfad, m.groesse, m.sha256);
    } catch (const std::exception& e) {
        rueckfrage::warnung(_update_eltern(), t("Update nicht gestartet"), basis::fehlertext(e));
        _ende(false);
        return;
    }

    if (!installation.gestartet) {
        // Linux: the package manager installs the checked file; the program goes on.
        rueckfrage::information(_update_eltern(), t("Update heruntergeladen"),
                                t("{meldung}\n\nIhre Datenbanksicherung liegt unter:\n{pfad}",
                                  {{u"meldung", installation.meldung}, {u"pfad", sicherung}}));
        _ende(false);
        return;
    }
    zustand_ = Zustand::installieren;
    rueckfrage::information(_update_eltern(), t("Update wird installiert"),
                            t("Die Update-Datei wurde geprüft. Kelvaro schließt sich jetzt automatisch, installiert die "
                              "neue Version und startet danach wieder – Sie müssen nichts weiter tun.\n\nIhre "
                              "Datenbanksicherung liegt unter:\n{pfad}",
                              {{u"pfad", sicherung}}));
    QWidget* eltern = _update_eltern();
    if (eltern != a_.fenster)
        if (auto* dialog = qobject_cast<QDialog*>(eltern)) dialog->accept();
    _ende(true);
    if (a_.erzwungen_beenden) a_.erzwungen_beenden();
}

void Aktualisierung::_ende(bool installiert) {
    zustand_ = installiert ? Zustand::installieren : Zustand::bereit;
    emit beendet(installiert);
    if (installiert || !sperre_wartet_) return;
    // The block asked for this update and it did not happen: the window is still disabled,
    // so the block comes back, with its way to quit.
    sperre_wartet_ = false;
    basis::einmal(0, this, [this] { _versionssperre_zeigen(); });
}

}  // namespace serverdienste
