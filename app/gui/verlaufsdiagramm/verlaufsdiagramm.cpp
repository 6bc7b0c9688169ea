#include "verlaufsdiagramm/verlaufsdiagramm.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

using sprache::t;

namespace {

// Line colours and patterns go by the series' position in label order; together they repeat
// only after 40 series.
constexpr std::array<const char*, 8> LINIENFARBEN = {"#5b67e0", "#d99a3c", "#2ba06f", "#d1584f",
                                                     "#9b6fd0", "#2f9fb8", "#c4763a", "#7c8798"};
constexpr std::array<Qt::PenStyle, 5> LINIENMUSTER = {Qt::SolidLine, Qt::DashLine, Qt::DashDotLine, Qt::DotLine,
                                                      Qt::DashDotDotLine};

// Rings of a promotion price and of a tier price.
constexpr char AKTIONSFARBE[] = "#e08600";
constexpr char STAFFELFARBE[] = "#1976d2";

// Margins of the plot inside the widget.
constexpr double RAND_LINKS = 62.0;
constexpr double RAND_RECHTS = 14.0;
constexpr double RAND_OBEN = 20.0;
constexpr double RAND_UNTEN = 40.0;
// Longer series are drawn as a line only.
constexpr qsizetype MAX_MARKIERT = 60;

// A reading's time as wall-clock milliseconds: the distance of two readings is the one their
// clocks show, and no time-zone lookup is needed per point (the lookup made the paint of a long
// history slow).
qint64 wanduhr_ms(const QDateTime& zeit) {
    return zeit.date().toJulianDay() * 86'400'000LL + zeit.time().msecsSinceStartOfDay();
}

QPen stift(const QColor& farbe, double breite = 1.0, Qt::PenStyle stil = Qt::SolidLine) {
    QPen p(farbe);
    p.setWidthF(breite);
    p.setStyle(stil);
    return p;
}

}  // namespace

Verlaufsdiagramm::Verlaufsdiagramm(QWidget* parent, const theme::Palette* farben_) : QWidget(parent) {
    setMinimumHeight(160);
    if (farben_ && !farben_->empty()) farben = *farben_;
    setMouseTracking(true);
    setToolTip(QString());
}

Verlaufsdiagramm::~Verlaufsdiagramm() = default;

void Verlaufsdiagramm::farben_setzen(const theme::Palette& neue_farben) {
    farben = neue_farben;
    update();
}

void Verlaufsdiagramm::setzen(const Reihen& neue_daten, std::optional<double> neuer_eigener_preis,
                              const QString& neuer_titel) {
    _punkte.clear();
    _hover_kennung.reset();
    QToolTip::hideText();
    Reihen behalten;
    for (const auto& [label, punkte] : neue_daten)
        if (!punkte.isEmpty()) behalten.insert(label, punkte);
    daten = behalten;
    eigener_preis = neuer_eigener_preis;
    titel = neuer_titel;
    update();
}

QString Verlaufsdiagramm::leertext() {
    return t("Noch kein Verlauf vorhanden.\nNach der zweiten Abfrage entsteht hier eine Kurve.");
}

QColor Verlaufsdiagramm::farbe(const char* rolle, const char* ersatz) const {
    const auto stelle = farben.find(QString::fromLatin1(rolle));
    if (stelle != farben.end()) {
        const QColor gelesen = QColor::fromString(stelle->second);
        if (gelesen.isValid()) return gelesen;
    }
    return QColor::fromString(QString::fromLatin1(ersatz));
}

void Verlaufsdiagramm::paintEvent(QPaintEvent* /*ereignis*/) {
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    _punkte.clear();
    const QColor leise = farbe("schrift_leise", "#5B6B8C");
    maler.fillRect(rect(), farbe("flaeche", "#FFFFFF"));
    // Only series with points are kept by setzen; a caller that filled `daten` directly may
    // have left empty ones, and they draw nothing.
    bool hat_punkte = false;
    for (const auto& eintrag : daten) hat_punkte = hat_punkte || !eintrag.second.isEmpty();
    if (!hat_punkte) {
        maler.setPen(leise);
        maler.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, leertext());
        return;
    }

    // Ranges over every point, the own price included; never empty.
    double p_min = std::numeric_limits<double>::infinity();
    double p_max = -std::numeric_limits<double>::infinity();
    QDateTime t_min, t_max;
    qint64 ms_min = 0, ms_max = 0;
    for (const auto& [label, punkte] : daten)
        for (const Messpunkt& p : punkte) {
            p_min = std::min(p_min, p.preis);
            p_max = std::max(p_max, p.preis);
            const qint64 ms = wanduhr_ms(p.zeit);
            if (!t_min.isValid() || ms < ms_min) {
                t_min = p.zeit;
                ms_min = ms;
            }
            if (!t_max.isValid() || ms > ms_max) {
                t_max = p.zeit;
                ms_max = ms;
            }
        }
    if (eigener_preis) {
        p_min = std::min(p_min, *eigener_preis);
        p_max = std::max(p_max, *eigener_preis);
    }
    if (std::fabs(p_max - p_min) < 0.01) {
        p_min -= 0.5;
        p_max += 0.5;
    }
    const double spanne = p_max - p_min;
    p_min -= 0.12 * spanne;
    p_max += 0.12 * spanne;
    double zeitspanne = static_cast<double>(ms_max - ms_min) / 1000.0;
    if (zeitspanne == 0.0) zeitspanne = 1.0;

    const QRectF plot(RAND_LINKS, RAND_OBEN, std::max(10.0, width() - RAND_LINKS - RAND_RECHTS),
                      std::max(10.0, height() - RAND_OBEN - RAND_UNTEN));
    const double links = plot.left();
    const double rechts = plot.left() + plot.width();
    const double unten = plot.top() + plot.height();
    const auto zu_x = [&](const QDateTime& zeit) {
        return links + (static_cast<double>(wanduhr_ms(zeit) - ms_min) / 1000.0 / zeitspanne) * plot.width();
    };
    const auto zu_y = [&](double preis) { return unten - ((preis - p_min) / (p_max - p_min)) * plot.height(); };

    QFont schrift = font();
    schrift.setPointSizeF(schrift.pointSizeF() > 0 ? std::max(7.5, schrift.pointSizeF() - 1.5) : 7.5);
    maler.setFont(schrift);

    const QColor gitter = farbe("rand", "#E1E6F0");
    for (int i = 0; i <= 4; ++i) {
        const double wert = p_min + (p_max - p_min) * i / 4.0;
        const double y = zu_y(wert);
        maler.setPen(stift(gitter, 1.0, Qt::DotLine));
        maler.drawLine(QPointF(links, y), QPointF(rechts, y));
        maler.setPen(stift(leise));
        maler.drawText(QRectF(0, y - 8, 54, 16), Qt::AlignRight | Qt::AlignVCenter, preise::betrag_anzeige(wert));
    }

    maler.setPen(stift(leise));
    maler.drawText(QRectF(links, unten + 4, 90, 14), Qt::AlignLeft, basis::datum_anzeige(t_min.date()));
    maler.drawText(QRectF(rechts - 90, unten + 4, 90, 14), Qt::AlignRight, basis::datum_anzeige(t_max.date()));

    if (eigener_preis) {
        const double y = zu_y(*eigener_preis);
        maler.setPen(stift(leise, 1.4, Qt::DashLine));
        maler.drawLine(QPointF(links, y), QPointF(rechts, y));
        maler.drawText(QRectF(links + 4, y - 15, 130, 14), Qt::AlignLeft,
                       t("eigener VK ") + preise::betrag_anzeige(*eigener_preis));
    }

    // Series in code-point order of their labels, so colours do not depend on the store's order.
    std::vector<const Reihen::Eintrag*> reihenfolge;
    for (const auto& eintrag : daten) reihenfolge.push_back(&eintrag);
    std::stable_sort(reihenfolge.begin(), reihenfolge.end(), [](const auto* a, const auto* b) {
        return basis::codepunkt_vergleich(a->first, b->first) < 0;
    });

    const QColor schriftfarbe = farbe("schrift", "#12183F");
    double lx = links;
    const double ly = unten + 20;
    // The legend has one row: a series that finds no room there is not drawn, and the legend
    // ends with how many are left out ("+2 weitere"). Names are cut as every retailer's name,
    // to about fourteen characters, so that several sources find room.
    const QFontMetrics masse = maler.fontMetrics();
    const auto weitere_text = [](std::size_t anzahl) {
        return t("+{anzahl} weitere", {{u"anzahl", basis::ganz_anzeige(static_cast<long long>(anzahl))}});
    };
    QStringList namen;
    for (const auto* eintrag : reihenfolge) namen << eintrag->first;
    const QStringList nachbarn = vokabular::haendler_nachbarn(namen);
    std::vector<QString> legende;
    {
        // As many names as fit with at least a few letters each (and the count of the rest
        // after them); what room is left then widens them in order, up to about fourteen
        // characters each. A wider count text ("+4 weitere") thus costs letters, not a name.
        const std::size_t anzahl = reihenfolge.size();
        std::vector<int> mindestens(anzahl), hoechstens(anzahl);
        for (std::size_t i = 0; i < anzahl; ++i) {
            const int ganz = masse.horizontalAdvance(reihenfolge[i]->first);
            mindestens[i] = std::min(ganz, masse.averageCharWidth() * 8);
            hoechstens[i] = std::min(ganz, masse.averageCharWidth() * 14);
        }
        const double breite = rechts - links;
        const auto rest_fuer = [&](std::size_t gezeigt) {
            return gezeigt < anzahl ? masse.horizontalAdvance(weitere_text(anzahl - gezeigt)) + 10.0 : 0.0;
        };
        std::size_t gezeigt = 0;
        double belegt = 0;
        for (std::size_t k = 0; k < anzahl; ++k) {
            if (belegt + mindestens[k] + 26 + 10 + rest_fuer(k + 1) > breite + 10) break;
            belegt += mindestens[k] + 26 + 10;
            gezeigt = k + 1;
        }
        // The room left is shared out evenly: one width up to which every shown name may grow.
        const double frei = breite + 10 - belegt - rest_fuer(gezeigt);
        const auto zuwachs = [&](int grenze) {
            double summe = 0;
            for (std::size_t i = 0; i < gezeigt; ++i)
                summe += std::max(0, std::min(hoechstens[i], grenze) - mindestens[i]);
            return summe;
        };
        int grenze = 0;
        for (int schritt = masse.averageCharWidth() * 16; schritt > 0; schritt /= 2)
            if (zuwachs(grenze + schritt) <= frei) grenze += schritt;
        for (std::size_t i = 0; i < gezeigt; ++i)
            legende.push_back(vokabular::haendler_gekuerzt(reihenfolge[i]->first, masse,
                                                           std::max(mindestens[i], std::min(hoechstens[i], grenze)), nachbarn));
    }
    for (std::size_t i = 0; i < legende.size(); ++i) {
        const auto& [label, punkte] = *reihenfolge[i];
        const QColor linienfarbe = QColor::fromString(QString::fromLatin1(LINIENFARBEN[i % LINIENFARBEN.size()]));
        const Qt::PenStyle muster = LINIENMUSTER[i % LINIENMUSTER.size()];

        const QString farbname = linienfarbe.name();
        const qsizetype erster = _punkte.size();
        QPainterPath pfad;
        std::optional<double> voriger;
        for (qsizetype j = 0; j < punkte.size(); ++j) {
            const Messpunkt& p = punkte[j];
            const QPointF pt(zu_x(p.zeit), zu_y(p.preis));
            _punkte.append({pt.x(), pt.y(), label, p.zeit, p.preis, voriger, farbname, p.aktion, p.staffel});
            voriger = p.preis;
            if (j == 0) pfad.moveTo(pt);
            else pfad.lineTo(pt);
        }
        maler.setBrush(Qt::NoBrush);
        maler.setPen(stift(linienfarbe, 2.2, muster));
        maler.drawPath(pfad);
        // The dot of each reading, so that a single reading shows too; a tier price gets an
        // inner ring, a promotion price a ring (outside the tier ring where there is one).
        if (punkte.size() <= MAX_MARKIERT) {
            const QColor staffelfarbe = QColor::fromString(QLatin1String(STAFFELFARBE));
            const QColor aktionsfarbe = QColor::fromString(QLatin1String(AKTIONSFARBE));
            for (qsizetype j = 0; j < punkte.size(); ++j) {
                const Messpunkt& p = punkte[j];
                const QPointF pt(_punkte[erster + j].x, _punkte[erster + j].y);
                maler.setBrush(linienfarbe);
                maler.setPen(stift(linienfarbe));
                maler.drawEllipse(pt, 2.6, 2.6);
                maler.setBrush(Qt::NoBrush);
                if (p.staffel) {
                    maler.setPen(stift(staffelfarbe, 2.0));
                    maler.drawEllipse(pt, 5.0, 5.0);
                }
                if (p.aktion) {
                    const double r = p.staffel ? 7.2 : 5.0;
                    maler.setPen(stift(aktionsfarbe, 2.0));
                    maler.drawEllipse(pt, r, r);
                }
            }
        }

        maler.setPen(stift(linienfarbe, 2.2, muster));
        maler.setBrush(Qt::NoBrush);
        maler.drawLine(QPointF(lx, ly + 5), QPointF(lx + 18, ly + 5));
        maler.setBrush(linienfarbe);
        maler.setPen(stift(linienfarbe));
        maler.drawEllipse(QPointF(lx + 9, ly + 5), 2.4, 2.4);
        maler.setBrush(Qt::NoBrush);
        const double w = masse.horizontalAdvance(legende[i]) + 26;
        maler.setPen(stift(schriftfarbe));
        maler.drawText(QRectF(lx + 24, ly - 2, w, 14), Qt::AlignLeft, legende[i]);
        lx += w + 10;
    }
    _legende = QStringList(legende.begin(), legende.end());
    if (const std::size_t weg = reihenfolge.size() - legende.size(); weg > 0) {
        maler.setPen(stift(leise));
        maler.drawText(QRectF(lx, ly - 2, rechts - lx + RAND_RECHTS, 14), Qt::AlignLeft, weitere_text(weg));
        _legende << weitere_text(weg);
    }
}

const Verlaufsdiagramm::Mauspunkt* Verlaufsdiagramm::_punkt_bei(const QPointF& stelle, double umkreis) const {
    double bester_abstand = umkreis * umkreis;
    const Mauspunkt* bester = nullptr;
    for (const Mauspunkt& p : _punkte) {
        const double dx = p.x - stelle.x();
        const double dy = p.y - stelle.y();
        const double abstand = dx * dx + dy * dy;
        if (abstand <= bester_abstand) {
            bester_abstand = abstand;
            bester = &p;
        }
    }
    return bester;
}

QString Verlaufsdiagramm::tooltip_text(const Mauspunkt& punkt) const {
    QStringList zeilen;
    // The label names the source (user and import text): escaped inside the rich text.
    zeilen << QStringLiteral("<b>") + punkt.shop.toHtmlEscaped() + QStringLiteral("</b>");
    zeilen << basis::datum_anzeige(punkt.zeit.date()) + QStringLiteral("  ") + punkt.zeit.toString(QStringLiteral("HH:mm"));
    QStringList marken;
    if (punkt.staffel) marken << t("Staffelpreis");
    if (punkt.aktion) marken << t("Aktion");
    QString preiszeile = QStringLiteral("<b>") + preise::betrag_anzeige(punkt.preis) + QStringLiteral("</b>");
    if (!marken.isEmpty()) preiszeile += QStringLiteral("  · ") + marken.join(QStringLiteral(" · "));
    zeilen << preiszeile;
    if (punkt.voriger) {
        const double vorher = *punkt.voriger;
        const double diff = punkt.preis - vorher;
        if (std::fabs(diff) > 0.0001) {
            const QString pfeil = diff > 0 ? QStringLiteral("▲") : QStringLiteral("▼");
            const QString betrag = preise::betrag_anzeige(std::fabs(diff));
            // A previous price of 0 has no percentage of change.
            if (vorher != 0.0)
                zeilen << t("{pfeil} {betrag} ({prozent}) gegenüber {vorher}",
                            {{u"pfeil", pfeil},
                             {u"betrag", betrag},
                             {u"prozent", basis::prozent_mit_vorzeichen(diff / vorher * 100.0, 1)},
                             {u"vorher", preise::betrag_anzeige(vorher)}});
            else
                zeilen << t("{pfeil} {betrag} gegenüber {vorher}",
                            {{u"pfeil", pfeil}, {u"betrag", betrag}, {u"vorher", preise::betrag_anzeige(vorher)}});
        } else {
            zeilen << t("unverändert");
        }
    }
    if (eigener_preis) {
        const double dv = punkt.preis - *eigener_preis;
        if (std::fabs(dv) < 0.0001)
            zeilen << t("entspricht dem eigenen VK");
        else if (dv < 0)
            zeilen << t("{betrag} günstiger als eigener VK", {{u"betrag", preise::betrag_anzeige(std::fabs(dv))}});
        else
            zeilen << t("{betrag} teurer als eigener VK", {{u"betrag", preise::betrag_anzeige(std::fabs(dv))}});
    }
    return zeilen.join(QStringLiteral("<br>"));
}

void Verlaufsdiagramm::mouseMoveEvent(QMouseEvent* ereignis) {
    const Mauspunkt* punkt = _punkt_bei(ereignis->position());
    if (!punkt) {
        if (_hover_kennung) {
            QToolTip::hideText();
            _hover_kennung.reset();
        }
        setCursor(Qt::ArrowCursor);
        QWidget::mouseMoveEvent(ereignis);
        return;
    }
    setCursor(Qt::PointingHandCursor);
    const Kennung kennung{punkt->shop, punkt->zeit, punkt->preis};
    // Small moves over the point that shows its tip neither rebuild nor move it.
    if (_hover_kennung == kennung && QToolTip::isVisible()) {
        QWidget::mouseMoveEvent(ereignis);
        return;
    }
    _hover_kennung = kennung;
    QToolTip::showText(ereignis->globalPosition().toPoint(), tooltip_text(*punkt), this);
    QWidget::mouseMoveEvent(ereignis);
}

void Verlaufsdiagramm::leaveEvent(QEvent* ereignis) {
    QToolTip::hideText();
    _hover_kennung.reset();
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(ereignis);
}
