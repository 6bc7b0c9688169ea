// The main commands wired together once every widget exists: buttons, shortcuts, the
// article table and its frozen view, the search field, the detail pane and the status line.
// The bars' own buttons are connected where the bars are built. Every handler runs under the
// one guard, so no exception leaves a slot.
#include "mainwindow/hauptfenster.h"

#include "basis/fehler.h"
#include "mainwindow/zoomtabelle.h"
#include "sprache/sprache.h"
#include "theme/schalter.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTableView>

using sprache::t;

namespace {

// A slot guard for a handler that takes the signal's leading arguments of types `A...`.
template <typename... A, typename F>
auto bewacht_mit(const char* ort, F arbeit) {
    return [ort, arbeit = std::move(arbeit)](A... werte) { basis::geschuetzt(ort, [&] { arbeit(werte...); }); };
}

}  // namespace

void Hauptfenster::_abschnitt_verdrahtung() {
    // The status row's zoom buttons are not kept on the window; the status line names them.
    auto* zoom_minus = findChild<QPushButton*>(QStringLiteral("zoom_minus"));
    auto* zoom_plus = findChild<QPushButton*>(QStringLiteral("zoom_plus"));
    // A widget missing here is a fault of the build order: construction ends with it
    // instead of leaving a command silently dead.
    const std::pair<const char*, const QObject*> benoetigt[] = {
        {"btn_neu", btn_neu}, {"leer_knopf", leer_knopf}, {"btn_bearbeiten", btn_bearbeiten},
        {"btn_quelle", btn_quelle}, {"btn_zurueck", btn_zurueck}, {"btn_artikel", btn_artikel},
        {"btn_abfrage", btn_abfrage}, {"btn_shops", btn_shops}, {"btn_suchen", btn_suchen},
        {"btn_marktvergleich", btn_marktvergleich}, {"btn_loeschen", btn_loeschen}, {"btn_shop", btn_shop},
        {"btn_vorlagen", btn_vorlagen}, {"btn_alle", btn_alle}, {"btn_auswahl", btn_auswahl},
        {"btn_stopp", btn_stopp}, {"btn_export", btn_export}, {"btn_einstellungen", btn_einstellungen},
        {"btn_mitteilungen", btn_mitteilungen}, {"btn_thema", btn_thema}, {"listenzoom", listenzoom},
        {"tabelle", tabelle}, {"fixieransicht", tabelle ? tabelle->fixieransicht : nullptr},
        {"zoom_minus", zoom_minus}, {"zoom_plus", zoom_plus}, {"schalter_thema", schalter_thema},
        {"btn_hilfe", btn_hilfe}, {"btn_import", btn_import}, {"suche", suche}, {"zeitraumwahl", zeitraumwahl},
        {"btn_messnachweise", btn_messnachweise},
    };
    for (const auto& [name, objekt] : benoetigt)
        if (!objekt)
            throw basis::Laufzeitfehler(t("Das Hauptfenster ist unvollständig: „{name}“ fehlt.", {{u"name", QLatin1String(name)}}));

    using K = QPushButton;
    const auto klick = [this](QPushButton* knopf, const char* ort, auto arbeit) {
        connect(knopf, &K::clicked, this, basis::geschuetzt_ohne_argumente(ort, std::move(arbeit)));
    };

    klick(btn_neu, "Neuer Artikel", [this] { artikel_anlegen(false); });
    klick(leer_knopf, "Von Hand anlegen", [this] { artikel_anlegen(false); });
    klick(btn_bearbeiten, "Bearbeiten", [this] { artikel_bearbeiten(); });
    klick(btn_quelle, "Quelle hinzufügen", [this] { quelle_hinzufuegen(); });
    klick(btn_zurueck, "Zurücknehmen", [this] { schritt_zurueck(); });
    klick(btn_artikel, "Artikelmenü", [this] { menue_artikel(); });
    klick(btn_abfrage, "Abfragemenü", [this] { menue_abfrage(); });
    klick(btn_shops, "Händlermenü", [this] { menue_shops(); });
    klick(btn_suchen, "Beim Wettbewerber suchen", [this] { artikel_suchen(); });
    // The click's checked state must not become the search term.
    klick(btn_marktvergleich, "Marktvergleich", [this] { marktvergleich(); });
    klick(btn_loeschen, "Löschen", [this] { artikel_loeschen(); });
    klick(btn_shop, "Händler öffnen", [this] { shop_oeffnen(); });
    klick(btn_vorlagen, "Händler-Vorlagen", [this] { shopvorlage_bearbeiten(); });
    // Left click: the menu opens at the button's bottom-left corner, in the same button
    // coordinates as the right click below.
    klick(btn_alle, "Preisabfrage-Menü", [this] { preisabfrage_menue(btn_alle->rect().bottomLeft()); });
    klick(btn_auswahl, "Auswahl abfragen", [this] { abfragen(false); });
    connect(btn_alle, &QWidget::customContextMenuRequested, this,
            bewacht_mit<const QPoint&>("Preisabfrage-Menü", [this](const QPoint& punkt) { preisabfrage_menue(punkt); }));
    btn_alle->setContextMenuPolicy(Qt::CustomContextMenu);
    btn_alle->setToolTip(t("Öffnet die Auswahl: alle oder markierte Artikel zuverlässig und vollständig aktualisieren."));
    btn_auswahl->setToolTip(t("Aktualisiert die ausgewählten Artikel vollständig \u2013 einschließlich Preisen, "
                              "Staffelpreisen, Zusatzfeldern und fehlender Produktbilder."));
    klick(btn_stopp, "Abbrechen", [this] { abfrage_abbrechen(); });
    klick(btn_export, "Exportmenü", [this] { export_menue(); });
    // A button click names no start page.
    klick(btn_einstellungen, "Einstellungen", [this] { einstellungen(std::nullopt); });
    klick(btn_mitteilungen, "Mitteilungen", [this] { mitteilungen_anzeigen(); });
    klick(btn_thema, "Thema wechseln", [this] { thema_wechseln(); });

    connect(listenzoom, &QSlider::valueChanged, this,
            bewacht_mit<int>("Listenzoom", [this](int prozent) { _listenzoom_setzen(prozent); }));
    connect(tabelle, &mainwindow::ZoomTabelle::zoomGeaendert, listenzoom, &QSlider::setValue);
    klick(zoom_minus, "Liste verkleinern", [this] { listenzoom->setValue(listenzoom->value() - 10); });
    klick(zoom_plus, "Liste vergrößern", [this] { listenzoom->setValue(listenzoom->value() + 10); });
    auto* zoom_reset = new QShortcut(QKeySequence(QStringLiteral("Ctrl+0")), tabelle);
    connect(zoom_reset, &QShortcut::activated, this, basis::geschuetzt_ohne_argumente("Zoom zurücksetzen", [this] { listenzoom->setValue(100); }));

    connect(schalter_thema, &QAbstractButton::toggled, this,
            bewacht_mit<bool>("Themenschalter", [this](bool dunkel) { _thema_geschaltet(dunkel); }));
    klick(btn_hilfe, "Hilfemenü", [this] { hilfe_menue(); });
    auto* handbuch_taste = new QShortcut(QKeySequence(QStringLiteral("F1")), this);
    connect(handbuch_taste, &QShortcut::activated, this, basis::geschuetzt_ohne_argumente("Handbuch", [this] { handbuch_zeigen(); }));
    klick(btn_import, "Importmenü", [this] { import_menue(); });

    // The typed text is read by the load itself.
    connect(suche, &QLineEdit::textChanged, this, basis::geschuetzt_ohne_argumente("Suche", [this] { tabelle_laden(); }));
    connect(suche, &QLineEdit::returnPressed, this, basis::geschuetzt_ohne_argumente("Suchbegriff", [this] { _such_begriff_festschreiben(); }));

    connect(tabelle, &QTableWidget::itemSelectionChanged, this, basis::geschuetzt_ohne_argumente("Detailansicht", [this] { detail_anzeigen(); }));
    connect(tabelle, &QTableWidget::itemChanged, this,
            bewacht_mit<QTableWidgetItem*>("Haken", [this](QTableWidgetItem* zelle) { _haken_geaendert(zelle); }));
    // The frozen view's header sections are the table's logical columns.
    connect(tabelle->horizontalHeader(), &QHeaderView::sectionClicked, this,
            bewacht_mit<int>("Spalte markieren", [this](int spalte) { spalte_markieren(spalte); }));
    connect(tabelle->fixieransicht->horizontalHeader(), &QHeaderView::sectionClicked, this,
            bewacht_mit<int>("Spalte markieren", [this](int spalte) { spalte_markieren(spalte); }));
    // The fold handler measures the arrow zone on the click's own position.
    _klickorte_verfolgen();
    connect(tabelle, &QTableWidget::cellClicked, this,
            bewacht_mit<int, int>("Gruppe umklappen", [this](int zeile, int spalte) { gruppe_umklappen(zeile, spalte); }));
    // The frozen view shares the table's model, so its row and column name the same cell.
    connect(tabelle->fixieransicht, &QAbstractItemView::clicked, this,
            bewacht_mit<const QModelIndex&>("Gruppe umklappen",
                                            [this](const QModelIndex& index) { gruppe_umklappen(index.row(), index.column()); }));

    connect(zeitraumwahl, &QComboBox::currentIndexChanged, this, basis::geschuetzt_ohne_argumente("Zeitraum", [this] { detail_anzeigen(); }));
    klick(btn_messnachweise, "Messnachweise", [this] { messnachweise_zeigen(); });
    // A double click edits the entry that counts as marked; the clicked row is not passed.
    connect(tabelle, &QAbstractItemView::doubleClicked, this, basis::geschuetzt_ohne_argumente("Bearbeiten", [this] { artikel_bearbeiten(); }));
    connect(tabelle->fixieransicht, &QAbstractItemView::doubleClicked, this,
            basis::geschuetzt_ohne_argumente("Bearbeiten", [this] { artikel_bearbeiten(); }));
}
