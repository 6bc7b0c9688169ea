/*
 * Gives an article table a zoom and a strip of frozen columns that stays put while the rest
 * scrolls sideways. The strip is a second view over the table, on the same model and selection.
 * Sizes at 100 % are kept as base values and each zoom is computed from them, while widths changed
 * in between are divided by the zoom and stored as new bases. Column widths, row heights and the
 * vertical scroll position pass between the two views, and lock flags stop a change made by the
 * code from being taken for one made by the user. Both views paint through delegates that ask the
 * table for the active row and the current cell's frame. A button in the viewport leads back to
 * the current row once that has left the visible part.
 */
#include "tabellen/zoomtabelle.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "vokabular/vokabular.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using sprache::t;

namespace tabellen {

namespace {

int begrenzt(int prozent) {
    return std::clamp(prozent, ZoomTabelle::ZOOM_MIN, ZoomTabelle::ZOOM_MAX);
}

int gerundet(double wert) {
    return static_cast<int>(basis::runden_ganz(wert));
}

// Sets a flag for the lifetime of the guard, and clears it on every way out.
class Sperre {
public:
    // The destructor sets false, not the value found here, so two guards on the same flag must not
    // nest: the inner one would open the lock while the outer one still needs it.
    explicit Sperre(bool& flagge) : _flagge(flagge) { _flagge = true; }
    ~Sperre() { _flagge = false; }
    Sperre(const Sperre&) = delete;
    Sperre& operator=(const Sperre&) = delete;

private:
    bool& _flagge;
};

// The style of a header: draws every caption through kopftext_kuerzen. Header labels reach
// drawItemText also under a style sheet, which hands item texts to the widget's own style.
class Kopfstil : public QProxyStyle {
public:
    // QProxyStyle takes ownership of `basis`, so the base must be an instance of its own and not
    // the application's style object.
    explicit Kopfstil(QStyle* basis) : QProxyStyle(basis) { setObjectName(QStringLiteral("kopfstil")); }

    void drawItemText(QPainter* maler, const QRect& rechteck, int ausrichtung, const QPalette& farben, bool aktiv,
                      const QString& text, QPalette::ColorRole rolle) const override {
        const QString gekuerzt = ZoomTabelle::kopftext_kuerzen(text, QFontMetrics(maler->font()), rechteck.width());
        QProxyStyle::drawItemText(maler, rechteck, ausrichtung, farben, aktiv, gekuerzt, rolle);
    }
};

// A copy of the base font at the zoom; fonts sized in pixels stay as they are.
QFont skaliert(const QFont& basis, double faktor) {
    // A font sized in pixels reports a point size of -1 and so skips the scaling. 9 pt at a factor
    // of 1.5 gives 13.5 pt; the floor of 1 pt keeps the size valid for Qt, which rejects sizes of
    // 0 or below.
    QFont schrift(basis);
    const double punkte = schrift.pointSizeF();
    if (punkte > 0) schrift.setPointSizeF(std::max(1.0, punkte * faktor));
    return schrift;
}

} // namespace

// One paint of either view. Every cell of it asks whether more than one cell is selected;
// the answer cannot change while the view paints, so it is decided once, up front.
class ZoomTabelle::Zeichenrunde {
public:
    // The earlier value is kept and put back by the destructor, so a paint started inside another
    // one leaves the outer answer in place. Outside any paint the optional is empty, and
    // aktive_zeile_option then counts the selection itself.
    explicit Zeichenrunde(const ZoomTabelle& tabelle)
        : tabelle_(tabelle), vorher_(tabelle._mehrfach_beim_zeichnen) {
        tabelle_._mehrfach_beim_zeichnen = tabelle_.mehrere_zellen_gewaehlt();
    }
    ~Zeichenrunde() { tabelle_._mehrfach_beim_zeichnen = vorher_; }
    Zeichenrunde(const Zeichenrunde&) = delete;
    Zeichenrunde& operator=(const Zeichenrunde&) = delete;

private:
    const ZoomTabelle& tabelle_;
    std::optional<bool> vorher_;
};

// The overlay of the frozen columns paints through the table's delegates too.
class ZoomTabelle::Fixieransicht : public QTableView {
public:
    explicit Fixieransicht(ZoomTabelle* tabelle) : QTableView(tabelle), tabelle_(tabelle) {}

protected:
    // The overlay shares the table's selection model, so the answer worked out for the table holds
    // for its cells too.
    void paintEvent(QPaintEvent* ereignis) override {
        Zeichenrunde runde(*tabelle_);
        QTableView::paintEvent(ereignis);
    }

private:
    ZoomTabelle* tabelle_;
};

ZoomTabelle::ZoomTabelle(QWidget* parent) : QTableWidget(parent) {
    einrichten();
}

ZoomTabelle::ZoomTabelle(int zeilen, int spalten, QWidget* parent) : QTableWidget(zeilen, spalten, parent) {
    einrichten();
}

// Shared by both constructors. The overlay has to exist before the connections below, since
// several of them use it as sender or receiver.
void ZoomTabelle::einrichten() {
    _zoom = 100;
    // The fonts as they are at construction stand for 100 %. zoom_setzen scales these copies and
    // never the font currently set, so repeated zooming does not add up rounding errors.
    _basis_schrift = font();
    _basis_kopfschrift = horizontalHeader()->font();
    _basis_zeilenhoehe = 34;
    _basis_kopfpunkt = 8.0;
    _basis_kopfpolster_y = 11;
    _basis_kopfpolster_x = 8;
    _basis_kopfabstand = 0.7;
    _basis_spaltenbreiten.clear();
    _zoom_breiten_sperre = false;
    _fokusfarbe = QColor(QStringLiteral("#0b62d4"));

    // The cell delegate reads the zoomed font, the active row and the current cell from the
    // table, so the table is its parent.
    setItemDelegate(new ZoomZellDelegate(this));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalScrollBar()->setSingleStep(28);

    // The overlay for frozen columns works on the table's own model and selection, so an
    // index or a selection made in it is the same cell of the table.
    fixieransicht = new Fixieransicht(this);
    fixieransicht->setObjectName(QStringLiteral("fixierteArtikelspalten"));
    // The model has to come first: setModel gives a view a fresh selection model, which would
    // replace the shared one if the two calls were swapped.
    fixieransicht->setModel(model());
    fixieransicht->setSelectionModel(selectionModel());
    fixieransicht->setItemDelegate(new ZoomZellDelegate(this));
    // The light or dark choice made here is just a starting value; auswahl_farben_setzen finds
    // this delegate again through its column and hands it the current palette.
    fixieransicht->setItemDelegateForColumn(vokabular::SPALTE_HAKEN, new HakenDelegate(theme::palette(false), this));
    fixieransicht->setSelectionBehavior(QAbstractItemView::SelectItems);
    fixieransicht->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fixieransicht->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fixieransicht->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixieransicht->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixieransicht->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    fixieransicht->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    fixieransicht->verticalHeader()->hide();
    fixieransicht->horizontalHeader()->setSectionsMovable(false);
    fixieransicht->setShowGrid(true);
    fixieransicht->setAlternatingRowColors(false);
    fixieransicht->hide();
    kopf_kuerzen_lassen(horizontalHeader());
    kopf_kuerzen_lassen(fixieransicht->horizontalHeader());

    _fixierte_spalten.clear();
    _fix_scroll_sperre = false;
    _fix_breiten_sperre = false;

    // A newly set scroll range may start at 0 again, which would let the frozen columns scroll
    // into view a second time beside the strip. The handler puts the minimum back to the strip's
    // width.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            basis::geschuetzt_als("Spaltenfixierung", [this](int minimum, int maximum) {
                _horizontalbereich_fixieren(minimum, maximum);
            }));

    // As a child of the viewport the button is placed in viewport coordinates and is clipped with
    // the cells, so it never covers the header.
    btn_zur_auswahl = new QPushButton(t("Zum ausgewählten Artikel"), viewport());
    btn_zur_auswahl->setToolTip(t("Die ausgewählte Artikelzeile ist außerhalb des sichtbaren Bereichs. "
                                  "Hiermit springt die Liste zu ihr zurück."));
    btn_zur_auswahl->hide();

    connect(btn_zur_auswahl, &QPushButton::clicked, this,
            basis::geschuetzt_als("Zum ausgewählten Artikel", [this](bool) { zur_auswahl_scrollen(); }));
    connect(this, &QTableWidget::currentCellChanged, this,
            basis::geschuetzt_als("Aktuelle Zelle", [this](int zeile, int spalte, int vorige_zeile, int vorige_spalte) {
                _aktuelle_zelle_geaendert(zeile, spalte, vorige_zeile, vorige_spalte);
            }));
    connect(this, &QTableWidget::itemSelectionChanged, this,
            basis::geschuetzt_als("Auswahl zeichnen", [this] { _auswahl_zeichnung_aktualisieren(); }));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            basis::geschuetzt_als("Rücksprung", [this](int) { _ruecksprung_aktualisieren(); }));
    // Both views scroll per pixel, so equal values line up the rows; setting the value a bar
    // already has emits nothing, which ends the exchange.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, fixieransicht->verticalScrollBar(), &QScrollBar::setValue);
    connect(fixieransicht->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    // Row heights go one way, from the table to the overlay. Without this a row with a height of
    // its own would shift all rows below it against the frozen strip.
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int zeile, int, int neu) {
        if (fixieransicht) fixieransicht->setRowHeight(zeile, neu);
    });
    kopf_verbinden(horizontalHeader());
    // The way back for widths: a frozen column dragged in the overlay's header has to change the
    // table's column as well, since the strip's width is summed from the table's columns.
    connect(fixieransicht->horizontalHeader(), &QHeaderView::sectionResized, this,
            basis::geschuetzt_als("Fixierte Spaltenbreite", [this](int logisch, int alt, int neu) {
                _fixierte_breite_geaendert(logisch, alt, neu);
            }));
}

// Shortens each line on its own, so in a caption of two lines a long first line gets its "…" while
// a short second line stays whole. A negative width is treated as 0.
QString ZoomTabelle::kopftext_kuerzen(const QString& text, const QFontMetrics& metrik, int breite) {
    QStringList zeilen = text.split(u'\n');
    for (QString& zeile : zeilen) zeile = metrik.elidedText(zeile, Qt::ElideRight, std::max(0, breite));
    return zeilen.join(u'\n');
}

namespace {

// Widens the sections of its header to their captions' need when the header is shown or
// restyled: only then does the size hint know the style sheet's font.
class Kopfwaechter : public QObject {
public:
    // The header is the parent, so the watcher goes with it. The object name is what
    // kopf_lesbar_halten searches for to avoid installing a second one.
    explicit Kopfwaechter(QHeaderView* kopf) : QObject(kopf), kopf_(kopf) {
        setObjectName(QStringLiteral("kopfwaechter"));
    }

    // The event is looked at but not consumed; the header still handles it as usual.
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        if (objekt == kopf_) {
            switch (ereignis->type()) {
            case QEvent::Show:
            case QEvent::StyleChange:
            case QEvent::FontChange:
            case QEvent::Polish:
                basis::geschuetzt("Spaltenköpfe", [this] { verbreitern(); });
                break;
            default: break;
            }
        }
        return QObject::eventFilter(objekt, ereignis);
    }

    // Widens but never narrows: with a need of 90 pixels a section of 70 grows to 90 and one of
    // 120 keeps its width. Hidden sections are left alone.
    void verbreitern() {
        for (int i = 0; i < kopf_->count(); ++i) {
            if (kopf_->isSectionHidden(i)) continue;
            const int bedarf = kopf_->sectionSizeHint(i);
            if (bedarf > kopf_->sectionSize(i)) kopf_->resizeSection(i, bedarf);
        }
    }

private:
    QHeaderView* kopf_;
};

}  // namespace

// May be called repeatedly for the same header: the watcher is installed once. The first widening
// runs at once, because the header may already be shown and then no event would trigger it soon.
void kopf_lesbar_halten(QHeaderView* kopf) {
    if (!kopf) return;
    ZoomTabelle::kopf_kuerzen_lassen(kopf);
    if (kopf->findChild<QObject*>(QStringLiteral("kopfwaechter"), Qt::FindDirectChildrenOnly)) return;
    auto* waechter = new Kopfwaechter(kopf);
    kopf->installEventFilter(waechter);
    waechter->verbreitern();
}

// Works for any header, not just those of this class. QWidget::setStyle does not take ownership,
// which is why the shared style needs the application as its parent.
void ZoomTabelle::kopf_kuerzen_lassen(QHeaderView* kopf) {
    if (!kopf) return;
    kopf->setTextElideMode(Qt::ElideRight);
    // One style for every header, on a base of the application's kind; it lives as long as the
    // application, so no header outlives it.
    static const QPointer<QStyle> stil = [] {
        auto* neu = new Kopfstil(QStyleFactory::create(QApplication::style()->name()));
        neu->setParent(QCoreApplication::instance());
        return QPointer<QStyle>(neu);
    }();
    // The property marks headers that already have the style, so a repeated call does not set it
    // again and restyle the header. An unset property reads as false. The QPointer turns null once
    // the application has deleted the style.
    if (stil && kopf->property("kopfstil").toBool() == false) {
        kopf->setStyle(stil);
        kopf->setProperty("kopfstil", true);
    }
}

// Drops the connections to the previous header before making new ones, so a change is handled once
// and an exchanged header no longer reaches the table. Passing null just disconnects.
void ZoomTabelle::kopf_verbinden(QHeaderView* kopf) {
    for (const auto& verbindung : std::as_const(_kopf_verbindungen)) disconnect(verbindung);
    _kopf_verbindungen.clear();
    if (!kopf) return;
    _kopf_verbindungen << connect(kopf, &QHeaderView::sectionResized, this,
                                  basis::geschuetzt_als("Spaltenfixierung",
                                                        [this](int, int, int) { _fixierung_aktualisieren(); }));
    _kopf_verbindungen << connect(kopf, &QHeaderView::sectionResized, this,
                                  basis::geschuetzt_als("Spaltenbreite merken", [this](int spalte, int alt, int neu) {
                                      _spaltenbreite_als_basis_merken(spalte, alt, neu);
                                  }));
    _kopf_verbindungen << connect(kopf, &QHeaderView::sectionMoved, this,
                                  basis::geschuetzt_als("Spaltenfixierung",
                                                        [this](int, int, int) { _fixierung_aktualisieren(); }));
}

// QTableView's method of this name is not virtual, so a header set through a QTableView pointer
// bypasses this one and gets neither the caption style nor the connections that keep base widths
// and frozen strip up to date.
void ZoomTabelle::setHorizontalHeader(QHeaderView* kopf) {
    if (!kopf || kopf == horizontalHeader()) return;
    QTableWidget::setHorizontalHeader(kopf);
    kopf_kuerzen_lassen(kopf);
    kopf_verbinden(kopf);
}

// ---- zoom and base widths ----

double ZoomTabelle::zoom_faktor() const {
    return std::max(0.01, _zoom / 100.0);
}

// A base of 100 at a factor of 1.5 shows as 150 pixels. Nothing gets narrower than 20 pixels.
int ZoomTabelle::anzeigebreite_aus_basis(double breite) const {
    return std::max(20, gerundet(breite * zoom_faktor()));
}

// Inverse of anzeigebreite_aus_basis, apart from rounding and the floor: with a factor of 0.8 a
// base of 22 is shown at 20 pixels, and those 20 pixels lead back to 25. Converting back and forth
// can therefore change narrow columns.
int ZoomTabelle::basisbreite_aus_anzeige(double breite) const {
    return std::max(20, gerundet(breite / zoom_faktor()));
}

// Uses find rather than the index operator, which would insert an entry of 0 and make the column
// look as if its base were known.
std::optional<double> ZoomTabelle::basisbreite(int spalte) const {
    const auto eintrag = _basis_spaltenbreiten.find(spalte);
    if (eintrag == _basis_spaltenbreiten.end()) return std::nullopt;
    return eintrag->second;
}

// With no bases left, the next zoom_setzen derives them from the widths shown at that moment.
void ZoomTabelle::spaltenbasis_zuruecksetzen() {
    _basis_spaltenbreiten.clear();
}

// Takes the widths now shown as the new bases, replacing earlier ones: 150 pixels at 120 % are
// stored as 125. The quotient stays unrounded so that zooming back meets the same pixel width.
// While zoom_setzen applies widths this does nothing, as these are already rounded results of the
// bases.
void ZoomTabelle::spaltenbasis_aktualisieren() {
    if (_zoom_breiten_sperre) return;
    const double faktor = zoom_faktor();
    for (int spalte = 0; spalte < columnCount(); ++spalte) {
        // A hidden column reads 0 and keeps what it had.
        const int breite = columnWidth(spalte);
        if (breite > 0) _basis_spaltenbreiten[spalte] = breite / faktor;
    }
}

// Keeps a width the user dragged across later zooms. A width of 0 is what the header reports when
// a column is hidden; storing it would lose the width for showing it again.
void ZoomTabelle::_spaltenbreite_als_basis_merken(int spalte, int /*_alt*/, int neu) {
    if (_zoom_breiten_sperre || neu <= 0) return;
    _basis_spaltenbreiten[spalte] = neu / zoom_faktor();
}

// With the base values from einrichten a factor of 2 yields 16.00 pt, a padding of 22 px by 16 px
// and a letter spacing of 1.40 px. Both headers get the same text, so their captions match.
void ZoomTabelle::_kopfzoom_anwenden(double faktor) {
    const double punkte = std::max(1.0, _basis_kopfpunkt * faktor);
    const int polster_y = std::max(2, gerundet(_basis_kopfpolster_y * faktor));
    const int polster_x = std::max(2, gerundet(_basis_kopfpolster_x * faktor));
    const double abstand = std::max(0.0, _basis_kopfabstand * faktor);
    // Only these three properties; colours, borders and weight stay with the application style.
    const QString stil = QStringLiteral("QHeaderView::section{font-size:") + QString::number(punkte, 'f', 2) +
                         QStringLiteral("pt;padding:") + QString::number(polster_y) + QStringLiteral("px ") +
                         QString::number(polster_x) + QStringLiteral("px;letter-spacing:") +
                         QString::number(abstand, 'f', 2) + QStringLiteral("px;}");
    horizontalHeader()->setStyleSheet(stil);
    if (fixieransicht) fixieransicht->horizontalHeader()->setStyleSheet(stil);
}

void ZoomTabelle::zoom_setzen(double prozent) {
    // The fraction is dropped; a value beyond any integer is simply out of range.
    if (std::isnan(prozent)) return;
    // The limits are applied while the number is still a double, since converting one outside the
    // range of int is undefined. Infinity ends at a limit as well; NaN would pass through the
    // clamp and is turned away before.
    const double ganz = std::clamp(std::trunc(prozent), static_cast<double>(ZOOM_MIN), static_cast<double>(ZOOM_MAX));
    zoom_setzen(static_cast<int>(ganz));
}

// The order matters: missing base widths are derived with the old factor before `_zoom` changes,
// fonts and widths follow from the bases, the frozen strip is then fitted to the new widths, and
// the scroll position comes last, when the new range exists. No signal is emitted from here, so a
// receiver of zoomGeaendert may call it.
void ZoomTabelle::zoom_setzen(int prozent) {
    const int wert = begrenzt(prozent);
    const double alter_faktor = zoom_faktor();
    QScrollBar* waagrecht = horizontalScrollBar();
    // Read before any width changes, because a shrinking range would already have cut the value.
    const int alter_wert = waagrecht->value();

    // Columns never seen before get their base now, so the zoom below can scale them.
    for (int spalte = 0; spalte < columnCount(); ++spalte)
        if (!_basis_spaltenbreiten.count(spalte)) _basis_spaltenbreiten[spalte] = columnWidth(spalte) / alter_faktor;

    _zoom = wert;
    const double faktor = wert / 100.0;

    const QFont schrift = skaliert(_basis_schrift, faktor);
    setFont(schrift);
    fixieransicht->setFont(schrift);
    const QFont kopfschrift = skaliert(_basis_kopfschrift, faktor);
    horizontalHeader()->setFont(kopfschrift);
    fixieransicht->horizontalHeader()->setFont(kopfschrift);
    _kopfzoom_anwenden(faktor);

    const int zeilenhoehe = std::max(20, gerundet(_basis_zeilenhoehe * faktor));
    verticalHeader()->setDefaultSectionSize(zeilenhoehe);
    fixieransicht->verticalHeader()->setDefaultSectionSize(zeilenhoehe);

    {
        // The header reports every width set here; the lock tells those reports apart.
        Sperre sperre(_zoom_breiten_sperre);
        QHeaderView* kopf = horizontalHeader();
        for (int spalte = 0; spalte < columnCount(); ++spalte) {
            // A stretching section is sized by the header and ignores a width set for it, so it is
            // switched to Interactive first.
            if (kopf->sectionResizeMode(spalte) == QHeaderView::Stretch)
                kopf->setSectionResizeMode(spalte, QHeaderView::Interactive);
            const double basis = _basis_spaltenbreiten[spalte];
            // Computed from the base and not from the width shown, so a column of 80 goes to 96 at
            // 120 % and returns to exactly 80 at 100 %.
            setColumnWidth(spalte, std::max(20, gerundet(basis * faktor)));
        }
    }

    viewport()->update();
    fixieransicht->viewport()->update();
    _fixierung_aktualisieren();
    // Keeps the same content at the left edge: a position of 300 at 100 % becomes 450 at 150 %.
    // The scroll bar itself limits the result to its range.
    if (alter_faktor > 0) waagrecht->setValue(gerundet(alter_wert * faktor / alter_faktor));
}

// Does not change the zoom itself; it announces the wanted value, already within the limits, and
// leaves setting it to the receiver. Accepting the event keeps a surrounding widget from scrolling
// along.
void ZoomTabelle::wheelEvent(QWheelEvent* ereignis) {
    if (ereignis->modifiers() & Qt::ControlModifier) {
        // One step per event whatever the angle; no vertical movement counts as down.
        const int schritt = ereignis->angleDelta().y() > 0 ? 10 : -10;
        emit zoomGeaendert(begrenzt(_zoom + schritt));
        ereignis->accept();
        return;
    }
    QTableWidget::wheelEvent(ereignis);
}

// ---- frozen leading columns ----

QList<int> ZoomTabelle::wirksame_fixierte() const {
    // The frozen columns that can be shown now. A hidden one stays in `_fixierte_spalten`, so it
    // rejoins the strip when it is shown again and the strip is next updated.
    QList<int> wirksam;
    for (int spalte : _fixierte_spalten)
        if (spalte < columnCount() && !isColumnHidden(spalte)) wirksam.append(spalte);
    return wirksam;
}

// This sum serves as left viewport margin, as width of the overlay and as minimum of the
// horizontal scroll bar; the three have to agree.
int ZoomTabelle::fixierte_breite(const QList<int>& spalten) const {
    int breite = 0;
    for (int spalte : spalten) breite += columnWidth(spalte);
    return breite;
}

void ZoomTabelle::haendlerspalten_setzen(const QSet<int>& spalten) {
    if (spalten == _haendlerspalten) return;
    _haendlerspalten = spalten;
    viewport()->update();
    if (fixieransicht) fixieransicht->viewport()->update();
}

// The order of `spalten` becomes the order within the strip; negative, too large, hidden and
// repeated numbers are dropped. An empty list ends the freezing. For the scroll position: with a
// strip of 100 pixels and a value of 160 the distance is 60, so a new strip of 180 leads to 240.
void ZoomTabelle::fixierte_spalten_setzen(const QList<int>& spalten) {
    QScrollBar* waagrecht = horizontalScrollBar();
    // The distance scrolled past the frozen strip survives the change.
    const int versatz = std::max(0, waagrecht->value() - fixierte_breite(wirksame_fixierte()));

    QList<int> neu;
    for (int spalte : spalten)
        if (spalte >= 0 && spalte < columnCount() && !isColumnHidden(spalte) && !neu.contains(spalte))
            neu.append(spalte);

    // Noted before the resize modes change, because a column that leaves Stretch need not keep the
    // width it was showing.
    QList<int> breiten;
    for (int spalte = 0; spalte < columnCount(); ++spalte) breiten.append(columnWidth(spalte));

    if (!neu.isEmpty()) {
        // A stretching column would change its width with every margin change of the frozen strip.
        QHeaderView* kopf = horizontalHeader();
        for (int spalte = 0; spalte < columnCount(); ++spalte)
            if (kopf->sectionResizeMode(spalte) == QHeaderView::Stretch)
                kopf->setSectionResizeMode(spalte, QHeaderView::Interactive);
        // Hidden columns read 0; setting that would bring them back 0 wide when shown again.
        for (int spalte = 0; spalte < columnCount(); ++spalte)
            if (!isColumnHidden(spalte)) setColumnWidth(spalte, breiten.at(spalte));
    }

    _fixierte_spalten = neu;
    _fixierung_aktualisieren();
    // Has to follow _fixierung_aktualisieren, which sets the minimum belonging to the new strip.
    waagrecht->setValue(fixierte_breite(neu) + versatz);
}

// Brings margins, scroll range and overlay in line with the current columns. It can run at any
// time and as often as needed; resizing, zooming and changes of the header's sections all end
// here.
void ZoomTabelle::_fixierung_aktualisieren() {
    if (!fixieransicht) return;
    const QMargins raender = viewportMargins();
    // setViewportMargins replaces all four margins, so the room for the header at the top must be
    // passed along, or the rows would slide under it.
    const int oben = std::max(raender.top(), horizontalHeader()->height());
    QScrollBar* waagrecht = horizontalScrollBar();

    const QList<int> wirksam = wirksame_fixierte();
    if (wirksam.isEmpty()) {
        setViewportMargins(0, oben, raender.right(), raender.bottom());
        waagrecht->setMinimum(0);
        fixieransicht->hide();
        return;
    }

    QHeaderView* fixkopf = fixieransicht->horizontalHeader();
    {
        // The overlay's header reports these changes; they must not flow back into the table.
        Sperre sperre(_fix_breiten_sperre);
        // The overlay has all columns of the model, and those outside the strip are hidden in it.
        for (int spalte = 0; spalte < columnCount(); ++spalte)
            fixieransicht->setColumnHidden(spalte, !wirksam.contains(spalte));
        for (int stelle = 0; stelle < wirksam.size(); ++stelle) {
            const int spalte = wirksam.at(stelle);
            const int sichtbar = fixkopf->visualIndex(spalte);
            // Puts the columns in list order from left to right: for columns 0 and 3, column 3
            // moves from position 3 to 1. Places already filled are not disturbed, since later
            // moves insert to their right.
            if (sichtbar >= 0 && sichtbar != stelle) fixkopf->moveSection(sichtbar, stelle);
            fixieransicht->setColumnWidth(spalte, columnWidth(spalte));
        }
    }

    const int breite = fixierte_breite(wirksam);
    setViewportMargins(breite, oben, raender.right(), raender.bottom());
    // The margin shifts the viewport right by the strip's width, and a scroll value of at least
    // that width pushes the table's own copies of the leading columns out to the left. The first
    // column after them then starts right beside the strip.
    waagrecht->setMinimum(breite);
    if (waagrecht->value() < breite) waagrecht->setValue(breite);

    fixkopf->setFixedHeight(horizontalHeader()->height());
    fixieransicht->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    const int rahmen = frameWidth();
    // Positioned inside the table's frame, covering the left margin from the header down to the
    // viewport's lower edge.
    fixieransicht->setGeometry(rahmen, rahmen, breite, horizontalHeader()->height() + viewport()->height());
    // Set again after the geometry, because a change of the overlay's height also changes its
    // scroll range and may have moved its rows.
    fixieransicht->verticalScrollBar()->setValue(verticalScrollBar()->value());
    fixieransicht->show();
    fixieransicht->raise();
}

// With a strip of 180 a range of 0 to 500 becomes 180 to 500. If all columns fit, 0 to 0 becomes
// 180 to 180, so the bar has nothing to scroll. Without frozen columns the width is 0 and a
// minimum of 0 is left as it is.
void ZoomTabelle::_horizontalbereich_fixieren(int /*_minimum*/, int maximum) {
    if (_fix_scroll_sperre) return;
    const int breite = fixierte_breite(wirksame_fixierte());
    QScrollBar* waagrecht = horizontalScrollBar();
    if (waagrecht->minimum() == breite) return;
    // The range set here comes back through rangeChanged while the lock is held.
    Sperre sperre(_fix_scroll_sperre);
    waagrecht->setRange(breite, std::max(maximum, breite));
    if (waagrecht->value() < breite) waagrecht->setValue(breite);
}

// Setting the table's column makes its header report the change, which updates the strip through
// _fixierung_aktualisieren. The comparison of widths ends the exchange once both agree.
void ZoomTabelle::_fixierte_breite_geaendert(int logisch, int /*_alt*/, int neu) {
    if (_fix_breiten_sperre) return;
    if (_fixierte_spalten.contains(logisch) && columnWidth(logisch) != neu) setColumnWidth(logisch, neu);
}

void ZoomTabelle::resizeEvent(QResizeEvent* ereignis) {
    QTableWidget::resizeEvent(ereignis);
    basis::geschuetzt("Tabellengröße", [this] {
        _fixierung_aktualisieren();
        _ruecksprung_aktualisieren();
    });
}

// Scrolling a viewport's contents carries its child widgets along, the button among them, so it is
// put back in its corner after the base class has scrolled.
void ZoomTabelle::scrollContentsBy(int dx, int dy) {
    QTableWidget::scrollContentsBy(dx, dy);
    basis::geschuetzt("Rücksprung", [this] { _ruecksprung_aktualisieren(); });
}

// ---- current row and back-to-selection button ----

void ZoomTabelle::beide_neu_zeichnen() {
    viewport()->update();
    if (fixieransicht) fixieransicht->viewport()->update();
}

// A palette without an accent entry leaves the frame colour as it was. HakenDelegate does not
// repaint on a new palette, hence the update of both views at the end.
void ZoomTabelle::auswahl_farben_setzen(const theme::Palette& farben) {
    if (const auto akzent = farben.find(QStringLiteral("akzent")); akzent != farben.end())
        _fokusfarbe = QColor(akzent->second);
    // The table's own check-box delegate gets the palette from the main window.
    if (fixieransicht)
        if (auto* haken = qobject_cast<HakenDelegate*>(fixieransicht->itemDelegateForColumn(vokabular::SPALTE_HAKEN)))
            haken->farben_setzen(farben);
    beide_neu_zeichnen();
}

// Returns a changed copy in which the whole current row looks selected, so the row stands out even
// where just one of its cells is selected. Once two or more cells are selected the option comes
// back unchanged.
QStyleOptionViewItem ZoomTabelle::aktive_zeile_option(const QStyleOptionViewItem& option,
                                                      const QModelIndex& index) const {
    QStyleOptionViewItem kopie(option);
    // With a block of cells marked, only the marked cells show as selected.
    const bool mehrere = _mehrfach_beim_zeichnen ? *_mehrfach_beim_zeichnen : mehrere_zellen_gewaehlt();
    if (mehrere) return kopie;
    if (index.isValid() && index.row() == currentRow()) kopie.state |= QStyle::State_Selected;
    return kopie;
}

// Stops at the second selected cell, so a large selection normally costs no more than a small one.
// A range of two cells of which one is disabled counts as one and gives false.
bool ZoomTabelle::mehrere_zellen_gewaehlt() const {
    const QItemSelectionModel* auswahl = selectionModel();
    if (!auswahl) return false;
    int gezaehlt = 0;
    const QItemSelection bereiche = auswahl->selection();
    for (const QItemSelectionRange& bereich : bereiche) {
        const QAbstractItemModel* modell = bereich.model();
        if (!bereich.isValid() || !modell) continue;
        const QModelIndex ecke = bereich.topLeft();
        for (int zeile = bereich.top(); zeile <= bereich.bottom(); ++zeile) {
            for (int spalte = bereich.left(); spalte <= bereich.right(); ++spalte) {
                // A cell that cannot be selected or is disabled is no selected index.
                const Qt::ItemFlags art = modell->flags(ecke.sibling(zeile, spalte));
                if ((art & Qt::ItemIsSelectable) && (art & Qt::ItemIsEnabled) && ++gezaehlt > 1) return true;
            }
        }
    }
    return false;
}

void ZoomTabelle::paintEvent(QPaintEvent* ereignis) {
    Zeichenrunde runde(*this);
    QTableWidget::paintEvent(ereignis);
}

void ZoomTabelle::aktuelle_zelle_umrahmen(QPainter* maler, const QRect& rechteck) const {
    maler->save();
    QPen stift(_fokusfarbe);
    stift.setWidth(2);
    maler->setPen(stift);
    maler->setBrush(Qt::NoBrush);
    // The pen is 2 pixels wide and centred on the outline. In a cell 100 pixels wide the outline
    // runs from 1 to 98 and the pen covers 0 to 2 and 97 to 99, so the frame does not spill into
    // the neighbouring cell, whose repaint would cut it.
    maler->drawRect(rechteck.adjusted(1, 1, -2, -2));
    maler->restore();
}

void ZoomTabelle::_auswahl_zeichnung_aktualisieren() {
    beide_neu_zeichnen();
}

void ZoomTabelle::_aktuelle_zelle_geaendert(int /*zeile*/, int /*_spalte*/, int /*vorige_zeile*/,
                                           int /*_vorige_spalte*/) {
    // The highlight covers a whole row and the frame a cell, in either view, so the old and the
    // new place both need painting.
    beide_neu_zeichnen();
    // After the events already waiting, so a scroll that follows the new cell is seen.
    basis::einmal(0, this, [this] { _ruecksprung_aktualisieren(); });
}

void ZoomTabelle::_ruecksprung_aktualisieren() {
    if (!btn_zur_auswahl) return;
    const int zeile = currentRow();
    const bool gueltig = zeile >= 0 && zeile < rowCount();
    bool sichtbar = false;
    bool oberhalb = false;
    if (gueltig && isVisible()) {
        const int oben = rowViewportPosition(zeile);
        const int unten = oben + rowHeight(zeile);
        // A row that shows even in part counts as visible. In a viewport 400 pixels high, a row of
        // 34 at -34 ends at 0 and lies above, while one at 400 lies below; one at -33 still counts
        // as seen.
        sichtbar = unten > 0 && oben < viewport()->height();
        oberhalb = unten <= 0;
    }
    const bool zeigen = gueltig && !sichtbar;

    btn_zur_auswahl->setText((oberhalb ? QStringLiteral("↑ ") : QStringLiteral("↓ ")) + t("Zum ausgewählten Artikel"));
    // Resized before it is moved, since the position is worked out from the button's width: in a
    // viewport of 300 a button of 150 goes to 138. In a narrow one it stays 8 pixels from the left
    // edge.
    btn_zur_auswahl->adjustSize();
    btn_zur_auswahl->move(std::max(8, viewport()->width() - btn_zur_auswahl->width() - 12), 10);
    btn_zur_auswahl->setVisible(zeigen);
    if (zeigen) btn_zur_auswahl->raise();
}

void ZoomTabelle::zur_auswahl_scrollen() {
    const int zeile = currentRow();
    if (zeile < 0 || zeile >= rowCount()) {
        if (btn_zur_auswahl) btn_zur_auswahl->hide();
        return;
    }
    const int spalte = currentColumn();
    int ziel = spalte;
    // A hidden column offers no place to scroll to, so the first visible one stands in for it. The
    // current cell itself is not meant to change, which is why `spalte` is kept beside `ziel`.
    if (spalte < 0 || isColumnHidden(spalte)) {
        ziel = 0;
        for (int i = 0; i < columnCount(); ++i) {
            if (!isColumnHidden(i)) {
                ziel = i;
                break;
            }
        }
    }
    QTableWidgetItem* eintrag = item(zeile, ziel);
    // A cell without an item ends the jump here, with scroll position and focus unchanged.
    if (!eintrag) return;

    // Only the vertical position moves.
    QScrollBar* waagrecht = horizontalScrollBar();
    const int wert = waagrecht->value();
    scrollToItem(eintrag, QAbstractItemView::PositionAtCenter);
    // scrollToItem may also scroll sideways to bring the cell into view, so the horizontal value
    // noted before is put back.
    waagrecht->setValue(wert);

    // NoUpdate moves the current cell back without touching the selection, so a marked block
    // survives the jump.
    if (currentRow() != zeile || currentColumn() != spalte)
        selectionModel()->setCurrentIndex(model()->index(zeile, spalte), QItemSelectionModel::NoUpdate);
    // The click gave the focus to the button; returning it lets the arrow keys go on from the
    // current cell.
    setFocus();
    _ruecksprung_aktualisieren();
}

}  // namespace tabellen
