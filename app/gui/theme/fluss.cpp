#include "theme/fluss.h"

#include <QResizeEvent>
#include <QSpacerItem>

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Flusszeile

Flusszeile::Flusszeile(QWidget* parent, int rand, int abstand) : QLayout(parent), abstand_(abstand) {
    setContentsMargins(rand, rand, rand, rand);
}

Flusszeile::~Flusszeile() {
    // The layout owns its items; deleting a widget item leaves its widget alone.
    while (QLayoutItem* teil = takeAt(0)) delete teil;
}

void Flusszeile::addItem(QLayoutItem* teil) {
    teile_.append(teil);
    invalidate();
}

int Flusszeile::count() const { return int(teile_.size()); }

QLayoutItem* Flusszeile::itemAt(int nummer) const {
    if (nummer < 0 || nummer >= teile_.size()) return nullptr;
    return teile_.at(nummer);
}

QLayoutItem* Flusszeile::takeAt(int nummer) {
    if (nummer < 0 || nummer >= teile_.size()) return nullptr;
    QLayoutItem* teil = teile_.takeAt(nummer);
    invalidate();
    return teil;
}

Qt::Orientations Flusszeile::expandingDirections() const { return {}; }

bool Flusszeile::hasHeightForWidth() const { return true; }

int Flusszeile::heightForWidth(int breite) const { return _verteilen(QRect(0, 0, breite, 0), true); }

void Flusszeile::setGeometry(const QRect& flaeche) {
    QLayout::setGeometry(flaeche);
    _verteilen(flaeche, false);
}

QSize Flusszeile::sizeHint() const {
    // All items in one row; unlike the placement, minimum sizes are not consulted.
    int breite = 0;
    int hoehe = 0;
    for (const QLayoutItem* teil : teile_) {
        const QSize wunsch = teil->sizeHint();
        const QSize hoechstens = teil->maximumSize();
        breite += std::min(wunsch.width(), hoechstens.width()) + abstand_;
        hoehe = std::max(hoehe, std::min(wunsch.height(), hoechstens.height()));
    }
    const QMargins r = contentsMargins();
    return {std::max(0, breite - abstand_) + r.left() + r.right(), hoehe + r.top() + r.bottom()};
}

QSize Flusszeile::minimumSize() const {
    QSize groesse;  // invalid: (-1, -1)
    for (const QLayoutItem* teil : teile_) groesse = groesse.expandedTo(teil->minimumSize());
    const QMargins r = contentsMargins();
    return groesse + QSize(r.left() + r.right(), r.top() + r.bottom());
}

void Flusszeile::addWidget(QWidget* bedienelement, int dehnung, Qt::Alignment ausrichtung) {
    Q_UNUSED(dehnung);
    Q_UNUSED(ausrichtung);
    QLayout::addWidget(bedienelement);
}

void Flusszeile::einfuegen(int stelle, QWidget* bedienelement) {
    addChildWidget(bedienelement);
    const int ziel = std::clamp(stelle, 0, count());
    teile_.insert(ziel, new QWidgetItem(bedienelement));
    if (rechts_ab_ && ziel <= *rechts_ab_) ++*rechts_ab_;
    invalidate();
}

void Flusszeile::herausnehmen(QWidget* bedienelement) {
    for (int i = 0; i < count(); ++i) {
        if (teile_.at(i)->widget() != bedienelement) continue;
        delete teile_.takeAt(i);
        if (rechts_ab_ && i < *rechts_ab_) --*rechts_ab_;
        invalidate();
        return;
    }
}

void Flusszeile::addSpacing(int breite) {
    addItem(new QSpacerItem(breite, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

void Flusszeile::addStretch(int faktor) {
    Q_UNUSED(faktor);
    if (!rechts_ab_) {
        rechts_ab_ = count();
        invalidate();
    }
}

QSize Flusszeile::_masse(const QLayoutItem* teil) {
    const QSize wunsch = teil->sizeHint();
    const QSize mindestens = teil->minimumSize();
    const QSize hoechstens = teil->maximumSize();
    return {std::min(std::max(wunsch.width(), mindestens.width()), hoechstens.width()),
            std::min(std::max(wunsch.height(), mindestens.height()), hoechstens.height())};
}

namespace {

struct Posten {
    QLayoutItem* teil;
    int teil_x;
    int breite;
    int hoehe;
};

struct Reihe {
    int zeilen_y;
    int hoch;
    std::vector<Posten> posten;
};

}  // namespace

int Flusszeile::_verteilen(const QRect& flaeche, bool nur_rechnen) const {
    const QMargins r = contentsMargins();
    const QRect innen = flaeche.adjusted(r.left(), r.top(), -r.right(), -r.bottom());
    const int links = innen.x();
    const int grenze = innen.x() + innen.width();  // one past the right-most column

    const int n = count();
    const int trenn = rechts_ab_ ? std::min(*rechts_ab_, n) : n;

    std::vector<Reihe> zeilen;
    int x = links;
    int y = innen.y();
    int zeilenhoehe = 0;
    std::vector<Posten> laufend;

    const auto zeile_abschliessen = [&] {
        if (laufend.empty()) return;
        zeilen.push_back({y, zeilenhoehe, laufend});
        laufend.clear();
    };
    const auto neue_zeile = [&] {
        zeile_abschliessen();
        x = links;
        y += zeilenhoehe + abstand_;
        zeilenhoehe = 0;
    };
    const auto anhaengen = [&](QLayoutItem* teil, QSize mass) {
        laufend.push_back({teil, x, mass.width(), mass.height()});
        x += mass.width() + abstand_;
        zeilenhoehe = std::max(zeilenhoehe, mass.height());
    };
    // Left-aligned flow: an item wraps only when the row has content and it would pass the
    // right limit; an item wider than the whole row keeps its width, unless it wraps itself
    // (a nested flow area): it then takes the row's width and the height it needs there.
    const auto fliessen = [&](QLayoutItem* teil, QSize mass) {
        if (mass.width() > innen.width() && teil->hasHeightForWidth())
            mass = QSize(innen.width(), teil->heightForWidth(innen.width()));
        if (x > links && x + mass.width() > grenze) neue_zeile();
        anhaengen(teil, mass);
    };

    for (int i = 0; i < trenn; ++i) fliessen(teile_.at(i), _masse(teile_.at(i)));

    std::vector<QLayoutItem*> hinten;
    for (int i = trenn; i < n; ++i) hinten.push_back(teile_.at(i));
    if (!hinten.empty()) {
        std::vector<QSize> masse_hinten;
        int gesamt = 0;
        for (QLayoutItem* teil : hinten) {
            masse_hinten.push_back(_masse(teil));
            gesamt += masse_hinten.back().width();
        }
        gesamt += abstand_ * int(hinten.size() - 1);

        if (gesamt <= innen.width()) {
            // The tail fits into one row: flush right as one block after the front entries.
            // Where it does not fit there, its last item may give up width down to its least
            // (a text that has a shorter form); else the tail stands alone on a new row.
            if (x > links && x + gesamt > grenze) {
                const int fehlt = x + gesamt - grenze;
                QSize& letzte = masse_hinten.back();
                if (letzte.width() - std::max(0, hinten.back()->minimumSize().width()) >= fehlt) {
                    letzte.rwidth() -= fehlt;
                    gesamt -= fehlt;
                } else {
                    neue_zeile();
                }
            }
            x = grenze - gesamt;
            for (std::size_t i = 0; i < hinten.size(); ++i) anhaengen(hinten[i], masse_hinten[i]);
        } else {
            for (std::size_t i = 0; i < hinten.size(); ++i) fliessen(hinten[i], masse_hinten[i]);
        }
    }
    zeile_abschliessen();

    if (!nur_rechnen) {
        for (const Reihe& reihe : zeilen) {
            for (const Posten& p : reihe.posten) {
                const int versatz = (reihe.hoch - p.hoehe) / 2;
                p.teil->setGeometry(QRect(p.teil_x, reihe.zeilen_y + versatz, p.breite, p.hoehe));
            }
        }
    }
    return y + zeilenhoehe - flaeche.y() + r.bottom();
}

// ---------------------------------------------------------------------------------------------
// Flussbereich

Flussbereich::Flussbereich(QWidget* parent, int rand, int abstand)
    : QWidget(parent), zeile(new Flusszeile(this, rand, abstand)) {
    QSizePolicy politik = sizePolicy();
    politik.setHeightForWidth(true);
    setSizePolicy(politik);
}

void Flussbereich::addWidget(QWidget* bedienelement, int dehnung, Qt::Alignment ausrichtung) {
    Q_UNUSED(dehnung);
    Q_UNUSED(ausrichtung);
    zeile->addWidget(bedienelement);
}

void Flussbereich::addSpacing(int breite) { zeile->addSpacing(breite); }

void Flussbereich::addStretch(int faktor) { zeile->addStretch(faktor); }

bool Flussbereich::hasHeightForWidth() const { return true; }

int Flussbereich::heightForWidth(int breite) const { return zeile->heightForWidth(breite); }

QSize Flussbereich::sizeHint() const { return zeile->sizeHint(); }

QSize Flussbereich::minimumSizeHint() const { return zeile->minimumSize(); }

void Flussbereich::faltschritte_setzen(std::vector<Faltschritt> schritte) {
    for (const Faltschritt& schritt : faltschritte_) schritt(false);
    faltschritte_ = std::move(schritte);
    falten_pruefen();
}

void Flussbereich::falten_erlauben(bool an) {
    if (falten_erlaubt_ == an) return;
    falten_erlaubt_ = an;
    falten_pruefen();
}

void Flussbereich::falten_pruefen() {
    gefaltet_bei_ = width();
    for (const Faltschritt& schritt : faltschritte_) schritt(false);
    if (!falten_erlaubt_ || faltschritte_.empty()) return;
    // The height of a single line: the row laid out without a width limit.
    const int eine_zeile = zeile->heightForWidth(1 << 20);
    for (const Faltschritt& schritt : faltschritte_) {
        if (zeile->heightForWidth(width()) <= eine_zeile) break;
        schritt(true);
    }
}

void Flussbereich::resizeEvent(QResizeEvent* ereignis) {
    QWidget::resizeEvent(ereignis);
    if (width() != gefaltet_bei_ && !faltschritte_.empty()) falten_pruefen();
    hoehe_anpassen();
}

bool Flussbereich::event(QEvent* ereignis) {
    const bool ergebnis = QWidget::event(ereignis);
    // A control that came, went or changed its size leaves the width as it was: the rows it
    // needs are counted again all the same, so a row it no longer fills goes at once.
    if (ereignis->type() == QEvent::LayoutRequest && isVisible()) hoehe_anpassen();
    return ergebnis;
}

void Flussbereich::hoehe_anpassen() {
    const int noetig = zeile->heightForWidth(width());
    // A difference, not only a rise: a wider area that needs fewer rows shrinks again.
    if (noetig > 0 && noetig != minimumHeight()) {
        setMinimumHeight(noetig);
        updateGeometry();
    }
}

namespace theme {

Flussbereich* knopfzeile(const QList<QWidget*>& bedienelemente, int abstand) {
    auto* bereich = new Flussbereich(nullptr, 0, abstand);
    for (QWidget* bedienelement : bedienelemente)
        if (bedienelement) bereich->addWidget(bedienelement);
    return bereich;
}

Flussbereich* knopfzeile(std::initializer_list<QWidget*> bedienelemente, int abstand) {
    return knopfzeile(QList<QWidget*>(bedienelemente), abstand);
}

}  // namespace theme
