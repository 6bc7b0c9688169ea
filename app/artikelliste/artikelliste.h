#pragma once
// The main window's article list: the search field and the filter bar above the list, the
// article table itself, and the list state behind them (search groups, filter choices, the
// last-run filter, unfolded groups, the reload lock). The list fills the table, groups it,
// filters it and keeps its saved views; the columns, sorting, check marks and copying belong
// here too.
//
// The main window builds it in two steps, where its construction places the two parts: the
// filter bar (constructor) and the table (tabelle_bauen). It reports to the status line
// through `melden` and announces every completed reload through `liste_geladen`.

#include "basis/json.h"
#include "mainwindow/suchgruppen.h"
#include "theme/farben.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class Flussbereich;
class QAbstractItemView;
class QAction;
class QComboBox;
class QHeaderView;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidgetItem;
class QTimer;
class QWidget;

namespace db {
class Datenbank;
class Zeile;
struct Gruppe;
}  // namespace db

namespace mainwindow {
class HakenDelegate;
class ZoomTabelle;
}  // namespace mainwindow

namespace artikelliste {

class Artikelliste : public QObject {
    Q_OBJECT

public:
    // Builds the search field and the filter bar as children of `eltern` (not yet placed) and
    // reads the stored wish for the detail column. `farben` is the palette in force; the
    // theme application hands over later ones through farben_setzen.
    Artikelliste(db::Datenbank& datenbank, const theme::Palette& farben, QWidget* eltern);
    ~Artikelliste() override;

    // Builds the article table as a child of `eltern` and returns it for its page: 16 columns,
    // cells selected one by one, never edited in place, the select-all header, the check-box
    // column, the column menus, the delayed storing of column widths and order, the copy key
    // and the fold clicks of the grouped view. Once only.
    mainwindow::ZoomTabelle* tabelle_bauen(QWidget* eltern);

    // The parts the window places and the ones its commands act on.
    QWidget* filterleiste() const { return filterleiste_; }
    QLineEdit* suchfeld() const { return suche_; }
    // Null until tabelle_bauen.
    mainwindow::ZoomTabelle* tabelle() const { return tabelle_; }

    // A new palette: header box, check boxes and selection colours of the table.
    void farben_setzen(const theme::Palette& farben);
    // The filter bar's icon in `farben`.
    void zeichen_setzen(const theme::Palette& farben);

    // "gruppe" or "einzeln", the data of the view choice.
    QString _ansicht() const;

    // Rebuilds the article list with the current search, filters and view; does nothing while
    // a filter command holds the reload lock. An error of the loader reaches the caller, and
    // then liste_geladen is not emitted.
    void tabelle_laden();
    // Refills the retailer, profile and area choices, keeping what is chosen; loads nothing.
    void _filterlisten_fuellen();
    // True exactly while the loader runs: the check-mark handler then ignores the items the
    // loader writes.
    bool tabelle_baut() const { return tabelle_baut_; }

    // Focus into the search field with its text selected.
    void _suche_ansteuern();
    // Without an argument (or true) as _suche_ansteuern; false clears the search (which
    // reloads) and focuses the table.
    void suche_umschalten(std::optional<bool> an = std::nullopt);
    // Empties search groups and search field, sets the four filter choices to their first
    // entry and ends the last-run filter, then reloads once. The view choice stays.
    void filter_zuruecksetzen();
    // Restricts the list to the sources `ids` of a category of the last run, named `name`:
    // search field and the four filter choices are reset under the reload lock; loads
    // nothing itself.
    void lauf_filter_setzen(const QSet<qint64>& ids, const QString& name);

    // The wish for the detail column (setting "details_sichtbar"), switched by the details
    // button of the filter bar.
    bool details_gewuenscht() const { return details_gewuenscht_; }
    // The details button's caption and tooltip from that wish.
    void _details_knopf_aktualisieren();

    // List state, read-only.
    const mainwindow::Gruppenliste& suchgruppen() const { return suchgruppen_; }
    const std::optional<QSet<qint64>>& lauf_filter_ids() const { return lauf_filter_ids_; }
    const QString& lauf_filter_name() const { return lauf_filter_name_; }
    // Keys of the unfolded groups (see _gruppenschluessel); kept for the list's life, never
    // stored, so unfolding survives reloads, sorting and filtering.
    const QSet<QString>& offene_gruppen() const { return offene_gruppen_; }

    // The pieces of the chip row and of the views menu. Their builders (_filterchips_aktualisieren,
    // filteransichten_menue) are not part of this edition yet; until then these are reached
    // from outside only.
    //
    // One filter chip after the search chips: label, value, and what a click does.
    struct Filterchip {
        QString label;
        QString wert;
        std::function<void()> aktion;
    };
    // The chips of the active filters: the last-run filter, then every filter choice whose
    // current value is not "" (a click resets that choice to its first entry).
    std::vector<Filterchip> _filterchips_filter();
    // The chip's button "label: wert  ×" (without a parent: the chip row takes it); a click
    // runs the chip's action.
    QPushButton* _filterchip_knopf(const Filterchip& chip);
    // Adds the menu entry that opens `ansicht` (text: its name).
    QAction* _filteransicht_eintrag(QMenu* menue, const basis::Json& ansicht);
    // Applies a saved view to search groups, search text, the four filter choices and the
    // view under the reload lock, then reloads once and reports it.
    void filteransicht_anwenden(const basis::Json& eintrag);

    // ==== public: loading and filter (table fill, grouped view, filter, cell emphasis) ====
    // ==== end: loading and filter ====
    // ==== public: search chips and saved views ====
    // ==== end: search chips and saved views ====
    // ==== public: columns and sorting ====
    // The one-row-per-source view's rows in display order: the sort state applied, the sources
    // of one own number kept together.
    std::vector<db::Zeile> _daten_sortieren(const std::vector<db::Zeile>& daten) const;
    // The grouped view's records in display order.
    std::vector<db::Gruppe> _liste_sortieren(const std::vector<db::Gruppe>& eintraege) const;
    // Applies the current view's stored column layout to the table a fill has just written;
    // `dehnbar` is the logical index of the column that stretches.
    void _spalten_einrichten(const QStringList& spalten, std::optional<int> dehnbar);
    // ==== end: columns and sorting ====
    // ==== public: check marks, selection and copying ====
    // ==== end: check marks, selection and copying ====

signals:
    // After every completed reload.
    void liste_geladen();
    // A one-line message for the status line.
    void melden(const QString& text);
    // The details button changed the wish for the detail column (already stored).
    void details_umgeschaltet(bool sichtbar);

private slots:
    // Stores the shown column order; serves signals with any arguments (it ignores them).
    void _reihenfolge_geaendert();

private:
    // The loader behind tabelle_laden. Virtual so that a list over other rows (a test's)
    // can bring its own.
    virtual void _tabelle_laden();
    // The guarded frame of tabelle_laden around `lader`: tabelle_baut() while it runs (reset
    // also when it throws), then the check summary marked stale and liste_geladen() emitted;
    // none of these after a failure.
    void _liste_neu_laden(const std::function<void()>& lader);
    void _filterchips_aktualisieren();
    void _such_begriff_festschreiben();
    void filteransichten_menue();
    void _ansicht_gewechselt();
    void _details_umschalten(bool sichtbar);
    void _lauf_filter_entfernen();
    void noch_nicht_gebaut(const QString& name);

    // Grouped view.
    void _klickorte_verfolgen();
    bool _klick_traf_pfeil(int zeile) const;
    // Cell click in the grouped view: folds or unfolds the clicked group row (arrow in the name
    // cell, anywhere in the sources cell) and reloads the list.
    void gruppe_umklappen(int zeile, int spalte);
    void _quellenzeile(int zeile, const db::Zeile& quelle, const db::Gruppe& gruppe);
    std::pair<QString, QString> _verfuegbarkeit(const db::Gruppe& gruppe) const;
    QString _haendler_bezeichnung(const db::Zeile& quelle);
    QString _shop_artikelnummer(const db::Zeile& quelle);
    QString _heim_waehrung() const;
    void _haken_setzen(int zeile);

    // Columns, check marks and copying.
    void spaltenmenue(const QPoint& punkt, QHeaderView* menue_kopf = nullptr);
    void _breiten_sichern();
    void auswahl_kopieren();
    void _alle_umschalten();
    Qt::CheckState _haken_gesamtzustand();
    void _haken_stand_veraltet();
    void _haken_geaendert(QTableWidgetItem* zelle);
    void spalte_markieren(int spalte);

    // ==== private: loading and filter ====
    // ==== end: loading and filter ====
    // ==== private: search chips and saved views ====
    // ==== end: search chips and saved views ====
    // ==== private: columns and sorting ====
    // ==== end: columns and sorting ====
    // ==== private: check marks, selection and copying ====
    // ==== end: check marks, selection and copying ====

    db::Datenbank& db_;
    const theme::Palette* farben_;

    QWidget* filterleiste_ = nullptr;
    QLabel* filterzeichen_ = nullptr;
    QLineEdit* suche_ = nullptr;
    QComboBox* filter_shop_ = nullptr;
    QComboBox* filter_bereich_ = nullptr;
    // Data "gruppe" (one row per own article number) or "einzeln" (one row per source).
    QComboBox* ansichtswahl_ = nullptr;
    QComboBox* filter_profil_ = nullptr;
    QComboBox* filter_zustand_ = nullptr;
    QPushButton* btn_filter_weg_ = nullptr;
    QPushButton* btn_filter_ansichten_ = nullptr;
    QPushButton* btn_details_ = nullptr;
    QLabel* zaehler_ = nullptr;
    Flussbereich* filterchips_ = nullptr;

    mainwindow::ZoomTabelle* tabelle_ = nullptr;
    mainwindow::HakenDelegate* haken_delegate_ = nullptr;
    // Stores the column widths 400 ms after the last resize (single shot).
    QTimer* spaltentakt_ = nullptr;

    // While set, tabelle_laden returns at once: filter commands that change several choices one
    // after another set it so that the list loads once, at their end.
    bool filter_sperre_ = false;
    bool tabelle_baut_ = false;
    // While set, column resizes and moves are not stored: the program applies a layout.
    bool spalten_sperre_ = false;
    bool details_gewuenscht_ = true;
    // The committed search groups, in the order of their chips.
    mainwindow::Gruppenliste suchgruppen_;
    bool suchchip_drag_aktiv_ = false;
    std::optional<QSet<qint64>> lauf_filter_ids_;
    QString lauf_filter_name_;
    QSet<QString> offene_gruppen_;
    // The last mouse press or release on the table or on its frozen view: that view and the
    // position in its viewport. The fold handler measures the arrow zone on it.
    QPointer<QAbstractItemView> klick_ansicht_;
    QPoint klick_ort_;
};

}  // namespace artikelliste
