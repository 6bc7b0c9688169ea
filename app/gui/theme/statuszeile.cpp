#include "theme/statuszeile.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace theme {

Statusfeld statusfeld_bauen(QWidget* eltern, const QMargins& raender) {
    Statusfeld s;
    s.feld = new QFrame(eltern);
    s.feld->setProperty("rolle", QStringLiteral("statusfeld"));
    s.aufbau = new QVBoxLayout(s.feld);
    s.aufbau->setContentsMargins(raender);
    s.zeile = new QLabel(s.feld);
    s.zeile->setTextFormat(Qt::PlainText);
    s.zeile->setWordWrap(true);
    s.aufbau->addWidget(s.zeile);
    return s;
}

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
