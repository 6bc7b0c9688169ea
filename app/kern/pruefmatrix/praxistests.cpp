#include "pruefmatrix/praxistests.h"

#include "basis/csv.h"
#include "basis/text.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "shopzugang/shopzugang.h"
#include "sprache/sprache.h"

#include <QSet>

using sprache::t;

namespace pruefmatrix {

namespace {

// Column "Zugang / Anmeldung" from the profiles the sources use and the confirmed ones.
QString zugang_text(const QStringList& benutzte, const shopzugang::Zugangsstaende& zugang) {
    QStringList angemeldete;
    QStringList gepruefte;
    QStringList fehlende;
    for (const QString& name : benutzte) {
        const QString status = shopzugang::zugangsstatus_von(zugang, name);
        if (status == QLatin1String("angemeldet")) angemeldete << name;
        else if (status == QLatin1String("geprueft")) gepruefte << name;
        else fehlende << name;
    }
    // `benutzte` is sorted, so both lists are too.
    if (!fehlende.isEmpty() && (!angemeldete.isEmpty() || !gepruefte.isEmpty()))
        return t("{ok} von {alle} Profilen geprüft", {{u"ok", QString::number(benutzte.size() - fehlende.size())},
                                                      {u"alle", QString::number(benutzte.size())}});
    if (!angemeldete.isEmpty() && !gepruefte.isEmpty())
        return t("{zahl} Profile bestätigt", {{u"zahl", QString::number(benutzte.size())}});
    if (!angemeldete.isEmpty()) return t("angemeldet ({namen})", {{u"namen", angemeldete.join(QStringLiteral(", "))}});
    if (!gepruefte.isEmpty())
        return t("{zahl} Profile durch Preisabruf bestätigt", {{u"zahl", QString::number(gepruefte.size())}});
    return t("nicht bestätigt");
}

}  // namespace

std::vector<Haendlerzeile> haendlerzeilen(db::Datenbank& db, const Eingerichtet& eingerichtet) {
    const db::Datenbank::QuellenJeDomain quellen = db._quellen_je_domain();
    const basis::Json zugangsdaten = shopzugang::_shopzugaenge_laden(&db);
    // Only profiles whose folder holds browser state can have a confirmed access.
    QMap<QString, QString> ordner_namen;
    for (const auto& [name, ordner] : db.profile_kurz())
        if (!eingerichtet || eingerichtet(name)) ordner_namen.insert(ordner, name);

    std::vector<Haendlerzeile> zeilen;
    for (const auto& [shop, artikel] : quellen) {
        QSet<QString> profile;
        int ok = 0;
        QString zuletzt;
        for (const db::Zeile& z : artikel) {
            profile.insert(db::Datenbank::profil_von(z));
            if (db::text_oder(z, u"letzter_status") == QLatin1String("ok")) ++ok;
            const QString pruefung = db::text_oder(z, u"letzte_pruefung");
            if (pruefung > zuletzt) zuletzt = pruefung;
        }
        QStringList benutzte(profile.begin(), profile.end());
        benutzte.sort();

        shopzugang::Zugangsstaende zugang = shopzugang::_shopzugaenge_fuer(&db, shop, &zugangsdaten, &ordner_namen);
        // A successful priced reading in a profile confirms its access as well.
        for (const QString& name : benutzte)
            if (shopzugang::zugangsstatus_von(zugang, name).isEmpty() && db.profil_preisnachweis(shop, name))
                zugang.emplace_back(name, QStringLiteral("geprueft"));

        int felder = 0;
        if (const auto vorlage = db.vorlage_holen(shop); vorlage && vorlage->is_array()) felder = int(vorlage->size());
        const bool suche = db.suchvorlage_holen(shop).has_value();
        const int anzahl = int(artikel.size());

        Haendlerzeile zeile;
        zeile.shop = shop;
        zeile.texte << zugang_text(benutzte, zugang)
                    << (felder > 0 ? t("{zahl} Felder", {{u"zahl", QString::number(felder)}}) : t("fehlt"))
                    << (suche ? t("eingerichtet") : t("nicht nötig")) << QString::number(anzahl)
                    << (zuletzt.isEmpty() ? QStringLiteral("—") : basis::gespeicherte_zeit_text(zuletzt))
                    << QString::number(ok) + u' ' + t("von") + u' ' + QString::number(anzahl);
        zeilen.push_back(std::move(zeile));
    }
    return zeilen;
}

QMap<QString, basis::Json> _haendler_praxistests(db::Datenbank& db) {
    QMap<QString, basis::Json> staende;
    QString text = db.einstellung(EINSTELLUNG, QStringLiteral("[]"));
    if (text.isEmpty()) text = QStringLiteral("[]");
    const std::optional<basis::Json> wert = basis::json_versuchen(text.toStdString());
    if (!wert || !wert->is_array()) return staende;
    for (const basis::Json& satz : *wert) {
        if (!satz.is_object()) continue;
        const auto shop = satz.find("shop");
        if (shop == satz.end() || !basis::json_wahr(*shop)) continue;
        staende.insert(basis::json_wert_text(*shop, basis::JsonStil::kompakt), satz);
    }
    return staende;
}

QString iso_minuten(const QDateTime& zeit) {
    return zeit.isValid() ? zeit.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm")) : QString();
}

basis::Json datensaetze(const std::vector<Matrixzeile>& zeilen, const QDateTime& jetzt) {
    const QString stempel = iso_minuten(jetzt);
    basis::Json saetze = basis::Json::array();
    for (const Matrixzeile& z : zeilen) {
        QString zeit;
        if (z.status == z.status_beim_oeffnen) zeit = z.zeit_beim_oeffnen;
        else if (z.status != UNGEPRUEFT) zeit = stempel;
        basis::Json satz = basis::Json::object();
        satz["shop"] = z.shop.toStdString();
        satz["status"] = z.status.toStdString();
        satz["zeit"] = zeit.toStdString();
        satz["notiz"] = basis::trimmen(z.notiz).toStdString();
        saetze.push_back(std::move(satz));
    }
    return saetze;
}

void speichern(db::Datenbank& db, const basis::Json& saetze) {
    db.einstellung_setzen(EINSTELLUNG, basis::json_qtext(saetze, basis::JsonStil::kompakt));
}

QString vorgeschlagener_dateiname(const QDate& tag) {
    return QStringLiteral("kelvaro_haendler_pruefmatrix_") + tag.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".csv");
}

std::optional<QString> csv_exportieren(const QString& pfad, const QStringList& kopf, const QList<QStringList>& zeilen) {
    QList<QStringList> alle;
    alle.reserve(zeilen.size() + 1);
    alle << kopf;
    alle << zeilen;
    basis::CsvOptionen optionen;
    optionen.trenner = u';';
    optionen.bom = true;
    optionen.formeln_entschaerfen = true;
    return basis::csv_schreiben(pfad, alle, optionen);
}

}  // namespace pruefmatrix
