// The fill of the retailer page: buckets per retailer, access per used profile (stored
// confirmations of set-up profiles, then price evidence asked for all retailers at once),
// the retailer rows, the entry rows of open retailers and the next set-up step.
#include "haendlerseite/haendlerseite.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/zeit.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/verbindung.h"
#include "db/zeilen.h"
#include "shopzugang/shopzugang.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "theme/tooltip.h"
#include "vokabular/feldwerte.h"

#include <QColor>
#include <QFont>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableWidget>
#include <QThreadPool>

#include <memory>
#include <set>

using sprache::t;
using sprache::t_n;

namespace haendlerseite {

namespace {

// Stands for an empty profile name on this page; the removal command uses the same word for the
// same case, and the two must agree for counts and moved sources to match.
const QString STANDARD = QStringLiteral("Standard");
const QString ANGEMELDET = QStringLiteral("angemeldet");
const QString GEPRUEFT = QStringLiteral("geprueft");

QString profil_von(const db::Zeile& artikel) {
    const QString name = db::Datenbank::profil_von(artikel);
    return name.isEmpty() ? STANDARD : name;
}

// The distinct profiles of the bucket's sources, ascending.
QStringList benutzte_profile(const Fach& fach) {
    QStringList namen;
    for (const auto& [name, anzahl] : fach.profile) namen << name;
    return namen;
}

// Picks the profiles with one access state, limited to those the retailer's sources use. With
// "Nord" and "Standard" both confirmed but sources on "Nord" alone, the result is "Nord".
QStringList mit_status(const Zugaenge& zugang, const QStringList& benutzte, const QString& status) {
    QStringList namen;
    for (const auto& [name, wert] : zugang)
        if (wert == status && benutzte.contains(name)) namen << name;
    return namen;  // the map keeps them ascending
}

// Turns the buckets into source ids per retailer and profile. It reads fach.artikel, so it has to
// run while the rows are still there; haendler_lesen() empties them at its end.
shopzugang::Paarquellen paarquellen_aus(const std::map<QString, Fach>& faecher) {
    shopzugang::Paarquellen quellen;
    for (const auto& [wirt, fach] : faecher) {
        auto& je_profil = quellen[wirt];
        for (const db::Zeile& artikel : fach.artikel)
            je_profil[profil_von(artikel)].push_back(db::ganz_oder(artikel, u"id"));
    }
    return quellen;
}

// A confirmation counts only for a profile whose folder holds browser state.
QMap<QString, QString> eingerichtete_profile(db::Datenbank& datenbank) {
    QMap<QString, QString> eingerichtet;
    for (const auto& [name, ordner] : datenbank.profile_kurz())
        if (browser::profil_eingerichtet(name)) eingerichtet.insert(ordner, name);
    return eingerichtet;
}

}  // namespace

// Reads what the page needs about sources and access and touches neither widgets nor the window's
// own state, which lets _nebenher_lesen() call it in a pool job with a connection of its own.
// Settings that come from the db::Datenbank object are handed in ready. Sources are sorted into
// buckets by retailer first, then access is determined for the lot of them in one call.
Gelesen haendler_lesen(db::Verbindung& con, const QMap<QString, QString>& eingerichtet,
                       const basis::Json& zugangsdaten) {
    Gelesen gelesen;
    // Only the columns the page reads: the whole rows of every source cost more than the
    // rest of the fill.
    std::vector<db::Zeile> quellen =
        con.abfrage(u"SELECT id, url, letzter_status, letzte_pruefung, browserprofil FROM artikel ORDER BY id");
    // The count the article list's retailer filter shows as well.
    for (const auto& [wirt, anzahl] : db::quellen_je_haendler(quellen)) gelesen.faecher[wirt].quellen = int(anzahl);
    for (db::Zeile& artikel : quellen) {
        const QString wirt = db::domain_von(db::text_oder(artikel, u"url"));
        if (wirt.isEmpty()) continue;
        Fach& fach = gelesen.faecher[wirt];
        if (db::text_oder(artikel, u"letzter_status") == QLatin1String("ok")) ++fach.ok;
        const QString zuletzt = db::text_oder(artikel, u"letzte_pruefung");
        // Times are compared as text, so the stored form must sort in time order. An empty time is
        // smaller than a filled one and cannot replace it.
        if (zuletzt > fach.zuletzt) fach.zuletzt = zuletzt;
        // A new name starts at 0: two sources without a profile and one on "Nord" give Standard 2
        // and Nord 1.
        ++fach.profile[profil_von(artikel)];
        fach.artikel.push_back(std::move(artikel));
    }
    // Needs the rows in the buckets and therefore comes before they are released.
    gelesen.zugaenge = shopzugang::zugaenge_ermitteln(con, paarquellen_aus(gelesen.faecher), eingerichtet, zugangsdaten);
    // The rows have given what the page shows: they are not carried to the window.
    for (auto& [wirt, fach] : gelesen.faecher) std::vector<db::Zeile>().swap(fach.artikel);
    return gelesen;
}

// For callers that bring their own buckets. These must still hold their rows; the ones
// haendler_lesen() returns are emptied and would give no pairs to look up.
std::map<QString, Zugaenge> Haendlerseite::zugaenge_ermitteln(db::Datenbank& datenbank,
                                                             const std::map<QString, Fach>& faecher) {
    return shopzugang::zugaenge_ermitteln(datenbank, paarquellen_aus(faecher), eingerichtete_profile(datenbank));
}

Gelesen Haendlerseite::_lesen() {
    return haendler_lesen(db_.con, eingerichtete_profile(db_), shopzugang::_shopzugaenge_laden(&db_));
}

void Haendlerseite::_lesehinweis(bool zeigen) {
    // Over the rows' lower right corner, not in the status line: a command's message there
    // stays.
    if (!lesehinweis_) {
        lesehinweis_ = new QLabel(shoptabelle->viewport());
        lesehinweis_->setObjectName(QStringLiteral("haendler_lesehinweis"));
        // The corner follows the viewport's size, also one laid out only after the page shows.
        auto* ecke = new QGridLayout(shoptabelle->viewport());
        ecke->setContentsMargins(12, 12, 12, 12);
        ecke->addWidget(lesehinweis_, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    }
    if (!zeigen) {
        lesehinweis_->hide();
        shoptabelle->viewport()->unsetCursor();
        return;
    }
    const theme::Palette& f = _farben();
    lesehinweis_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; "
                                               "border-radius: 4px; padding: 6px 10px; }")
                                    .arg(f.at(QStringLiteral("hinweis_grund")), f.at(QStringLiteral("schrift")),
                                         f.at(QStringLiteral("rand_stark"))));
    lesehinweis_->setText(t("Händlerliste wird gelesen …"));
    lesehinweis_->show();
    lesehinweis_->raise();
    shoptabelle->viewport()->setCursor(Qt::BusyCursor);
}

// Reads in a pool job and shows the result later. What comes from db_ is copied into the job's
// captures before it starts, so the read itself does not use the window's database object. Three
// flags steer the overlap: _liest marks a read under way, _ueberholt that a direct fill has made
// its rows old, _nochmal that another read is wanted after it.
void Haendlerseite::_nebenher_lesen() {
    _liest = true;
    _ueberholt = false;
    _lesehinweis(true);
    // Profiles and stored confirmations are settings, read here; the sources and the
    // history beside the window.
    QThreadPool::globalInstance()->start([bote = bote_, pfad = db_.pfad, eingerichtet = eingerichtete_profile(db_),
                                          daten = shopzugang::_shopzugaenge_laden(&db_), this] {
        // Shared, because the result outlives the job: the closure sent back keeps it until the
        // rows are shown.
        auto gelesen = std::make_shared<Gelesen>();
        // An unset value means success, an empty text an error without a message, anything else
        // the message itself.
        std::optional<QString> fehler;
        try {
            // The connection is opened inside the job, read-only and by path, so it belongs to the
            // thread that uses it.
            db::Verbindung leser = db::Verbindung::nur_lesen(pfad);
            *gelesen = haendler_lesen(leser, eingerichtet, daten);
        } catch (const std::exception& e) {
            fehler = basis::fehlertext(e);
        } catch (...) {
            fehler = QString();
        }
        bote.senden([this, gelesen, fehler] {
            // Cleared first, so that the reload at the end does not find a read still marked as
            // running.
            _liest = false;
            _lesehinweis(false);
            // The exchange also takes the mark down for the next read. An overtaken read is
            // dropped whole, its error included.
            if (std::exchange(_ueberholt, false)) {
                // A fill at once came after this read began: its rows are newer.
            } else if (fehler) {
                shoptabelle->setRowCount(0);
                _melden(t("Die Händlerliste konnte nicht gefüllt werden: ") +
                        (fehler->isEmpty() ? t("Unbekannter Fehler.") : *fehler));
            } else {
                // Showing reads templates and releases from the database too and can fail after a
                // good read; the table is emptied then, as half-filled rows would look like a
                // result.
                try {
                    _shopliste_zeigen(std::move(*gelesen));
                } catch (const std::exception& e) {
                    shoptabelle->setRowCount(0);
                    _melden(t("Die Händlerliste konnte nicht gefüllt werden: ") + basis::fehlertext(e));
                }
            }
            // Sent after success, failure and an overtaken read alike, so a receiver waiting for
            // the end of the read is not left hanging.
            emit gefuellt();
            // The flag holds one wish however many came during the read, so a single further load
            // follows.
            if (std::exchange(_nochmal, false)) shopliste_laden();
        });
    });
}

// Builds the rows under an open retailer: one per profile that is in use or has an access state,
// then price spot and search where set up. The maps' keys are what _shopkindzeile(), the context
// menu and shopeintrag_entfernen() read, so they change together. Although it looks like a plain
// read, it can write to the database.
QList<QVariantMap> Haendlerseite::_shopeintraege(const QString& wirt, const Fach& fach, const Zugaenge& zugaenge) {
    std::set<QString> namen;
    for (const auto& [name, anzahl] : fach.profile) namen.insert(name);
    for (const auto& [name, status] : zugaenge) namen.insert(name);
    const auto geloest = db_.geloeste_zuordnungen();

    QList<QVariantMap> eintraege;
    const QString trenner = QStringLiteral("  \u00b7  ");
    for (const QString& name : namen) {
        const auto gezaehlt = fach.profile.find(name);
        const int anzahl = gezaehlt == fach.profile.end() ? 0 : gezaehlt->second;
        // Example: "Nord" was released and has no sources, so it gets no row even if its access is
        // still confirmed. Once two sources run over it again, the row returns with "2 Quellen"
        // and the stored release is taken back.
        if (geloest.count({wirt, name})) {
            if (anzahl == 0) continue;
            // Sources run through the profile again: the release no longer holds.
            db_.zuordnung_loesen(wirt, name, false);
        }
        const auto status = zugaenge.find(name);
        QString zugang;
        if (status != zugaenge.end() && status->second == ANGEMELDET)
            zugang = t("Anmeldung bestätigt");
        else if (status != zugaenge.end() && status->second == GEPRUEFT)
            zugang = t("Zugang durch Produktpreis bestätigt");
        else
            zugang = t("Zugang nicht bestätigt");
        QStringList hinweis{zugang};
        if (anzahl > 0) hinweis << sprache::t_n("{n} Quelle", "{n} Quellen", anzahl);
        eintraege << QVariantMap{{QStringLiteral("art"), QStringLiteral("markt")},
                                 {QStringLiteral("name"), name},
                                 {QStringLiteral("wort"), t("Markt / Anmeldung")},
                                 {QStringLiteral("hinweis"), hinweis.join(trenner)},
                                 {QStringLiteral("artikel"), anzahl}};
    }

    const std::optional<basis::Json> vorlage = db_.vorlage_holen(wirt);
    // An empty template gives no row, which matches the count of 0 fields that _shopliste_zeigen()
    // reports as missing.
    if (vorlage && vorlage->is_array() && !vorlage->empty()) {
        QStringList feldnamen;
        for (const basis::Json& feld : *vorlage) {
            if (!feld.is_object()) continue;
            const QString name = basis::json_feld_text(feld, "name");
            if (!name.isEmpty()) feldnamen << vokabular::feldname_gezeigt(name);
        }
        // 80 code points, not UTF-16 units, so no pair is cut in half.
        const QList<uint> punkte = feldnamen.join(QStringLiteral(", ")).toUcs4();
        const QString hinweis = QString::fromUcs4(reinterpret_cast<const char32_t*>(punkte.constData()),
                                                  std::min<qsizetype>(punkte.size(), 80));
        // The count is the retailer's whole number of sources, because a price spot belongs to the
        // retailer and not to a profile; the question before removal quotes it.
        eintraege << QVariantMap{{QStringLiteral("art"), QStringLiteral("preisstelle")},
                                 {QStringLiteral("name"), wirt},
                                 {QStringLiteral("wort"), t("Preisstelle")},
                                 {QStringLiteral("hinweis"), hinweis},
                                 {QStringLiteral("artikel"), fach.quellen}};
    }
    if (db_.suchvorlage_holen(wirt))
        eintraege << QVariantMap{{QStringLiteral("art"), QStringLiteral("suche")},
                                 {QStringLiteral("name"), wirt},
                                 {QStringLiteral("wort"), t("Suche")},
                                 {QStringLiteral("hinweis"), t("eingerichtet")},
                                 {QStringLiteral("artikel"), 0}};
    return eintraege;
}

// Fills a row that _shopliste_zeigen() has already counted in. Three columns carry text, the rest
// get empty cells so that colour and tooltip cover the whole row. The table needs at least one
// column, since the first text is set without a check.
void Haendlerseite::_shopkindzeile(int zeile, const QString& wirt, const QVariantMap& eintrag) {
    QStringList texte(shoptabelle->columnCount());
    texte[0] = QStringLiteral("        \u2514\u2500  ") + eintrag.value(QStringLiteral("wort")).toString();
    if (texte.size() > 1) texte[1] = eintrag.value(QStringLiteral("name")).toString();
    if (texte.size() > 2) texte[2] = eintrag.value(QStringLiteral("hinweis")).toString();
    const QColor farbe(_farben().at(QStringLiteral("schrift_leise")));
    const QString tipp = theme::fremdtext_tooltip(t("Rechtsklick entfernt diesen Eintrag."));
    for (int spalte = 0; spalte < texte.size(); ++spalte) {
        auto* zelle = new QTableWidgetItem(texte[spalte]);
        zelle->setForeground(farbe);
        zelle->setToolTip(tipp);
        shoptabelle->setItem(zeile, spalte, zelle);
    }
    // The first cell identifies the row: the retailer, and the entry map whose presence tells the
    // context menu that this is an entry and not a retailer.
    if (QTableWidgetItem* erste = shoptabelle->item(zeile, 0)) {
        erste->setData(Qt::UserRole, wirt);
        erste->setData(Qt::UserRole + 1, eintrag);
    }
}

// Returns the first step still open as key and text, plus its colour. The order matters: with
// confirmed access and a search set up but no fields, the answer is still "preisstelle". A missing
// search gets the quiet colour, since it is optional.
std::pair<std::pair<QString, QString>, QString> Haendlerseite::_naechster_schritt(bool zugang_ok, int felder,
                                                                                 bool suche) const {
    const theme::Palette& f = _farben();
    if (!zugang_ok) return {{QStringLiteral("anmelden"), t("Zugang prüfen")}, f.at(QStringLiteral("warnung"))};
    if (felder == 0) return {{QStringLiteral("preisstelle"), t("Preisstelle festlegen")}, f.at(QStringLiteral("warnung"))};
    if (!suche)
        return {{QStringLiteral("suche"), t("Suche einrichten (freiwillig)")}, f.at(QStringLiteral("schrift_leise"))};
    return {{QStringLiteral("fertig"), t("einsatzbereit")}, f.at(QStringLiteral("gut"))};
}

void Haendlerseite::_shopliste_fuellen() { _shopliste_zeigen(_lesen()); }

// Turns a finished read into table rows and must run in the window's thread. It works in two
// rounds over the same sorted buckets: the first gathers the entries of open retailers and counts
// rows, the second writes cells. On the way it rebuilds _shopstand, from which the step button
// takes its step.
void Haendlerseite::_shopliste_zeigen(Gelesen gelesen) {
    // 1.-2. Buckets per retailer, in code point order of the keys.
    const std::map<QString, Fach>& faecher = gelesen.faecher;

    // 3. Until the user shapes the tree, retailers read in several profiles open by themselves.
    if (!_shopstruktur_bedient)
        for (const auto& [wirt, fach] : faecher)
            if (fach.profile.size() > 1) _offene_shops.insert(wirt);

    // 4.-5. Access per retailer and profile.
    std::map<QString, Zugaenge>& zugaenge = gelesen.zugaenge;

    // 6. Entries of open retailers only.
    std::map<QString, QList<QVariantMap>> eintraege;
    int zeilen_gesamt = 0;
    // Three retailers, one of them open with two entries, make 5 rows. The entries are kept for
    // the second round, so the count and the rows written cannot drift apart.
    for (const auto& [wirt, fach] : faecher) {
        ++zeilen_gesamt;
        if (!_offene_shops.contains(wirt)) continue;
        QList<QVariantMap>& liste = eintraege[wirt];
        liste = _shopeintraege(wirt, fach, zugaenge[wirt]);
        zeilen_gesamt += static_cast<int>(liste.size());
    }

    // 7. The row count once, then every cell.
    shoptabelle->setRowCount(zeilen_gesamt);
    _shopstand.clear();
    const theme::Palette& f = _farben();
    const auto farbe = [&f](const char* rolle) { return QColor(f.at(QString::fromLatin1(rolle))); };
    QFont fett = shoptabelle->font();
    fett.setBold(true);
    const QString komma = QStringLiteral(", ");

    int zeile = 0;
    for (const auto& [wirt, fach] : faecher) {
        const Zugaenge& zugang = zugaenge[wirt];
        const QStringList benutzte = benutzte_profile(fach);
        // A used profile is missing when it has no access state at all. With sources on "Nord" and
        // "Standard" and a state for "Nord" alone, "Standard" is missing and zugang_ok is false;
        // confirmed profiles without sources play no part.
        QStringList fehlende;
        for (const QString& name : benutzte)
            if (!zugang.count(name)) fehlende << name;
        const QStringList angemeldete = mit_status(zugang, benutzte, ANGEMELDET);
        const QStringList gepruefte = mit_status(zugang, benutzte, GEPRUEFT);
        const bool zugang_ok = !benutzte.isEmpty() && fehlende.isEmpty();

        const std::optional<basis::Json> vorlage = db_.vorlage_holen(wirt);
        const int felder = vorlage && vorlage->is_array() ? static_cast<int>(vorlage->size()) : 0;
        const bool suche = db_.suchvorlage_holen(wirt).has_value();
        QString zuletzt = QStringLiteral("—");
        if (!fach.zuletzt.isEmpty()) {
            zuletzt = basis::gespeicherte_zeit_text(fach.zuletzt);
            if (zuletzt.isEmpty()) zuletzt = fach.zuletzt;
        }
        const auto [schritt, schrittfarbe] = _naechster_schritt(zugang_ok, felder, suche);
        _shopstand[wirt] = Stand{!angemeldete.isEmpty(), zugang_ok, felder, suche, schritt.first};

        QString zugang_text;
        QString zugang_hinweis;
        // The order of the cases carries meaning. Some profiles confirmed and some missing comes
        // first, as in "1 von 2 Profilen geprüft"; the later branches with a confirmation can
        // therefore rely on no profile missing.
        if (!fehlende.isEmpty() && (!angemeldete.isEmpty() || !gepruefte.isEmpty())) {
            zugang_text = t_n("{ok} von {n} Profil geprüft", "{ok} von {n} Profilen geprüft", benutzte.size(),
                              {{u"ok", basis::ganz_anzeige(benutzte.size() - fehlende.size())}});
            zugang_hinweis = t("Noch nicht bestätigt: {namen}. Cookies allein beweisen keine Anmeldung.",
                               {{u"namen", fehlende.join(komma)}});
        } else if (!angemeldete.isEmpty() && !gepruefte.isEmpty()) {
            zugang_text = t_n("{n} Profil bestätigt", "{n} Profile bestätigt", benutzte.size());
            zugang_hinweis = t("Anmeldung auf der Seite bestätigt: {anmeldung}. Durch sichtbaren oder erfolgreich "
                               "abgerufenen Produktpreis bestätigt: {zugang}.",
                               {{u"anmeldung", angemeldete.join(komma)}, {u"zugang", gepruefte.join(komma)}});
        } else if (!angemeldete.isEmpty()) {
            zugang_text = t("angemeldet ({namen})", {{u"namen", angemeldete.join(komma)}});
            zugang_hinweis = t("Im Händlerfenster wurde ein sichtbarer Abmeldeknopf oder ein eindeutig personalisierter "
                               "Kontobereich erkannt. Die Anmeldung ist damit bestätigt.");
        } else if (!gepruefte.isEmpty()) {
            zugang_text = t_n("{n} Profil durch Preisabruf bestätigt", "{n} Profile durch Preisabruf bestätigt",
                              gepruefte.size());
            zugang_hinweis = t("Ein Produktpreis war sichtbar oder wurde zuletzt erfolgreich abgerufen. Der Zugang "
                               "funktioniert für: {namen}. Ob dafür eine Anmeldung nötig war, wird ohne sichtbaren "
                               "Abmeldeknopf nicht behauptet.",
                               {{u"namen", gepruefte.join(komma)}});
        } else {
            zugang_text = t("nicht bestätigt");
            // Unconfirmed access is the first step: the step button carries its caption then, and
            // the shop window its confirm button.
            zugang_hinweis = t("Cookies allein beweisen keine Anmeldung. Mit „{knopf}“ den Händler öffnen, einen "
                               "Produktpreis anzeigen und dort „{bestaetigen}“ klicken.",
                               {{u"knopf", _schrittworte().at(QStringLiteral("anmelden")).first},
                                {u"bestaetigen", t("Zugang bestätigen")}});
        }

        const bool offen = _offene_shops.contains(wirt);
        const int quellen = fach.quellen;
        // Takes `zeile` by reference, so the cells land in the current row as long as the counter
        // moves after the last of them. The table owns the cells.
        auto setzen = [&](int spalte, const QString& text) {
            auto* zelle = new QTableWidgetItem(text);
            shoptabelle->setItem(zeile, spalte, zelle);
            return zelle;
        };
        QTableWidgetItem* kopf = setzen(0, (offen ? QStringLiteral("▾  ") : QStringLiteral("▸  ")) + wirt);
        kopf->setFont(fett);
        // The visible text starts with the fold arrow, so the plain name is stored beside it for
        // the commands.
        kopf->setData(Qt::UserRole, wirt);
        kopf->setData(tabellen::HAENDLERNAME_ROLLE, wirt);
        QTableWidgetItem* schrittzelle = setzen(1, schritt.second);
        schrittzelle->setFont(fett);
        schrittzelle->setForeground(QColor(schrittfarbe));
        QTableWidgetItem* zugangszelle = setzen(2, zugang_text);
        zugangszelle->setForeground(farbe(zugang_ok ? "gut" : "warnung"));
        zugangszelle->setToolTip(theme::fremdtext_tooltip(zugang_hinweis));
        setzen(3, felder > 0 ? t_n("{n} Feld", "{n} Felder", felder) : t("fehlt"))
            ->setForeground(farbe(felder > 0 ? "gut" : "warnung"));
        // A missing search is optional, as the next step says, but it is not set up.
        QTableWidgetItem* suchzelle = setzen(4, suche ? t("eingerichtet") : t("nicht eingerichtet"));
        if (!suche) suchzelle->setForeground(farbe("schrift_zart"));
        setzen(5, basis::ganz_anzeige(quellen))->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setzen(6, zuletzt);
        QTableWidgetItem* zustand =
            setzen(7, basis::ganz_anzeige(fach.ok) + QLatin1Char(' ') + t("von") + QLatin1Char(' ') +
                          basis::ganz_anzeige(quellen));
        zustand->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // With 5 sources, 5 ok is good, 2 a warning and 0 an error.
        zustand->setForeground(farbe(fach.ok == quellen ? "gut" : fach.ok > 0 ? "warnung" : "fehler"));
        ++zeile;

        if (offen)
            for (const QVariantMap& eintrag : eintraege[wirt]) _shopkindzeile(zeile++, wirt, eintrag);
    }

    QStringList haendler_namen;
    for (const auto& [wirt, fach] : faecher) haendler_namen << wirt;
    tabellen::haendlernamen_setzen(shoptabelle->model(), 0, haendler_namen);
    _shopspalten_einpassen();
    // An existing selection stays; otherwise the first row is taken, so the commands have a
    // retailer to work on.
    if (!faecher.empty() && shoptabelle->selectionModel() && !shoptabelle->selectionModel()->hasSelection())
        shoptabelle->selectRow(0);
}

}  // namespace haendlerseite
