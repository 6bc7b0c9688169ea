// Which saved market profiles belong to the retailer of a product address: the dialog's
// current profile, the profiles of the retailer's stored sources, the profiles the shop
// access store names for the retailer, and the profiles whose name holds a word of the
// retailer's name. Reads only.
#include "basis/json.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/wert.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"

#include <QComboBox>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace marktpruefung {

namespace {

const QString STANDARD = QStringLiteral("Standard");

// Folded, "-" as blank, whitespace runs as one blank, trimmed.
QString namensform(const QString& text) {
    QString gefaltet = basis::falten(text);
    gefaltet.replace(u'-', u' ');
    return basis::woerter_teilen(gefaltet).join(u' ');
}

// (address, profile) of the sources whose address holds `teil` in any ASCII letter case:
// two columns only, and only rows that can belong to the retailer at all; the exact retailer
// test is the caller's. An address whose retailer is `teil` always holds it (the retailer
// key is the lower-case host's tail).
std::vector<std::pair<QString, QString>> adressen_und_profile(db::Datenbank& datenbank, const QString& teil) {
    // A retailer key in another spelling than the address's (an IDN host) cannot be searched
    // for in the text: then every row is read.
    bool ascii = !teil.contains(QStringLiteral("xn--"));
    for (const QChar c : teil)
        if (c.unicode() > 0x7f) ascii = false;
    QString muster = ascii ? teil : QString();
    muster.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    std::vector<std::pair<QString, QString>> paare;
    for (const db::Zeile& z :
         datenbank.con.abfrage(u"SELECT url, browserprofil FROM artikel WHERE url LIKE ? ESCAPE '\\' ORDER BY id",
                               {QStringLiteral("%") + muster + QStringLiteral("%")})) {
        const QString profil = db::als_text(z[1]);
        paare.emplace_back(db::als_text(z[0]), profil.isEmpty() ? STANDARD : profil);
    }
    return paare;
}

}  // namespace

QStringList Marktpruefung::_passende_marktprofile(const QString& adresse) {
    db::Datenbank* datenbank = _dialog.db;
    // Names and folders only: the store's full list counts every profile's sources.
    const std::vector<std::pair<QString, QString>> zeilen =
        datenbank ? datenbank->profile_kurz() : std::vector<std::pair<QString, QString>>();
    QStringList namen;
    for (const auto& [name, ordner] : zeilen) namen << name;
    const QString schluessel = db::domain_von(adresse);
    QString aktuell = _dialog.feld_profil ? _dialog.feld_profil->currentData().toString() : QString();
    if (aktuell.isEmpty()) aktuell = STANDARD;

    if (schluessel.isEmpty()) {
        if (namen.contains(aktuell)) return {aktuell};
        return namen.isEmpty() ? QStringList() : QStringList{namen.first()};
    }

    std::set<QString> kandidaten{aktuell};
    if (datenbank) {
        // Only the two columns, and only of sources whose address names the retailer at all;
        // the exact retailer test follows.
        for (const auto& [url, profil] : adressen_und_profile(*datenbank, schluessel))
            if (db::domain_von(url) == schluessel) kandidaten.insert(profil);

        QString gespeichert = datenbank->einstellung(QStringLiteral("shop_zugangsstatus_v1"), QStringLiteral("{}"));
        if (gespeichert.isEmpty()) gespeichert = QStringLiteral("{}");
        const std::optional<basis::Json> zugang = basis::json_versuchen(gespeichert.toStdString());
        if (zugang && zugang->is_object()) {
            std::map<QString, QString> ordner_zu_name;
            for (const auto& [name, ordner] : zeilen) ordner_zu_name[ordner] = name;
            for (const auto& [haendler, ordner] : zugang->items()) {
                if (db::domain_von(QStringLiteral("https://") + QString::fromStdString(haendler)) != schluessel) continue;
                if (!ordner.is_object()) continue;
                for (const auto& [name, _] : ordner.items()) {
                    const auto it = ordner_zu_name.find(QString::fromStdString(name));
                    if (it != ordner_zu_name.end()) kandidaten.insert(it->second);
                }
            }
        }
    }

    // Words of the retailer's first label, of 3 characters and more.
    QString erstes = schluessel.section(u'.', 0, 0);
    erstes.replace(u'-', u' ');
    QStringList woerter;
    for (const QString& wort : basis::woerter_teilen(erstes))
        if (basis::laenge_codepunkte(wort) >= 3) woerter << basis::falten(wort);
    if (!woerter.isEmpty()) {
        for (const QString& name : namen) {
            const QString form = namensform(name);
            for (const QString& wort : woerter)
                if (form.contains(wort)) {
                    kandidaten.insert(name);
                    break;
                }
        }
    }

    QStringList ergebnis;
    for (const QString& name : namen)
        if (kandidaten.count(name)) ergebnis << name;
    return ergebnis;
}

}  // namespace marktpruefung
