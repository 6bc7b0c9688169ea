#pragma once
// The market comparison window: the user types a term, ticks retailers of the market's
// country and area, and the dialog searches each ticked retailer's own shop in its embedded
// view, lists the hits and adopts a chosen one as a competitor source. The main window reads
// `uebernommen` once the dialog has finished.
//
// One class in two halves that share every member below: the dialog side (frame, layout,
// retailer boxes, loading screen and status lines, hit table, adoption, end of search,
// country switch, tour) and the search engine that drives the view. One file per concern:
// rahmen.cpp (construction), aufbau.cpp (widget tree), haendler.cpp (retailer boxes, area,
// options), ladeschirm.cpp (loading screen, status lines, message line), tabelle.cpp (hit
// table and its actions), uebernahme.cpp (adopting a hit), ende.cpp (end of a search,
// closing), land.cpp (country switch, adding retailers), tour.cpp; the engine in motor_*.cpp
// (run, page steps, reading, security-check pause, web-search pass, the chain's page text).
//
// Everything runs on the GUI thread. Page steps carry marks of `_stempel`; a timer firing or
// an answer of an older step is dropped.

#include "basis/json.h"
#include "browser/stempel.h"
#include "db/zeile.h"
#include "basis/takt.h"
#include "marktsuche/profilwahl.h"
#include "marktsuche/suchauftrag.h"
#include "theme/farben.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWebEnginePage;
class QWebEngineView;

namespace db {
class Datenbank;
}

namespace rundgang {
class Rundgang;
struct Schritt;
}

namespace marktsuche {

// A word-wrapping label without parent showing `text` as plain text, its dynamic property
// "rolle" set to `rolle` for the application style sheet.
QLabel* _beschriftung(const QString& text, const QString& rolle = QStringLiteral("feldname"));

class MarktSucheDialog : public QDialog {
    Q_OBJECT

public:
    // The caller's label factory (text, role); the same result as _beschriftung.
    using Beschriftung = std::function<QLabel*(const QString& text, const QString& rolle)>;

    // The most web-search results opened for one retailer.
    static constexpr int GOOGLE_MAX_TREFFER = 6;

    // `artikel`: the one ticked own article, none for a free search. `dunkel` unset: the mode
    // the theme has now. A non-empty `begriff` goes into the search field as it stands.
    // Builds the whole window; shows nothing and searches nothing.
    explicit MarktSucheDialog(db::Datenbank& datenbank, QWidget* parent = nullptr,
                              std::optional<db::Zeile> artikel = std::nullopt,
                              std::optional<bool> dunkel = std::nullopt, Beschriftung beschriftung = {},
                              const QString& begriff = QString());
    ~MarktSucheDialog() override;

    // ---- State shared by both halves ------------------------------------------------------
    db::Datenbank& db;
    std::optional<db::Zeile> artikel;
    bool _dunkel = false;  // passed to onboardings opened from here
    theme::Palette farben;
    int uebernommen = 0;  // hits adopted as sources in this window
    Beschriftung beschr;

    std::vector<basis::Json> treffer;  // hit records of the current search, in the order found
    bool _laeuft = false;
    bool _abbruch = false;
    QStringList _queue;
    int _schritt = 0;
    QString _phase;  // "http", "suche", "startseite", "ergebnis", "google", "google_seite"
    QString _domain;
    QString _begriff;
    QString _begriff_norm;
    bool _verarbeitet = false;
    // Whether the last load of the current page step failed (no page, an error status): such
    // a page is read once but not re-read, as it will not show hits later.
    bool _ladung_fehlgeschlagen = false;
    // Wall-clock ms at which the current page step asked for its page: the fallback read
    // compares it with the start the shown document reports of itself.
    qint64 _seite_seit_ms = 0;
    // Fallback checks that found the step's page not yet begun, since the dialog opened.
    int _rueckfall_ohne_seite = 0;
    QSet<QString> _gefunden_shops;
    QStringList _google_queue;
    int _google_klick_index = 0;
    int _google_klick_gesamt = 0;
    int _google_shop_treffer = 0;
    QSet<QString> _google_gesehen;
    QHash<QString, QListWidgetItem*> _status_zeilen;  // domain -> its line in status_liste

    QString _profil;  // the dialog's own browser profile
    // Settle delay after a page load and deadline of the current page step, on the program
    // clock; each start passes its interval and the step's mark.
    std::unique_ptr<basis::Takt> _settle;
    std::unique_ptr<basis::Takt> _frist;
    // Marks of page steps and runs: a search start, cancel, end and close take a new one.
    browser::Stempel _stempel;

    int _gesamt = 0;
    std::vector<std::pair<QString, QString>> _login_noetig;  // domain -> "Anmeldung"/"markt", first-recorded order
    bool _nachgeschlagen = false;
    int _nachschlag = 0;
    bool _getippt = false;
    bool _google_nachgeschlagen = false;
    QString _seiten_profil;
    // The page `_seite_aufsetzen` last gave the view; replaced pages are deleted.
    QPointer<QWebEnginePage> _seite;

    // ---- Widgets ----------------------------------------------------------------------------
    QLineEdit* feld = nullptr;
    QPushButton* btn_suchen = nullptr;
    QPushButton* btn_stopp = nullptr;
    QPushButton* btn_tour = nullptr;
    QComboBox* land_wahl = nullptr;
    QComboBox* bereich_wahl = nullptr;
    QListWidget* status_liste = nullptr;
    QVBoxLayout* kreuzbox = nullptr;
    QCheckBox* opt_google = nullptr;
    QCheckBox* opt_zubehoer = nullptr;
    QTableWidget* tabelle = nullptr;
    QWebEngineView* ansicht = nullptr;
    QFrame* ladeschirm = nullptr;
    QProgressBar* balken = nullptr;
    // "{i} von {n} Händlern" beside the bar, which shows no text of its own: a text inside
    // the bar is covered by its chunk.
    QLabel* balken_text = nullptr;
    QPushButton* btn_captcha = nullptr;
    QPushButton* btn_nachladen = nullptr;
    QPushButton* btn_browser = nullptr;
    QPushButton* btn_uebernehmen = nullptr;
    QFrame* statusfeld = nullptr;
    QLabel* statuszeile = nullptr;
    QString _land_zuletzt;  // country code last in force in this dialog

    // Retailer boxes in list order.
    std::vector<std::pair<QString, QCheckBox*>> kreuze;
    // Domain -> the name its box shows, as the last fill read it.
    QHash<QString, QString> _namen;
    // The article's own retailer as the last fill unticked it (empty when none was), and
    // whether the user has changed that box since: only then is its tick stored.
    QString _eigener_shop;
    bool _eigener_shop_geaendert = false;

    // Loading screen.
    QLabel* lade_titel = nullptr;
    QLabel* lade_unter = nullptr;
    QLabel* _lade_punkte = nullptr;
    std::unique_ptr<basis::Takt> _lade_takt;  // 450 ms animation step while the screen shows
    int _lade_phase = 0;

    // Hit table.
    std::vector<basis::Json> _sichtbar;  // row r of `tabelle` shows element r
    QString _einricht_shop;
    // The running tour, null while none runs.
    QPointer<rundgang::Rundgang> _tour;

    // ---- Operations -------------------------------------------------------------------------
    // Called from outside or by Qt.
    void suchen();
    void abbrechen();
    void im_browser();
    void uebernehmen();

    // Layout (aufbau.cpp).
    void _aufbauen();

    // Retailer boxes, area, search options (haendler.cpp).
    void _haendler_fuellen();
    void _alle(bool an);
    void _mv_auswahl_speichern();
    void _mv_auswahl_wiederherstellen();
    void _bereich_gewechselt();
    // The ticked domains of `kreuze`, in list order.
    QStringList _angekreuzt() const;
    // The name a retailer is shown under in this window: the one its box shows, else
    // haendler::haendlername of the domain. Status lines, table, buttons and messages use it.
    QString _haendler_name(const QString& domain) const;

    // Loading screen, status lines, message line (ladeschirm.cpp).
    QFrame* _ladeschirm_bauen();
    void _ladeschirm_zeigen(const std::optional<QString>& titel = std::nullopt,
                            const std::optional<QString>& unter = std::nullopt);
    void _ladeschirm_verbergen();
    // Shows the bar and its text at 0 of `gesamt` retailers; _fertig hides both.
    void _balken_zeigen(int gesamt);
    // The bar's text: `i` of `n` retailers done.
    static QString _balken_angabe(int i, int n);
    void _ladeschirm_stand(const QString& text);
    void _lade_tick();
    void _ampel(const QString& domain, const QString& zeichen, const QString& muster, const QString& art);
    void _status_geklickt(QListWidgetItem* eintrag);
    void _melden(const QString& text, const QString& art = QStringLiteral("neutral"));
    // What the run does or waits for now: the loading screen's step text and the message line.
    void _stand_melden(const QString& text);
    // The colour of a message kind, nullopt for an unknown kind.
    std::optional<QString> _farbe_fuer(const QString& art) const;

    // The retailer's stored search address with the last term filled in, empty without one.
    QString _such_url(const QString& domain);

    // Engine: page set-up and the slots the frame wires.
    void _seite_aufsetzen(const QString& name = QString());
    void _geladen(bool ok);
    void _nach_settle(quint64 marke);
    void _shop_zeit_aus(quint64 marke);
    void _captcha_weiter();

    // Hit table and its actions.
    void _tabelle_fuellen();
    void _auswahl();
    void _nachladen_geklickt();

    // Country switch, adding retailers, tour, end of search.
    void _land_gewechselt();
    void _haendler_hinzufuegen();
    void _tour_starten();
    void _fertig(bool abgebrochen = false);

    // --- dialog side ---
    // Ends the dialog on every path ("Schließen", Escape, accept/reject, close): a running
    // search is stopped first; only the close event stores the retailer choice.
    void done(int ergebnis) override;

    // Hit table (tabelle.cpp).
    // The selected hit (first wholly selected row), nullopt for none.
    std::optional<basis::Json> _gewaehlt() const;
    // Enables "Im Browser ansehen" and "Als Quelle übernehmen" after the selected hit.
    void _knoepfe_setzen(const std::optional<basis::Json>& gewaehlt);
    void _shop_einrichten_vorschau(const QString& shop, const QString& art);
    void _shop_nachladen(const QString& domain);

    // End of search (ende.cpp).
    void _login_aufforderung();

    // Country switch (land.cpp).
    QString _land_name(const QString& code) const;
    // Opens the retailer onboarding for a country, modally; replaceable for tests.
    std::function<void(const QString& land)> _onboarding_oeffnen;

    // Tour (tour.cpp): the steps as a tour starts.
    std::vector<rundgang::Schritt> _tour_schritte();

    // --- search engine ---
    // Delays and deadlines of a page step, in ms.
    static constexpr int SETTLE_MS = 1400;
    static constexpr int FRIST_SEITE_MS = 16000;
    static constexpr int RUECKFALL_MS = 4200;
    // While the page has not begun to arrive, the fallback looks again after this long.
    static constexpr int RUECKFALL_WIEDER_MS = 500;
    static constexpr int FRIST_TIPPEN_MS = 13000;
    static constexpr int FRIST_NACHSCHLAG_MS = 12000;
    static constexpr int FRIST_CAPTCHA_MS = 16000;
    // The store's sources and profiles, read once per search (none before the first).
    std::optional<Profilbestand> _profilbestand;

    // The run (motor_lauf.cpp).
    void _naechster_shop();
    // The retailer's home page: scheme and host of its stored search address, else
    // "https://www." + domain + "/".
    QString _basis_url(const QString& domain);

    // The page and its steps (motor_seite.cpp).
    QString _profil_fuer_domain(const QString& domain);
    void _render_tot();
    void _laden(const QString& url);
    void _warten_auf_seite();
    void _rueckfall(int schritt, quint64 marke, int ms);
    void _login_merken(const std::vector<basis::Json>& passende);

    // Reading a result page (motor_lesen.cpp); `marke` is the page step's stamp.
    void _tippen_und_absenden(quint64 marke);
    void _auslesen(quint64 marke);
    void _auslesen_fertig(quint64 marke, const QVariant& rohdaten);
    // Notes logins, then takes a retailer's filtered hits into `treffer` with its status line
    // and refills the table; false when there are none.
    bool _treffer_aufnehmen(std::vector<basis::Json> passende);

    // Security-check pause (motor_sicherheit.cpp).
    void _captcha_pause();

    // Web-search pass (motor_google.cpp).
    void _google_start();
    void _google_naechster();
    void _google_auslesen(quint64 marke);
    void _google_seite_scan(quint64 marke);
    void _google_laden();
    void _google_klick_da(quint64 marke, const QVariant& rohdaten);
    void _google_shop_abschluss();
    void _google_naechster_klick();
    void _google_seite_fertig(quint64 marke, const QVariant& rohdaten);
    // The engine's result page for `begriff` restricted to the retailer `domain`.
    static QString _google_such_url(const QString& begriff, const QString& domain);

    // The chain's page-text reading (motor_kette.cpp).
    void _rewe_http_starten();
    void _rewe_http_fertig(const std::vector<basis::Json>& roh, int schritt);
    // One profile's page text of the chain's read, fetched in a hidden page without waiting
    // in a nested loop; `_rewe_seite_gelesen` takes its text (empty on failure or time-out).
    void _rewe_profil_holen(int schritt, quint64 marke);
    void _rewe_seite_gelesen(int schritt, quint64 marke, const QString& html);
    // State of the chain's read in progress.
    QStringList _rewe_profile;  // profiles still to try, in order
    QString _rewe_profil_jetzt;
    QString _rewe_adresse;
    std::vector<basis::Json> _rewe_beste;
    QPointer<QWebEnginePage> _rewe_seite;  // the hidden page of the current fetch

    // For diagnosis, no caller in the program: the profiles holding the chain's cookies, in
    // the chain's profile order, one per distinct `_rdfa` value (the input of a
    // `ReweAuftrag`). Warms profiles without the chain's cookies first and waits for them in
    // a nested loop. Never empty.
    std::vector<Kandidat> _rewe_cookie_kandidaten();

protected:
    void closeEvent(QCloseEvent* ereignis) override;
};

}  // namespace marktsuche
