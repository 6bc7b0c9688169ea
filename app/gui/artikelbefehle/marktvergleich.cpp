// The market comparison: the retailer onboarding where it is still due, the compared article,
// and the market search as a work window that refreshes the main window once it created
// sources.
#include "artikelbefehle/artikelbefehle.h"

#include "arbeitsfenster/arbeitsfenster.h"
#include "basis/fehler.h"
#include "db/zeilen.h"
#include "fenster/fenster.h"
#include "haendler/markt.h"
#include "markt_onboarding/markt_onboarding.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

using sprache::t;

namespace artikelbefehle {

namespace {

// The article the comparison is about: one marked source, or several that all belong to one
// own article (a group row marks each of its sources). That article is compared through its
// first marked source in the group's order. Anything else has no compared article.
std::optional<db::Zeile> vergleichsartikel(db::Datenbank& db, const QList<qint64>& ids) {
    if (ids.isEmpty()) return std::nullopt;
    if (ids.size() == 1) return db.artikel(ids.first());
    QString schluessel;
    QString nummer;
    for (const qint64 id : ids) {
        const std::optional<db::Zeile> zeile = db.artikel(id);
        if (!zeile) return std::nullopt;
        const QString eigene = db::text_oder(*zeile, "eigene_nummer");
        const QString s = db::nummer_schluessel(eigene);
        // A source without an own number is an article of its own.
        if (s.isEmpty() || (!schluessel.isEmpty() && s != schluessel)) return std::nullopt;
        schluessel = s;
        nummer = eigene;
    }
    for (db::Zeile& quelle : db.quellen_der_nummer(nummer))
        if (ids.contains(db::ganz_oder(quelle, u"id"))) return std::move(quelle);
    return std::nullopt;
}

}  // namespace

void Artikelbefehle::onboarding_ausfuehren(const QString& startland, std::optional<bool> dunkel) {
    if (d_.onboarding)
        d_.onboarding(startland, dunkel);
    else
        markt_onboarding::oeffnen(d_.eltern, db_, startland, dunkel);
}

void Artikelbefehle::marktvergleich(const QString& begriff) {
    if (_marktvergleich_offen) return;
    _marktvergleich_offen = true;
    QPointer<Artikelbefehle> selbst(this);
    QPointer<QDialog> dialog;
    try {
        const std::optional<bool> dunkel = d_.dunkel ? std::optional<bool>(d_.dunkel()) : std::nullopt;
        // What the user does in the onboarding (take retailers over, skip, close) does not
        // matter: the comparison opens in any case.
        if (haendler::onboarding_noetig(db_)) {
            onboarding_ausfuehren(QString(), dunkel);
        } else {
            const QString land = haendler::land_aktiv(db_);
            if (!haendler::land_eingerichtet(db_, land)) onboarding_ausfuehren(land, dunkel);
        }
        // The modal onboarding may have outlived the window.
        if (!selbst) return;

        const QList<qint64> ids = d_.markierte_ids ? d_.markierte_ids() : QList<qint64>{};
        const std::optional<db::Zeile> artikel = vergleichsartikel(db_, ids);
        if (!artikel && !ids.isEmpty())
            melden(t("Für den Vergleich mit den eigenen Angaben bitte genau einen Artikel auswählen – ohne Auswahl "
                     "wird frei gesucht."));

        if (!d_.marktsuche) {
            _marktvergleich_offen = false;
            rueckfrage::noch_nicht_gebaut(d_.eltern, t("Marktvergleich"));
            return;
        }
        fenster::Sanduhr sanduhr;
        dialog = d_.marktsuche(d_.eltern, artikel, dunkel, begriff);
    } catch (...) {
        if (selbst) _marktvergleich_offen = false;
        throw;
    }
    if (!dialog) {
        _marktvergleich_offen = false;
        return;
    }

    QDialog* gezeigt = nullptr;
    try {
        gezeigt = d_.arbeitsfenster->_arbeitsfenster_zeigen(
            QStringLiteral("marktvergleich"), dialog, [selbst](int, QDialog* fenster) {
                if (!selbst) return;
                basis::geschuetzt("marktvergleich", [&] {
                    // Read before anything else: the window is deleted once this returns.
                    const int uebernommen =
                        fenster && selbst->d_.marktsuche_uebernommen ? selbst->d_.marktsuche_uebernommen(fenster) : 0;
                    selbst->_marktvergleich_beendet(uebernommen,
                                                    selbst->d_.start_begriff ? selbst->d_.start_begriff() : nullptr);
                });
            });
    } catch (...) {
        // A window that never showed never finishes: without this the comparison stayed
        // blocked until the program restarts.
        _marktvergleich_offen = false;
        if (dialog && !dialog->isVisible()) dialog->deleteLater();
        throw;
    }
    // Another window held the key and came forward instead; ours was closed without its
    // callback, so nothing would free the next call.
    if (gezeigt != dialog.data()) _marktvergleich_offen = false;
}

}  // namespace artikelbefehle
