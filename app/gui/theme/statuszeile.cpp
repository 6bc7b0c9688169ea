#include "theme/statuszeile.h"

#include <QFrame>
#include <QLabel>

namespace theme {

QString statusrolle(const QString& art) {
    if (art == QLatin1String("gut") || art == QLatin1String("warnung") || art == QLatin1String("fehler")) return art;
    return QStringLiteral("akzent");
}

void status_melden(QFrame* feld, QLabel* zeile, const Palette& farben, const QString& text, const QString& art) {
    const QString farbe = farbtext(farben, statusrolle(art));
    if (feld)
        feld->setStyleSheet(QStringLiteral("QFrame[rolle=\"statusfeld\"] { border-left: 4px solid ") + farbe +
                            QStringLiteral("; }"));
    if (zeile) {
        zeile->setStyleSheet(QStringLiteral("color: ") + farbe + QStringLiteral("; font-weight: 600;"));
        zeile->setText(text);
    }
}

}  // namespace theme
