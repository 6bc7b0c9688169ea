// The weekly mail report's job on the generated file: due (never sent), the last seven days up
// to the newest reading, every setting complete; the workbook is read back afterwards, not
// timed, and must list exactly the job's events.

#include "bench.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "benachrichtigungen/mailauftrag.h"
#include "bib/mappe_lesen.h"

#include <QTemporaryDir>

#include <cstdio>

namespace bench {

void mail_vorbereiten(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const auto uhr = uhr_auf_letzte_lesung(datenbank);
    for (const auto& [name, wert] : std::initializer_list<std::pair<const char*, const char*>>{
             {"mail_aktiv", "1"},
             {"mail_intervall", "woechentlich"},
             {"mail_letzter_versand", ""},
             {"mail_schwelle", "5.0"},
             {"mail_nur_wichtige", "0"},
             {"mail_server", "smtp.kelvaro.test"},
             {"mail_port", "587"},
             {"mail_absender", "bericht@kelvaro.test"},
             {"mail_empfaenger", "einkauf@kelvaro.test"}})
        datenbank.einstellung_setzen(QString::fromLatin1(name), QString::fromLatin1(wert));
    // The password store's folder, without a stored password.
    QTemporaryDir datenordner;
    if (!datenordner.isValid()) throw basis::Laufzeitfehler(QStringLiteral("Es lässt sich kein temporärer Ordner anlegen."));

    std::optional<basis::Json> auftrag;
    lauf.messen([&] { auftrag = benachrichtigungen::versand_vorbereiten(datenbank, datenordner.path()); });
    if (!auftrag || !(*auftrag)["xlsx"].is_binary())
        throw basis::Laufzeitfehler(QStringLiteral("Kein Auftrag mit Arbeitsmappe vorbereitet."));
    const auto& b = (*auftrag)["xlsx"].get_binary();
    const QByteArray xlsx(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
    const testbib::Gelesen mappe = testbib::mappe_lesen(xlsx);
    const qsizetype ereignisse = qsizetype((*auftrag)["ereignisse"].size());
    if (!mappe.fehler.isEmpty() || mappe.blaetter.size() != 2)
        throw basis::Laufzeitfehler(QStringLiteral("Die Arbeitsmappe ist nicht lesbar: ") + mappe.fehler);
    if (ereignisse == 0 || mappe.blaetter[0].letzte_zeile != 6 + ereignisse)
        throw basis::Laufzeitfehler(QStringLiteral("Die Mappe hat %1 Zeilen für %2 Preisänderungen.")
                                        .arg(mappe.blaetter[0].letzte_zeile)
                                        .arg(ereignisse));
    if (!mappe.blaetter[1].zelle(QStringLiteral("B2")).zahl.value_or(0))
        throw basis::Laufzeitfehler(QStringLiteral("Das Zuverlässigkeitsblatt zählt keine Abfrage."));
    std::fprintf(stdout, "  mail_vorbereiten: %lld Preisänderungen, %lld Bytes Arbeitsmappe, %zu Links\n",
                 static_cast<long long>(ereignisse), static_cast<long long>(xlsx.size()), mappe.blaetter[0].links.size());
    std::fflush(stdout);
}

}  // namespace bench
