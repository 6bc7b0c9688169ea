// The values read while a source is set up become its first stored values, so that a new or
// changed source shows them at once instead of after the next price run.

#include "db/datenbank.h"
#include "db/zeilen.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "preise/verifiziert.h"
#include "sprache/sprache.h"

#include <map>
#include <utility>

namespace db {

namespace {

QString text_von(const basis::Json& eintrag, const char* schluessel) {
    const auto it = eintrag.find(schluessel);
    if (it == eintrag.end() || it->is_null()) return QString();
    return basis::json_wert_text(*it, basis::JsonStil::kompakt);
}

}  // namespace

void Datenbank::erstwerte_uebernehmen(qint64 artikel_id, const basis::Json& liste) {
    if (!liste.is_array() || liste.empty()) return;
    const auto quelle = artikel(artikel_id);
    if (!quelle) return;
    // Decided on the status as it was before any field is written.
    const bool erste_lesung_offen = text_oder(*quelle, "letzter_status") != u"ok";

    std::map<std::pair<QString, QString>, Zeile> gespeichert;
    for (const Zeile& z : felder(artikel_id))
        gespeichert.insert_or_assign({text_oder(z, "name"), text_oder(z, "selektor")}, z);

    std::optional<double> preis;
    QString waehrung;
    QString rohtext;
    basis::Json werte = basis::Json::object();
    bool geschrieben = false;

    // A failure half-way (a record without name, a database error) must not leave field
    // updates behind for a later, unrelated commit.
    Transaktion t(con);
    for (const basis::Json& eintrag : liste) {
        if (!eintrag.is_object()) continue;
        const QString wert = basis::trimmen(text_von(eintrag, "wert"));
        if (wert.isEmpty()) continue;
        if (!eintrag.contains("name"))
            throw basis::Eingabefehler(sprache::t("Ein Feld der Feldliste hat keinen Namen."));
        const QString name = text_von(eintrag, "name");
        const auto stelle = gespeichert.find({name, text_von(eintrag, "selektor")});
        if (stelle == gespeichert.end()) continue;
        const Zeile& zeile = stelle->second;
        if (text_oder(zeile, "letzter_status") == u"ok") continue;

        const bool ist_preis = [&] {
            const auto it = eintrag.find("ist_preis");
            return it != eintrag.end() && basis::json_wahr(*it);
        }();
        std::optional<double> zahl;
        if (ist_preis) {
            // The run's decision on the field: a text it would refuse ("19,99 € 14,99 €") gives
            // no number and so no first price.
            const QString selektor = text_von(eintrag, "selektor");
            const preise::Preisfund fund = preise::find_verified_price(wert, selektor, selektor.startsWith(u'@'));
            if (fund.betrag && *fund.betrag > 0) zahl = fund.betrag;
            if (zahl && waehrung.isEmpty() && !fund.waehrung.isEmpty()) waehrung = fund.waehrung;
        } else {
            zahl = preise::zahl_aus_daten(QStringView(wert));
        }
        con.ausfuehren(u"UPDATE feld SET letzter_wert = ?, letzte_zahl = ?, letzter_status = 'ok' WHERE id = ?",
                       {Wert(wert), zahl ? Wert(*zahl) : Wert(), zeile["id"]});
        werte[name.toStdString()] = wert.toStdString();
        geschrieben = true;
        if (ist_preis && !preis && zahl) {
            preis = zahl;
            rohtext = wert;
        }
    }
    if (!geschrieben) return;  // the guard has nothing to undo

    if (preis && erste_lesung_offen) {
        Lesung lesung;
        lesung.artikel_id = artikel_id;
        lesung.preis = preis;
        lesung.waehrung = waehrung.isEmpty() ? QStringLiteral("EUR") : waehrung;
        lesung.rohtext = rohtext;
        lesung.status = QStringLiteral("ok");
        lesung.werte = werte;
        // Stores the reading and commits the field updates with it.
        ergebnis_speichern(lesung);
    }
    t.fertig();
    con.commit();
}

}  // namespace db
