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

#include "artikelliste/listenpuffer.h"
#include "artikelliste/sortierung.h"
#include "basis/json.h"
#include "db/zeile.h"
#include "suchchip/suchchip.h"
#include "suchgruppen/suchgruppen.h"
#include "theme/farben.h"

#include <QObject>
#include <QThreadPool>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class Flussbereich;
class QAbstractItemView;
class QAction;
class QComboBox;
class QEvent;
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

namespace tabellen {
class HakenDelegate;
class ZoomTabelle;
}  // namespace tabellen

namespace artikelliste {

// The most a filter chip ("Händler: …  ×") may take.
inline constexpr int FILTERCHIP_HOECHSTBREITE = 260;

// `ids` with every id kept once, at its first place.
QList<qint64> einmal(const QList<qint64>& ids);

// The search chips of the chip row call back into the list through Suchgruppenfenster.
class Artikelliste : public QObject, public suchchip::Suchgruppenfenster {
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
    tabellen::ZoomTabelle* tabelle_bauen(QWidget* eltern);

    // The parts the window places and the ones its commands act on.
    QWidget* filterleiste() const { return filterleiste_; }
    QLineEdit* suchfeld() const { return suche_; }
    // The state filter ("Alle Zustände", ..., data "fehler" for "Nur mit Problemen").
    QComboBox* zustandsfilter() const { return filter_zustand_; }
    // Null until tabelle_bauen. Every row of the last reload is written in it.
    tabellen::ZoomTabelle* tabelle() const {
        _fuellung_abschliessen();
        return tabelle_;
    }

    // A fill of many rows writes them in slices, between which the window answers: the rows
    // the user sees first, the others at the next turns of the event loop. A reload, a press
    // or key into the table and every reader of the rows write the rest first; the reload's
    // end (the selection kept, liste_geladen) follows the last slice.
    // A reload of many sources works out beside the window which rows it shows (filter,
    // counts, order, groups) before its first slice; fuellt() holds from its start, and every
    // reader of the rows waits for that work where it still runs.
    bool fuellt() const { return bool(fuellung_) || bool(ermittlung_); }
    // Writes the fill's rows up to `bis` (exclusive), all of them with -1.
    void _fuellen_bis(int bis) const;
    void _fuellung_abschliessen() const { _fuellen_bis(-1); }
    // Runs `danach` once the fill under way is written; at once without one.
    void _nach_der_fuellung(std::function<void()> danach);
    // Rows per slice, and the slices the fills have written so far.
    void _scheibengroesse_setzen(int zeilen) { scheibe_ = std::max(1, zeilen); }
    int _fuellscheiben() const { return fuellscheiben_; }

    // A new palette: header box, check boxes and selection colours of the table.
    void farben_setzen(const theme::Palette& farben);
    // The filter bar's icon in `farben`.
    void zeichen_setzen(const theme::Palette& farben);

    // "gruppe" or "einzeln", the data of the view choice.
    QString _ansicht() const;

    // Rebuilds the article list with the current search, filters and view; does nothing while
    // a filter command holds the reload lock or the first read beside the window runs. An error of the loader reaches the caller, and
    // then liste_geladen is not emitted.
    void tabelle_laden();
    // As tabelle_laden, with every source and field read on a worker first where another
    // connection wrote (an import, another process), so the window goes on meanwhile; the
    // highlighted and selected rows stay so where the list still shows them, and nothing is
    // highlighted where the highlighted row is gone; the filter choices are refilled first.
    // Nothing is reloaded where the read finds the rows as they were. `danach` runs when the
    // reload is done (or found nothing to do). A call while the read of an earlier one runs is
    // served by that read's one reload.
    void tabelle_laden_nebenher(std::function<void()> danach = {});
    // Holds back the reloads beside the window while the returned share lives (a take-back
    // that writes beside the window and reloads after it): a read that comes in meanwhile
    // reloads nothing, and the reload asked for next serves it too; where none is asked for
    // by the time the hold goes, one follows from the event loop.
    std::shared_ptr<void> nebenher_zurueckhalten();
    // Looks every `abstand_ms` (timer "datenstandwecker") whether another connection has written
    // to the store since the list last read it (SQLite's data version, a cheap look) and then
    // reloads it as tabelle_laden_nebenher; not while a dialog or menu is open, a filter
    // command or a reload runs, or the own connection holds uncommitted changes.
    void fremde_aenderungen_beobachten(int abstand_ms);
    // True while such a read beside the window runs.
    bool liest_nebenher() const { return puffer_.liest(); }
    // The first fill of a large store: every source and field, and the filter bar's choices,
    // are read on a worker (as tabelle_laden_nebenher) while the window is already shown, the list saying "Artikelliste
    // wird geladen …" in its place and in the counter line; tabelle_laden meanwhile only waits
    // for that read, whose end fills the list with the filters then chosen (liste_geladen). A
    // store that is no file fills at once.
    void erstes_laden_nebenher();
    // True from erstes_laden_nebenher until the list is filled.
    bool laedt_erstmals() const { return erstes_laden_; }
    // From this many sources on the window's first fill is read beside it (erstes_laden_nebenher).
    static inline qint64 erstes_laden_nebenher_ab = 20000;
    // From this many sources on a reload works out its rows beside the window (see fuellt()).
    static inline std::size_t nebenher_ermitteln_ab = 20000;
    std::size_t _gruppenbauten() const { return puffer_.gruppenbauten(); }
    // Refills the retailer, profile and area choices, keeping what is chosen; loads nothing.
    // Where the reloads' read of every source is current (after a read beside the window, as
    // another connection wrote), the retailers, areas and profile counts are taken from it,
    // worked out there; otherwise the store is asked.
    void _filterlisten_fuellen();
    // What those choices are made of.
    struct Filterdaten {
        // Each with its sources.
        std::vector<std::pair<QString, qint64>> haendler;
        std::vector<std::pair<QString, qint64>> profile;
        QStringList bereiche;
    };
    static Filterdaten _filterdaten_lesen(db::Verbindung& con);
    void _filterlisten_setzen(const Filterdaten& daten);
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
    const suchgruppen::Gruppenliste& suchgruppen() const override { return suchgruppen_; }
    const std::optional<QSet<qint64>>& lauf_filter_ids() const { return lauf_filter_ids_; }
    const QString& lauf_filter_name() const { return lauf_filter_name_; }
    // Keys of the unfolded groups (see _gruppenschluessel); kept for the list's life, never
    // stored, so unfolding survives reloads, sorting and filtering.
    const QSet<QString>& offene_gruppen() const { return offene_gruppen_; }

    // The pieces of the chip row and of the views menu.
    //
    // One filter chip after the search chips: label, value, and what a click does.
    struct Filterchip {
        QString label;
        QString wert;
        std::function<void()> aktion;
        // The value is a retailer's name (with its count): cut as every such name is.
        bool haendler = false;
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

    // --- Loading and filter
    // Sources marked as changed at the last reload, over all sources whatever the filter
    // shows: the window enables its acknowledge button by it.
    qint64 geaenderte_quellen() const { return geaenderte_quellen_; }
    // The retailer's own article number and designation of a source: the trimmed last value
    // of its first field of that name; empty when it has none. During a reload from the
    // fields read for it, otherwise from the database.
    QString _haendler_bezeichnung(const db::Zeile& quelle);
    QString _shop_artikelnummer(const db::Zeile& quelle);
    // The currency symbol of the active market country; "€" when it cannot be found.
    QString _heim_waehrung() const;
    // Every source in list order and the fields of every source, as the reloads read them:
    // kept while the data stays unchanged, read anew after a change.
    // In a large store, while another connection's write is read beside the window, the rows as
    // held (the read started where the watch has not yet): its reload then tells every part.
    std::shared_ptr<const std::vector<db::Zeile>> alle_quellen() {
        return _gehaltenes_geben() ? puffer_.gehaltene_quellen() : puffer_.quellen();
    }
    std::shared_ptr<const Felderkarte> alle_felder() { return _gehaltenes_geben() ? puffer_.gehaltene_felder() : puffer_.felder(); }
    // Worked out of alle_quellen() and alle_felder() beside the list's read (Listenpuffer).
    template <class T>
    std::size_t auswertung_anmelden(std::function<T(const std::vector<db::Zeile>&, const Felderkarte&)> rechnen) {
        return puffer_.auswertung_anmelden([rechnen = std::move(rechnen)](const auto& quellen, const auto& felder) {
            return std::shared_ptr<const void>(std::make_shared<const T>(rechnen(quellen, felder)));
        });
    }
    template <class T>
    std::shared_ptr<const T> auswertung(std::size_t nummer) {
        if (_gehaltenes_geben())
            if (auto gehalten = puffer_.gehaltene_auswertung(nummer)) return std::static_pointer_cast<const T>(gehalten);
        return std::static_pointer_cast<const T>(puffer_.auswertung(nummer));
    }
    // True where the rows as held are given out for now (see alle_quellen()): a large store,
    // another connection wrote, and a second connection can read beside the window.
    bool _gehaltenes_geben();
    // --- Search chips and saved views
    // What the search chips ask of the list. Each operation works on the normalised groups,
    // stores the normalised result and reloads; the last three change nothing and do not
    // reload when the groups or the term are no longer there or nothing would change.
    void suchchip_drag_setzen(bool aktiv) override;
    void _such_gruppe_entfernen(const suchgruppen::Suchgruppe& gruppe) override;
    void _such_gruppen_verknuepfen(const suchgruppen::Suchgruppe& quelle, const suchgruppen::Suchgruppe& ziel) override;
    void _such_begriff_modus_setzen(const suchgruppen::Suchgruppe& gruppe, const suchgruppen::Suchbegriff& begriff,
                                    bool exakt) override;
    void _such_gruppe_trennen(const suchgruppen::Suchgruppe& gruppe) override;
    // Rebuilds the chip row: one SuchChip per group with "ODER" between neighbours, then the
    // filter chips; hidden when empty. Leaves the row alone while a chip is being dragged.
    // Old widgets are only scheduled for deletion: the rebuild runs inside their own clicks.
    void _filterchips_aktualisieren() override;
    bool suchchip_drag_aktiv() const { return suchchip_drag_aktiv_; }

    // The saved views as stored (setting "filter_ansichten"): an array of the records that
    // are objects with a name that counts as set; anything unreadable gives an empty array.
    basis::Json _filteransichten() const;
    // Asks for a name and stores the current filters as a view (replacing one of the same
    // name after asking), sorted by name.
    void filteransicht_speichern();
    // Asks for one saved view and removes every record of that name.
    void filteransicht_loeschen();
    // --- Columns and sorting
    // The one-row-per-source view's rows in display order: the sort state applied, the sources
    // of one own number kept together.
    std::vector<db::Zeile> _daten_sortieren(const std::vector<db::Zeile>& daten) const;
    // The grouped view's display order as positions into `eintraege`, which are kept
    // between reloads and so stay where they are.
    std::vector<std::size_t> _liste_sortieren(const std::vector<db::Gruppe>& eintraege) const;
    // Applies the current view's stored column layout to the table a fill has just written;
    // `dehnbar` is the logical index of the column that stretches.
    void _spalten_einrichten(const QStringList& spalten, std::optional<int> dehnbar);

    // The current view's captions (the shared list) and the settings key of its layout.
    const QStringList& _aktuelle_spalten() const;
    QString _spalten_schluessel() const;
    // The current view's stored layout, read afresh (migrated and repaired on the way).
    basis::Json _spalten_zustand();
    // Stores a whole layout record under the current view's key.
    void _spalten_zustand_sichern(const basis::Json& daten);
    // The second fit once the viewport has its final width; nothing when the table holds
    // another view's columns by then.
    void _nachpassen(const QStringList& spalten, const QSet<QString>& versteckt);
    // Moves the header sections into the stored order, the check column first.
    void _reihenfolge_anwenden(const QStringList& spalten);
    // Hands the stored frozen columns to the table; an empty list means the current view's.
    void _fixierung_anwenden(const QStringList& spalten = {});
    // Lower width bound per logical column at the current zoom: the class minimum or the
    // header caption's need, whichever is larger.
    QList<int> _untergrenzen(const QStringList& spalten) const;
    // The same with the designation's bound for a short room or not.
    QList<int> _untergrenzen(const QStringList& spalten, bool knapp) const;
    // The viewport's width once the vertical scroll bar shows as the rows need it: right
    // after a fill the bar still stands as the previous rows left it.
    int _sichtbreite() const;
    // The bounds of the shown columns up to the cheapest retailer, in their shown order (0
    // where that column is not shown), and whether they exceed the viewport now.
    int _bedarf_bis_haendler(const QList<int>& sichtbar, const QList<int>& grenzen) const;
    bool _raum_knapp() const;
    // Raises every column below its bound, then narrows the widest visible columns until they
    // fit the viewport (not with user widths); the column that takes the free width last.
    // Where even the bounds of the columns up to the cheapest retailer exceed the viewport,
    // the columns read least give way first (hidden until the room is back, the stored
    // choice untouched), so the retailer and its price stay in view.
    void _spalten_einpassen(const QStringList& spalten, const QSet<QString>& versteckt, bool nutzerbreiten = false);
    // Stores the base widths of the visible columns; nothing while the program lays them out.
    void _breiten_sichern();
    // The column that takes the free width of the viewport (the designation, or the first
    // shown column when it is hidden); none once the user has set widths or dragged one, and
    // while columns are frozen. A narrower viewport takes its width back down to its bound.
    std::optional<int> fuell_spalte() const { return fuell_spalte_; }
    void _auffuellen();
    // Gives the column its own content width again (at least its bound), before a fit.
    void _fuellspalte_zuruecksetzen();

    // Column commands of the header menu: each stores the layout, brings the table up to date
    // and reports in the status line.
    void _spalte_sichtbar_setzen(const QString& name, bool sichtbar);
    void _alle_spalten_zeigen();
    void _spaltenbreiten_zuruecksetzen();
    // Ends freezing without a reload.
    void _spaltenfixierung_aufheben();
    // Freezes the shown columns from the left edge up to `name`, in the shown order.
    void _spalten_fixieren_bis(const QString& name);

    // The sort state shared by both views; never stored.
    const std::optional<Sortierung>& sortierung() const { return sortierung_; }
    // Sets the sort (`ab`: descending), reloads and reports it.
    void _sortieren_setzen(const QString& name, bool ab);
    void _sortierung_aufheben();
    // --- Check marks, selection and copying
    // Selects the first row that has a cell equal to `kennung` (trimmed, case-folded, so
    // "STRASSE " finds "straße") and brings it into view; false, selecting nothing, when no
    // row has one.
    bool zeile_waehlen(const QString& kennung);
    // Clears the search field, reloads, then selects the row of the source `artikel_id` and
    // brings it into view; false, selecting nothing, when the list does not show it.
    bool quelle_waehlen(qint64 artikel_id);
    // The row menu's commands: check every shown row and focus the table; clear every mark
    // and the cell selection; invert every mark (the selection stays).
    void tabelle_alles_markieren();
    void auswahl_aufheben();
    void markierung_umkehren();
    // Row lists, ascending and each row once. The marked rows are the checked rows, or the
    // rows of the selected cells while no row is checked.
    std::vector<int> _gehakte_zeilen() const;
    std::vector<int> _ausgewaehlte_zeilen() const;
    std::vector<int> _markierte_zeilen() const;
    // The single marked row; none with no or several marked rows.
    std::optional<int> _eine_auswahlzeile() const;
    // Grouped view with one marked group row: its group key and its source ids.
    std::optional<std::pair<QString, QList<qint64>>> _gewaehlte_gruppe() const;
    // The table's current row is a source row under a group: it carries no group key. The
    // current cell's row counts, not the marked rows.
    bool aktuelle_zeile_ist_quelle() const;
    // The source ids of the marked rows, in row order; not made unique (a checked group row
    // and a checked source row below it both give that source).
    QList<qint64> _markierte_ids() const;
    // The marked sources each once (einmal over _markierte_ids): what every command over the
    // marked rows acts on, so that a source whose group row and own row are both marked is
    // read, deleted or passed on once.
    QList<qint64> markierte_quellen() const;
    // The row the table highlights (its current row), whatever is checked or selected: its
    // source ids (a group row: all of the group's) and, for a group row, its group key with
    // them. The detail pane shows this row.
    QList<qint64> aktuelle_ids() const;
    std::optional<std::pair<QString, QList<qint64>>> aktuelle_gruppe() const;
    // (articles, sources) behind the marked rows, each counted once; own numbers count by the
    // program's number key, and in the grouped view a source belongs to the article of its
    // group row, so the counts match the groups whichever of a group's rows are marked.
    std::pair<int, int> _markierung_zaehlen() const;
    // Copies the selected cells as tab-separated text and as an HTML table, reports the row
    // count and runs the frame round them (the table's Copy key).
    void auswahl_kopieren();

signals:
    // After every completed reload.
    void liste_geladen();
    // The user or a batch command changed check marks: the ribbon follows. Not emitted by
    // reloads (liste_geladen covers those).
    void markierung_geaendert();
    // A one-line message for the status line.
    void melden(const QString& text);
    // The details button changed the wish for the detail column (already stored).
    void details_umgeschaltet(bool sichtbar);

protected:
    // Viewport resizes of the table hand the free width out again.
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private slots:
    // Stores the shown column order; serves signals with any arguments (it ignores them).
    void _reihenfolge_geaendert();

private:
    // The loader behind tabelle_laden. Virtual so that a list over other rows (a test's)
    // can bring its own.
    virtual void _tabelle_laden();
    // The reload's work beside the window: what it reads, what it works out, and whether it
    // is in. Handed to the worker whole; the window takes the result once (see fuellt()).
    struct Ermittlung;
    // Takes the work under way over and fills from it once it is in, waiting for it with
    // `warten`; nothing without one, or while it runs and `warten` is false.
    void _ermittlung_uebernehmen(bool warten) const;
    // Fills the table from a finished work as the reload would have done in one go.
    void _ermittelt_zeigen(Ermittlung& e);
    // Writes the rest of a fill under way, without waiting for a work beside the window.
    void _begonnene_fuellung_abschliessen() const;
    void _begonnene_fuellung_bis(int bis) const;
    // The guarded frame of tabelle_laden around `lader`: tabelle_baut() while it runs (reset
    // also when it throws), then the check summary marked stale and liste_geladen() emitted;
    // none of these after a failure.
    void _liste_neu_laden(const std::function<void()>& lader);
    void _laden_mit_auswahl();
    // Highlights the row standing for `aktuell` in `spalte` and selects those standing for
    // `gewaehlt`, where the list still shows them.
    void _auswahl_wiederherstellen(int spalte, const QString& aktuell, const QSet<QString>& gewaehlt);
    void _fremde_aenderungen_pruefen();
    void _such_begriff_festschreiben();
    void filteransichten_menue();
    void _ansicht_gewechselt();
    void _details_umschalten(bool sichtbar);
    void _lauf_filter_entfernen();

    // Grouped view.
    void _klickorte_verfolgen();
    bool _klick_traf_pfeil(int zeile) const;
    // Cell click in the grouped view: folds or unfolds the clicked group row (arrow in the name
    // cell, anywhere in the sources cell) and reloads the list.
    void gruppe_umklappen(int zeile, int spalte);
    void _quellenzeile(int zeile, const db::Zeile& quelle, const db::Gruppe& gruppe);
    std::pair<QString, QString> _verfuegbarkeit(const db::Gruppe& gruppe) const;
    void _haken_setzen(int zeile);
    // The source ids of one row (see _markierte_ids) and its group (see _gewaehlte_gruppe).
    QList<qint64> _ids_der_zeile(int zeile) const;
    std::optional<std::pair<QString, QList<qint64>>> _gruppe_der_zeile(int zeile) const;

    // Columns, check marks and copying.
    void spaltenmenue(const QPoint& punkt, QHeaderView* menue_kopf = nullptr);
    void _alle_umschalten();
    Qt::CheckState _haken_gesamtzustand();
    void _haken_stand_veraltet();
    void _haken_geaendert(QTableWidgetItem* zelle);
    void spalte_markieren(int spalte);

    // --- Loading and filter
    // The four filter choices of the bar ("" for no restriction), read once per reload.
    struct Filterwahl {
        QString shop, bereich, profil, zustand;
    };
    Filterwahl _filterwahl() const;
    // Registers what _filterlisten_fuellen takes from the reloads' read.
    void _filterlisten_anmelden();
    std::size_t filterlisten_nr_ = 0;
    // The source passes the search (prepared once per reload) and the four filter choices.
    // Reads nothing but its arguments (the store's rule for a source's set-up among them), so
    // the reload's workers may ask it.
    static bool passt_zum_filter(db::Datenbank& datenbank, const db::Zeile& eintrag, const std::vector<db::Zeile>& felder,
                                 const suchgruppen::Suchpruefung& suche, const Filterwahl& wahl);
    // The fills of the two views from the filtered sources.
    // `daten` in their order; the groups (shared with the cells, which make their tooltips
    // from the records when shown) in the order `folge` gives.
    void _einzeln_zeigen(std::vector<db::Zeile> daten);
    // The header of the single (`gruppe` false) or the combined view: its columns and captions.
    void _kopf_zeigen(bool gruppe);
    void _gruppen_zeigen(std::shared_ptr<const std::vector<db::Gruppe>> gruppen, std::vector<std::size_t> folge);
    // Font, alignment and colour of a cell of the one-row-per-source view by its column.
    void _zelle_betonen(QTableWidgetItem* zelle, int spalte) const;
    // The fields of a source: from the reload's map while one runs, else from the database.
    std::vector<db::Zeile> _felder_von(const db::Zeile& quelle);
    // The fields of every source, read once per reload (source id -> its fields); null
    // outside a reload.
    std::shared_ptr<const Felderkarte> felder_karte_;
    qint64 geaenderte_quellen_ = 0;
    // The active market's currency, read once per reload.
    std::optional<QString> heim_waehrung_lauf_;
    // --- Search chips and saved views
    // The window the list lives in: parent of its dialogs and menus.
    QWidget* _dialog_eltern() const;
    // The current filters as a view record named `name`, keys in their stored order.
    basis::Json _filteransicht_aus_filtern(const QString& name) const;
    void _filteransichten_schreiben(const basis::Json& ansichten);
    // --- Columns and sorting
    // A caption as the current view's header names it, on one line (grouped view: its display text).
    QString _anzeigename(const QString& name) const;
    std::optional<Sortierung> sortierung_;
    // --- Check marks, selection and copying
    // Selects row `zeile` and scrolls its first cell into view.
    void _zeile_zeigen(int zeile);
    void _alle_haken(bool gesetzt);
    // Sets every check item in one pass: true checks, false unchecks, none inverts. Signals
    // and painting are off meanwhile and restored on every way out; summary, header box and
    // ribbon follow once.
    void _haken_gebuendelt(std::optional<bool> ziel);
    // A selected range by its corner cells.
    struct Kopierbereich {
        int oben = 0;
        int links = 0;
        int unten = 0;
        int rechts = 0;
    };
    void _kopier_rahmen_zeigen(const std::vector<Kopierbereich>& bereiche);
    void _kopier_rahmen_aus();

    // The cached summary of the check column, valid while haken_stand_frisch_.
    // Also set by _gehakte_zeilen when it found none ticked.
    mutable Qt::CheckState haken_stand_ = Qt::Unchecked;
    mutable bool haken_stand_frisch_ = false;
    // The copy frame (a tabellen::KopierRahmen) with its animation and stop timers, made on
    // the first copy and kept.
    QWidget* kopier_rahmen_ = nullptr;
    QTimer* kopier_takt_ = nullptr;
    QTimer* kopier_stopp_ = nullptr;

    db::Datenbank& db_;
    // The reloads' reads, kept while the data stays unchanged.
    Listenpuffer puffer_{db_};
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
    // Each choice's least width: its own, or its current text's up to the cap.
    void _breiten_setzen();
    Flussbereich* filterchips_ = nullptr;

    tabellen::ZoomTabelle* tabelle_ = nullptr;
    tabellen::HakenDelegate* haken_delegate_ = nullptr;
    // Stores the column widths 400 ms after the last resize (single shot).
    QTimer* spaltentakt_ = nullptr;
    // See fremde_aenderungen_beobachten; null until it is called.
    QTimer* datenstandwecker_ = nullptr;

    // While set, tabelle_laden returns at once: filter commands that change several choices one
    // after another set it so that the list loads once, at their end.
    bool filter_sperre_ = false;
    bool tabelle_baut_ = false;
    // See erstes_laden_nebenher; the hint over the empty table meanwhile.
    bool erstes_laden_ = false;
    // tabelle_laden_nebenher: a read for its reload is under way; a reload is owed (held back
    // or asked for); the holds; who waits for the reload.
    void _nebenher_gelesen(bool geaendert);
    bool nebenher_angefragt_ = false;
    bool nebenher_offen_ = false;
    int nebenher_halt_ = 0;
    std::vector<std::function<void()>> nebenher_danach_;
    QLabel* ladehinweis_ = nullptr;
    // The fill under way: writes its rows from the row reached up to the row asked for and
    // returns the row it reached (a group comes with its unfolded sources).
    void _fuellung_beginnen(int zeilen, std::function<int(int von, int bis)> schreiben);
    mutable std::function<int(int, int)> fuellung_;
    mutable int fuell_stand_ = 0;
    mutable int fuell_ende_ = 0;
    mutable int fuellscheiben_ = 0;
    mutable std::vector<std::function<void()>> nach_fuellung_;
    int scheibe_ = 2000;
    QTimer* fuelltakt_ = nullptr;
    // The work of the last reload while it runs beside the window.
    mutable std::shared_ptr<Ermittlung> ermittlung_;
    // While set, column resizes and moves are not stored: the program applies a layout.
    bool spalten_sperre_ = false;
    // See fuell_spalte(); fuell_basis_ is its content width at zoom 100.
    std::optional<int> fuell_spalte_;
    int fuell_basis_ = 0;
    // The own-price texts of the grouped view that may be the widest (the largest and the
    // smallest amount with each price-basis word in use): that column is never narrower.
    QStringList vk_breiteste_;
    // The price column's content width at zoom 100 as the set-up measured it (0: none
    // measured): the fit narrows that column no further, up to a bound, so that a tier or
    // promotion mark beside the amount stays readable while other columns have room to give.
    int preis_inhalt_basis_ = 0;
    // The first words of the areas: the area column is never narrower than the widest.
    QStringList bereich_woerter_;
    // The retailers of the sources, for the retailer column's cut.
    QStringList haendlernamen_;
    // A few of the longest own numbers: the number column shows them whole.
    QStringList laengste_nummern_;
    // The columns the last fit hid because the room was short (see _spalten_einpassen).
    QSet<int> gewichen_;
    // Whether that fit found the room short: the designation's bound is lower then.
    bool knapp_ = false;
    // Whether the last fit waited for a viewport that had no width yet.
    bool einpassen_offen_ = false;
    bool nachpassen_geplant_ = false;
    bool details_gewuenscht_ = true;
    // The committed search groups, in the order of their chips.
    suchgruppen::Gruppenliste suchgruppen_;
    bool suchchip_drag_aktiv_ = false;
    std::optional<QSet<qint64>> lauf_filter_ids_;
    QString lauf_filter_name_;
    QSet<QString> offene_gruppen_;
    // The last mouse press or release on the table or on its frozen view: that view and the
    // position in its viewport. The fold handler measures the arrow zone on it.
    QPointer<QAbstractItemView> klick_ansicht_;
    QPoint klick_ort_;
    // Runs the reloads' work beside the window; the last member, so it is gone (every work
    // ended) before anything that work might call back into.
    QThreadPool ermittler_;
};

}  // namespace artikelliste
