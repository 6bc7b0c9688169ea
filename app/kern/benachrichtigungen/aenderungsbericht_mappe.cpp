/*
 * Turns the price events of a period into a two-sheet workbook held as bytes. excel_erstellen
 * fetches the events once and keeps them in the result, so the first sheet and the list handed
 * back cannot differ. The first sheet is filled from that list, the second from the reliability
 * figures the database works out for a number of days. Packing comes last, after both sheets are
 * complete, and its failure becomes an exception, so no half-built report is returned.
 */
#include "benachrichtigungen/aenderungsbericht_mappe.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/mappe.h"
#include "db/datenbank.h"
#include "db/zuverlaessigkeit.h"
#include "sprache/sprache.h"

#include <algorithm>
#include <array>

using sprache::t;

namespace benachrichtigungen {

namespace {

// Excel multiplies by 100 when it shows a percent format, so the cells using this one hold
// fractions: 2.5 percent is stored as 0.025 and shown as 2.5%.
const QString PROZENT = QStringLiteral("0.0%");
const QString WAEHRUNG = QStringLiteral("#,##0.00 \"€\"");

// The header style of both sheets.
basis::Zellformat kopfformat() {
    basis::Zellformat f;
    f.fett = true;
    f.schriftfarbe = QStringLiteral("FFFFFF");
    f.fuellung = QStringLiteral("0B62D4");
    return f;
}

// Sets nothing but the number format, so font and fill stay at their defaults.
basis::Zellformat zahlformat(const QString& code) {
    basis::Zellformat f;
    f.zahlformat = code;
    return f;
}

// The period's ends as the interface language writes a time in a report.
QString zeit_text(const QDateTime& zeit) { return basis::anzeige_zeit(zeit, u" "); }

// Rows and columns count from 0. Rows 0 to 3 name the period and the choices made, row 4 stays
// empty, row 5 holds the headings and the events follow from row 6.
void aenderungen_blatt(basis::Arbeitsblatt& blatt, const std::vector<Preisereignis>& ereignisse, const QDateTime& seit,
                       const QDateTime& bis, double schwelle, bool nur_wichtige) {
    blatt.text(0, 0, t("Kelvaro Preisänderungen"));
    blatt.text(1, 0, t("Zeitraum"));
    blatt.text(1, 1, zeit_text(seit));
    blatt.text(1, 2, t("bis"));
    blatt.text(1, 3, zeit_text(bis));
    blatt.text(2, 0, t("Mindeständerung"));
    // The threshold arrives in percent: 5 becomes 0.05 and is shown as 5.0%.
    blatt.zahl(2, 1, schwelle / 100.0, zahlformat(PROZENT));
    blatt.text(3, 0, t("Artikelauswahl"));
    blatt.text(3, 1, nur_wichtige ? t("Nur priorisierte Artikel") : t("Alle Artikel"));

    constexpr int KOPFZEILE = 5;
    // The order here is the column order. A new column also needs its cell in the event loop, its
    // width in BREITEN and a higher last column in the filter.
    const std::array<QString, 11> kopf{t("Zeitpunkt"), t("Eigene Nr."), t("Bezeichnung"), t("Bereich"),
                                       t("Händler"),   t("Vorher"),     t("Jetzt"),       t("Änderung"),
                                       t("Änderung %"), t("Eigener VK"), t("Priorisiert")};
    const basis::Zellformat kopfstil = kopfformat();
    for (int c = 0; c < int(kopf.size()); ++c) blatt.text(KOPFZEILE, c, kopf[std::size_t(c)], kopfstil);

    const basis::Zellformat geld = zahlformat(WAEHRUNG);
    const basis::Zellformat prozent = zahlformat(PROZENT);
    basis::Zellformat link;
    link.schriftfarbe = QStringLiteral("0563C1");
    link.unterstrichen = true;
    const QString ja = t("Ja");
    const QString nein = t("Nein");
    // Starts on the heading row and is raised before each event is written, so the first event
    // lands on row 6 and an empty list leaves the headings alone.
    int r = KOPFZEILE;
    for (const Preisereignis& e : ereignisse) {
        ++r;
        blatt.text(r, 0, e.zeitpunkt);
        blatt.text(r, 1, e.eigene_nummer);
        blatt.text(r, 2, e.bezeichnung);
        blatt.text(r, 3, e.bereich);
        // An address that cannot be a link (not http or https, beyond Excel's limits) leaves
        // a plain cell.
        const bool verlinkt = !e.url.isEmpty() && blatt.verweis(r, 4, e.url);
        blatt.text(r, 4, e.shop, verlinkt ? link : basis::Zellformat{});
        blatt.zahl(r, 5, e.vorher, geld);
        blatt.zahl(r, 6, e.jetzt, geld);
        blatt.zahl(r, 7, e.aenderung, geld);
        blatt.zahl(r, 8, e.prozent / 100.0, prozent);
        // An article without an own price gets an empty cell in the money format; a 0 would read
        // as a real price.
        if (e.eigener_preis)
            blatt.zahl(r, 9, *e.eigener_preis, geld);
        else
            blatt.leer(r, 9, geld);
        blatt.text(r, 10, e.wichtig ? ja : nein);
    }

    blatt.fixieren(KOPFZEILE + 1, 0);
    // The range starts at the headings and never ends above them, even without events. Three
    // events give rows 5 to 8.
    blatt.filter(KOPFZEILE, 0, std::max(KOPFZEILE, blatt.letzte_zeile()), 10);
    constexpr std::array<double, 11> BREITEN{19, 16, 32, 20, 25, 13, 13, 13, 14, 13, 13};
    for (int c = 0; c < int(BREITEN.size()); ++c) blatt.spaltenbreite(c, BREITEN[std::size_t(c)]);
}

void zuverlaessigkeit_blatt(basis::Arbeitsblatt& blatt, const db::Zuverlaessigkeit& z) {
    const basis::Zellformat kopfstil = kopfformat();
    blatt.text(0, 0, t("Kennzahl"), kopfstil);
    blatt.text(0, 1, t("Wert"), kopfstil);
    const std::array<std::pair<QString, qint64>, 4> zaehler{{{t("Abfrageversuche"), z.gesamt},
                                                              {t("Erfolgreich"), z.ok},
                                                              {t("Plausibilität prüfen"), z.auffaellig},
                                                              {t("Fehler"), z.fehler}}};
    int r = 0;
    // The row is raised before each label, so the four counters fill rows 1 to 4 below the
    // headings.
    for (const auto& [name, wert] : zaehler) {
        blatt.text(++r, 0, name);
        blatt.zahl(r, 1, double(wert));
    }
    blatt.text(++r, 0, t("Erfolgsquote"));
    // Without a rate the label stays and its value cell is left unwritten, so the next figure
    // keeps its row.
    if (z.quote) blatt.zahl(r, 1, *z.quote);
    blatt.text(++r, 0, t("Artikel ohne Abfrage"));
    blatt.zahl(r, 1, double(z.ohne_pruefung));
    blatt.spaltenbreite(0, 28);
    blatt.spaltenbreite(1, 16);
}

}  // namespace

Aenderungsbericht excel_erstellen(db::Datenbank& db, const QDateTime& seit, const QDateTime& bis, double schwelle,
                                  bool nur_wichtige) {
    Aenderungsbericht bericht;
    bericht.ereignisse = preisereignisse(db, seit, bis, schwelle, nur_wichtige);

    basis::Arbeitsmappe mappe;
    aenderungen_blatt(mappe.blatt(t("Preisänderungen")), bericht.ereignisse, seit, bis, schwelle, nur_wichtige);
    // Whole calendar days, both ends counted: the key figures go back that many days from now.
    const qint64 tage = std::max<qint64>(1, seit.date().daysTo(bis.date()) + 1);
    // From the 1st to the 7th of a month daysTo gives 6, so 7 days are evaluated. Where the end
    // lies before the start, the lower bound still asks for one day.
    zuverlaessigkeit_blatt(mappe.blatt(t("Zuverlässigkeit")), db.zuverlaessigkeit_auswerten(tage));

    // Texts are always stored as text cells (basis::Arbeitsmappe), so nothing that a user or a
    // retailer's page typed can leave as a formula.
    QString fehler;
    // An empty result means the packing failed; the reason is then in fehler and goes out as the
    // exception's text.
    std::optional<QByteArray> bytes = mappe.bytes(&fehler);
    if (!bytes) throw basis::Laufzeitfehler(fehler);
    bericht.xlsx = std::move(*bytes);
    return bericht;
}

}  // namespace benachrichtigungen
