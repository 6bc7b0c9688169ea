// The price-run menu of the ribbon's price button.
#include "laufsteuerung/laufsteuerung.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"
#include "rueckgaengig/schrittverlauf.h"
#include "sprache/sprache.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

using sprache::t;

namespace laufsteuerung {

void Laufsteuerung::preisabfrage_menue(QWidget* knopf, const QPoint& punkt) {
    const bool bereit = !laeuft();
    const qint64 vorhanden = a_.db ? a_.db->anzahl_artikel() : 0;
    const qsizetype markiert = a_.markierte_ids ? a_.markierte_ids().size() : 0;

    QMenu menue(a_.fenster);
    menue.setToolTipsVisible(true);
    QAction* alle = menue.addAction(t("Alle vollständig aktualisieren"));
    alle->setToolTip(t("Alle eingerichteten Felder lesen, bei Bedarf nachladen und Preisnachweise erstellen."));
    alle->setEnabled(bereit && vorhanden > 0);
    menue.setDefaultAction(alle);
    menue.addSeparator();
    QAction* auswahl =
        menue.addAction(t("Auswahl vollständig aktualisieren") +
                        QStringLiteral(" (%1)").arg(basis::ganz_anzeige(markiert)));
    auswahl->setEnabled(bereit && markiert > 0);
    menue.addSeparator();
    QAction* verwerfen = menue.addAction(t("Letzten Abruf verwerfen …"));
    verwerfen->setToolTip(
        t("Stellt Artikel, Felder, Preisverlauf und Nachweise auf den Stand vor dem letzten Abruf zurück."));
    // The reset point is asked only while no run is going on.
    verwerfen->setEnabled(bereit && a_.schritte && a_.schritte->abruf_info().has_value());
    connect(alle, &QAction::triggered, this, basis::geschuetzt_als("abfragen", [this](bool) { abfragen(true); }));
    connect(auswahl, &QAction::triggered, this, basis::geschuetzt_als("abfragen", [this](bool) { abfragen(false); }));
    connect(verwerfen, &QAction::triggered, this, basis::geschuetzt_als("letzten_abruf_verwerfen", [this](bool) {
                if (a_.letzten_abruf_verwerfen) a_.letzten_abruf_verwerfen();
            }));
    rueckfrage::dienst().menue(&menue, knopf ? knopf->mapToGlobal(punkt) : punkt);
}

}  // namespace laufsteuerung
