// Price-change receipts: one row per receipt and its JPEG picture in the folder
// "preisbelege" of the data folder. Rows and files must never disagree after a failure:
// a picture is written under a ".tmp" name and moved into place only after its row is
// committed, and a picture is deleted only after the deletion of its row is committed.
// A picture's file name comes from the receipt id alone; a stored name of any other form
// (a restored backup, an imported package) is never opened or deleted.

#include "db/datenbank.h"

#include "basis/json.h"
#include "basis/schreibfehler.h"
#include "basis/text.h"
#include "basis/zeit.h"
#include "db/zeilen.h"
#include "sprache/sprache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <QDebug>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace db {

namespace {

// One picture at most 3 MiB.
constexpr qint64 BILD_HOECHSTENS = 3 * 1024 * 1024;
constexpr qint64 MEBIBYTE = 1024 * 1024;

QString bildname(qint64 id) { return QStringLiteral("preisbeleg-%1.jpg").arg(id); }

// The receipt id a picture name stands for; nullopt for any name not made by bildname().
std::optional<qint64> id_aus_name(const QString& name) {
    static const QRegularExpression muster(QStringLiteral("^preisbeleg-([1-9][0-9]{0,17})\\.jpg$"));
    const auto treffer = muster.match(name);
    if (!treffer.hasMatch()) return std::nullopt;
    return treffer.captured(1).toLongLong();
}

// The picture name a row may use: its stored name only when it is exactly the one made
// from its id; empty otherwise.
QString eigener_name(const Zeile& z) {
    const qint64 id = ganz_oder(z, u"id", 0);
    const QString name = text_oder(z, u"bild_datei", QString());
    return (id > 0 && name == bildname(id)) ? name : QString();
}

// Pictures whose rows were dropped in a transaction that was not yet committed, per
// picture folder (ids). They are deleted by preisbelegdateien_nachholen once no row names
// them outside a transaction, so a rollback finds its pictures still there. Each thread keeps
// its own: a worker that writes in parts (an import) may still take its rows back after a
// commit, and only it knows when they are gone for good.
std::map<QString, std::set<qint64>>& ausstehend() {
    thread_local std::map<QString, std::set<qint64>> liste;
    return liste;
}

void vormerken(qint64 id) { ausstehend()[Datenbank::_preisbeleg_ordner()].insert(id); }


QString text_aus(const basis::Json& beleg, const char* schluessel, qsizetype hoechstens) {
    const auto it = beleg.find(schluessel);
    if (it == beleg.end() || it->is_null()) return QString(QStringLiteral(""));
    const QString text = it->is_string() ? QString::fromStdString(it->get<std::string>())
                                       : basis::json_wert_text(*it, basis::JsonStil::kompakt);
    return basis::anfang_codepunkte(text, hoechstens);
}

double zahl_aus(const basis::Json& beleg, const char* schluessel) {
    const auto it = beleg.find(schluessel);
    std::optional<double> zahl;
    if (it != beleg.end()) {
        if (it->is_number())
            zahl = it->get<double>();
        else if (it->is_string())
            zahl = als_zahl(Wert(QString::fromStdString(it->get<std::string>())));
    }
    // A price that is no finite number cannot be stored (the columns are NOT NULL, and
    // SQLite keeps NaN as NULL): refuse it before anything is written.
    if (!zahl || !std::isfinite(*zahl))
        throw basis::Eingabefehler(
            sprache::t("Der Preisbeleg hat keinen gültigen Wert für „{schluessel}“.",
                       {{u"schluessel", QString::fromLatin1(schluessel)}}));
    return *zahl;
}

std::filesystem::path fs_pfad(const QString& pfad) { return std::filesystem::path(pfad.toStdU16String()); }

// Replaces `nach` by `von` in one step (the target may exist).
bool ersetzen(const QString& von, const QString& nach) {
    std::error_code fehler;
    std::filesystem::rename(fs_pfad(von), fs_pfad(nach), fehler);
    return !fehler;
}

// Keeps the pictures of all receipts within the budget. `unterwegs`: pictures written
// under their ".tmp" name and not yet in place (receipt id -> size).
// Every store measures every picture afresh, so a file removed or changed from outside
// counts as it is now: a missing one loses its row's picture at once.
void bildgrenze(Datenbank& db, qint64 speicher_mb, const std::map<qint64, qint64>& unterwegs) {
    const qint64 mb = speicher_mb == 0 ? 250 : std::max<qint64>(10, speicher_mb);
    const qint64 budget = mb * MEBIBYTE;
    const QDir ordner(Datenbank::_preisbeleg_ordner());

    struct Bild {
        qint64 id;
        qint64 groesse;
    };
    std::vector<Bild> bilder;
    std::vector<std::vector<Wert>> leeren;
    qint64 summe = 0;
    for (const Zeile& z : db.con.abfrage(u"SELECT id, bild_datei FROM preisbeleg "
                                         u"WHERE bild_datei IS NOT NULL AND bild_datei <> '' ORDER BY zeitpunkt, id")) {
        const qint64 id = ganz_oder(z, u"id", 0);
        const QString name = eigener_name(z);
        std::optional<qint64> groesse;
        if (!name.isEmpty()) {
            if (const auto it = unterwegs.find(id); it != unterwegs.end()) {
                groesse = it->second;
            } else {
                const QFileInfo info(ordner.filePath(name));
                if (info.isFile()) groesse = info.size();
            }
        }
        if (!groesse) {
            // Gone, unreadable or a name that is not ours: the row no longer has a picture.
            leeren.push_back({id});
            continue;
        }
        bilder.push_back({id, *groesse});
        summe += *groesse;
    }
    for (const Bild& b : bilder) {
        if (summe <= budget) break;
        vormerken(b.id);
        leeren.push_back({b.id});
        summe -= b.groesse;
    }
    if (!leeren.empty()) db.con.ausfuehren_viele(u"UPDATE preisbeleg SET bild_datei = '' WHERE id = ?", leeren);
}

}  // namespace

QString Datenbank::_preisbeleg_ordner() {
    const QString ordner = QDir(data_dir()).filePath(QStringLiteral("preisbelege"));
    QDir().mkpath(ordner);
    return ordner;
}

void Datenbank::_preisbeleg_datei_entfernen(const QString& name) {
    if (!id_aus_name(name)) return;
    // A missing file or one that cannot be removed is no error here.
    QFile::remove(QDir(_preisbeleg_ordner()).filePath(name));
}

void Datenbank::preisbelegdateien_nachholen() {
    if (con.in_transaktion()) return;
    auto& liste = ausstehend();
    const auto it = liste.find(_preisbeleg_ordner());
    if (it == liste.end()) return;
    const std::set<qint64> ids = std::move(it->second);
    liste.erase(it);
    for (const qint64 id : ids) {
        const QString name = bildname(id);
        // A row that still names the picture came back with a rollback: the file stays.
        const Wert gespeichert = con.wert(u"SELECT bild_datei FROM preisbeleg WHERE id = ?", {id});
        if (als_text(gespeichert) != name) _preisbeleg_datei_entfernen(name);
    }
}

qint64 Datenbank::preisbeleg_speichern(qint64 artikel_id, const basis::Json& beleg, const QByteArray& bild,
                                       qint64 hoechstens, qint64 speicher_mb) {
    if (!beleg.is_object()) throw basis::Eingabefehler(sprache::t("Der Preisbeleg ist kein Datensatz."));
    const double alter_preis = zahl_aus(beleg, "alter_preis");
    const double neuer_preis = zahl_aus(beleg, "neuer_preis");
    const double aenderung = zahl_aus(beleg, "aenderung_prozent");
    const QString zeitpunkt = basis::iso_jetzt();

    Transaktion t(con);
    con.ausfuehren(u"INSERT INTO preisbeleg (artikel_id, zeitpunkt, alter_preis, neuer_preis, aenderung_prozent, "
                   u"waehrung, titel, url, textnachweis, bild_datei) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '')",
                   {artikel_id, zeitpunkt, alter_preis, neuer_preis, aenderung, text_aus(beleg, "waehrung", 12),
                    text_aus(beleg, "titel", 500), text_aus(beleg, "url", 2000), text_aus(beleg, "text", 6000)});
    const qint64 id = con.letzte_id();

    const QString name = bildname(id);
    const QString ziel = QDir(_preisbeleg_ordner()).filePath(name);
    const QString temporaer = ziel + QStringLiteral(".tmp");
    // Whatever happens below, no temporary file outlives this call: after the move into
    // place it is gone already, on every failure it is removed here.
    struct Aufraeumen {
        QString pfad;
        ~Aufraeumen() {
            if (!pfad.isEmpty()) QFile::remove(pfad);
        }
    } aufraeumen{temporaer};
    bool geschrieben = false;
    std::map<qint64, qint64> unterwegs;
    if (!bild.isEmpty() && bild.size() <= BILD_HOECHSTENS) {
        QFile datei(temporaer);
        errno = 0;
        geschrieben = datei.open(QIODevice::WriteOnly | QIODevice::Truncate) && datei.write(bild) == bild.size() &&
                      datei.flush();
        // The receipt stays without its picture; why is said where the log is read.
        if (!geschrieben) qWarning().noquote() << basis::schreibfehler_text(datei, errno);
        datei.close();
        geschrieben = geschrieben && datei.error() == QFileDevice::NoError;
        if (geschrieben) {
            con.ausfuehren(u"UPDATE preisbeleg SET bild_datei = ? WHERE id = ?", {name, id});
            unterwegs[id] = bild.size();
        }
    }

    _preisbelege_kuerzen(artikel_id, hoechstens);
    bildgrenze(*this, speicher_mb, unterwegs);

    // The trimming may have dropped the new picture itself (a clock set back makes the new
    // receipt look old): then its file is not put in place.
    const bool einsetzen =
        geschrieben && als_text(con.wert(u"SELECT bild_datei FROM preisbeleg WHERE id = ?", {id})) == name;

    // Committed before the guard is released: a failing commit leaves the savepoint, which
    // the guard then rolls back.
    con.commit();
    t.fertig();

    // The picture goes in place only once its row is durable: at once, or after the commit
    // of the unit of work this store is part of; a unit that rolls back drops the file.
    aufraeumen.pfad.clear();
    con.nach_commit(
        [this, einsetzen, temporaer, ziel, id, name] {
            if (einsetzen && !ersetzen(temporaer, ziel)) {
                QFile::remove(ziel);
                con.ausfuehren(u"UPDATE preisbeleg SET bild_datei = '' WHERE id = ? AND bild_datei = ?", {id, name});
                con.commit();
            }
            QFile::remove(temporaer);
            preisbelegdateien_nachholen();
        },
        [temporaer] { QFile::remove(temporaer); });
    return id;
}

void Datenbank::_preisbelege_kuerzen(qint64 artikel_id, qint64 hoechstens) {
    const qint64 behalten = hoechstens == 0 ? 10 : std::max<qint64>(1, hoechstens);
    const auto alte = con.abfrage(u"SELECT id, bild_datei FROM preisbeleg WHERE artikel_id = ? "
                                  u"ORDER BY zeitpunkt DESC, id DESC LIMIT -1 OFFSET ?",
                                  {artikel_id, behalten});
    if (alte.empty()) return;
    std::vector<std::vector<Wert>> ids;
    for (const Zeile& z : alte) {
        if (!eigener_name(z).isEmpty()) vormerken(ganz_oder(z, u"id", 0));
        ids.push_back({z[0]});
    }
    Transaktion t(con);
    con.ausfuehren_viele(u"DELETE FROM preisbeleg WHERE id = ?", ids);
    t.fertig();
}

void Datenbank::_preisbeleg_bildgrenze(qint64 speicher_mb) {
    Transaktion t(con);
    bildgrenze(*this, speicher_mb, {});
    t.fertig();
}

QString Datenbank::preisbeleg_bildpfad(const std::optional<Zeile>& eintrag) {
    if (!eintrag) return QString(QStringLiteral(""));
    const QString name = eigener_name(*eintrag);
    if (name.isEmpty()) return QString(QStringLiteral(""));
    const QString pfad = QDir(_preisbeleg_ordner()).filePath(name);
    return QFileInfo(pfad).isFile() ? pfad : QString(QStringLiteral(""));
}

std::vector<Zeile> Datenbank::preisbelege(qint64 artikel_id, qint64 limit) {
    return con.abfrage(u"SELECT * FROM preisbeleg WHERE artikel_id = ? ORDER BY zeitpunkt DESC, id DESC LIMIT ?",
                       {artikel_id, limit});
}

qint64 Datenbank::preisbelege_anzahl(const std::vector<Wert>& artikel_ids) {
    const std::vector<qint64> ids = _id_liste(artikel_ids);
    if (ids.empty()) return 0;
    QStringList platzhalter;
    std::vector<Wert> parameter;
    for (const qint64 id : ids) {
        platzhalter << QStringLiteral("?");
        parameter.emplace_back(id);
    }
    return als_ganz(con.wert(
                        QStringLiteral("SELECT COUNT(*) FROM preisbeleg WHERE artikel_id IN (%1)").arg(platzhalter.join(u',')),
                        parameter))
        .value_or(0);
}

qint64 Datenbank::preisbelege_anzahl(const QList<qint64>& artikel_ids) {
    return preisbelege_anzahl(std::vector<Wert>(artikel_ids.begin(), artikel_ids.end()));
}

int Datenbank::preisbelege_loeschen(std::optional<qint64> artikel_id, bool sofort_sichern) {
    Transaktion t(con);
    const auto belege = artikel_id ? con.abfrage(u"SELECT id, bild_datei FROM preisbeleg WHERE artikel_id = ?", {*artikel_id})
                                   : con.abfrage(u"SELECT id, bild_datei FROM preisbeleg");
    for (const Zeile& z : belege)
        if (!eigener_name(z).isEmpty()) vormerken(ganz_oder(z, u"id", 0));
    if (artikel_id)
        con.ausfuehren(u"DELETE FROM preisbeleg WHERE artikel_id = ?", {*artikel_id});
    else
        con.ausfuehren(u"DELETE FROM preisbeleg");
    if (sofort_sichern) {
        con.commit();
        t.fertig();
        preisbelegdateien_nachholen();
    } else {
        t.fertig();
    }
    return static_cast<int>(belege.size());
}

Datenbank::Belegplatz Datenbank::preisbelege_platz() {
    preisbelegdateien_nachholen();
    Belegplatz platz;
    platz.eintraege = als_ganz(con.wert(u"SELECT COUNT(*) FROM preisbeleg")).value_or(0);

    std::set<QString> benannt;
    for (const Zeile& z : con.abfrage(u"SELECT id, bild_datei FROM preisbeleg WHERE bild_datei IS NOT NULL AND bild_datei <> ''"))
        if (const QString name = eigener_name(z); !name.isEmpty()) benannt.insert(name);

    // Inside an open transaction the rows may still come back: nothing is removed then.
    const bool aufraeumen = !con.in_transaktion();
    const QDir ordner(_preisbeleg_ordner());
    for (const QFileInfo& info : ordner.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = info.fileName();
        if (name.endsWith(QLatin1String(".tmp"))) {
            if (aufraeumen) QFile::remove(info.filePath());
            continue;
        }
        if (!name.startsWith(QLatin1String("preisbeleg-")) || !name.endsWith(QLatin1String(".jpg"))) continue;
        if (benannt.count(name)) {
            ++platz.bilder;
            platz.bytes += info.size();
        } else if (aufraeumen) {
            QFile::remove(info.filePath());
        }
    }
    return platz;
}

Datenbank::Belegaufraeumung Datenbank::preisbelege_aufraeumen() {
    Belegaufraeumung ergebnis;
    if (con.in_transaktion()) return ergebnis;
    preisbelegdateien_nachholen();
    const QDir ordner(_preisbeleg_ordner());

    // Every name a row holds keeps its file, whatever its form.
    std::set<QString> benannt;
    std::vector<std::vector<Wert>> leeren;
    for (const Zeile& z : con.abfrage(u"SELECT id, bild_datei FROM preisbeleg WHERE bild_datei IS NOT NULL AND bild_datei <> ''")) {
        const QString gespeichert = text_oder(z, u"bild_datei", QString());
        benannt.insert(gespeichert);
        const QString name = eigener_name(z);
        if (name.isEmpty()) continue;
        const QString ziel = ordner.filePath(name);
        if (QFileInfo(ziel).isFile()) continue;
        // The row was committed, so its picture written before the commit is complete.
        const QString temporaer = ziel + QStringLiteral(".tmp");
        if (QFileInfo(temporaer).isFile() && ersetzen(temporaer, ziel)) {
            ++ergebnis.eingesetzt;
            continue;
        }
        leeren.push_back({z[u"id"], gespeichert});
    }
    if (!leeren.empty()) {
        Transaktion t(con);
        con.ausfuehren_viele(u"UPDATE preisbeleg SET bild_datei = '' WHERE id = ? AND bild_datei = ?", leeren);
        con.commit();
        t.fertig();
        ergebnis.verweise_geleert = qint64(leeren.size());
    }

    for (const QFileInfo& info : ordner.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = info.fileName();
        if (name.endsWith(QLatin1String(".tmp"))) {
            if (QFile::remove(info.filePath())) ++ergebnis.temporaer_entfernt;
        } else if (id_aus_name(name) && !benannt.count(name)) {
            if (QFile::remove(info.filePath())) ++ergebnis.verwaist_entfernt;
        }
    }
    return ergebnis;
}

}  // namespace db
