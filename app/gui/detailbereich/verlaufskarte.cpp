// The price history chart of the detail pane and the span line below it.
#include "detailbereich/detailbereich.h"

#include "basis/fehler.h"
#include "db/domain.h"
#include "db/preisbasis.h"
#include "db/verlaufsreihen.h"
#include "db/wert.h"
#include "db/zeilen.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"
#include "verlaufsdiagramm/verlaufsdiagramm.h"

#include <QComboBox>
#include <QLabel>

#include <cmath>

using sprache::t;

namespace detailbereich {

namespace {

// Prices closer than half a cent count as one.
constexpr double GLEICH_BIS = 0.005;

QString spannentext(const QString& shop, double min, double max, double schnitt) {
    if (std::abs(max - min) < GLEICH_BIS)
        return t("{shop}: durchgehend {preis}", {{u"shop", shop}, {u"preis", preise::betrag_anzeige(min)}});
    return t("{shop}: {minimum} bis {maximum} (ø {schnitt})", {{u"shop", shop},
                                                               {u"minimum", preise::betrag_anzeige(min)},
                                                               {u"maximum", preise::betrag_anzeige(max)},
                                                               {u"schnitt", preise::betrag_anzeige(schnitt)}});
}

}  // namespace

void Detailbereich::_verlauf_zeichnen(const db::Zeile& artikel, bool nur_quelle) {
    if (!diagramm_ || !spannenanzeige_ || !zeitraumwahl_) return;
    const QString nummer = db::text_oder(artikel, u"eigene_nummer");
    // Days back; no value for the whole history.
    std::optional<double> tage;
    const QVariant daten = zeitraumwahl_->currentData();
    if (daten.isValid() && !daten.isNull()) tage = daten.toDouble();

    db::Verlaufsreihen reihen;
    std::optional<double> eigener_preis;
    try {
        reihen = nur_quelle ? db_.verlauf_einzeln(db::ganz_oder(artikel, u"id"), tage)
                            : db_.verlauf_gruppe(nummer, tage);
        const QString vk_basis = db::text_oder(artikel, u"vk_preisbasis", QStringLiteral("brutto"));
        // No address: the own price's basis does not depend on a retailer.
        const db::Wert eigen = db::wert_oder(artikel, u"eigener_preis");
        if (!db::als_text(eigen).trimmed().isEmpty())
            eigener_preis =
                db::preis_als_brutto(eigen, vk_basis, db::Wert(db::Datenbank::_mwst_effektiv(artikel)));
    } catch (const basis::Eingabefehler&) {
        // A stored factor or price that is no number: this article has no chart, the rest of
        // the pane still shows.
        diagramm_->setzen({});
        spannenanzeige_->setText(QString());
        return;
    }
    diagramm_->setzen(reihen, eigener_preis, nummer);

    // The spans of the series just read; a second read would give the same.
    const db::Spannen spannen = db::Datenbank::_spannen_aus(reihen);
    if (spannen.isEmpty()) {
        spannenanzeige_->setText(t("Für den gewählten Zeitraum liegen noch keine Werte vor."));
        return;
    }
    if (nur_quelle) {
        // One source has one series; the line names the source's own domain.
        const db::Spannenwerte& werte = spannen.first().second;
        spannenanzeige_->setText(
            spannentext(db::domain_von(db::text_oder(artikel, u"url")), werte.min, werte.max, werte.schnitt));
        return;
    }
    QStringList teile;
    for (const auto& [label, werte] : spannen) teile << spannentext(label, werte.min, werte.max, werte.schnitt);
    spannenanzeige_->setText(t("Spanne über {zeitraum} – ", {{u"zeitraum", zeitraumwahl_->currentText()}}) +
                             teile.join(QStringLiteral("   ·   ")));
}

}  // namespace detailbereich
