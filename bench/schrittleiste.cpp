// The step bar above the article list: one refresh right after a reload of the list, as the
// window refreshes it after every rebuild of the table.
#include "bench.h"

#include "basis/fehler.h"
#include "mainwindow/hauptfenster.h"
#include "schrittleiste/schrittleiste.h"

#include <QLabel>
#include <QPushButton>

#include <optional>

namespace bench {

void schritte_anzeigen(Messlauf& lauf) {
    hauptfenster_datei(lauf.datei());
    std::optional<Hauptfenster> fenster;
    fenster.emplace(false);
    erste_fuellung_abwarten(*fenster);
    auto* leiste = fenster->findChild<schrittleiste::Schrittleiste*>(QStringLiteral("schrittleiste"));
    auto* text = fenster->findChild<QLabel*>(QStringLiteral("schritt_text"));
    auto* knopf = fenster->findChild<QPushButton*>(QStringLiteral("btn_schritt"));
    if (!leiste || !text || !knopf) throw basis::Laufzeitfehler(QStringLiteral("Das Hauptfenster hat keine Schrittleiste."));
    if (fenster->db->einstellung(QStringLiteral("schrittleiste"), QStringLiteral("1")) != QLatin1String("1"))
        fenster->db->einstellung_setzen(QStringLiteral("schrittleiste"), QStringLiteral("1"));
    fenster->tabelle_laden();
    // What the reload showed is cleared, so the check below sees this refresh's work.
    text->clear();
    knopf->setText(QString());

    lauf.messen([&] { leiste->schritte_anzeigen(); });

    const schrittleiste::Schrittleiste::Stufenstand stand = leiste->_stand_ermitteln();
    const int stufe = static_cast<int>(stand.stand.stufe);
    if (stufe < 2 || stufe > 4)
        throw basis::Laufzeitfehler(QStringLiteral("Die Daten ergeben Stufe %1: die Leiste zeigt nichts.").arg(stufe));
    if (leiste->isHidden() || !text->text().contains(stand.stand.titel.toHtmlEscaped()) ||
        knopf->text() != stand.stand.knopf)
        throw basis::Laufzeitfehler(QStringLiteral("Die Schrittleiste zeigt die Stufe %1 nicht.").arg(stufe));
    fenster.reset();
}

}  // namespace bench
