// The abbreviation dictionary in table `abkuerzung`: seeding and refilling from the matcher's
// built-in tables, reading, searching, the user's own entries and the counts.

#include "db/datenbank.h"

#include "basis/text.h"
#include "matcher/tabellen.h"
#include "sprache/sprache.h"

#include <QHash>

namespace db {

namespace {

qint64 ganz_oder_null(const Wert& w) { return als_ganz(w).value_or(0); }

}  // namespace

int Datenbank::woerterbuch_grundstock() {
    const qint64 n = ganz_oder_null(con.wert(u"SELECT COUNT(*) AS n FROM abkuerzung"));
    // Only an empty table is seeded, so that the user's changes and deletions of built-in
    // entries survive every later opening.
    if (n > 0) return 0;
    return woerterbuch_zuruecksetzen(true);
}

int Datenbank::woerterbuch_zuruecksetzen(bool nur_fehlende) {
    const QStringView sql = nur_fehlende
        ? QStringView(u"INSERT OR IGNORE INTO abkuerzung (kurz, art, lang, eigen) VALUES (?, ?, ?, 0)")
        : QStringView(u"INSERT INTO abkuerzung (kurz, art, lang, eigen) VALUES (?, ?, ?, 0) "
                      u"ON CONFLICT(kurz, art) DO UPDATE SET lang = excluded.lang, eigen = 0");
    const QString abkuerzung = QStringLiteral("abkuerzung");
    const QString synonym = QStringLiteral("synonym");

    std::vector<std::vector<Wert>> saetze;
    saetze.reserve(matcher::ABKUERZUNGEN().size() + matcher::SYNONYME().size());
    for (const auto& [kurz, lang] : matcher::ABKUERZUNGEN()) saetze.push_back({kurz, abkuerzung, lang});
    for (const auto& [kurz, lang] : matcher::SYNONYME()) saetze.push_back({kurz, synonym, lang});

    Transaktion t(con);
    con.ausfuehren_viele(sql, saetze);
    t.fertig();
    con.commit();
    // The number of built-in pairs gone through, not the number of rows written.
    return static_cast<int>(saetze.size());
}

Woerterbuch Datenbank::woerterbuch(const QString& art) {
    const std::vector<Zeile> zeilen = art.isEmpty()
        ? con.abfrage(u"SELECT kurz, lang FROM abkuerzung")
        : con.abfrage(u"SELECT kurz, lang FROM abkuerzung WHERE art = ?", {art});
    Woerterbuch ergebnis;
    ergebnis.reserve(zeilen.size());
    QHash<QString, std::size_t> stelle;
    for (const Zeile& z : zeilen) {
        const QString kurz = als_text(z[0]);
        const QString lang = als_text(z[1]);
        // A short form standing under both kinds: the row read last wins, at the first place.
        const auto it = stelle.constFind(kurz);
        if (it != stelle.constEnd()) {
            ergebnis[*it].second = lang;
        } else {
            stelle.insert(kurz, ergebnis.size());
            ergebnis.emplace_back(kurz, lang);
        }
    }
    return ergebnis;
}

std::vector<WoerterbuchEintrag> Datenbank::woerterbuch_eintraege(const QString& suchtext) {
    std::vector<Zeile> zeilen;
    if (!suchtext.isEmpty()) {
        // The search text is a bound value; "%" and "_" in it act as wildcards on purpose.
        const QString muster = u'%' + basis::klein(suchtext) + u'%';
        zeilen = con.abfrage(u"SELECT * FROM abkuerzung WHERE lower(kurz) LIKE ? OR lower(lang) LIKE ? ORDER BY art, kurz",
                             {muster, muster});
    } else {
        zeilen = con.abfrage(u"SELECT * FROM abkuerzung ORDER BY art, kurz");
    }
    std::vector<WoerterbuchEintrag> eintraege;
    eintraege.reserve(zeilen.size());
    for (const Zeile& z : zeilen)
        eintraege.push_back({als_text(z[u"kurz"]), als_text(z[u"art"]), als_text(z[u"lang"]), ganz_oder_null(z[u"eigen"])});
    return eintraege;
}

Antwort Datenbank::abkuerzung_setzen(const QString& kurz_eingabe, const QString& lang_eingabe, const QString& art) {
    const QString kurz = basis::klein(basis::trimmen(kurz_eingabe));
    const QString lang = basis::klein(basis::trimmen(lang_eingabe));
    if (kurz.isEmpty() || lang.isEmpty()) return {false, sprache::t("Bitte beide Felder ausfüllen.")};
    if (kurz == lang) return {false, sprache::t("Kurz- und Langform sind identisch.")};
    con.ausfuehren(u"INSERT INTO abkuerzung (kurz, art, lang, eigen) VALUES (?, ?, ?, 1) "
                   u"ON CONFLICT(kurz, art) DO UPDATE SET lang = excluded.lang, eigen = 1",
                   {kurz, art, lang});
    con.commit();
    return {true, sprache::t("„{kurz}“ wird jetzt als „{lang}“ gelesen.", {{u"kurz", kurz}, {u"lang", lang}})};
}

void Datenbank::abkuerzung_loeschen(const QString& kurz, const QString& art) {
    con.ausfuehren(u"DELETE FROM abkuerzung WHERE kurz = ? AND art = ?",
                   {kurz, art});
    con.commit();
}

std::pair<qint64, qint64> Datenbank::abkuerzungen_anzahl() {
    const auto zeile = con.erste(u"SELECT COUNT(*) AS gesamt, SUM(eigen) AS eigen FROM abkuerzung");
    if (!zeile) return {0, 0};
    return {ganz_oder_null(zeile->wert(u"gesamt")), ganz_oder_null(zeile->wert(u"eigen"))};
}

}  // namespace db
