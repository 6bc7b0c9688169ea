/*
 * Keeps one access record per retailer domain and profile folder inside a single JSON setting and
 * answers from it which profiles a shop lets in. A write loads the whole map, changes one record
 * under the normalised domain and stores the map again. Reads walk the map in stored order and
 * accept related domains too, so a record of a sub-domain also answers for its parent and the
 * other way round. zugaenge_ermitteln adds a second source: where no confirmation is stored, a
 * successful price reading in the history stands in for it.
 */
#include "shopzugang/shopzugang.h"

#include "basis/text.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/zeilen.h"

#include <QStringList>

#include <array>

namespace shopzugang {

namespace {

const QString STANDARD_PROFIL = QStringLiteral("Standard");

// Problems every article of one retailer in one profile meets, as they show up in status
// texts (all lower case; matched as substrings of the folded text).
constexpr std::array<QStringView, 10> GEMEINSAME_FEHLERWOERTER{
    u"anmeldung",
    u"anmelden",
    u"sitzung",
    u"session",
    u"access denied",
    u"zugriff verweigert",
    u"zugriff auf die produktseite verweigert",
    u"keine belieferungsadresse",
    u"cookie-zustimmung",
    u"cookie consent",
};

// Writing and raw reading both find the folder through here, so an omitted profile name and
// "Standard" meet the same record.
QString profil_ordner_von(db::Datenbank& db, const QString& profilname) {
    return db.profil_ordner(profilname.isEmpty() ? STANDARD_PROFIL : profilname);
}

QString als_qtext(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The `status` member of a record as text; anything but a text counts as no status (the
// program itself only ever writes texts).
QString status_von(const basis::Json& eintrag) {
    if (!eintrag.is_object()) return QString();
    const auto it = eintrag.find("status");
    // The type is tested first because get_ref throws on a member of another type.
    if (it == eintrag.end() || !it->is_string()) return QString();
    return als_qtext(it->get_ref<const std::string&>());
}

}  // namespace

QString zugangsstatus_von(const Zugangsstaende& staende, const QString& name) {
    for (const auto& [n, s] : staende)
        if (n == name) return s;
    return QString();
}

QString _zugang_domain(QStringView domain) {
    if (domain.isEmpty()) return QStringLiteral("");
    QString d = basis::falten(basis::trimmen(domain));
    qsizetype punkte = 0;
    while (punkte < d.size() && d.at(punkte) == u'.') ++punkte;
    d.remove(0, punkte);
    if (d.startsWith(u"www.")) d.remove(0, 4);
    return d;
}

bool _zugang_verwandt(const QString& gespeichert, const QString& gefragt) {
    if (gespeichert == gefragt) return true;
    // The character just before the shared ending must be a dot. Stored "shop.metro.de" (13)
    // against asked "metro.de" (8) looks at index 13 - 8 - 1 = 4, the dot, and matches;
    // "notmetro.de" (11) finds a "t" at index 2 and does not.
    const qsizetype a = gespeichert.size();
    const qsizetype b = gefragt.size();
    // a ends with "." + b: the stored key is a sub-domain of the asked one.
    if (a > b && gespeichert.endsWith(gefragt) && gespeichert.at(a - b - 1) == u'.') return true;
    // b ends with "." + a: the asked domain is a sub-domain of the stored key.
    if (b > a && gefragt.endsWith(gespeichert) && gefragt.at(b - a - 1) == u'.') return true;
    return false;
}

basis::Json _shopzugaenge_laden(db::Datenbank* db) {
    if (!db) return basis::Json::object();
    QString text = db->einstellung(SHOPZUGANG_EINSTELLUNG, QStringLiteral("{}"));
    if (text.isEmpty()) text = QStringLiteral("{}");
    // Held in a named variable because the view handed to the parser points into these bytes.
    const QByteArray utf8 = text.toUtf8();
    auto wert = basis::json_versuchen(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    if (!wert || !wert->is_object()) return basis::Json::object();
    return std::move(*wert);
}

// Only the exact normalised key is touched. Removing the record of "shop.metro.de" leaves one
// under "metro.de" in place, and the reading methods still find that one as related.
void _shopzugang_setzen(db::Datenbank* db, const QString& domain, const QString& profilname, const QString& status) {
    if (!db) return;
    const QString d = _zugang_domain(domain);
    if (d.isEmpty()) return;
    const std::string ordner = profil_ordner_von(*db, profilname).toStdString();
    basis::Json daten = _shopzugaenge_laden(db);

    const std::string schluessel = d.toStdString();
    basis::Json& profile = daten[schluessel];  // a new domain goes to the end
    // The program never writes anything but an object here; a foreign value is replaced.
    if (!profile.is_object()) profile = basis::Json::object();

    if (!status.isEmpty()) {
        basis::Json eintrag = basis::Json::object();
        eintrag["status"] = status.toStdString();
        eintrag["zeit"] = basis::iso_jetzt().toStdString();
        profile[ordner] = std::move(eintrag);  // an existing record keeps its place
    } else {
        // Removing a pair of an unknown domain ends here as well: the lookup above has just
        // created the key, erasing the absent folder does nothing, and the empty object goes
        // again. `profile` refers into `daten` and must not be used once its key is erased.
        profile.erase(ordner);
        if (profile.empty()) daten.erase(schluessel);
    }
    db->einstellung_setzen(SHOPZUGANG_EINSTELLUNG, basis::json_qtext(daten, basis::JsonStil::kompakt));
}

QString _shopzugang_rohstatus(db::Datenbank& db, const QString& domain, const QString& profilname,
                              const basis::Json* daten) {
    const QString d = _zugang_domain(domain);
    const std::string ordner = profil_ordner_von(db, profilname).toStdString();
    // Declared outside the branch because `daten` may point to it until the method returns.
    basis::Json geladen;
    if (!daten) {
        geladen = _shopzugaenge_laden(&db);
        daten = &geladen;
    }
    if (!daten->is_object()) return QStringLiteral("");
    for (const auto& [schluessel, profile] : daten->items()) {
        // Stored keys are normalised again, so one in another spelling still matches.
        if (!_zugang_verwandt(_zugang_domain(als_qtext(schluessel)), d)) continue;
        if (!profile.is_object()) continue;
        const auto it = profile.find(ordner);
        if (it == profile.end() || !it->is_object()) continue;
        // The first related key with a record decides, even with an empty status.
        const QString s = status_von(*it);
        // A record without a text status gives a null string, which is turned into an empty one so
        // that callers never receive null.
        return s.isNull() ? QStringLiteral("") : s;
    }
    return QStringLiteral("");
}

Zugangsstaende _shopzugaenge_fuer(db::Datenbank* db, const QString& domain, const basis::Json* daten,
                                  const QMap<QString, QString>* profile) {
    const QString d = _zugang_domain(domain);
    QMap<QString, QString> eigene_profile;
    if (!profile) {
        if (db) {
            for (const db::Zeile& z : db->profile())
                eigene_profile.insert(db::als_text(z["ordner"]), db::als_text(z["name"]));
        }
        profile = &eigene_profile;
    }
    basis::Json geladen;
    if (!daten) {
        geladen = _shopzugaenge_laden(db);
        daten = &geladen;
    }

    Zugangsstaende ergebnis;
    if (!daten->is_object()) return ergebnis;
    for (const auto& [schluessel, eintraege] : daten->items()) {
        if (!_zugang_verwandt(_zugang_domain(als_qtext(schluessel)), d)) continue;
        if (!eintraege.is_object()) continue;
        for (const auto& [ordner, eintrag] : eintraege.items()) {
            // Records carry folders, the result carries names; a folder that `profile` does not
            // list is passed over.
            const auto name = profile->constFind(als_qtext(ordner));
            if (name == profile->cend()) continue;
            const QString status = status_von(eintrag);
            // Any other status is skipped, not treated as a withdrawal: a confirmation already
            // taken from an earlier related domain stays.
            if (status != u"angemeldet" && status != u"geprueft") continue;
            bool ersetzt = false;
            // With "angemeldet" under "metro.de" and then "geprueft" under "shop.metro.de" for one
            // profile, the entry keeps its position and ends as "geprueft". Two folders of the
            // same name also share one entry.
            for (auto& [n, s] : ergebnis) {
                if (n == *name) {
                    s = status;
                    ersetzt = true;
                    break;
                }
            }
            if (!ersetzt) ergebnis.emplace_back(*name, status);
        }
    }
    return ergebnis;
}

std::map<QString, Zugangskarte> zugaenge_ermitteln(db::Datenbank& db, const Paarquellen& quellen,
                                                  const QMap<QString, QString>& eingerichtet,
                                                  const basis::Json* daten) {
    // Split in two so that a map passed by the caller is used without a copy.
    if (daten) return zugaenge_ermitteln(db.con, quellen, eingerichtet, *daten);
    return zugaenge_ermitteln(db.con, quellen, eingerichtet, _shopzugaenge_laden(&db));
}

std::map<QString, Zugangskarte> zugaenge_ermitteln(db::Verbindung& con, const Paarquellen& quellen,
                                                  const QMap<QString, QString>& eingerichtet,
                                                  const basis::Json& daten) {
    std::map<QString, Zugangskarte> zugaenge;
    // (domain, profile) pairs without a stored confirmation, with the ids of their sources.
    std::vector<std::pair<QString, QString>> paare;
    basis::Json ids_je_paar = basis::Json::array();
    for (const auto& [domain, je_profil] : quellen) {
        // Creating the entry up front gives every domain of `quellen` a map, even if nothing is
        // added to it.
        Zugangskarte& karte = zugaenge[domain];
        // No database is needed here: both the store and the profile names are passed, so neither
        // loading branch runs.
        for (const auto& [name, status] : _shopzugaenge_fuer(nullptr, domain, &daten, &eingerichtet)) karte[name] = status;
        for (const auto& [profil, ids] : je_profil) {
            const QString name = profil.isEmpty() ? STANDARD_PROFIL : profil;
            if (karte.count(name) || ids.empty()) continue;
            // Both lists must grow together, because the query reports only a position. With ids
            // [[4,9],[12]], a priced reading of source 12 returns `stelle` 1, which leads back to
            // the second pair in `paare`.
            paare.emplace_back(domain, name);
            ids_je_paar.push_back(ids);
        }
    }
    if (paare.empty()) return zugaenge;

    // The search stops at a pair's first such source, so a confirmed pair costs one look
    // into the history, not one per source; all ids travel in one parameter.
    const std::vector<db::Zeile> zeilen = con.abfrage(
        u"SELECT p.key AS stelle FROM json_each(?) p WHERE EXISTS (SELECT 1 FROM json_each(p.value) j "
        u"WHERE EXISTS (SELECT 1 FROM verlauf v WHERE v.artikel_id = j.value AND v.status = 'ok' "
        u"AND v.preis IS NOT NULL AND v.preis > 0))",
        {basis::json_qtext(ids_je_paar, basis::JsonStil::kompakt)});
    // Only pairs with such a reading come back; the others stay absent from their domain's map.
    for (const db::Zeile& zeile : zeilen) {
        const qint64 stelle = db::ganz_oder(zeile, u"stelle");
        if (stelle < 0 || stelle >= qint64(paare.size())) continue;
        const auto& [domain, name] = paare[size_t(stelle)];
        zugaenge[domain][name] = QStringLiteral("geprueft");
    }
    return zugaenge;
}

bool _ist_gemeinsamer_zugriffsfehler(QStringView status) {
    if (status.isEmpty()) return false;
    const QString gefaltet = basis::falten(status);
    // "zugriff verweigert" does not occur inside "zugriff auf die produktseite verweigert", so the
    // longer wording needs its own entry. "Session abgelaufen" is folded first and then meets
    // "session".
    for (QStringView wort : GEMEINSAME_FEHLERWOERTER)
        if (gefaltet.contains(wort)) return true;
    return false;
}

}  // namespace shopzugang
