// The product-identity records of a source that the article store writes: confirming the
// stored master data as the source's product basis.

#include "db/datenbank.h"

#include "basis/text.h"
#include "basis/zeit.h"
#include "db/zeilen.h"

#include <QRegularExpression>

namespace db {

namespace {

QString wert_von(const std::map<QString, QString>& werte, const char* schluessel) {
    const auto it = werte.find(QString::fromLatin1(schluessel));
    return it == werte.end() ? QString() : basis::trimmen(it->second);
}

// A content text that names an amount with a unit ("500 g", "1,5 l", "6 Stück").
bool inhalt_lesbar(const QString& inhalt) {
    static const QRegularExpression muster(
        QStringLiteral("\\d+(?:[.,]\\d+)?\\s*(?:kg|mg|g|ml|cl|dl|l|stk\\.?|stück|st\\.?|m|cm|mm)(?![\\p{L}])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return muster.match(inhalt).hasMatch();
}

// The rating without reference, strongest evidence first, for use until the product
// identity unit installs its own.
std::pair<QString, QString> eingebauter_nachweis(const std::map<QString, QString>& werte) {
    QString ean;
    for (const QChar c : wert_von(werte, "ean"))
        if (c.isDigit()) ean += c;
    if (!ean.isEmpty()) return {QStringLiteral("stark"), QStringLiteral("EAN/GTIN")};
    if (!basis::woerter_teilen(basis::falten(wert_von(werte, "hersteller_nr"))).isEmpty())
        return {QStringLiteral("stark"), QStringLiteral("Herstellernummer")};
    if (!wert_von(werte, "haendler_nr").isEmpty())
        return {QStringLiteral("gut"), QStringLiteral("Händler-Artikelnummer")};
    const bool inhalt = inhalt_lesbar(wert_von(werte, "inhalt"));
    const bool titel = !wert_von(werte, "bezeichnung").isEmpty();
    if (inhalt && titel && !wert_von(werte, "marke").isEmpty())
        return {QStringLiteral("plausibel"), QStringLiteral("Marke + Bezeichnung + Inhalt")};
    if (inhalt && titel) return {QStringLiteral("schwach"), QStringLiteral("Bezeichnung + Inhalt")};
    return {QStringLiteral("offen"), QStringLiteral("keine eindeutige Produktkennung")};
}

}  // namespace

std::function<std::pair<QString, QString>(const std::map<QString, QString>&)> Datenbank::identitaetsnachweis;

void Datenbank::produktbasis_bestaetigen(qint64 artikel_id) {
    const std::optional<Zeile> zeile = artikel(artikel_id);
    if (!zeile) return;
    // Master data only: the stored values as they are; the retailer's number has no
    // stored counterpart.
    std::map<QString, QString> werte;
    for (const char* s : {"ean", "hersteller_nr", "marke", "inhalt", "bezeichnung", "bild_url"})
        werte[QString::fromLatin1(s)] = text_oder(*zeile, QString::fromLatin1(s), QStringLiteral(""));
    werte[QStringLiteral("haendler_nr")] = QStringLiteral("");
    const QString nachweis = (identitaetsnachweis ? identitaetsnachweis(werte) : eingebauter_nachweis(werte)).second;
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
