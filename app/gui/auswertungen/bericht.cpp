// The report commands: saving the report where the user chooses, and mailing it to the
// recipients of the mail settings. The report itself is written on the GUI thread from the
// dashboard's data (bericht_schreiber.h); the mail goes out in a pool job.
#include "auswertungen/auswertungen_fenster.h"

#include "auswertungen/bericht_regeln.h"
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>

using sprache::t;

namespace auswertungen {

namespace {

QString json_text(const basis::Json& satz, const char* schluessel) {
    if (!satz.is_object()) return QString();
    const auto it = satz.find(schluessel);
    if (it == satz.end() || !it->is_string()) return QString();
    return QString::fromStdString(it->get_ref<const std::string&>());
}

QStringList json_liste(const basis::Json& satz, const char* schluessel) {
    QStringList liste;
    if (!satz.is_object()) return liste;
    const auto it = satz.find(schluessel);
    if (it == satz.end() || !it->is_array()) return liste;
    for (const basis::Json& wert : *it)
        if (wert.is_string()) liste << QString::fromStdString(wert.get_ref<const std::string&>());
    return liste;
}

}  // namespace

QString AuswertungenFenster::_preset_titel() {
    for (const auto& [schluessel, preset] : _presets())
        if (schluessel == _preset) return preset.titel;
    return t("Preis-Monitoring");
}

QString AuswertungenFenster::_dateibasis() { return dateibasis(_preset_titel(), basis::jetzt().date()); }

bool AuswertungenFenster::_bericht_bereit() const {
    return (_teile_da & _teile_erwartet) == _teile_erwartet && !_versand_signale;
}

void AuswertungenFenster::_berichtknoepfe_stellen() {
    const bool bereit = _bericht_bereit();
    for (QPushButton* knopf : {btn_pdf, btn_mail})
        if (knopf) knopf->setEnabled(bereit);
}

void AuswertungenFenster::_als_pdf() {
    rueckfrage::Dateiwahl wahl;
    wahl.titel = t("Als PDF speichern");
    wahl.ordner = _dateibasis() + QStringLiteral(".pdf");
    wahl.filter = t("PDF-Datei (*.pdf)");
    wahl.endung = QStringLiteral("pdf");
    const QString pfad = rueckfrage::dienst().datei_speichern(this, wahl);
    if (pfad.isEmpty()) return;
    // An error inside the writer is not a failed save: it goes to the slot's guard.
    if (_pdf_schreiben(pfad))
        rueckfrage::information(this, t("Gespeichert"), t("Die PDF-Datei wurde gespeichert."));
    else
        rueckfrage::warnung(this, t("Fehler"), t("Die PDF-Datei konnte nicht gespeichert werden."));
}

void AuswertungenFenster::_mail_einrichten_hinweis() {
    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::information;
    m.titel = t("E-Mail nicht eingerichtet");
    m.text = t("Dieser Button erstellt den PDF-Bericht und versendet ihn direkt per E-Mail.");
    m.informativ = t("Bitte hinterlegen Sie zuerst unter Einstellungen > Automatik mindestens einen Empfänger sowie "
                     "die Absender- und SMTP-Zugangsdaten.");
    m.eigene_knoepfe = {{t("E-Mail einrichten …"), QMessageBox::AcceptRole}, {t("Abbrechen"), QMessageBox::RejectRole}};
    // Nothing is sent afterwards, also when the settings were completed: the user clicks again.
    if (rueckfrage::dienst().meldung_wahl(this, m) == 0 && _einstellungen)
        _einstellungen(QStringLiteral("automatik"), this);
}

void AuswertungenFenster::_per_mail() {
    if (!_versand.vorhanden()) {
        rueckfrage::noch_nicht_gebaut(this, t("Bericht per E-Mail"));
        return;
    }
    // Read at every click: changed settings apply at once.
    const basis::Json konfiguration = _versand.konfiguration(db, db::data_dir());
    QString absender = json_text(konfiguration, "absender");
    if (absender.isEmpty()) absender = json_text(konfiguration, "benutzer");
    const QStringList empfaenger = json_liste(konfiguration, "empfaenger");
    if (json_text(konfiguration, "server").isEmpty() || empfaenger.isEmpty() || absender.isEmpty()) {
        _mail_einrichten_hinweis();
        return;
    }

    rueckfrage::Meldung frage;
    frage.art = rueckfrage::Art::frage;
    frage.titel = t("PDF-Bericht per E-Mail senden?");
    frage.text = t("Der aktuelle Dashboard-Bericht wird als PDF per E-Mail versendet.");
    frage.informativ = t("Empfänger: {adressen}", {{u"adressen", empfaenger.join(QStringLiteral(", "))}});
    frage.eigene_knoepfe = {{t("Jetzt per E-Mail senden"), QMessageBox::AcceptRole},
                            {t("Abbrechen"), QMessageBox::RejectRole}};
    if (rueckfrage::dienst().meldung_wahl(this, frage) != 0) return;

    const QString titel = _preset_titel();
    auftraege::PdfBerichtMail mail;
    mail.konfiguration = konfiguration;
    mail.betreff = QStringLiteral("Kelvaro \u2013 ") + titel;
    mail.text = t("Die Kelvaro-Auswertung {name} ist angehängt.", {{u"name", titel}});
    {
        // A folder of its own, gone on every way out of this block, a throwing writer included;
        // the job gets the bytes, not the file.
        const QTemporaryDir ordner;
        const QString pfad = ordner.isValid() ? ordner.filePath(_dateibasis() + QStringLiteral(".pdf")) : QString();
        if (pfad.isEmpty() || !_pdf_schreiben(pfad)) {
            rueckfrage::warnung(this, t("Fehler"), t("Die PDF-Datei konnte nicht erstellt werden."));
            return;
        }
        QFile datei(pfad);
        if (!datei.open(QIODevice::ReadOnly)) {
            rueckfrage::warnung(this, t("Versand fehlgeschlagen"), t("Die PDF-Datei konnte nicht gelesen werden."));
            return;
        }
        mail.pdf = datei.readAll();
    }
    mail.dateiname = _dateibasis() + QStringLiteral(".pdf");

    auto* auftrag = new auftraege::PdfBerichtAuftrag(_versand.pdf_bericht_senden, std::move(mail));
    _versand_signale = auftrag->signale;
    _berichtknoepfe_stellen();
    // Bound to the window: a window that has gone gets no box.
    connect(auftrag->signale.get(), &auftraege::PdfBerichtSignale::fertig, this,
            basis::geschuetzt_als("Auswertungen: Mail gesendet",
                                  [this](bool erfolg, const QString& fehler, int anzahl) {
                                      _mail_beendet(erfolg, fehler, anzahl);
                                  }));
    QThreadPool::globalInstance()->start(auftrag);
}

void AuswertungenFenster::_mail_beendet(bool erfolg, const QString& fehler, int anzahl) {
    // Before the box: the window may go while it is open.
    _versand_signale.reset();
    _berichtknoepfe_stellen();
    if (erfolg)
        rueckfrage::information(this, t("Gesendet"),
                                sprache::t_n("Die Auswertung wurde an {n} Empfänger gesendet.",
                                             "Die Auswertung wurde an {n} Empfänger gesendet.", anzahl));
    else
        rueckfrage::warnung(this, t("Versand fehlgeschlagen"), fehler);
}

}  // namespace auswertungen
