#include "rundgang/rundgang.h"

#include "basis/fehler.h"
#include "sprache/sprache.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace rundgang {

using sprache::t;

namespace {

constexpr int RAND = 6;            // space between the target and its frame
constexpr int BLASE_BREITE = 340;  // width of the speech bubble
constexpr int ABSTAND = 14;        // gap between frame and bubble

QString farbe(const theme::Palette& farben, const char* rolle, const char* ersatz) {
    const auto da = farben.find(QString::fromLatin1(rolle));
    return da == farben.end() || da->second.isEmpty() ? QString::fromLatin1(ersatz) : da->second;
}

}  // namespace

Rundgang::Rundgang(QWidget* wirt, std::vector<Schritt> schritte, const theme::Palette& farben,
                   std::function<void()> fertig)
    : QWidget(wirt), wirt_(wirt), schritte_(std::move(schritte)), farben_(farben), fertig_(std::move(fertig)) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    hide();

    blase = new QFrame(this);
    blase->setObjectName(QStringLiteral("rundgang_blase"));
    blase->setStyleSheet(QStringLiteral("QFrame#rundgang_blase { background: %1; border: 2px solid %2; border-radius: 8px; }"
                                        "QFrame#rundgang_blase QLabel { color: %3; background: transparent; border: none; }")
                             .arg(farbe(farben_, "flaeche", "#ffffff"), farbe(farben_, "akzent", "#0b62d4"),
                                  farbe(farben_, "schrift", "#0f1319")));
    auto* spalte = new QVBoxLayout(blase);
    spalte->setContentsMargins(14, 12, 14, 12);
    spalte->setSpacing(6);
    titel_label = new QLabel(blase);
    titel_label->setTextFormat(Qt::PlainText);
    titel_label->setWordWrap(true);
    titel_label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    text_label = new QLabel(blase);
    text_label->setTextFormat(Qt::PlainText);
    text_label->setWordWrap(true);
    zaehler = new QLabel(blase);
    zaehler->setTextFormat(Qt::PlainText);
    spalte->addWidget(titel_label);
    spalte->addWidget(text_label);

    auto* knoepfe = new QHBoxLayout;
    knoepfe->setSpacing(6);
    knoepfe->addWidget(zaehler);
    knoepfe->addStretch(1);
    btn_zurueck = new QPushButton(t("◂ Zurück"), blase);
    btn_weiter = new QPushButton(t("Weiter ▸"), blase);
    btn_beenden = new QPushButton(t("Beenden"), blase);
    for (QPushButton* knopf : {btn_zurueck, btn_weiter, btn_beenden}) {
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
}

void Rundgang::starten() {
    if (schritte_.empty() || beendet_ || !wirt_) return;
    wirt_->installEventFilter(this);
    setGeometry(wirt_->rect());
    nummer_ = 0;
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    _zeigen();
}

void Rundgang::beenden() {
    if (beendet_) return;
    beendet_ = true;
    if (wirt_) wirt_->removeEventFilter(this);
    hide();
    deleteLater();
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
    const Schritt& schritt = schritte_[static_cast<std::size_t>(nummer_)];
    if (schritt.vor) {
        try {
            schritt.vor();
        } catch (...) {
            // A preparation that fails leaves the step as it is.
        }
    }
    titel_label->setText(schritt.titel);
    text_label->setText(schritt.text);
    zaehler->setText(t("{a} von {b}", {{u"a", QString::number(nummer_ + 1)}, {u"b", QString::number(anzahl())}}));
    btn_zurueck->setEnabled(nummer_ > 0);
    btn_weiter->setText(nummer_ + 1 >= anzahl() ? t("Fertig") : t("Weiter ▸"));
    _messen();
}

void Rundgang::_messen() {
    loch_ = QRect();
    if (beendet_ || nummer_ >= anzahl()) return;
    QWidget* ziel = nullptr;
    const Schritt& schritt = schritte_[static_cast<std::size_t>(nummer_)];
    if (schritt.ziel) {
        try {
            ziel = schritt.ziel();
        } catch (...) {
            ziel = nullptr;
        }
    }
    if (ziel && wirt_ && ziel->isVisible() && ziel->window() == wirt_->window() && ziel != this) {
        const QPoint oben_links = mapFromGlobal(ziel->mapToGlobal(QPoint(0, 0)));
        loch_ = QRect(oben_links, ziel->size()).adjusted(-RAND, -RAND, RAND, RAND).intersected(rect());
    }
    _blase_setzen();
    update();
}

void Rundgang::_blase_setzen() {
    blase->adjustSize();
    const QSize masse = blase->size();
    const QRect flaeche = rect();
    QPoint ort;
    if (loch_.isEmpty()) {
        ort = flaeche.center() - QPoint(masse.width() / 2, masse.height() / 2);
    } else if (loch_.bottom() + ABSTAND + masse.height() <= flaeche.bottom()) {
        ort = QPoint(loch_.left(), loch_.bottom() + ABSTAND);
    } else if (loch_.top() - ABSTAND - masse.height() >= flaeche.top()) {
        ort = QPoint(loch_.left(), loch_.top() - ABSTAND - masse.height());
    } else if (loch_.right() + ABSTAND + masse.width() <= flaeche.right()) {
        ort = QPoint(loch_.right() + ABSTAND, loch_.top());
    } else {
        ort = QPoint(loch_.left() - ABSTAND - masse.width(), loch_.top());
    }
    // Always wholly inside the host.
    ort.setX(std::clamp(ort.x(), 0, std::max(0, flaeche.width() - masse.width())));
    ort.setY(std::clamp(ort.y(), 0, std::max(0, flaeche.height() - masse.height())));
    blase->move(ort);
    blase->raise();
}

bool Rundgang::eventFilter(QObject* gegenstand, QEvent* ereignis) {
    if (gegenstand == wirt_ && !beendet_) {
        switch (ereignis->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::LayoutRequest:
            setGeometry(wirt_->rect());
            _messen();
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
    if (!loch_.isEmpty()) {
        QPainterPath aussparung;
        aussparung.addRoundedRect(loch_, 6, 6);
        schleier = schleier.subtracted(aussparung);
    }
    maler.fillPath(schleier, QColor(0, 0, 0, 140));
    if (!loch_.isEmpty()) {
        maler.setPen(QPen(QColor(farbe(farben_, "akzent", "#0b62d4")), 3));
        maler.setBrush(Qt::NoBrush);
        maler.drawRoundedRect(loch_, 6, 6);
    }
}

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
    default:
        QWidget::keyPressEvent(ereignis);
        return;
    }
    ereignis->accept();
}

}  // namespace rundgang
