#include "layouthilfe/layouthilfe.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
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
    // The frame's extra size (title bar, borders) as the window system reports it. A window
    // manager draws the frame only after the window is mapped, so at show time it reads 0 and
    // becomes known when the window is exposed or moved by the framing: the window is then
    // fitted again with the frame it really has. A user's own moves leave the frame as it is
    // and are never undone; without a window manager the frame stays 0.
    static void pruefen(QWidget* fenster, bool gezeigt) {
        // Windows and dialogs only: menus, tooltips and list pop-ups place themselves.
        if (!fenster || !fenster->isWindow() ||
            (fenster->windowType() != Qt::Window && fenster->windowType() != Qt::Dialog))
            return;
        // A maximised or full-screen window is fitted by the window system itself; back in its
        // normal state it is fitted anew.
        if (fenster->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
            fenster->setProperty(RAND, QVariant());
            return;
        }
        const QSize rand = fenster->frameGeometry().size() - fenster->geometry().size();
        if (!gezeigt && (!fenster->isVisible() || fenster->property(RAND).toSize() == rand)) return;
        fenster->setProperty(RAND, rand);
        einpassen(fenster, rand);
    }

    static constexpr const char* RAND = "_im_bildschirm_rand";

    static void einpassen(QWidget* fenster, QSize rand) {
        QScreen* schirm = fenster->screen();
        if (!schirm) return;
        const QRect flaeche = schirm->availableGeometry();
        const QSize hoechstens(std::max(1, flaeche.width() - std::max(0, rand.width())),
                               std::max(1, flaeche.height() - std::max(0, rand.height())));
        if (fenster->width() > hoechstens.width() || fenster->height() > hoechstens.height())
            fenster->resize(std::min(fenster->width(), hoechstens.width()),
                            std::min(fenster->height(), hoechstens.height()));
        QRect rahmen = fenster->frameGeometry();
        if (rahmen.right() > flaeche.right()) rahmen.moveRight(flaeche.right());
        if (rahmen.bottom() > flaeche.bottom()) rahmen.moveBottom(flaeche.bottom());
        if (rahmen.left() < flaeche.left()) rahmen.moveLeft(flaeche.left());
        if (rahmen.top() < flaeche.top()) rahmen.moveTop(flaeche.top());
        if (rahmen.topLeft() != fenster->frameGeometry().topLeft()) fenster->move(rahmen.topLeft());
    }
};

}  // namespace

void im_bildschirm_halten(QObject* ziel) {
    if (!ziel || ziel->property("_im_bildschirm").toBool()) return;
    ziel->setProperty("_im_bildschirm", true);
    ziel->installEventFilter(new Bildschirmhalter(ziel));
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

}  // namespace layouthilfe
