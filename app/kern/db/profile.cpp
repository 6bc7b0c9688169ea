// Browser profile records in table `browserprofil`, the profile of each source and the set
// of resolved retailer/profile assignments. Nothing here touches the disk: the folders
// belong to the browser unit, which learns them from profile().

#include "db/datenbank.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "sprache/sprache.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>

namespace db {

namespace {

const QString STANDARD = QStringLiteral("Standard");
const QString ZUORDNUNGEN_SCHLUESSEL = QStringLiteral("geloeste_shop_profile");

const QString SCHULUNG_NAME = QStringLiteral("Schulung \u2013 ");
const QString SCHULUNG_ORDNER = QStringLiteral("browser_schulung");

// Temporary copies made by the market training and the market check.
bool ist_schulungsprofil(const Zeile& z) {
    return als_ganz(z[u"artikel"]).value_or(0) == 0 && als_text(z[u"name"]).startsWith(SCHULUNG_NAME)
        && als_text(z[u"ordner"]).startsWith(SCHULUNG_ORDNER);
}

bool ascii_alnum(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

// The folder stem of a profile name: only [a-z0-9_] remain, so every folder made from it
// is a single safe name below the data folder.
QString ordnerstamm(const QString& name) {
    QString stamm;
    for (const char32_t c : basis::codepunkte(basis::klein(name))) {
        switch (c) {
        case U'ä': stamm += QStringLiteral("ae"); break;
        case U'ö': stamm += QStringLiteral("oe"); break;
        case U'ü': stamm += QStringLiteral("ue"); break;
        case U'ß': stamm += QStringLiteral("ss"); break;
        default:
            // One "_" per character, runs are kept.
            stamm += ascii_alnum(c) ? QChar(static_cast<char16_t>(c)) : QChar(u'_');
        }
    }
    qsizetype a = 0, e = stamm.size();
    while (a < e && stamm[a] == u'_') ++a;
    while (e > a && stamm[e - 1] == u'_') --e;
    return stamm.mid(a, e - a).left(40);
}

// An item of a stored pair as text. A null item is the text "None", so that a damaged pair
// still compares unequal to the empty text of a missing value.
QString als_paartext(const basis::Json& j) {
    if (j.is_null()) return QStringLiteral("None");
    return basis::json_wert_text(j, basis::JsonStil::python);
}

std::string utf8(const QString& t) { return t.toUtf8().toStdString(); }

}  // namespace

std::vector<Zeile> Datenbank::profile(bool mit_internen) { return profile(con, mit_internen); }

std::vector<Zeile> Datenbank::profile(Verbindung& con, bool mit_internen) {
    // One pass over the sources counts them for every profile at once.
    std::vector<Zeile> zeilen = con.abfrage(
        u"SELECT p.*, COALESCE(c.n, 0) AS artikel FROM browserprofil p "
        u"LEFT JOIN (SELECT browserprofil, COUNT(*) AS n FROM artikel GROUP BY browserprofil) c "
        u"ON c.browserprofil = p.name ORDER BY (p.name = 'Standard') DESC, p.name");
    if (mit_internen) return zeilen;
    // A training copy that a source uses is listed like every other profile.
    std::erase_if(zeilen, ist_schulungsprofil);
    return zeilen;
}

std::vector<std::pair<QString, QString>> Datenbank::profile_kurz(bool mit_internen) {
    std::vector<std::pair<QString, QString>> zeilen;
    for (const Zeile& z :
         con.abfrage(u"SELECT name, ordner FROM browserprofil ORDER BY (name = 'Standard') DESC, name")) {
        QString name = als_text(z[0]);
        QString ordner = als_text(z[1]);
        // Only a training copy by name and folder needs the look at the sources.
        if (!mit_internen && name.startsWith(SCHULUNG_NAME) && ordner.startsWith(SCHULUNG_ORDNER) &&
            !con.erste(u"SELECT 1 FROM artikel WHERE browserprofil = ? LIMIT 1", {name}))
            continue;
        zeilen.emplace_back(std::move(name), std::move(ordner));
    }
    return zeilen;
}

QStringList Datenbank::profilnamen(bool mit_internen) {
    QStringList namen;
    for (const auto& [name, ordner] : profile_kurz(mit_internen)) namen << name;
    return namen;
}

bool Datenbank::profilordner_gueltig(QStringView ordner) {
    if (ordner == u"browser") return true;
    constexpr QStringView VORSILBE = u"browser_";
    if (ordner.size() <= VORSILBE.size() || !ordner.startsWith(VORSILBE)) return false;
    return std::all_of(ordner.begin() + VORSILBE.size(), ordner.end(), [](QChar c) {
        const char16_t z = c.unicode();
        return (z >= u'a' && z <= u'z') || (z >= u'0' && z <= u'9') || z == u'_' || z == u'-';
    });
}

QString Datenbank::profil_ordner(const QString& name) {
    const auto zeile = con.erste(u"SELECT ordner FROM browserprofil WHERE name = ?", {name});
    if (!zeile) return QStringLiteral("browser");
    const QString ordner = als_text(zeile->wert(0));
    if (!profilordner_gueltig(ordner))
        throw basis::Eingabefehler(
            sprache::t("Das Browserprofil „{name}“ hat keinen gültigen Speicherordner („{ordner}“). "
                       "Die Profildaten sind beschädigt.",
                       {{u"name", name}, {u"ordner", ordner}}));
    return ordner;
}

Antwort Datenbank::profil_anlegen(const QString& name_eingabe, const QString& beschreibung) {
    const QString name = basis::trimmen(name_eingabe);
    if (name.isEmpty()) return {false, sprache::t("Bitte einen Namen angeben.")};
    if (con.erste(u"SELECT 1 FROM browserprofil WHERE name = ?", {name}))
        return {false, sprache::t("Ein Profil namens „{name}“ gibt es bereits.", {{u"name", name}})};

    const QString stamm = ordnerstamm(name);
    QString ordner = stamm.isEmpty() ? QStringLiteral("browser_neu") : QStringLiteral("browser_") + stamm;
    // A deleted profile leaves its folder on disk (with its login and cookies): a name found
    // there counts as taken as well, so a new profile never inherits a stranger's state.
    const QDir daten(data_dir());
    auto belegt = [&](const QString& kandidat) {
        if (con.erste(u"SELECT 1 FROM browserprofil WHERE ordner = ?", {kandidat})) return true;
        const QFileInfo vorhanden(daten.filePath(kandidat));
        return vorhanden.exists() || vorhanden.isSymLink();
    };
    for (int nummer = 2; belegt(ordner); ++nummer)
        ordner = QStringLiteral("browser_%1_%2").arg(stamm).arg(nummer);

    con.ausfuehren(u"INSERT INTO browserprofil (name, ordner, beschreibung, angelegt_am) VALUES (?, ?, ?, ?)",
                   {name, ordner, beschreibung, basis::iso_jetzt()});
    con.commit();
    return {true, sprache::t("Profil „{name}“ angelegt.", {{u"name", name}})};
}

Antwort Datenbank::profil_loeschen(const QString& name) {
    if (name == STANDARD) return {false, sprache::t("Das Standardprofil lässt sich nicht löschen.")};
    const qint64 n = als_ganz(con.wert(u"SELECT COUNT(*) AS n FROM artikel WHERE browserprofil = ?", {name})).value_or(0);
    {
        // Sources and record change together or not at all.
        Transaktion t(con);
        con.ausfuehren(u"UPDATE artikel SET browserprofil = 'Standard' WHERE browserprofil = ?", {name});
        con.ausfuehren(u"DELETE FROM browserprofil WHERE name = ?", {name});
        t.fertig();
    }
    con.commit();
    return {true, sprache::t_n("Profil gelöscht. {n} Artikel laufen jetzt über „Standard“.",
                               "Profil gelöscht. {n} Artikel laufen jetzt über „Standard“.", n,
                               {{u"n", basis::ganz_anzeige(n)}})};
}

bool Datenbank::profil_umbenennen(const QString& alt, const QString& neu_eingabe) {
    const QString neu = basis::trimmen(neu_eingabe);
    if (neu.isEmpty() || neu == alt || alt == STANDARD) return false;
    // Exact comparison: a change of letter case only is allowed.
    if (con.erste(u"SELECT 1 FROM browserprofil WHERE name = ?", {neu})) return false;
    {
        Transaktion t(con);
        con.ausfuehren(u"UPDATE browserprofil SET name = ? WHERE name = ?", {neu, alt});
        con.ausfuehren(u"UPDATE artikel SET browserprofil = ? WHERE browserprofil = ?", {neu, alt});
        t.fertig();
    }
    con.commit();
    return true;
}

void Datenbank::profil_notiz_setzen(const QString& name, const QString& text) {
    con.ausfuehren(u"UPDATE browserprofil SET beschreibung = ? WHERE name = ?", {text, name});
    con.commit();
}

int Datenbank::artikel_profil_setzen(const QList<qint64>& artikel_ids, const QString& name) {
    if (artikel_ids.isEmpty()) return 0;
    // One parameter goes to the name; long lists are cut to the connection's limit on
    // host parameters and written in one transaction.
    const int grenze = sqlite3_limit(con.roh(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    const qsizetype je_satz = std::max(1, grenze - 1);
    {
        Transaktion t(con);
        for (qsizetype anfang = 0; anfang < artikel_ids.size(); anfang += je_satz) {
            const qsizetype anzahl = std::min(je_satz, artikel_ids.size() - anfang);
            QString sql = QStringLiteral("UPDATE artikel SET browserprofil = ? WHERE id IN (");
            std::vector<Wert> parameter;
            parameter.reserve(static_cast<std::size_t>(anzahl) + 1);
            parameter.emplace_back(name);
            for (qsizetype i = 0; i < anzahl; ++i) {
                sql += i ? QStringLiteral(",?") : QStringLiteral("?");
                parameter.emplace_back(artikel_ids[anfang + i]);
            }
            sql += u')';
            con.ausfuehren(sql, parameter);
        }
        t.fertig();
    }
    con.commit();
    return static_cast<int>(artikel_ids.size());
}

qint64 Datenbank::artikel_im_profil(const QString& name) {
    return als_ganz(con.wert(u"SELECT COUNT(*) AS n FROM artikel WHERE COALESCE(NULLIF(browserprofil, ''), ?) = ?",
                             {STANDARD, name}))
        .value_or(0);
}

QString Datenbank::profil_von(const Zeile& artikel) {
    if (!artikel.hat(u"browserprofil")) return STANDARD;
    const Wert& w = artikel[u"browserprofil"];
    const QString wert = als_text(w);
    return wert.isEmpty() ? STANDARD : wert;
}

std::set<std::pair<QString, QString>> Datenbank::geloeste_zuordnungen() {
    std::set<std::pair<QString, QString>> paare;
    try {
        QString text = einstellung(ZUORDNUNGEN_SCHLUESSEL, QStringLiteral("[]"));
        if (text.isEmpty()) text = QStringLiteral("[]");
        const std::optional<basis::Json> daten = basis::json_versuchen(utf8(text));
        if (!daten || !daten->is_array()) return {};
        for (const basis::Json& element : *daten) {
            // One malformed element makes the whole stored value unreadable.
            if (!element.is_array() || element.size() != 2) return {};
            paare.emplace(als_paartext(element[0]), als_paartext(element[1]));
        }
    } catch (const std::exception&) {
        return {};
    }
    return paare;
}

void Datenbank::zuordnung_loesen(const QString& shop, const QString& profil, bool geloest) {
    std::set<std::pair<QString, QString>> paare = geloeste_zuordnungen();
    const std::pair<QString, QString> paar{shop, profil};
    if (geloest)
        paare.insert(paar);
    else
        paare.erase(paar);

    // Sorted by code point, domain key first (QString's own order is by UTF-16 unit).
    std::vector<std::pair<QString, QString>> sortiert(paare.begin(), paare.end());
    std::sort(sortiert.begin(), sortiert.end(), [](const auto& a, const auto& b) {
        if (const int c = basis::codepunkt_vergleich(a.first, b.first)) return c < 0;
        return basis::codepunkt_vergleich(a.second, b.second) < 0;
    });
    basis::Json liste = basis::Json::array();
    for (const auto& [domain, name] : sortiert) liste.push_back(basis::Json::array({utf8(domain), utf8(name)}));
    einstellung_setzen(ZUORDNUNGEN_SCHLUESSEL, basis::json_qtext(liste, basis::JsonStil::python));
}

}  // namespace db
