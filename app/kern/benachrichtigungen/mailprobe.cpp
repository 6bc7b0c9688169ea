/*
 * Builds a test mail job and a report preview from the dialog's field values. The two checks are
 * meant to come before testmail_auftrag, which does not repeat them. Job and preview take their
 * threshold and filter from the fields, but only the preview follows the chosen interval.
 */
#include "benachrichtigungen/mailprobe.h"

#include "basis/anzeige.h"
#include "benachrichtigungen/aenderungsbericht_mappe.h"
#include "benachrichtigungen/mail_einstellungen.h"
#include "benachrichtigungen/mailauftrag.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"

using sprache::t;

namespace benachrichtigungen {

namespace {

std::string u8(const QString& text) { return text.toStdString(); }

// Used by the completeness check and the job alike, so a sender of blanks gives way to the user
// name in both.
QString absender_von(const Mailfelder& f) {
    const QString absender = f.absender.trimmed();
    return absender.isEmpty() ? f.benutzer.trimmed() : absender;
}

}  // namespace

bool testmail_vollstaendig(const Mailfelder& f) {
    // Counts the addresses _empfaenger finds rather than testing the typed text.
    return !f.server.trimmed().isEmpty() && !_empfaenger(f.empfaenger).isEmpty() && !absender_von(f).isEmpty();
}

bool testmail_kennwort_fehlt(const Mailfelder& f, const QString& passwort) {
    // The password is not trimmed, so one made of blanks counts as present.
    return !f.benutzer.trimmed().isEmpty() && passwort.isEmpty();
}

basis::Json testmail_auftrag(db::Datenbank& db, const Mailfelder& f, const QString& passwort,
                             const QDateTime& jetzt) {
    const Aenderungsbericht bericht = excel_erstellen(db, jetzt.addDays(-1), jetzt, f.schwelle, f.nur_wichtige);
    basis::Json empfaenger = basis::Json::array();
    for (const QString& adresse : _empfaenger(f.empfaenger)) empfaenger.push_back(u8(adresse));
    // The keys and their order of konfiguration(), which the sender reads.
    basis::Json config = basis::Json::object();
    config["server"] = u8(f.server.trimmed());
    config["port"] = f.port;
    config["sicherheit"] = u8(f.sicherheit);
    config["benutzer"] = u8(f.benutzer.trimmed());
    config["absender"] = u8(absender_von(f));
    config["empfaenger"] = std::move(empfaenger);
    // Taken from the parameter, not from f.passwort: an empty field there means the stored
    // password, which the caller has to supply.
    config["passwort"] = u8(passwort);
    return auftrag_zusammenstellen(std::move(config), bericht, jetzt, t("Kelvaro Testbericht"),
                                   QStringLiteral("kelvaro_testbericht.xlsx"), f.schwelle, f.nur_wichtige);
}

Berichtsvorschau berichtsvorschau(db::Datenbank& db, const Mailfelder& f, const QDateTime& bis) {
    Berichtsvorschau v;
    v.bis = bis;
    // Counted back from bis, not from the last send as berichtszeitraum does: weekly with bis on
    // 13.05. at 08:00 starts on 06.05. at 08:00.
    v.seit = bis.addDays(f.intervall == u"woechentlich" ? -7 : -1);
    v.schwelle = f.schwelle;
    v.ereignisse = preisereignisse(db, v.seit, v.bis, f.schwelle, f.nur_wichtige);
    return v;
}

QString vorschau_kopf(const Berichtsvorschau& v) {
    const auto anzahl = static_cast<qint64>(v.ereignisse.size());
    // Both forms are the same text because "Treffer" does not change in the plural; t_n still gets
    // the count for languages where it matters.
    return sprache::t_n("Zeitraum: {von} bis {bis} · Mindeständerung: {schwelle} % · {n} Treffer",
                        "Zeitraum: {von} bis {bis} · Mindeständerung: {schwelle} % · {n} Treffer", anzahl,
                        {{u"von", basis::anzeige_zeit(v.seit, u" ")},
                         {u"bis", basis::anzeige_zeit(v.bis, u" ")},
                         {u"schwelle", basis::zahl_anzeige(v.schwelle, 1, false)},
                         {u"n", basis::ganz_anzeige(anzahl)}});
}

}  // namespace benachrichtigungen
