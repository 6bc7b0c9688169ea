#pragma once
// The main window's retailer page: one table with a row per retailer that has article
// sources (its set-up step, access per browser profile, price location, search set-up,
// sources, last reading, success), and below an open retailer its entry rows (market or
// login assignments, price location, search set-up). The page also owns the commands that
// belong to it: opening and closing rows, the context menu with the removal of one entry,
// the next-step button, adding retailers and the two template entry points.
//
// Row model: the item in column 0 of every row carries the retailer key under Qt::UserRole;
// only an entry row carries its entry record (a QVariantMap with "art", "name", "wort",
// "hinweis", "artikel") under Qt::UserRole + 1. Every reader tells the row kind by that role.
//
// GUI thread only. Prompts and menus go through the prompt service (rueckfrage/).

#include "basis/bote.h"
#include "basis/json.h"
#include "db/zeile.h"
#include "theme/farben.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace db {
class Datenbank;
class Verbindung;
}

namespace haendlerseite {

// What a retailer's bucket holds for one fill: its source rows in store order (let go once
// the access is worked out), how many sources it has, how many of them read "ok" last, the
// greatest last-reading text (plain text order) and the sources per profile name.
struct Fach {
    std::vector<db::Zeile> artikel;
    int quellen = 0;
    int ok = 0;
    QString zuletzt;
    std::map<QString, int> profile;
};

// Profile name -> "angemeldet" or "geprueft".
using Zugaenge = std::map<QString, QString>;

// What one fill reads from the store: the buckets by retailer key (code point order) and the
// access of each. Read on the window's connection or on a worker's read-only one, by the one
// function `haendler_lesen`.
struct Gelesen {
    std::map<QString, Fach> faecher;
    std::map<QString, Zugaenge> zugaenge;
};

// The buckets of every source with a retailer and their access by the rule of
// shopzugang::zugaenge_ermitteln. `eingerichtet`: profile folder -> name of the profiles
// whose folder holds browser state; `zugangsdaten`: the stored access confirmations. Touches
// nothing but `con`, so a worker may call it. Errors pass out.
Gelesen haendler_lesen(db::Verbindung& con, const QMap<QString, QString>& eingerichtet,
                       const basis::Json& zugangsdaten);

// The set-up state of one listed retailer, as the last fill found it.
struct Stand {
    bool angemeldet = false;
    bool zugang = false;
    int felder = 0;
    bool suche = false;
    QString schritt;
};

// The key of the stored open set's "never stored" default.
inline const QString NIE_GESPEICHERT = QStringLiteral("__kelvaro_nicht_gespeichert__");

// Runs the search-template dialog for a retailer modally. Tests install one that answers
// by itself; an empty one restores the real dialog.
using SuchvorlageOeffnen = std::function<void(db::Datenbank& datenbank, const QString& domain, QWidget* eltern)>;
void suchvorlage_oeffnen_setzen(SuchvorlageOeffnen oeffnen);

class Haendlerseite : public QObject {
    Q_OBJECT

public:
    // What the page asks of the window around it. Unset functions are skipped (a function
    // with a result then gives the empty one).
    struct Anbindung {
        // Parent of the boxes, menus and dialogs.
        QWidget* eltern = nullptr;
        // The active palette (read at every fill) and the dark-theme flag.
        std::function<const theme::Palette&()> farben;
        std::function<bool()> dunkel;
        // The window's status line.
        std::function<void(const QString&)> meldung;
        // The key of the shown ribbon page ("shops" for this page).
        std::function<QString()> reiter;
        // Whether the ribbon exists, and its refresh.
        std::function<bool()> band_gebaut;
        std::function<void()> band_zustand;
        // The ribbon's next-step button; null before the ribbon is built.
        std::function<QPushButton*()> schrittknopf;
        // Whether a shop window is being opened right now, and the command that opens the
        // selected retailer's shop.
        std::function<bool()> shop_oeffnet;
        std::function<void()> shop_oeffnen;
        // The template manager with the retailer preselected (empty: none).
        std::function<void(const QString& domain)> vorlagen_verwalten;
        // Runs the retailer onboarding for the country modally and returns whether the user
        // took over a selection or added an own retailer. Unset: the adding command reports
        // that it is not built yet.
        std::function<bool(const QString& land)> onboarding_oeffnen;
        // The article list's filter lists and table.
        std::function<void()> filterlisten_fuellen;
        std::function<void()> tabelle_laden;
    };

    // Builds the table as a child of `tabellen_eltern` and loads the stored open set; the
    // table stays empty until the first reload.
    Haendlerseite(db::Datenbank& datenbank, Anbindung anbindung, QWidget* tabellen_eltern, QObject* eltern = nullptr);

    QTableWidget* tabelle() const { return shoptabelle; }

    // --- The page.
    void _shopstruktur_laden();
    void _shopstruktur_speichern();
    // How a reload reads: `nebenher` beside the window from `nebenher_ab` sources on (the
    // table keeps its rows until the answer fills it; below, at once), `sofort` always on the
    // window's thread.
    enum class Laden { nebenher, sofort };
    // Reloads the whole page. A reload asked for while one runs is dropped, or, while a read
    // beside the window runs, made once more after its fill. A failing fill leaves no rows
    // and says why in the status line. True when this call filled the table.
    bool shopliste_laden(Laden art = Laden::nebenher);
    // Rebuilds every row; errors pass out.
    void _shopliste_fuellen();
    // The rows out of what a fill read.
    void _shopliste_zeigen(Gelesen gelesen);
    // A read beside the window runs.
    bool liest() const { return _liest; }
    // From this many sources on a reload reads beside the window; tests set it.
    static inline qint64 nebenher_ab = 20000;
    void _shopliste_nach_artikelaenderung(const QString& url = QString());
    void _profilstand_verwerfen();
    void _shopspalten_einpassen();
    void shop_umklappen(int zeile, int spalte);
    // The retailer key of the selected row (an entry row gives its retailer's); nullopt
    // when nothing is selected.
    std::optional<QString> gewaehlter_shop() const;

    // --- Entry rows.
    QList<QVariantMap> _shopeintraege(const QString& wirt, const Fach& fach, const Zugaenge& zugaenge);
    void _shopkindzeile(int zeile, const QString& wirt, const QVariantMap& eintrag);

    // --- Next set-up step: ((key, page label), colour text).
    std::pair<std::pair<QString, QString>, QString> _naechster_schritt(bool zugang_ok, int felder, bool suche) const;
    // Step key -> (button text, tool tip).
    std::map<QString, std::pair<QString, QString>> _schrittworte() const;
    void _schrittknopf_beschriften();
    void shopschritt_ausfuehren();

    // --- Context menu and removal.
    void shopmenue_zeigen(const QPoint& punkt);
    void shopeintrag_entfernen(const QString& wirt, const QVariantMap& eintrag);

    // --- Adding retailers and the template entry points.
    void haendler_hinzufuegen();
    void shopvorlage_bearbeiten();
    void shopsuchvorlage_bearbeiten();

    // State, for the window and for tests.
    const QSet<QString>& offene_shops() const { return _offene_shops; }
    bool shopstruktur_bedient() const { return _shopstruktur_bedient; }
    const std::map<QString, Stand>& shopstand() const { return _shopstand; }

    // The access maps of all retailers for one fill, by the rule of
    // shopzugang::zugaenge_ermitteln (the market profiles dialog shows the same): the stored
    // confirmations of set-up profiles, completed by price evidence for every used profile
    // still without one. `faecher`: retailer key -> bucket.
    static std::map<QString, Zugaenge> zugaenge_ermitteln(db::Datenbank& datenbank,
                                                         const std::map<QString, Fach>& faecher);

signals:
    // After every fill, also a failed one, at once or by a read beside the window.
    void gefuellt();

private:
    void _nebenher_lesen();
    // The busy hint over the table while a read beside the window runs.
    void _lesehinweis(bool zeigen);
    Gelesen _lesen();
    const theme::Palette& _farben() const;
    void _melden(const QString& text);

    db::Datenbank& db_;
    Anbindung a_;
    QTableWidget* shoptabelle = nullptr;

    QSet<QString> _offene_shops;
    bool _shopstruktur_bedient = false;
    std::map<QString, Stand> _shopstand;
    bool _shopliste_laeuft = false;
    bool _liest = false;
    bool _nochmal = false;
    // A fill at once while the read ran: the read's answer is dropped.
    bool _ueberholt = false;
    basis::Bote bote_;
    QLabel* lesehinweis_ = nullptr;
    bool _haendler_hinzu_offen = false;
    std::map<QString, QString> _profilstand_memo;
};

}  // namespace haendlerseite
