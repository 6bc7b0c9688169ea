// Switching the ribbon page: one tab checked, one band row shown, the choice kept for the next
// start; the retailer page also takes over the centre of the window. The first switch comes
// from the ribbon construction, before the retailer page exists.
#include "mainwindow/hauptfenster.h"

#include "db/datenbank.h"

#include <QPushButton>
#include <QTableWidget>

// The page's tab checked, its band row shown and, once the retailer page exists, the centre,
// the retailer list and the ribbon states following it; then the choice stored under "reiter".
// A page that cannot be shown (its list unreadable) leaves tab and centre on the page before;
// a choice that cannot be stored (another program holds the store) leaves the page shown. Either
// way the error goes on to the caller, and tab and centre show the same page.
void Hauptfenster::reiter_waehlen(const QString& schluessel) {
    QString seite = schluessel == QLatin1String("abfrage") ? QStringLiteral("artikel") : schluessel;
    // No ribbon yet, an empty or unknown key: the article page.
    if (!baender.contains(seite)) seite = QStringLiteral("artikel");
    const QString vorher = _reiter;
    _reiter_zeigen(seite);
    if (shoptabelle) {
        try {
            _seite_anpassen();
        } catch (...) {
            if (vorher != seite && baender.contains(vorher)) {
                _reiter_zeigen(vorher);
                // Back on a page that showed a moment ago; should even that fail, the first error
                // is the one to tell.
                try {
                    _seite_anpassen();
                } catch (...) {
                }
            }
            throw;
        }
    }
    db->einstellung_setzen(QStringLiteral("reiter"), seite);
}

void Hauptfenster::_reiter_zeigen(const QString& seite) {
    _reiter = seite;
    for (auto it = reiter.cbegin(); it != reiter.cend(); ++it)
        if (it.value()) it.value()->setChecked(it.key() == seite);
    for (auto it = baender.cbegin(); it != baender.cend(); ++it)
        if (it.value()) it.value()->setVisible(it.key() == seite);
    // Tab icons follow their checked state.
    _zeichen_setzen();
}

void Hauptfenster::_seite_anpassen() {
    _oberflaeche_anpassen();
    if (_reiter == QLatin1String("shops")) shopliste_laden();
    band_zustand();
}
