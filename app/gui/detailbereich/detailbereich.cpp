// Building the detail pane: the master-data card, the tabs with the fields, sources and
// history, the plausibility card, and the column around them.
#include "detailbereich/detailbereich.h"

#include "basis/fehler.h"
#include "picker/beschriftung.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "tabellen/zoomtabelle.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"
#include "verlaufsdiagramm/verlaufsdiagramm.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using sprache::t;

namespace detailbereich {

namespace {

// The product image: every mouse press, whatever the button, goes to the pane instead of the
// label. The second press of a double click arrives here too (Qt's default double-click
// handling is a press).
class Bildmarke final : public QLabel {
public:
    Bildmarke(std::function<void()> klick, QWidget* eltern) : QLabel(eltern), klick_(std::move(klick)) {}

protected:
    void mousePressEvent(QMouseEvent* /*ereignis*/) override { klick_(); }

private:
    std::function<void()> klick_;
};

// The lines a state under a retailer's name may take: the program's own states fit in far
// fewer; a longer one ends at a word with "…", and the tool tip names it whole.
constexpr int ZUSTAND_HOECHSTENS_ZEILEN = 16;

int zeilen_fuer(const QString& text, const QFontMetrics& masse, int breite) {
    const int hoehe = masse.boundingRect(QRect(0, 0, breite, 100000), Qt::TextWordWrap, text).height();
    return std::max(1, (hoehe + masse.lineSpacing() - 1) / masse.lineSpacing());
}

// How many lines a state under a retailer's name takes at `breite` pixels of text: as many as
// its words need.
int zustandszeilen(const QString& zustand, const QFontMetrics& masse, int breite) {
    if (breite <= 0) return 1;
    return std::min(zeilen_fuer(zustand, masse, breite), ZUSTAND_HOECHSTENS_ZEILEN);
}

// The state as painted in `zeilen` lines: whole, or ended at a word with "…", never cut
// through a line.
QString zustand_in_zeilen(const QString& zustand, const QFontMetrics& masse, int breite, int zeilen) {
    if (breite <= 0 || zeilen_fuer(zustand, masse, breite) <= zeilen) return zustand;
    const QString auslassung(QChar(0x2026));
    for (qsizetype ende = zustand.lastIndexOf(u' '); ende > 0; ende = zustand.lastIndexOf(u' ', ende - 1)) {
        const QString vorn = zustand.left(ende).trimmed() + auslassung;
        if (zeilen_fuer(vorn, masse, breite) <= zeilen) return vorn;
    }
    return masse.elidedText(zustand, Qt::ElideRight, breite);
}

// The sources table's retailer column. While the state column is hidden (a pane too narrow
// for the states beside the retailers and prices), each row shows its state under the
// retailer's name, in the state's own colour and in as many lines as the table gave the row,
// so no state is cut to its mark.
class QuellenHaendlerDelegate final : public tabellen::HaendlerDelegate {
public:
    using HaendlerDelegate::HaendlerDelegate;

    void paint(QPainter* maler, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto* tabelle = qobject_cast<const QTableView*>(option.widget);
        if (!tabelle || !tabelle->isColumnHidden(Detailbereich::QUELLEN_ZUSTANDSSPALTE)) {
            HaendlerDelegate::paint(maler, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The name on the first line, cut as every retailer's name is.
        opt.displayAlignment = Qt::AlignLeft | Qt::AlignTop;
        tabellen::haendlertext_einpassen(opt);
        const QStyle* stil = opt.widget->style();
        stil->drawControl(QStyle::CE_ItemViewItem, &opt, maler, opt.widget);

        const QModelIndex zustand = index.siblingAtColumn(Detailbereich::QUELLEN_ZUSTANDSSPALTE);
        // Below the name, with the style's text margin the name has.
        const int rand = stil->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        QRect feld = stil->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget)
                         .adjusted(rand, opt.fontMetrics.lineSpacing(), -rand, 0);
        // Every line the table gave the row below the name (see zustandszeilen).
        feld.setBottom(opt.rect.bottom());
        const QVariant farbe = zustand.data(Qt::ForegroundRole);
        maler->save();
        maler->setFont(opt.font);
        // The theme's selected rows keep the text colour, as the name above does.
        maler->setPen(farbe.canConvert<QBrush>() ? farbe.value<QBrush>().color() : opt.palette.color(QPalette::Text));
        maler->setClipRect(feld, Qt::IntersectClip);
        const int zeilen = std::max(1, feld.height() / opt.fontMetrics.lineSpacing());
        maler->drawText(feld, int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextWordWrap,
                        zustand_in_zeilen(zustand.data().toString(), opt.fontMetrics, feld.width(), zeilen));
        maler->restore();
    }
};

// The detail tabs never switch on a wheel turn; the ignored event travels on to the parents,
// so the detail column's scroll area scrolls instead.
class RadDurchreichen final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* /*gegenstand*/, QEvent* ereignis) override {
        if (ereignis->type() == QEvent::Wheel) {
            ereignis->ignore();
            return true;
        }
        return false;
    }
};

QVBoxLayout* seitenlayout(QTabWidget* reiter, int nummer) {
    QWidget* seite = reiter ? reiter->widget(nummer) : nullptr;
    return seite ? qobject_cast<QVBoxLayout*>(seite->layout()) : nullptr;
}

}  // namespace

std::pair<QFrame*, QVBoxLayout*> _karte(const QString& titel, QWidget* eltern) {
    auto* karte = new QFrame(eltern);
    karte->setProperty("rolle", QStringLiteral("karte"));
    auto* aufbau = new QVBoxLayout(karte);
    aufbau->setContentsMargins(14, 11, 14, 12);
    aufbau->setSpacing(8);
    if (!titel.isEmpty()) {
        auto* kopf = new QLabel(titel);
        kopf->setProperty("rolle", QStringLiteral("kartentitel"));
        aufbau->addWidget(kopf);
    }
    return {karte, aufbau};
}

Angabe _angabe(const QString& name, const QString& wert) {
    auto* zeile = new QHBoxLayout;
    zeile->setContentsMargins(0, 0, 0, 0);
    auto* name_marke = new QLabel(name);
    name_marke->setProperty("rolle", QStringLiteral("hinweis"));
    zeile->addWidget(name_marke);
    zeile->addStretch();
    auto* wert_marke = new QLabel(wert);
    wert_marke->setTextFormat(Qt::PlainText);
    wert_marke->setProperty("rolle", QStringLiteral("angabe"));
    wert_marke->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    wert_marke->setTextInteractionFlags(Qt::TextSelectableByMouse);
    zeile->addWidget(wert_marke);
    return {zeile, wert_marke};
}

Detailbereich::Detailbereich(db::Datenbank& datenbank, const theme::Palette& farben, QWidget* eltern)
    : QScrollArea(eltern), db_(datenbank), farben_(farben) {
    setObjectName(QStringLiteral("detailspalte"));

    detail_ = new QWidget(this);
    detail_->setObjectName(QStringLiteral("detail"));
    // Ignored: the column may be narrower than its contents would like.
    detail_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* detail_aufbau = new QVBoxLayout(detail_);
    detail_aufbau->setContentsMargins(12, 0, 0, 0);
    detail_aufbau->setSpacing(4);

    auto [stammkarte, stamm_aufbau] = _karte(t("Ausgewählter Artikel"), detail_);

    auto* kopfzeile = new QHBoxLayout;
    kopfzeile->setSpacing(12);
    artikelbild_ = new Bildmarke([this] { basis::geschuetzt("_bild_klick", [this] { _bild_klick(); }); }, stammkarte);
    artikelbild_->setObjectName(QStringLiteral("artikelbild"));
    artikelbild_->setFixedSize(76, 76);
    artikelbild_->setAlignment(Qt::AlignCenter);
    artikelbild_->setProperty("rolle", QStringLiteral("bild"));
    artikelbild_->setScaledContents(false);
    kopfzeile->addWidget(artikelbild_, 0, Qt::AlignTop);

    auto* titelspalte = new QVBoxLayout;
    titelspalte->setSpacing(2);
    artikeltitel_ = new QLabel(stammkarte);
    artikeltitel_->setObjectName(QStringLiteral("artikeltitel"));
    artikeltitel_->setTextFormat(Qt::PlainText);
    artikeltitel_->setProperty("rolle", QStringLiteral("kartenname"));
    artikeltitel_->setWordWrap(true);
    artikelshop_ = picker::beschriftung(QString(), QStringLiteral("hinweis"));
    artikelshop_->setObjectName(QStringLiteral("artikelshop"));
    titelspalte->addWidget(artikeltitel_);
    titelspalte->addWidget(artikelshop_);
    titelspalte->addStretch();
    kopfzeile->addLayout(titelspalte, 1);
    stamm_aufbau->addLayout(kopfzeile);

    const std::pair<const char*, const char*> zeilen[] = {
        {"nummer", "Eigene Nr."}, {"bereich", "Bereich"}, {"ean", "EAN"}, {"marke", "Marke"}, {"prioritaet", "Priorität"}};
    for (const auto& [schluessel, name] : zeilen) {
        Angabe angabe = _angabe(t(name));
        angabe.second->setObjectName(QStringLiteral("stammwert_") + QLatin1String(schluessel));
        stamm_aufbau->addLayout(angabe.first);
        stammangaben_.emplace_back(QString::fromLatin1(schluessel), angabe);
    }

    aktionszeile_ = new QLabel(stammkarte);
    aktionszeile_->setObjectName(QStringLiteral("aktionszeile"));
    aktionszeile_->setTextFormat(Qt::PlainText);
    aktionszeile_->setWordWrap(true);
    aktionszeile_->hide();
    produkthinweiszeile_ = new QLabel(stammkarte);
    produkthinweiszeile_->setObjectName(QStringLiteral("produkthinweiszeile"));
    produkthinweiszeile_->setTextFormat(Qt::PlainText);
    produkthinweiszeile_->setWordWrap(true);
    produkthinweiszeile_->hide();
    stamm_aufbau->addWidget(aktionszeile_);
    stamm_aufbau->addWidget(produkthinweiszeile_);
    detail_aufbau->addWidget(stammkarte);

    detail_reiter_ = new QTabWidget(detail_);
    detail_reiter_->setObjectName(QStringLiteral("detail_reiter"));
    detail_reiter_->setProperty("rolle", QStringLiteral("detailreiter"));
    detail_reiter_->setMinimumHeight(350);
    detail_reiter_->setMinimumWidth(0);
    detail_reiter_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    QTabBar* reiterleiste = detail_reiter_->tabBar();
    reiterleiste->setExpanding(true);
    reiterleiste->setUsesScrollButtons(false);
    reiterleiste->installEventFilter(new RadDurchreichen(reiterleiste));

    const auto seite_bauen = [this] {
        auto* seite = new QWidget(detail_reiter_);
        auto* seiten_aufbau = new QVBoxLayout(seite);
        seiten_aufbau->setContentsMargins(4, 10, 4, 4);
        seiten_aufbau->setSpacing(8);
        return std::pair{seite, seiten_aufbau};
    };
    // The Details and Verlauf pages get their cards in the next step.
    QWidget* details_seite = seite_bauen().first;
    auto [quellen_seite, quellen_reiter_aufbau] = seite_bauen();
    QWidget* verlauf_seite = seite_bauen().first;

    quellen_reiter_aufbau->addWidget(
        picker::beschriftung(t("Preise und Zustand der Händlerquellen dieses Oberartikels."), QStringLiteral("hinweis")));
    quellentabelle_ = new QTableWidget(0, 3, quellen_seite);
    quellentabelle_->setObjectName(QStringLiteral("quellentabelle"));
    quellentabelle_->setHorizontalHeaderLabels({t("Händler"), t("Preis (brutto Vgl.)"), t("Zustand")});
    quellentabelle_->setItemDelegateForColumn(0, new QuellenHaendlerDelegate(quellentabelle_));
    quellentabelle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    quellentabelle_->setSelectionBehavior(QAbstractItemView::SelectRows);
    quellentabelle_->setSelectionMode(QAbstractItemView::SingleSelection);
    quellentabelle_->verticalHeader()->setVisible(false);
    quellentabelle_->setShowGrid(false);
    quellentabelle_->setAlternatingRowColors(true);
    QHeaderView* quellenkopf = quellentabelle_->horizontalHeader();
    tabellen::ZoomTabelle::kopf_kuerzen_lassen(quellenkopf);
    // Fitted to the table's width (_quellenspalten_einpassen), at every fill and resize.
    for (int spalte = 0; spalte < 3; ++spalte) quellenkopf->setSectionResizeMode(spalte, QHeaderView::Fixed);
    quellentabelle_->viewport()->installEventFilter(this);
    quellen_reiter_aufbau->addWidget(quellentabelle_, 1);

    detail_reiter_->addTab(details_seite, t("Details"));
    detail_reiter_->addTab(quellen_seite, t("Quellen"));
    detail_reiter_->addTab(verlauf_seite, t("Verlauf"));
    detail_aufbau->addWidget(detail_reiter_, 1);

    _karten_bauen(farben);

    // The scrolling column.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(detail_);
    // Room for a field name beside its value: narrower, the values shrink to "…".
    setMinimumWidth(MINDESTBREITE);

    // In a low window the tabs sit at the pane's bottom edge: a tab the user picks brings its
    // page into view, the tab row at the top.
    const auto reiter_zeigen = [this] {
        verticalScrollBar()->setValue(detail_reiter_->mapTo(widget(), QPoint(0, 0)).y());
    };
    // By mouse (also on the tab already shown) and by key.
    connect(reiterleiste, &QTabBar::tabBarClicked, this, reiter_zeigen);
    connect(reiterleiste, &QTabBar::currentChanged, this, reiter_zeigen);
    connect(zeitraumwahl_, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_ohne_argumente("Zeitraum", [this] { detail_anzeigen(); }));
    connect(btn_messnachweise_, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Messnachweise", [this] { messnachweise_zeigen(); }));
}

Detailbereich::~Detailbereich() = default;

void Detailbereich::_karten_bauen(const theme::Palette& farben) {
    // The pages and the column layout of the first step.
    QVBoxLayout* details_reiter_aufbau = seitenlayout(detail_reiter_, 0);
    QVBoxLayout* verlauf_reiter_aufbau = seitenlayout(detail_reiter_, 2);
    auto* detail_aufbau = qobject_cast<QVBoxLayout*>(detail_->layout());

    // Fields card.
    auto [felderkarte, felder_aufbau] = _karte(t("Erfasste Felder"), detail_reiter_->widget(0));
    // Its text follows what is marked (detail_anzeigen).
    felder_leer_ = picker::beschriftung(
        t("Hier stehen die Werte des ausgewählten Artikels – Preis, Staffelpreis, was immer eingerichtet ist."),
        QStringLiteral("hinweis"));
    felder_leer_->setObjectName(QStringLiteral("felder_leer"));
    felder_aufbau->addWidget(felder_leer_);
    feldtabelle_ = new QTableWidget(0, 2, felderkarte);
    feldtabelle_->setObjectName(QStringLiteral("feldtabelle"));
    feldtabelle_->setHorizontalHeaderLabels({t("Feld"), t("Wert")});
    feldtabelle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    feldtabelle_->verticalHeader()->setVisible(false);
    feldtabelle_->setShowGrid(false);
    feldtabelle_->setAlternatingRowColors(true);
    feldtabelle_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    tabellen::ZoomTabelle::kopf_kuerzen_lassen(feldtabelle_->horizontalHeader());
    // The names give way to the values when the column is narrow.
    feldtabelle_->installEventFilter(this);
    connect(feldtabelle_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        basis::geschuetzt("_staffelvergleich_hoehe_aktualisieren", [this] { _staffelvergleich_hoehe_aktualisieren(); });
    });
    connect(feldtabelle_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        basis::geschuetzt("_detailfeldtabelle_hoehe_aktualisieren", [this] { _detailfeldtabelle_hoehe_aktualisieren(); });
    });
    feldtabelle_->setMinimumHeight(90);
    felder_aufbau->addWidget(feldtabelle_, 1);
    if (details_reiter_aufbau) details_reiter_aufbau->addWidget(felderkarte, 1);

    // History card; its title stands in the header row, not in a title line.
    auto [verlaufkarte, verlauf_aufbau] = _karte(QString(), detail_reiter_->widget(2));
    if (detail_aufbau) detail_aufbau->addSpacing(6);

    auto* verlaufstitel = new QLabel(t("Preisverlauf"), verlaufkarte);
    verlaufstitel->setProperty("rolle", QStringLiteral("kartentitel"));
    zeitraumwahl_ = new QComboBox(verlaufkarte);
    zeitraumwahl_->setObjectName(QStringLiteral("zeitraumwahl"));
    // Item data: days back from now; none for the whole history.
    zeitraumwahl_->addItem(t("4 Wochen"), 28);
    zeitraumwahl_->addItem(t("8 Wochen"), 56);
    zeitraumwahl_->addItem(t("6 Monate"), 182);
    zeitraumwahl_->addItem(t("alles"), QVariant());
    zeitraumwahl_->setCurrentIndex(1);
    zeitraumwahl_->setToolTip(t("Zeitraum für Diagramm und Auswertung.\nAcht Wochen entsprechen der üblichen Betrachtung."));
    btn_messnachweise_ = new QPushButton(t("Nachweise"), verlaufkarte);
    btn_messnachweise_->setObjectName(QStringLiteral("btn_messnachweise"));
    btn_messnachweise_->setToolTip(t("Zeigt für jede Abfrage, welcher Wert gelesen wurde, warum er übernommen oder "
                                     "verworfen wurde und worauf die Produktzuordnung beruht."));
    btn_messnachweise_->setEnabled(false);
    theme::klappliste_einrichten({zeitraumwahl_});
    // The title, the period and the evidence button wrap in a narrow column instead of pushing
    // the button past the card's edge.
    verlauf_aufbau->addWidget(theme::knopfzeile({verlaufstitel, zeitraumwahl_, btn_messnachweise_}));

    diagramm_ = new Verlaufsdiagramm(verlaufkarte, &farben);
    diagramm_->setObjectName(QStringLiteral("diagramm"));
    verlauf_aufbau->addWidget(diagramm_, 1);
    spannenanzeige_ = new QLabel(verlaufkarte);
    spannenanzeige_->setObjectName(QStringLiteral("spannenanzeige"));
    spannenanzeige_->setTextFormat(Qt::PlainText);
    spannenanzeige_->setProperty("rolle", QStringLiteral("hinweis"));
    spannenanzeige_->setWordWrap(true);
    verlauf_leer_ = picker::beschriftung(t("Der Verlauf entsteht mit der Zeit: ab der zweiten Abfrage wird hier "
                                           "sichtbar, wohin sich ein Preis bewegt."),
                                         QStringLiteral("hinweis"));
    verlauf_leer_->setObjectName(QStringLiteral("verlauf_leer"));
    verlauf_liste_ = new QListWidget(verlaufkarte);
    verlauf_liste_->setObjectName(QStringLiteral("verlauf_liste"));
    verlauf_liste_->setMaximumHeight(96);
    verlauf_aufbau->addWidget(spannenanzeige_);
    verlauf_aufbau->addWidget(verlauf_leer_);
    verlauf_aufbau->addWidget(verlauf_liste_);
    if (verlauf_reiter_aufbau) verlauf_reiter_aufbau->addWidget(verlaufkarte, 1);

    // Plausibility card: kept here until the status line places it above itself.
    auto [karte, pruef_aufbau] = _karte(t("Plausibilitätsprüfung"), this);
    karte->setObjectName(QStringLiteral("pruefkarte"));
    karte->hide();
    pruefliste_ = new QVBoxLayout;
    pruefliste_->setObjectName(QStringLiteral("pruefliste"));
    pruefliste_->setSpacing(7);
    pruef_aufbau->addLayout(pruefliste_);
    pruefkarte_ = karte;
}

void Detailbereich::farben_setzen(const theme::Palette& farben) {
    farben_ = farben;
    diagramm_->farben = farben;
    diagramm_->update();
}

QLabel* Detailbereich::stammwert(const QString& schluessel) const {
    for (const auto& [schl, angabe] : stammangaben_)
        if (schl == schluessel) return angabe.second;
    return nullptr;
}

void Detailbereich::_detail_leerzustand() {
    _detailfeldtabelle_hoehe_aktualisieren();
    const bool hat_felder = feldtabelle_->rowCount() > 0;
    feldtabelle_->setVisible(hat_felder);
    felder_leer_->setVisible(!hat_felder);
    const bool hat_verlauf = !diagramm_->daten.isEmpty();
    diagramm_->setVisible(hat_verlauf);
    verlauf_leer_->setVisible(!hat_verlauf);
    verlauf_liste_->setVisible(verlauf_liste_->count() > 0);
}

void Detailbereich::_feldnamen_begrenzen() {
    const int platz = feldtabelle_->viewport()->width();
    if (platz <= 0) return;
    feldtabelle_->resizeColumnToContents(0);
    const int namen = feldtabelle_->columnWidth(0);
    // The values show whole where the room allows: the names give way to them, down to a
    // third of the width, and past that both are cut (the tool tips hold the whole text).
    const int werte = std::max(0, static_cast<const QAbstractItemView*>(feldtabelle_)->sizeHintForColumn(1));
    if (namen + werte <= platz) return;
    const int wenigstens = std::min(namen, std::max(60, platz / 3));
    feldtabelle_->setColumnWidth(0, std::clamp(platz - werte, wenigstens, namen));
}

void Detailbereich::_quellenspalten_einpassen() {
    if (!quellentabelle_) return;
    const int platz = quellentabelle_->viewport()->width();
    if (platz <= 0) return;
    const QHeaderView* kopf = quellentabelle_->horizontalHeader();
    // Measured with the plain caption whatever the last fit chose, so the choice below does
    // not depend on itself.
    QTableWidgetItem* titel = quellentabelle_->horizontalHeaderItem(0);
    if (titel && titel->text() != t("Händler")) titel->setText(t("Händler"));
    // The price's caption is never cut: where its full wording does not fit, a short one
    // stands, whole; so the short one's width is the column's floor.
    QTableWidgetItem* preistitel = quellentabelle_->horizontalHeaderItem(1);
    const QString preis_lang = t("Preis (brutto Vgl.)"), preis_kurz = t("Preis brutto");
    int kurz_titel = 0;
    if (preistitel) {
        preistitel->setText(preis_kurz);
        kurz_titel = kopf->sectionSizeHint(1);
        preistitel->setText(preis_lang);
    }
    // The widest cell of a column (public in the view base only).
    const QAbstractItemView* ansicht = quellentabelle_;
    const auto zellen = [ansicht](int spalte) { return std::max(0, ansicht->sizeHintForColumn(spalte)); };
    // What a column needs to show its caption and every cell whole.
    const auto bedarf = [&](int spalte) { return std::max(kopf->sectionSizeHint(spalte), zellen(spalte)); };
    // A cell's padding under the style sheet (8 px on each side) and the style's text margin
    // (3 px on each side).
    constexpr int ZELLRAND = 22;
    const int zeichen = quellentabelle_->fontMetrics().averageCharWidth();
    const int haendler = bedarf(0), preis = bedarf(1), zustand = bedarf(2);
    // The floors: a retailer name's start; the prices whole, as a cut price says nothing; the
    // states whole, as "! …" says nothing either.
    const int boden_haendler = std::min(haendler, QUELLEN_HAENDLER_ZEICHEN * zeichen + ZELLRAND);
    const int boden_preis = std::max(std::min(preis, std::max(4 * zeichen + ZELLRAND, zellen(1))), kurz_titel);
    const int boden_zustand = std::min(zustand, std::max(4 * zeichen + ZELLRAND, zellen(QUELLEN_ZUSTANDSSPALTE)));
    // Where the three do not fit side by side, the state goes under the retailer's name.
    const bool darunter = boden_haendler + boden_preis + boden_zustand > platz;
    quellentabelle_->setColumnHidden(QUELLEN_ZUSTANDSSPALTE, darunter);
    QHeaderView* zeilen = quellentabelle_->verticalHeader();
    const auto zeilenhoehen = [&](int textbreite) {
        const QFontMetrics masse = quellentabelle_->fontMetrics();
        for (int zeile = 0; zeile < quellentabelle_->rowCount(); ++zeile) {
            const QTableWidgetItem* zustand = quellentabelle_->item(zeile, QUELLEN_ZUSTANDSSPALTE);
            const int hoehe = zeilen->defaultSectionSize() +
                              (darunter && zustand ? zustandszeilen(zustand->text(), masse, textbreite) * masse.lineSpacing() : 0);
            if (zeilen->sectionSize(zeile) != hoehe) zeilen->resizeSection(zeile, hoehe);
        }
    };
    const auto preistitel_waehlen = [&] {
        if (preistitel && quellentabelle_->columnWidth(1) < kopf->sectionSizeHint(1)) preistitel->setText(preis_kurz);
        // With the state under the name, the caption says so where it fits whole; the plain
        // one otherwise, never a cut one.
        if (titel && darunter) {
            titel->setText(t("Händler / Zustand"));
            if (quellentabelle_->columnWidth(0) < kopf->sectionSizeHint(0)) titel->setText(t("Händler"));
        }
    };
    if (darunter) {
        // The prices whole with their caption, short where need be; the retailer and its state
        // the rest.
        quellentabelle_->setColumnWidth(1, boden_preis);
        const int breite_haendler = std::max(boden_haendler, platz - boden_preis);
        quellentabelle_->setColumnWidth(0, breite_haendler);
        // The painter's margin beside the state too (QuellenHaendlerDelegate), so a row never
        // has a line less than the painted state takes.
        const int rand = quellentabelle_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, quellentabelle_) + 1;
        zeilenhoehen(breite_haendler - ZELLRAND - 2 * rand);
        preistitel_waehlen();
        return;
    }
    zeilenhoehen(0);
    int breite_preis = preis, breite_zustand = zustand;
    const int ueber = preis + zustand - (platz - boden_haendler);
    if (ueber > 0) {
        // Price and state captions give way in proportion to what each can spare above its floor.
        const int spiel_preis = preis - boden_preis, spiel_zustand = zustand - boden_zustand;
        if (spiel_preis + spiel_zustand <= ueber) {
            breite_preis = boden_preis;
            breite_zustand = boden_zustand;
        } else {
            const int preis_gibt = static_cast<int>(qint64(ueber) * spiel_preis / (spiel_preis + spiel_zustand));
            breite_preis = preis - preis_gibt;
            breite_zustand = zustand - (ueber - preis_gibt);
        }
    }
    quellentabelle_->setColumnWidth(1, breite_preis);
    quellentabelle_->setColumnWidth(QUELLEN_ZUSTANDSSPALTE, breite_zustand);
    quellentabelle_->setColumnWidth(0, std::max(boden_haendler, platz - breite_preis - breite_zustand));
    preistitel_waehlen();
}

bool Detailbereich::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == feldtabelle_ && ereignis->type() == QEvent::Resize)
        basis::geschuetzt("_feldnamen_begrenzen", [this] { _feldnamen_begrenzen(); });
    if (quellentabelle_ && objekt == quellentabelle_->viewport() && ereignis->type() == QEvent::Resize)
        basis::geschuetzt("_quellenspalten_einpassen", [this] { _quellenspalten_einpassen(); });
    return QScrollArea::eventFilter(objekt, ereignis);
}

void Detailbereich::_detailfeldtabelle_hoehe_aktualisieren() {
    int hoehe = 0;
    for (int zeile = 0; zeile < feldtabelle_->rowCount(); ++zeile) hoehe += feldtabelle_->rowHeight(zeile);
    hoehe += feldtabelle_->horizontalHeader()->height() + 2 * feldtabelle_->frameWidth() + 4;
    const QScrollBar* leiste = feldtabelle_->horizontalScrollBar();
    if (feldtabelle_->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && leiste->maximum() > 0)
        hoehe += leiste->sizeHint().height();
    feldtabelle_->setMinimumHeight(std::max(90, hoehe));
}

}  // namespace detailbereich
