// The retailer boxes of the retailer column and their readiness: which retailers are set up
// in the dialog's browser profile, read without a nested event loop, and the first show's
// deferred readiness pass and start-term search.
#include "marktvergleich/marktvergleich_dialog.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "haendler/markt.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace marktvergleich {

using sprache::t;

namespace {

QString beschriftung_fuer(const haendler::Eintrag& e, const std::optional<QSet<QString>>& eingerichtet) {
    // Every mark begins with three blanks: removing a retailer reads its name back up to there.
    QString text = e.name;
    if (e.gross) text += QStringLiteral("   (Großhandel)");
    if (e.eigen) text += QStringLiteral("   ·  eigener");
    if (eingerichtet && !eingerichtet->contains(e.domain)) text += QStringLiteral("   ○");
    return text;
}

QString tooltip_fuer(const haendler::Eintrag& e, const std::optional<QSet<QString>>& eingerichtet) {
    QString stand;
    if (!eingerichtet) stand = t("Einrichtungsstand noch nicht ermittelt");
    else if (eingerichtet->contains(e.domain)) stand = t("eingerichtet");
    else stand = t("noch nicht eingerichtet – ○");
    const QStringList zeilen{e.domain,
                             e.hinweis.isEmpty() ? QStringLiteral("Endkundenpreise, brutto") : e.hinweis,
                             QString(),
                             t("Stand") + QStringLiteral(": ") + stand,
                             QString(),
                             t("Suchadresse") + QStringLiteral(":"),
                             e.such_url};
    return zeilen.join(u'\n');
}

// The default reader: the profile's cookie store, answered after the usual wait.
void cookies_lesen(const QString& profil, QObject* kontext, std::function<void(const browser::Shopliste&)> antwort) {
    browser::gespeicherte_shops_lesen(profil, kontext, std::move(antwort));
}

}  // namespace

void MarktvergleichDialog::shopleser_setzen(Shopleser leser) {
    _shopleser = leser ? std::move(leser) : Shopleser(cookies_lesen);
}

QString MarktvergleichDialog::_profil() const {
    return artikel ? db::Datenbank::profil_von(*artikel) : browser::STANDARD;
}

QStringList MarktvergleichDialog::_angekreuzt() const {
    QStringList domains;
    for (const auto& [domain, kreuz] : kreuze)
        if (kreuz->isChecked()) domains << domain;
    return domains;
}

void MarktvergleichDialog::_haendler_aufbauen(const std::optional<QSet<QString>>& angekreuzt) {
    _boxen_bauen(angekreuzt);
    _stand_ermitteln();
}

void MarktvergleichDialog::_boxen_bauen(const std::optional<QSet<QString>>& angekreuzt) {
    while (QLayoutItem* eintrag = haendlerwahl->takeAt(0)) {
        if (QWidget* w = eintrag->widget()) w->deleteLater();
        delete eintrag;
    }
    kreuze.clear();

    // Without seeding: it ran once when the window opened, and a retailer removed since must
    // stay removed.
    for (const haendler::Eintrag& e : haendler::eintraege(db)) {
        auto* kreuz = new QCheckBox(beschriftung_fuer(e, _eingerichtet));
        kreuz->setChecked(angekreuzt ? angekreuzt->contains(e.domain) : e.im_vergleich);
        kreuz->setToolTip(tooltip_fuer(e, _eingerichtet));
        // A rebuild while a search runs must not free the boxes the search locked.
        kreuz->setEnabled(!_gesperrt);
        haendlerwahl->addWidget(kreuz);
        kreuze.emplace_back(e.domain, kreuz);
    }
    if (!kreuze.empty()) {
        int breite = 0;
        for (const auto& [domain, kreuz] : kreuze) breite = std::max(breite, kreuz->sizeHint().width());
        if (QWidget* halter = kreuze.front().second->parentWidget()) halter->setMinimumWidth(breite + 8);
    }
    haendlerwahl->addStretch();
}

void MarktvergleichDialog::_stand_ermitteln() {
    // The reading waits for the cookie store; a second request meanwhile is served by one
    // more reading after it, so answers never overlap and a rebuild never nests in a read.
    if (_stand_liest) {
        _stand_erneut = true;
        return;
    }
    _stand_liest = true;
    const QString profil = _profil();
    QPointer<MarktvergleichDialog> selbst(this);
    _shopleser(profil, this, [selbst, profil](const browser::Shopliste& shops) {
        if (!selbst) return;
        basis::geschuetzt("marktvergleich.stand_ermitteln", [&] {
            MarktvergleichDialog& d = *selbst;
            d._stand_liest = false;
            std::optional<QSet<QString>> neu;
            if (!shops.empty()) {
                QSet<QString> gesetzt;
                for (const haendler::Eintrag& e : haendler::eintraege(d.db))
                    if (browser::shop_eingerichtet(e.domain, profil, shops)) gesetzt.insert(e.domain);
                neu = std::move(gesetzt);
            }
            if (neu != d._eingerichtet) {
                d._eingerichtet = std::move(neu);
                const QStringList haken = d._angekreuzt();
                d._boxen_bauen(QSet<QString>(haken.begin(), haken.end()));
            }
            if (std::exchange(d._stand_erneut, false)) d._stand_ermitteln();
        });
    });
}

void MarktvergleichDialog::_stand_nachtragen() { _stand_ermitteln(); }

void MarktvergleichDialog::showEvent(QShowEvent* ereignis) {
    QDialog::showEvent(ereignis);
    if (!_stand_nachgetragen) {
        _stand_nachgetragen = true;
        basis::einmal(150, this, [this] { _stand_nachtragen(); });
    }
    if (!_startbegriff.isEmpty()) {
        const QString begriff = std::exchange(_startbegriff, QString());
        feld_begriff->setText(begriff);
        basis::einmal(60, this, [this] { suchen(); });
    }
}

}  // namespace marktvergleich
