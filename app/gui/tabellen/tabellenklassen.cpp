#include "tabellen/tabellenklassen.h"

#include "tabellen/zoomtabelle.h"
#include "vokabular/vokabular.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHash>
#include <QScrollBar>
#include <QTableView>
#include <QFontMetrics>
#include <QMetaType>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace tabellen {

namespace {

// A role's colour. Every theme palette holds the three box roles; a map without one (a
// palette not handed over yet) falls back to the light theme's colour instead of failing
// inside a paint.
QColor rollenfarbe(const theme::Palette& farben, const char* rolle) {
    const QString name = QString::fromLatin1(rolle);
    if (const auto treffer = farben.find(name); treffer != farben.end()) return QColor(treffer->second);
    const theme::Palette& hell = theme::palette(false);
    if (const auto treffer = hell.find(name); treffer != hell.end()) return QColor(treffer->second);
    return QColor();
}

enum class Boxart { leer, strich, haken };

// The one box drawing of the cells and the header: `box` is the 16 x 16 box itself.
void box_malen(QPainter* maler, const QRectF& box, Boxart art, const theme::Palette& farben) {
    maler->save();
    maler->setRenderHint(QPainter::Antialiasing, true);
    if (art == Boxart::leer) {
        maler->setBrush(rollenfarbe(farben, "flaeche"));
        maler->setPen(QPen(rollenfarbe(farben, "rand_stark"), 1.5));
        maler->drawRoundedRect(box, 4, 4);
        maler->restore();
        return;
    }
    const QColor akzent = rollenfarbe(farben, "akzent");
    maler->setBrush(akzent);
    maler->setPen(QPen(akzent, 1.5));
    maler->drawRoundedRect(box, 4, 4);

    // The mark is white in both themes.
    maler->setPen(QPen(QColor(QStringLiteral("#ffffff")), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double links = box.left();
    const double oben = box.top();
    const double rechts = links + 16;
    const double unten = oben + 16;
    const QPointF mitte(links + 8, oben + 8);
    if (art == Boxart::strich) {
        maler->drawLine(QPointF(links + 4, mitte.y()), QPointF(rechts - 4, mitte.y()));
    } else {
        const QPointF punkte[3] = {QPointF(links + 3.5, mitte.y() + 0.5), QPointF(mitte.x() - 1, unten - 4),
                                   QPointF(rechts - 3, oben + 4)};
        maler->drawPolyline(punkte, 3);
    }
    maler->restore();
}

// The article table behind a delegate, when the delegate has one as its parent.
ZoomTabelle* tabelle_von(const QObject* delegate) {
    return qobject_cast<ZoomTabelle*>(delegate->parent());
}

// The neighbours of each model's retailer columns, as their fillers set them.
QHash<const QAbstractItemModel*, QHash<int, QStringList>>& gesetzte_namen() {
    static QHash<const QAbstractItemModel*, QHash<int, QStringList>> namen;
    return namen;
}

// Paints a filled option as QStyledItemDelegate::paint does, with a retailer's name cut as
// every retailer's name is.
void haendlerzelle_malen(QPainter* maler, QStyleOptionViewItem opt) {
    haendlertext_einpassen(opt);
    const QStyle* stil = opt.widget ? opt.widget->style() : QApplication::style();
    stil->drawControl(QStyle::CE_ItemViewItem, &opt, maler, opt.widget);
}

} // namespace

KopierRahmen::KopierRahmen(QWidget* viewport, const QColor& farbe) : QWidget(viewport) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _farbe = farbe;
    _phase = 0;
    hide();
}

void KopierRahmen::phase_weiter() {
    _phase = (_phase + 2) % 8;
    update();
}

void KopierRahmen::paintEvent(QPaintEvent* /*ereignis*/) {
    QPainter maler(this);
    const QRect rand(1, 1, width() - 2, height() - 2);

    maler.setPen(QPen(QColor(QStringLiteral("#ffffff")), 2, Qt::SolidLine));
    maler.drawRect(rand);

    // Dash, gap and offset count in pen widths.
    QPen striche(_farbe, 2);
    striche.setDashPattern({4, 4});
    striche.setDashOffset(_phase);
    maler.setPen(striche);
    maler.drawRect(rand);
    maler.end();
}

AuswahlKopf::AuswahlKopf(Qt::Orientation orientierung, QWidget* tabelle, Umschalten umschalten, Zustand zustand,
                         const theme::Palette& farben)
    : QHeaderView(orientierung, tabelle),
      Boxfarben(farben),
      _umschalten(std::move(umschalten)),
      _zustand(std::move(zustand)) {
    setSectionsClickable(true);
}

void AuswahlKopf::farben_setzen(const theme::Palette& farben) {
    _farben_uebernehmen(farben);
    viewport()->update();
}

Qt::CheckState AuswahlKopf::zustand() const {
    return _zustand ? _zustand() : Qt::Unchecked;
}

void AuswahlKopf::paintSection(QPainter* maler, const QRect& rechteck, int nummer) const {
    // The base header leaves its own clip on the painter (an empty one after the style's
    // header control), which would hide the box; its state is kept apart.
    maler->save();
    QHeaderView::paintSection(maler, rechteck, nummer);
    maler->restore();
    if (nummer != 0) return;
    const QPoint mitte = rechteck.center();
    const QRectF box(QRect(mitte.x() - 8, mitte.y() - 8, 16, 16));
    // Compared with the check states directly: anything but unchecked or partly checked is a
    // check mark.
    const Qt::CheckState stand = zustand();
    const Boxart art = stand == Qt::Unchecked          ? Boxart::leer
                       : stand == Qt::PartiallyChecked ? Boxart::strich
                                                       : Boxart::haken;
    box_malen(maler, box, art, _farben);
}

void AuswahlKopf::mousePressEvent(QMouseEvent* ereignis) {
    // Section 0 is the select-all box as a whole: any button, any point of it. The press never
    // reaches the base header there, so it starts no click, move or resize of that section.
    if (logicalIndexAt(ereignis->position().toPoint()) == 0) {
        if (_umschalten) _umschalten();
        updateSection(0);
        return;
    }
    QHeaderView::mousePressEvent(ereignis);
}

HakenDelegate::HakenDelegate(const theme::Palette& farben, QObject* parent)
    : QStyledItemDelegate(parent), Boxfarben(farben) {}

void HakenDelegate::farben_setzen(const theme::Palette& farben) { _farben_uebernehmen(farben); }

namespace {

// The integer stored in an enumeration value, read by the enumeration's size: the variant
// keeps the enumerator in its own type, which plain conversion does not reliably unwrap.
bool enum_wert(const QVariant& stand, long long& wert) {
    const QMetaType typ = stand.metaType();
    if (!(typ.flags() & QMetaType::IsEnumeration)) return false;
    const void* daten = stand.constData();
    switch (typ.sizeOf()) {
    case 1: {
        qint8 w;
        std::memcpy(&w, daten, 1);
        wert = w;
        return true;
    }
    case 2: {
        qint16 w;
        std::memcpy(&w, daten, 2);
        wert = w;
        return true;
    }
    case 4: {
        qint32 w;
        std::memcpy(&w, daten, 4);
        wert = w;
        return true;
    }
    case 8: {
        qint64 w;
        std::memcpy(&w, daten, 8);
        wert = w;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

int HakenDelegate::_stand_int(const QVariant& stand) {
    if (!stand.isValid()) return 0;
    switch (stand.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:  // a flag counts as the integer 0 or 1
        return static_cast<int>(stand.toLongLong());
    default:
        break;
    }
    long long wert = 0;
    if (enum_wert(stand, wert)) return static_cast<int>(wert);
    // No other kind of value equals one of the check states.
    return 0;
}

void haendlertext_einpassen(QStyleOptionViewItem& option) {
    // Should the text's room differ by a pixel from what the style draws into, it cuts in the
    // middle as well.
    option.textElideMode = Qt::ElideMiddle;
    if (!(option.features & QStyleOptionViewItem::HasDisplay) || option.text.isEmpty() || option.rect.width() <= 0)
        return;
    const QWidget* fenster = option.widget;
    const QStyle* stil = fenster ? fenster->style() : QApplication::style();
    // The room the style gives a text that fills the cell: under a style sheet the text's
    // rectangle shrinks to a shorter text's own size, which would cut every name a little.
    QStyleOptionViewItem voll = option;
    voll.text = QString(option.rect.width(), u'n');
    const QRect feld = stil->subElementRect(QStyle::SE_ItemViewItemText, &voll, fenster);
    // The margin the style keeps on each side of an item's text, and a few pixels more: the
    // drawing measures the text a little wider than the metrics at some fonts, and a name that
    // is cut again there loses what tells it apart.
    const int rand = stil->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fenster) + 3;
    const QModelIndex& zelle = option.index;
    const QStringList& nachbarn = zelle.isValid() ? haendlernamen(zelle.model(), zelle.column()) : QStringList();
    const QFontMetrics masse(option.font);
    const int platz = feld.width() - 2 * rand;
    // Where the cell shows more than the name (a mark before it, a profile after it), that
    // stays whole as long as the name keeps a few letters; the name gives way.
    const QString name = zelle.isValid() ? zelle.data(HAENDLERNAME_ROLLE).toString() : QString();
    const qsizetype stelle = name.isEmpty() ? -1 : option.text.indexOf(name);
    if (stelle < 0) {
        option.text = vokabular::haendler_gekuerzt(option.text, masse, platz, nachbarn);
        return;
    }
    const QString vorn = option.text.left(stelle);
    const QString hinten = option.text.mid(stelle + name.size());
    const int rest = platz - masse.horizontalAdvance(vorn);
    const int fuer_name = std::max(std::min(masse.horizontalAdvance(name), masse.horizontalAdvance(QStringLiteral("nnnnnnnn"))),
                                   rest - masse.horizontalAdvance(hinten));
    const QString kurz = vokabular::haendler_gekuerzt(name, masse, std::min(fuer_name, rest), nachbarn);
    // The name fills its room to the pixel, and the eliding measures a fraction finer than the
    // whole pixels it was fitted by: what fits by those stays whole.
    const int fuer_hinten = std::max(0, rest - masse.horizontalAdvance(kurz));
    option.text = vorn + kurz +
                  (masse.horizontalAdvance(hinten) <= fuer_hinten ? hinten : masse.elidedText(hinten, Qt::ElideRight, fuer_hinten));
}

void haendlernamen_setzen(const QAbstractItemModel* modell, int spalte, const QStringList& namen) {
    if (!modell) return;
    auto& alle = gesetzte_namen();
    if (!alle.contains(modell))
        QObject::connect(modell, &QObject::destroyed, [modell] { gesetzte_namen().remove(modell); });
    alle[modell][spalte] = vokabular::haendler_nachbarn(namen);
}

const QStringList& haendlernamen(const QAbstractItemModel* modell, int spalte) {
    static const QStringList keine;
    const auto& alle = gesetzte_namen();
    const auto treffer = alle.constFind(modell);
    if (treffer == alle.cend()) return keine;
    const auto namen = treffer->constFind(spalte);
    return namen == treffer->cend() ? keine : *namen;
}

namespace {

class Dehnspalte : public QObject {
public:
    Dehnspalte(QTableView* tabelle, int spalte, int boden, QList<int> weichend, QList<Kuerzbar> kuerzbar)
        : QObject(tabelle), tabelle_(tabelle), spalte_(spalte), boden_(boden), weichend_(std::move(weichend)),
          kuerzbar_(std::move(kuerzbar)) {
        QHeaderView* kopf = tabelle->horizontalHeader();
        kopf->setStretchLastSection(false);
        tabelle->viewport()->installEventFilter(this);
        connect(kopf, &QHeaderView::sectionResized, this, [this](int abschnitt, int, int) {
            if (abschnitt != spalte_) anpassen();
        });
        connect(kopf, &QHeaderView::geometriesChanged, this, [this] { anpassen(); });
        anpassen();
    }

    bool eventFilter(QObject*, QEvent* ereignis) override {
        if (ereignis->type() == QEvent::Resize || ereignis->type() == QEvent::Show) anpassen();
        return false;
    }

private:
    void anpassen() {
        // A hidden table is fitted when it shows; a window going away hides it before its model
        // and the data behind it are gone, and must not measure its cells then.
        if (laeuft_ || !tabelle_->isVisible()) return;
        laeuft_ = true;
        QHeaderView* kopf = tabelle_->horizontalHeader();
        if (spalte_ < kopf->count()) {
            if (!weichend_.isEmpty() || !kuerzbar_.isEmpty()) _weichen(kopf);
            const int andere = kopf->length() - kopf->sectionSize(spalte_);
            const int rest = tabelle_->viewport()->width() - andere;
            if (rest >= boden_) {
                if (kopf->sectionResizeMode(spalte_) != QHeaderView::Stretch) kopf->setSectionResizeMode(spalte_, QHeaderView::Stretch);
            } else {
                if (kopf->sectionResizeMode(spalte_) != QHeaderView::Interactive)
                    kopf->setSectionResizeMode(spalte_, QHeaderView::Interactive);
                if (kopf->sectionSize(spalte_) != boden_) kopf->resizeSection(spalte_, boden_);
            }
        }
        laeuft_ = false;
    }

    // The columns that give way narrow from their titles' widths towards their cells', the first
    // before the next, where the stretched one would fall below its floor, then those that may be
    // cut from their cells' widths towards their floors; all widen back as the room returns.
    void _weichen(QHeaderView* kopf) {
        const auto* umbruch = qobject_cast<const Umbruchkopf*>(kopf);
        const auto* ansicht = static_cast<const QAbstractItemView*>(tabelle_);
        // Each column's widest width and the least it gives way to.
        struct Breiten {
            int spalte, wenigstens, hoechstens;
        };
        std::vector<Breiten> breiten;
        qsizetype titelspalten = 0;
        int andere = kopf->length() - kopf->sectionSize(spalte_);
        const auto dabei = [&](int spalte) {
            if (spalte < 0 || spalte >= kopf->count() || spalte == spalte_) return false;
            for (const Breiten& b : breiten)
                if (b.spalte == spalte) return false;
            andere -= kopf->sectionSize(spalte);
            return true;
        };
        for (const int spalte : weichend_) {
            if (!dabei(spalte)) continue;
            ++titelspalten;
            // Its cells as the view measures them for a column fitted to its contents.
            int inhalt = ansicht->sizeHintForColumn(spalte);
            // Nor below what its title (or its short title) needs to show whole words.
            if (umbruch) inhalt = std::max(inhalt, umbruch->titel_mindestbreite(spalte));
            breiten.push_back({spalte, inhalt, std::max(inhalt, kopf->sectionSizeHint(spalte))});
        }
        for (const Kuerzbar& k : kuerzbar_) {
            if (!dabei(k.spalte)) continue;
            const int titel = umbruch ? umbruch->titel_mindestbreite(k.spalte) : kopf->sectionSizeHint(k.spalte);
            int inhalt = ansicht->sizeHintForColumn(k.spalte);
            if (k.hoechstens > 0) inhalt = std::min(inhalt, k.hoechstens);
            inhalt = std::max(inhalt, titel);
            breiten.push_back({k.spalte, std::min(inhalt, std::max(k.boden, titel)), inhalt});
        }
        // The titles give way as long as the stretched column's cells are cut: that costs no word.
        // Texts are cut only to keep it at its floor.
        const auto weiter = breiten.begin() + std::min<qsizetype>(breiten.size(), titelspalten);
        const int wunsch = std::max(boden_, ansicht->sizeHintForColumn(spalte_));
        int fehlt = andere - tabelle_->viewport()->width();
        for (const Breiten& b : breiten) fehlt += b.hoechstens;
        int weg_titel = 0;
        int titel_fehlt = fehlt + wunsch;
        for (auto b = breiten.begin(); b != weiter; ++b) {
            const int weniger = std::clamp(titel_fehlt, 0, b->hoechstens - b->wenigstens);
            titel_fehlt -= weniger;
            weg_titel += weniger;
            _breite_setzen(kopf, b->spalte, b->hoechstens - weniger);
        }
        // Cut texts only where what the titles gave does not keep the floor.
        int text_fehlt = fehlt - weg_titel + boden_;
        for (auto b = weiter; b != breiten.end(); ++b) {
            const int weniger = std::clamp(text_fehlt, 0, b->hoechstens - b->wenigstens);
            text_fehlt -= weniger;
            _breite_setzen(kopf, b->spalte, b->hoechstens - weniger);
        }
    }

    static void _breite_setzen(QHeaderView* kopf, int spalte, int breite) {
        if (kopf->sectionResizeMode(spalte) != QHeaderView::Interactive) kopf->setSectionResizeMode(spalte, QHeaderView::Interactive);
        if (kopf->sectionSize(spalte) != breite) kopf->resizeSection(spalte, breite);
    }

    QTableView* tabelle_;
    int spalte_;
    int boden_;
    QList<int> weichend_;
    QList<Kuerzbar> kuerzbar_;
    bool laeuft_ = false;
};

}  // namespace

void dehnspalte_mit_boden(QTableView* tabelle, int spalte, int boden, const QList<int>& weichend,
                          const QList<Kuerzbar>& kuerzbar) {
    if (!tabelle) return;
    tabelle->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    new Dehnspalte(tabelle, spalte, boden, weichend, kuerzbar);
}

Umbruchkopf::Umbruchkopf(QWidget* tabelle) : QHeaderView(Qt::Horizontal, tabelle) {}

Umbruchkopf* umbruchkopf_einsetzen(QTableView* tabelle) {
    auto* kopf = new Umbruchkopf(tabelle);
    tabelle->setHorizontalHeader(kopf);
    tabelle->ensurePolished();
    kopf->ensurePolished();
    return kopf;
}

QString Umbruchkopf::zweizeilig(const QString& text, const QFontMetrics& masse) {
    QString bester = text;
    int kuerzeste = masse.horizontalAdvance(text);
    for (qsizetype i = text.indexOf(u' '); i > 0; i = text.indexOf(u' ', i + 1)) {
        const QString vorn = text.left(i);
        const QString hinten = text.mid(i + 1);
        const int laenger = std::max(masse.horizontalAdvance(vorn), masse.horizontalAdvance(hinten));
        if (laenger < kuerzeste) {
            kuerzeste = laenger;
            bester = vorn + u'\n' + hinten;
        }
    }
    return bester;
}

void Umbruchkopf::initStyleOptionForIndex(QStyleOptionHeader* option, int nummer) const {
    QHeaderView::initStyleOptionForIndex(option, nummer);
    const QString kurz = model() ? model()->headerData(nummer, orientation(), KURZTITEL_ROLLE).toString() : QString();
    if (!kurz.isEmpty() && sectionSize(nummer) < sectionSizeFromContents(nummer).width()) option->text = kurz;
    option->text = zweizeilig(option->text, option->fontMetrics);
}

QSize Umbruchkopf::sectionSizeFromContents(int nummer) const { return _titelgroesse(nummer, nullptr); }

int Umbruchkopf::titel_mindestbreite(int nummer) const {
    const QString kurz = model() ? model()->headerData(nummer, orientation(), KURZTITEL_ROLLE).toString() : QString();
    return _titelgroesse(nummer, kurz.isEmpty() ? nullptr : &kurz).width();
}

// The size of column `nummer`'s title, or of `text` in its place.
QSize Umbruchkopf::_titelgroesse(int nummer, const QString* text) const {
    ensurePolished();
    QStyleOptionHeader option;
    initStyleOption(&option);
    QHeaderView::initStyleOptionForIndex(&option, nummer);
    option.text = zweizeilig(text ? *text : option.text, option.fontMetrics);
    option.rect = QRect();
    QSize groesse = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    if (isSortIndicatorShown()) {
        const int rand = style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
        groesse.rwidth() += style()->pixelMetric(QStyle::PM_HeaderMarkSize, &option, this) + rand;
    }
    return groesse;
}

int textbreite(const QFontMetrics& masse, int zeichen) {
    static const QString probe = QStringLiteral("Gouda jung in Scheiben 1 kg, Pfeffer schwarz gemahlen 500 g, "
                                                "Rapsöl raffiniert 10 l Kanister");
    QString text = probe;
    while (text.size() < zeichen) text += u' ' + probe;
    return masse.horizontalAdvance(text.left(std::max(0, zeichen)) + QChar(0x2026));
}

int zellrand(const QTableView* tabelle) {
    QStyleOptionViewItem option;
    option.initFrom(tabelle);
    option.widget = tabelle;
    option.font = tabelle->font();
    option.rect = QRect(0, 0, 1000, 40);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("x");
    const QStyle* stil = tabelle->style();
    // The padding as the text's place from the cell's left edge, the same on either side.
    const QRect text = stil->subElementRect(QStyle::SE_ItemViewItemText, &option, tabelle);
    // The text is drawn inside its rectangle by a margin on either side, and a pixel more for
    // the rounding of the elided text's width.
    const int rand = stil->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tabelle) + 1;
    return 2 * (text.left() - option.rect.left()) + 2 * rand + 2;
}

int haendlerspalte_mindestbreite(const QFontMetrics& masse) {
    // Twelve letters of a domain's width (the font's average letter is narrower than those)
    // and the cell's padding and text margins.
    return masse.horizontalAdvance(QStringLiteral("nnnnnnnnnnnn")) + 24;
}

QString wortweise_gekuerzt(const QString& text, const QFontMetrics& masse, int breite) {
    if (masse.horizontalAdvance(text) <= breite) return text;
    const QString auslassung(QChar(0x2026));
    // The first word (the amount) stays, cut as usual where even it does not fit.
    for (qsizetype ende = text.lastIndexOf(u' '); ende > 0; ende = text.lastIndexOf(u' ', ende - 1)) {
        QString vorn = text.left(ende);
        while (vorn.endsWith(u' ') || vorn.endsWith(QChar(0x00b7))) vorn.chop(1);
        if (vorn.isEmpty()) break;
        // The amount alone keeps a blank before the mark's "…", so it does not read as cut.
        const QString gekuerzt = vorn.contains(u' ') ? vorn + auslassung : vorn + u' ' + auslassung;
        if (masse.horizontalAdvance(gekuerzt) <= breite) return gekuerzt;
        if (!vorn.contains(u' ')) break;
    }
    return masse.elidedText(text, Qt::ElideRight, breite);
}

int haendlerspalte_breite(const QFontMetrics& masse, int noetig) {
    return std::min(noetig, haendlerspalte_mindestbreite(masse) * 3 / 2);
}

void hoehe_mit_leiste(QTableView* tabelle) {
    QScrollBar* leiste = tabelle->horizontalScrollBar();
    tabelle->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (tabelle->minimumHeight() != tabelle->maximumHeight()) return;
    const int grund = tabelle->maximumHeight();
    const auto anpassen = [tabelle, leiste, grund](int, int maximum) {
        const int hoehe = grund + (maximum > 0 ? leiste->sizeHint().height() : 0);
        if (tabelle->maximumHeight() != hoehe) tabelle->setFixedHeight(hoehe);
    };
    QObject::connect(leiste, &QScrollBar::rangeChanged, tabelle, anpassen);
}

void HaendlerDelegate::paint(QPainter* maler, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    haendlerzelle_malen(maler, opt);
}

}  // namespace tabellen

namespace tabellen {

void HakenDelegate::_box_zeichnen(QPainter* maler, const QRect& rechteck, const QVariant& stand) const {
    const int n = _stand_int(stand);
    const QPoint mitte = rechteck.center();
    const QRectF box(mitte.x() - 8.0, mitte.y() - 8.0, 16, 16);
    const Boxart art = n == 0 ? Boxart::leer : n == 1 ? Boxart::strich : Boxart::haken;
    box_malen(maler, box, art, _farben);
}

void HakenDelegate::paint(QPainter* maler, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    ZoomTabelle* tabelle = tabelle_von(this);
    if (tabelle) opt = tabelle->aktive_zeile_option(opt, index);
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text = QString();

    QStyle* stil = opt.widget ? opt.widget->style() : QApplication::style();
    stil->drawControl(QStyle::CE_ItemViewItem, &opt, maler, opt.widget);

    if (index.flags() & Qt::ItemIsUserCheckable) _box_zeichnen(maler, option.rect, index.data(Qt::CheckStateRole));
    if (tabelle && index == tabelle->currentIndex()) tabelle->aktuelle_zelle_umrahmen(maler, option.rect);
}

bool HakenDelegate::editorEvent(QEvent* ereignis, QAbstractItemModel* modell, const QStyleOptionViewItem& /*option*/,
                                const QModelIndex& index) {
    if (!(index.flags() & Qt::ItemIsUserCheckable)) return false;
    // The base class is never asked, so no key and no other mouse event toggles a cell; where
    // in the cell the click lands does not matter.
    if (ereignis->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(ereignis)->button() == Qt::LeftButton) {
        const int n = _stand_int(index.data(Qt::CheckStateRole));
        const Qt::CheckState neu = n == 2 ? Qt::Unchecked : Qt::Checked;
        // Written through the model, so the table reports the change with itemChanged.
        if (modell) modell->setData(index, static_cast<int>(neu), Qt::CheckStateRole);
        return true;
    }
    return ereignis->type() == QEvent::MouseButtonDblClick;
}

void ZoomZellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const ZoomTabelle* tabelle = tabelle_von(this);
    if (!tabelle) return;
    QFont schrift(option->font);
    const double punkte = tabelle->font().pointSizeF();
    if (punkte > 0) schrift.setPointSizeF(punkte);
    option->font = schrift;
}

void ZoomZellDelegate::paint(QPainter* maler, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    ZoomTabelle* tabelle = tabelle_von(this);
    if (!tabelle) {
        QStyledItemDelegate::paint(maler, option, index);
        return;
    }
    QStyleOptionViewItem opt = tabelle->aktive_zeile_option(option, index);
    if (tabelle->haendlerspalten().contains(index.column())) {
        initStyleOption(&opt, index);
        haendlerzelle_malen(maler, opt);
    } else if (const QString text = index.data(Qt::DisplayRole).toString(); text.contains(QChar(0x00b7))) {
        // A price with its mark ("20,75 · Staffel ab 10") loses whole words of the mark.
        initStyleOption(&opt, index);
        const QStyle* stil = opt.widget ? opt.widget->style() : QApplication::style();
        const QRect feld = stil->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        const int rand = stil->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 3;
        opt.text = wortweise_gekuerzt(opt.text, QFontMetrics(opt.font), feld.width() - 2 * rand);
        stil->drawControl(QStyle::CE_ItemViewItem, &opt, maler, opt.widget);
    } else {
        QStyledItemDelegate::paint(maler, opt, index);
    }
    if (index == tabelle->currentIndex()) tabelle->aktuelle_zelle_umrahmen(maler, option.rect);
}

}  // namespace tabellen
