#include "fenster/rollrahmen.h"

#include "sprache/sprache.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace fenster {

namespace {

// A scroll area that gives its content the visible size and scrolls only where the content
// cannot shrink that far. QScrollArea's widgetResizable sizes a content with word-wrapped
// labels by its preferred height for the width instead: the area then scrolled as soon as
// the window was lower than that, though the content would have fitted.
class Rollflaeche : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    void einpassen() {
        QWidget* inhalt = widget();
        if (!inhalt) return;
        const QSize platz = viewport()->size();
        const QSize mindest = inhalt->minimumSizeHint().expandedTo(inhalt->minimumSize());
        const int breite = std::max(platz.width(), mindest.width());
        int hoehe = mindest.height();
        // Wrapped text needs more lines when narrow: the least height at this width.
        if (QLayout* aufbau = inhalt->layout(); aufbau && aufbau->hasHeightForWidth())
            hoehe = std::max(hoehe, aufbau->minimumHeightForWidth(breite));
        hoehe = std::max(hoehe, platz.height());
        if (inhalt->size() != QSize(breite, hoehe)) inhalt->resize(breite, hoehe);
    }

protected:
    bool viewportEvent(QEvent* ereignis) override {
        if (ereignis->type() == QEvent::Resize) einpassen();
        return QScrollArea::viewportEvent(ereignis);
    }
    // The content asks for a new layout when a part of it shows, hides or changes its size.
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        const bool ergebnis = QScrollArea::eventFilter(objekt, ereignis);
        if (objekt == widget() && ereignis->type() == QEvent::LayoutRequest) einpassen();
        return ergebnis;
    }
};

// The content lies in a holder with a layout: a change of it (a text, a part shown or hidden)
// then reaches the holder as a layout request, and the area asks its own layout for the new
// height. It asks for the content's whole height at its width and can shrink to
// `mindest()` (or the whole content when that is less), then scrolls, never sideways.
class Rollteil : public QScrollArea {
public:
    Rollteil(QWidget* teil, const QString& name, QWidget* eltern) : QScrollArea(eltern) {
        setObjectName(name);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        auto* halter = new QWidget(this);
        auto* aufbau = new QVBoxLayout(halter);
        aufbau->setContentsMargins(0, 0, 0, 0);
        aufbau->addWidget(teil);
        setWidget(halter);
        halter->installEventFilter(this);
    }

    QSize sizeHint() const override { return {widget()->sizeHint().width(), std::min(bedarf(), hoechstens())}; }
    QSize minimumSizeHint() const override { return {0, std::min(bedarf(), mindest())}; }

protected:
    virtual int mindest() const = 0;
    // The most height the area asks for, above its least.
    virtual int hoechstens() const { return QWIDGETSIZE_MAX; }

    void resizeEvent(QResizeEvent* ereignis) override {
        QScrollArea::resizeEvent(ereignis);
        // Narrower, wrapped text takes more lines.
        if (ereignis->oldSize().width() != ereignis->size().width()) updateGeometry();
    }
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        const bool ergebnis = QScrollArea::eventFilter(objekt, ereignis);
        if (objekt == widget() && ereignis->type() == QEvent::LayoutRequest) updateGeometry();
        return ergebnis;
    }

private:
    // The whole content's height at the area's width (before its first layout, at the
    // content's own preferred width).
    int bedarf() const {
        const int breite = width() > 0 && testAttribute(Qt::WA_Resized) ? width() : widget()->sizeHint().width();
        const QLayout* aufbau = widget()->layout();
        return aufbau->hasHeightForWidth() ? aufbau->totalHeightForWidth(breite) : widget()->sizeHint().height();
    }
};

class Rolltext : public Rollteil {
public:
    Rolltext(QLabel* text, int zeilen, int hoechstens_zeilen, QWidget* eltern)
        : Rollteil(text, QStringLiteral("rolltext"), eltern), text_(text), zeilen_(std::max(1, zeilen)),
          hoechstens_zeilen_(hoechstens_zeilen) {}

protected:
    int mindest() const override { return hoehe_fuer(zeilen_); }
    int hoechstens() const override {
        return hoechstens_zeilen_ > 0 ? std::max(mindest(), hoehe_fuer(hoechstens_zeilen_)) : QWIDGETSIZE_MAX;
    }

private:
    // Lines as the label lays them out: the font's line spacing and the label's margins.
    int hoehe_fuer(int zeilen) const {
        return zeilen * text_->fontMetrics().lineSpacing() + 2 * text_->margin() + text_->contentsMargins().top() +
               text_->contentsMargins().bottom();
    }

    QLabel* text_;
    int zeilen_;
    int hoechstens_zeilen_;
};

class Rollstufe : public Rollteil {
public:
    Rollstufe(QWidget* teil, int hoehe, QWidget* eltern)
        : Rollteil(teil, QStringLiteral("rollteil"), eltern), hoehe_(std::max(0, hoehe)) {}

protected:
    int mindest() const override { return hoehe_; }

private:
    int hoehe_;
};

}  // namespace

QScrollArea* rolltext(QLabel* text, int zeilen, QWidget* eltern, int hoechstens_zeilen) {
    return new Rolltext(text, zeilen, hoechstens_zeilen, eltern);
}

QScrollArea* rollteil(QWidget* teil, int hoehe, QWidget* eltern) { return new Rollstufe(teil, hoehe, eltern); }

Rollrahmen rollrahmen(QWidget* fenster, const QMargins& raender, int abstand) {
    Rollrahmen rahmen;
    rahmen.aussen = new QVBoxLayout(fenster);
    rahmen.aussen->setContentsMargins(raender);
    rahmen.aussen->setSpacing(abstand);

    auto* flaeche = new Rollflaeche(fenster);
    rahmen.flaeche = flaeche;
    flaeche->setObjectName(QStringLiteral("rollflaeche"));
    flaeche->setFrameShape(QFrame::NoFrame);
    flaeche->setWidgetResizable(false);
    auto* innen = new QWidget(flaeche);
    innen->setObjectName(QStringLiteral("rollinhalt"));
    rahmen.inhalt = new QVBoxLayout(innen);
    rahmen.inhalt->setContentsMargins(0, 0, 0, 0);
    rahmen.inhalt->setSpacing(abstand);
    flaeche->setWidget(innen);
    // Filtered after setWidget, which installs the area's own filter on the content.
    innen->installEventFilter(flaeche);
    rahmen.aussen->addWidget(flaeche, 1);
    return rahmen;
}

QDialogButtonBox* schliessleiste(QWidget* fenster) {
    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, fenster);
    knoepfe->setObjectName(QStringLiteral("knoepfe"));
    QPushButton* schliessen = knoepfe->button(QDialogButtonBox::Close);
    schliessen->setText(sprache::t("Schließen"));
    schliessen->setAutoDefault(false);
    schliessen->setDefault(false);
    QObject::connect(knoepfe, &QDialogButtonBox::rejected, fenster, &QWidget::close);
    return knoepfe;
}

}  // namespace fenster
