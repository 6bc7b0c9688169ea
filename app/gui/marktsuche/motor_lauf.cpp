// The search run: starting it, cancelling it and taking the next retailer of the queue.
#include "marktsuche/marktsuche_dialog.h"

#include "basis/text.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "haendler/katalog.h"
#include "marktsuche/treffer.h"
#include "matcher/woerter.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QWebEnginePage>

namespace marktsuche {

using sprache::t;

void MarktSucheDialog::suchen() {
    if (_laeuft) return;
    const QString begriff = basis::trimmen(feld->text());
    if (begriff.isEmpty()) {
        _melden(t("Bitte einen Suchbegriff eintragen."), QStringLiteral("warnung"));
        feld->setFocus();
        return;
    }
    const QStringList domains = _angekreuzt();
    if (domains.isEmpty()) {
        _melden(t("Kein Händler angekreuzt."), QStringLiteral("warnung"));
        return;
    }
    _mv_auswahl_speichern();

    // Everything still pending of an earlier run belongs to an old stamp from here on.
    _stempel.neu();
    _begriff = begriff;
    _begriff_norm = matcher::normalisieren(begriff);
    // The chain is read first, as page text; the view's retailers follow in box order.
    _queue.clear();
    for (const QString& d : domains)
        if (ist_http_shop(d)) _queue << d;
    for (const QString& d : domains)
        if (!ist_http_shop(d)) _queue << d;
    _gesamt = static_cast<int>(domains.size());
    _abbruch = false;
    _laeuft = true;
    _gefunden_shops.clear();
    _login_noetig.clear();
    _google_queue.clear();
    // One read of the store for every retailer's profile of this run.
    _profilbestand = profilbestand_lesen(db);

    btn_captcha->hide();
    btn_nachladen->hide();
    treffer.clear();
    _sichtbar.clear();
    tabelle->setRowCount(0);
    _tabelle_fuellen();
    status_liste->clear();
    status_liste->hide();
    _status_zeilen.clear();

    btn_suchen->setEnabled(false);
    btn_stopp->setEnabled(true);
    feld->setEnabled(false);
    for (const auto& [domain, kreuz] : kreuze) kreuz->setEnabled(false);
    _balken_zeigen(_gesamt);
    _ladeschirm_zeigen(t("Suche läuft …"), t("Bitte einen Moment – die Händler werden abgefragt."));
    _naechster_shop();
}

void MarktSucheDialog::abbrechen() {
    // Safe at any time, also when no run is in progress or the window is closing.
    if (_settle) _settle->stop();
    if (_frist) _frist->stop();
    if (_rewe_seite) _rewe_seite->deleteLater();
    if (!_laeuft) return;
    _abbruch = true;
    _queue.clear();
    _stempel.neu();
    _fertig(true);
    _laeuft = false;
}

void MarktSucheDialog::_naechster_shop() {
    _settle->stop();
    if (_rewe_seite) _rewe_seite->deleteLater();
    if (_abbruch || !_laeuft) return;
    // The previous retailer's pending reads, typing and answers are void from here on.
    _stempel.neu();
    if (_queue.isEmpty()) {
        _google_start();
        return;
    }
    _domain = _queue.takeFirst();
    _nachschlag = 0;
    _getippt = false;
    balken->setValue(_gesamt - static_cast<int>(_queue.size()));
    _ampel(_domain, QStringLiteral("…"), t("{shop}: wird durchsucht …"), QStringLiteral("neutral"));
    _stand_melden(t("Durchsuche {shop} …", {{u"shop", _haendler_name(_domain)}}));

    if (ist_http_shop(_domain)) {
        _phase = QStringLiteral("http");
        _rewe_http_starten();
        return;
    }
    const QString profil = _profil_fuer_domain(_domain);
    if (profil != _seiten_profil) _seite_aufsetzen(profil);
    const QString such = _such_url(_domain);
    if (!such.isEmpty()) {
        _phase = QStringLiteral("suche");
        _laden(such);
    } else {
        _phase = QStringLiteral("startseite");
        _laden(_basis_url(_domain));
    }
}

QString MarktSucheDialog::_basis_url(const QString& domain) {
    QString adresse;
    const auto vorlage = db.suchvorlage_holen(domain);
    if (vorlage && vorlage->hat("such_url")) adresse = db::als_text(vorlage->wert("such_url"));
    if (adresse.startsWith(QStringLiteral("http"))) {
        const QUrl url(adresse);
        const QString ort = url.isValid() ? url.authority(QUrl::FullyEncoded) : QString();
        if (!ort.isEmpty()) return url.scheme() + QStringLiteral("://") + ort + u'/';
    }
    return QStringLiteral("https://www.") + domain + u'/';
}

}  // namespace marktsuche
