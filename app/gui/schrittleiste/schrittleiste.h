#pragma once
// The step bar under the article list's filter bar: how far the set-up of the data has come
// as a row of crumbs with the current stage's title, its hint as tool tip, one button that
// runs the next sensible step, and "Ausblenden", which hides the bar for good. Nothing of it
// is stored but the setting "schrittleiste": every refresh derives the stage afresh.

#include "db/datenbank.h"
#include "db/zeile.h"
#include "schrittleiste/stand.h"
#include "theme/farben.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace schrittleiste {

class Schrittleiste : public QFrame {
    Q_OBJECT

public:
    // What the bar asks of the window. Every entry may stay empty: then the bar reads the
    // sources and fields itself (one query each), paints in the theme's current palette, and
    // the action of that stage does nothing.
    struct Anbindung {
        // Every source in list order and every source's fields, as the article list has read
        // them (unfiltered, current with the data).
        std::function<std::shared_ptr<const std::vector<db::Zeile>>()> quellen;
        std::function<std::shared_ptr<const db::Datenbank::Felderkarte>()> felder;
        // stufen_zaehlen() of those, kept with them; unset: counted at each refresh.
        std::function<std::shared_ptr<const Stufenzahlen>()> zahlen;
        // The window's active palette.
        std::function<const theme::Palette&()> farben;
        // The stages' actions: a new article, one source opened for editing (selected in the
        // list), a price run over all articles, the settings dialog.
        std::function<void()> artikel_anlegen;
        std::function<void(qint64)> zu_artikel_springen;
        std::function<void()> alle_abfragen;
        std::function<void()> einstellungen;
        // The list's state filter, whose item "fehler" the problem action chooses.
        std::function<QComboBox*()> filter_zustand;
        // True while the list still reads its rows beside the window: the bar is hidden then,
        // as its stage is counted from those rows (the list's load shows it after).
        std::function<bool()> liste_laedt;
    };

    // `melden`: one line into the window's status line.
    Schrittleiste(db::Datenbank& db, std::function<void(const QString&)> melden, QWidget* eltern);

    void anbinden(Anbindung anbindung);

    // Refreshes the bar: hidden while the setting "schrittleiste" is not exactly "1" (then
    // nothing else is read), while the list reads its rows, while no article exists, and once everything is set up; else
    // shown with the stage's crumbs, title, hint and button.
    void schritte_anzeigen();
    // Stores the setting "0" and hides the bar; a failed store leaves it and says why.
    void schrittleiste_ausblenden();
    // A low window: the crumbs and the stage's title share one line and the bar's margins
    // shrink; false gives the two lines back.
    void kompakt_setzen(bool kompakt);

    // The stage of now with the action its button runs.
    struct Stufenstand {
        Stand stand;
        std::function<void()> aktion;
    };
    Stufenstand _stand_ermitteln();
    // Stage 2's action: opens the first source in list order that the stage counts
    // (preisstelle_offen), else says there is none.
    void _ersten_offenen_oeffnen();
    // Stage 4's action: the state filter's item "Nur mit Problemen" becomes current (which
    // reloads the list); nothing when the filter lacks it.
    void _problemfilter();

private:
    // Every source in list order and the fields of every source.
    struct Gelesen {
        std::shared_ptr<const std::vector<db::Zeile>> quellen;
        std::shared_ptr<const db::Datenbank::Felderkarte> felder;
    };
    Gelesen _lesen();

    db::Datenbank& db_;
    std::function<void(const QString&)> melden_;
    Anbindung a_;
    QLabel* text_ = nullptr;
    QPushButton* schritt_ = nullptr;
    // The action of the stage shown last; the button runs it at the moment of the click.
    std::function<void()> schritt_aktion_;
    bool schritt_verdrahtet_ = false;
    bool kompakt_ = false;
};

}  // namespace schrittleiste
