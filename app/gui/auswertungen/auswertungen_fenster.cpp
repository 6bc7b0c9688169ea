// The window's frame: construction, the fixed widget tree, the column count for the width,
// the delayed re-check after resizing and the emptying of the grid.
#include "auswertungen/auswertungen_fenster.h"

#include "auswertungen/filter.h"
#include "auswertungen/raster.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "fenster/rollrahmen.h"
#include "sprache/sprache.h"
#include "theme/fluss.h"

#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QCoreApplication>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using sprache::t;

namespace auswertungen {

AuswertungenFenster::AuswertungenFenster(db::Datenbank& datenbank, std::optional<bool> dunkel_, QWidget* hauptfenster,
                                         Oeffnen oeffnen, Einstellungen einstellungen, Berichtversand versand)
    : QDialog(nullptr), db(datenbank) {
    setObjectName(QStringLiteral("auswertungen_fenster"));
    _resize_timer = std::make_unique<basis::Takt>(
        this, [this](quint64) { basis::geschuetzt("Auswertungen: Spalten", [this] { _evtl_spalten_neu(); }); });
    _hauptfenster = hauptfenster;
    dunkel = dunkel_.value_or(theme::ist_dunkel());
    _oeffnen = std::move(oeffnen);
    _einstellungen = std::move(einstellungen);
    _versand = std::move(versand);
    farben = &theme::palette(dunkel);

    setWindowTitle(t("Preis-Monitoring"));
    resize(1240, 800);
    setSizeGripEnabled(true);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);

    _preset = db.einstellung(QStringLiteral("dash_preset3"), QStringLiteral("ueberblick"));
    bool bekannt = false;
    for (const auto& [schluessel, preset] : _presets()) bekannt = bekannt || schluessel == _preset;
    if (!bekannt) _preset = QStringLiteral("ueberblick");
    _filter = filter_aus_text(db.einstellung(QStringLiteral("dash_filter3"), QString()));

    // The gathering's parts come from its worker threads; a result of an earlier gathering is
    // dropped by its number.
    connect(this, &AuswertungenFenster::_teil_gesammelt, this,
            basis::geschuetzt_als("Auswertungen: Daten",
                                  [this](quint64 ladung, const std::shared_ptr<const Sammelteil>& teil) {
                                      _teil_uebernehmen(ladung, *teil);
                                  }),
            Qt::QueuedConnection);
    connect(this, &AuswertungenFenster::_sammeln_fehlgeschlagen, this,
            basis::geschuetzt_als("Auswertungen: Datenfehler",
                                  [this](quint64 ladung, const QString& meldung) { _ladefehler(ladung, meldung); }),
            Qt::QueuedConnection);

    _bauen();
    _neu_aufbauen();
}

AuswertungenFenster::~AuswertungenFenster() {
    // Before any member goes: no worker may report to a window being torn down.
    _laden_abbrechen();
    _abgebrochen.clear();
}

void AuswertungenFenster::neu_laden() { _neu_aufbauen(); }

void AuswertungenFenster::done(int ergebnis) {
    // What the cancelled gathering posted before its end is dropped as well.
    _laden_abbrechen();
    ++_ladung;
    QDialog::done(ergebnis);
}

void AuswertungenFenster::showEvent(QShowEvent* ereignis) {
    QDialog::showEvent(ereignis);
    // Shown again after a close cancelled the gathering: the tiles would wait for nothing.
    if (!laedt() && _ladefehler_text.isEmpty() && (_teile_da & _teile_erwartet) != _teile_erwartet)
        basis::geschuetzt("Auswertungen: Anzeigen", [this] { _neu_aufbauen(); });
}

void AuswertungenFenster::_bauen() {
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(14, 12, 14, 12);
    spalte->setSpacing(10);

    titel = new QLabel(t("Preis-Monitoring"), this);
    titel->setObjectName(QStringLiteral("titel"));
    titel->setProperty("rolle", "gross");
    titel->setStyleSheet(QStringLiteral("color:") + theme::farbtext(*farben, "schrift") +
                         QStringLiteral(";font-size:19px;font-weight:800"));
    spalte->addWidget(titel);

    auto* untertitel = new QLabel(t("Preisentwicklung, Datenqualität und Marktauffälligkeiten im Überblick"), this);
    untertitel->setProperty("rolle", "hinweis");
    untertitel->setWordWrap(true);
    untertitel->setMinimumWidth(0);
    spalte->addWidget(untertitel);

    auto* aktionen = new Flussbereich(nullptr, 0, 8);
    aktionen->setObjectName(QStringLiteral("aktionen"));
    auto knopf = [&](const char* name, const QString& text) {
        auto* k = new QPushButton(text, aktionen);
        k->setObjectName(QString::fromLatin1(name));
        aktionen->addWidget(k);
        return k;
    };
    QPushButton* wahl = knopf("btn_kacheln", t("Kacheln wählen …"));
    connect(wahl, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Auswertungen: Kacheln wählen", [this] { _kacheln_waehlen(); }));
    btn_pdf = knopf("btn_pdf", t("Export (PDF)"));
    connect(btn_pdf, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Auswertungen: PDF", [this] { _als_pdf(); }));
    btn_mail = knopf("btn_mail", t("Bericht per E-Mail"));
    btn_mail->setToolTip(
        t("Erstellt den PDF-Bericht und sendet ihn an die unter Einstellungen > Automatik hinterlegten Empfänger."));
    connect(btn_mail, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Auswertungen: Mail", [this] { _per_mail(); }));
    QPushButton* alarm = knopf("btn_preisalarm", t("Preisalarm konfigurieren"));
    alarm->setEnabled(static_cast<bool>(_einstellungen));
    if (_einstellungen)
        connect(alarm, &QPushButton::clicked, this, basis::geschuetzt_ohne_argumente("Auswertungen: Preisalarm", [this] {
                    if (_einstellungen) _einstellungen(std::nullopt, this);
                }));
    spalte->addWidget(aktionen);

    auto* presetzeile = new Flussbereich(nullptr, 0, 6);
    presetzeile->setObjectName(QStringLiteral("presets"));
    _preset_knoepfe.clear();
    for (const auto& [schluessel, preset] : _presets()) {
        auto* k = new QPushButton(preset.titel, presetzeile);
        k->setObjectName(QStringLiteral("preset_") + schluessel);
        k->setCheckable(true);
        k->setCursor(Qt::PointingHandCursor);
        k->setProperty("rolle", "reiter");
        QFont fett = k->font();
        fett.setBold(true);
        const QFontMetrics masse(fett);
        k->setMinimumWidth(masse.horizontalAdvance(preset.titel) + 36);
        k->setMinimumHeight(masse.ascent() + masse.descent() + 20);
        const QString key = schluessel;
        connect(k, &QPushButton::clicked, this,
                basis::geschuetzt_als("Auswertungen: Preset", [this, key](bool) { _preset_setzen(key); }));
        presetzeile->addWidget(k);
        _preset_knoepfe.emplace_back(schluessel, k);
    }
    presetzeile->addStretch();
    spalte->addWidget(presetzeile);

    auto* leiste = new QFrame(this);
    leiste->setObjectName(QStringLiteral("filterleiste"));
    leiste->setProperty("rolle", "filterleiste");
    auto* leistenspalte = new QVBoxLayout(leiste);
    leistenspalte->setContentsMargins(12, 8, 12, 8);
    auto* zeile = new Flussbereich(leiste, 0, 10);
    leistenspalte->addWidget(zeile);
    f_zeit = _filterfeld(zeile, t("Zeitraum"));
    f_zeit->setObjectName(QStringLiteral("f_zeit"));
    f_bereich = _filterfeld(zeile, t("Kategorie"));
    f_bereich->setObjectName(QStringLiteral("f_bereich"));
    f_shop = _filterfeld(zeile, t("Händler / Quelle"));
    f_shop->setObjectName(QStringLiteral("f_shop"));
    f_profil = _filterfeld(zeile, t("Markt / Region"));
    f_profil->setObjectName(QStringLiteral("f_profil"));
    f_schwelle = _filterfeld(zeile, t("Schwelle %"));
    f_schwelle->setObjectName(QStringLiteral("f_schwelle"));
    filter_badge = new QLabel(QString(), zeile);
    filter_badge->setObjectName(QStringLiteral("filter_badge"));
    filter_badge->setTextFormat(Qt::PlainText);
    filter_badge->setAlignment(Qt::AlignCenter);
    zeile->addWidget(filter_badge);
    auto* zurueck = new QPushButton(t("Filter zurücksetzen"), zeile);
    zurueck->setObjectName(QStringLiteral("btn_filter_zuruecksetzen"));
    connect(zurueck, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Auswertungen: Filter zurücksetzen", [this] { _filter_zuruecksetzen(); }));
    zeile->addWidget(zurueck);
    spalte->addWidget(leiste);

    ladestand = new QLabel(this);
    ladestand->setObjectName(QStringLiteral("ladestand"));
    ladestand->setTextFormat(Qt::PlainText);
    ladestand->setWordWrap(true);
    ladestand->setProperty("rolle", "hinweis");
    ladestand->hide();
    spalte->addWidget(ladestand);

    _filter_fuellen();
    for (QComboBox* feld : {f_zeit, f_bereich, f_shop, f_profil, f_schwelle})
        connect(feld, &QComboBox::currentIndexChanged, this,
                basis::geschuetzt_als("Auswertungen: Filter", [this](int) { _filter_geaendert(); }));

    roll = new QScrollArea(this);
    roll->setObjectName(QStringLiteral("roll"));
    roll->setWidgetResizable(true);
    roll->setFrameShape(QFrame::NoFrame);
    inhalt = new QWidget;
    inhalt->setObjectName(QStringLiteral("inhalt"));
    raster = new QGridLayout(inhalt);
    raster->setContentsMargins(2, 2, 2, 2);
    raster->setHorizontalSpacing(12);
    raster->setVerticalSpacing(12);
    roll->setWidget(inhalt);
    spalte->addWidget(roll, 1);

    spalte->addWidget(fenster::schliessleiste(this));
}

int AuswertungenFenster::_spaltenzahl() {
    int w = 0;
    // Before the window is first shown the viewport has a placeholder size, not its width in
    // the 1240 px window: the first rebuild would start narrow and, by the hysteresis, need
    // two resizes to get back to twelve columns. Unshown counts as unreadable.
    if (roll && roll->viewport() && roll->isVisible()) w = roll->viewport()->width();
    if (w <= 0) w = width() > 0 ? width() : 1240;
    return spaltenzahl(w, _letzte_spalten);
}

void AuswertungenFenster::resizeEvent(QResizeEvent* ereignis) {
    QDialog::resizeEvent(ereignis);
    if (_resize_timer) _resize_timer->start(180);
}

void AuswertungenFenster::_evtl_spalten_neu() {
    if (_spaltenzahl() != _letzte_spalten) _anordnen();
}

void AuswertungenFenster::_leeren() {
    while (raster->count() > 0) {
        QLayoutItem* teil = raster->takeAt(0);
        if (QWidget* w = teil->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete teil;
    }
}

void AuswertungenFenster::_scroll_wiederherstellen(int position) {
    if (!roll) return;
    // The tiles just laid: their heights count before the range does.
    if (QWidget* w = roll->widget(); w && w->layout()) w->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    roll->verticalScrollBar()->setValue(position);
}

}  // namespace auswertungen
