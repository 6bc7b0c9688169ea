// Carrying a verified catalogue into the retailer table.
#include "shopregeln/shopregeln.h"

#include "basis/json.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "db/wert.h"
#include "haendler/markt.h"

namespace shopregeln {

namespace {

const QString VERSION_SCHLUESSEL = QStringLiteral("shopregeln_katalog");

QString text_von(const basis::Json& wert) { return QString::fromStdString(wert.get<std::string>()); }

}  // namespace

Ergebnis anwenden(db::Datenbank& db, const std::optional<basis::Json>& dokument, const QString& schluessel_hex) {
    if (!dokument || dokument->is_null() || (dokument->is_object() && dokument->empty())) return {};

    // Checked again here: the catalogue may have changed since it was fetched.
    const basis::Json katalog = dokument_pruefen(*dokument, schluessel_hex);
    const qint64 gespeichert = haendler::regelkatalog_version(db);
    const qint64 version = katalog["katalog"].get<qint64>();
    Ergebnis ergebnis;
    if (version <= gespeichert) {
        ergebnis.katalog = gespeichert;
        return ergebnis;
    }

    // One catalogue version is stored only together with all of its rules.
    db::Arbeitseinheit einheit(db.con);
    for (const basis::Json& regel : katalog["regeln"]) {
        const QString domain = text_von(regel["domain"]);
        const QString such_url = text_von(regel["such_url"]);
        const std::optional<db::Zeile> eintrag = db.suchvorlage_holen(domain);
        if (eintrag && db::ist_gesetzt((*eintrag)[u"eigen"])) {
            ++ergebnis.geschuetzt;  // the user's own entry is never changed by catalogue data
            continue;
        }
        if (!eintrag)
            db.suchvorlage_speichern(domain, basis::Json{{"such_url", such_url.toStdString()}, {"such_art", "url"}});
        db::Datenbank::Haendlerangaben angaben;
        angaben.name = text_von(regel["name"]);
        angaben.such_url = such_url;
        angaben.gross = regel["gross"].get<bool>() ? 1 : 0;
        angaben.eigen = 0;
        db.haendler_setzen(domain, angaben);
        ++ergebnis.aktualisiert;
    }
    db.einstellung_setzen(VERSION_SCHLUESSEL, version);
    einheit.abschliessen();
    ergebnis.katalog = version;
    return ergebnis;
}

}  // namespace shopregeln
