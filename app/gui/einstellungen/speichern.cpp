// Saving the settings: the mail check, the protected password, every key in one transaction,
// the autostart entry, the browser settings, the restart note and the retailer list.
#include "einstellungen/einstellungen.h"

#include "abkuerzungen/abkuerzungen_dialog.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "benachrichtigungen/mail_passwort.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "haendler/markt.h"
#include "picker/beschriftung.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "zeitplan/zeitplan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QSaveFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>

#include <exception>
#include <optional>

namespace einstellungen {

using sprache::t;

namespace {

QString haken(const QCheckBox* h) { return h->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }
QString daten(const QComboBox* w) { return w->currentData().toString(); }
QString text(const QLineEdit* f) { return basis::trimmen(f->text()); }

// A spin box whose text the user left unreadable (emptied, a stray sign) still holds its last
// value: storing that would save something the user does not see. `name` is its caption.
void lesbar(const QAbstractSpinBox* feld, const QString& name) {
    if (!feld->hasAcceptableInput())
        throw basis::Eingabefehler(
            t("„{feld}“ enthält keine gültige Zahl. Bitte korrigieren Sie den Wert.", {{u"feld", name}}));
}
QString ganz(const QSpinBox* z, const QString& gezeigt) {
    lesbar(z, gezeigt);
    return QString::number(z->value());
}
QString ganz(const QSpinBox* z, const char* name) {
    return ganz(z, t(name));
}
QString dezimal(const QDoubleSpinBox* z, const char* name) {
    lesbar(z, t(name));
    return QString::number(z->value(), 'f', 1);
}

// Puts back what a failed save changed outside the database: the autostart entry and the
// sealed password file (its bytes, never the password itself). Errors here are dropped: the
// first one is reported.
void zuruecknehmen(bool autostart_geaendert, bool autostart_vorher, bool kennwort_geaendert,
                   const QString& kennwortdatei, const std::optional<QByteArray>& kennwort_vorher) {
    try {
        if (autostart_geaendert) zeitplan::autostart_setzen(autostart_vorher);
    } catch (const std::exception&) {
    }
    if (!kennwort_geaendert) return;
    if (!kennwort_vorher) {
        QFile::remove(kennwortdatei);
        return;
    }
    QSaveFile datei(kennwortdatei);
    if (datei.open(QIODevice::WriteOnly)) {
        datei.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        datei.write(*kennwort_vorher);
        datei.commit();
    }
}

}  // namespace

std::vector<std::pair<QString, QString>> EinstellungenDialog::_werte() const {
    auto k = [](const char* schluessel) { return QString::fromLatin1(schluessel); };
    return {
        {k("zeitplan_aktiv"), haken(zeitplan_an)},
        {k("zeitplan_modus"), daten(zeitplan_modus)},
        {k("zeitplan_stunden"), ganz(zeitplan_stunden, sprache::t_bei("Zeitplan", "Abstand"))},
        {k("zeitplan_uhrzeit"), zeitplan_uhrzeit->time().toString(QStringLiteral("HH:mm"))},
        {k("in_ablage_minimieren"), haken(ablage_haken)},
        {k("mit_windows_starten"), haken(autostart_haken)},
        {k("mail_aktiv"), haken(mail_aktiv)},
        {k("mail_intervall"), daten(mail_intervall)},
        {k("mail_schwelle"), dezimal(mail_schwelle, "Preisänderung ab")},
        {k("mail_nur_wichtige"), haken(mail_nur_wichtige)},
        {k("mail_empfaenger"), text(mail_empfaenger)},
        {k("mail_server"), text(mail_server)},
        {k("mail_port"), ganz(mail_port, "Port und Sicherheit")},
        {k("mail_sicherheit"), daten(mail_sicherheit)},
        {k("mail_benutzer"), text(mail_benutzer)},
        {k("mail_absender"), text(mail_absender)},
        {k("warte_ms"), ganz(warte, "Wartezeit nach dem Laden")},
        {k("timeout_s"), ganz(timeout, "Zeitlimit je Seite")},
        {k("pause_ms"), ganz(pause, "Pause zwischen zwei Seiten")},
        {k("bilder_laden"), haken(bilder)},
        {k("pruefung_aktiv"), haken(pruefung)},
        {k("pruefschwelle"), ganz(schwelle, "Sprung ab")},
        {k("verlauf_max"), ganz(verlauf_max, "Verlaufseinträge je Quelle")},
        {k("preisbeleg_modus"), daten(preisbeleg_modus)},
        {k("preisbeleg_schwelle"), dezimal(preisbeleg_schwelle, "Bei Preisänderung ab")},
        {k("preisbeleg_max"), ganz(preisbeleg_max, "Nachweise je Quelle")},
        {k("preisbeleg_speicher_mb"), ganz(preisbeleg_speicher, "Speichergrenze")},
        {k("speicher_auto"), haken(speicher_auto)},
        {k("csv_trenner"), daten(trenner)},
        {k("auto_export"), haken(auto_export)},
        {k("auto_export_ordner"), text(auto_ordner)},
        {k("auto_export_format"), daten(auto_format)},
        {k("sicherung_aktiv"), haken(sicherung_aktiv)},
        {k("sicherung_intervall"), daten(sicherung_intervall)},
        {k("sicherung_ordner"), text(sicherung_ordner)},
        {k("sicherung_max"), ganz(sicherung_max, "Aufbewahrte Sicherungen")},
        {k("sprache"), daten(sprachwahl)},
        {k("nachfassen_ms"), ganz(nachfassen, "Nachfassen bei spät geladenen Preisen")},
        {k("schrittleiste"), haken(schrittleiste_an)},
        {k("hilfe_knoepfe"), haken(hilfe_knoepfe_an)},
        {k("web_anmeldedaten_aktiv"), haken(web_anmeldedaten)},
        {k("user_agent"), text(user_agent)},
        {k("markt_land"), daten(markt_land)},
        {k("markt_bereich"), daten(markt_bereich)},
    };
}

void EinstellungenDialog::speichern() {
    // 1. The mail report must be able to work before anything is stored.
    if (mail_aktiv->isChecked()) {
        QStringList fehlt;
        if (text(mail_server).isEmpty()) fehlt << t("SMTP-Server");
        if (text(mail_empfaenger).isEmpty()) fehlt << t("Empfänger");
        if (text(mail_absender).isEmpty() && text(mail_benutzer).isEmpty()) fehlt << t("Absender oder Benutzername");
        if (!text(mail_benutzer).isEmpty() && mail_passwort->text().isEmpty() && !_mail_passwort_vorhanden)
            fehlt << t("Kennwort");
        if (!fehlt.isEmpty()) {
            rueckfrage::warnung(this, t("E-Mail-Bericht unvollständig"),
                                t("Bitte noch ausfüllen:") + QStringLiteral("\n\n  • ") +
                                    fehlt.join(QStringLiteral("\n  • ")));
            return;
        }
    }
    // The mail unit never logs in without encryption; with the report on, such an account
    // would only fail at the first report. While the report is off it sends nothing, and the
    // other settings must stay savable (the test mail refuses such a login by itself).
    if (mail_aktiv->isChecked() && daten(mail_sicherheit) == QLatin1String("keine") &&
        !text(mail_benutzer).isEmpty()) {
        rueckfrage::warnung(this, t("Anmeldung ohne Verschlüsselung"),
                            t("Mit Benutzername meldet sich Kelvaro nur über STARTTLS oder SSL/TLS an, damit das "
                              "Kennwort nie unverschlüsselt übertragen wird. Wählen Sie bei „Port und Sicherheit“ "
                              "STARTTLS oder SSL/TLS, oder leeren Sie das Feld „Benutzername“."));
        return;
    }

    std::vector<std::pair<QString, QString>> werte;
    try {
        werte = _werte();
    } catch (const basis::Eingabefehler& e) {
        rueckfrage::warnung(this, t("Eingabe prüfen"), e.meldung());
        return;
    }

    // 2. A typed password (not trimmed: blanks may belong to it) goes only into the
    // protected store. Its sealed file is kept aside, so that a failing write of the settings
    // below can put it back.
    const bool neues_kennwort = !mail_passwort->text().isEmpty();
    const QString kennwortdatei = benachrichtigungen::_geheimnis_pfad(db::data_dir());
    std::optional<QByteArray> kennwort_vorher;
    if (neues_kennwort) {
        QFile alt(kennwortdatei);
        if (alt.open(QIODevice::ReadOnly)) kennwort_vorher = alt.readAll();
        try {
            benachrichtigungen::passwort_speichern(db::data_dir(), mail_passwort->text());
        } catch (const basis::Fehler& e) {
            rueckfrage::warnung(this, t("Kennwort konnte nicht sicher gespeichert werden"), e.meldung());
            return;
        }
    }

    // 3. The autostart entry first: it is the one write outside the database besides the
    // password. When the settings cannot be written afterwards, both are put back, so a failed
    // save changes nothing.
    const bool autostart_vorher = zeitplan::autostart_gesetzt();
    const bool autostart_an = autostart_haken->isChecked();
    const QString sprache_vorher = db->einstellung(QStringLiteral("sprache"), QStringLiteral("auto"));
    try {
        try {
            if (autostart_an != autostart_vorher) zeitplan::autostart_setzen(autostart_an);
            db->einstellungen_setzen(werte);
        } catch (...) {
            zuruecknehmen(autostart_an != autostart_vorher, autostart_vorher, neues_kennwort, kennwortdatei,
                          kennwort_vorher);
            throw;
        }
    } catch (const std::exception& e) {
        rueckfrage::warnung(this, t("Einstellungen nicht gespeichert"),
                            t("Die Einstellungen konnten nicht gespeichert werden; es wurde nichts geändert.") +
                                QStringLiteral("\n\n") + basis::fehlertext(e));
        return;
    }
    if (neues_kennwort) {
        _mail_passwort_vorhanden = true;
        mail_passwort->clear();
        mail_passwort->setPlaceholderText(t("gespeichert – leer lassen zum Beibehalten"));
    }

    // After the commit: what the running program takes over at once.
    browser::user_agent_setzen(text(user_agent));
    browser::bilder_laden_setzen(bilder->isChecked());
    if (daten(sprachwahl) != sprache_vorher)
        rueckfrage::information(this, t("Neustart nötig"), t("Die Sprache wird beim nächsten Start des Programms umgestellt."));
    try {
        haendler::grundstock_anlegen(*db);
    } catch (const std::exception&) {
        // The list is brought in line again at the next save or start; the settings stand.
    }
    accept();
}

void EinstellungenDialog::woerterbuch_pflegen() {
    abkuerzungen::AbkuerzungenDialog dialog(*db, this, [](const QString& text, const QString& rolle) {
        return picker::beschriftung(text, rolle);
    });
    dialog.exec();
    _woerterbuch_stand_aktualisieren();
}

}  // namespace einstellungen
