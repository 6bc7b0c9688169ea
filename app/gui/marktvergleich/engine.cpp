// The search over plain HTTP: the background job's start, its retailer lights, its hits and
// their filters.
#include "marktvergleich/marktvergleich_dialog.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "einheiten/einheiten.h"
#include "haendler/markt.h"
#include "marktvergleich/ampel.h"
#include "marktvergleich/engine_filter.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QColor>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>

namespace marktvergleich {

using sprache::t;

namespace {

// Marks a line as the light of the domain it holds.
constexpr int AMPEL_ROLLE = Qt::UserRole + 1;

// The non-empty ones of `teile`, joined by single blanks.
QString verbunden(std::initializer_list<QString> teile) {
    QStringList liste;
    for (const QString& teil : teile)
        if (!teil.isEmpty()) liste << teil;
    return liste.join(u' ');
}

// Keeps ASCII digits and cuts after the fifth: "D-10115 Berlin" becomes "10115". Shorter input is
// not padded, and text without digits gives an empty string, which sends _engine_optionen to the
// stored postcode.
QString nur_ziffern(const QString& text) {
    QString ziffern;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9') ziffern += c;
    ziffern.truncate(5);
    return ziffern;
}

bool text_da(const basis::Json& satz, const char* schluessel) {
    return !basis::trimmen(basis::json_feld_text(satz, schluessel)).isEmpty();
}

// A stored whole number of seconds; anything else counts as the default 8.
int sekunden(const QString& gespeichert) {
    // The whole trimmed text must parse, so "12" gives 12, while "", "12.5" and "12 s" give 8.
    bool ok = false;
    const int wert = basis::trimmen(gespeichert).toInt(&ok);
    return ok ? wert : 8;
}

haendler::Haendler als_suchsatz(const haendler::Eintrag& e) {
    haendler::Haendler h;
    h.name = e.name;
    h.domain = e.domain;
    h.such_url = e.such_url;
    h.gross = e.gross;
    h.hinweis = e.hinweis;
    h.bereich = e.bereich;
    h.land = e.land;
    return h;
}

// One entry of the job's retailer states: [state, count]; a bare state text counts as 0.
bool status_lesen(const basis::Json& wert, QString& zustand, int& anzahl) {
    // Reset first, so a bare state text or an entry without a numeric count reports 0 and not the
    // caller's old value.
    anzahl = 0;
    if (wert.is_string()) {
        zustand = QString::fromStdString(wert.get<std::string>());
        return true;
    }
    // The emptiness test has to come before wert[0], because indexing a const JSON array past its
    // end is undefined. On false the caller skips the retailer.
    if (!wert.is_array() || wert.empty() || !wert[0].is_string()) return false;
    zustand = QString::fromStdString(wert[0].get<std::string>());
    if (wert.size() > 1 && wert[1].is_number()) anzahl = int(wert[1].get<double>());
    return true;
}

}  // namespace

void MarktvergleichDialog::filter_setzen(Filterfunktion filter) { _filtern = std::move(filter); }

basis::Json MarktvergleichDialog::_engine_optionen() const {
    const int s = sekunden(db.einstellung(QStringLiteral("timeout_s"), QStringLiteral("8")));
    basis::Json optionen = basis::Json::object();
    optionen["mindest_punkte"] = 0;  // the window applies its own threshold afterwards
    // Merchandise is requested regardless of the checkbox: _engine_filtern_anzeigen applies
    // opt_merch afterwards to the hits kept.
    optionen["merch_zeigen"] = true;
    optionen["fremde_zeigen"] = true;
    // The stored seconds feed two limits, one capped at 10 and one never below 8: a stored 5 gives
    // 5 and 8, a stored 20 gives 10 and 20.
    optionen["timeout"] = std::min(10, s);
    optionen["haendler_timeout"] = std::max(8, s);
    optionen["max_treffer"] = 60;
    // Market prices near the user: the typed postcode, else the stored one.
    QString plz = feld_plz ? nur_ziffern(feld_plz->text()) : QString();
    if (plz.isEmpty()) plz = nur_ziffern(db.einstellung(QStringLiteral("standort_plz"), QString()));
    optionen["plz"] = plz.toStdString();
    return optionen;
}

void MarktvergleichDialog::engine_suche() {
    // A start during a running search is ignored without a message. This and the checks below
    // return before anything is cleared, so a refused start leaves the earlier hits on screen.
    if (lauf || _suche_laeuft()) return;

    const QStringList domains = _angekreuzt();
    if (domains.isEmpty()) {
        _melden(t("Kein Händler angekreuzt."), QStringLiteral("warnung"));
        return;
    }
    if (!suche) {
        _noch_nicht(t("Automatische Suche"));
        return;
    }

    const QString produkt = basis::trimmen(feld_begriff->text());
    const QString marke = basis::trimmen(feld_marke->text());
    const QString modell = basis::trimmen(feld_modell->text());

    basis::Json anfrage = basis::Json::object();
    if (artikel) {
        anfrage = _eigenes_dict();
        // The article's own record is sent only if it is an object with a non-blank name, brand or
        // EAN. Otherwise the request is rebuilt from the typed product, or from the brand when no
        // product is typed.
        if (!anfrage.is_object() || !(text_da(anfrage, "bezeichnung") || text_da(anfrage, "marke") || text_da(anfrage, "ean"))) {
            anfrage = basis::Json::object();
            anfrage["begriff"] = (produkt.isEmpty() ? marke : produkt).toStdString();
        }
    } else {
        const QString begriff = verbunden({produkt, marke, modell});
        if (begriff.isEmpty()) {
            _melden(t("Bitte ein Produkt eintragen."), QStringLiteral("warnung"));
            feld_begriff->setFocus();
            return;
        }
        anfrage["begriff"] = begriff.toStdString();
    }

    // Taken from the fields only once the request stands, so a start refused above keeps the
    // values belonging to the hits still shown.
    _eigenschaften = _gewuenschte_eigenschaften();
    _nur_bestaetigt = opt_nur_bestaetigt->isChecked();
    _menge_ziel = einheiten::inhalt_lesen(basis::trimmen(feld_menge->text()));
    const QString anfragebegriff = basis::json_feld_text(anfrage, "begriff");
    // A request with a `begriff` is identified by it. An article record without one uses the typed
    // fields, brand first, unlike the free search term above, which starts with the product.
    _such_identitaet = !anfragebegriff.isEmpty() ? anfragebegriff : verbunden({marke, produkt, modell});

    // Read without seeding: the window seeded once when it opened, and a retailer removed
    // since must not come back.
    std::vector<haendler::Haendler> liste;
    // The retailers follow the order of the stored entries, not that of the ticks, and a ticked
    // domain without a stored entry drops out.
    for (const haendler::Eintrag& e : haendler::eintraege(db))
        if (domains.contains(e.domain)) liste.push_back(als_suchsatz(e));
    _engine_domains.clear();
    for (const haendler::Haendler& h : liste) {
        // Maps the normalised host back to the domain as stored, so that reports under the host
        // find the right line. If two entries share a host, the first one keeps it.
        const QString host = db::domain_von(h.domain);
        if (!host.isEmpty() && !_engine_domains.contains(host)) _engine_domains.insert(host, h.domain);
    }

    // Taken before the lists are cleared: reports carrying an older stamp no longer pass `aktuell`
    // and cannot write into the new search's lists.
    const quint64 marke_lauf = _such_stempel.neu();
    alle_treffer.clear();
    _roh_treffer.clear();
    _abgelehnte.clear();
    _browser_offen.clear();
    // Clearing the list deletes its lines: the map goes with them.
    _ampel_items.clear();
    haendlerstand->clear();
    tabelle->setRowCount(0);
    haendlerstand->setVisible(true);
    btn_browser->setVisible(false);
    _sperren(true);
    // A range of 0 to 0 makes Qt show a busy bar without a percentage; _engine_fertig ends that by
    // setting 0 to 1.
    balken->setRange(0, 0);
    balken->setVisible(true);
    _melden(t("Suche läuft – Produktseiten werden gelesen …"));

    // `anfrage` and `liste` are moved into the job and must not be read below this line;
    // _such_identitaet and _engine_domains were derived from them earlier for that reason.
    auto auftrag = EngineAuftrag::neu(std::move(anfrage), std::move(liste), _engine_optionen(), suche);
    // The callbacks capture the bare address and only compare it, so they do not keep the job
    // alive. As a later job could get the same address, the stamp is checked as well.
    EngineAuftrag* const roh = auftrag.get();
    _engine_auftrag = auftrag;
    // Reports of a job that is no longer this window's (closed meanwhile, or an earlier
    // search) are dropped.
    const auto aktuell = [this, roh, marke_lauf] { return _engine_auftrag.get() == roh && _such_stempel.gilt(marke_lauf); };
    verbinden(
        *auftrag, this,
        [this, aktuell](const QString& domain, const QString& status, int anzahl) {
            if (aktuell()) _engine_haendler(_engine_domains.value(domain, domain), status, anzahl);
        },
        [this, aktuell](const std::optional<basis::Json>& ergebnis) {
            if (aktuell()) _engine_fertig(ergebnis);
        });
    // Started last: `aktuell` compares against _engine_auftrag, so a report arriving before that
    // member was set would be dropped, and one sent before the connection would reach nobody.
    starten(auftrag);
}

// Runs for each live report and again for the final states in _engine_fertig. Both find the line
// by domain, so a repeated report rewrites it and adds no second one.
void MarktvergleichDialog::_engine_haendler(const QString& domain, const QString& status, int anzahl) {
    const Ampel zeile = ampel(status);
    const QString name = haendler::haendlername(db, domain);

    QListWidgetItem* eintrag = nullptr;
    auto it = std::find_if(_ampel_items.begin(), _ampel_items.end(), [&](const auto& p) { return p.first == domain; });
    if (it != _ampel_items.end()) {
        // Only a line that still stands in the list is rewritten; one a clearing removed is
        // replaced by a new one. The address is compared, never dereferenced, and the line
        // must carry this light's mark (a new line may reuse a deleted one's address).
        for (int i = 0; i < haendlerstand->count(); ++i)
            if (haendlerstand->item(i) == it->second && it->second->data(AMPEL_ROLLE).toString() == domain)
                eintrag = it->second;
        // The stale pair has to go before a new one is appended: the search above stops at the
        // first match and would keep finding the dead pointer.
        if (!eintrag) _ampel_items.erase(it);
    }
    if (!eintrag) {
        // Constructing the item with the list as parent appends it and gives the list ownership,
        // so _ampel_items only holds a borrowed pointer.
        eintrag = new QListWidgetItem(haendlerstand);
        eintrag->setData(AMPEL_ROLLE, domain);
        _ampel_items.emplace_back(domain, eintrag);
    }
    eintrag->setText(ampel_zeile(status, name, anzahl));
    eintrag->setForeground(QColor(_farbe_fuer(zeile.art.toString())));
    // _shop_einrichten reads the domain back from this record when it opens the retailer of a
    // line, so it is renewed together with the visible text.
    standangabe_setzen(*eintrag, Standangabe{domain, name, status, QString(), anzahl});
    haendlerstand->setVisible(true);
}

void MarktvergleichDialog::_engine_fertig(const std::optional<basis::Json>& ergebnis) {
    // With the member empty, `aktuell` fails for anything the job still reports. Controls and
    // progress bar are restored before the failure check, so a failed search does not leave the
    // window locked.
    _engine_auftrag.reset();
    _sperren(false);
    balken->setVisible(false);
    balken->setRange(0, 1);
    if (!ergebnis) {
        _melden(t("Die Suche ist fehlgeschlagen (kein Netz?)."), QStringLiteral("fehler"));
        return;
    }
    const basis::Json leer = basis::Json::object();
    // A result that is not an object counts as one without hits or states, not as a failure.
    // `leer` is a named local so that the reference can bind to it without a copy.
    const basis::Json& satz = ergebnis->is_object() ? *ergebnis : leer;

    marktlauf::Trefferliste treffer;
    if (const auto it = satz.find("treffer"); it != satz.end() && it->is_array()) {
        for (const basis::Json& roh : *it) {
            marktlauf::Treffer h = marktlauf::treffer(roh);
            basis::Json& r = *h;
            // Gives each hit a `gruende` and a `stufe`, so later readers find both keys present.
            if (!r.contains("gruende")) r["gruende"] = basis::Json::array();
            if (!r.contains("stufe")) r["stufe"] = "";
            // `contains` comes first because indexing a non-const JSON object with a missing key
            // would insert a null entry.
            if (r.contains("fremd") && basis::json_wahr(r["fremd"])) r["quelle_merkmale"] = "Suchmaschine";
            treffer.push_back(std::move(h));
        }
    }
    // The hits are kept here before any filtering; the threshold, excluded words and merchandise
    // choice shape only alle_treffer.
    _roh_treffer = std::move(treffer);
    _engine_filtern_anzeigen();
    // Counted after filtering, so the message names the hits that passed: 60 delivered and 12 kept
    // are reported as 12.
    const int n = int(alle_treffer.size());

    QStringList offen;
    if (const auto it = satz.find("haendler_status"); it != satz.end() && it->is_object()) {
        for (const auto& [domain_std, wert] : it->items()) {
            QString zustand;
            int anzahl = 0;
            if (!status_lesen(wert, zustand, anzahl)) continue;
            const QString host = QString::fromStdString(domain_std);
            const QString domain = _engine_domains.value(host, host);
            _engine_haendler(domain, zustand, anzahl);
            // Every state but "ok" goes to the browser button, including "leer" and "keine_suche".
            // A retailer whose entry could not be read is in neither group.
            if (zustand != u"ok") offen << domain;
        }
    }
    _browser_offen = offen;
    btn_browser->setVisible(!offen.isEmpty());

    QString zusatz;
    if (!offen.isEmpty()) {
        const QString k = basis::ganz_anzeige(offen.size());
        btn_browser->setText(t("Im Browser laden ({n})", {{u"n", k}}));
        zusatz = t("  {k} Händler ohne Treffer – über „Im Browser laden“ gründlich (mit Ihrer Sitzung) nachladen.",
                   {{u"k", k}});
    }
    if (n > 0) {
        _melden(sprache::t_n("{n} Treffer gefunden.", "{n} Treffer gefunden.", n) + zusatz, QStringLiteral("gut"));
    } else {
        _melden(t("Bei der automatischen Suche nichts gefunden.") +
                    (zusatz.isEmpty() ? t(" Kürzeren Begriff versuchen oder die Schwelle senken.") : zusatz),
                QStringLiteral("warnung"));
    }
}

void MarktvergleichDialog::_engine_filtern_anzeigen() {
    // Does nothing as long as the threshold field or the table does not exist.
    if (!feld_mindest || !tabelle) return;
    const marktlauf::Trefferliste basis = _filterbasis();
    if (basis.empty()) {
        alle_treffer.clear();
        tabelle->setRowCount(0);
        _tabelle_fuellen();
        return;
    }
    QStringList woerter;
    // Splits at runs of commas and whitespace; the Unicode option lets \s match no-break spaces
    // too. " etui, case " yields empty pieces at both ends, which the loop drops, leaving "etui"
    // and "case".
    static const QRegularExpression trenner(QStringLiteral("[,\\s]+"), QRegularExpression::UseUnicodePropertiesOption);
    for (const QString& stueck : feld_ausschluss->text().split(trenner))
        if (!stueck.isEmpty()) woerter << stueck;
    const int mindest = feld_mindest->value();
    const bool merch = opt_merch->isChecked();
    // A filter installed through filter_setzen takes the place of the built-in one and gets the
    // same arguments; the final `true` asks for the price outlier check.
    alle_treffer = _filtern ? _filtern(basis, mindest, woerter, merch, true) : filtern(basis, mindest, woerter, merch, true);
    _tabelle_fuellen();
}

}  // namespace marktvergleich
