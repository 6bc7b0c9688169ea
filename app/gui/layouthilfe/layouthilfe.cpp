#include "layouthilfe/layouthilfe.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/stammdatengrenzen.h"
#include "sprache/sprache.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QByteArray>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMargins>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QSizeGrip>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace layouthilfe {

void layout_leeren(QLayout* layout) {
    if (!layout) return;
    while (layout->count() > 0) {
        QLayoutItem* eintrag = layout->takeAt(0);
        if (!eintrag) break;
        if (QWidget* w = eintrag->widget()) {
            w->hide();
            w->deleteLater();
            delete eintrag;
        } else if (QLayout* innen = eintrag->layout()) {
            // The item is the nested layout itself: it goes with deleteLater.
            layout_leeren(innen);
            innen->deleteLater();
        } else {
            delete eintrag;  // spacer
        }
    }
}

std::optional<QByteArray> hex_lesen(const QString& text) {
    // Strict: QByteArray::fromHex would skip any stray character and hand Qt a shifted blob.
    auto ziffer = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    };
    auto leerraum = [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
    };
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    qsizetype i = 0;
    while (i < text.size()) {
        if (leerraum(text.at(i).unicode())) {
            ++i;
            continue;
        }
        // Blanks may stand between byte pairs, never inside one.
        if (i + 1 >= text.size()) return std::nullopt;
        const int hoch = ziffer(text.at(i).unicode());
        const int tief = ziffer(text.at(i + 1).unicode());
        if (hoch < 0 || tief < 0) return std::nullopt;
        bytes.append(static_cast<char>(hoch * 16 + tief));
        i += 2;
    }
    if (bytes.isEmpty()) return std::nullopt;
    return bytes;
}

namespace {

class Bildschirmhalter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        switch (ereignis->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize: {
            auto* fenster = qobject_cast<QWidget*>(objekt);
            // Kept for one window, its exposure reaches its platform window only.
            if (ereignis->type() == QEvent::Show && fenster == parent() && fenster->windowHandle())
                fenster->windowHandle()->installEventFilter(this);
            pruefen(fenster, ereignis->type() == QEvent::Show);
            break;
        }
        case QEvent::Expose:
            // The window system shows the window; a window manager has framed it by then. Only a
            // window that has its platform window already: asking another for its id makes one.
            if (auto* fenster = qobject_cast<QWindow*>(objekt); fenster && fenster->handle())
                pruefen(QWidget::find(fenster->winId()), false);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The frame (title bar, borders) as the window system reports it. A window manager draws
    // the frame only after the window is mapped, so at show time it reads 0 and becomes known
    // when the window is exposed or moved by the framing: the window is then fitted again with
    // the frame it really has. Until an event finds it within the area, the
    // window manager may still be carrying out an older placement, and it is fitted again (a
    // few times at most, should the window manager insist). From then on the moves are the
    // user's and stay as they are; without a window manager the frame stays 0.
    static void pruefen(QWidget* fenster, bool gezeigt) {
        // Windows and dialogs only: menus, tooltips and list pop-ups place themselves.
        if (!fenster || !fenster->isWindow() ||
            (fenster->windowType() != Qt::Window && fenster->windowType() != Qt::Dialog))
            return;
        // A maximised or full-screen window is fitted by the window system itself; back in its
        // normal state it is fitted anew.
        if (fenster->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
            fenster->setProperty(RAND, QVariant());
            fenster->setProperty(ZURUECK, true);
            return;
        }
        const QMargins rand = rand_von(fenster);
        const QVariant bisher = fenster->property(RAND);
        if (gezeigt) fenster->setProperty(ZURUECK, false);
        if (gezeigt || !bisher.isValid() || bisher.value<QMargins>() != rand) {
            fenster->setProperty(RAND, QVariant::fromValue(rand));
            fenster->setProperty(OFFEN, 3);
        } else {
            const int offen = fenster->property(OFFEN).toInt();
            if (!fenster->isVisible() || offen <= 0) return;
            const QScreen* schirm = fenster->screen();
            const bool innen = schirm && schirm->availableGeometry().contains(fenster->geometry().marginsAdded(rand));
            // Back from maximised, the toolkit and the window manager may still replay the
            // maximised geometry after the window lay within the area once.
            if (innen) {
                if (!fenster->property(ZURUECK).toBool()) fenster->setProperty(OFFEN, 0);
                return;
            }
            fenster->setProperty(OFFEN, offen - 1);
            if (offen == 1) fenster->setProperty(ZURUECK, false);
        }
        einpassen(fenster, rand);
    }

    static constexpr const char* RAND = "_im_bildschirm_rand";
    // How many more times the window is fitted until an event finds it within the area.
    static constexpr const char* OFFEN = "_im_bildschirm_offen";
    // Set when the window leaves the maximised or full-screen state, until it is shown anew or
    // its fittings are used up.
    static constexpr const char* ZURUECK = "_im_bildschirm_zurueck";

    // The frame from the platform window. QWidget::frameGeometry() can lag behind while a
    // window manager frames a window that was placed before (it then still holds the place
    // asked for as the frame's), so the frame is always added to the window's own geometry.
    static QMargins rand_von(QWidget* fenster) {
        const QWindow* plattform = fenster->windowHandle();
        return plattform ? plattform->frameMargins() : QMargins();
    }

    static void einpassen(QWidget* fenster, const QMargins& rand) {
        QScreen* schirm = fenster->screen();
        if (!schirm) return;
        const QRect flaeche = schirm->availableGeometry();
        const QSize hoechstens(std::max(1, flaeche.width() - std::max(0, rand.left() + rand.right())),
                               std::max(1, flaeche.height() - std::max(0, rand.top() + rand.bottom())));
        if (fenster->width() > hoechstens.width() || fenster->height() > hoechstens.height())
            fenster->resize(std::min(fenster->width(), hoechstens.width()),
                            std::min(fenster->height(), hoechstens.height()));
        QRect aussen = fenster->geometry().marginsAdded(rand);
        if (aussen.right() > flaeche.right()) aussen.moveRight(flaeche.right());
        if (aussen.bottom() > flaeche.bottom()) aussen.moveBottom(flaeche.bottom());
        if (aussen.left() < flaeche.left()) aussen.moveLeft(flaeche.left());
        if (aussen.top() < flaeche.top()) aussen.moveTop(flaeche.top());
        // Placed by its own geometry, which holds whatever the frame reads at this moment.
        const QRect innen = aussen.marginsRemoved(rand);
        if (innen.topLeft() != fenster->geometry().topLeft()) fenster->setGeometry(innen);
    }
};

}  // namespace

void im_bildschirm_halten(QObject* ziel) {
    if (!ziel || ziel->property("_im_bildschirm").toBool()) return;
    ziel->setProperty("_im_bildschirm", true);
    ziel->installEventFilter(new Bildschirmhalter(ziel));
}

namespace {


int mindesthoehe_fuer(const QWidget* fenster, int hoehe) {
    const QScreen* schirm = fenster->screen();
    if (!schirm) return hoehe;
    int rand = RAHMENRESERVE;
    if (const QWindow* plattform = fenster->windowHandle()) {
        const QMargins m = plattform->frameMargins();
        rand = std::max(rand, m.top() + m.bottom());
    }
    // Never below what the layout needs, whatever was asked: a minimum set below it lets the
    // window press its rows over each other.
    const int platz = schirm->availableGeometry().height() - rand;
    return std::max({1, std::min(hoehe, platz), fenster->minimumSizeHint().height()});
}

class Mindesthoehe : public QObject {
public:
    Mindesthoehe(QWidget* fenster, int hoehe) : QObject(fenster), hoehe_(hoehe) {
        setObjectName(QStringLiteral("_mindesthoehe"));
    }

    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        if (ereignis->type() == QEvent::Show && objekt == parent()) {
            auto* fenster = static_cast<QWidget*>(objekt);
            fenster->setMinimumHeight(mindesthoehe_fuer(fenster, hoehe_));
        }
        return false;
    }

private:
    int hoehe_;
};

}  // namespace

void mindesthoehe_setzen(QWidget* fenster, int hoehe) {
    if (!fenster) return;
    fenster->setMinimumHeight(mindesthoehe_fuer(fenster, hoehe));
    // Set again, the new height replaces the one watched so far.
    delete fenster->findChild<QObject*>(QStringLiteral("_mindesthoehe"), Qt::FindDirectChildrenOnly);
    fenster->installEventFilter(new Mindesthoehe(fenster, hoehe));
}

namespace {

// The box layout below `wurzel` that holds `teil` as one of its own items.
QBoxLayout* zeile_von(QLayout* wurzel, const QWidget* teil) {
    if (!wurzel) return nullptr;
    if (wurzel->indexOf(teil) >= 0) return qobject_cast<QBoxLayout*>(wurzel);
    for (int i = 0; i < wurzel->count(); ++i)
        if (QBoxLayout* zeile = zeile_von(wurzel->itemAt(i)->layout(), teil)) return zeile;
    return nullptr;
}

// The row of each shown button under the dialog's size grip gets a gap at its end, once. One
// pass: a gap moves only its own row's items, or widens the dialog by itself, so no other
// button comes under the grip.
void griff_von_knoepfen_fern(QDialog* dialog) {
    if (!dialog->isSizeGripEnabled()) return;
    const auto* griff = dialog->findChild<QSizeGrip*>(QString(), Qt::FindDirectChildrenOnly);
    if (!griff || !griff->isVisibleTo(dialog)) return;
    if (dialog->layout()) dialog->layout()->activate();
    for (QAbstractButton* knopf : dialog->findChildren<QAbstractButton*>()) {
        if (!knopf->isVisibleTo(dialog) || knopf->window() != dialog) continue;
        const QRect ort(knopf->mapTo(dialog, QPoint(0, 0)), knopf->size());
        if (!ort.intersects(griff->geometry())) continue;
        QWidget* eltern = knopf->parentWidget();
        QBoxLayout* zeile = eltern ? zeile_von(eltern->layout(), knopf) : nullptr;
        if (!zeile || zeile->direction() != QBoxLayout::LeftToRight || zeile->property("_griff_frei").toBool()) continue;
        zeile->setProperty("_griff_frei", true);
        // As wide as the grip reaches into the row from the dialog's right edge.
        zeile->addSpacing(std::max(0, ort.right() - griff->geometry().left() + 1));
    }
}

class Bedienhalter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        // A control the keyboard or the program moves to is brought into view. A click reaches
        // only what the user sees already, and a window or a pop-up given back leaves the form
        // where the user scrolled it.
        if (ereignis->type() == QEvent::FocusIn && objekt->isWidgetType()) {
            const Qt::FocusReason grund = static_cast<QFocusEvent*>(ereignis)->reason();
            if (grund == Qt::TabFocusReason || grund == Qt::BacktabFocusReason || grund == Qt::ShortcutFocusReason ||
                grund == Qt::OtherFocusReason)
                ins_bild_holen(static_cast<QWidget*>(objekt));
            return false;
        }
        // As on every desktop, Tab leaves a table or list for the next control; the arrow keys
        // move inside it.
        if (ereignis->type() == QEvent::Polish) {
            if (auto* ansicht = qobject_cast<QAbstractItemView*>(objekt)) ansicht->setTabKeyNavigation(false);
            return false;
        }
        if (ereignis->type() == QEvent::Expose) {
            // The window system shows the window: only now may it take the keys. The widget is
            // found anew: a window may change its platform window while it is shown.
            auto* plattform = qobject_cast<QWindow*>(objekt);
            if (!plattform || !plattform->isExposed() || !plattform->handle() || offen_.isEmpty()) return false;
            QWidget* fenster = QWidget::find(plattform->winId());
            if (fenster) fenster = fenster->window();
            if (!fenster || !offen_.remove(fenster)) return false;
            QTimer::singleShot(0, fenster, [ziel = QPointer<QWidget>(fenster)] {
                QWindow* plattform = ziel ? ziel->windowHandle() : nullptr;
                // Asked for even where the toolkit counts it active already: without a window
                // manager its own request may have come too early for the window system.
                if (!plattform || !ziel->isVisible()) return;
                // Not past a modal dialog that is open above it.
                if (const QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible() && modal != ziel)
                    return;
                plattform->requestActivate();
            });
            return false;
        }
        if (ereignis->type() != QEvent::Show || !objekt->isWidgetType()) return false;
        auto* fenster = static_cast<QWidget*>(objekt);
        if (!fenster->isWindow() || (fenster->windowType() != Qt::Window && fenster->windowType() != Qt::Dialog))
            return false;
        if (auto* dialog = qobject_cast<QDialog*>(fenster)) griff_von_knoepfen_fern(dialog);
        if (fenster->testAttribute(Qt::WA_ShowWithoutActivating) || (fenster->windowFlags() & Qt::WindowDoesNotAcceptFocus))
            return false;
        // Without a window manager nobody else gives a new window the keys.
        if (!offen_.contains(fenster)) {
            offen_.insert(fenster);
            connect(fenster, &QObject::destroyed, this, [this, fenster] { offen_.remove(fenster); });
        }
        // Watching one window, its exposure reaches its platform window only.
        if (QWindow* plattform = fenster->windowHandle(); plattform && parent() == fenster) plattform->installEventFilter(this);
        return false;
    }

private:
    QSet<QWidget*> offen_;
};

}  // namespace

QWidget* erstes_feld(QWidget* fenster) {
    if (!fenster) return nullptr;
    const auto nimmt_tasten = [fenster](QWidget* w) {
        return w->window() == fenster && w->isVisibleTo(fenster) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
    };
    QWidget* liste = nullptr;
    for (QWidget* w = fenster->nextInFocusChain(); w && w != fenster; w = w->nextInFocusChain()) {
        if (!nimmt_tasten(w)) continue;
        if (auto* zeile = qobject_cast<QLineEdit*>(w); zeile && !zeile->isReadOnly()) return w;
        if (auto* zahl = qobject_cast<QAbstractSpinBox*>(w); zahl && !zahl->isReadOnly()) return w;
        if (auto* wahl = qobject_cast<QComboBox*>(w); wahl && wahl->isEditable()) return w;
        if (auto* text = qobject_cast<QTextEdit*>(w); text && !text->isReadOnly()) return w;
        if (auto* text = qobject_cast<QPlainTextEdit*>(w); text && !text->isReadOnly()) return w;
        if (!liste && qobject_cast<QAbstractItemView*>(w)) liste = w;
    }
    return liste;
}

void ins_bild_holen(QWidget* w) {
    if (!w || w->isWindow()) return;
    // Inner areas first: an outer one then scrolls to where the inner one shows the control.
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        auto* flaeche = qobject_cast<QScrollArea*>(p);
        if (!flaeche || !flaeche->widget() || !flaeche->widget()->isAncestorOf(w)) continue;
        const QSize sicht = flaeche->viewport()->size();
        if (w->width() > sicht.width() || w->height() > sicht.height()) {
            // Larger than the view: the place the keys work at (the cursor, the current cell).
            flaeche->ensureWidgetVisible(w);
            continue;
        }
        // Whole, with room around it as far as the view has room, so its label shows too
        // (ensureWidgetVisible would show a table's current cell or a field's cursor only).
        const QRect ort(w->mapTo(flaeche->widget(), QPoint(0, 0)), w->size());
        const int rand_x = std::clamp((sicht.width() - w->width()) / 2, 0, 20);
        const int rand_y = std::clamp((sicht.height() - w->height()) / 2, 0, 20);
        flaeche->ensureVisible(ort.center().x(), ort.center().y(), ort.width() / 2 + rand_x, ort.height() / 2 + rand_y);
    }
}

void bedienbar_halten(QObject* ziel) {
    if (!ziel || ziel->property("_bedienbar").toBool()) return;
    ziel->setProperty("_bedienbar", true);
    ziel->installEventFilter(new Bedienhalter(ziel));
}

void griff_freihalten(QDialog* dialog, QBoxLayout* zeile) {
    if (!dialog || !zeile || !dialog->isSizeGripEnabled()) return;
    const auto* griff = dialog->findChild<QSizeGrip*>(QString(), Qt::FindDirectChildrenOnly);
    const QLayout* wurzel = dialog->layout();
    if (!griff || !wurzel) return;
    // The grip sits in the dialog's bottom right corner, over whatever lies there.
    const QSize masse = griff->sizeHint();
    const QMargins rand = wurzel->contentsMargins();
    if (rand.bottom() >= masse.height()) return;
    zeile->addSpacing(std::max(0, masse.width() - rand.right()));
}

namespace {

// The controls that take the keyboard's Tab in `layout`, in layout order: a control as a whole
// (its inner line edit is its own affair), a container through its layout.
void tabziele_sammeln(const QLayout* layout, QList<QWidget*>& ziele) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* teil = layout->itemAt(i);
        if (QWidget* w = teil->widget()) {
            if (w->focusPolicy() & Qt::TabFocus)
                ziele.append(w);
            else if (w->layout())
                tabziele_sammeln(w->layout(), ziele);
        } else if (const QLayout* innen = teil->layout()) {
            tabziele_sammeln(innen, ziele);
        }
    }
}

}  // namespace

void tabfolge_wie_angeordnet(QLayout* layout) {
    if (!layout) return;
    QList<QWidget*> ziele;
    tabziele_sammeln(layout, ziele);
    for (qsizetype i = 1; i < ziele.size(); ++i) QWidget::setTabOrder(ziele[i - 1], ziele[i]);
}

void anfang_zeigen(std::initializer_list<QLineEdit*> felder) {
    for (QLineEdit* feld : felder)
        if (feld) feld->setCursorPosition(0);
}

void textgrenze_setzen(QLineEdit* feld, QStringView spalte) {
    const int grenze = db::textgrenze(spalte);
    if (!feld || grenze <= 0) return;
    // Setting the length moves the cursor to the end; the field keeps showing its start.
    const int stelle = feld->cursorPosition();
    feld->setMaxLength(std::max<int>(grenze, int(feld->text().size())));
    feld->setCursorPosition(stelle);
    if (feld->property("_kuerzung_gesagt").toBool()) return;
    feld->setProperty("_kuerzung_gesagt", true);
    // What was typed or pasted past the cap is left out with a word at the field, which names
    // the cap and the last characters kept; the word stays its tool tip until the text is
    // shorter again.
    QObject::connect(feld, &QLineEdit::inputRejected, feld, [feld] {
        if (feld->text().size() < feld->maxLength()) return;
        const QString ende = feld->text().right(12);
        const QString hinweis =
            sprache::t("Gekürzt: Das Feld nimmt höchstens {grenze} Zeichen; was nach „…{ende}“ kam, wurde weggelassen.",
                       {{u"grenze", basis::ganz_anzeige(feld->maxLength())}, {u"ende", ende}});
        if (feld->property("kuerzungshinweis").isNull()) feld->setProperty("_tipp_vorher", feld->toolTip());
        feld->setProperty("kuerzungshinweis", hinweis);
        feld->setToolTip(hinweis);
        QToolTip::showText(feld->mapToGlobal(QPoint(0, feld->height())), hinweis, feld);
    });
    QObject::connect(feld, &QLineEdit::textChanged, feld, [feld] {
        if (feld->property("kuerzungshinweis").isNull() || feld->text().size() >= feld->maxLength()) return;
        feld->setProperty("kuerzungshinweis", QVariant());
        feld->setToolTip(feld->property("_tipp_vorher").toString());
    });
}

void fenster_groesse_merken(QDialog* fenster, db::Datenbank* db, const QString& schluessel) {
    if (!fenster || !db) return;
    try {
        if (auto bytes = hex_lesen(db->einstellung(schluessel, QString()))) fenster->restoreGeometry(*bytes);
    } catch (const std::exception&) {
        // An unreadable setting leaves the dialog at its own size.
    }
    QObject::connect(fenster, &QDialog::finished, fenster, [fenster, db, schluessel](int) {
        try {
            db->einstellung_setzen(schluessel, QString::fromLatin1(fenster->saveGeometry().toHex()));
        } catch (...) {
            // Losing the remembered size is no reason to disturb the user.
        }
    });
}

void teiler_merken(QSplitter* teiler, db::Datenbank* db, const QString& schluessel,
                   const std::optional<QList<int>>& standard) {
    if (!teiler) return;
    if (!db) {
        if (standard) teiler->setSizes(*standard);
        return;
    }
    bool wiederhergestellt = false;
    if (auto bytes = hex_lesen(db->einstellung(schluessel, QString()))) wiederhergestellt = teiler->restoreState(*bytes);
    if (!wiederhergestellt && standard) teiler->setSizes(*standard);

    // Every move starts the wait anew; only the wait of the last move stores the state. The
    // wait belongs to the splitter: gone with it, the last move is not stored.
    auto* takt = new QObject(teiler);
    takt->setObjectName(QStringLiteral("_merk_takt"));
    auto stand = std::make_shared<quint64>(0);
    QPointer<QSplitter> ziel(teiler);
    QObject::connect(teiler, &QSplitter::splitterMoved, takt, [stand, ziel, takt, db, schluessel](int, int) {
        const quint64 mein_stand = ++*stand;
        basis::einmal(400, takt, [stand, mein_stand, ziel, db, schluessel] {
            if (!ziel || *stand != mein_stand) return;
            db->einstellung_setzen(schluessel, QString::fromLatin1(ziel->saveState().toHex()));
        });
    });
}

void _breite_sichern(QAbstractButton* knopf) {
    if (!knopf || knopf->text().isEmpty()) return;
    knopf->setMinimumWidth(std::max(knopf->minimumWidth(), knopf->sizeHint().width()));
}

void _auswahl_setzen(QComboBox* feld, const QVariant& wert) {
    if (!feld) return;
    const int stelle = feld->findData(wert);
    feld->setCurrentIndex(stelle >= 0 ? stelle : 0);
}

namespace {

// Sets the label's minimum height to its lines at its width (never below the minimum it had):
// on its own resize or showing, and when its parent lays out anew (a new text asks the parent
// for that). A label measures its height never below its own minimum, so the lines are
// measured on a twin without one: a widened label falls back to fewer lines.
class Umbruchhoehe : public QObject {
public:
    explicit Umbruchhoehe(QLabel* text) : QObject(text), text_(text), boden_(text->minimumHeight()) {
        messer_.setWordWrap(true);
    }

    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        if ((objekt == text_ && (ereignis->type() == QEvent::Resize || ereignis->type() == QEvent::Show)) ||
            (objekt != text_ && ereignis->type() == QEvent::LayoutRequest))
            anpassen();
        return false;
    }

private:
    void anpassen() {
        // A hidden label (on a tab not shown) keeps a stale width: it is measured once shown.
        if (!text_->isVisible() || text_->width() <= 0) return;
        messer_.setFont(text_->font());
        messer_.setTextFormat(text_->textFormat());
        messer_.setText(text_->text());
        messer_.setAlignment(text_->alignment());
        messer_.setMargin(text_->margin());
        messer_.setIndent(text_->indent());
        messer_.setContentsMargins(text_->contentsMargins());
        messer_.setFrameStyle(text_->frameStyle());
        messer_.setLineWidth(text_->lineWidth());
        messer_.setMidLineWidth(text_->midLineWidth());
        const int hoehe = std::max(boden_, messer_.heightForWidth(text_->width()));
        if (text_->minimumHeight() != hoehe) text_->setMinimumHeight(hoehe);
    }

    QLabel* text_;
    int boden_;  // the least height asked for before
    QLabel messer_;  // never shown
};

}  // namespace

void umbruch_hoehe_halten(QLabel* text) {
    if (!text) return;
    auto* waechter = new Umbruchhoehe(text);
    text->installEventFilter(waechter);
    if (text->parentWidget()) text->parentWidget()->installEventFilter(waechter);
}

}  // namespace layouthilfe
