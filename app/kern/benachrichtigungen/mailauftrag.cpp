/*
 * Turns the stored settings and the price changes since the last send into one JSON job.
 * versand_vorbereiten runs the due test first, then checks the connection record, works out period
 * and threshold, has the workbook built and hands all parts to auftrag_zusammenstellen. That
 * function reads no settings and no database, so the test mail uses it as well and gets a job of
 * the same shape.
 */
#include "benachrichtigungen/mailauftrag.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "benachrichtigungen/aenderungsbericht_mappe.h"
#include "benachrichtigungen/mail_einstellungen.h"
#include "benachrichtigungen/mailbericht.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"

#include <cmath>
#include <cstdint>

using sprache::t;

namespace benachrichtigungen {

namespace {

std::string u8(const QString& text) { return text.toStdString(); }

// A missing key and a value that is no string both give the empty text, so callers need a single
// isEmpty test for either case.
QString text_von(const basis::Json& record, const char* schluessel) {
    const auto it = record.find(schluessel);
    return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The stored threshold: empty is 5.0; otherwise a number written with a decimal point.
double schwelle_lesen(const QString& roh) {
    if (roh.isEmpty()) return 5.0;
    const std::optional<double> zahl = basis::float_lesen(roh);
    // Infinity and NaN are refused as well: zaehlt_als_ereignis drops a change only if it is below
    // the threshold, so NaN would let every real change through and infinity would hold back every
    // finite one.
    if (!zahl || !std::isfinite(*zahl))
        throw basis::Eingabefehler(
            t("Die gespeicherte Mindeständerung „{wert}“ ist keine Zahl. Bitte tragen Sie in den Einstellungen eine "
              "Zahl mit Dezimalpunkt ein, zum Beispiel 5.0.",
              {{u"wert", roh}}));
    return *zahl;
}

}  // namespace

basis::Json ereignis_json(const Preisereignis& e) {
    basis::Json j = basis::Json::object();
    j["artikel_id"] = e.artikel_id;
    j["zeitpunkt"] = u8(e.zeitpunkt);
    j["eigene_nummer"] = u8(e.eigene_nummer);
    j["bezeichnung"] = u8(e.bezeichnung);
    j["bereich"] = u8(e.bereich);
    j["shop"] = u8(e.shop);
    j["url"] = u8(e.url);
    j["vorher"] = e.vorher;
    j["jetzt"] = e.jetzt;
    j["aenderung"] = e.aenderung;
    j["prozent"] = e.prozent;
    // Without an own price the key stays in the record with a null value.
    j["eigener_preis"] = e.eigener_preis ? basis::Json(*e.eigener_preis) : basis::Json();
    j["wichtig"] = e.wichtig;
    j["profil"] = u8(e.profil);
    return j;
}

std::optional<basis::Json> versand_vorbereiten(db::Datenbank& db, const QString& datenordner,
                                               std::optional<QDateTime> jetzt) {
    // Fixed once and handed on, so that a run around midnight cannot pass the due test on one date
    // and name its report after the next.
    const QDateTime nun = jetzt.value_or(basis::jetzt());
    // Tested before the settings are checked: incomplete mail settings raise no error while no
    // report is due.
    if (!faellig(db, nun)) return std::nullopt;

    basis::Json config = konfiguration(db, datenordner);
    // A missing "empfaenger" reads as null and fails is_array, so empty() is asked of an array
    // only.
    if (text_von(config, "server").isEmpty() || !config["empfaenger"].is_array() || config["empfaenger"].empty())
        throw basis::Eingabefehler(t("E-Mail-Server oder Empfänger fehlt."));
    if (text_von(config, "absender").isEmpty()) config["absender"] = config["benutzer"];
    // Read again after the fallback: a user name that is empty or no string ends here too.
    if (text_von(config, "absender").isEmpty()) throw basis::Eingabefehler(t("Absender fehlt."));

    const auto [seit, bis] = berichtszeitraum(db, nun);
    const double schwelle = schwelle_lesen(db.einstellung(QStringLiteral("mail_schwelle"), QStringLiteral("5.0")));
    const bool nur_wichtige = db.einstellung(QStringLiteral("mail_nur_wichtige"), QStringLiteral("0")) == u"1";
    Aenderungsbericht bericht = excel_erstellen(db, seit, bis, schwelle, nur_wichtige);

    // The same reading of the interval as in mailbericht.cpp, where anything but "woechentlich" is
    // daily, so the subject matches the due test.
    const bool woche = db.einstellung(QStringLiteral("mail_intervall"), QStringLiteral("taeglich")) == u"woechentlich";
    return auftrag_zusammenstellen(
        std::move(config), bericht, bis,
        t("Kelvaro {art} – {datum}", {{u"art", woche ? t("Wochenbericht") : t("Tagesbericht")},
                                      {u"datum", basis::datum_anzeige(bis.date())}}),
        QStringLiteral("kelvaro_aenderungen_") + bis.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".xlsx"),
        schwelle, nur_wichtige);
}

basis::Json auftrag_zusammenstellen(basis::Json config, const Aenderungsbericht& bericht, const QDateTime& zeitpunkt,
                                    const QString& betreff, const QString& dateiname, double schwelle,
                                    bool nur_wichtige) {
    basis::Json ereignisse = basis::Json::array();
    for (const Preisereignis& e : bericht.ereignisse) ereignisse.push_back(ereignis_json(e));
    // The workbook is copied byte by byte into a JSON binary value, since a JSON string has to be
    // valid UTF-8; the job then no longer depends on bericht.
    const auto* anfang = reinterpret_cast<const std::uint8_t*>(bericht.xlsx.constData());

    basis::Json auftrag = basis::Json::object();
    auftrag["config"] = std::move(config);
    auftrag["xlsx"] = basis::Json::binary(std::vector<std::uint8_t>(anfang, anfang + bericht.xlsx.size()));
    auftrag["ereignisse"] = std::move(ereignisse);
    auftrag["zeitpunkt"] = u8(basis::iso_sekunden(zeitpunkt));
    auftrag["betreff"] = u8(betreff);
    auftrag["dateiname"] = u8(dateiname);
    auftrag["schwelle"] = schwelle;
    auftrag["nur_wichtige"] = nur_wichtige;
    return auftrag;
}

}  // namespace benachrichtigungen
