// The detail pane right of the article list: the master-data card, the tabs with the fields,
// sources and history, the plausibility card, and the scrolling detail column in the main
// splitter. Everything is built empty; the detail display fills it on every selection.
#include "mainwindow/hauptfenster.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "picker/beschriftung.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "theme/farben.h"
#include "verlaufsdiagramm/verlaufsdiagramm.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

using sprache::t;

namespace {

// The product image: every mouse press, whatever the button, goes to the window instead of
// the label. The second press of a double click arrives here too (Qt's default double-click
// handling is a press).
class Bildmarke final : public QLabel {
public:
    explicit Bildmarke(std::function<void()> klick) : klick_(std::move(klick)) {}

protected:
    void mousePressEvent(QMouseEvent* /*ereignis*/) override { klick_(); }

private:
    std::function<void()> klick_;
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

// Strict hex as the splitter state is stored: pairs of digits in either case; ASCII white
// space may stand before, between and after the pairs, never inside one. Anything else
// means the text holds no state.
std::optional<QByteArray> hex_lesen(const QString& text) {
    const auto leer = [](char16_t z) {
        return z == u' ' || z == u'\t' || z == u'\n' || z == u'\r' || z == u'\v' || z == u'\f';
    };
    const auto ziffer = [](char16_t z) -> int {
        if (z >= u'0' && z <= u'9') return z - u'0';
        if (z >= u'a' && z <= u'f') return z - u'a' + 10;
        if (z >= u'A' && z <= u'F') return z - u'A' + 10;
        return -1;
    };
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        while (i < n && leer(text.at(i).unicode())) ++i;
        if (i >= n) break;
        const int hoch = ziffer(text.at(i).unicode());
        if (hoch < 0 || i + 1 >= n) return std::nullopt;
        const int tief = ziffer(text.at(i + 1).unicode());
        if (tief < 0) return std::nullopt;
        bytes.append(static_cast<char>(hoch * 16 + tief));
        i += 2;
    }
    return bytes;
}

QVBoxLayout* seitenlayout(QTabWidget* reiter, int nummer) {
    QWidget* seite = reiter ? reiter->widget(nummer) : nullptr;
    return seite ? qobject_cast<QVBoxLayout*>(seite->layout()) : nullptr;
}

}  // namespace

std::pair<QFrame*, QVBoxLayout*> Hauptfenster::_karte(const QString& titel) {
    auto* karte = new QFrame;
    karte->setProperty("rolle", QStringLiteral("karte"));
    auto* aufbau_ = new QVBoxLayout(karte);
    aufbau_->setContentsMargins(14, 11, 14, 12);
    aufbau_->setSpacing(8);
    if (!titel.isEmpty()) {
        auto* kopf = new QLabel(titel);
        kopf->setProperty("rolle", QStringLiteral("kartentitel"));
        aufbau_->addWidget(kopf);
    }
    return {karte, aufbau_};
}

Hauptfenster::Angabe Hauptfenster::_angabe(const QString& name, const QString& wert) {
    auto* zeile = new QHBoxLayout;
    zeile->setContentsMargins(0, 0, 0, 0);
    auto* name_marke = new QLabel(name);
    name_marke->setProperty("rolle", QStringLiteral("hinweis"));
    zeile->addWidget(name_marke);
    zeile->addStretch();
    // Values come from articles and retailer pages: plain text only.
    auto* wert_marke = new QLabel(wert);
    wert_marke->setTextFormat(Qt::PlainText);
    wert_marke->setProperty("rolle", QStringLiteral("angabe"));
    wert_marke->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    wert_marke->setTextInteractionFlags(Qt::TextSelectableByMouse);
    zeile->addWidget(wert_marke);
    return {zeile, wert_marke};
}

QLabel* Hauptfenster::stammwert(const QString& schluessel) const {
    for (const auto& [schl, angabe] : stammangaben)
        if (schl == schluessel) return angabe.second;
    return nullptr;
}

void Hauptfenster::_abschnitt_detail() {
    detail = new QWidget;
    // Ignored: the column may be narrower than its contents would like.
    detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* detail_aufbau = new QVBoxLayout(detail);
    detail_aufbau->setContentsMargins(12, 0, 0, 0);
    detail_aufbau->setSpacing(4);

    auto [stammkarte, stamm_aufbau] = _karte(t("Ausgewählter Artikel"));

    auto* kopfzeile = new QHBoxLayout;
    kopfzeile->setSpacing(12);
    artikelbild = new Bildmarke([this] { basis::geschuetzt("_bild_klick", [this] { _bild_klick(); }); });
    artikelbild->setFixedSize(76, 76);
    artikelbild->setAlignment(Qt::AlignCenter);
    artikelbild->setProperty("rolle", QStringLiteral("bild"));
    artikelbild->setScaledContents(false);
    _bild_pfad.clear();
    _bildfenster = nullptr;
    kopfzeile->addWidget(artikelbild, 0, Qt::AlignTop);

    auto* titelspalte = new QVBoxLayout;
    titelspalte->setSpacing(2);
    artikeltitel = new QLabel;
    artikeltitel->setTextFormat(Qt::PlainText);
    artikeltitel->setProperty("rolle", QStringLiteral("kartenname"));
    artikeltitel->setWordWrap(true);
    artikelshop = picker::beschriftung(QString(), QStringLiteral("hinweis"));
    titelspalte->addWidget(artikeltitel);
    titelspalte->addWidget(artikelshop);
    titelspalte->addStretch();
    kopfzeile->addLayout(titelspalte, 1);
    stamm_aufbau->addLayout(kopfzeile);

    stammangaben.clear();
    const std::pair<const char*, const char*> zeilen[] = {
        {"nummer", "Eigene Nr."}, {"bereich", "Bereich"}, {"ean", "EAN"}, {"marke", "Marke"}, {"prioritaet", "Priorität"}};
    for (const auto& [schluessel, name] : zeilen) {
        Angabe angabe = _angabe(t(name));
        stamm_aufbau->addLayout(angabe.first);
        stammangaben.emplace_back(QString::fromLatin1(schluessel), angabe);
    }

    aktionszeile = new QLabel;
    aktionszeile->setTextFormat(Qt::PlainText);
    aktionszeile->setWordWrap(true);
    aktionszeile->hide();
    produkthinweiszeile = new QLabel;
    produkthinweiszeile->setTextFormat(Qt::PlainText);
    produkthinweiszeile->setWordWrap(true);
    produkthinweiszeile->hide();
    stamm_aufbau->addWidget(aktionszeile);
    stamm_aufbau->addWidget(produkthinweiszeile);
    detail_aufbau->addWidget(stammkarte);

    detail_reiter = new QTabWidget;
    detail_reiter->setProperty("rolle", QStringLiteral("detailreiter"));
    detail_reiter->setMinimumHeight(350);
    detail_reiter->setMinimumWidth(0);
    detail_reiter->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    QTabBar* reiterleiste = detail_reiter->tabBar();
    reiterleiste->setExpanding(true);
    reiterleiste->setUsesScrollButtons(false);
    reiterleiste->installEventFilter(new RadDurchreichen(reiterleiste));

    const auto seite_bauen = [] {
        auto* seite = new QWidget;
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
    quellentabelle = new QTableWidget(0, 3);
    quellentabelle->setHorizontalHeaderLabels({t("Händler"), t("Preis (brutto Vgl.)"), t("Zustand")});
    quellentabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    quellentabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    quellentabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    quellentabelle->verticalHeader()->setVisible(false);
    quellentabelle->setShowGrid(false);
    quellentabelle->setAlternatingRowColors(true);
    QHeaderView* quellenkopf = quellentabelle->horizontalHeader();
    quellenkopf->setSectionResizeMode(0, QHeaderView::Stretch);
    quellenkopf->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    quellenkopf->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    quellen_reiter_aufbau->addWidget(quellentabelle, 1);

    detail_reiter->addTab(details_seite, t("Details"));
    detail_reiter->addTab(quellen_seite, t("Quellen"));
    detail_reiter->addTab(verlauf_seite, t("Verlauf"));
    detail_aufbau->addWidget(detail_reiter, 1);
}

void Hauptfenster::_abschnitt_detailkarten() {
    // The pages and the column layout of the previous step.
    QVBoxLayout* details_reiter_aufbau = seitenlayout(detail_reiter, 0);
    QVBoxLayout* verlauf_reiter_aufbau = seitenlayout(detail_reiter, 2);
    auto* detail_aufbau = qobject_cast<QVBoxLayout*>(detail->layout());

    // Fields card.
    auto [felderkarte, felder_aufbau] = _karte(t("Erfasste Felder"));
    felder_leer = picker::beschriftung(
        t("Hier stehen die Werte des ausgewählten Artikels – Preis, Staffelpreis, was immer eingerichtet ist."),
        QStringLiteral("hinweis"));
    felder_aufbau->addWidget(felder_leer);
    feldtabelle = new QTableWidget(0, 2);
    feldtabelle->setHorizontalHeaderLabels({t("Feld"), t("Wert")});
    feldtabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    feldtabelle->verticalHeader()->setVisible(false);
    feldtabelle->setShowGrid(false);
    feldtabelle->setAlternatingRowColors(true);
    feldtabelle->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    _staffelvergleich_widget.reset();
    connect(feldtabelle->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        basis::geschuetzt("_staffelvergleich_hoehe_aktualisieren", [this] { _staffelvergleich_hoehe_aktualisieren(); });
    });
    connect(feldtabelle->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        basis::geschuetzt("_detailfeldtabelle_hoehe_aktualisieren", [this] { _detailfeldtabelle_hoehe_aktualisieren(); });
    });
    feldtabelle->setMinimumHeight(90);
    felder_aufbau->addWidget(feldtabelle, 1);
    if (details_reiter_aufbau) details_reiter_aufbau->addWidget(felderkarte, 1);

    // History card; its title stands in the header row, not in a title line.
    auto [verlaufkarte, verlauf_aufbau] = _karte(QString());
    if (detail_aufbau) detail_aufbau->addSpacing(6);

    auto* verlaufkopf = new QHBoxLayout;
    auto* verlaufstitel = new QLabel(t("Preisverlauf"));
    verlaufstitel->setProperty("rolle", QStringLiteral("kartentitel"));
    verlaufkopf->addWidget(verlaufstitel);
    verlaufkopf->addStretch();
    zeitraumwahl = new QComboBox;
    // Item data: days back from now; none for the whole history.
    zeitraumwahl->addItem(t("4 Wochen"), 28);
    zeitraumwahl->addItem(t("8 Wochen"), 56);
    zeitraumwahl->addItem(t("6 Monate"), 182);
    zeitraumwahl->addItem(t("alles"), QVariant());
    zeitraumwahl->setCurrentIndex(1);
    zeitraumwahl->setToolTip(t("Zeitraum für Diagramm und Auswertung.\nAcht Wochen entsprechen der üblichen Betrachtung."));
    verlaufkopf->addWidget(zeitraumwahl);
    btn_messnachweise = new QPushButton(t("Nachweise"));
    btn_messnachweise->setToolTip(t("Zeigt für jede Abfrage, welcher Wert gelesen wurde, warum er übernommen oder "
                                    "verworfen wurde und worauf die Produktzuordnung beruht."));
    btn_messnachweise->setEnabled(false);
    verlaufkopf->addWidget(btn_messnachweise);
    theme::klappliste_einrichten({zeitraumwahl});
    verlauf_aufbau->addLayout(verlaufkopf);

    diagramm = new Verlaufsdiagramm(nullptr, &theme::palette(dunkel()));
    verlauf_aufbau->addWidget(diagramm, 1);
    spannenanzeige = new QLabel;
    spannenanzeige->setTextFormat(Qt::PlainText);
    spannenanzeige->setProperty("rolle", QStringLiteral("hinweis"));
    spannenanzeige->setWordWrap(true);
    verlauf_leer = picker::beschriftung(t("Der Verlauf entsteht mit der Zeit: ab der zweiten Abfrage wird hier "
                                          "sichtbar, wohin sich ein Preis bewegt."),
                                        QStringLiteral("hinweis"));
    verlauf_liste = new QListWidget;
    verlauf_liste->setMaximumHeight(96);
    verlauf_aufbau->addWidget(spannenanzeige);
    verlauf_aufbau->addWidget(verlauf_leer);
    verlauf_aufbau->addWidget(verlauf_liste);
    if (verlauf_reiter_aufbau) verlauf_reiter_aufbau->addWidget(verlaufkarte, 1);

    // Plausibility card: kept here, placed above the status line by that row's builder.
    auto [karte, pruef_aufbau] = _karte(t("Plausibilitätsprüfung"));
    pruefliste = new QVBoxLayout;
    pruefliste->setSpacing(7);
    pruef_aufbau->addLayout(pruefliste);
    pruefkarte = karte;
    // Owned by the window until a layout takes it; one that never gets placed goes with it.
    connect(this, &QObject::destroyed, [karte = QPointer<QFrame>(karte)] {
        if (karte && !karte->parent()) delete karte.data();
    });

    // The scrolling detail column on the splitter's right.
    auto* spalte = new QScrollArea;
    spalte->setWidgetResizable(true);
    spalte->setFrameShape(QFrame::NoFrame);
    spalte->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    spalte->setWidget(detail);
    spalte->setMinimumWidth(300);
    detailspalte = spalte;

    QSplitter* teiler = hauptteiler;
    if (teiler) {
        teiler->addWidget(spalte);
        teiler->setStretchFactor(0, 4);
        teiler->setStretchFactor(1, 1);
        teiler->setSizes({1040, 300});

        // A valid remembered state wins over the defaults; an unreadable one is ignored silently.
        const QString gemerkt = db->einstellung(QStringLiteral("teiler_stand"), QString());
        if (!gemerkt.isEmpty()) {
            if (const auto bytes = hex_lesen(gemerkt)) teiler->restoreState(*bytes);
        }
    } else {
        // Without a splitter the column still belongs to the window.
        spalte->setParent(this);
        spalte->hide();
    }

    // Connected after the restore, so restoring writes nothing back.
    _teilertakt = new QTimer(this);
    _teilertakt->setSingleShot(true);
    _teilertakt->setInterval(400);
    connect(_teilertakt, &QTimer::timeout, this,
            [this] { basis::geschuetzt("_teiler_stand_sichern", [this] { _teiler_stand_sichern(); }); });
    if (teiler) connect(teiler, &QSplitter::splitterMoved, _teilertakt, [this] { _teilertakt->start(); });

    _details_knopf_aktualisieren();

    if (teiler && aufbau) aufbau->addWidget(teiler, 1);
}

void Hauptfenster::_teiler_stand_sichern() {
    if (!hauptteiler) return;
    const QByteArray stand = hauptteiler->saveState();
    db->einstellung_setzen(QStringLiteral("teiler_stand"), QString::fromLatin1(stand.toHex()));
}

void Hauptfenster::_detail_leerzustand() {
    _detailfeldtabelle_hoehe_aktualisieren();
    const bool hat_felder = feldtabelle->rowCount() > 0;
    feldtabelle->setVisible(hat_felder);
    felder_leer->setVisible(!hat_felder);
    const bool hat_verlauf = !diagramm->daten.isEmpty();
    diagramm->setVisible(hat_verlauf);
    verlauf_leer->setVisible(!hat_verlauf);
    verlauf_liste->setVisible(verlauf_liste->count() > 0);
}
