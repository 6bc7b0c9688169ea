// The settings dialog built offscreen over the generated file: every control loaded from the
// settings. The system task query and the credential store are faked, so the figure is the
// dialog's own work, not the time a system tool takes to answer.

#include "bench.h"

#include "basis/fehler.h"
#include "einstellungen/einstellungen.h"
#include "plattform/aufgabe.h"
#include "plattform/geheimnisse_attrappe.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

#include <cstdio>
#include <memory>

namespace bench {

void einstellungen_oeffnen(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    datenbank.einstellung_setzen(QStringLiteral("warte_ms"), QStringLiteral("3210"));
    datenbank.einstellung_setzen(QStringLiteral("mail_server"), QStringLiteral("smtp.kelvaro.test"));
    datenbank.einstellung_setzen(QStringLiteral("csv_trenner"), QStringLiteral(","));
    int abfragen = 0;
    plattform::befehlslaeufer_setzen([&](const QString&, const QStringList&, int) {
        ++abfragen;
        plattform::Befehlsergebnis e;
        e.gestartet = true;
        e.exitcode = 0;
        return e;
    });
    plattform::geheimnisspeicher_setzen(std::make_unique<plattform::Geheimnisattrappe>());

    std::unique_ptr<einstellungen::EinstellungenDialog> dialog;
    lauf.messen([&] { dialog = std::make_unique<einstellungen::EinstellungenDialog>(&datenbank); });

    plattform::befehlslaeufer_setzen({});
    plattform::geheimnisspeicher_setzen(nullptr);
    if (!dialog || dialog->reiter->count() != 6)
        throw basis::Laufzeitfehler(QStringLiteral("Der Einstellungsdialog hat nicht seine sechs Reiter."));
    if (dialog->warte->value() != 3210 || dialog->mail_server->text() != QLatin1String("smtp.kelvaro.test") ||
        dialog->trenner->currentData().toString() != QLatin1String(","))
        throw basis::Laufzeitfehler(QStringLiteral("Die Felder zeigen nicht die gespeicherten Einstellungen."));
    const auto werte = dialog->_werte();
    std::fprintf(stdout, "  einstellungen_oeffnen: %zu Einstellungen geladen, %d Systemabfragen\n", werte.size(), abfragen);
    std::fflush(stdout);
}

}  // namespace bench
