// The settings dialog's preview of the weekly mail report on the generated file, at the
// default threshold, over the seven days up to the newest reading: the history query, the
// window built and shown offscreen with the cells of its first screen of rows.

#include "bench.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "einstellungen/mailvorschau.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace bench {

void mail_vorschau_7(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const auto uhr = uhr_auf_letzte_lesung(datenbank);
    benachrichtigungen::Mailfelder felder;
    felder.intervall = QStringLiteral("woechentlich");
    std::unique_ptr<QDialog> fenster;
    int zeilen = 0;
    int zellen = 0;
    lauf.messen([&] {
        fenster.reset(einstellungen::mailvorschau_fenster(nullptr, datenbank, felder, basis::jetzt()));
        fenster->setAttribute(Qt::WA_DontShowOnScreen);
        fenster->show();
        QCoreApplication::processEvents();
        const QAbstractItemModel* m = fenster->findChild<QTableView*>(QStringLiteral("vorschau_tabelle"))->model();
        zeilen = m->rowCount();
        for (int r = 0; r < std::min(40, zeilen); ++r)
            for (int c = 0; c < m->columnCount(); ++c) zellen += !m->index(r, c).data().toString().isEmpty();
    });
    const QString kopf = fenster->findChild<QLabel*>(QStringLiteral("vorschau_kopf"))->text();
    // The rows against the report's own events for the same period, and the heading as the
    // report's heading function writes it: no count is read back from display text.
    const benachrichtigungen::Berichtsvorschau vorschau =
        benachrichtigungen::berichtsvorschau(datenbank, felder, basis::jetzt());
    // Every row names its number, retailer, prices, change and priority; name and area may be empty.
    if (zeilen <= 0 || zeilen != static_cast<int>(vorschau.ereignisse.size()) ||
        kopf != benachrichtigungen::vorschau_kopf(vorschau) || zellen < std::min(40, zeilen) * 6)
        throw basis::Laufzeitfehler(QStringLiteral("Die Vorschau zeigt keine Preisänderungen: ") + kopf);
    std::fprintf(stdout, "  mail_vorschau_7: %d Preisänderungen\n", zeilen);
    std::fflush(stdout);
}

}  // namespace bench
