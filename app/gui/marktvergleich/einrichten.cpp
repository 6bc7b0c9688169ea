// Handing retailers to the shop window and the shop set-up wizard, and bringing what the
// user set up there back into the window.
#include "marktvergleich/marktvergleich_dialog.h"

#include "marktvergleich/assistent.h"

#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "haendler/markt.h"
#include "haendler/suchadresse.h"
#include "shopfenster/shopfenster.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPointer>

namespace marktvergleich {

using sprache::t;

namespace {

Assistentfabrik& fabrik() {
    static Assistentfabrik f;
    return f;
}

}  // namespace

void assistent_fabrik_setzen(Assistentfabrik f) { fabrik() = std::move(f); }

std::optional<QStringList> assistent_ausfuehren(const Assistentauftrag& auftrag) {
    // No wizard in this program version: the caller reports it.
    // A copy: the wizard may install another factory while it runs.
    const Assistentfabrik f = fabrik();
    if (!f) return std::nullopt;
    return f(auftrag);
}

void MarktvergleichDialog::shopfenster_setzen(Shopoeffner oeffner) { _shopoeffner = std::move(oeffner); }

void MarktvergleichDialog::_shopfenster_oeffnen(const QString& start, const QString& profil) {
    if (_shopoeffner) {
        // A copy: the window (and the member with it) may be gone before the call returns.
        const Shopoeffner oeffner = _shopoeffner;
        oeffner(start, profil);
        return;
    }
    // Held through a QPointer: the window may be gone when exec returns (its parent closed).
    QPointer<shopfenster::ShopFenster> fenster =
        new shopfenster::ShopFenster(this, start, &db, profil, &farben == &theme::palette(true));
    fenster->exec();
    delete fenster.data();
}

void MarktvergleichDialog::_shop_einrichten(QListWidgetItem* eintrag) {
    const QString domain = standangabe(eintrag).domain;
    if (domain.isEmpty()) return;

    QString vorlage;
    if (const std::optional<db::Zeile> zeile = db.suchvorlage_holen(domain); zeile && zeile->hat(u"such_url"))
        vorlage = basis::trimmen(db::als_text(zeile->wert(u"such_url")));
    QString begriff = basis::trimmen(feld_begriff->text());
    if (begriff.isEmpty()) begriff = QStringLiteral("test");

    QString start = vorlage.isEmpty() ? QStringLiteral("https://www.") + domain + QStringLiteral("/") : vorlage;
    // The term goes into an address: encoded, so "&" or "#" in it cannot change the query.
    start = haendler::platzhalter_fuellen(start, basis::form_kodieren(begriff));
    start = basis::adresse_ergaenzen(start);
    if (!basis::ist_web_adresse(start)) {
        _melden(t("Die gespeicherte Suchadresse von {name} ist keine Webadresse und wird nicht geöffnet.",
                  {{u"name", haendler::haendlername(db, domain)}}),
                QStringLiteral("warnung"));
        return;
    }

    QPointer<MarktvergleichDialog> selbst(this);
    // The searches and the wizard work in the dialog's profile; the login and consent made
    // here must land in that same profile.
    _shopfenster_oeffnen(start, _profil());
    if (!selbst) return;
    _melden(t("Händler geschlossen. Jetzt erneut suchen – wenn der Hinweis bestätigt oder die Anmeldung erledigt "
              "wurde, sollte es nun klappen."));
}

void MarktvergleichDialog::shops_einrichten(const QStringList& domains) {
    QString begriff = basis::trimmen(feld_begriff->text());
    if (begriff.isEmpty()) begriff = QStringLiteral("milch");

    QPointer<MarktvergleichDialog> selbst(this);
    const std::optional<QStringList> ergebnis = assistent_ausfuehren(
        Assistentauftrag{db, domains, this, _profil(), begriff, &farben == &theme::palette(true), _beschriftung});
    if (!selbst) return;
    if (!ergebnis) {
        _noch_nicht(t("Händler einrichten"));
        return;
    }
    const QStringList& eingerichtet = *ergebnis;

    for (const QString& domain : eingerichtet)
        for (const auto& [d, kreuz] : kreuze)
            if (d == domain) kreuz->setChecked(true);
    const QStringList haken = _angekreuzt();
    _haendler_aufbauen(QSet<QString>(haken.begin(), haken.end()));

    if (eingerichtet.isEmpty()) {
        _melden(t("Es wurde nichts eingerichtet."));
        return;
    }
    QStringList namen;
    for (const QString& domain : eingerichtet) {
        _frisch_eingerichtet.insert(domain);
        namen << haendler::haendlername(db, domain);
    }
    _melden(t("Eingerichtet: {namen}. Suche wird direkt erneut gestartet …", {{u"namen", namen.join(QStringLiteral(", "))}}),
            QStringLiteral("gut"));
    // A search that ran on while the wizard was open is not started twice.
    if (!_suche_laeuft()) basis::einmal(300, this, [this] { suchen(); });
}

}  // namespace marktvergleich
