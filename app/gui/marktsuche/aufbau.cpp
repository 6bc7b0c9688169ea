// The widget tree of the market comparison window, built once by the constructor.
#include "marktsuche/marktsuche_dialog.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "fenster/rollrahmen.h"
#include "haendler/markt.h"
#include "marktsuche/uebernahme.h"
#include "sprache/sprache.h"
#include "theme/fluss.h"
#include "theme/statuszeile.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <algorithm>

namespace marktsuche {

using sprache::t;

namespace {

QPushButton* knopf(const QString& text, QWidget* eltern) {
    auto* b = new QPushButton(text, eltern);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLabel* schlicht(const QString& text, QWidget* eltern) {
    auto* l = new QLabel(text, eltern);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Selects the entry whose item data is `code`, else the first one.
void waehlen(QComboBox* wahl, const QString& code) {
    const int stelle = wahl->findData(code);
    wahl->setCurrentIndex(stelle >= 0 ? stelle : 0);
}

void wahl_groessen(QComboBox* wahl) {
    wahl->setMinimumWidth(0);
    wahl->setMaximumWidth(260);
    wahl->setMinimumContentsLength(10);
    wahl->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

}  // namespace

void MarktSucheDialog::_aufbauen() {
    // Title, search row and the two panes scroll on a screen too small for them; the action
    // row, the message line and "Schließen" stay in view.
    const fenster::Rollrahmen rahmen = fenster::rollrahmen(this, QMargins(14, 12, 14, 12), 9);
    QVBoxLayout* haupt = rahmen.inhalt;
    haupt->addWidget(_beschriftung(t("Marktvergleich"), QStringLiteral("titel")));
    haupt->addWidget(_beschriftung(t("Begriff eintippen, Händler ankreuzen, „Suchen“. Das Programm durchsucht jeden "
                                     "Händler in seinem eigenen Onlineshop und listet die gefundenen Artikel mit Preis auf."),
                                   QStringLiteral("hinweis")));
    if (artikel)
        haupt->addWidget(_beschriftung(t("Übernommene Treffer werden Quellen des Artikels {artikel}.",
                                         {{u"artikel", artikel_benennung(*artikel)}}),
                                       QStringLiteral("hinweis")));

    // Search row.
    auto* suchzeile = new QHBoxLayout();
    feld = new QLineEdit(this);
    feld->setPlaceholderText(t("z. B. Energydrink 250ml"));
    feld->setClearButtonEnabled(true);
    connect(feld, &QLineEdit::returnPressed, this, basis::geschuetzt_ohne_argumente("marktsuche.suchen", [this] { suchen(); }));
    suchzeile->addWidget(feld, 1);
    btn_suchen = knopf(t("Suchen"), this);
    btn_suchen->setProperty("rolle", "haupt");
    btn_suchen->setMinimumWidth(120);
    connect(btn_suchen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("marktsuche.suchen", [this] { suchen(); }));
    suchzeile->addWidget(btn_suchen);
    btn_stopp = knopf(t("Abbrechen"), this);
    btn_stopp->setEnabled(false);
    connect(btn_stopp, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("marktsuche.abbrechen", [this] { abbrechen(); }));
    suchzeile->addWidget(btn_stopp);
    btn_tour = knopf(QStringLiteral("?"), this);
    btn_tour->setFixedWidth(30);
    btn_tour->setToolTip(
        t("Geführte Tour durch dieses Fenster – hebt die Bedienelemente Schritt für Schritt hervor."));
    connect(btn_tour, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("marktsuche._tour_starten", [this] { _tour_starten(); }));
    if (db.einstellung(QStringLiteral("hilfe_knoepfe"), QStringLiteral("1")) != QLatin1String("1")) btn_tour->hide();
    suchzeile->addWidget(btn_tour);
    haupt->addLayout(suchzeile);

    // Left pane: country, area, retailer buttons, status lines, retailer boxes.
    auto* teiler = new QSplitter(Qt::Horizontal, this);
    auto* gruppe = new QGroupBox(t("Händler"), teiler);
    auto* links = new QVBoxLayout(gruppe);
    links->setContentsMargins(10, 6, 10, 8);

    auto* landzeile = new QHBoxLayout();
    landzeile->addWidget(schlicht(t("Land:"), gruppe));
    land_wahl = new QComboBox(gruppe);
    land_wahl->addItem(t("Deutschland"), QStringLiteral("DE"));
    land_wahl->addItem(t("Österreich"), QStringLiteral("AT"));
    land_wahl->addItem(t("Schweiz"), QStringLiteral("CH"));
    const QString land = haendler::land_aktiv(db);
    waehlen(land_wahl, land);
    wahl_groessen(land_wahl);
    _land_zuletzt = land_wahl->currentData().toString();
    if (_land_zuletzt.isEmpty()) _land_zuletzt = land;
    connect(land_wahl, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_ohne_argumente("marktsuche._land_gewechselt", [this] { _land_gewechselt(); }));
    landzeile->addWidget(land_wahl, 1);
    links->addLayout(landzeile);

    auto* bereichzeile = new QHBoxLayout();
    bereichzeile->addWidget(schlicht(t("Bereich:"), gruppe));
    bereich_wahl = new QComboBox(gruppe);
    bereich_wahl->addItem(t("Lebensmittel"), QStringLiteral("food"));
    bereich_wahl->addItem(t("Non-Food (Technik, Haushalt …)"), QStringLiteral("nonfood"));
    bereich_wahl->addItem(t("Beides"), QStringLiteral("beides"));
    waehlen(bereich_wahl, haendler::bereich_aktiv(db));
    wahl_groessen(bereich_wahl);
    connect(bereich_wahl, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_ohne_argumente("marktsuche._bereich_gewechselt", [this] { _bereich_gewechselt(); }));
    bereichzeile->addWidget(bereich_wahl, 1);
    links->addLayout(bereichzeile);

    auto* knopfreihe = new Flussbereich(nullptr, 0, 6);
    auto* b_alle = knopf(t("alle"), knopfreihe);
    connect(b_alle, &QPushButton::clicked, this, basis::geschuetzt_ohne_argumente("marktsuche._alle", [this] { _alle(true); }));
    auto* b_keine = knopf(t("keine"), knopfreihe);
    connect(b_keine, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("marktsuche._alle", [this] { _alle(false); }));
    auto* b_hinzu = knopf(t("Hinzufügen …"), knopfreihe);
    b_hinzu->setObjectName(QStringLiteral("btn_hinzufuegen"));
    b_hinzu->setToolTip(
        t("Vorgeschlagene Händler dieses Landes ankreuzen – oder unten einen eigenen Link hinzufügen."));
    connect(b_hinzu, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("marktsuche._haendler_hinzufuegen", [this] { _haendler_hinzufuegen(); }));
    knopfreihe->addWidget(b_alle);
    knopfreihe->addWidget(b_keine);
    knopfreihe->addWidget(b_hinzu);
    links->addWidget(knopfreihe);

    status_liste = new QListWidget(gruppe);
    status_liste->setObjectName(QStringLiteral("status_liste"));
    status_liste->setMaximumHeight(150);
    // Each retailer's line wraps in the narrow column: read whole, never cut behind a sideways
    // bar; it takes the height the retailers' boxes below leave.
    status_liste->setWordWrap(true);
    status_liste->setTextElideMode(Qt::ElideNone);
    status_liste->setResizeMode(QListView::Adjust);
    status_liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    status_liste->setMinimumHeight(status_liste->fontMetrics().lineSpacing() * 2 + 2 * status_liste->frameWidth());
    // Shown with its first line: an empty list is only a blank box above the retailers.
    status_liste->hide();
    connect(status_liste, &QListWidget::itemClicked, this,
            basis::geschuetzt_als("marktsuche._status_geklickt", [this](QListWidgetItem* e) { _status_geklickt(e); }));
    links->addWidget(status_liste);

    auto* rolle = new QScrollArea(gruppe);
    rolle->setWidgetResizable(true);
    rolle->setFrameShape(QFrame::NoFrame);
    auto* innen = new QWidget();
    kreuzbox = new QVBoxLayout(innen);
    kreuzbox->setContentsMargins(0, 0, 6, 0);
    kreuzbox->setSpacing(2);
    rolle->setWidget(innen);
    rolle->setObjectName(QStringLiteral("haendlerrolle"));
    links->addWidget(rolle, 1);
    teiler->addWidget(gruppe);
    // The retailers stay to be ticked without scrolling the window: their boxes keep three rows
    // beside the lines of the results, and the three buttons above them one row.
    {
        QCheckBox probe(t("Händler"));
        probe.ensurePolished();
        rolle->setMinimumHeight(3 * probe.sizeHint().height() + 2 * kreuzbox->spacing());
        int reihe = 2 * knopfreihe->zeile->abstand();
        for (QPushButton* k : {b_alle, b_keine, b_hinzu}) {
            k->ensurePolished();
            reihe += k->sizeHint().width();
        }
        knopfreihe->setMinimumWidth(reihe);
    }

    // Right pane: options, hit table, browser host.
    auto* rechts_widget = new QWidget(teiler);
    auto* rechts = new QVBoxLayout(rechts_widget);
    rechts->setContentsMargins(8, 0, 0, 0);
    rechts->setSpacing(5);
    rechts->addWidget(_beschriftung(t("Gefundene Artikel")));

    auto* optionen = new Flussbereich(nullptr, 0, 8);
    opt_google = new QCheckBox(t("Rest über Suchmaschine suchen"), optionen);
    opt_google->setChecked(true);
    opt_google->setToolTip(
        t("Händler, die die normale Suche nicht liefert, werden anschließend über eine Suchmaschine gesucht (findet oft "
          "die richtige Produktseite). Kommt eine Sicherheitsabfrage, können Sie sie im Browser unten lösen und "
          "weitermachen."));
    optionen->addWidget(opt_google);
    opt_zubehoer = new QCheckBox(t("Zubehör/Fanartikel zeigen"), optionen);
    optionen->addWidget(opt_zubehoer);
    connect(opt_zubehoer, &QCheckBox::toggled, this,
            basis::geschuetzt_ohne_argumente("marktsuche._tabelle_fuellen", [this] { _tabelle_fuellen(); }));
    rechts->addWidget(optionen);

    tabelle = new QTableWidget(0, 3, rechts_widget);
    tabelle->setHorizontalHeaderLabels({t("Händler"), t("Preis (brutto)"), t("Bezeichnung")});
    tabelle->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tabelle->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    tabelle->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->setAlternatingRowColors(true);
    tabelle->verticalHeader()->setVisible(false);
    connect(tabelle, &QTableWidget::itemSelectionChanged, this,
            basis::geschuetzt_ohne_argumente("marktsuche._auswahl", [this] { _auswahl(); }));
    connect(tabelle, &QTableWidget::doubleClicked, this,
            basis::geschuetzt_ohne_argumente("marktsuche.im_browser", [this] { im_browser(); }));
    // The hits and the page beside them share the height; the user can move the line between.
    auto* treffer_teiler = new QSplitter(Qt::Vertical, rechts_widget);
    treffer_teiler->setChildrenCollapsible(false);
    // Three hits stay in view on a small screen: rows as high as the style sheet's cells
    // (the text and 8 px above and below it), measured under that sheet.
    tabelle->ensurePolished();
    tabelle->horizontalHeader()->ensurePolished();
    const int zeile = std::max(tabelle->verticalHeader()->defaultSectionSize(), tabelle->fontMetrics().height() + 2 * 8 + 2);
    tabelle->verticalHeader()->setDefaultSectionSize(zeile);
    tabelle->setMinimumHeight(tabelle->horizontalHeader()->sizeHint().height() + 3 * zeile + 2 * tabelle->frameWidth());
    treffer_teiler->addWidget(tabelle);

    auto* wirt = new QWidget(treffer_teiler);
    auto* gitter = new QGridLayout(wirt);
    gitter->setContentsMargins(0, 0, 0, 0);
    ansicht = new QWebEngineView(wirt);
    // The page gives way to the hits first; the line between them moves it back.
    ansicht->setMinimumHeight(150);
    gitter->addWidget(ansicht, 0, 0);
    ladeschirm = _ladeschirm_bauen();
    gitter->addWidget(ladeschirm, 0, 0);
    ladeschirm->hide();
    treffer_teiler->addWidget(wirt);
    treffer_teiler->setStretchFactor(0, 2);
    treffer_teiler->setStretchFactor(1, 3);
    treffer_teiler->setSizes({200, 300});
    rechts->addWidget(treffer_teiler, 1);
    teiler->addWidget(rechts_widget);

    teiler->setStretchFactor(0, 1);
    teiler->setStretchFactor(1, 3);
    teiler->setSizes({300, 860});
    haupt->addWidget(teiler, 1);

    // Bottom bar.
    auto* unten = new Flussbereich(nullptr, 0, 8);
    balken = new QProgressBar(unten);
    balken->setMaximumWidth(280);
    balken->setMinimumWidth(160);
    balken->setTextVisible(false);
    balken->hide();
    unten->addWidget(balken);
    balken_text = schlicht(QString(), unten);
    balken_text->hide();
    unten->addWidget(balken_text);
    connect(balken, &QProgressBar::valueChanged, this,
            [this](int wert) { balken_text->setText(_balken_angabe(wert, balken->maximum())); });
    btn_captcha = knopf(t("Sicherheitsabfrage gelöst – weiter"), unten);
    btn_captcha->setProperty("rolle", "haupt");
    btn_captcha->hide();
    connect(btn_captcha, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("marktsuche._captcha_weiter", [this] { _captcha_weiter(); }));
    unten->addWidget(btn_captcha);
    btn_nachladen = knopf(t("Preise jetzt holen"), unten);
    btn_nachladen->setProperty("rolle", "haupt");
    btn_nachladen->hide();
    connect(btn_nachladen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("marktsuche._nachladen_geklickt", [this] { _nachladen_geklickt(); }));
    unten->addWidget(btn_nachladen);
    unten->addStretch();
    btn_browser = knopf(t("Im Browser ansehen"), unten);
    connect(btn_browser, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("marktsuche.im_browser", [this] { im_browser(); }));
    btn_uebernehmen = knopf(t("Als Quelle übernehmen"), unten);
    btn_uebernehmen->setProperty("rolle", "haupt");
    btn_uebernehmen->setToolTip(artikel ? t("Fügt den gewählten Treffer als Quelle zum Artikel {artikel} hinzu.",
                                            {{u"artikel", artikel_benennung(*artikel)}})
                                        : t("Legt den gewählten Treffer unter einer eigenen Artikelnummer als Quelle an."));
    connect(btn_uebernehmen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("marktsuche.uebernehmen", [this] { uebernehmen(); }));
    btn_browser->setEnabled(false);
    btn_uebernehmen->setEnabled(false);
    unten->addWidget(btn_browser);
    unten->addWidget(btn_uebernehmen);
    rahmen.aussen->addWidget(unten);

    // The note in a frame of its own: the text keeps its margins inside the box, and the box
    // its height for the lines the text wraps to.
    const theme::Statusfeld statusteil = theme::statusfeld_bauen(this, QMargins(10, 6, 10, 6));
    statusfeld = statusteil.feld;
    statuszeile = statusteil.zeile;
    rahmen.aussen->addWidget(statusfeld);

    auto* kasten = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* schliessen = kasten->button(QDialogButtonBox::Close);
    schliessen->setText(t("Schließen"));
    schliessen->setAutoDefault(false);
    schliessen->setDefault(false);
    connect(kasten, &QDialogButtonBox::rejected, this, &QDialog::accept);
    rahmen.aussen->addWidget(kasten);

    _melden(t("Begriff eintragen, Händler ankreuzen und „Suchen“ drücken."));

    // Enter in the search field starts one search and presses no button.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    _mv_auswahl_wiederherstellen();
}

}  // namespace marktsuche
