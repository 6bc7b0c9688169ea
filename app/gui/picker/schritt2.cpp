// Step 2, the status panel and the wiring that ends construction.
#include "picker/artikeldialog.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "layouthilfe/layouthilfe.h"
#include "picker/beschriftung.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"
#include "theme/statuszeile.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include <algorithm>

namespace picker {

using sprache::t;

namespace {

// The form column: scrolls up and down, never sideways. It asks the splitter for the width
// its content needs beside the vertical scroll bar, so no control of the form is cut.
class Formrolle : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize minimumSizeHint() const override {
        QSize groesse = QScrollArea::minimumSizeHint();
        if (const QWidget* inhalt = widget()) groesse.setWidth(std::max(groesse.width(), breite_fuer(inhalt->minimumSizeHint())));
        return groesse;
    }
    QSize sizeHint() const override {
        QSize groesse = QScrollArea::sizeHint();
        if (const QWidget* inhalt = widget()) groesse.setWidth(std::max(minimumSizeHint().width(), breite_fuer(inhalt->sizeHint())));
        return groesse;
    }

protected:
    bool eventFilter(QObject* gegenstand, QEvent* ereignis) override {
        // The content's needs changed (a row shown or hidden): the splitter must ask again.
        if (gegenstand == widget() && ereignis->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(gegenstand, ereignis);
    }

private:
    int breite_fuer(const QSize& inhalt) const {
        const QScrollBar* leiste = verticalScrollBar();
        const int leistenbreite = leiste ? leiste->sizeHint().width() : 0;
        return inhalt.width() + 2 * frameWidth() + leistenbreite;
    }
};

// Keeps the product page out of the Tab key's way: an empty page shows no focus, and the page
// is worked with the mouse (marking, logins). A click still gives it the keyboard. The view's
// inner widgets are made later, so each is set as it is polished.
class SeiteOhneTabstopp : public QObject {
public:
    explicit SeiteOhneTabstopp(QWidget* ansicht) : QObject(ansicht) {
        ansicht->setFocusPolicy(Qt::ClickFocus);
        for (QWidget* innen : ansicht->findChildren<QWidget*>()) innen->setFocusPolicy(Qt::ClickFocus);
        ansicht->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* gegenstand, QEvent* ereignis) override {
        if (ereignis->type() == QEvent::ChildPolished || ereignis->type() == QEvent::ChildAdded)
            if (auto* innen = qobject_cast<QWidget*>(static_cast<QChildEvent*>(ereignis)->child()))
                if (innen->focusPolicy() & Qt::TabFocus) innen->setFocusPolicy(Qt::ClickFocus);
        return QObject::eventFilter(gegenstand, ereignis);
    }
};

// Tab from the first field down the form, the header row's buttons last; the first field takes
// the focus.
void tabfolge_setzen(ArtikelDialog& d) {
    // The header row's page and view buttons were made first but come last: Tab starts at the
    // first field and goes through the form and the buttons at the bottom before them.
    QWidget* davor = d.btn_ok;
    for (QWidget* knopf : std::initializer_list<QWidget*>{d.btn_browser_zurueck, d.btn_browser_vor, d.btn_browser_neu,
                                                          d.btn_profil_umbenennen, d.btn_browser_artikel, d.btn_vollseite,
                                                          d.btn_tour}) {
        if (!knopf || !davor) continue;
        QWidget::setTabOrder(davor, knopf);
        davor = knopf;
    }
    // What the user types first lands in the first field that takes it: the own number, or
    // the address where the dialog edits a source only and the number stays locked.
    QLineEdit* erstes = d.nur_quelle ? d.feld_url : d.feld_nummer;
    if (erstes) erstes->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void ArtikelDialog::_schritt2_aufbauen() {
    // --- Step 2 group box
    kasten2 = new QGroupBox(t("Schritt 2  –  Felder auf der Seite markieren"), this);
    auto* s2 = new QVBoxLayout(kasten2);
    s2->setSpacing(6);

    const QStringList& spalten = FELD_SPALTEN();
    tabelle = new QTableWidget(0, static_cast<int>(spalten.size()), kasten2);
    tabelle->setHorizontalHeaderLabels(spalten);
    tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the buttons below; the arrow keys move between its cells.
    tabelle->setTabKeyNavigation(false);
    tabelle->verticalHeader()->setVisible(false);
    tabelle->verticalHeader()->setDefaultSectionSize(26);
    tabelle->setMinimumHeight(110);
    tabelle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QHeaderView* kopf = tabelle->horizontalHeader();
    kopf->setMinimumSectionSize(80);
    const QHeaderView::ResizeMode modi[] = {QHeaderView::Stretch, QHeaderView::ResizeToContents,
                                            QHeaderView::ResizeToContents, QHeaderView::Stretch};
    for (int spalte = 0; spalte < tabelle->columnCount() && spalte < 4; ++spalte)
        kopf->setSectionResizeMode(spalte, modi[spalte]);
    // A name longer than its column wraps onto a taller row, whatever width the column gets.
    tabelle->setWordWrap(true);
    connect(kopf, &QHeaderView::sectionResized, this, [this](int spalte, int, int) {
        if (spalte == 0) _namenzeilen_anpassen();
    });
    s2->addWidget(tabelle);

    btn_markieren = new QPushButton(t("Stelle auf der Seite festlegen"), kasten2);
    btn_markieren->setProperty("rolle", QStringLiteral("haupt"));
    btn_hinzu = new QPushButton(t("Felder hinzufügen …"), kasten2);
    btn_hinzu->setToolTip(t("Mehrere Felder auf einmal auswählen: Bezeichnung, Staffelpreis, Staffelmenge, Artikelnummer und weitere"));
    btn_umbenennen = new QPushButton(t("Umbenennen"), kasten2);
    btn_entfernen = new QPushButton(t("Feld entfernen"), kasten2);
    btn_auto = new QPushButton(t("Felder erkennen und testen"), kasten2);
    btn_auto->setToolTip(t("Prüft zuerst alle vorhandenen Feldstellen mit demselben Verfahren") + u'\n' +
                         t("wie der bisherige Knopf „Alle Felder testen“. Fehlende oder") + u'\n' +
                         t("defekte Felder werden anschließend automatisch gesucht;") + u'\n' +
                         t("verzögert geladene Preise und Staffeln werden mehrfach geprüft."));
    btn_vorlage = new QPushButton(t("Als Händler-Vorlage speichern"), kasten2);
    btn_vorlage->setToolTip(t("Merkt sich diesen Feldaufbau für alle Artikel desselben Händlers.") + u'\n' +
                            t("Neue Artikel dieses Händlers übernehmen ihn dann automatisch."));

    feld_warte = new QSpinBox(kasten2);
    theme::zahlfelder_einrichten({feld_warte});
    feld_warte->setRange(0, 60000);
    feld_warte->setSingleStep(500);
    feld_warte->setSuffix(QStringLiteral(" ms"));
    int warte = 0;
    if (_artikel && _artikel->hat(u"warte_ms")) {
        const std::optional<qint64> gespeichert = db::als_ganz((*_artikel)[u"warte_ms"]);
        if (gespeichert) warte = static_cast<int>(std::clamp<qint64>(*gespeichert, 0, 600000));
    }
    // A longer wait stored by an import stays as it is when the dialog is saved untouched.
    if (warte > 60000) feld_warte->setMaximum(warte);
    feld_warte->setValue(warte);
    feld_warte->setToolTip(t("Nur nötig, wenn dieser Händler besonders langsam nachlädt.") + u'\n' +
                           t("0 = Standardwert aus den Einstellungen verwenden."));

    // The wait's label and its field wrap to the next row together, never apart.
    auto* warten = new QWidget(kasten2);
    warten->setObjectName(QStringLiteral("wartezeit"));
    auto* warten_zeile = new QHBoxLayout(warten);
    warten_zeile->setContentsMargins(0, 0, 0, 0);
    warten_zeile->setSpacing(6);
    QLabel* warten_text = beschriftung(t("Zusätzliche Wartezeit"), QStringLiteral("hinweis"));
    warten_text->setWordWrap(false);
    warten_zeile->addWidget(warten_text);
    warten_zeile->addWidget(feld_warte);
    Flussbereich* knoepfe = theme::knopfzeile({btn_markieren, btn_hinzu, btn_umbenennen, btn_entfernen, btn_auto, btn_vorlage,
                                               warten});
    s2->addWidget(knoepfe);

    statusfeld = new QFrame(kasten2);
    statusfeld->setProperty("rolle", QStringLiteral("statusfeld"));
    auto* status_schicht = new QVBoxLayout(statusfeld);
    status_schicht->setContentsMargins(10, 6, 10, 6);
    status_schicht->setSpacing(2);
    status_titel = new QLabel(statusfeld);
    status_titel->setTextFormat(Qt::PlainText);
    status_titel->setWordWrap(true);
    status_detail = new QLabel(statusfeld);
    status_detail->setTextFormat(Qt::PlainText);
    status_detail->setProperty("rolle", QStringLiteral("hinweis"));
    status_detail->setWordWrap(true);
    status_schicht->addWidget(status_titel);
    status_schicht->addWidget(status_detail);
    s2->addWidget(statusfeld);

    // --- Browser pane
    ansicht = new QWebEngineView(this);
    _neue_seite(_gewaehltes_profil());
    ansicht->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ansicht->setMinimumHeight(180);
    new SeiteOhneTabstopp(ansicht);
    // The page takes the keys while it has the focus: Escape there closes the dialog as
    // "Abbrechen" does, as it does in the form.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), ansicht);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { reject(); });
    connect(ansicht, &QWebEngineView::loadStarted, this,
            basis::geschuetzt_ohne_argumente("ArtikelDialog._navigation_gestartet", [this] { _navigation_gestartet(); }));
    connect(ansicht, &QWebEngineView::loadFinished, this,
            basis::geschuetzt_als("ArtikelDialog._geladen", [this](bool erfolg) { _geladen(erfolg); }));

    // --- Left pane, splitter, bottom row
    auto* links = new QWidget;
    auto* links_schicht = new QVBoxLayout(links);
    links_schicht->setContentsMargins(0, 0, 0, 0);
    links_schicht->setSpacing(8);
    if (kasten1) links_schicht->addWidget(kasten1);
    links_schicht->addWidget(kasten2);

    _oben_rolle = new Formrolle(this);
    // The form scrolls to the control that takes the focus; the area itself is no stop of Tab,
    // where nothing would show that it has the keyboard.
    _oben_rolle->setFocusPolicy(Qt::NoFocus);
    _oben_rolle->setWidgetResizable(true);
    _oben_rolle->setFrameShape(QFrame::NoFrame);
    _oben_rolle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _oben_rolle->setWidget(links);

    teiler = new QSplitter(Qt::Horizontal, this);
    teiler->addWidget(_oben_rolle);
    teiler->addWidget(ansicht);
    teiler->setStretchFactor(0, 0);
    teiler->setStretchFactor(1, 1);
    teiler->setCollapsible(0, true);
    teiler->setCollapsible(1, false);
    // The position outlives the dialog; all article dialogs share it.
    layouthilfe::teiler_merken(teiler, db, QStringLiteral("picker_teiler"), QList<int>{580, 700});

    auto* wurzel = qobject_cast<QVBoxLayout*>(layout());
    if (!wurzel) {
        // Step 1 made no root layout yet: the dialog still needs one.
        delete layout();
        wurzel = new QVBoxLayout(this);
    }
    wurzel->addWidget(teiler, 1);

    auto* unten = new QHBoxLayout;
    unten->addWidget(beschriftung(t("*  Pflichtangabe"), QStringLiteral("hinweis")));
    unten->addStretch(1);
    btn_abbruch = new QPushButton(t("Abbrechen"), this);
    btn_ok = new QPushButton(t("Speichern"), this);
    btn_ok->setProperty("rolle", QStringLiteral("haupt"));
    btn_ok->setDefault(true);
    unten->addWidget(btn_abbruch);
    unten->addWidget(btn_ok);
    wurzel->addLayout(unten);
    layouthilfe::griff_freihalten(this, unten);

    // --- Wiring. Widgets of step 1 that are not there are skipped.
    auto knopf = [this](QAbstractButton* quelle, const char* ort, std::function<void()> ziel) {
        if (quelle) connect(quelle, &QAbstractButton::clicked, this, basis::geschuetzt_ohne_argumente(ort, std::move(ziel)));
    };
    knopf(btn_laden, "ArtikelDialog.seite_laden", [this] { seite_laden(); });
    knopf(btn_websuche, "ArtikelDialog.websuche_oeffnen", [this] { websuche_oeffnen(); });
    knopf(btn_adresse_uebernehmen, "ArtikelDialog.adresse_uebernehmen", [this] { adresse_uebernehmen(); });
    if (feld_url)
        connect(feld_url, &QLineEdit::returnPressed, this,
                basis::geschuetzt_ohne_argumente("ArtikelDialog.seite_laden", [this] { seite_laden(); }));
    if (feld_profil)
        connect(feld_profil, &QComboBox::currentIndexChanged, this,
                basis::geschuetzt_ohne_argumente("ArtikelDialog._profil_gewechselt", [this] { _profil_gewechselt(); }));
    knopf(btn_profil_neu, "ArtikelDialog._profil_anlegen", [this] { _profil_anlegen(); });
    knopf(btn_profile_pruefen, "ArtikelDialog._profile_pruefen", [this] { _profile_pruefen(); });
    knopf(btn_marktberichte, "ArtikelDialog._marktberichte_anzeigen", [this] { _marktberichte_anzeigen(); });
    knopf(btn_profil_umbenennen, "ArtikelDialog._profil_umbenennen", [this] { _profil_umbenennen(); });
    knopf(btn_profil_umbenennen_klein, "ArtikelDialog._profil_umbenennen", [this] { _profil_umbenennen(); });
    knopf(btn_browser_artikel, "ArtikelDialog._zur_produktseite_zurueck", [this] { _zur_produktseite_zurueck(); });
    // The view's own history moves; the view is asked anew, it outlives none of these.
    knopf(btn_browser_zurueck, "ArtikelDialog.zurueck", [this] {
        if (_seite_da()) ansicht->back();
    });
    knopf(btn_browser_vor, "ArtikelDialog.vor", [this] {
        if (_seite_da()) ansicht->forward();
    });
    knopf(btn_browser_neu, "ArtikelDialog.neu_laden", [this] {
        if (_seite_da()) ansicht->reload();
    });
    connect(ansicht, &QWebEngineView::urlChanged, this,
            basis::geschuetzt_ohne_argumente("ArtikelDialog._browser_navigation_aktualisieren",
                                             [this] { _browser_navigation_aktualisieren(); }));
    knopf(btn_markieren, "ArtikelDialog.markieren_starten", [this] { markieren_starten(); });
    knopf(btn_hinzu, "ArtikelDialog.feld_menue", [this] { feld_menue(); });
    knopf(btn_umbenennen, "ArtikelDialog.feld_umbenennen", [this] { feld_umbenennen(); });
    knopf(btn_entfernen, "ArtikelDialog.feld_entfernen", [this] { feld_entfernen(); });
    knopf(btn_auto, "ArtikelDialog.auto_suchen", [this] { auto_suchen(); });
    knopf(btn_vorlage, "ArtikelDialog.als_vorlage_speichern", [this] { als_vorlage_speichern(); });
    knopf(btn_ok, "ArtikelDialog.pruefen_und_schliessen", [this] { pruefen_und_schliessen(); });
    knopf(btn_abbruch, "ArtikelDialog.reject", [this] { reject(); });
    connect(tabelle, &QTableWidget::itemChanged, this,
            basis::geschuetzt_als("ArtikelDialog._tabelle_geaendert",
                                  [this](QTableWidgetItem* eintrag) { _tabelle_geaendert(eintrag); }));
    // The double click has already selected its row: picking starts for that row.
    connect(tabelle, &QTableWidget::itemDoubleClicked, this,
            basis::geschuetzt_ohne_argumente("ArtikelDialog.markieren_starten", [this] { markieren_starten(); }));

    _takt = new QTimer(this);
    _takt->setInterval(150);
    connect(_takt, &QTimer::timeout, this,
            basis::geschuetzt_ohne_argumente("ArtikelDialog._auswahl_pruefen", [this] { _auswahl_pruefen(); }));

    tabfolge_setzen(*this);

    // --- Opening. `_browser_an` first: the message ends with the short info, which reads it.
    _browser_an = false;
    tabelle_fuellen();
    _seite_bereit(false);
    _melden(t("Adresse eintragen und auf „Seite laden“ drücken."));
    if (_artikel && _artikel->hat(u"url") && !db::als_text((*_artikel)[u"url"]).isEmpty())
        basis::einmal(200, this, [this] { seite_laden(); });
}

namespace {
// How long the bubble beside a control stays.
constexpr int HINWEIS_MS = 6000;
}  // namespace

bool ArtikelDialog::_formular_sichtbar() const {
    if (!teiler || !_oben_rolle || _oben_rolle->isHidden()) return false;
    // Folded away by the splitter handle.
    return !(teiler->isVisible() && !teiler->sizes().isEmpty() && teiler->sizes().first() == 0);
}

QString ArtikelDialog::_seitenort() const {
    if (!_formular_sichtbar()) return t("im Fenster");
    return teiler->orientation() == Qt::Horizontal ? t("rechts im Fenster") : t("unten im Fenster");
}

QString ArtikelDialog::_formularort() const {
    if (!teiler || teiler->orientation() == Qt::Horizontal) return t("links");
    return t("oben");
}

void ArtikelDialog::_melden_bei(QWidget* bei, const QString& titel, bool bleibend) {
    _melden(titel, QStringLiteral("warnung"));
    if (!bei || !bei->isVisible() || !isVisible()) return;
    if (!_hinweisblase) {
        _hinweisblase = new QLabel(this);
        _hinweisblase->setObjectName(QStringLiteral("hinweisblase"));
        _hinweisblase->setTextFormat(Qt::PlainText);
        _hinweisblase->setWordWrap(true);
        _hinweisblase->setAttribute(Qt::WA_TransparentForMouseEvents);
        const auto farbe = [this](const char* rolle) {
            const auto da = farben.find(QString::fromLatin1(rolle));
            return da == farben.end() ? QString() : da->second;
        };
        _hinweisblase->setStyleSheet(QStringLiteral("QLabel#hinweisblase { background-color: %1; color: %2; "
                                                    "border: 1px solid %2; border-left: 4px solid %2; "
                                                    "border-radius: 4px; padding: 6px 9px; font-weight: 600; }")
                                         .arg(farbe("flaeche"), farbe("warnung")));
        // Typing the address or scrolling the form makes the bubble stale.
        if (feld_url)
            connect(feld_url, &QLineEdit::textEdited, _hinweisblase, [blase = _hinweisblase] { blase->hide(); });
        if (_oben_rolle && _oben_rolle->verticalScrollBar())
            connect(_oben_rolle->verticalScrollBar(), &QScrollBar::valueChanged, _hinweisblase,
                    [blase = _hinweisblase] { blase->hide(); });
    }
    QLabel* blase = _hinweisblase;
    blase->setText(titel);
    // Polished first: the style sheet's padding and font decide the height for the width.
    blase->ensurePolished();
    const int breite = std::max(120, std::min(380, width() - 24));
    blase->setMinimumSize(0, 0);
    blase->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const int hoehe = blase->heightForWidth(breite);
    blase->setFixedSize(breite, hoehe > 0 ? hoehe : blase->sizeHint().height());
    // Below the control, right edges lined up (left edges where that would leave the dialog);
    // above it when there is no room below.
    const QPoint oben_links = bei->mapTo(this, QPoint(0, 0));
    int x = oben_links.x() + bei->width() - breite;
    if (x < 8) x = oben_links.x();
    int y = oben_links.y() + bei->height() + 4;
    if (y + blase->height() > height() - 8) y = oben_links.y() - blase->height() - 4;
    x = std::clamp(x, 8, std::max(8, width() - breite - 8));
    y = std::clamp(y, 8, std::max(8, height() - blase->height() - 8));
    blase->move(x, y);
    blase->raise();
    blase->show();
    const quint64 stand = ++_hinweis_stand;
    if (bleibend) return;
    basis::einmal(HINWEIS_MS, blase, [this, stand] {
        if (stand == _hinweis_stand && _hinweisblase) _hinweisblase->hide();
    });
}

void ArtikelDialog::_melden(const QString& titel, const QString& art) {
    theme::status_melden(statusfeld, status_titel, farben, titel, art);
    const Feldstand stand = _feldstand();
    QStringList detail;
    if (!stand.offen.isEmpty()) detail << t("Noch nicht festgelegt: ") + stand.offen.join(QStringLiteral(", "));
    if (!stand.nicht_gelesen.isEmpty())
        detail << t("Zuletzt nicht gelesen: ") + stand.nicht_gelesen.join(QStringLiteral(", "));
    if (status_detail)
        status_detail->setText(detail.isEmpty() ? t("Alle Felder sind markiert.") : detail.join(QLatin1Char('\n')));
    _kurzinfo_aktualisieren();
}

}  // namespace picker
