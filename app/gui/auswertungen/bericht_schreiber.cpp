// The report writer's frame: the page, the painter and the canvas, the report data read once
// per report, the drawing primitives and the rendering of a chart into a picture.

#include "auswertungen/bericht_schreiber.h"

#include "auswertungen/animation.h"
#include "auswertungen/auswertungen_fenster.h"
#include "auswertungen/diagramm.h"
#include "auswertungen/zahltexte.h"
#include "basis/anzeige.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QVariantAnimation>

#include <algorithm>

using sprache::t;

namespace auswertungen {

namespace {

// The canvas every slide is laid out on.
constexpr double BREITE = 1600.0;
// 1600 x 900 has the same 16:9 ratio as the page set up in `oeffnen`, so both axes are scaled
// alike and circles stay round. Changing one of the two sizes means changing the page as well.
constexpr double HOEHE = 900.0;

double ms_seit(const QElapsedTimer& uhr) { return static_cast<double>(uhr.nsecsElapsed()) / 1e6; }

}  // namespace

// The constructor looks colours up by these key names, so a renamed key has to be renamed there
// too.
const theme::Palette Berichtschreiber::_PDF = {
    {QStringLiteral("text"), QStringLiteral("#1c2430")},   {QStringLiteral("leise"), QStringLiteral("#5b6b82")},
    {QStringLiteral("linie"), QStringLiteral("#d7dee8")},  {QStringLiteral("kopf"), QStringLiteral("#eef3fb")},
    {QStringLiteral("akzent"), QStringLiteral("#2f6fdb")}, {QStringLiteral("gut"), QStringLiteral("#1a7f4b")},
    {QStringLiteral("fehler"), QStringLiteral("#c0392b")}, {QStringLiteral("warn"), QStringLiteral("#b7791f")},
};

// The writer is a temporary that lives until the end of this statement; painter, charts and file
// object are gone before the caller gets the result.
bool AuswertungenFenster::_pdf_schreiben(const QString& pfad, Berichtzeiten* zeiten) {
    return Berichtschreiber(*this, pfad).schreiben(zeiten);
}

// Only colours are set here and no file is touched. Background, card fill and table header band
// have fixed values; the other seven colours come from `_PDF`.
Berichtschreiber::Berichtschreiber(AuswertungenFenster& fenster, QString pfad) : f_(fenster), pfad_(std::move(pfad)) {
    const auto aus = [](const char* rolle) { return QColor::fromString(_PDF.at(QString::fromLatin1(rolle))); };
    bg = QColor::fromString(u"#f4f7fb");
    surface = QColor::fromString(u"#ffffff");
    surface_muted = QColor::fromString(u"#edf3fb");
    text = aus("text");
    muted = aus("leise");
    border = aus("linie");
    primary = aus("akzent");
    danger = aus("fehler");
    warning = aus("warn");
    success = aus("gut");
}

// Defined here because the header only forward-declares QSaveFile and QPdfWriter, and a unique_ptr
// needs the complete type to delete its object.
Berichtschreiber::~Berichtschreiber() = default;

// The order of the slides is also an order of data: `folie_markt` builds the rows that
// `folien_top` reads. When opening fails, `zeiten` stays as it was passed in.
bool Berichtschreiber::schreiben(Berichtzeiten* zeiten) {
    QElapsedTimer uhr;
    uhr.start();
    if (!oeffnen()) return false;
    folie_uebersicht();
    folie_erfassung();
    folie_markt();
    if (zeiten) zeiten->erste_folien_ms = ms_seit(uhr);
    folien_top(zeiten);
    // Restarted so that the closing time covers `beenden` alone and not the top-cases slides,
    // which are timed one by one.
    uhr.restart();
    const bool ok = beenden();
    if (zeiten) zeiten->abschluss_ms = ms_seit(uhr);
    return ok;
}

// Builds from the outside in: the file, the PDF writer on it, the page geometry, then the painter.
// Resolution, page size and margins come before `begin`, because the first page is opened with
// them and the scale below is computed from the resulting width and height.
bool Berichtschreiber::oeffnen() {
    ziel_ = std::make_unique<QSaveFile>(pfad_);
    if (!ziel_->open(QIODevice::WriteOnly)) return false;
    writer_ = std::make_unique<QPdfWriter>(ziel_.get());
    writer_->setResolution(120);
    // At 120 dpi, 338.667 x 190.5 mm are 1600 x 900 pixels. ExactMatch keeps Qt from replacing the
    // size with a standard one that lies close to it.
    writer_->setPageSize(QPageSize(QSizeF(338.667, 190.5), QPageSize::Millimeter, QStringLiteral("Kelvaro 16:9"),
                                   QPageSize::ExactMatch));
    // Without margins the painter's area is the whole page, so the background of a slide reaches
    // the paper's edge.
    writer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer_->setTitle(t("Kelvaro Preis-Monitoring"));
    writer_->setCreator(QStringLiteral("Kelvaro"));
    if (!p_.begin(writer_.get())) return false;
    p_.setRenderHints(QPainter::Antialiasing);
    p_.scale(writer_->width() / BREITE, writer_->height() / HOEHE);
    // Zero tells `neue_folie` that the page opened by `begin` is still unused.
    seite = 0;
    // A freshly begun painter has its default font, so a remembered one would make `text_zeichnen`
    // skip a `setFont` that is needed.
    gesetzte_schrift_.reset();

    // The dashboard's data as they stand now; one series read serves both charts.
    zahlen = berichtkennzahlen(f_._health, static_cast<qint64>(f_.db.alle_domains().size()));
    indexreihen = f_._preisindex_reihen();
    return true;
}

bool Berichtschreiber::beenden() {
    // Has to come first: ending the painter makes the PDF writer finish the document, and only
    // then do the size check and the commit see all of it.
    p_.end();
    // An empty report replaces nothing.
    if (!ziel_ || ziel_->size() <= 0 || !ziel_->commit()) return false;
    // Looks at the path itself after the commit, so the result speaks for the file that now stands
    // there and not for the temporary one.
    const QFileInfo datei(pfad_);
    return datei.isFile() && datei.size() > 0;
}

// There is no default branch, so compilers can warn when a new role is not handled; a value
// without a case gets the text colour.
QColor Berichtschreiber::farbe(Berichtfarbe rolle) const {
    switch (rolle) {
    case Berichtfarbe::leise: return muted;
    case Berichtfarbe::akzent: return primary;
    case Berichtfarbe::gut: return success;
    case Berichtfarbe::warn: return warning;
    case Berichtfarbe::fehler: return danger;
    case Berichtfarbe::text: break;
    }
    return text;
}

QFont Berichtschreiber::font(int groesse, bool fett) {
    QFont schrift;
    schrift.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans")});
    schrift.setPointSize(groesse);
    schrift.setWeight(fett ? QFont::DemiBold : QFont::Normal);
    return schrift;
}

// Binding the font to the writer makes point sizes count at the page's 120 dpi, where 12 points
// are 20 pixels. The writer must therefore exist before the first call. The returned reference
// stays valid as the cache grows, because a std::map does not move its entries.
const QFont& Berichtschreiber::seitenschrift(int groesse, bool fett) {
    auto schrift = schriften_.find({groesse, fett});
    if (schrift == schriften_.end())
        schrift = schriften_.emplace(std::pair{groesse, fett}, QFont(font(groesse, fett), writer_.get())).first;
    return schrift->second;
}

void Berichtschreiber::text_zeichnen(const QRectF& rect, const QString& inhalt, const Textart& art) {
    // An empty optional differs from every pair, so the first text always sets its font. This
    // holds only while fonts reach the painter through this method; a direct `p_.setFont`
    // elsewhere would leave the memory out of step.
    if (gesetzte_schrift_ != std::pair{art.groesse, art.fett}) {
        p_.setFont(seitenschrift(art.groesse, art.fett));
        gesetzte_schrift_ = {art.groesse, art.fett};
    }
    p_.setPen(art.farbe.value_or(text));
    // `drawText` takes alignment and text flags together in one int, hence the cast before word
    // wrap is added.
    int flags = static_cast<int>(art.ausrichtung);
    if (art.umbrechen) flags |= Qt::TextWordWrap;
    p_.drawText(rect, flags, inhalt);
}

// Leaves its pen and brush set on the painter, so whatever is drawn next has to choose its own.
void Berichtschreiber::karte(const QRectF& rect, std::optional<QColor> fuellung, std::optional<QColor> rand,
                             double radius) {
    p_.setPen(QPen(rand.value_or(border), 1));
    p_.setBrush(fuellung.value_or(surface));
    p_.drawRoundedRect(rect, radius, radius);
}

void Berichtschreiber::neue_folie(const QString& titel, const QString& untertitel) {
    // The painter already stands on page one when the first slide opens; a `newPage` there would
    // put a blank page in front of the report.
    if (seite != 0) writer_->newPage();
    ++seite;
    // The background covers the whole canvas and so has to be painted before everything else on
    // the slide, the top band included.
    p_.fillRect(QRectF(0, 0, BREITE, HOEHE), bg);
    p_.fillRect(QRectF(0, 0, BREITE, 8), primary);
    text_zeichnen(QRectF(50, 28, 1040, 48), titel, {.groesse = 25, .fett = true});
    if (!untertitel.isEmpty()) text_zeichnen(QRectF(52, 74, 1080, 28), untertitel, {.groesse = 11, .farbe = muted});
    const Qt::Alignment rechts = Qt::AlignRight | Qt::AlignVCenter;
    text_zeichnen(QRectF(1120, 35, 430, 28), t("Stand: {d}", {{u"d", _zeitstempel()}}),
                  {.groesse = 10, .farbe = muted, .ausrichtung = rechts});
    text_zeichnen(QRectF(50, 862, 300, 20), QStringLiteral("KELVARO"), {.groesse = 8, .farbe = muted, .fett = true});
    text_zeichnen(QRectF(1450, 862, 100, 20), basis::ganz_anzeige(seite),
                  {.groesse = 9, .farbe = muted, .ausrichtung = rechts});
}

// Text keeps 16 units of padding on both sides, which is the `w - 32` used throughout: a tile 238
// wide leaves 206 units for the value.
void Berichtschreiber::kpi(const QRectF& rect, const QString& name, const QString& wert, const QString& zusatz,
                           std::optional<QColor> farbe_) {
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    karte(rect);
    text_zeichnen(QRectF(x + 16, y + 12, w - 32, 20), basis::gross(name), {.groesse = 8, .farbe = muted, .fett = true});
    // A long value ("vor 30 Tagen") steps down from 22 points until it fits; below 12 it is
    // shortened, so it never runs past the box.
    int groesse = 22;
    while (groesse > 12 && masse(groesse, true).horizontalAdvance(wert) > w - 32) --groesse;
    // The loop ends either at a size that fits or at 12 points, so the value can be too wide here
    // only at 12.
    const QString gezeigt = masse(groesse, true).horizontalAdvance(wert) > w - 32
                                ? masse(groesse, true).elidedText(wert, Qt::ElideRight, w - 32)
                                : wert;
    text_zeichnen(QRectF(x + 16, y + 36, w - 32, 45), gezeigt,
                  {.groesse = groesse, .farbe = farbe_.value_or(text), .fett = true});
    if (zusatz.isEmpty()) return;
    // A caption wider than the tile takes a second line above the bottom edge, never cut.
    if (masse(8).horizontalAdvance(zusatz) > w - 32)
        text_zeichnen(QRectF(x + 16, y + h - 42, w - 32, 34), zusatz,
                      {.groesse = 8, .farbe = muted, .ausrichtung = Qt::AlignLeft | Qt::AlignBottom, .umbrechen = true});
    else
        text_zeichnen(QRectF(x + 16, y + h - 30, w - 32, 18), zusatz, {.groesse = 8, .farbe = muted});
}

// The title's box ends 40 units below the card's top; the slides start charts and tables at 52 so
// that they clear it.
void Berichtschreiber::abschnitt(const QRectF& rect, const QString& titel) {
    karte(rect);
    text_zeichnen(QRectF(rect.x() + 20, rect.y() + 12, rect.width() - 40, 28), titel, {.groesse = 13, .fett = true});
}

// Fractions of a unit are cut off for the picture's size, and `drawImage` then stretches it over
// the exact rectangle. The lower limit of 20 keeps a tiny or empty rectangle from asking for an
// image without pixels.
void Berichtschreiber::bild(Diagramm& widget, const QRectF& rect) {
    const int w = std::max(20, static_cast<int>(rect.width()));
    const int h = std::max(20, static_cast<int>(rect.height()));
    p_.drawImage(rect, _chart_bild(widget, w, h));
}

QImage Berichtschreiber::_chart_bild(Diagramm& widget, int w, int h) {
    // Stopped before the progress is set, because a reveal still running could overwrite the full
    // value.
    if (QVariantAnimation* animation = anim_ref(&widget)) animation->stop();
    widget._p = 1.0;
    widget.resize(w, h);
    QImage bild(w, h, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the render call below passes only DrawChildren, which
    // leaves out the window background. This fill is what shows wherever the chart paints nothing.
    bild.fill(QColor::fromString(u"#ffffff"));
    QPainter maler(&bild);
    widget.render(&maler, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
    // The painter has to let go of the image before it is returned.
    maler.end();
    return bild;
}

// Measured against the writer and with the same cached font that draws the text, so widths found
// here match those on the page.
const QFontMetricsF& Berichtschreiber::masse(int groesse, bool fett) {
    auto it = masse_.find({groesse, fett});
    if (it == masse_.end())
        it = masse_.emplace(std::pair{groesse, fett}, QFontMetricsF(seitenschrift(groesse, fett), writer_.get())).first;
    return it->second;
}

QString Berichtschreiber::elide(const QString& inhalt, double breite, int groesse) {
    // Cutting to whole units rounds the limit down, so 376.2 becomes 376 and the text does not
    // outgrow its column; it also lets nearly equal widths share one cache.
    const int weite = std::max(10, static_cast<int>(breite));
    QHash<QString, QString>& bekannt = elidiert_[{groesse, weite}];
    if (const auto it = bekannt.constFind(inhalt); it != bekannt.cend()) return *it;
    const QString text = masse(groesse).elidedText(inhalt, Qt::ElideRight, weite);
    // Names and prices rarely repeat: the memory stays bounded.
    if (bekannt.size() >= 2048) bekannt.clear();
    // Clearing empties just the table for this size and width, which then starts again with this
    // entry; none of them holds more than 2048 texts.
    bekannt.insert(inhalt, text);
    return text;
}

// Header and rows walk the same fractions from the left edge, which keeps cells under their
// headings. `rechts_ab` and `status_spalte` count columns from zero, and leaving them out gives a
// table that is left-aligned and without a coloured column.
void Berichtschreiber::tabelle(const QRectF& rect, const QStringList& spalten, const QList<QStringList>& zeilen,
                               const std::vector<double>& breiten, std::optional<int> rechts_ab,
                               std::optional<int> status_spalte) {
    const double x = rect.x(), y = rect.y(), w = rect.width();
    const double zeile_h = zeilenhoehe(rect.height(), zeilen.size());
    const auto ausrichtung = [&](qsizetype i) -> Qt::Alignment {
        return (rechts_ab && i >= *rechts_ab ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    };

    p_.fillRect(QRectF(x, y, w, TABELLENKOPF), surface_muted);
    double cx = x;
    // Stops at the shorter of the two lists, so a heading without a fraction is not drawn and
    // nothing is read past the end.
    for (qsizetype i = 0; i < std::min<qsizetype>(spalten.size(), static_cast<qsizetype>(breiten.size())); ++i) {
        // A fraction of 0.27 in a table 1460 wide gives 394.2 units, of which 376.2 remain for
        // text after 9 units of padding on each side.
        const double cw = w * breiten[static_cast<size_t>(i)];
        text_zeichnen(QRectF(cx + 9, y, cw - 18, TABELLENKOPF), spalten[i],
                      {.groesse = 8, .farbe = muted, .fett = true, .ausrichtung = ausrichtung(i)});
        cx += cw;
    }

    const QColor tonung = QColor::fromString(u"#fafbfd");
    for (qsizetype r = 0; r < zeilen.size(); ++r) {
        const double ry = y + TABELLENKOPF + static_cast<double>(r) * zeile_h;
        // The tint goes down before the row's rule and cells, which would otherwise be covered by
        // it. Counting from zero, the second, fourth and every further even row is tinted.
        if (r % 2 == 1) p_.fillRect(QRectF(x, ry, w, zeile_h), tonung);
        p_.setPen(QPen(border, 1));
        p_.drawLine(QPoint(static_cast<int>(x), static_cast<int>(ry + zeile_h)),
                    QPoint(static_cast<int>(x + w), static_cast<int>(ry + zeile_h)));
        const QStringList& zeile = zeilen[r];
        // Back to the left edge for each row, since the header and the row before have moved `cx`
        // to the right.
        cx = x;
        for (qsizetype i = 0; i < std::min<qsizetype>(zeile.size(), static_cast<qsizetype>(breiten.size())); ++i) {
            const double cw = w * breiten[static_cast<size_t>(i)];
            const bool status = status_spalte && i == *status_spalte;
            // The colour is chosen from the full status word, not from the shortened text, so a
            // narrow column does not change it.
            text_zeichnen(QRectF(cx + 9, ry, cw - 18, zeile_h), elide(zeile[i], cw - 18, 9),
                          {.groesse = 9,
                           .farbe = status ? farbe(statusfarbe(zeile[i])) : text,
                           .fett = status,
                           .ausrichtung = ausrichtung(i)});
            cx += cw;
        }
    }
}

}  // namespace auswertungen
