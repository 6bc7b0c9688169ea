// The main commands wired together once every widget exists: buttons, shortcuts, the
// article table and its frozen view towards the window's commands and the detail pane, and
// the status line's zoom. The bars' and components' own controls are connected where they
// are built. Every handler runs under the one guard, so no exception leaves a slot.
#include "mainwindow/hauptfenster.h"
#include "befehlsmenues/befehlsmenues.h"
#include "einstellungen/befehl.h"
#include "exportbefehle/exportbefehle.h"

#include "artikelbefehle/artikelbefehle.h"
#include "artikelliste/artikelliste.h"
#include "basis/fehler.h"
#include "detailbereich/detailbereich.h"
#include "haendlerseite/haendlerseite.h"
#include "hilfebefehle/hilfebefehle.h"
#include "laufsteuerung/laufsteuerung.h"
#include "schrittbefehle/schrittbefehle.h"
#include "serverdienste/serverdienste.h"
#include "shopbefehle/shopbefehle.h"
#include "sprache/sprache.h"
#include "tabellen/zoomtabelle.h"
#include "theme/schalter.h"
#include "theme/tasten.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTableView>

using sprache::t;

namespace {

// The quit key where the window's shortcut does not fire: while a modal dialog holds the
// program (Qt gives no shortcut of a window it blocks the key), and where no window of the
// program is active (without a window manager nobody activates the main window again once a
// dialog has closed). The key still reaches the modal dialog or the window under the pointer;
// it is taken here.
class BeendenOhneAktivesFenster : public QObject {
public:
    BeendenOhneAktivesFenster(QObject* eltern, std::function<void()> beenden)
        : QObject(eltern), beenden_(std::move(beenden)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~BeendenOhneAktivesFenster() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* gegenstand, QEvent* ereignis) override {
        if (ereignis->type() != QEvent::KeyPress || !gegenstand->isWidgetType() ||
            (QApplication::activeWindow() && !QApplication::activeModalWidget()))
            return false;
        const auto* taste = static_cast<QKeyEvent*>(ereignis);
        if (QKeySequence(taste->keyCombination()) != theme::beenden_taste()) return false;
        basis::geschuetzt("Beenden", beenden_);
        return true;
    }

private:
    std::function<void()> beenden_;
};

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
    tabellen::ZoomTabelle* tabelle = liste_->tabelle();
    // A widget missing here is a fault of the build order: construction ends with it
    // instead of leaving a command silently dead.
    const std::pair<const char*, const QObject*> benoetigt[] = {
        {"btn_neu", knopf("btn_neu")}, {"leer_knopf", leer_knopf}, {"btn_bearbeiten", knopf("btn_bearbeiten")},
        {"btn_quelle", knopf("btn_quelle")}, {"btn_zurueck", knopf("btn_zurueck")}, {"btn_artikel", knopf("btn_artikel")},
        {"btn_abfrage", knopf("btn_abfrage")}, {"btn_shops", knopf("btn_shops")}, {"btn_suchen", knopf("btn_suchen")},
        {"btn_marktvergleich", knopf("btn_marktvergleich")}, {"btn_loeschen", knopf("btn_loeschen")}, {"btn_shop", knopf("btn_shop")},
        {"btn_vorlagen", knopf("btn_vorlagen")}, {"btn_alle", knopf("btn_alle")}, {"btn_auswahl", knopf("btn_auswahl")},
        {"btn_stopp", knopf("btn_stopp")}, {"btn_export", knopf("btn_export")}, {"btn_einstellungen", btn_einstellungen},
        {"btn_mitteilungen", btn_mitteilungen}, {"btn_thema", knopf("btn_thema")}, {"listenzoom", listenzoom},
        {"tabelle", tabelle}, {"fixieransicht", tabelle ? tabelle->fixieransicht : nullptr},
        {"zoom_minus", zoom_minus}, {"zoom_plus", zoom_plus}, {"schalter_thema", schalter_thema},
        {"btn_hilfe", knopf("btn_hilfe")}, {"btn_import", knopf("btn_import")},
    };
    for (const auto& [name, objekt] : benoetigt)
        if (!objekt)
            throw basis::Laufzeitfehler(t("Das Hauptfenster ist unvollständig: „{name}“ fehlt.", {{u"name", QLatin1String(name)}}));

    using K = QPushButton;
    const auto klick = [this](QPushButton* ziel, const char* ort, auto arbeit) {
        connect(ziel, &K::clicked, this, basis::geschuetzt_ohne_argumente(ort, std::move(arbeit)));
    };

    klick(knopf("btn_neu"), "Neuer Artikel", [this] { befehle_->artikel_anlegen(false); });
    klick(leer_knopf, "Von Hand anlegen", [this] { befehle_->artikel_anlegen(false); });
    klick(knopf("btn_bearbeiten"), "Bearbeiten", [this] { befehle_->artikel_bearbeiten(); });
    klick(knopf("btn_quelle"), "Quelle hinzufügen", [this] { befehle_->quelle_hinzufuegen(); });
    klick(knopf("btn_zurueck"), "Zurücknehmen", [this] { schrittbefehle_->schritt_zurueck(); });
    klick(knopf("btn_artikel"), "Artikelmenü", [this] { befehlsmenues_->menue_artikel(); });
    klick(knopf("btn_abfrage"), "Abfragemenü", [this] { befehlsmenues_->menue_abfrage(); });
    klick(knopf("btn_shops"), "Händlermenü", [this] { befehlsmenues_->menue_shops(); });
    klick(knopf("btn_suchen"), "Beim Wettbewerber suchen", [this] { befehle_->artikel_suchen(); });
    // The click's checked state must not become the search term.
    klick(knopf("btn_marktvergleich"), "Marktvergleich", [this] { befehle_->marktvergleich(); });
    klick(knopf("btn_loeschen"), "Löschen", [this] { befehle_->artikel_loeschen(); });
    klick(knopf("btn_shop"), "Händler öffnen", [this] { shopbefehle_->shop_oeffnen(); });
    klick(knopf("btn_vorlagen"), "Händler-Vorlagen", [this] { haendlerseite_->shopvorlage_bearbeiten(); });
    // Left click: the menu opens at the button's bottom-left corner, in the same button
    // coordinates as the right click below.
    QPushButton* const alle = knopf("btn_alle");
    klick(alle, "Preisabfrage-Menü", [this, alle] { steuerung_->preisabfrage_menue(alle, alle->rect().bottomLeft()); });
    klick(knopf("btn_auswahl"), "Auswahl abfragen", [this] { abfragen(false); });
    connect(alle, &QWidget::customContextMenuRequested, this,
            bewacht_mit<const QPoint&>("Preisabfrage-Menü", [this, alle](const QPoint& punkt) { steuerung_->preisabfrage_menue(alle, punkt); }));
    alle->setContextMenuPolicy(Qt::CustomContextMenu);
    alle->setToolTip(t("Öffnet die Auswahl: alle oder markierte Artikel zuverlässig und vollständig aktualisieren."));
    knopf("btn_auswahl")->setToolTip(t("Aktualisiert die ausgewählten Artikel vollständig \u2013 einschließlich Preisen, "
                                       "Staffelpreisen, Zusatzfeldern und fehlender Produktbilder."));
    klick(knopf("btn_stopp"), "Abbrechen", [this] { steuerung_->abfrage_abbrechen(); });
    klick(knopf("btn_export"), "Exportmenü", [this] { exportbefehle_->export_menue(); });
    // A button click names no start page.
    klick(btn_einstellungen, "Einstellungen", [this] { einstellungsbefehl_->einstellungen(std::nullopt); });
    klick(btn_mitteilungen, "Mitteilungen", [this] { serverdienste_->mitteilungen_anzeigen(); });
    klick(findChild<QPushButton*>(QStringLiteral("btn_beenden")), "Beenden", [this] { _beenden_befehl(); });
    // The desktop's quit key, from every window of the program: a real quit, also where
    // closing the window only hides it in the tray.
    auto* beenden_taste = new QShortcut(theme::beenden_taste(), this);
    beenden_taste->setContext(Qt::ApplicationShortcut);
    connect(beenden_taste, &QShortcut::activated, this, basis::geschuetzt_ohne_argumente("Beenden", [this] { _beenden_befehl(); }));
    new BeendenOhneAktivesFenster(this, [this] { _beenden_befehl(); });
    klick(knopf("btn_thema"), "Thema wechseln", [this] { thema_wechseln(); });

    connect(listenzoom, &QSlider::valueChanged, this,
            bewacht_mit<int>("Listenzoom", [this](int prozent) { _listenzoom_setzen(prozent); }));
    connect(tabelle, &tabellen::ZoomTabelle::zoomGeaendert, listenzoom, &QSlider::setValue);
    klick(zoom_minus, "Liste verkleinern", [this] { listenzoom->setValue(listenzoom->value() - 10); });
    klick(zoom_plus, "Liste vergrößern", [this] { listenzoom->setValue(listenzoom->value() + 10); });
    auto* zoom_reset = new QShortcut(QKeySequence(QStringLiteral("Ctrl+0")), tabelle);
    connect(zoom_reset, &QShortcut::activated, this, basis::geschuetzt_ohne_argumente("Zoom zurücksetzen", [this] { listenzoom->setValue(100); }));

    connect(schalter_thema, &QAbstractButton::toggled, this,
            bewacht_mit<bool>("Themenschalter", [this](bool dunkel) { _thema_geschaltet(dunkel); }));
    klick(knopf("btn_hilfe"), "Hilfemenü", [this] { hilfebefehle_->hilfe_menue(); });
    auto* handbuch_taste = new QShortcut(QKeySequence(QStringLiteral("F1")), this);
    connect(handbuch_taste, &QShortcut::activated, this, basis::geschuetzt_ohne_argumente("Handbuch", [this] { hilfebefehle_->handbuch_zeigen(); }));
    klick(knopf("btn_import"), "Importmenü", [this] { befehlsmenues_->import_menue(); });

    // Bound to the pane, so that a selection change while the window is taken down reaches
    // no pane that is gone.
    connect(tabelle, &QTableWidget::itemSelectionChanged, detail_,
            basis::geschuetzt_ohne_argumente("Detailansicht", [this] { detail_->detail_anzeigen(); }));
    // The pane shows the highlighted row, which moves also without a change of the selection
    // (keys while rows are checked, a click into a checked row).
    connect(tabelle, &QTableWidget::currentCellChanged, detail_,
            basis::geschuetzt_als("Detailansicht", [this](int zeile, int, int vorige_zeile, int) {
                if (zeile != vorige_zeile) detail_->detail_anzeigen();
            }));
    // Without check marks the selection is what the commands act on: the ribbon follows it
    // through the detail refresh, which brings it in line first.
    // A double click edits the entry that counts as marked; the clicked row is not passed.
    connect(tabelle, &QAbstractItemView::doubleClicked, this, basis::geschuetzt_ohne_argumente("Bearbeiten", [this] { befehle_->artikel_bearbeiten(); }));
    connect(tabelle->fixieransicht, &QAbstractItemView::doubleClicked, this,
            basis::geschuetzt_ohne_argumente("Bearbeiten", [this] { befehle_->artikel_bearbeiten(); }));
}
