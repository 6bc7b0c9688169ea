// The immediate actions of the dialog's buttons and the status lines they keep current. Each
// is one hook: the dialog calls it with its controls as they stand (saved or not) and hands
// them to the unit that carries the action out. A command whose unit is not built yet says so
// in a box, and its status line stays empty.
#include "einstellungen/einstellungen.h"

#include "basis/anzeige.h"
#include "benachrichtigungen/mailprobe.h"
#include "db/datenbank.h"
#include "einstellungen/alles_loeschen.h"
#include "einstellungen/mailvorschau.h"
#include "einstellungen/speicherbereich.h"
#include "einstellungen/testmail.h"
#include "einstellungen/zeitplanbereich.h"
#include "rueckfrage/rueckfrage.h"
#include "sicherungen/sicherungen.h"
#include "sprache/sprache.h"
#include "updater/herunterladen.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace einstellungen {

using sprache::t;

namespace {

// The mail fields as the dialog shows them, saved or not.
benachrichtigungen::Mailfelder mailfelder(const EinstellungenDialog& d) {
    benachrichtigungen::Mailfelder f;
    f.server = d.mail_server->text();
    f.port = d.mail_port->value();
    f.sicherheit = d.mail_sicherheit->currentData().toString();
    f.benutzer = d.mail_benutzer->text();
    f.absender = d.mail_absender->text();
    f.empfaenger = d.mail_empfaenger->text();
    f.passwort = d.mail_passwort->text();
    f.intervall = d.mail_intervall->currentData().toString();
    f.schwelle = d.mail_schwelle->value();
    f.nur_wichtige = d.mail_nur_wichtige->isChecked();
    return f;
}

Zeitfelder zeitfelder(const EinstellungenDialog& d) {
    return Zeitfelder{d.zeitplan_modus,         d.zeitplan_stunden, d.zeitplan_uhrzeit, d.beschriftung_abstand,
                      d.beschriftung_uhrzeit,   d.zeitplan_rhythmus_hinweis, d.btn_aufgabe, d.btn_aufgabe_weg,
                      d.windows_aufgabe_status, d.zeitplan_an};
}

}  // namespace

// Mail: the test mail and the preview of the next report.
void EinstellungenDialog::testmail_senden() { einstellungen::testmail_senden(this, btn_mail_test, *db, mailfelder(*this)); }
void EinstellungenDialog::mail_vorschau() { einstellungen::mail_vorschau(this, *db, mailfelder(*this)); }

// Schedule: the hint line under the rhythm, the system task and its status line.
void EinstellungenDialog::_zeitfelder_zeigen() { zeitfelder_zeigen(zeitfelder(*this)); }
void EinstellungenDialog::aufgabe_einrichten() { einstellungen::aufgabe_einrichten(this, zeitfelder(*this)); }
void EinstellungenDialog::aufgabe_entfernen() { einstellungen::aufgabe_entfernen(this, zeitfelder(*this)); }
void EinstellungenDialog::_windows_aufgabe_status_aktualisieren(std::optional<bool> vorhanden) {
    aufgabe_status_aktualisieren(zeitfelder(*this), vorhanden);
}

// Storage: the overview with the evidence line, the clean-up, the evidence deletion, the data
// folder and the deletion of all data.
void EinstellungenDialog::speicher_aktualisieren() {
    einstellungen::speicher_aktualisieren(*db, speicher_stand);
    preisbeleg_stand->setText(preisbeleg_stand_text(db->preisbelege_platz()));
}
void EinstellungenDialog::speicher_optimieren() { einstellungen::speicher_optimieren(this, *db, btn_speicher_opt, speicher_stand); }
void EinstellungenDialog::preisbelege_loeschen() { einstellungen::preisbelege_loeschen(this, *db, preisbeleg_stand); }
void EinstellungenDialog::ordner_oeffnen() { einstellungen::ordner_oeffnen(); }
void EinstellungenDialog::alles_loeschen() { einstellungen::alles_loeschen(this, loeschumfeld); }

// Backup and restore, and the line on the last backup.
// They act with the folder and count the fields show, saved or not.
void EinstellungenDialog::sicherung_erstellen() {
    if (!sicherungsknoepfe.sicherung_jetzt) {
        rueckfrage::noch_nicht_gebaut(this, t("Jetzt sichern …"));
        return;
    }
    if (sicherungsknoepfe.sicherung_jetzt(this, sicherung_ordner->text().trimmed(), sicherung_max->value()))
        _sicherung_stand_aktualisieren();
}
void EinstellungenDialog::sicherung_wiederherstellen() {
    if (!sicherungsknoepfe.sicherung_wiederherstellen) {
        rueckfrage::noch_nicht_gebaut(this, t("Sicherung wiederherstellen …"));
        return;
    }
    sicherungsknoepfe.sicherung_wiederherstellen(this, sicherung_ordner->text().trimmed());
}
void EinstellungenDialog::sicherungsordner_oeffnen() {
    if (!sicherungsknoepfe.sicherungsordner_oeffnen) {
        rueckfrage::noch_nicht_gebaut(this, t("Sicherungsordner öffnen"));
        return;
    }
    sicherungsknoepfe.sicherungsordner_oeffnen(sicherung_ordner->text().trimmed());
}
void EinstellungenDialog::update_stand_wiederherstellen() {
    if (!sicherungsknoepfe.datenbank_wiederherstellen) {
        rueckfrage::noch_nicht_gebaut(this, t("Datenstand vor dem letzten Update wiederherstellen …"));
        return;
    }
    sicherungsknoepfe.datenbank_wiederherstellen(updater::datenbank_sicherung_pfad(), this);
}
void EinstellungenDialog::_sicherung_stand_aktualisieren() {
    if (sicherung_stand) {
        const std::optional<QDateTime> letzte = sicherungen::letzte_sicherung(*db);
        QString stand = letzte ? t("Letzte automatische Sicherung: {zeit}", {{u"zeit", basis::anzeige_zeit(*letzte)}})
                               : t("Noch keine automatische Sicherung.");
        if (const std::optional<QDateTime> hand = sicherungen::letzte_handsicherung(*db))
            stand += u'\n' + t("Letzte Sicherung von Hand: {zeit}", {{u"zeit", basis::anzeige_zeit(*hand)}});
        sicherung_stand->setText(stand);
    }
    if (update_sicherung_stand) {
        const QFileInfo kopie(updater::datenbank_sicherung_pfad());
        const bool da = kopie.isFile();
        update_sicherung_stand->setText(
            da ? t("Datenstand vor dem letzten Update vom {zeit}",
                   {{u"zeit", basis::anzeige_zeit(kopie.lastModified())}})
               : t("Es gibt keinen Datenstand von vor einem Update."));
        if (btn_update_wiederherstellen) btn_update_wiederherstellen->setEnabled(da);
    }
}

// The program update.
void EinstellungenDialog::update_pruefen() {
    if (!update_suchen) {
        rueckfrage::noch_nicht_gebaut(this, t("Nach Updates suchen"));
        return;
    }
    update_suchen(this, btn_update);
}

}  // namespace einstellungen
