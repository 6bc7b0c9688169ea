// Saving the settings: the mail check, the protected password, the changed keys in one
// transaction, the autostart entry, the browser settings, the restart note and the retailer
// list.
#include "einstellungen/einstellungen.h"

#include "abgleich/abgleich.h"
#include "abkuerzungen/abkuerzungen_dialog.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "benachrichtigungen/mail_passwort.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "haendler/markt.h"
#include "picker/beschriftung.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "theme/platzhalter.h"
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
QString dezimal(const QDoubleSpinBox* z, const QString& name) {
    lesbar(z, name);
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

std::vector<EinstellungenDialog::Einstellungsfeld> EinstellungenDialog::_felder() const {
    auto k = [](const char* schluessel) { return QString::fromLatin1(schluessel); };
    return {
        {k("zeitplan_aktiv"), zeitplan_an, QString()},
        {k("zeitplan_modus"), zeitplan_modus, QString()},
        {k("zeitplan_stunden"), zeitplan_stunden, sprache::t_bei("Zeitplan", "Abstand")},
        {k("zeitplan_uhrzeit"), zeitplan_uhrzeit, QString()},
        {k("in_ablage_minimieren"), ablage_haken, QString()},
        {k("mit_windows_starten"), autostart_haken, QString()},
        {k("mail_aktiv"), mail_aktiv, QString()},
        {k("mail_intervall"), mail_intervall, QString()},
        {k("mail_schwelle"), mail_schwelle, t("Preisänderung ab")},
        {k("mail_nur_wichtige"), mail_nur_wichtige, QString()},
        {k("mail_empfaenger"), mail_empfaenger, QString()},
        {k("mail_server"), mail_server, QString()},
        {k("mail_port"), mail_port, t("Port und Sicherheit")},
        {k("mail_sicherheit"), mail_sicherheit, QString()},
        {k("mail_benutzer"), mail_benutzer, QString()},
        {k("mail_absender"), mail_absender, QString()},
        {k("warte_ms"), warte, t("Wartezeit nach dem Laden")},
        {k("timeout_s"), timeout, t("Zeitlimit je Seite")},
        {k("pause_ms"), pause, t("Pause zwischen zwei Seiten")},
        {k("bilder_laden"), bilder, QString()},
        {k("pruefung_aktiv"), pruefung, QString()},
        {k("pruefschwelle"), schwelle, t("Sprung ab")},
        {k("verlauf_max"), verlauf_max, t("Verlaufseinträge je Quelle")},
        {k("preisbeleg_modus"), preisbeleg_modus, QString()},
        {k("preisbeleg_schwelle"), preisbeleg_schwelle, t("Bei Preisänderung ab")},
        {k("preisbeleg_max"), preisbeleg_max, t("Nachweise je Quelle")},
        {k("preisbeleg_speicher_mb"), preisbeleg_speicher, t("Speichergrenze")},
        {k("speicher_auto"), speicher_auto, QString()},
        {k("csv_trenner"), trenner, QString()},
        {k("auto_export"), auto_export, QString()},
        {k("auto_export_ordner"), auto_ordner, QString()},
        {k("auto_export_format"), auto_format, QString()},
        {k("sicherung_aktiv"), sicherung_aktiv, QString()},
        {k("sicherung_intervall"), sicherung_intervall, QString()},
        {k("sicherung_ordner"), sicherung_ordner, QString()},
        {k("sicherung_max"), sicherung_max, t("Aufbewahrte Sicherungen")},
        {k("sprache"), sprachwahl, QString()},
        {k("nachfassen_ms"), nachfassen, t("Nachfassen bei spät geladenen Preisen")},
        {k("schrittleiste"), schrittleiste_an, QString()},
        {k("hilfe_knoepfe"), hilfe_knoepfe_an, QString()},
        {k("web_anmeldedaten_aktiv"), web_anmeldedaten, QString()},
        {k("user_agent"), user_agent, QString()},
        {k("markt_land"), markt_land, QString()},
        {k("markt_bereich"), markt_bereich, QString()},
    };
}

std::vector<std::pair<QString, QString>> EinstellungenDialog::_werte() const {
    std::vector<std::pair<QString, QString>> werte;
    for (const Einstellungsfeld& f : _felder()) {
        QString wert;
        if (const auto* h = qobject_cast<const QCheckBox*>(f.feld))
            wert = haken(h);
        else if (const auto* w = qobject_cast<const QComboBox*>(f.feld))
            wert = daten(w);
        else if (const auto* z = qobject_cast<const QLineEdit*>(f.feld))
            wert = text(z);
        else if (const auto* g = qobject_cast<const QSpinBox*>(f.feld))
            wert = ganz(g, f.zahlname);
        else if (const auto* d = qobject_cast<const QDoubleSpinBox*>(f.feld))
            wert = dezimal(d, f.zahlname);
        else if (const auto* u = qobject_cast<const QTimeEdit*>(f.feld))
            wert = u->time().toString(QStringLiteral("HH:mm"));
        werte.emplace_back(f.schluessel, wert);
    }
    return werte;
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

    // What differs from the store as the dialog read it is written (what the user changed, a
    // stored text the control shows in its own form, a key without a row); everything else
    // stays as stored, also what another window stored meanwhile. A value changed on both
    // sides is asked about.
    std::vector<abgleich::Aenderung> aenderungen;
    for (const auto& [schluessel, wert] : werte) {
        const db::Wert gelesen = _gelesen[schluessel];
        if (db::ist_text(gelesen) && std::get<QString>(gelesen) == wert) continue;
        aenderungen.push_back({schluessel, gelesen, db::Wert(wert)});
    }
    const auto gespeichert = [this](const QString& schluessel) {
        return db->con.wert(u"SELECT wert FROM einstellungen WHERE schluessel = ?", {schluessel});
    };
    abgleich::Abgleich abgleich(
        std::move(aenderungen), [this](const QString& k) { return _einstellungsname(k); },
        [this](const QString& k, const db::Wert& w) { return _einstellungsanzeige(k, w); });
    const std::optional<abgleich::Abgleich::Schreiben> schreiben = abgleich.entscheiden(this, gespeichert);
    if (!schreiben) return;
    std::vector<std::pair<QString, QString>> zu_schreiben;
    for (const auto& [schluessel, wert] : schreiben->werte) zu_schreiben.emplace_back(schluessel, db::als_text(wert));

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
            db::Arbeitseinheit einheit(db->con);
            // The compare of this write, under the write lock: what was weighed still stands.
            for (const auto& [schluessel, erwartet] : schreiben->erwartet)
                if (!(gespeichert(schluessel) == erwartet))
                    throw basis::Eingabefehler(t("Eine Einstellung wurde eben an anderer Stelle geändert. Bitte "
                                                 "speichern Sie noch einmal."));
            db->einstellungen_setzen(zu_schreiben);
            einheit.abschliessen();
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
        theme::platzhalter_ganz(mail_passwort);
    }

    // After the commit: what the running program takes over at once.
    // As stored: where the user kept a value stored elsewhere, that one applies.
    browser::user_agent_setzen(db->einstellung(QStringLiteral("user_agent"), QString()));
    browser::bilder_laden_setzen(db->einstellung(QStringLiteral("bilder_laden"), QStringLiteral("0")) == u"1");
    if (schreiben->enthaelt(QStringLiteral("sprache")) && daten(sprachwahl) != sprache_vorher)
        rueckfrage::information(this, t("Neustart nötig"), t("Die Sprache wird beim nächsten Start des Programms umgestellt."));
    try {
        haendler::grundstock_anlegen(*db);
    } catch (const std::exception&) {
        // The list is brought in line again at the next save or start; the settings stand.
    }
    accept();
}

QString EinstellungenDialog::_einstellungsname(const QString& schluessel) const {
    for (const Einstellungsfeld& f : _felder()) {
        if (f.schluessel != schluessel) continue;
        if (!f.zahlname.isEmpty()) return f.zahlname;
        if (const auto* h = qobject_cast<const QCheckBox*>(f.feld)) return h->text().remove(QLatin1Char('&'));
        // The caption of its row: the label whose buddy is the control or holds it.
        for (const QLabel* beschriftung : findChildren<QLabel*>())
            if (QWidget* partner = beschriftung->buddy(); partner && (partner == f.feld || partner->isAncestorOf(f.feld)))
                return beschriftung->text().remove(QLatin1Char('&'));
    }
    return schluessel;
}

QString EinstellungenDialog::_einstellungsanzeige(const QString& schluessel, const db::Wert& wert) const {
    const QString text = db::als_text(wert);
    if (text.isEmpty()) return t("(leer)");
    for (const Einstellungsfeld& f : _felder()) {
        if (f.schluessel != schluessel) continue;
        if (qobject_cast<const QCheckBox*>(f.feld)) return text == u"1" ? t("Ja") : t("Nein");
        if (const auto* w = qobject_cast<const QComboBox*>(f.feld); w && w->findData(text) >= 0)
            return w->itemText(w->findData(text));
    }
    return text;
}

void EinstellungenDialog::woerterbuch_pflegen() {
    abkuerzungen::AbkuerzungenDialog dialog(*db, this, [](const QString& text, const QString& rolle) {
        return picker::beschriftung(text, rolle);
    });
    dialog.exec();
    _woerterbuch_stand_aktualisieren();
}

}  // namespace einstellungen
