#include "symbole/symbole.h"

#include "basis/fehler.h"

#include <QSet>

#include <algorithm>

namespace symbole {

Leinwand::Leinwand(int groesse) : bild(groesse, groesse) {
    // A QPixmap filled with a colour that has alpha gets an alpha channel.
    bild.fill(Qt::transparent);
    maler.begin(&bild);
    maler.setRenderHint(QPainter::Antialiasing, true);
}

QPixmap Leinwand::fertig() {
    if (maler.isActive())
        maler.end();
    return bild;
}

Leinwand _leinwand(int groesse) {
    return Leinwand(groesse);
}

double stiftbreite(int groesse, double staerke) {
    // Product first, then the division, so the worked values come out bit for bit.
    return std::max(1.2, (groesse * staerke) / 18.0);
}

QPen _stift(QPainter& maler, const QString& farbe, int groesse, double staerke) {
    QPen stift{QColor(farbe)};
    stift.setWidthF(stiftbreite(groesse, staerke));
    stift.setCapStyle(Qt::RoundCap);
    stift.setJoinStyle(Qt::RoundJoin);
    maler.setPen(stift);
    maler.setBrush(Qt::NoBrush);
    return stift;
}

namespace {

Zeilen tabelle_bauen() {
    Zeilen alle;
    QSet<QString> namen;
    for (const Zeilen* teil : {&hauptbefehle_zeichner(), &bearbeiten_zeichner(), &berichte_zeichner()}) {
        for (const Zeile& zeile : *teil) {
            if (namen.contains(zeile.first) || zeile.second == nullptr)
                throw basis::Laufzeitfehler(
                    QStringLiteral("Symboltabelle fehlerhaft: „%1“").arg(zeile.first));
            namen.insert(zeile.first);
            alle.push_back(zeile);
        }
    }
    return alle;
}

}  // namespace

const Zeilen& ZEICHNER() {
    static const Zeilen tabelle = tabelle_bauen();
    return tabelle;
}

Zeichner zeichner_fuer(const QString& name) {
    for (const Zeile& zeile : ZEICHNER())
        if (zeile.first == name)
            return zeile.second;
    return nullptr;
}

QIcon symbol(const QString& name, const QString& farbe, int groesse) {
    // Canvas first, then the lookup: an unknown name still yields the empty canvas.
    auto leinwand = _leinwand(groesse);
    // A failing drawer is not caught here; the painter is ended by the canvas's destructor
    // (declared after the pixmap, so it goes first).
    if (Zeichner zeichner = zeichner_fuer(name))
        zeichner(leinwand.maler, groesse, farbe);
    return QIcon(leinwand.fertig());
}

}  // namespace symbole
