#include "rundgang/rundgang.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "layouthilfe/layouthilfe.h"
#include "sprache/sprache.h"
#include "theme/tasten.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace rundgang {

using sprache::t;

namespace {

constexpr int RAND = 6;             // space between the target and its frame
constexpr int BLASE_BREITE = 360;   // width of the speech bubble
constexpr int BLASE_HOECHSTENS = 560;  // a long explanation widens it up to this, in steps
constexpr int BLASE_SCHRITT = 100;
constexpr int ABSTAND = 16;         // gap between frame and bubble, and the bubble's least distance to the edges
constexpr int NACHMESSEN_FRUEH = 0;   // after the events the step's preparation posted
constexpr int NACHMESSEN_SPAET = 80;  // after a page switch or a scroll has settled

QString farbe(const theme::Palette& farben, const char* rolle, const char* ersatz) {
    const auto da = farben.find(QString::fromLatin1(rolle));
    return da == farben.end() || da->second.isEmpty() ? QString::fromLatin1(ersatz) : da->second;
}

// Division rounding towards minus infinity, also for a host narrower than the bubble.
int halb_abgerundet(int wert) { return wert >= 0 ? wert / 2 : -((1 - wert) / 2); }

}  // namespace

Rundgang::Rundgang(QWidget* wirt, std::vector<Schritt> schritte, const theme::Palette& farben,
                   std::function<void()> fertig)
    : QWidget(wirt), wirt_(wirt), schritte_(std::move(schritte)), farben_(farben), fertig_(std::move(fertig)) {
    // paintEvent draws the whole veil; the application's style sheet paints nothing here.
    setAttribute(Qt::WA_StyledBackground, false);
    setAttribute(Qt::WA_NoSystemBackground);
    // The overlay takes the keyboard while it runs, so Escape ends the tour instead of closing
    // a dialog and Return pages on instead of pressing the host's default button.
    setFocusPolicy(Qt::StrongFocus);
    hide();

    blase = new QFrame(this);
    blase->setObjectName(QStringLiteral("rundgangBlase"));
    blase->setFrameShape(QFrame::NoFrame);
    blase->setStyleSheet(QStringLiteral("QFrame#rundgangBlase { background: %1; border: 1px solid %2; border-radius: 10px; } "
                                        "QLabel { color: %3; }")
                             .arg(farbe(farben_, "flaeche", "#ffffff"), farbe(farben_, "akzent", "#0b62d4"),
                                  farbe(farben_, "schrift", "#0f1319")));
    auto* spalte = new QVBoxLayout(blase);
    spalte->setContentsMargins(16, 14, 16, 12);
    spalte->setSpacing(8);
    titel_label = new QLabel(blase);
    titel_label->setTextFormat(Qt::PlainText);
    titel_label->setWordWrap(true);
    titel_label->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));

    text_rolle = new QScrollArea(blase);
    text_rolle->setWidgetResizable(true);
    text_rolle->setFrameShape(QFrame::NoFrame);
    text_rolle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_rolle->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Arrow keys page the tour; they must not scroll the text instead.
    text_rolle->setFocusPolicy(Qt::NoFocus);
    // The text lies on the bubble's surface, not on the window colour of the style sheet.
    text_rolle->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QLabel { background: transparent; }"));
    text_rolle->viewport()->setAutoFillBackground(false);
    text_label = new QLabel;
    text_label->setTextFormat(Qt::PlainText);
    text_label->setWordWrap(true);
    text_label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    text_rolle->setWidget(text_label);

    zaehler = new QLabel(blase);
    zaehler->setTextFormat(Qt::PlainText);
    zaehler->setStyleSheet(QStringLiteral("opacity: 0.7;"));
    spalte->addWidget(titel_label);
    spalte->addWidget(text_rolle);

    auto* knoepfe = new QHBoxLayout;
    knoepfe->setSpacing(6);
    knoepfe->addWidget(zaehler);
    knoepfe->addStretch(1);
    btn_beenden = new QPushButton(t("Beenden"), blase);
    btn_zurueck = new QPushButton(t("◂ Zurück"), blase);
    btn_weiter = new QPushButton(t("Weiter ▸"), blase);
    for (QPushButton* knopf : {btn_beenden, btn_zurueck, btn_weiter}) {
        // The overlay keeps the keyboard: Return must page on, never press a host's default button.
        knopf->setFocusPolicy(Qt::NoFocus);
        knopf->setAutoDefault(false);
        knoepfe->addWidget(knopf);
    }
    spalte->addLayout(knoepfe);
    blase->setFixedWidth(BLASE_BREITE);

    connect(btn_zurueck, &QPushButton::clicked, this, basis::geschuetzt_ohne_argumente("Rundgang.zurueck", [this] { zurueck(); }));
    connect(btn_weiter, &QPushButton::clicked, this, basis::geschuetzt_ohne_argumente("Rundgang.weiter", [this] { weiter(); }));
    connect(btn_beenden, &QPushButton::clicked, this, basis::geschuetzt_ohne_argumente("Rundgang.beenden", [this] { beenden(); }));
}

Rundgang::~Rundgang() {
    if (wirt_) wirt_->removeEventFilter(this);
    QCoreApplication::instance()->removeEventFilter(this);
}

void Rundgang::starten() {
    if (schritte_.empty() || beendet_ || !wirt_) return;
    wirt_->installEventFilter(this);
    // Keys meant for the host's window come here even where a control behind the veil holds
    // the focus: a window that was not active when the tour began hands it back to its last
    // focus widget when it becomes active.
    QCoreApplication::instance()->installEventFilter(this);
    setGeometry(wirt_->rect());
    nummer_ = 0;
    // Where the user was before the tour; the keyboard goes back there when it ends.
    vorher_ = wirt_->window()->focusWidget();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    _zeigen();
}

void Rundgang::beenden() {
    if (beendet_) return;
    beendet_ = true;
    if (wirt_) wirt_->removeEventFilter(this);
    QCoreApplication::instance()->removeEventFilter(this);
    hide();
    deleteLater();
    const auto nimmt_eingabe = [this](QWidget* w) { return w && w != this && w->isVisible() && w->isEnabled(); };
    QWidget* eingabe = vorher_;
    if (eingabe_danach) {
        try {
            if (QWidget* danach = eingabe_danach(); nimmt_eingabe(danach)) eingabe = danach;
        } catch (...) {
            // The keyboard goes back where it was.
        }
    }
    // Where the user was has gone (the tour changed the page): the window's first field.
    if (!nimmt_eingabe(eingabe) && wirt_) eingabe = layouthilfe::erstes_feld(wirt_->window());
    if (nimmt_eingabe(eingabe)) {
        eingabe->setFocus(Qt::OtherFocusReason);
        // The tour scrolled its targets into view; what the user types must be in view as well.
        _sichtbar_machen(eingabe, false);
    }
    // Taken out first: the function may drop the last reference to whatever owns it.
    std::function<void()> f = std::move(fertig_);
    fertig_ = {};
    if (f) basis::geschuetzt("Rundgang.fertig", f);
}

void Rundgang::weiter() {
    if (beendet_) return;
    if (nummer_ + 1 >= anzahl()) {
        beenden();
        return;
    }
    ++nummer_;
    _zeigen();
}

void Rundgang::zurueck() {
    if (beendet_ || nummer_ == 0) return;
    --nummer_;
    _zeigen();
}

void Rundgang::_zeigen() {
    QPointer<Rundgang> selbst(this);
    const Schritt& schritt = schritte_[static_cast<std::size_t>(nummer_)];
    if (schritt.vor) {
        try {
            schritt.vor();
        } catch (...) {
            // A preparation that fails leaves the step as it is.
        }
    }
    // The preparation may have closed the host, and the tour with it.
    if (!selbst || beendet_) return;
    text_rolle->verticalScrollBar()->setValue(0);
    titel_label->setText(schritt.titel);
    text_label->setText(schritt.text);
    _texthoehe_setzen(BLASE_BREITE, QWIDGETSIZE_MAX);
    zaehler->setText(t("{a} von {b}", {{u"a", basis::ganz_anzeige(nummer_ + 1)}, {u"b", basis::ganz_anzeige(anzahl())}}));
    btn_zurueck->setEnabled(nummer_ > 0);
    btn_weiter->setText(nummer_ + 1 >= anzahl() ? t("Fertig") : t("Weiter ▸"));
    if (wirt_) setGeometry(wirt_->rect());
    // Lets the layout follow what the preparation changed (a page switch, a shown tab).
    QCoreApplication::processEvents();
    if (!selbst || beendet_) return;
    _messen();
    // Layouts that settle later are caught by two more measurements.
    basis::einmal(NACHMESSEN_FRUEH, this, [this] { _messen(); });
    basis::einmal(NACHMESSEN_SPAET, this, [this] { _messen(); });
}

int Rundgang::_texthoehe_setzen(int breite, int hoechstens) {
    blase->ensurePolished();
    text_label->ensurePolished();
    blase->setFixedWidth(breite);
    // The text's width as the bubble lays it out, not as guessed from its margins: a line that
    // wraps once more than reckoned would be cut off below the last visible one.
    text_rolle->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    blase->layout()->activate();
    int hoehe = text_label->heightForWidth(text_rolle->viewport()->width());
    if (hoehe < 0) hoehe = text_label->sizeHint().height();
    // A text that fits shows no scroll bar: one that appears narrows the text, which then
    // wraps once more and needs the bar it made room for.
    const bool passt = hoehe <= hoechstens;
    text_rolle->setVerticalScrollBarPolicy(passt ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    text_rolle->setFixedHeight(std::clamp(hoehe, 0, std::max(hoechstens, 0)));
    blase->adjustSize();
    return hoehe;
}

void Rundgang::_messen() {
    // Not started yet, or ended: a late measurement does nothing. A measurement that the
    // events let through during another one waits for the next.
    if (beendet_ || misst_ || !isVisible() || nummer_ >= anzahl()) return;
    misst_ = true;
    QPointer<Rundgang> selbst(this);
    QWidget* ziel = nullptr;
    const Schritt& schritt = schritte_[static_cast<std::size_t>(nummer_)];
    if (schritt.ziel) {
        try {
            ziel = schritt.ziel();
        } catch (...) {
            ziel = nullptr;
        }
    }
    _sichtbar_machen(ziel);
    if (!selbst) return;
    misst_ = false;
    if (beendet_) return;
    loch_ = _rect_von(ziel);
    _blase_setzen();
    update();
}

void Rundgang::_sichtbar_machen(QWidget* ziel, bool nachwarten) {
    // Only inside the host: scroll areas around it, or in another window, stay as they are.
    if (!ziel || !wirt_ || ziel == wirt_ || !wirt_->isAncestorOf(ziel)) return;
    for (QWidget* oben = ziel->parentWidget(); oben && oben != wirt_; oben = oben->parentWidget()) {
        if (auto* rolle = qobject_cast<QScrollArea*>(oben)) {
            rolle->ensureWidgetVisible(ziel, 40, 60);
            if (nachwarten) QCoreApplication::processEvents();
            return;
        }
    }
}

QRect Rundgang::_rect_von(QWidget* ziel) const {
    if (!ziel || !wirt_ || ziel == this || !ziel->isVisible() || ziel->window() != wirt_->window()) return {};
    if (ziel->width() <= 0 || ziel->height() <= 0) return {};
    const QPoint oben_links = mapFromGlobal(ziel->mapToGlobal(QPoint(0, 0)));
    // Not clipped: a control partly outside the host is framed partly off the overlay.
    return QRect(oben_links, ziel->size()).adjusted(-RAND, -RAND, RAND, RAND);
}

void Rundgang::_blase_setzen() {
    const int W = width();
    const int H = height();
    const QRect& r = loch_;
    // The bubble shows its whole text and leaves the frame free: below it, above it, beside
    // it on the right or the left, first at its usual width, then wider for a long text.
    std::vector<int> breiten{BLASE_BREITE};
    for (int b = BLASE_BREITE + BLASE_SCHRITT; b <= std::min(BLASE_HOECHSTENS, W - 2 * ABSTAND); b += BLASE_SCHRITT)
        breiten.push_back(b);
    for (const int bw : breiten) {
        _texthoehe_setzen(bw, QWIDGETSIZE_MAX);
        const int bh = blase->height();
        const int y_daneben = std::min(std::max(ABSTAND, r.top()), H - bh - ABSTAND);
        const int x_mittig = std::min(std::max(ABSTAND, r.left()), W - bw - ABSTAND);
        std::optional<QPoint> ort;
        if (r.isNull()) {
            if (bh <= H - 2 * ABSTAND) ort = QPoint(halb_abgerundet(W - bw), halb_abgerundet(H - bh));
        } else if (r.bottom() + ABSTAND + bh <= H) {
            // Below the frame, its left edge in line with the frame's.
            ort = QPoint(x_mittig, r.bottom() + ABSTAND);
        } else if (r.top() - ABSTAND - bh >= 0) {
            ort = QPoint(x_mittig, r.top() - ABSTAND - bh);
        } else if (bh <= H - 2 * ABSTAND && r.right() + ABSTAND + bw <= W - ABSTAND) {
            ort = QPoint(r.right() + ABSTAND, y_daneben);
        } else if (bh <= H - 2 * ABSTAND && r.left() - ABSTAND - bw >= ABSTAND) {
            ort = QPoint(r.left() - ABSTAND - bw, y_daneben);
        }
        if (ort) {
            blase->move(std::max(ABSTAND, ort->x()), std::max(ABSTAND, ort->y()));
            blase->raise();
            return;
        }
    }
    // No such room: the widest bubble at the bottom of the host, centred, its text scrolling
    // only where even the host's height does not hold it.
    const int bw = breiten.back();
    // The last measurement was at this width: what the bubble holds besides the text.
    const int rest = blase->height() - text_rolle->height();
    _texthoehe_setzen(bw, H - 2 * ABSTAND - rest);
    blase->move(std::max(ABSTAND, halb_abgerundet(W - blase->width())), std::max(ABSTAND, H - blase->height() - ABSTAND));
    blase->raise();
}

bool Rundgang::eventFilter(QObject* gegenstand, QEvent* ereignis) {
    if (!beendet_ && wirt_ && gegenstand != this &&
        (ereignis->type() == QEvent::KeyPress || ereignis->type() == QEvent::ShortcutOverride)) {
        auto* empfaenger = qobject_cast<QWidget*>(gegenstand);
        // Quitting the program is no control behind the veil: its key stays the program's.
        const auto* taste = static_cast<QKeyEvent*>(ereignis);
        const bool beenden_taste =
            QKeySequence(taste->keyCombination()) == theme::beenden_taste();
        if (empfaenger && empfaenger->window() == wirt_->window() && !isAncestorOf(empfaenger) && !beenden_taste) {
            // No shortcut of the host fires and no key reaches a control behind the veil.
            if (ereignis->type() == QEvent::KeyPress) keyPressEvent(static_cast<QKeyEvent*>(ereignis));
            ereignis->accept();
            return true;
        }
    }
    if (gegenstand == wirt_ && !beendet_) {
        switch (ereignis->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::LayoutRequest:
        case QEvent::Show:
            setGeometry(wirt_->rect());
            _messen();
            // The host's layout moves its children only after this filter has seen the event.
            basis::einmal(NACHMESSEN_FRUEH, this, [this] { _messen(); });
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(gegenstand, ereignis);
}

void Rundgang::paintEvent(QPaintEvent*) {
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    QPainterPath schleier;
    schleier.addRect(rect());
    if (!loch_.isNull()) {
        QPainterPath aussparung;
        aussparung.addRoundedRect(loch_, 8, 8);
        schleier = schleier.subtracted(aussparung);
    }
    // The same veil in both themes.
    maler.fillPath(schleier, QColor(0, 0, 0, 150));
    if (!loch_.isNull()) {
        maler.setPen(QPen(QColor(farbe(farben_, "akzent", "#0b62d4")), 2));
        maler.setBrush(Qt::NoBrush);
        maler.drawRoundedRect(loch_, 8, 8);
    }
}

void Rundgang::mousePressEvent(QMouseEvent* ereignis) {
    // The hole is only a window to look through: neither the target nor the host behind the
    // veil takes a click during the tour.
    ereignis->accept();
}

bool Rundgang::focusNextPrevChild(bool) { return false; }

void Rundgang::keyPressEvent(QKeyEvent* ereignis) {
    switch (ereignis->key()) {
    case Qt::Key_Escape:
        beenden();
        break;
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        weiter();
        break;
    case Qt::Key_Left:
        zurueck();
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Kept here: passed up, the host would move the focus to a control behind the veil.
        break;
    default:
        QWidget::keyPressEvent(ereignis);
        return;
    }
    ereignis->accept();
}

}  // namespace rundgang
