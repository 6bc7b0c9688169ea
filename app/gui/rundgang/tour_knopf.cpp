/*
 * Builds a button that starts a guided tour over its dialog, with a dynamic property of that
 * dialog as the mark of a running tour. A click checks the mark before it sets a new one, and the
 * tour's end callback clears it so that the next click can start again.
 */
#include "rundgang/tour_knopf.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QPointer>
#include <QPushButton>
#include <QVariant>

namespace rundgang {

using sprache::t;

QPushButton* tour_knopf(QWidget* dialog, db::Datenbank* db, std::function<std::vector<Schritt>()> schritte,
                        const QString& tooltip) {
    auto* knopf = new QPushButton(QStringLiteral("?"), dialog);
    knopf->setFixedWidth(30);
    knopf->setToolTip(tooltip.isEmpty()
                          ? t("Geführte Tour durch dieses Fenster – hebt die Bedienelemente Schritt für Schritt hervor.")
                          : tooltip);
    QPointer<QWidget> wirt(dialog);
    QObject::connect(knopf, &QPushButton::clicked, knopf,
                     basis::geschuetzt_ohne_argumente("tour_knopf", [wirt, db, schritte = std::move(schritte)] {
                         if (!wirt) return;
                         // One tour at a time: a second click keeps the running one at its step.
                         if (wirt->property(TOUR_EIGENSCHAFT).value<QObject*>()) return;
                         const bool dunkel =
                             db && db->einstellung(QStringLiteral("thema"), QStringLiteral("hell")) == QLatin1String("dunkel");
                         // Asked anew at each click, so the steps can follow the dialog's present
                         // state.
                         std::vector<Schritt> liste = schritte();
                         if (liste.empty()) return;
                         auto* tour = new Rundgang(wirt, std::move(liste), theme::palette(dunkel), [wirt] {
                             if (wirt) wirt->setProperty(TOUR_EIGENSCHAFT, QVariant::fromValue<QObject*>(nullptr));
                         });
                         // Set before the start: if the tour ended within starten(), a later set
                         // would overwrite the cleared mark and block further clicks.
                         wirt->setProperty(TOUR_EIGENSCHAFT, QVariant::fromValue<QObject*>(tour));
                         tour->starten();
                     }));
    // Without a database the button stays visible. This setting is read once, at creation, the
    // theme at each click.
    if (db && db->einstellung(QStringLiteral("hilfe_knoepfe"), QStringLiteral("1")) != QLatin1String("1")) knopf->hide();
    return knopf;
}

}  // namespace rundgang
