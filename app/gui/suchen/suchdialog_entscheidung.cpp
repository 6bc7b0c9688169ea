// Opening, rejecting and adopting the selected hit of the competitor search.
#include "suchen/suchdialog.h"
#include "suchen/suchdialog_felder.h"

#include "basis/anzeige.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QWebEngineView>

namespace suchen {

using sprache::t;

bool bei_anderem_haendler(const QString& url, const QString& domain) {
    if (url.isEmpty() || domain.isEmpty()) return false;
    return !basis::host_gehoert_zu(basis::url_host(url), domain);
}

QString anderer_haendler_meldung(const QString& url, const QString& domain) {
    return t("Der Treffer liegt bei einem anderen Händler ({host}) als dem gesuchten ({domain}) und wird nicht als "
             "Quelle bei {domain} übernommen.",
             {{u"host", basis::url_host(url)}, {u"domain", domain}});
}

void SuchDialog::treffer_oeffnen() {
    if (pruefung_) return;
    const basis::Json* hit = _gewaehlter_treffer();
    if (!hit) return;
    const QString url = feld_text(*hit, "url");
    if (url.isEmpty()) return;
    if (!basis::ist_web_adresse(url)) {
        _melden(t("Die Adresse „{adresse}“ wird nicht geöffnet: Geladen werden nur http- und https-Adressen.",
                  {{u"adresse", url}}),
                QStringLiteral("fehler"));
        return;
    }
    // Whatever search is still loading or waiting to read would read this page as hits.
    stempel_.neu();
    _warte_auf_treffer = false;
    _laden(url);
}

void SuchDialog::treffer_ablehnen() {
    basis::Json* hit = _gewaehlter_treffer();
    if (!hit) return;
    db.match_merken(db::text_oder(artikel, "eigene_nummer"), treffer_domain, feld_text(*hit, "url"),
                    QStringLiteral("abgelehnt"), feld_text(*hit, "titel"), static_cast<double>(feld_punkte(*hit)));
    text_setzen(*hit, "entscheidung", QStringLiteral("abgelehnt"));
    _tabelle_fuellen();
    _melden(t("Treffer abgelehnt – er wird künftig nicht mehr vorgeschlagen."));
}

void SuchDialog::treffer_uebernehmen() {
    const basis::Json* gewaehlt = _gewaehlter_treffer();
    if (!gewaehlt) return;
    // A copy: the question below runs an event loop in which the list may be replaced.
    const basis::Json hit = *gewaehlt;
    const QString url = feld_text(hit, "url");
    if (url.isEmpty()) return;
    const QString domain = treffer_domain;
    // A result card may link to another shop; its page would get this retailer's template.
    if (bei_anderem_haendler(url, domain)) {
        _melden(anderer_haendler_meldung(url, domain), QStringLiteral("warnung"));
        return;
    }
    const qint64 punkte = feld_punkte(hit);
    const QString titel = feld_text(hit, "titel");
    if (punkte < 45) {
        const QString frage = t("Dieser Treffer erreicht nur {punkte} Punkte ({stufe}).\n\n{titel}\n\nTrotzdem als "
                                "Wettbewerbsquelle übernehmen?",
                                {{u"punkte", basis::ganz_anzeige(punkte)},
                                 {u"stufe", t(feld_text(hit, "stufe"))},
                                 {u"titel", titel}});
        if (rueckfrage::frage(this, t("Unsicherer Treffer"), frage, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    db.match_merken(db::text_oder(artikel, "eigene_nummer"), domain, url, QStringLiteral("bestaetigt"), titel,
                    static_cast<double>(punkte));
    const auto preis = hit.find("preis");
    uebernommen = basis::Json{{"url", url.toStdString()},
                              {"titel", titel.toStdString()},
                              {"punkte", punkte},
                              {"domain", domain.toStdString()},
                              {"preis", preis != hit.end() && preis->is_number() ? *preis : basis::Json(nullptr)}};
    accept();
}

}  // namespace suchen
