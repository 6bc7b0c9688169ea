// The last readings of the fields of a source: the value of the last good reading, kept
// through failed readings, with the good value before its last change beside it.

#include "db/datenbank.h"

#include "db/zeilen.h"
#include "preise/staffeln.h"

#include <algorithm>
#include <cmath>

namespace db {

namespace {

// Two good numbers closer than this are the same price read twice (rounding on the page).
constexpr double ZAHL_TOLERANZ = 0.0001;

Wert als_wert(const std::optional<QString>& text) { return text ? Wert(*text) : Wert(); }
Wert als_wert(std::optional<double> zahl) { return zahl ? Wert(*zahl) : Wert(); }

}  // namespace

bool Datenbank::feldwert_speichern(qint64 feld_id, const std::optional<QString>& wert, std::optional<double> zahl,
                                   const QString& status) {
    const auto alt = con.erste(u"SELECT letzter_wert, letzte_zahl, letzter_status FROM feld WHERE id = ?", {feld_id});
    if (!alt) return false;
    if (status != u"ok") {
        // A failed reading says nothing about the value: only its status is kept.
        con.ausfuehren(u"UPDATE feld SET letzter_status = ? WHERE id = ?", {status, feld_id});
        return false;
    }

    bool geaendert = false;
    if (text_oder(*alt, u"letzter_status") == u"ok") {
        const std::optional<double> alte_zahl = ist_null((*alt)[1]) ? std::nullopt : als_zahl((*alt)[1]);
        if (zahl && alte_zahl)
            geaendert = std::fabs(*zahl - *alte_zahl) > ZAHL_TOLERANZ;
        else
            geaendert = wert.value_or(QString()) != text_oder(*alt, u"letzter_wert", QString());
    }

    // One statement: SQLite reads the old values on the right-hand side, so the previous
    // columns receive the value being replaced.
    if (geaendert)
        con.ausfuehren(u"UPDATE feld SET vorheriger_wert = letzter_wert, vorherige_zahl = letzte_zahl, "
                       u"letzter_wert = ?, letzte_zahl = ?, letzter_status = ? WHERE id = ?",
                       {als_wert(wert), als_wert(zahl), status, feld_id});
    else
        con.ausfuehren(u"UPDATE feld SET letzter_wert = ?, letzte_zahl = ?, letzter_status = ? WHERE id = ?",
                       {als_wert(wert), als_wert(zahl), status, feld_id});
    return geaendert;
}

QStringList Datenbank::alle_feldnamen() {
    // A name used at several positions is listed at its first one.
    QStringList namen;
    for (const Zeile& z : con.abfrage(u"SELECT name FROM feld GROUP BY name ORDER BY MIN(sortierung), name"))
        namen << als_text(z[0]);
    return namen;
}

void Datenbank::staffelwerte_automatisch_speichern(qint64 artikel_id, const QString& preise, const QString& mengen) {
    struct Automatisch {
        QString name;
        QString selektor;
        bool ist_preis;
    };
    const Automatisch felder[] = {{QStringLiteral("Staffelpreis"), QStringLiteral("@staffelpreis"), true},
                                  {QStringLiteral("Staffelmenge"), QStringLiteral("@staffelmenge"), false}};

    std::optional<double> niedrigster;
    for (const preise::Staffel& s : preise::staffeln_aus_text(preise, mengen))
        niedrigster = niedrigster ? std::min(*niedrigster, s.preis) : s.preis;

    Transaktion t(con);
    for (const Automatisch& f : felder) {
        Wert id = con.wert(u"SELECT id FROM feld WHERE artikel_id = ? AND name = ? ORDER BY id LIMIT 1",
                           {artikel_id, f.name});
        if (ist_null(id)) {
            con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, sortierung) "
                           u"VALUES (?, ?, ?, ?, (SELECT COALESCE(MAX(sortierung), -1) + 1 FROM feld WHERE artikel_id = ?))",
                           {artikel_id, f.name, f.selektor, qint64(f.ist_preis ? 1 : 0), artikel_id});
            id = con.letzte_id();
        }
        const qint64 feld_id = als_ganz(id).value_or(0);
        if (f.ist_preis)
            feldwert_speichern(feld_id, preise, niedrigster, QStringLiteral("ok"));
        else
            feldwert_speichern(feld_id, mengen, std::nullopt, QStringLiteral("ok"));
    }
    t.fertig();
}

}  // namespace db
