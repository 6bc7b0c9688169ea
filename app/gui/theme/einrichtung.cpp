#include "theme/einrichtung.h"

#include "plattform/titelleiste.h"
#include "theme/farben.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace theme {

namespace {

const char* const REGELNAME = "_massregel";

template <typename Liste>
void zahlfelder(const Liste& felder) {
    for (QAbstractSpinBox* feld : felder)
        if (feld)
            feld->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
}

template <typename Liste>
void klapplisten(const Liste& felder) {
    for (QComboBox* feld : felder) {
        if (!feld)
            continue;
        feld->setMaxVisibleItems(KLAPPLISTE_ZEILEN);
        if (QAbstractItemView* liste = feld->view())
            liste->setMinimumWidth(std::max(feld->minimumWidth(), 180));
    }
}

template <typename Liste>
void beschriftungen(const Liste& elemente) {
    for (QWidget* element : elemente) {
        if (!element)
            continue;
        const int breite = element->sizeHint().width() + 10;
        element->setMinimumWidth(std::max(element->minimumWidth(), breite));
    }
}

// Value controls: the wheel never changes them (any subclass counts).
bool ist_wertfeld(QObject* gegenstand) {
    return qobject_cast<QAbstractSpinBox*>(gegenstand) || qobject_cast<QComboBox*>(gegenstand) ||
           qobject_cast<QSlider*>(gegenstand);
}

void theme_mitglieder_setzen(QObject* objekt, const Palette& pal, bool dunkel) {
    if (auto* traeger = dynamic_cast<Farbtraeger*>(objekt))
        traeger->farben_setzen(pal);
    else if (objekt->property("farben").isValid())
        objekt->setProperty("farben", QVariant::fromValue(pal));

    if (auto* traeger = dynamic_cast<Modustraeger*>(objekt))
        traeger->dunkel_setzen(dunkel);
    else if (objekt->property("dunkel").isValid())
        objekt->setProperty("dunkel", dunkel);
}

// Sits on a completer's list before QCompleter's own filter (filters run last installed
// first) and takes the presses outside the list: the list has the mouse grabbed, so the
// press comes to it, and QCompleter would hide the list and drop the press.
class Klickdurchlass : public QObject {
public:
    Klickdurchlass(QCompleter* vervollstaendigung, QWidget* liste)
        : QObject(liste), vervollstaendigung_(vervollstaendigung), liste_(liste) {}

protected:
    bool eventFilter(QObject* gegenstand, QEvent* ereignis) override {
        if (gegenstand != liste_ || !vervollstaendigung_ ||
            (ereignis->type() != QEvent::MouseButtonPress && ereignis->type() != QEvent::MouseButtonDblClick))
            return false;
        const auto* maus = static_cast<QMouseEvent*>(ereignis);
        const QPoint global = maus->globalPosition().toPoint();
        if (liste_->rect().contains(liste_->mapFromGlobal(global))) return false;
        QWidget* feld = vervollstaendigung_->widget();
        liste_->hide();
        QWidget* ziel = QApplication::widgetAt(global);
        // Only into the window of the completed field: never past a modal window.
        if (!feld || !ziel || ziel->window() != feld->window()) return true;
        QWindow* fenster = ziel->window()->windowHandle();
        if (!fenster) return true;
        // The focus as a click gives it: the first enabled widget from the target up that
        // takes focus by clicking, unless one on the way has it already.
        for (QWidget* w = ziel; w; w = w->parentWidget()) {
            if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
                w->setFocus(Qt::MouseFocusReason);
                break;
            }
            if (w->isWindow() || w->hasFocus()) break;
        }
        // Posted, as Qt replays a press behind a closing pop-up: the press arrives once the
        // list is gone, and the release that follows goes to the same widget.
        const QPointF lokal = fenster->mapFromGlobal(maus->globalPosition());
        QCoreApplication::postEvent(fenster, new QMouseEvent(QEvent::MouseButtonPress, lokal, lokal,
                                                            maus->globalPosition(), maus->button(),
                                                            maus->buttons(), maus->modifiers(),
                                                            maus->pointingDevice()));
        return true;
    }

private:
    QPointer<QCompleter> vervollstaendigung_;
    QWidget* liste_;
};

}  // namespace

void vervollstaendigung_einrichten(QCompleter* vervollstaendigung) {
    if (!vervollstaendigung) return;
    QAbstractItemView* liste = vervollstaendigung->popup();
    if (!liste || liste->property("_klickdurchlass").toBool()) return;
    liste->setProperty("_klickdurchlass", true);
    liste->installEventFilter(new Klickdurchlass(vervollstaendigung, liste));
}

void zahlfelder_einrichten(std::initializer_list<QAbstractSpinBox*> felder) { zahlfelder(felder); }
void zahlfelder_einrichten(const QList<QAbstractSpinBox*>& felder) { zahlfelder(felder); }

void klappliste_einrichten(std::initializer_list<QComboBox*> felder) { klapplisten(felder); }
void klappliste_einrichten(const QList<QComboBox*>& felder) { klapplisten(felder); }

namespace {

// What the field needs beside its text: frame, padding and drop-down button as the style (and
// the style sheet) lays them out, and the label's own margin inside the field.
int klappliste_rand(const QComboBox* feld) {
    // The style sheet's font and padding apply from the polish on.
    feld->ensurePolished();
    QStyleOptionComboBox option;
    option.initFrom(feld);
    option.editable = feld->isEditable();
    option.frame = feld->hasFrame();
    // Any width will do: what the text field lacks of it is the frame, padding and button.
    constexpr int PROBE = 400;
    option.rect = QRect(0, 0, PROBE, std::max(feld->height(), feld->sizeHint().height()));
    const QRect textfeld = feld->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, feld);
    // A few pixels more: the label's own margin inside the field.
    return PROBE - textfeld.width() + 6;
}

}  // namespace

int klappliste_textbreite(const QComboBox* feld) {
    return klappliste_rand(feld) + feld->fontMetrics().horizontalAdvance(feld->currentText());
}

int klappliste_eintragsbreite(const QComboBox* feld) {
    const int rand = klappliste_rand(feld);
    int text = 0;
    for (int i = 0; i < feld->count(); ++i) {
        int breite = feld->fontMetrics().horizontalAdvance(feld->itemText(i));
        if (!feld->itemIcon(i).isNull()) breite += feld->iconSize().width() + 4;
        text = std::max(text, breite);
    }
    return rand + text;
}

void beschriftung_sichern(std::initializer_list<QWidget*> bedienelemente) {
    beschriftungen(bedienelemente);
}
void beschriftung_sichern(const QList<QWidget*>& bedienelemente) { beschriftungen(bedienelemente); }

void farben_weitergeben(QObject* wurzel, bool dunkel) {
    if (!wurzel)
        return;
    const Palette& pal = palette(dunkel);
    // Guarded pointers: a setter may delete other objects of the tree (e.g. a rebuilt row);
    // those are skipped.
    QList<QPointer<QObject>> objekte;
    objekte.append(wurzel);
    for (QObject* kind : wurzel->findChildren<QObject*>())
        objekte.append(kind);
    for (const QPointer<QObject>& objekt : objekte) {
        if (!objekt)
            continue;
        theme_mitglieder_setzen(objekt, pal, dunkel);
        if (!objekt)
            continue;
        if (objekt->isWidgetType())
            static_cast<QWidget*>(objekt.data())->update();
    }
}

void titelleiste_faerben(QWidget* fenster, bool dunkel) {
    if (!fenster || !plattform::titelleiste_wirksam())
        return;
    plattform::titelleiste_setzen(static_cast<quintptr>(fenster->winId()), dunkel);
}

void regeln_anwenden(QCoreApplication* anwendung) {
    if (!anwendung)
        return;
    if (anwendung->findChild<Massregel*>(QString::fromLatin1(REGELNAME), Qt::FindDirectChildrenOnly))
        return;
    auto* regel = new Massregel(anwendung);
    regel->setObjectName(QString::fromLatin1(REGELNAME));
    anwendung->installEventFilter(regel);
}

bool Massregel::eventFilter(QObject* gegenstand, QEvent* ereignis) {
    // Sees every event of the application: test the type first.
    const QEvent::Type art = ereignis->type();
    if (art == QEvent::Wheel) {
        if (ist_wertfeld(gegenstand)) {
            // Unaccepted, the wheel goes on to the parents: an enclosing area scrolls instead.
            ereignis->ignore();
            return true;
        }
        return false;
    }
    if (art != QEvent::Polish && art != QEvent::Show && art != QEvent::StyleChange)
        return false;
    // A widget that is not polished yet gets its Polish event later; measuring it now would
    // polish it early, before its caller has set the properties its style rule selects on.
    if (auto* knopf = qobject_cast<QAbstractButton*>(gegenstand);
        knopf && !knopf->text().isEmpty() && (art == QEvent::Polish || knopf->testAttribute(Qt::WA_WState_Polished)))
        platz_sichern(knopf);
    if (art == QEvent::Show && gegenstand->isWidgetType()) {
        auto* fenster = static_cast<QWidget*>(gegenstand);
        if (fenster->isWindow())
            titelleiste_faerben(fenster, ist_dunkel());
    }
    return false;
}

void Massregel::platz_sichern(QAbstractButton* knopf) {
    if (!knopf)
        return;
    const QSize wunsch = knopf->sizeHint();
    if (knopf->maximumWidth() < wunsch.width())
        knopf->setMaximumWidth(wunsch.width());
    if (knopf->maximumHeight() < wunsch.height())
        knopf->setMaximumHeight(wunsch.height());
    if (knopf->minimumWidth() < wunsch.width())
        knopf->setMinimumWidth(wunsch.width());
    if (knopf->minimumHeight() < wunsch.height())
        knopf->setMinimumHeight(wunsch.height());
}

QSize auf_bildschirm(QSize wunsch, const QWidget* eltern) {
    const QScreen* schirm = eltern ? eltern->screen() : QGuiApplication::primaryScreen();
    return schirm ? wunsch.boundedTo(schirm->availableGeometry().size()) : wunsch;
}

}  // namespace theme
