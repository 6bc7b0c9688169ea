// The stored recipe view: the recipe of the open retailer step by step in one message box,
// and its deletion after a question. Only the learned steps go; logins, cookies and market
// profiles stay.
#include "shopfenster/shopfenster.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "markttraining/rezepte.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

namespace shopfenster {

using sprache::t;

namespace {

const QString STRICH = QStringLiteral("—");

QString aktionstext(const QString& aktion) {
    if (aktion == QLatin1String("klick")) return t("Klick");
    if (aktion == QLatin1String("treffer")) return t("Zielmarkt aus Liste wählen");
    if (aktion == QLatin1String("eingabe")) return t("Suchwert eingeben");
    if (aktion == QLatin1String("enter")) return t("Eingabe bestätigen");
    // Another action is shown as stored.
    return aktion.isEmpty() ? t("Aktion") : aktion;
}

basis::Json schrittliste(const basis::Json& rezept) {
    const auto it = rezept.is_object() ? rezept.find("schritte") : rezept.end();
    return it != rezept.end() && it->is_array() ? *it : basis::Json::array();
}

}  // namespace

QStringList rezept_schrittzeilen(const basis::Json& rezept) {
    QStringList zeilen;
    int nummer = 0;
    for (const basis::Json& schritt : schrittliste(rezept)) {
        ++nummer;
        QString beschreibung = basis::trimmen(basis::json_feld_text(schritt, "text"));
        if (beschreibung.isEmpty()) beschreibung = basis::json_feld_text(schritt, "rolle");
        if (beschreibung.isEmpty()) beschreibung = basis::json_feld_text(schritt, "tag");
        if (beschreibung.isEmpty()) beschreibung = t("Seitenelement");
        if (beschreibung.size() > 100) beschreibung = beschreibung.left(97) + QStringLiteral("…");
        zeilen.append(basis::ganz_anzeige(nummer) + QStringLiteral(". ") +
                      aktionstext(basis::json_feld_text(schritt, "aktion")) + QStringLiteral(": ") + beschreibung);
    }
    return zeilen;
}

QString rezept_kopf(const QString& domain, const basis::Json& rezept) {
    const QString zeit =
        basis::json_feld_text(rezept, "geaendert").replace(QLatin1Char('T'), QLatin1Char(' ')).left(16);
    const QString beispiel = basis::trimmen(basis::json_feld_text(rezept, "beispiel"));
    // Filled in this order, so a value holding another placeholder stays as it is.
    QString kopf = t("Händlerseite: {domain}\nGeändert: {zeit}\nZuordnung: gesamter Händler\nBeispielmarkt: "
                     "{beispiel}\nGespeicherte Schritte: {zahl}");
    kopf.replace(QStringLiteral("{domain}"), domain);
    kopf.replace(QStringLiteral("{zeit}"), zeit.isEmpty() ? STRICH : zeit);
    kopf.replace(QStringLiteral("{beispiel}"), beispiel.isEmpty() ? STRICH : beispiel);
    kopf.replace(QStringLiteral("{zahl}"), basis::ganz_anzeige(qint64(schrittliste(rezept).size())));
    return kopf;
}

void ShopFenster::_markttraining_verwalten() {
    if (!db || _markttraining_aktiv) return;
    const QString domain = _aktueller_shop_domain();
    const basis::Json rezept = domain.isEmpty() ? basis::Json::object() : markttraining::rezept_fuer(*db, domain);
    if (schrittliste(rezept).empty()) {
        _markttraining_status();
        return;
    }
    rueckfrage::Meldung box;
    box.art = rueckfrage::Art::information;
    box.titel = t("Gespeicherte Schulung");
    box.text = rezept_kopf(domain, rezept);
    box.informativ = t("Beim Löschen wird nur dieser gelernte Bedienablauf entfernt. Anmeldungen, Cookies und "
                       "Marktprofile bleiben bestehen.");
    box.details = rezept_schrittzeilen(rezept).join(QLatin1Char('\n'));
    box.eigene_knoepfe = {{t("Schulung löschen"), QMessageBox::DestructiveRole},
                          {t("Schließen"), QMessageBox::RejectRole}};
    box.eigene_vorgabe = 1;  // Enter keeps the recipe
    if (rueckfrage::dienst().meldung_wahl(this, box) != 0) return;

    const auto antwort = rueckfrage::frage(
        this, t("Schulung wirklich löschen?"),
        t("Soll der gelernte Marktwechsel für „{domain}“ gelöscht werden?\n\nAnmeldungen und Profile werden nicht "
          "gelöscht.",
          {{u"domain", domain}}),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (antwort != QMessageBox::Yes) return;
    markttraining::rezept_loeschen(*db, domain);
    _markttraining_status();
    _browser_melden(t("Die Schulung wurde gelöscht. Anmeldung, Cookies und Marktprofile sind unverändert geblieben."),
                    QStringLiteral("gut"));
}

}  // namespace shopfenster
