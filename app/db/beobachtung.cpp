// The product-identity records of a source that the article store writes: confirming the
// stored master data as the source's product basis.

#include "db/datenbank.h"

#include "basis/zeit.h"
#include "db/zeilen.h"
#include "produktintelligenz/identitaet.h"

namespace db {

void Datenbank::produktbasis_bestaetigen(qint64 artikel_id) {
    const std::optional<Zeile> zeile = artikel(artikel_id);
    if (!zeile) return;
    // Master data only: the stored values as they are; the retailer's number has no
    // stored counterpart.
    std::map<QString, QString> werte;
    for (const char* s : {"ean", "hersteller_nr", "marke", "inhalt", "bezeichnung", "bild_url"})
        werte[QString::fromLatin1(s)] = text_oder(*zeile, QString::fromLatin1(s), QStringLiteral(""));
    werte[QStringLiteral("haendler_nr")] = QStringLiteral("");
    const QString nachweis = produktintelligenz::identitaetsnachweis(produktintelligenz::Felder(werte)).second;
    const QString jetzt = basis::iso_jetzt();

    Transaktion t(con);
    con.ausfuehren(
        u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen, ean, hersteller_nr, haendler_nr, "
        u"marke, inhalt, bezeichnung, bild_url, nachweis, preis, bestaetigt) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
        {artikel_id, jetzt, jetzt, werte[QStringLiteral("ean")], werte[QStringLiteral("hersteller_nr")],
         werte[QStringLiteral("haendler_nr")], werte[QStringLiteral("marke")], werte[QStringLiteral("inhalt")],
         werte[QStringLiteral("bezeichnung")], werte[QStringLiteral("bild_url")], nachweis,
         wert_oder(*zeile, u"letzter_preis")});
    con.ausfuehren(u"UPDATE produkt_ereignis SET erledigt = 1 WHERE artikel_id = ?", {artikel_id});
    con.ausfuehren(u"UPDATE artikel SET letzter_produkthinweis = '' WHERE id = ?", {artikel_id});
    t.fertig();
    con.commit();
}

}  // namespace db
