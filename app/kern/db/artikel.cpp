// Article sources and their field lists: the reads over `artikel` and `feld`, and the
// writes that create, change, reset and delete sources. Own numbers are grouped by the one
// key function `nummer_schluessel`, in SQL as in C++, so a selection and the write after it
// reach the same rows. Writes of several statements run inside one savepoint guard: a
// failure part-way leaves nothing behind for a later commit to make durable.

#include "db/datenbank.h"
#include "db/felder_kurz.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/url.h"
#include "db/feldliste.h"
#include "db/zeilen.h"
#include "sprache/sprache.h"

#include <QStringList>

#include <map>
#include <utility>

namespace db {

namespace {

// The columns `artikel_aktualisieren` may write; everything else (id, readings, VAT mode,
// old selector, template assignment) belongs to other writers.
const QStringList& bearbeitbare_spalten() {
    static const QStringList spalten = {
        QStringLiteral("eigene_nummer"), QStringLiteral("bezeichnung"),  QStringLiteral("bereich"),
        QStringLiteral("browserprofil"), QStringLiteral("url"),          QStringLiteral("warte_ms"),
        QStringLiteral("wichtig"),       QStringLiteral("eigener_preis"), QStringLiteral("vk_preisbasis"),
        QStringLiteral("mwst_satz"),     QStringLiteral("ean"),          QStringLiteral("marke"),
        QStringLiteral("hersteller_nr"), QStringLiteral("inhalt"),       QStringLiteral("notiz"),
        QStringLiteral("faktor"),        QStringLiteral("quell_preisbasis"), QStringLiteral("bild_url"),
        QStringLiteral("aktiv"),         QStringLiteral("sortierung"),
    };
    return spalten;
}

QString qtext(const basis::Json& j) { return QString::fromStdString(j.get<std::string>()); }

// Text of a record entry; a missing entry gives the empty text.
QString eintrag_text(const basis::Json& satz, const char* schluessel) {
    const auto it = satz.find(schluessel);
    return it == satz.end() ? QString() : basis::json_wert_text(*it, basis::JsonStil::python_roh);
}

// A number argument: NULL (or empty text) gives `leer`; anything else must read as a number,
// else nothing.
std::optional<double> zahl_argument(const Wert& w, double leer) {
    if (ist_null(w) || (ist_text(w) && std::get<QString>(w).isEmpty())) return leer;
    return als_zahl(w);
}

Wert als_wert(const std::optional<double>& z) { return z ? Wert(*z) : Wert(); }

// Whether a stored fallback text holds exactly `liste`; the empty text holds the empty list.
bool gleiche_ausweichwege(const QString& gespeichert, const basis::Json& liste) {
    if (gespeichert.isEmpty()) return liste.empty();
    const std::optional<basis::Json> gelesen = basis::json_versuchen(gespeichert.toStdString());
    return gelesen && *gelesen == liste;
}

// A source's address is read as a web page: one without a scheme is taken as https, one with
// any other scheme ("file:", "mailto:", a program's own) is no shop page and is not stored.
void adresse_pruefen(const QString& url) {
    if (basis::trimmen(url).isEmpty()) return;
    if (basis::ist_web_adresse(basis::adresse_ergaenzen(url))) return;
    throw basis::Eingabefehler(sprache::t("Die Adresse „{adresse}“ ist keine Webadresse. Erlaubt sind nur http- und "
                                          "https-Adressen.",
                                          {{u"adresse", basis::trimmen(url)}}));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Reads

std::vector<Zeile> Datenbank::alle_artikel() { return alle_artikel(u"*"); }

const QString Datenbank::ARTIKELFOLGE =
    QStringLiteral("ORDER BY sortierung, eigene_nummer COLLATE NOCASE, url COLLATE NOCASE, id");

std::vector<Zeile> Datenbank::alle_artikel(QStringView spalten) {
    return con.abfrage(QStringLiteral("SELECT %1 FROM artikel %2").arg(spalten, ARTIKELFOLGE));
}

std::optional<Zeile> Datenbank::artikel(qint64 artikel_id) {
    return con.erste(u"SELECT * FROM artikel WHERE id = ?", {artikel_id});
}

std::optional<Zeile> Datenbank::artikel_nach_nummer(const QString& nummer, std::optional<qint64> ausser_id) {
    if (nummer.isEmpty()) return std::nullopt;
    return con.erste(u"SELECT * FROM artikel WHERE nummer_schluessel = ? AND id != ? LIMIT 1",
                     {nummer_schluessel(nummer), ausser_id.value_or(0)});
}

std::vector<Zeile> Datenbank::quellen_der_nummer(const QString& nummer, std::optional<qint64> ausser_id) {
    if (nummer.isEmpty()) return {};
    std::vector<Zeile> zeilen =
        con.abfrage(u"SELECT * FROM artikel WHERE nummer_schluessel = ? ORDER BY id",
                    {nummer_schluessel(nummer)});
    if (ausser_id && *ausser_id != 0) {
        std::erase_if(zeilen, [&](const Zeile& z) { return als_ganz(z[u"id"]) == *ausser_id; });
    }
    return zeilen;
}

QStringList Datenbank::alle_bereiche() { return alle_bereiche(con); }

QStringList Datenbank::alle_bereiche(Verbindung& con) {
    QStringList bereiche;
    for (const Zeile& z : con.abfrage(
             u"SELECT DISTINCT bereich FROM artikel WHERE bereich IS NOT NULL AND bereich != '' ORDER BY bereich"))
        bereiche << als_text(z[0]);
    return bereiche;
}

qint64 Datenbank::anzahl_gruppen() {
    return als_ganz(con.wert(u"SELECT COUNT(DISTINCT nummer_schluessel) FROM artikel")).value_or(0);
}

qint64 Datenbank::anzahl_artikel() {
    return als_ganz(con.wert(u"SELECT COUNT(*) FROM artikel")).value_or(0);
}

std::vector<Zeile> Datenbank::felder(qint64 artikel_id) {
    return con.abfrage(u"SELECT * FROM feld WHERE artikel_id = ? ORDER BY sortierung, id", {artikel_id});
}

Datenbank::Felderkarte Datenbank::felder_je_quelle() { return felder_je_quelle(con); }

namespace {

// Field rows in the order (artikel_id, sortierung, id) by their source.
Datenbank::Felderkarte felder_ordnen(std::vector<Zeile> zeilen) {
    std::unordered_map<qint64, std::vector<Zeile>> karte;
    if (zeilen.empty()) return karte;
    // All rows of the query share one column list: the position is looked up once.
    const int stelle = zeilen.front().stelle_von(u"artikel_id");
    std::vector<std::optional<qint64>> ids;
    ids.reserve(zeilen.size());
    size_t laeufe = 0;
    for (const Zeile& f : zeilen) {
        ids.push_back(als_ganz(stelle < 0 ? f[u"artikel_id"] : f[stelle]));
        if (ids.size() == 1 || ids.back() != ids[ids.size() - 2]) ++laeufe;
    }
    karte.reserve(laeufe);
    // The rows come source by source, so each source's list is made once at its size.
    for (size_t anfang = 0; anfang < zeilen.size();) {
        size_t ende = anfang + 1;
        while (ende < zeilen.size() && ids[ende] == ids[anfang]) ++ende;
        if (ids[anfang]) {
            std::vector<Zeile>& liste = karte[*ids[anfang]];
            // An id stored once as a number and once as text sorts in two runs.
            liste.reserve(liste.size() + (ende - anfang));
            for (size_t i = anfang; i < ende; ++i) liste.push_back(std::move(zeilen[i]));
        }
        anfang = ende;
    }
    return karte;
}

}  // namespace

Datenbank::Felderkarte Datenbank::felder_je_quelle(Verbindung& verbindung) {
    return felder_ordnen(verbindung.abfrage(u"SELECT * FROM feld ORDER BY artikel_id, sortierung, id"));
}

Datenbank::Felderkarte Datenbank::felder_der_quellen(const std::vector<qint64>& ids) {
    return felder_ordnen(con.abfrage_je_id(
        QStringLiteral("SELECT * FROM feld WHERE artikel_id IN (%1) ORDER BY artikel_id, sortierung, id"), ids));
}

basis::Json Datenbank::vorlage_fuer_domain(const QString& domain) {
    if (domain.isEmpty()) return nullptr;
    const std::vector<qint64> quellen = quellen_ids_mit_domain(domain);
    // The source that stands last in the list order wins, not the newest one.
    for (auto it = quellen.rbegin(); it != quellen.rend(); ++it) {
        const std::vector<Zeile> zeilen = felder(*it);
        if (!hat_eingerichtete_nutzfelder(zeilen)) continue;
        basis::Json vorlage = basis::Json::array();
        for (const Zeile& f : zeilen) {
            basis::Json satz = basis::Json::object();
            satz["name"] = text_oder(f, u"name").toStdString();
            satz["selektor"] = text_oder(f, u"selektor").toStdString();
            satz["ist_preis"] = ganz_oder(f, u"ist_preis", 0) != 0;
            vorlage.push_back(std::move(satz));
        }
        return vorlage;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Writes

qint64 Datenbank::artikel_anlegen(const NeuerArtikel& neu) {
    NeuerArtikel w = neu;
    // A further source of an existing own article takes the group's master data, whatever
    // the caller passed: they stand equal on every source of a group.
    if (const std::optional<Stammdaten> gruppe = gruppen_stammdaten(neu.eigene_nummer)) {
        w.bezeichnung = gruppe->bezeichnung;
        w.bereich = gruppe->bereich;
        w.eigener_preis = als_wert(gruppe->eigener_preis);
        w.vk_preisbasis = gruppe->vk_preisbasis;
        w.mwst_satz = gruppe->mwst_satz;
        w.notiz = gruppe->notiz;
        w.ean = gruppe->ean;
        w.marke = gruppe->marke;
        w.hersteller_nr = gruppe->hersteller_nr;
        w.inhalt = gruppe->inhalt;
        w.wichtig = gruppe->wichtig;
        if (!gruppe->bild_url.isEmpty()) w.bild_url = gruppe->bild_url;
    }

    // Address and numbers are checked before anything is written.
    adresse_pruefen(w.url);
    const std::optional<double> faktor_zahl = zahl_argument(w.faktor, 1.0);
    if (!faktor_zahl)
        throw basis::Eingabefehler(sprache::t("Der Faktor „{wert}“ ist keine Zahl.", {{u"wert", als_text(w.faktor)}}));
    const double faktor = *faktor_zahl == 0.0 ? 1.0 : *faktor_zahl;
    const std::optional<double> mwst_zahl = zahl_argument(w.mwst_satz, 19.0);
    if (!mwst_zahl)
        throw basis::Eingabefehler(sprache::t("Der MwSt.-Satz „{wert}“ ist keine Zahl.", {{u"wert", als_text(w.mwst_satz)}}));
    const double mwst = *mwst_zahl;

    const auto getrimmt = [](const QString& t) { return basis::trimmen(t); };
    const QString vk = (w.vk_preisbasis == u"netto" || w.vk_preisbasis == u"brutto") ? w.vk_preisbasis
                                                                                     : QStringLiteral("brutto");
    const QString quelle = (w.quell_preisbasis == u"auto" || w.quell_preisbasis == u"netto" ||
                            w.quell_preisbasis == u"brutto")
                               ? w.quell_preisbasis
                               : QStringLiteral("auto");

    Transaktion t(con);
    con.ausfuehren(
        u"INSERT INTO artikel (eigene_nummer, nummer_schluessel, bezeichnung, bereich, url, warte_ms, browserprofil, "
        u"eigener_preis, notiz, ean, marke, hersteller_nr, inhalt, faktor, bild_url, wichtig, "
        u"vk_preisbasis, mwst_satz, quell_preisbasis) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {getrimmt(w.eigene_nummer), nummer_schluessel(w.eigene_nummer), getrimmt(w.bezeichnung), getrimmt(w.bereich),
         getrimmt(w.url), w.warte_ms,
         w.browserprofil.isEmpty() ? QStringLiteral("Standard") : w.browserprofil, w.eigener_preis,
         w.notiz.isEmpty() ? QStringLiteral("") : w.notiz, getrimmt(w.ean), getrimmt(w.marke),
         getrimmt(w.hersteller_nr), getrimmt(w.inhalt), faktor, getrimmt(w.bild_url), qint64(w.wichtig ? 1 : 0),
         vk, mwst, quelle});
    const qint64 id = con.letzte_id();

    basis::Json liste = w.felder;
    if (liste.is_null() || (liste.is_array() && liste.empty())) {
        liste = basis::Json::array();
        liste.push_back({{"name", "Preis"}, {"selektor", ""}, {"ist_preis", true}});
    }
    // Row and fields as one write: a source never exists without its field list.
    felder_ersetzen(id, liste, false);
    t.fertig();
    con.commit();
    return id;
}

void Datenbank::artikel_aktualisieren(qint64 artikel_id, const std::vector<std::pair<QString, Wert>>& werte,
                                      const std::optional<basis::Json>& felder) {
    // Kept columns in the order given; a column named twice keeps its first place and its
    // last value.
    std::vector<std::pair<QString, Wert>> spalten;
    for (const auto& [name, wert] : werte) {
        if (!bearbeitbare_spalten().contains(name)) continue;
        const auto it = std::find_if(spalten.begin(), spalten.end(), [&name = name](const auto& s) { return s.first == name; });
        if (it != spalten.end())
            it->second = wert;
        else
            spalten.emplace_back(name, wert);
    }
    for (const auto& [name, wert] : spalten)
        if (name == u"url" && !ist_null(wert)) adresse_pruefen(als_text(wert));
    // The key goes with the number it belongs to.
    if (const auto nummer = std::find_if(spalten.begin(), spalten.end(),
                                         [](const auto& s) { return s.first == u"eigene_nummer"; });
        nummer != spalten.end())
        spalten.emplace_back(QStringLiteral("nummer_schluessel"),
                             ist_null(nummer->second) ? Wert{} : Wert(nummer_schluessel(als_text(nummer->second))));

    Transaktion t(con);
    if (!spalten.empty()) {
        QStringList zuweisungen;
        std::vector<Wert> parameter;
        for (const auto& [name, wert] : spalten) {
            // Names come only from the fixed column list above.
            zuweisungen << name + QStringLiteral(" = ?");
            parameter.push_back(wert);
        }
        parameter.emplace_back(artikel_id);
        con.ausfuehren(QStringLiteral("UPDATE artikel SET %1 WHERE id = ?").arg(zuweisungen.join(u", ")), parameter);
    }
    if (felder) felder_ersetzen(artikel_id, *felder, false);
    t.fertig();
    con.commit();
}

std::optional<QStringList> Datenbank::artikel_spalten_abweichend(qint64 artikel_id,
                                                                 const std::vector<std::pair<QString, Wert>>& gelesen) {
    QStringList ausdruecke{QStringLiteral("1")};
    QStringList spalten;
    std::vector<Wert> parameter;
    for (const auto& [name, wert] : gelesen) {
        // Names come only from the fixed column list.
        if (!bearbeitbare_spalten().contains(name)) continue;
        ausdruecke << QStringLiteral("%1 IS ?").arg(name);
        spalten << name;
        parameter.push_back(wert);
    }
    parameter.emplace_back(artikel_id);
    const std::optional<Zeile> zeile =
        con.erste(QStringLiteral("SELECT %1 FROM artikel WHERE id = ?").arg(ausdruecke.join(u", ")), parameter);
    if (!zeile) return std::nullopt;
    QStringList abweichend;
    for (int i = 0; i < spalten.size(); ++i)
        if (als_ganz((*zeile)[i + 1]).value_or(0) == 0) abweichend << spalten[i];
    return abweichend;
}

void Datenbank::felder_ersetzen(qint64 artikel_id, const basis::Json& liste, bool sofort_sichern) {
    const basis::Json ergaenzt = produktbild_ergaenzen(liste);

    // Readings survive for fields whose name and selector stay exactly the same.
    std::map<std::pair<QString, QString>, Zeile> vorher;
    for (const Zeile& z : felder(artikel_id))
        vorher[{text_oder(z, u"name", QStringLiteral("")), text_oder(z, u"selektor", QStringLiteral(""))}] = z;

    std::vector<std::vector<Wert>> saetze;
    qint64 stelle = 0;
    for (const basis::Json& eintrag : ergaenzt) {
        const auto name_it = eintrag.find("name");
        if (name_it == eintrag.end() || name_it->is_null())
            throw basis::Eingabefehler(sprache::t("Ein Feld der Feldliste hat keinen Namen."));
        const QString name = eintrag_text(eintrag, "name");
        const QString selektor = eintrag_text(eintrag, "selektor");
        const auto alt_it = vorher.find({name, selektor});
        const Zeile* alt = alt_it == vorher.end() ? nullptr : &alt_it->second;

        QString selektor_alt;
        const auto sa = eintrag.find("selektor_alt");
        if (sa != eintrag.end() && sa->is_array()) {
            selektor_alt = basis::json_qtext(*sa, basis::JsonStil::python_roh);
            // The same fallbacks keep their stored text, so a field saved untouched stays as it was.
            if (alt) {
                const QString gespeichert = text_oder(*alt, u"selektor_alt", QStringLiteral(""));
                if (gleiche_ausweichwege(gespeichert, *sa)) selektor_alt = gespeichert;
            }
        } else if (sa != eintrag.end() && basis::json_wahr(*sa))
            selektor_alt = sa->is_string() ? qtext(*sa) : basis::json_qtext(*sa, basis::JsonStil::python_roh);
        else if (alt)
            selektor_alt = text_oder(*alt, u"selektor_alt", QStringLiteral(""));
        else
            selektor_alt = QStringLiteral("");

        const auto preis = eintrag.find("ist_preis");
        const bool ist_preis = preis != eintrag.end() && basis::json_wahr(*preis);
        saetze.push_back({artikel_id, name, selektor, selektor_alt, qint64(ist_preis ? 1 : 0), stelle++,
                          alt ? wert_oder(*alt, u"letzter_wert") : Wert(),
                          alt ? wert_oder(*alt, u"letzte_zahl") : Wert(),
                          alt ? wert_oder(*alt, u"letzter_status") : Wert(QStringLiteral("neu"))});
    }

    Transaktion t(con);
    con.ausfuehren(u"DELETE FROM feld WHERE artikel_id = ?", {artikel_id});
    if (!saetze.empty())
        con.ausfuehren_viele(
            u"INSERT INTO feld (artikel_id, name, selektor, selektor_alt, ist_preis, sortierung, letzter_wert, "
            u"letzte_zahl, letzter_status, vorheriger_wert, vorherige_zahl) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL)",
            saetze);
    t.fertig();
    if (sofort_sichern) con.commit();
}

void Datenbank::artikel_daten_zuruecksetzen(qint64 artikel_id) {
    Transaktion t(con);
    preisbelege_loeschen(artikel_id, false);
    con.ausfuehren(u"DELETE FROM verlauf WHERE artikel_id = ?", {artikel_id});
    con.ausfuehren(u"DELETE FROM produkt_snapshot WHERE artikel_id = ?", {artikel_id});
    con.ausfuehren(u"DELETE FROM produkt_ereignis WHERE artikel_id = ?", {artikel_id});
    con.ausfuehren(
        u"UPDATE artikel SET letzter_preis = NULL, letzte_waehrung = NULL, letzter_rohtext = NULL, "
        u"letzte_pruefung = NULL, vorheriger_preis = NULL, letzter_status = 'neu', geaendert = 0, "
        u"letzter_produkthinweis = '', letzte_aktionsart = 'regulaer', letzte_aktionspruefung = '' WHERE id = ?",
        {artikel_id});
    con.ausfuehren(
        u"UPDATE feld SET letzter_wert = NULL, letzte_zahl = NULL, vorheriger_wert = NULL, vorherige_zahl = NULL, "
        u"letzter_status = 'neu' WHERE artikel_id = ?",
        {artikel_id});
    t.fertig();
    con.commit();
    preisbelegdateien_nachholen();
}

void Datenbank::artikel_loeschen(qint64 artikel_id) {
    // Rows kept per own number (own-price history, own tier prices, match decisions) stay.
    Transaktion t(con);
    preisbelege_loeschen(artikel_id, false);
    con.ausfuehren(u"DELETE FROM verlauf WHERE artikel_id = ?", {artikel_id});
    con.ausfuehren(u"DELETE FROM feld WHERE artikel_id = ?", {artikel_id});
    con.ausfuehren(u"DELETE FROM artikel WHERE id = ?", {artikel_id});
    t.fertig();
    con.commit();
    // The receipts' pictures go only now that their rows are gone for good.
    preisbelegdateien_nachholen();
}

std::map<qint64, std::map<QString, QString>> Datenbank::_felder_kurz(const QStringList& namen) {
    return felder_kurz(con, namen);
}

std::map<qint64, std::map<QString, QString>> felder_kurz(Verbindung& con, const QStringList& namen) {
    std::map<qint64, std::map<QString, QString>> ergebnis;
    if (namen.isEmpty()) return ergebnis;
    QStringList platzhalter;
    std::vector<Wert> parameter;
    for (const QString& n : namen) {
        platzhalter << QStringLiteral("?");
        parameter.emplace_back(n);
    }
    // One statement for all sources: the grouped list must not ask source by source.
    const QString sql = QStringLiteral(
                            "SELECT artikel_id, name, letzter_wert FROM feld WHERE name IN (%1) "
                            "AND letzter_wert IS NOT NULL AND letzter_wert != ''")
                            .arg(platzhalter.join(u", "));
    for (const Zeile& z : con.abfrage(sql, parameter)) {
        const auto id = als_ganz(z[0]);
        if (!id) continue;
        ergebnis[*id][als_text(z[1])] = als_text(z[2]);
    }
    return ergebnis;
}

}  // namespace db
