// The search entry points around the market comparison and the one-retailer search: the start
// page's term, what a closed comparison window leads to, and the two checks after a hit was
// adopted.
#include "artikelbefehle/artikelbefehle.h"

#include "basis/fehler.h"
#include "db/domain.h"
#include "db/zeilen.h"
#include "rueckfrage/rueckfrage.h"
#include "rueckgaengig/beschreibung.h"
#include "sprache/sprache.h"
#include "suchen/suchdialog.h"

#include <QLineEdit>
#include <QPointer>

using sprache::t;

namespace artikelbefehle {

bool haendler_schon_hinterlegt(const std::vector<db::Zeile>& quellen, const QString& treffer_domain) {
    // Retailer domains, not addresses: another page or host of the same retailer counts.
    for (const db::Zeile& quelle : quellen)
        if (db::domain_von(db::als_text(quelle[u"url"])) == treffer_domain) return true;
    return false;
}

int positionierte_felder(const basis::Json& felder) {
    int anzahl = 0;
    if (!felder.is_array()) return 0;
    for (const basis::Json& feld : felder) {
        if (!feld.is_object()) continue;
        const auto selektor = feld.find("selektor");
        if (selektor != feld.end() && selektor->is_string() && !selektor->get<std::string>().empty()) ++anzahl;
    }
    return anzahl;
}

namespace {

// The shop's template, else the layout of a set-up source at the domain, else one unset
// price field; always a copy the store may not share with the template.
basis::Json felder_fuer_treffer(db::Datenbank& datenbank, const QString& domain) {
    if (const std::optional<basis::Json> vorlage = datenbank.vorlage_holen(domain);
        vorlage && vorlage->is_array() && !vorlage->empty())
        return *vorlage;
    if (basis::Json aufbau = datenbank.vorlage_fuer_domain(domain); aufbau.is_array() && !aufbau.empty()) return aufbau;
    return basis::Json::array({basis::Json{{"name", "Preis"}, {"selektor", ""}, {"ist_preis", true}}});
}

QString satztext(const basis::Json& satz, const char* schluessel) {
    const auto it = satz.find(schluessel);
    return it != satz.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

void Artikelbefehle::artikel_suchen() {
    const QList<qint64> ids = d_.markierte_ids ? d_.markierte_ids() : QList<qint64>{};
    if (ids.isEmpty()) {
        melden(t("Bitte einen Artikel markieren, der beim Wettbewerber gesucht werden soll."));
        return;
    }
    const std::optional<db::Zeile> zeile = db_.artikel(ids.first());
    if (!zeile) return;
    const QString nummer = db::als_text((*zeile)[u"eigene_nummer"]);
    if (db::als_text((*zeile)[u"bezeichnung"]).isEmpty() && db::text_oder(*zeile, u"ean").isEmpty()) {
        rueckfrage::information(d_.eltern, t("Zu wenig Angaben"),
                                t("Für die Suche werden mindestens eine Bezeichnung oder eine EAN gebraucht.\n\nBeides "
                                  "lässt sich im Artikel eintragen oder über den Import pflegen (Spalten „Bezeichnung“, "
                                  "„EAN“, „Marke“)."));
        return;
    }

    QPointer<Artikelbefehle> selbst(this);
    std::optional<basis::Json> treffer;
    if (d_.suchdialog) {
        treffer = d_.suchdialog(*zeile);
    } else {
        suchen::SuchDialog dialog(db_, *zeile, d_.eltern, d_.dunkel ? std::optional<bool>(d_.dunkel()) : std::nullopt);
        const int ausgang = d_.modal_ausfuehren ? d_.modal_ausfuehren(dialog) : dialog.exec();
        if (ausgang == QDialog::Accepted) treffer = dialog.uebernommen;
    }
    // The modal search may have outlived the window.
    if (!selbst || !treffer || !treffer->is_object()) return;
    const QString url = satztext(*treffer, "url");
    const QString domain = satztext(*treffer, "domain");
    if (url.isEmpty()) return;
    // The new source gets the template of `domain`: a hit at another shop must not.
    if (suchen::bei_anderem_haendler(url, domain)) {
        melden(suchen::anderer_haendler_meldung(url, domain));
        return;
    }

    if (haendler_schon_hinterlegt(db_.quellen_der_nummer(nummer), domain)) {
        const auto antwort = rueckfrage::frage(
            d_.eltern, t("Händler bereits hinterlegt"),
            t("Für {nummer} gibt es bereits eine Quelle bei {domain}.\n\nTrotzdem als weitere Quelle anlegen?",
              {{u"nummer", nummer}, {u"domain", domain}}),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (!selbst || antwort != QMessageBox::Yes) return;
    }

    const basis::Json felder = felder_fuer_treffer(db_, domain);
    db::Datenbank::NeuerArtikel neu;
    neu.eigene_nummer = nummer;
    neu.bezeichnung = db::als_text((*zeile)[u"bezeichnung"]);
    neu.url = url;
    neu.warte_ms = db::ganz_oder(*zeile, u"warte_ms", 0);
    neu.felder = felder;
    neu.bereich = db::text_oder(*zeile, u"bereich");
    neu.browserprofil = db::Datenbank::profil_von(*zeile);
    neu.eigener_preis = db::wert_oder(*zeile, u"eigener_preis");
    neu.ean = db::text_oder(*zeile, u"ean");
    neu.marke = db::text_oder(*zeile, u"marke");
    neu.hersteller_nr = db::text_oder(*zeile, u"hersteller_nr");
    neu.inhalt = db::text_oder(*zeile, u"inhalt");

    // Article rows only: undoing the step removes the new source again.
    const rueckgaengig::Eintrag schritt =
        schritt_oeffnen(rueckgaengig::beschreibung(rueckgaengig::TREFFER_UEBERNOMMEN, {{u"nummer", nummer}}), std::nullopt,
                        true, true);
    try {
        db_.artikel_anlegen(neu);
    } catch (...) {
        // Nothing was created: no step may name it.
        if (d_.schritt_verwerfen && schritt) d_.schritt_verwerfen(schritt);
        throw;
    }
    schritt_schliessen(schritt);
    auffrischen(filter | tabelle);
    melden(_suchquelle_meldung(domain, felder));
}

void Artikelbefehle::_start_suche(QLineEdit* start_begriff) {
    if (!start_begriff) return;
    const QString begriff = start_begriff->text().trimmed();
    if (begriff.isEmpty()) {
        start_begriff->setFocus();
        melden(t("Bitte zuerst eintippen, wonach gesucht werden soll – eine Bezeichnung genügt."));
        return;
    }
    marktvergleich(begriff);
}

void Artikelbefehle::_marktvergleich_beendet(int uebernommen, QLineEdit* start_begriff) {
    // Reset whatever the outcome, so that the next comparison can open.
    _marktvergleich_offen = false;
    if (uebernommen == 0) return;
    if (start_begriff) start_begriff->clear();
    auffrischen(filter | tabelle | detail | schritte);
    melden(sprache::t_n("{n} Wettbewerbsquelle angelegt. Mit „Preise aktualisieren“ kommen die Preise herein.",
                        "{n} Wettbewerbsquellen angelegt. Mit „Preise aktualisieren“ kommen die Preise herein.", uebernommen));
}

QString Artikelbefehle::_suchquelle_meldung(const QString& domain, const basis::Json& felder) {
    return positionierte_felder(felder) > 0
               ? t("Quelle bei {domain} angelegt – Felder aus der Händler-Vorlage übernommen. Mit „Preise aktualisieren“ "
                   "prüfen.",
                   {{u"domain", domain}})
               : t("Quelle bei {domain} angelegt. Für diesen Händler gibt es noch keine Vorlage – bitte den Preis "
                   "einmal markieren.",
                   {{u"domain", domain}});
}

}  // namespace artikelbefehle
