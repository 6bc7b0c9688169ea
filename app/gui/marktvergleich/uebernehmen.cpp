// The actions on a selected hit: open it, reject it, take it over as a source, or make a new
// own article of it. Each works on the hit record it took at its start, also when a running
// search refills the table while one of its prompts is open.
#include "marktvergleich/marktvergleich_dialog.h"

#include "basis/text.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/verbindung.h"
#include "db/zeilen.h"
#include "haendler/markt.h"
#include "marktsuche/uebernahme.h"
#include "matcher/trefferlisten.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace marktvergleich {

using sprache::t;

namespace {

const QString BESTAETIGT = QStringLiteral("bestaetigt");
const QString ABGELEHNT = QStringLiteral("abgelehnt");

using marktsuche::feld_text;

// The matcher's score for the decision; anything that is no finite number counts as 0, so a
// damaged hit cannot make the store refuse the decision.
double punkte_von(const basis::Json& treffer) {
    if (!treffer.is_object()) return 0.0;
    const auto it = treffer.find("punkte");
    if (it == treffer.end() || !it->is_number()) return 0.0;
    const double wert = it->get<double>();
    return std::isfinite(wert) ? wert : 0.0;
}

// The retailer a hit's page belongs to. A hit found through a web search records the searched
// retailer in `domain`, while its address may lie at another one: the recorded domain counts
// only when the address's host belongs to it. Without a usable address the recorded one is
// all there is.
QString haendler_von(const basis::Json& treffer) {
    const QString erfasst = basis::trimmen(feld_text(treffer, "domain"));
    if (marktsuche::treffer_adresse(treffer).isEmpty()) return erfasst;
    const QString domain = marktsuche::treffer_domain(treffer, "domain");
    return domain.isEmpty() ? erfasst : domain;
}

// Creates the source and stores its confirmed decision as one unit: a failure of either
// leaves neither. The retailer's template (its shop template, else the layout of a set-up
// source there) becomes the field list; `mit_vorlage` says whether there was one.
qint64 quelle_anlegen(db::Datenbank& db, db::Datenbank::NeuerArtikel neu, const basis::Json& treffer,
                      const QString& domain, bool& mit_vorlage) {
    db::Arbeitseinheit einheit(db.con);
    const std::optional<basis::Json> vorlage = marktsuche::vorlage_fuer_haendler(db, domain);
    mit_vorlage = vorlage.has_value();
    neu.felder = vorlage ? *vorlage : basis::Json();
    const qint64 id = db.artikel_anlegen(neu);
    db.match_merken(neu.eigene_nummer, domain, neu.url, BESTAETIGT, feld_text(treffer, "titel"), punkte_von(treffer));
    einheit.abschliessen();
    return id;
}

}  // namespace

void MarktvergleichDialog::_angelegt(const marktlauf::Treffer& treffer, qint64 id) {
    // The shared record: the table and the run's result show the decision alike.
    (*treffer)["entscheidung"] = BESTAETIGT.toStdString();
    ++uebernommen;
    _neue_quelle = id;
    _tabelle_fuellen();
}

bool MarktvergleichDialog::_trotzdem_anlegen(const QString& nummer, const QString& domain) {
    const std::vector<db::Zeile> quellen = db.quellen_der_nummer(nummer);
    const bool vorhanden = std::any_of(quellen.begin(), quellen.end(), [&](const db::Zeile& quelle) {
        const QString url = db::text_oder(quelle, u"url");
        return db::domain_von(url) == domain || basis::host_gehoert_zu(basis::url_host(url), domain);
    });
    if (!vorhanden) return true;
    const QPointer<MarktvergleichDialog> selbst(this);
    const QMessageBox::StandardButton antwort = rueckfrage::frage(
        this, t("Schon vorhanden"),
        t("Für {nummer} gibt es bereits eine Quelle bei {shop}.\n\nTrotzdem eine weitere anlegen?",
          {{u"nummer", nummer}, {u"shop", haendler::haendlername(db, domain)}}),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The window may have been closed while the box was open.
    return selbst && antwort == QMessageBox::Yes;
}

void MarktvergleichDialog::treffer_oeffnen() {
    const marktlauf::Treffer treffer = _gewaehlter_treffer();
    if (!treffer) return;
    const QString url = marktsuche::treffer_adresse(*treffer);
    if (url.isEmpty()) return;
    // Only web addresses leave the program; a page may name anything as its address.
    if (!basis::ist_web_adresse(url)) {
        _melden(t("Die Adresse „{adresse}“ ist keine Webadresse. Erlaubt sind nur http- und https-Adressen.",
                  {{u"adresse", url}}),
                QStringLiteral("warnung"));
        return;
    }
    rueckfrage::web_oeffnen(url);
}

void MarktvergleichDialog::treffer_uebernehmen() {
    _neue_quelle = 0;
    const marktlauf::Treffer treffer = _gewaehlter_treffer();
    if (!treffer || !artikel) return;
    if (const std::optional<marktsuche::Uebernahme> abgelehnt = marktsuche::uebernahme_pruefen(*treffer)) {
        if (!abgelehnt->meldung.isEmpty()) _melden(abgelehnt->meldung, abgelehnt->art);
        return;
    }
    const QString nummer = basis::trimmen(_artikel_text("eigene_nummer"));
    // A source without own number would belong to no article.
    if (nummer.isEmpty()) return;
    const QString domain = haendler_von(*treffer);
    if (!_trotzdem_anlegen(nummer, domain)) return;

    const QString titel = feld_text(*treffer, "titel");
    db::Datenbank::NeuerArtikel neu;
    neu.eigene_nummer = nummer;
    neu.bezeichnung = _artikel_text("bezeichnung");
    if (basis::trimmen(neu.bezeichnung).isEmpty()) neu.bezeichnung = basis::anfang_codepunkte(titel, 120);
    neu.url = marktsuche::treffer_adresse(*treffer);
    neu.bereich = _artikel_text("bereich");
    neu.browserprofil = _profil();
    neu.ean = feld_text(*treffer, "ean");
    if (neu.ean.isEmpty()) neu.ean = _artikel_text("ean");
    neu.marke = feld_text(*treffer, "marke");
    if (neu.marke.isEmpty()) neu.marke = _artikel_text("marke");
    neu.inhalt = _artikel_text("inhalt");

    bool mit_vorlage = false;
    _angelegt(treffer, quelle_anlegen(db, neu, *treffer, domain, mit_vorlage));

    const std::initializer_list<sprache::Platzhalter> werte = {
        {u"artikel", marktsuche::artikel_benennung(*artikel)}, {u"shop", haendler::haendlername(db, domain)}};
    if (mit_vorlage)
        _melden(t("Artikel {artikel}: Als Wettbewerbsquelle bei {shop} angelegt. Die Händler-Vorlage wurde übernommen – "
                  "der Preis wird ab der nächsten Abfrage mitgelesen.",
                  werte),
                QStringLiteral("gut"));
    else
        _melden(t("Artikel {artikel}: Als Wettbewerbsquelle bei {shop} angelegt. Für diesen Händler gibt es noch keine "
                  "Vorlage: den neuen Artikel einmal öffnen und „Felder erkennen und testen“ drücken.",
                  werte),
                QStringLiteral("warnung"));
}

void MarktvergleichDialog::als_neuen_artikel() {
    _neue_quelle = 0;
    const marktlauf::Treffer treffer = _gewaehlter_treffer();
    if (!treffer) return;
    if (const std::optional<marktsuche::Uebernahme> abgelehnt = marktsuche::uebernahme_pruefen(*treffer)) {
        if (!abgelehnt->meldung.isEmpty()) _melden(abgelehnt->meldung, abgelehnt->art);
        return;
    }
    const QString domain = haendler_von(*treffer);
    const QString name = haendler::haendlername(db, domain);
    const QString titel = feld_text(*treffer, "titel");
    const QString artikelnummer = basis::trimmen(feld_text(*treffer, "artikelnummer"));

    rueckfrage::Eingabe frage;
    frage.titel = t("Als neuen Artikel anlegen");
    frage.beschriftung =
        t("Geben Sie Ihre EIGENE Artikelnummer ein – die Nummer, unter der Sie diesen Artikel in Ihrem "
          "Betrieb/Ihrer Warenwirtschaft führen. Haben Sie keine, wählen Sie eine frei (z. B. eine laufende "
          "Zahl).\n\nFür diesen Fund:\n   {titel}\n   bei {shop}\n\nTipp: Dieselbe Nummer später erneut vergeben, "
          "um denselben Artikel bei weiteren Händlern zu vergleichen – jede Eingabe wird eine Quelle desselben "
          "Artikels.",
          {{u"titel", basis::anfang_codepunkte(titel, 70)}, {u"shop", name}});
    frage.vorgabe = artikelnummer;
    frage.echo = QLineEdit::Normal;
    const QPointer<MarktvergleichDialog> selbst(this);
    const std::optional<QString> antwort = rueckfrage::dienst().text_eingabe(this, frage);
    if (!selbst || !antwort) return;
    const QString nummer = basis::trimmen(*antwort);
    if (nummer.isEmpty()) return;
    if (!_trotzdem_anlegen(nummer, domain)) return;

    db::Datenbank::NeuerArtikel neu;
    neu.eigene_nummer = nummer;
    neu.bezeichnung = basis::anfang_codepunkte(titel, 160);
    neu.url = marktsuche::treffer_adresse(*treffer);
    neu.ean = feld_text(*treffer, "ean");
    neu.marke = feld_text(*treffer, "marke");
    neu.hersteller_nr = artikelnummer;

    bool mit_vorlage = false;
    _angelegt(treffer, quelle_anlegen(db, neu, *treffer, domain, mit_vorlage));

    const std::initializer_list<sprache::Platzhalter> werte = {{u"nummer", nummer}, {u"shop", name}};
    if (mit_vorlage)
        _melden(t("Artikel {nummer} angelegt – die Händler-Vorlage von {shop} wurde übernommen, der Preis kommt bei "
                  "der nächsten Abfrage.",
                  werte),
                QStringLiteral("gut"));
    else
        _melden(t("Artikel {nummer} angelegt. Für {shop} gibt es noch keine Vorlage – den neuen Artikel einmal öffnen "
                  "und „Felder automatisch erkennen“ drücken.",
                  werte),
                QStringLiteral("warnung"));
}

void MarktvergleichDialog::treffer_ablehnen() {
    const marktlauf::Treffer treffer = _gewaehlter_treffer();
    if (!treffer) return;

    // The decision is keyed like an adoption's, by the retailer of the address: market runs
    // read decisions back per retailer, and one under another key would let the page return.
    bool gemerkt = false;
    if (artikel) {
        const QString nummer = basis::trimmen(_artikel_text("eigene_nummer"));
        const QString domain = haendler_von(*treffer);
        if (!nummer.isEmpty() && !domain.isEmpty()) {
            db.match_merken(nummer, domain, marktsuche::treffer_adresse(*treffer), ABGELEHNT,
                            feld_text(*treffer, "titel"), punkte_von(*treffer));
            gemerkt = true;
        }
    }

    const auto stelle = std::find(alle_treffer.begin(), alle_treffer.end(), treffer);
    if (stelle != alle_treffer.end()) alle_treffer.erase(stelle);
    // Nor does the search's end merge it into the raw hits the filters rebuild the table from.
    std::erase(_eingang, treffer);
    _abgelehnte.push_back(treffer);

    // The matcher marks and sorts a plain list; the shown hits are shared records, so they are
    // lent to it with their place and given back in its order.
    basis::Json abgelehnte = basis::Json::array();
    for (const marktlauf::Treffer& a : _abgelehnte)
        if (a) abgelehnte.push_back(*a);
    static const char* const STELLE = "_stelle_vor_ablehnung";
    basis::Json liste = basis::Json::array();
    marktlauf::Trefferliste verliehen;
    marktlauf::Trefferliste uebrige;  // entries that are no records: they stay behind the sorted ones
    for (const marktlauf::Treffer& h : alle_treffer) {
        if (!h || !h->is_object()) {
            uebrige.push_back(h);
            continue;
        }
        (*h)[STELLE] = verliehen.size();
        liste.push_back(std::move(*h));
        verliehen.push_back(h);
    }
    marktlauf::Trefferliste geordnet;
    const auto zurueckgeben = [&] {
        for (basis::Json& satz : liste) {
            const std::size_t i = satz[STELLE].get<std::size_t>();
            satz.erase(STELLE);
            *verliehen[i] = std::move(satz);
            geordnet.push_back(verliehen[i]);
        }
    };
    try {
        matcher::nach_ablehnung(liste, abgelehnte);
    } catch (...) {
        // No hit may be left empty behind its handle.
        zurueckgeben();
        throw;
    }
    zurueckgeben();
    geordnet.insert(geordnet.end(), uebrige.begin(), uebrige.end());
    alle_treffer = std::move(geordnet);

    tabelle->clearSelection();
    _tabelle_fuellen();
    _melden(gemerkt ? t("Gemerkt – dieser Treffer wird für diesen Artikel nicht wieder vorgeschlagen.")
                    : t("Für diese Suchrunde ausgeblendet."));
}

}  // namespace marktvergleich
