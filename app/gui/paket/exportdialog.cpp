#include "paket/exportdialog.h"

#include "auftraege/auftraege.h"
#include "basis/anzeige.h"
#include "basis/abbruch.h"
#include "basis/fehler.h"
#include "db/artikelzahl.h"
#include "db/verbindung.h"
#include "picker/beschriftung.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QDir>
#include <QProgressDialog>
#include <QThreadPool>
#include <QTimer>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace paket {

using sprache::t;

namespace {

// The program's own errors carry the finished message; anything else (the database's or
// the system's words) gets a German sentence in front.
QString fehlermeldung(const std::exception_ptr& fehler) {
    try {
        std::rethrow_exception(fehler);
    } catch (const db::SqlFehler& f) {
        return t("Das Paket ließ sich nicht erstellen: {grund}", {{u"grund", f.meldung()}});
    } catch (const basis::Fehler& f) {
        return f.meldung();
    } catch (const std::exception& e) {
        return t("Das Paket ließ sich nicht erstellen: {grund}", {{u"grund", basis::fehlertext(e)}});
    } catch (...) {
    }
    return t("Das Paket ließ sich nicht erstellen: unbekannter Fehler.");
}

}  // namespace

PaketExportDialog::PaketExportDialog(qint64 anzahl, QWidget* parent, Beschriftung beschriftung, bool sicherung)
    : QDialog(parent) {
    // The roles are always given, so the shared factory's default role does not matter.
    if (!beschriftung)
        beschriftung = [](const QString& text, const QString& rolle) { return picker::beschriftung(text, rolle); };

    const QString titel = sicherung ? t("Sicherung erstellen") : t("Artikel weitergeben");
    setWindowTitle(titel);
    setMinimumWidth(560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);

    auto* ueberschrift = new QLabel(titel, this);
    ueberschrift->setTextFormat(Qt::PlainText);
    ueberschrift->setProperty("rolle", QStringLiteral("ueberschrift"));
    layout->addWidget(ueberschrift);

    layout->addWidget(beschriftung(sprache::t_n("{n} Artikel wird in eine Datei geschrieben. Was soll enthalten sein?",
                                                "{n} Artikel werden in eine Datei geschrieben. Was soll enthalten sein?",
                                                anzahl),
                                   QStringLiteral("hinweis")));

    auto* inhalt = new QGroupBox(t("Inhalt"), this);
    auto* haken = new QVBoxLayout(inhalt);
    haken->setSpacing(6);
    haken_stamm = new QCheckBox(t("Artikel mit Feldmarkierungen, eigenem VK und Notizen"), inhalt);
    haken_stamm->setChecked(true);
    haken_stamm->setEnabled(false);
    haken_vorlagen = new QCheckBox(t("Händler-Vorlagen"), inhalt);
    haken_vorlagen->setChecked(true);
    haken_preise = new QCheckBox(t("Zuletzt gelesene Preise"), inhalt);
    haken_preise->setChecked(sicherung);
    haken_verlauf = new QCheckBox(t("Kompletter Preisverlauf"), inhalt);
    haken_verlauf->setChecked(sicherung);
    haken_einstellungen = new QCheckBox(t("Einstellungen (Wartezeiten, Zeitplan, Erscheinungsbild)"), inhalt);
    haken_einstellungen->setChecked(sicherung);
    for (QCheckBox* kasten : {haken_stamm, haken_vorlagen, haken_preise, haken_verlauf, haken_einstellungen})
        haken->addWidget(kasten);
    layout->addWidget(inhalt);

    auto* statusfeld = new QFrame(this);
    statusfeld->setProperty("rolle", QStringLiteral("statusfeld"));
    auto* notiz = new QVBoxLayout(statusfeld);
    notiz->setContentsMargins(12, 8, 12, 8);
    notiz->addWidget(beschriftung(
        t("Anmeldedaten und Cookies kommen nie in die Datei: sie gehören zu diesem Computer und wären in fremden "
          "Händen ein Sicherheitsrisiko. Wer dieses Paket einliest, muss sich deshalb bei den Händlern erneut "
          "anmelden und die Märkte neu wählen."),
        QStringLiteral("hinweis")));
    layout->addWidget(statusfeld);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* speichern = knoepfe->button(QDialogButtonBox::Ok);
    speichern->setText(t("Datei speichern …"));
    speichern->setProperty("rolle", QStringLiteral("haupt"));
    knoepfe->button(QDialogButtonBox::Cancel)->setText(t("Abbrechen"));
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(knoepfe);
}

Bauoptionen PaketExportDialog::umfang() const {
    Bauoptionen o;
    o.mit_vorlagen = haken_vorlagen->isChecked();
    o.mit_preisen = haken_preise->isChecked();
    o.mit_verlauf = haken_verlauf->isChecked();
    o.mit_einstellungen = haken_einstellungen->isChecked();
    return o;
}

PaketExportLauf::PaketExportLauf(QWidget* eltern, QString datenbankpfad, std::vector<db::Zeile> artikel_liste,
                                 QString absender, Bauoptionen optionen, QString ziel, Bauen bauen)
    : QObject(eltern),
      eltern_(eltern),
      datenbankpfad_(std::move(datenbankpfad)),
      zeilen_(std::move(artikel_liste)),
      absender_(std::move(absender)),
      optionen_(optionen),
      ziel_(std::move(ziel)),
      bauen_(bauen ? std::move(bauen) : Bauen(paket_bauen_in_datei)),
      bote_(auftraege::detail::signale_neu<detail::Paketbaubote>()) {}

PaketExportLauf::~PaketExportLauf() {
    // The window went away while the job runs: it stops and removes its temporary file.
    bote_->abbruch = true;
    if (fortschritt_) fortschritt_->deleteLater();
}

QProgressDialog* PaketExportLauf::fortschrittsdialog() const { return fortschritt_.data(); }

void PaketExportLauf::starten() {
    if (gestartet_) return;
    gestartet_ = true;
    laeuft_ = true;

    gesamt_ = zeilen_.size();
    artikel_ = db::artikel_anzahl(zeilen_);
    const int gesamt = static_cast<int>(std::min<size_t>(gesamt_, INT_MAX));
    auto* fortschritt = new QProgressDialog(t("Das Paket wird geschrieben …"), t("Abbrechen"), 0, gesamt, eltern_);
    fortschritt_ = fortschritt;
    fortschritt->setWindowTitle(t("Paket speichern"));
    fortschritt->setWindowModality(Qt::WindowModal);
    fortschritt->setMinimumDuration(0);
    fortschritt->setAutoClose(false);
    fortschritt->setAutoReset(false);
    rueckfrage::bedienbar_machen(fortschritt);
    fortschritt->setValue(0);
    connect(fortschritt, &QProgressDialog::canceled, this, &PaketExportLauf::abbrechen);

    // The job counts every source; the window takes the count a few times a second, so a
    // large package does not flood the event queue.
    takt_ = new QTimer(this);
    takt_->setInterval(100);
    connect(takt_, &QTimer::timeout, this, &PaketExportLauf::_fortschritt_zeigen);
    takt_->start();

    connect(bote_.get(), &detail::Paketbaubote::beendet, this,
            basis::geschuetzt_ohne_argumente("paket_gespeichert", [this] { _beendet(); }));

    QThreadPool::globalInstance()->start([bote = bote_, bauen = bauen_, pfad = datenbankpfad_, zeilen = std::move(zeilen_),
                                          absender = absender_, optionen = optionen_, ziel = ziel_]() mutable {
        try {
            bauen(pfad, zeilen, absender, optionen, ziel, [&bote](size_t fertig, size_t) { bote->fertig = fertig; },
                  &bote->abbruch);
        } catch (const basis::Abgebrochen&) {
            bote->abgebrochen = true;
        } catch (...) {
            bote->fehler = std::current_exception();
        }
        zeilen = {};
        emit bote->beendet();
    });
}

void PaketExportLauf::abbrechen() {
    if (!laeuft_) return;
    bote_->abbruch = true;
    if (fortschritt_) fortschritt_->setLabelText(t("Wird abgebrochen …"));
}

void PaketExportLauf::_fortschritt_zeigen() {
    if (!fortschritt_ || !laeuft_ || bote_->abbruch) return;
    const size_t fertig = bote_->fertig;
    fortschritt_->setValue(static_cast<int>(std::min<size_t>(fertig, INT_MAX)));
    fortschritt_->setLabelText(t("Das Paket wird geschrieben: {fertig} von {gesamt} Artikeln …",
                                 {{u"fertig", basis::ganz_anzeige(fertig)}, {u"gesamt", basis::ganz_anzeige(gesamt_)}}));
}

void PaketExportLauf::_beendet() {
    if (!laeuft_) return;
    laeuft_ = false;
    if (takt_) takt_->stop();
    if (QProgressDialog* fortschritt = fortschritt_.data()) {
        // reset() stops the timer that would still show a dialog not shown yet.
        fortschritt->reset();
        fortschritt->close();
        // Later: the report may arrive while the dialog itself is delivering events.
        fortschritt->deleteLater();
    }
    fortschritt_ = nullptr;
    // Dropped when this turn of the event loop is over, after the receivers of `fertig`.
    deleteLater();

    Ende ende;
    QString text;
    if (bote_->fehler) {
        ende = Ende::fehlgeschlagen;
        text = fehlermeldung(bote_->fehler);
        rueckfrage::kritisch(eltern_, t("Speichern fehlgeschlagen"), text);
    } else if (bote_->abgebrochen) {
        ende = Ende::abgebrochen;
        text = t("Speichern abgebrochen – es wurde keine Datei geschrieben.");
    } else {
        ende = Ende::gespeichert;
        text = sprache::t_n("{n} Artikel gespeichert unter {ziel}", "{n} Artikel gespeichert unter {ziel}", artikel_,
                            {{u"ziel", QDir::toNativeSeparators(ziel_)}});
    }
    emit fertig(ende, text);
}

}  // namespace paket
