#include "paket/einspielen.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "sprache/sprache.h"

namespace paket {

using basis::Json;
using sprache::t;

namespace {

const QString STANDARD = QStringLiteral("Standard");

// The trimmed text of a member that must be text when set; an unset one gives "".
QString textwert(const Json& satz, const char* schluessel) {
    const auto it = satz.find(schluessel);
    if (it == satz.end() || !basis::json_wahr(*it)) return {};
    if (!it->is_string())
        throw basis::Eingabefehler(t("Ein Artikel des Pakets hat bei „{schluessel}“ keinen Text, sondern {wert}.",
                                     {{u"schluessel", QString::fromLatin1(schluessel)},
                                      {u"wert", basis::json_qtext(*it, basis::JsonStil::kompakt)}}));
    return basis::trimmen(QString::fromStdString(it->get<std::string>()));
}

}  // namespace

Zuordnung zuordnen(db::Datenbank& db, const Json& satz, const Einspieloptionen& optionen,
                   const QSet<QString>& profile) {
    if (!satz.is_object())
        throw basis::Eingabefehler(t("Ein Artikel des Pakets ist kein Datensatz: {wert}",
                                     {{u"wert", basis::json_qtext(satz, basis::JsonStil::kompakt).left(80)}}));
    Zuordnung z;
    z.nummer = textwert(satz, "eigene_nummer");
    const QString adresse = textwert(satz, "url");
    if (z.nummer.isEmpty() || adresse.isEmpty()) return z;
    // A package is outside input: only web addresses become sources, never javascript:,
    // file: or the like, which the program would later load or hand to the desktop.
    z.url = basis::adresse_ergaenzen(adresse);
    if (!basis::ist_web_adresse(z.url)) {
        z.urteil = Urteil::adresse_abgelehnt;
        return z;
    }

    // Profile names are stored trimmed; an empty one is "Standard" everywhere.
    if (optionen.profil_ziel && !basis::trimmen(*optionen.profil_ziel).isEmpty()) {
        z.profil = basis::trimmen(*optionen.profil_ziel);
    } else {
        const auto it = satz.find("browserprofil");
        z.profil = it != satz.end() && basis::json_wahr(*it)
                       ? basis::trimmen(basis::json_wert_text(*it, basis::JsonStil::kompakt))
                       : QString();
    }
    if (z.profil.isEmpty() || (!profile.contains(z.profil) && !optionen.fehlende_profile_anlegen)) z.profil = STANDARD;

    const QString domain = db::domain_von(z.url);
    for (const db::Zeile& zeile : db.quellen_der_nummer(z.nummer)) {
        if (db::domain_von(db::als_text(zeile[u"url"])) != domain) continue;
        if (db::Datenbank::profil_von(zeile) != z.profil) continue;
        z.quelle = db::als_ganz(zeile[u"id"]);
        break;
    }
    if (z.quelle) z.urteil = optionen.aktualisieren ? Urteil::ueberschreiben : Urteil::vorhanden;
    else z.urteil = Urteil::neu;
    return z;
}

bool einstellung_uebernehmbar(const QString& schluessel) {
    // Keys that belong to this computer, this user's accounts and consents, or the state of
    // this installation's own runs and windows.
    static const QSet<QString> AUSGELASSEN = {
        // folders of this machine
        QStringLiteral("sicherung_ordner"), QStringLiteral("auto_export_ordner"),
        // signed documents of the document service, kept as fetched
        QStringLiteral("agb_dokument"), QStringLiteral("konfig_dokument"), QStringLiteral("steuersaetze_dokument"),
        QStringLiteral("shopregeln_katalog"),
        // marks of this installation's runs and checks
        QStringLiteral("letzter_lauf"), QStringLiteral("sicherung_letzte"),
        // window state
        QStringLiteral("fenster_geometrie"), QStringLiteral("teiler_stand"),
    };
    if (AUSGELASSEN.contains(schluessel)) return false;
    // The mail account (else a package would route the reports, and the password, to another
    // server) and the consent to the terms.
    if (schluessel.startsWith(u"mail_") || schluessel.startsWith(u"agb_zugestimmt_")) return false;
    if (schluessel.endsWith(u"_letzte_pruefung")) return false;
    if (schluessel.endsWith(u"_fenster") || schluessel.endsWith(u"_fenster_groesse") || schluessel.endsWith(u"_teiler"))
        return false;
    return true;
}

Bericht paket_einspielen(db::Datenbank&, const Paketinhalt&, const Einspieloptionen&,
                         const std::function<void(size_t, size_t)>&) {
    throw basis::Laufzeitfehler(QStringLiteral("noch nicht fertig"));
}

}  // namespace paket
