/*
 * Gathers the stored mail settings into one JSON record and, separately, proposes server settings
 * for a mail address from a fixed table of domains. Both results use the same keys and value types
 * for server, port and security. The stored texts are cleaned while they are read, and only the
 * port is parsed, so it is the one setting whose content can make the reading fail here.
 */
#include "benachrichtigungen/mail_einstellungen.h"

#include "basis/fehler.h"
#include "basis/fremdhosts.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "benachrichtigungen/mail_passwort.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"

#include <array>
#include <limits>

using sprache::t;

namespace benachrichtigungen {
namespace {

// The views point at string literals, which live as long as the program. The server is held by
// address, so its text is read only when a preset is built.
struct Anbieter {
    QStringView domain;
    QStringView name;
    const QString* server;
    QStringView hilfe;
};

// Every provider submits on port 587 with STARTTLS.
const std::array<Anbieter, 10>& anbieter_tabelle() {
    // Built on the first call and then shared. The lookup compares whole domains, so each alias
    // and country domain needs a row of its own.
    static const std::array<Anbieter, 10> tabelle{{
        {u"gmail.com", u"Gmail", &basis::fremdhosts::SMTP_GMAIL, u"gmail"},
        {u"googlemail.com", u"Gmail", &basis::fremdhosts::SMTP_GMAIL, u"gmail"},
        {u"gmx.de", u"GMX", &basis::fremdhosts::SMTP_GMX, u"gmx"},
        {u"gmx.net", u"GMX", &basis::fremdhosts::SMTP_GMX, u"gmx"},
        {u"gmx.at", u"GMX", &basis::fremdhosts::SMTP_GMX, u"gmx"},
        {u"gmx.ch", u"GMX", &basis::fremdhosts::SMTP_GMX, u"gmx"},
        {u"web.de", u"WEB.DE", &basis::fremdhosts::SMTP_WEBDE, u"webde"},
        {u"icloud.com", u"iCloud Mail", &basis::fremdhosts::SMTP_ICLOUD, u"icloud"},
        {u"me.com", u"iCloud Mail", &basis::fremdhosts::SMTP_ICLOUD, u"icloud"},
        {u"mac.com", u"iCloud Mail", &basis::fremdhosts::SMTP_ICLOUD, u"icloud"},
    }};
    return tabelle;
}

std::string u8(const QString& text) { return text.toStdString(); }

// A stored port: the empty text is 587, else a decimal whole number with blanks around it.
int port_lesen(const QString& roh) {
    const QString text = basis::trimmen(roh);
    if (text.isEmpty()) return 587;
    const auto zahl = basis::ganzzahl_lesen(text);
    // The bounds are those of int and keep the cast below from changing the value: 4294967883
    // would otherwise typically turn into 587. Whether the number is usable as a port is not
    // checked here.
    if (!zahl || *zahl < std::numeric_limits<int>::min() || *zahl > std::numeric_limits<int>::max())
        throw basis::Eingabefehler(
            t("Der gespeicherte Mail-Port „{wert}“ ist keine ganze Zahl. Bitte tragen Sie in den Einstellungen "
              "einen Port wie 587 oder 465 ein.",
              {{u"wert", roh}}));
    return static_cast<int>(*zahl);
}

}  // namespace

basis::Json konfiguration(db::Datenbank& db, const QString& datenordner) {
    basis::Json record = basis::Json::object();
    record["server"] = u8(basis::trimmen(db.einstellung(QStringLiteral("mail_server"), QString())));
    // A missing setting falls back to 587 here, a stored but blank one inside port_lesen.
    record["port"] = port_lesen(db.einstellung(QStringLiteral("mail_port"), QStringLiteral("587")));
    record["sicherheit"] = u8(db.einstellung(QStringLiteral("mail_sicherheit"), QStringLiteral("starttls")));
    record["benutzer"] = u8(basis::trimmen(db.einstellung(QStringLiteral("mail_benutzer"), QString())));
    record["absender"] = u8(basis::trimmen(db.einstellung(QStringLiteral("mail_absender"), QString())));
    basis::Json liste = basis::Json::array();
    for (const QString& adresse : _empfaenger(db.einstellung(QStringLiteral("mail_empfaenger"), QString())))
        liste.push_back(u8(adresse));
    record["empfaenger"] = std::move(liste);
    record["passwort"] = u8(passwort_laden(datenordner));
    return record;
}

QStringList _empfaenger(QStringView text) {
    QString ganz = text.toString();
    // Semicolons and line breaks become commas first, so one split handles every separator: "a;
    // b,,c" gives a, b and c, the empty piece between the commas being dropped.
    ganz.replace(u';', u',').replace(u'\n', u',');
    QStringList aus;
    for (const QString& stueck : ganz.split(u',')) {
        const QString sauber = basis::trimmen(stueck);
        if (!sauber.isEmpty()) aus.append(sauber);
    }
    return aus;
}

std::optional<basis::Json> smtp_anbieter(QStringView adresse) {
    // The table holds lower-case domains and the comparison is case-sensitive, so a domain typed
    // as "GMX.de." matches only after lower-casing here and the removal of the trailing dot below.
    const QString text = basis::klein(basis::trimmen(adresse));
    // With exactly one "@" the text after it is the whole domain.
    if (text.count(u'@') != 1) return std::nullopt;
    QString domain = text.mid(text.indexOf(u'@') + 1);
    while (domain.endsWith(u'.')) domain.chop(1);
    for (const Anbieter& a : anbieter_tabelle()) {
        // No subdomain matches: "mail.gmx.de" finds no row and ends in nullopt.
        if (a.domain != domain) continue;
        basis::Json preset = basis::Json::object();
        preset["name"] = u8(a.name.toString());
        preset["server"] = u8(*a.server);
        preset["port"] = 587;
        preset["sicherheit"] = "starttls";
        preset["hilfe"] = u8(a.hilfe.toString());
        return preset;
    }
    return std::nullopt;
}

}  // namespace benachrichtigungen
