// The bottom edge of the main window: the collapsible plausibility panel and, below it, the
// status row with the message, the run's progress bar, the list zoom and the
// plausibility toggle. The zoom controls only move the slider; the slider's value is the
// zoom, which _listenzoom_setzen applies to the table and remembers after a short pause. Also
// the note above the work area while another process works with the same data.
#include "mainwindow/hauptfenster.h"
#include "basis/anzeige.h"
#include "mainwindow/rahmen.h"

#include "artikelliste/artikelliste.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "browser/instanzen.h"
#include "basis/zahlen.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "sprache/sprache.h"
#include "tabellen/zoomtabelle.h"
#include "theme/statuszeile.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using sprache::t;

namespace {

constexpr int ZOOM_STANDARD = 100;

// How often the note about another process is asked anew, on the program's clock.
constexpr int INSTANZ_TAKT_MS = 3000;

// Shows or hides the note as the data folder's marks say now, and asks again after the pace
// for as long as the label lives.
void instanz_pruefen(QLabel* instanz) {
    const QString hinweis = browser::instanzhinweis();
    instanz->setText(hinweis);
    instanz->setVisible(!hinweis.isEmpty());
    basis::einmal(INSTANZ_TAKT_MS, instanz, [instanz] { instanz_pruefen(instanz); });
}

QString zoomtext(int prozent) {
    return basis::prozent_anzeige(prozent, 0);
}

}  // namespace

int mainwindow::_zoom_einrasten(long long prozent) {
    // Tens with an exact half to the even neighbour: 125 -> 120, 135 -> 140.
    long long zehner = prozent / 10;
    long long rest = prozent % 10;
    if (rest < 0) {
        rest += 10;
        --zehner;
    }
    if (rest > 5 || (rest == 5 && zehner % 2 != 0)) ++zehner;
    // Clamped as tens, so a huge stored value cannot overflow on the way back.
    return static_cast<int>(std::clamp(zehner, tabellen::ZoomTabelle::ZOOM_MIN / 10LL,
                                       tabellen::ZoomTabelle::ZOOM_MAX / 10LL) * 10);
}

int mainwindow::_zoom_aus_einstellung(const QString& text) {
    const QString zahl = basis::trimmen(text);
    if (const auto wert = basis::ganzzahl_lesen(zahl)) return mainwindow::_zoom_einrasten(*wert);
    // A whole number too long for the integer type still is one: it clamps by its sign.
    static const QRegularExpression ziffern(QStringLiteral("^[+-]?[0-9]+$"));
    if (ziffern.match(zahl).hasMatch())
        return zahl.startsWith(QLatin1Char('-')) ? tabellen::ZoomTabelle::ZOOM_MIN
                                                 : tabellen::ZoomTabelle::ZOOM_MAX;
    return ZOOM_STANDARD;
}

void Hauptfenster::_abschnitt_statuszeile() {
    QWidget* zentral = centralWidget();
    // First, so it precedes the status row in the tab order as it does on screen.
    pruef_rolle = new QScrollArea(zentral);
    pruef_rolle->setObjectName(QStringLiteral("pruef_rolle"));
    pruef_rolle->setMaximumHeight(230);
    pruef_rolle->setWidgetResizable(true);
    pruef_rolle->setFrameShape(QFrame::NoFrame);
    pruef_rolle->setWidget(detail_->pruefkarte());
    pruef_rolle->hide();

    // Wraps a long message at word boundaries and inside a file path after its separators.
    meldung = new theme::Meldungszeile(t("Bereit."), zentral);
    meldung->setObjectName(QStringLiteral("meldung"));
    meldung->setProperty("rolle", QStringLiteral("hinweis"));
    // Messages carry outside texts; a long one takes further lines and never widens the
    // window: the label asks for no width of its own and takes what the row leaves.
    meldung->setTextFormat(Qt::PlainText);
    meldung->setWordWrap(true);
    meldung->setMinimumWidth(0);
    QSizePolicy politik(QSizePolicy::Ignored, QSizePolicy::Preferred);
    politik.setHeightForWidth(true);
    meldung->setSizePolicy(politik);

    balken = new QProgressBar(zentral);
    balken->setObjectName(QStringLiteral("balken"));
    balken->setMinimumWidth(140);
    balken->setMaximumWidth(220);
    balken->hide();
    balken->setTextVisible(false);
    balken->setAccessibleName(t("Fortschritt der Preisabfrage"));

    // Not kept on the window; the wiring finds them by object name.
    auto* zoom_minus = new QPushButton(QStringLiteral("\u2212"), zentral);
    zoom_minus->setObjectName(QStringLiteral("zoom_minus"));
    zoom_minus->setToolTip(t("Artikelliste verkleinern"));
    zoom_minus->setProperty("rolle", QStringLiteral("zoomknopf"));
    zoom_minus->setFixedSize(20, 20);

    listenzoom = new QSlider(Qt::Horizontal, zentral);
    listenzoom->setObjectName(QStringLiteral("listenzoom"));
    listenzoom->setToolTip(t("Größe der Artikelliste. Funktioniert auch mit Strg + Mausrad."));
    listenzoom->setFixedWidth(84);
    listenzoom->setRange(tabellen::ZoomTabelle::ZOOM_MIN, tabellen::ZoomTabelle::ZOOM_MAX);
    listenzoom->setSingleStep(10);
    listenzoom->setPageStep(10);

    auto* zoom_plus = new QPushButton(QStringLiteral("+"), zentral);
    zoom_plus->setObjectName(QStringLiteral("zoom_plus"));
    zoom_plus->setToolTip(t("Artikelliste vergrößern"));
    zoom_plus->setProperty("rolle", QStringLiteral("zoomknopf"));
    zoom_plus->setFixedSize(20, 20);

    listenzoom_text = new QLabel(QStringLiteral("100 %"), zentral);
    listenzoom_text->setObjectName(QStringLiteral("listenzoom_text"));
    listenzoom_text->setProperty("rolle", QStringLiteral("hinweis"));
    // As wide as its widest value, so the slider stays under the pointer while it moves and a
    // full row takes its room from the message only.
    listenzoom_text->setText(zoomtext(tabellen::ZoomTabelle::ZOOM_MAX));
    listenzoom_text->ensurePolished();
    listenzoom_text->setMinimumWidth(std::max(34, listenzoom_text->sizeHint().width()));
    listenzoom_text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    btn_plausi = new QPushButton(t("▴ Plausibilität"), zentral);
    btn_plausi->setObjectName(QStringLiteral("btn_plausi"));
    btn_plausi->setToolTip(t("Plausibilitätsprüfung ein-/ausklappen (Auffälligkeiten über alle Artikel)."));
    btn_plausi->setFlat(true);
    btn_plausi->setCheckable(true);
    btn_plausi->setChecked(false);
    btn_plausi->setCursor(Qt::PointingHandCursor);

    auto* unten = new QHBoxLayout;
    unten->setObjectName(QStringLiteral("statuszeile"));
    unten->addWidget(meldung, 1);
    unten->addWidget(balken);
    unten->addSpacing(8);
    unten->addWidget(zoom_minus);
    unten->addWidget(listenzoom);
    unten->addWidget(zoom_plus);
    unten->addWidget(listenzoom_text);
    unten->addSpacing(12);
    unten->addWidget(btn_plausi);

    // Shown while another process works with the same data: its logins reach this one only at
    // the next start. Asked anew every few seconds; the mark costs one lock query.
    auto* instanz = new QLabel(zentral);
    instanz->setObjectName(QStringLiteral("instanzhinweis"));
    instanz->setProperty("rolle", QStringLiteral("hinweis"));
    instanz->setTextFormat(Qt::PlainText);
    instanz->setWordWrap(true);
    instanz->setMinimumWidth(0);
    // Some air between it and the tool bar above and the work area below.
    instanz->setContentsMargins(0, 4, 0, 4);
    instanz->setSizePolicy(politik);
    instanz_pruefen(instanz);

    // The note about another process goes right above the work area, where it is seen; the
    // run summary bar stays below the work area and the plausibility panel right above its
    // toggle in the status row.
    aufbau->insertWidget(aufbau->indexOf(hauptteiler), instanz);
    // Below the run summary bar, which its section has added already.
    aufbau->addWidget(pruef_rolle);
    aufbau->addLayout(unten);

    // Applied before the slider is wired, so the start neither calls _listenzoom_setzen nor
    // writes the setting back.
    const int gespeicherter_zoom =
        mainwindow::_zoom_aus_einstellung(db->einstellung(QStringLiteral("listen_zoom"), QStringLiteral("100")));
    listenzoom->setValue(gespeicherter_zoom);
    liste_->tabelle()->zoom_setzen(gespeicherter_zoom);
    listenzoom_text->setText(zoomtext(gespeicherter_zoom));

    // A burst of zoom steps writes the setting once, after the last one.
    _zoom_speichertakt = new QTimer(this);
    _zoom_speichertakt->setObjectName(QStringLiteral("zoom_speichertakt"));
    _zoom_speichertakt->setSingleShot(true);
    _zoom_speichertakt->setInterval(300);
    connect(_zoom_speichertakt, &QTimer::timeout, this, [this] {
        basis::geschuetzt("Listenzoom sichern",
                          [this] { db->einstellung_setzen(QStringLiteral("listen_zoom"), listenzoom->value()); });
    });

    connect(btn_plausi, &QPushButton::toggled, this,
            [this](bool an) { basis::geschuetzt("Plausibilität umschalten", [&] { _plausi_umschalten(an); }); });
}

// Snaps to tens (half to even) and clamps to 70..160; moves the slider when it differs, else
// applies the zoom to the table, shows it and restarts the save timer.
void Hauptfenster::_listenzoom_setzen(int prozent) {
    const int wert = mainwindow::_zoom_einrasten(prozent);
    if (!listenzoom) return;
    if (listenzoom->value() != wert) {
        // The slider's change signal brings the snapped value back here.
        listenzoom->setValue(wert);
        return;
    }
    liste_->tabelle()->zoom_setzen(wert);
    if (listenzoom_text) listenzoom_text->setText(zoomtext(wert));
    if (_zoom_speichertakt) _zoom_speichertakt->start();
}

void Hauptfenster::_plausi_umschalten(bool an) {
    if (pruef_rolle) pruef_rolle->setVisible(an);
    _plausi_knopf_setzen();
}

void Hauptfenster::_plausi_knopf_setzen() {
    if (!btn_plausi) return;
    const bool offen = btn_plausi->isChecked();
    QString text = (offen ? QStringLiteral("▾ ") : QStringLiteral("▴ ")) + t("Plausibilität");
    if (_plausi_warnungen > 0) text += QStringLiteral("  (%1)").arg(basis::ganz_anzeige(_plausi_warnungen));
    btn_plausi->setText(text);
    // Warnings behind a closed panel should still catch the eye.
    QString stil;
    if (_plausi_warnungen > 0 && !offen) {
        stil = QStringLiteral("color: %1; font-weight: 600;").arg(farben().at(QStringLiteral("warnung")));
    }
    btn_plausi->setStyleSheet(stil);
}
