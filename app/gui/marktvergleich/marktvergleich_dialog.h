#pragma once
// The stand-alone comparison window: the user types one product term, ticks competing
// retailers and lets the program search them all at once, then judges the hits and takes good
// ones over as competitor sources of an own article.
//
// One class spread over one file per concern: rahmen.cpp (construction, state, status line,
// close path), suchleiste.cpp (search bar and product criteria), haendlerspalte.cpp (retailer
// column), haendlerwahl.cpp (retailer boxes and readiness), ergebnisbereich.cpp (hits,
// preview, footer), haendlerpflege.cpp (adding and removing retailers), adresspruefung.cpp
// (one retailer's search-address check), reparatur.cpp (the repair run before a search),
// hintergrundansicht.* (the hidden views both read start pages in), einrichten.cpp and
// assistent.h (shop window and set-up wizard). Everything runs on the GUI thread; the
// automatic product search is handed in as a callable so that tests pass a fake.

#include "basis/json.h"
#include "browser/shops.h"
#include "browser/stempel.h"
#include "db/zeile.h"
#include "einheiten/einheiten.h"
#include "marktlauf/lauf.h"
#include "marktvergleich/suchjob.h"
#include "theme/farben.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QCloseEvent;
class QDialogButtonBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QShowEvent;
class QSpinBox;
class QSplitter;
class QTableWidget;
class QVBoxLayout;
class QWebEngineView;

namespace db {
class Datenbank;
}

namespace marktvergleich {

// The built-in label factory: a word-wrapping plain-text label without parent whose dynamic
// property "rolle" is `rolle`, for the application style sheet.
QLabel* beschriftung(const QString& text, const QString& rolle = QStringLiteral("feldname"));

// The line a finished retailer gets in the status list: mark, colour role and message.
struct Statuszeile {
    QString zeichen;
    QString rolle;
    QString text;
};
Statuszeile statuszeile(const marktlauf::Shopergebnis& ergebnis, bool eigenschaften_gewuenscht);

// What one line of the retailer status list stands for. Every light, a market run's retailer
// and the automatic search's, is written and read through the two functions below, so the
// explanation and the double click find the same record whichever search made the line.
struct Standangabe {
    QString domain;
    QString shop;     // the retailer's display name
    QString zustand;
    QString grund;    // the run's own words, empty when it gave none
    int treffer = 0;  // hits (market run) or candidates (automatic search)
};
void standangabe_setzen(QListWidgetItem& eintrag, const Standangabe& angabe);
// The record of `eintrag`; an empty one for no line or a line without one.
Standangabe standangabe(const QListWidgetItem* eintrag);

// The retailers of a run's end that delivered nothing, by why: set-up would help (`offen`),
// nothing to set up (`erledigt`), only the time limit (`budget`); and the fold-out text with
// the reasons of the last two.
struct Nachbereitung {
    std::vector<marktlauf::Shopergebnis> offen, erledigt, budget;
    QString details;
};
Nachbereitung nachbereitung(const marktlauf::Zusammenfassung& zusammenfassung, const QSet<QString>& frisch_eingerichtet);

// The retailers of a browser search in at most three interleaved groups (empty entries and
// repeats dropped): seven give (1, 4, 7), (2, 5), (3, 6).
QList<QStringList> browser_gruppen(const QStringList& domains);

class MarktvergleichDialog : public QDialog {
    Q_OBJECT

public:
    // The caller's label factory (text, role); returns a label ready for a layout.
    using Beschriftung = std::function<QLabel*(const QString& text, const QString& rolle)>;

    // The automatic product search over many retailers, run by the background job.
    using Suchfunktion = marktvergleich::Suche;

    // Reads the stored shops of a browser profile and answers once through `antwort`, later
    // or at once; the dialog passes itself as `kontext`, and an answer after it is gone is
    // dropped. The default reads the profile's cookie store without a nested event loop.
    using Shopleser = std::function<void(const QString& profil, QObject* kontext,
                                         std::function<void(const browser::Shopliste&)> antwort)>;

    // `artikel`: the own article the window is opened for, none for a free search. `dunkel`
    // unset: the mode the theme applied last. `begriff` is trimmed and kept as start term.
    // Builds the whole window and returns it unshown; nothing opens or searches here.
    explicit MarktvergleichDialog(db::Datenbank& datenbank, QWidget* parent = nullptr,
                                  std::optional<db::Zeile> artikel = std::nullopt,
                                  std::optional<bool> dunkel = std::nullopt, Beschriftung beschriftung = {},
                                  const QString& begriff = QString(), Suchfunktion suche = automatische_suche(),
                                  Shopleser shopleser = {});
    ~MarktvergleichDialog() override;

    // Replaces the automatic product search (tests pass a fake).
    void suche_setzen(Suchfunktion suche);

    // Replaces the stored-shop reader (tests and the benchmark answer at once); takes effect
    // at the next readiness pass.
    void shopleser_setzen(Shopleser leser);

    // ---- State ------------------------------------------------------------------------------
    db::Datenbank& db;
    std::optional<db::Zeile> artikel;
    // The theme's own palette object (light or dark), kept by identity.
    const theme::Palette& farben;
    int uebernommen = 0;  // hits taken over since opening; the opener reads it at the end
    // The hits shown (row i of the table is hit i) and the unfiltered ones the filters work
    // on; one hit object may stand in both and in the retailer result that brought it.
    marktlauf::Trefferliste alle_treffer;
    marktlauf::Trefferliste _roh_treffer;
    QStringList _browser_offen;
    bool _browser_aktiv = false;
    QSet<QString> _adresse_geprueft;
    QSet<QString> _frisch_eingerichtet;
    marktlauf::Trefferliste _abgelehnte;
    QString _such_identitaet;
    QStringList _eigenschaften;
    bool _nur_bestaetigt = false;
    std::optional<einheiten::Inhaltsangabe> _menge_ziel;
    Beschriftung _beschriftung;
    Suchfunktion suche;
    QString _startbegriff;  // the trimmed start term; the first show puts it in and searches

    // Retailers the catalogue seeding added when this window opened (once, before the
    // retailer list is first read).
    int _neu_angelegt = 0;

    // Opening actions.
    QStringList _begriffe;
    int _begriff_nummer = 0;

    // Retailer readiness: no value while not determined, else the domains set up in the
    // dialog's browser profile (possibly none).
    std::optional<QSet<QString>> _eingerichtet;
    bool _stand_nachgetragen = false;

    // Search side: the single run, the parallel browser search's runs (its flag above) and
    // the background job, each while it runs.
    QPointer<marktlauf::Lauf> lauf;
    std::vector<QPointer<marktlauf::Lauf>> _browser_laeufe;
    std::shared_ptr<EngineAuftrag> _engine_auftrag;
    // The ticked retailers' domains by the key the search reports them under (their
    // registrable domain), so that a retailer stored with a sub-domain keeps its light.
    QHash<QString, QString> _engine_domains;
    // Every search start begins a generation; reports of an earlier search's runs and jobs
    // carry a stale one and are dropped.
    browser::Stempel _such_stempel;
    // Retailer domain -> its line in `haendlerstand`, in the order the lines came; emptied
    // together with the list (clearing the list deletes the items).
    std::vector<std::pair<QString, QListWidgetItem*>> _ampel_items;

    // Repair run: retailers started whose check has not ended (0 when none runs).
    int _repair_aktiv = 0;

    // ---- Widgets ----------------------------------------------------------------------------
    QVBoxLayout* _wurzel = nullptr;
    QWidget* _kopf_bereich = nullptr;
    QScrollArea* _kopf_scroll = nullptr;
    QDialogButtonBox* knoepfe = nullptr;

    // Search bar.
    QLineEdit* feld_begriff = nullptr;
    QPushButton* btn_begriff = nullptr;
    QPushButton* btn_suchen = nullptr;
    QPushButton* btn_browser = nullptr;
    QPushButton* btn_stopp = nullptr;
    QLineEdit* feld_marke = nullptr;
    QLineEdit* feld_modell = nullptr;
    QLineEdit* feld_menge = nullptr;
    // Property key -> its box, in the order the boxes stand.
    std::vector<std::pair<QString, QCheckBox*>> eig_boxen;
    QCheckBox* opt_nur_bestaetigt = nullptr;
    QGroupBox* _eigkasten = nullptr;

    // Retailer column.
    QSplitter* teiler = nullptr;
    QGroupBox* _haendler_kasten = nullptr;
    QPushButton* btn_haendler_zu = nullptr;
    QPushButton* btn_haendler_auf = nullptr;
    QPushButton* btn_alle = nullptr;
    QPushButton* btn_keine = nullptr;
    QPushButton* btn_einzel = nullptr;
    QListWidget* haendlerstand = nullptr;
    QPushButton* btn_haendler_neu = nullptr;
    QPushButton* btn_adresse = nullptr;
    QPushButton* btn_haendler_weg = nullptr;
    QVBoxLayout* haendlerwahl = nullptr;
    QCheckBox* opt_suchmaschine = nullptr;
    QLineEdit* feld_plz = nullptr;
    // Retailer domain -> its check box, in the order of the stored retailer list; filled by
    // `_haendler_aufbauen`.
    std::vector<std::pair<QString, QCheckBox*>> kreuze;

    // Result column and footer.
    QWidget* rechts = nullptr;
    QSpinBox* feld_mindest = nullptr;
    QLineEdit* feld_ausschluss = nullptr;
    QCheckBox* opt_merch = nullptr;
    QTableWidget* tabelle = nullptr;
    QCheckBox* opt_vorschau = nullptr;
    QPushButton* btn_vollseite = nullptr;
    QWebEngineView* vorschau = nullptr;
    QWidget* _fussbereich = nullptr;
    QPushButton* btn_oeffnen = nullptr;
    QPushButton* btn_uebernehmen = nullptr;
    QPushButton* btn_neuer_artikel = nullptr;
    QPushButton* btn_ablehnen = nullptr;
    QProgressBar* balken = nullptr;

    // Status line.
    QFrame* statusfeld = nullptr;
    QLabel* status = nullptr;

    // ---- Operations -------------------------------------------------------------------------
    // Shows `text` as it stands in the status line; `art` is "neutral" (default), "gut",
    // "warnung" or "fehler" and colours the frame's left border and the text alike.
    void _melden(const QString& text, const QString& art = QStringLiteral("neutral"));
    // The colour of a status kind; an unknown kind counts as "neutral".
    QString _farbe_fuer(const QString& art) const;

    // true locks the search inputs and retailer boxes and frees "Abbrechen"; false reverses
    // each, whatever its state was before.
    void _sperren(bool laeuft);

    // A column of the article row as stored; no article, a missing column or NULL give "".
    QString _artikel_text(const char* spalte) const;

    // The keys of the ticked property boxes, in box order.
    QStringList _gewuenschte_eigenschaften() const;

    // Handlers of the search bar, wired by the constructor.
    void browser_suche();
    void browser_nachladen();
    void abbrechen();
    void naechster_begriff();

    // The single run's progress: bar value and format, the run's text in the status line.
    void _fortschritt(int erledigt, int gesamt, const QString& text);
    // One finished retailer of a run: its best hits into the table, its line into the list.
    void _shop_fertig(const marktlauf::Shopergebnis& ergebnis);
    // The single run's end; `_nachbereiten` explains or offers set-up for retailers without hits.
    void _lauf_fertig(marktlauf::Lauf* beendet, const marktlauf::Zusammenfassung& zusammenfassung);
    void _nachbereiten(const marktlauf::Zusammenfassung& zusammenfassung);
    // Empties the retailer status list together with the lines it keeps per retailer.
    void _stand_leeren();

    // Whether a search of any kind or the repair run is under way.
    bool _suche_laeuft() const;
    // The one-run search over all ticked retailers.
    void suchen();
    // One market run over `domains` with the window's options, neither started nor
    // connected; null without a search text (or without a market run in this version).
    marktlauf::Lauf* _baue_marktlauf(const QStringList& domains);
    // The own article as the searches judge hits against it: the six keys eigene_nummer,
    // bezeichnung, marke, ean, hersteller_nr, inhalt from the typed fields with the article
    // row as fall-back; an empty object without an article.
    basis::Json _eigenes_dict() const;

    // ---- Retailer column --------------------------------------------------------------------
    // A push button that never takes Enter as the dialog's default; the tooltip, when given,
    // as plain text.
    static QPushButton* _knopf(const QString& text, const QString& tooltip = QString());
    // A flat 18 x 18 arrow button with the named icon.
    static QPushButton* _klapp_pfeil(const QString& icon_name, const QString& tooltip = QString());
    void _haendler_umschalten(bool an);
    void _alle_setzen(bool an);
    void _nur_einzelhandel();
    void _plz_sichern();

    // ---- Retailer boxes and readiness -------------------------------------------------------
    // Rebuilds every retailer box from the stored list (read without seeding): ticked by
    // `angekreuzt` when given, else by each retailer's stored flag. Boxes built while a search
    // runs come locked.
    void _haendler_aufbauen(const std::optional<QSet<QString>>& angekreuzt = std::nullopt);
    // The domains of the ticked boxes, in box order.
    QStringList _angekreuzt() const;
    // Asks for the readiness afresh; when the answer differs from `_eingerichtet`, the boxes
    // are rebuilt with their ticks. A request while a read is pending is served by a second
    // read after it, never by a nested one.
    void _stand_ermitteln();
    void _stand_nachtragen();
    // The rebuild alone, without asking for the readiness.
    void _boxen_bauen(const std::optional<QSet<QString>>& angekreuzt);
    // The browser profile the dialog's searches use: the article's, else "Standard".
    QString _profil() const;

    // ---- Result area ------------------------------------------------------------------------
    void _vollseite(bool an);
    // Writes `alle_treffer` into the table, sorted, one row per hit.
    void _tabelle_fuellen();
    // The hit of the selected row, null without a selection.
    marktlauf::Treffer _gewaehlter_treffer() const;
    // Search-side handlers of the result area.
    void _engine_filtern_anzeigen();
    void treffer_oeffnen();
    void treffer_uebernehmen();
    void treffer_ablehnen();
    void als_neuen_artikel();
    void _auswahl_geaendert();
    void _stand_erklaeren(QListWidgetItem* eintrag);

    // ---- Automatic search (engine.cpp; the filter is the search's own) ------------------
    // Starts the automatic product search for the ticked retailers as a pool job; refuses
    // while any search runs, without ticks or (free search) without a product.
    void engine_suche();
    // One retailer's light in `haendlerstand`, made at its first report, rewritten in place.
    void _engine_haendler(const QString& domain, const QString& status, int anzahl);
    // The job's end: nullopt when the search failed.
    void _engine_fertig(const std::optional<basis::Json>& ergebnis);
    // The options record handed to the search (time-outs from the stored settings).
    basis::Json _engine_optionen() const;
    // The hit filter the filter controls apply (list, minimum, excluded words, accessories
    // shown, prices checked); unset: the built-in one.
    using Filterfunktion = std::function<marktlauf::Trefferliste(const marktlauf::Trefferliste&, int, const QStringList&, bool, bool)>;
    void filter_setzen(Filterfunktion filter);
    Filterfunktion _filtern;
    // -- Result table --
    // The tax note of a hit's price and its tooltip, either possibly empty.
    std::pair<QString, QString> _steuerangabe(const basis::Json& treffer) const;
    // A hit's fit to the search term, 0 to 100: its stored `passgenauigkeit`, else computed.
    int _passgenauigkeit(const basis::Json& treffer) const;
    // Enables the four hit actions as they apply to `treffer` (null: none is selected).
    void _aktionen_freigeben(const marktlauf::Treffer& treffer);
    // The hits as the last fill showed them, row by row: the list may have changed since, but
    // the selected row still means the hit the user saw there.
    marktlauf::Trefferliste _gezeigte_treffer;
    // ---- Taking hits over (uebernehmen.cpp) ----
    // The id of the source the last "Als Quelle übernehmen" or "Als neuen Artikel …" created;
    // 0 when it stopped before creating one.
    qint64 _neue_quelle = 0;
    // Asks whether to add one more source when `nummer` has one at `domain` already; true
    // when there is none or the user says Yes.
    bool _trotzdem_anlegen(const QString& nummer, const QString& domain);
    // After a source `id` was made of `treffer`: the hit marks it, it counts, the table shows it.
    void _angelegt(const marktlauf::Treffer& treffer, qint64 id);

    // ---- Retailer upkeep --------------------------------------------------------------------
    void haendler_hinzufuegen();
    void haendler_entfernen();
    void suchadresse_pruefen();
    // Checks the search addresses of the open ones among `domains` (at most three at once),
    // then calls `danach`.
    void _adressen_reparieren(const QStringList& domains, std::function<void()> danach);
    void _shop_einrichten(QListWidgetItem* eintrag);
    void shops_einrichten(const QStringList& domains);
    // -- Shop window hand-off --
    // Opens the shop window modally at `start` in the browser profile `profil` and returns
    // once it is closed; unset: the program's shop window. Tests record the call instead.
    using Shopoeffner = std::function<void(const QString& start, const QString& profil)>;
    void shopfenster_setzen(Shopoeffner oeffner);

    // ---- Search-address check and repair run (adresspruefung.cpp, reparatur.cpp) -------------
    // One retailer's check: load report and script answer of the view in `_pruefansicht`.
    void _pruefseite_geladen(bool erfolg);
    void _suchformular_da(const QVariant& rohdaten);
    // Drops a running check (its view, every pending reading and answer); for the close path.
    void _pruefung_stoppen();
    QString _pruef_domain;
    QPointer<QWebEngineView> _pruefansicht;
    browser::Stempel _pruefstempel;

    // The repair run. One record per started retailer, shared by its load report, timers and
    // script answer; `beendet` makes it end exactly once.
    struct Reparaturstand {
        QString domain;
        QPointer<QWebEngineView> ansicht;
        bool fertig = false;   // the page script has been requested
        bool beendet = false;  // the retailer's place is free again
    };
    // How long a retailer may wait for its page script's answer before its place is freed.
    static constexpr int REPARATUR_WACHE_MS = 15000;
    void _repair_naechste();
    void _repair_form(const std::shared_ptr<Reparaturstand>& stand);
    void _repair_uebernehmen(const QString& domain, const QVariant& rohdaten);
    void _repair_ende(const std::shared_ptr<Reparaturstand>& stand);
    // `schliessen` false (the stop button): no further retailer starts and the follow-up is
    // dropped; the active ones finish. True (the window closes): the active ones end at once
    // as well, their views go, and nothing of the run acts any more.
    void _repair_stoppen(bool schliessen);
    QStringList _repair_todo;
    std::function<void()> _repair_danach;
    std::vector<QPointer<QWebEngineView>> _repair_views;
    browser::Stempel _repair_stempel;

    // Every way out ("Schließen", Escape, accept/reject, the window's close) passes here:
    // whatever still runs is stopped first.
    void done(int ergebnis) override;

protected:
    void closeEvent(QCloseEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;
    // Stops every search, page and job the window still runs; safe to call repeatedly.
    virtual void _alles_stoppen();

private:
    void _fenster_einrichten();
    void _kopf_bauen();
    void _suchleiste_bauen();
    void _kriterien_vorbelegen();
    void _haendlerspalte_bauen();
    void _ergebnisbereich_bauen();
    void _statuszeile_bauen();
    void _knoepfe_bauen();
    void _verbinden();
    void _eroeffnen();
    // The stand-in report of a handler whose unit comes later; `befehl` as the user sees it.
    void _noch_nicht(const QString& befehl);

    QVBoxLayout* _kopf = nullptr;
    QWidget* _trefferkopf = nullptr;  // the result header row; its first item is btn_haendler_auf

public:
    // What a search start reads from the search bar.
    struct Suchangaben {
        QStringList woerter;        // identity words of the term
        QStringList eigenschaften;  // wanted property tags
        QString marke, modell;
        QString produkt;            // the identity words joined by blanks
        QString text;               // the search text: words, brand, model
    };
    Suchangaben _suchangaben() const;
    // Stores a launch's search state (text, properties, confirmed-only, wanted content).
    void _suche_merken(const Suchangaben& angaben);
    marktlauf::Lauf* _lauf_bauen(const Suchangaben& angaben, const QStringList& domains);
    // Connects a run's reports, each checked against the search generation `marke`.
    void _lauf_verbinden(marktlauf::Lauf* lauf, quint64 marke, std::function<void(int, int, const QString&)> fortschritt,
                         std::function<void(const marktlauf::Zusammenfassung&)> ende);

    // ---- Parallel browser search (parallel.cpp) ----------------------------------------------
    static constexpr int BROWSER_WACHE_MS = 260000;
    void _browser_starten(const QStringList& domains, bool frisch = false);
    void _browser_fortschritt(const QString& meldung);
    void _browser_gruppe_fertig(marktlauf::Lauf* beendet);
    void _browser_notaus(quint64 marke);
    void _browser_abschluss(bool abgelaufen = false);
    // What the filters work on: the raw hits and those the runs have brought so far (merged
    // into the raw hits at a search's end), so a filter change loses none; hits rejected in
    // this search round are left out.
    marktlauf::Trefferliste _filterbasis() const;
    void _eingang_uebernehmen();
    int _browser_offen_zahl = 0;
    int _browser_fertig_zahl = 0;
    bool _browser_notaus_laeuft = false;
    // Hits the runs took into the table and the raw list does not hold yet, in arrival order.
    marktlauf::Trefferliste _eingang;

private:

    // Stops the single run, the browser runs and the job (each reports its own end).
    void _laeufe_abbrechen();
    // The window is closing: end handlers open no boxes and start nothing.
    bool _schliesst = false;

    // -- Shop window hand-off --
    Shopoeffner _shopoeffner;
    void _shopfenster_oeffnen(const QString& start, const QString& profil);

    Shopleser _shopleser;
    bool _stand_liest = false;    // a readiness read is pending
    bool _stand_erneut = false;   // asked again while it was pending
    bool _gesperrt = false;       // the state of the last _sperren
};

}  // namespace marktvergleich
