// Switching the ribbon page: one tab checked, one band row shown, the choice kept for the next
// start; the retailer page also takes over the centre of the window. The first switch comes
// from the ribbon construction, before the retailer page exists.
#include "mainwindow/hauptfenster.h"

#include "db/datenbank.h"

#include <QPushButton>
#include <QTableWidget>

// The page's tab checked, its band row shown, the choice stored under "reiter"; once the
// retailer page exists, the centre, the retailer list and the ribbon states follow.
void Hauptfenster::reiter_waehlen(const QString& schluessel) {
    QString seite = schluessel == QLatin1String("abfrage") ? QStringLiteral("artikel") : schluessel;
    // No ribbon yet, an empty or unknown key: the article page.
    if (!baender.contains(seite)) seite = QStringLiteral("artikel");
    _reiter = seite;

    for (auto it = reiter.cbegin(); it != reiter.cend(); ++it)
        if (it.value()) it.value()->setChecked(it.key() == seite);
    for (auto it = baender.cbegin(); it != baender.cend(); ++it)
        if (it.value()) it.value()->setVisible(it.key() == seite);

    db->einstellung_setzen(QStringLiteral("reiter"), seite);
    // Tab icons follow their checked state.
    _zeichen_setzen();

    if (shoptabelle) {
        _oberflaeche_anpassen();
        if (seite == QLatin1String("shops")) shopliste_laden();
        band_zustand();
    }
}
