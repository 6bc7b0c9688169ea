#include "suchchip/suchchip.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "vokabular/kuerzel.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>

namespace suchchip {

namespace {

SuchChip::DragAusfuehrer& ersatz_ausfuehrer() {
    static SuchChip::DragAusfuehrer a;
    return a;
}

// The drag that the installed replacement is running, if any.
QPointer<QDrag>& ersatz_drag() {
    static QPointer<QDrag> d;
    return d;
}

QString und_trenner() {
    return QLatin1Char(' ') + sprache::t("UND") + QLatin1Char(' ');
}

QString volltext(const Suchgruppe& gruppe) {
    QStringList teile;
    for (const Suchbegriff& b : gruppe) teile.append(_suchbegriff_anzeige(b));
    return teile.join(und_trenner());
}

}  // namespace

SuchChip::SuchChip(const Suchgruppe& gruppe_, Suchgruppenfenster* fenster_, QWidget* parent)
    : QPushButton(parent), gruppe(gruppe_), fenster(fenster_) {
    setProperty("rolle", QStringLiteral("filterchip"));
    setAcceptDrops(true);
    setStyleSheet(QStringLiteral("QPushButton[dropziel=true] { border: 2px solid palette(highlight); }"));

    const QFontMetrics metrik = fontMetrics();
    QStringList stuecke;
    for (qsizetype i = 0; i < std::min<qsizetype>(gruppe.size(), 2); ++i)
        stuecke.append(metrik.elidedText(_suchbegriff_anzeige(gruppe[i]), Qt::ElideMiddle, BEGRIFF_BREITE));
    QString beschriftung = stuecke.join(und_trenner());
    if (gruppe.size() > 2) beschriftung += QStringLiteral(" (+%1)").arg(basis::ganz_anzeige(qint64(gruppe.size()) - 2));
    setText(vokabular::ohne_kuerzel(sprache::t("Suche") + QStringLiteral(": ") + beschriftung + QStringLiteral("  \u00d7")));

    const QString voll = gruppentext();
    QString tipp = voll + QStringLiteral("\n\n") +
                   sprache::t("Enthält: ein Teil des Feldwerts reicht. Ist genau (=): der vollständige Feldwert muss "
                              "passen, z. B. die eigene Artikelnummer. Groß-/Kleinschreibung und äußere Leerzeichen "
                              "spielen keine Rolle. Rechtsklick ändert den Suchmodus.") +
                   QStringLiteral("\n\n") +
                   sprache::t("Auf ein anderes Suchkästchen ziehen: beide Kriterien müssen passen (UND). Rechtsklick "
                              "bietet dieselbe Funktion und kann Gruppen wieder trennen. Klick auf das Kästchen "
                              "entfernt die Gruppe.");
    // A term that looks like markup would turn the tooltip into rich text; show it as typed.
    if (Qt::mightBeRichText(tipp)) tipp = Qt::convertFromPlainText(tipp, Qt::WhiteSpaceNormal);
    setToolTip(tipp);
    setAccessibleName(sprache::t("Suchgruppe: {begriffe}", {{u"begriffe", voll}}));

    connect(this, &QPushButton::clicked, this, basis::geschuetzt_als("SuchChip.clicked", [this](bool) {
                if (fenster) fenster->_such_gruppe_entfernen(gruppe);
            }));
}

SuchChip::~SuchChip() = default;

QString SuchChip::gruppentext() const {
    return volltext(gruppe);
}

QByteArray SuchChip::drag_daten() const {
    const basis::Json serialisiert = _suchgruppen_serialisieren(Gruppenliste{gruppe});
    const basis::Json eine = serialisiert.empty() ? basis::Json::array() : serialisiert.front();
    return QByteArray::fromStdString(basis::json_text(eine, basis::JsonStil::python));
}

SuchChip* SuchChip::_dropquelle(const QDropEvent* ereignis) const {
    if (!ereignis) return nullptr;
    QObject* quelle = ereignis->source();
    if (!quelle && ersatz_drag()) quelle = ersatz_drag()->source();
    auto* chip = qobject_cast<SuchChip*>(quelle);
    if (!chip || chip == this || !fenster || chip->fenster != fenster) return nullptr;
    const QMimeData* daten = ereignis->mimeData();
    if (!daten || !daten->hasFormat(QString::fromLatin1(MIME))) return nullptr;
    return chip;
}

void SuchChip::_dropmarkierung(bool an) {
    setProperty("dropziel", an);
    style()->unpolish(this);
    style()->polish(this);
    update();
}

std::unique_ptr<QMenu> SuchChip::menue_bauen() {
    auto menue = std::make_unique<QMenu>(this);

    const auto modus_eintraege = [this](QMenu* ziel, const Suchbegriff& begriff) {
        auto* auswahl = new QActionGroup(ziel);
        auswahl->setExclusive(true);
        for (const bool exakt : {false, true}) {
            QAction* a = ziel->addAction(exakt ? sprache::t("Ist genau") : sprache::t("Enthält"));
            a->setCheckable(true);
            a->setChecked(begriff.exakt() == exakt);
            auswahl->addAction(a);
            connect(a, &QAction::triggered, this,
                    basis::geschuetzt_als("SuchChip.modus", [this, begriff, exakt](bool) {
                        if (fenster) fenster->_such_begriff_modus_setzen(gruppe, begriff, exakt);
                    }));
        }
    };
    if (gruppe.size() == 1) {
        modus_eintraege(menue.get(), gruppe.front());
    } else {
        for (const Suchbegriff& b : gruppe) {
            QMenu* unter = menue->addMenu(
                vokabular::ohne_kuerzel(sprache::t("Suchmodus für „{begriff}“", {{u"begriff", _suchbegriff_text(b)}})));
            modus_eintraege(unter, b);
        }
    }
    menue->addSeparator();

    if (fenster) {
        for (const Suchgruppe& andere : _suchgruppen_normalisieren(fenster->suchgruppen())) {
            if (andere == gruppe) continue;
            QAction* a = menue->addAction(
                vokabular::ohne_kuerzel(sprache::t("Mit „{begriffe}“ UND verknüpfen", {{u"begriffe", volltext(andere)}})));
            connect(a, &QAction::triggered, this, basis::geschuetzt_als("SuchChip.verknuepfen", [this, andere](bool) {
                        fenster->_such_gruppen_verknuepfen(gruppe, andere);
                    }));
        }
    }
    if (gruppe.size() > 1) {
        QAction* a = menue->addAction(sprache::t("Gruppe in einzelne ODER-Begriffe trennen"));
        connect(a, &QAction::triggered, this, basis::geschuetzt_als("SuchChip.trennen", [this](bool) {
                    if (fenster) fenster->_such_gruppe_trennen(gruppe);
                }));
    }
    menue->addSeparator();
    QAction* entfernen = menue->addAction(sprache::t("Diese Suchgruppe entfernen"));
    connect(entfernen, &QAction::triggered, this, basis::geschuetzt_als("SuchChip.entfernen", [this](bool) {
                if (fenster) fenster->_such_gruppe_entfernen(gruppe);
            }));
    return menue;
}

void SuchChip::drag_ausfuehrer_setzen(DragAusfuehrer ausfuehrer) {
    ersatz_ausfuehrer() = std::move(ausfuehrer);
}

Qt::DropAction SuchChip::drag_ausfuehren(QDrag* drag) {
    if (!ersatz_ausfuehrer()) return drag->exec(Qt::MoveAction);
    struct Zurueck {
        QPointer<QDrag> vorher = ersatz_drag();
        ~Zurueck() { ersatz_drag() = vorher; }
    } zurueck;
    ersatz_drag() = drag;
    const DragAusfuehrer ausfuehrer = ersatz_ausfuehrer();  // a copy: the hook may replace itself
    const Qt::DropAction ergebnis = ausfuehrer(*drag);
    drag->deleteLater();  // as QDrag::exec leaves it
    return ergebnis;
}

void SuchChip::drag_starten() {
    _druckpunkt.reset();
    _gezogen = true;
    setDown(false);  // no longer pressed, so this press cannot emit clicked
    _abgelegtes_ziel.reset();

    auto* daten = new QMimeData;
    daten->setData(QString::fromLatin1(MIME), drag_daten());
    auto* drag = new QDrag(this);
    drag->setMimeData(daten);
    drag->setPixmap(grab());

    Suchgruppenfenster* const f = fenster;
    const QPointer<SuchChip> selbst(this);
    if (f) {
        // While the flag is set the window does not rebuild the chip row, so neither this
        // chip nor a target is destroyed inside the drag's nested event loop.
        struct Flagge {
            Suchgruppenfenster* f;
            ~Flagge() { f->suchchip_drag_setzen(false); }
        };
        f->suchchip_drag_setzen(true);
        Flagge flagge{f};
        drag_ausfuehren(drag);
    } else {
        drag_ausfuehren(drag);
    }
    if (!selbst || !f) return;
    if (_abgelegtes_ziel) {
        const Suchgruppe ziel = *_abgelegtes_ziel;
        f->_such_gruppen_verknuepfen(gruppe, ziel);
    } else {
        f->_filterchips_aktualisieren();
    }
}

void SuchChip::mousePressEvent(QMouseEvent* e) {
    _druckpunkt = e->button() == Qt::LeftButton ? std::optional<QPoint>(e->position().toPoint()) : std::nullopt;
    _gezogen = false;
    QPushButton::mousePressEvent(e);
}

void SuchChip::mouseMoveEvent(QMouseEvent* e) {
    if (_druckpunkt && (e->buttons() & Qt::LeftButton) &&
        (e->position().toPoint() - *_druckpunkt).manhattanLength() >= QApplication::startDragDistance()) {
        e->accept();
        basis::geschuetzt("SuchChip.drag", [this] { drag_starten(); });
        return;
    }
    QPushButton::mouseMoveEvent(e);
}

void SuchChip::mouseReleaseEvent(QMouseEvent* e) {
    if (_gezogen) {
        // The release that ends a drag must not count as a click.
        _gezogen = false;
        setDown(false);
        e->accept();
        return;
    }
    QPushButton::mouseReleaseEvent(e);
}

void SuchChip::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
    basis::geschuetzt("SuchChip.menue", [this, e] {
        const std::unique_ptr<QMenu> menue = menue_bauen();
        rueckfrage::dienst().menue(menue.get(), e->globalPos());
    });
}

void SuchChip::dragEnterEvent(QDragEnterEvent* e) {
    if (_dropquelle(e)) {
        _dropmarkierung(true);
        e->setDropAction(Qt::MoveAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void SuchChip::dragLeaveEvent(QDragLeaveEvent* e) {
    _dropmarkierung(false);
    e->accept();
}

void SuchChip::dropEvent(QDropEvent* e) {
    _dropmarkierung(false);
    SuchChip* quelle = _dropquelle(e);
    if (!quelle) {
        e->ignore();
        return;
    }
    quelle->_abgelegtes_ziel = gruppe;
    e->setDropAction(Qt::MoveAction);
    e->accept();
}

}  // namespace suchchip
