#pragma once
// The main window's drop-down menus of commands that other units carry out: the article
// menu and the article table's right-click menu, the query, retailer and import menus.
// Each menu is built when it opens, so its entries reflect that moment, and shown modally
// through the prompt service.
//
// The article, query and retailer menus are entry lists: an entry whose command cannot run
// now stays in the menu and looks like the others, shows its reason as tool tip and, when
// clicked, explains the reason in a box and in the status line, so the user always sees every
// command and learns what to do first. The import menu has no conditions.

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QTableView;
class QMenu;
class QPushButton;
class QTableWidget;
class QWidget;

namespace db { class Datenbank; }

namespace befehlsmenues {

// One menu entry. Only the boolean true makes it available; a text is the reason why not
// (also when empty), false the generic reason.
struct Eintrag {
    QString text;  // translated caption
    std::function<void()> aktion;
    std::variant<bool, QString> zustand = true;
};
// A menu's entries in order; an absent element is a separator line.
using Eintraege = std::vector<std::optional<Eintrag>>;

class Befehlsmenues : public QObject {
    Q_OBJECT

public:
    // What the menus ask of the window, and the commands behind their entries. An unset
    // function counts as "nothing" (no ids, no run, no command).
    struct Anbindung {
        QWidget* fenster = nullptr;  // parent of the menus and boxes
        db::Datenbank* db = nullptr;
        std::function<void(const QString&)> melden;
        // The window's command button by object name (null while not made).
        std::function<QPushButton*(const QString& name)> knopf;

        // The article list: its table, the marked source ids, whether exactly one row is
        // chosen, whether that row is a group (grouped view), whether the grouped view is shown.
        std::function<QTableWidget*()> tabelle;
        std::function<QList<qint64>()> markierte_ids;
        std::function<bool()> eine_zeile_gewaehlt;
        std::function<bool()> gruppe_gewaehlt;
        std::function<bool()> gruppiert;
        std::function<void()> detail_anzeigen;
        std::function<void()> tabelle_alles_markieren;
        std::function<void()> auswahl_aufheben;
        std::function<void()> markierung_umkehren;

        // Price runs: whether one is going on, whether a reset point of the last one exists.
        std::function<bool()> lauf_aktiv;
        std::function<bool()> ruecksetzpunkt_da;
        std::function<void(bool alle)> abfragen;
        std::function<void()> aenderungen_quittieren;
        std::function<void()> letzten_abruf_verwerfen;

        // Article commands.
        std::function<void()> artikel_anlegen;
        std::function<void()> marktvergleich;
        std::function<void()> quelle_hinzufuegen;
        // Searches one retailer's shop for the marked article and takes a hit over as its source.
        std::function<void()> artikel_suchen;
        std::function<void()> artikel_importieren;
        std::function<void()> paket_einlesen;
        std::function<void()> vollpaket_einlesen;
        std::function<void()> artikel_bearbeiten;
        std::function<void()> preisangaben_sammelbearbeiten;
        std::function<void()> profil_zuweisen;
        std::function<void()> artikel_loeschen;

        // Retailer commands.
        std::function<void()> shop_oeffnen;
        std::function<void()> maerkte_verwalten;
        std::function<void()> vorlagen_verwalten;
    };

    explicit Befehlsmenues(Anbindung anbindung, QObject* eltern = nullptr);

    // --- The builder. `_menue_bauen` returns a menu the caller owns (parent: the window).
    QMenu* _menue_bauen(const Eintraege& eintraege);
    // Shows the entries as a menu directly under `knopf` and returns when it has closed.
    void _menue_zeigen(QWidget* knopf, const Eintraege& eintraege);
    // Why an entry is not available: a box titled by the caption (without " …" and "  ▾"),
    // then the reason in the status line.
    void _warum_nicht(const QString& titel, const QString& grund);
    // The reason for a command that needs a chosen article; `zweck` names what it is for
    // ("der gelöscht werden soll").
    QString _grund_auswahl(const QString& zweck);

    // --- The article menus.
    // The article commands; with `fuer_zeile` the right-click form (without the entries that
    // do not concern a row, separators tidied).
    Eintraege _eintraege_artikel(bool fuer_zeile = false);
    void menue_artikel();
    // The right-click menu at `punkt` (viewport coordinates of `ansicht`, default the article
    // table). A click on a row outside the selection first selects that row.
    void artikelmenue_zeigen(const QPoint& punkt, QTableView* ansicht = nullptr);
    // The product page address of the first marked source; empty when none.
    QString _erste_adresse();
    // Opens that page in the desktop's browser (web addresses only).
    void artikelseite_oeffnen();

    // --- The query, retailer and import menus under their buttons.
    void menue_abfrage();
    void menue_shops();
    // Article list, article package, hand-over package; no conditions: the commands check
    // their files themselves.
    void import_menue();
    // The import menu as import_menue shows it (the caller owns it).
    QMenu* _import_menue_bauen();

private:
    void melden(const QString& text);
    QList<qint64> markierte() const;
    bool laeuft() const;
    // `befehl` when set, else a command that does nothing (an unbound entry).
    static std::function<void()> befehl(const std::function<void()>& befehl);
    QPushButton* knopf(const QString& name) const;
    // Shows `menue` directly under `knopf` and returns when it has closed.
    void unter_knopf(QMenu* menue, QWidget* knopf);

    Anbindung a_;
};

}  // namespace befehlsmenues
