// The saved filter views: the views menu, saving the current filters under a name, deleting
// a view. All views live in one setting, read anew by every operation.
#include "artikelliste/artikelliste.h"

#include "artikelliste/ansichten.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "theme/faltknopf.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <cstddef>
#include <optional>
#include <string>

using sprache::t;

namespace artikelliste {

namespace {

// Reading and writing both go through this one key. The value is the whole list of views as JSON
// text, so a changed key would leave the stored views unread.
const QString SCHLUESSEL = QStringLiteral("filter_ansichten");

// A combo's current data as stored in a view; a list without entries gives "".
std::string auswahlwert(const QComboBox* feld) {
    // A combo that does not exist gives "" too, the same value as its "all" entry.
    return feld ? feld->currentData().toString().toStdString() : std::string();
}

}  // namespace

// Without a filter bar there is no window to attach to, and menus and dialogs open without a
// parent.
QWidget* Artikelliste::_dialog_eltern() const { return filterleiste_ ? filterleiste_->window() : nullptr; }

// The default "[]" is an empty JSON array, so a setting that was never written goes through the
// same parsing as a stored one.
basis::Json Artikelliste::_filteransichten() const {
    return ansichten_lesen(db_.einstellung(SCHLUESSEL, QStringLiteral("[]")));
}

// Overwrites the complete list. Callers therefore read all views, change that copy and pass it
// back whole.
void Artikelliste::_filteransichten_schreiben(const basis::Json& ansichten) {
    db_.einstellung_setzen(SCHLUESSEL, basis::json_qtext(ansichten, basis::JsonStil::kompakt));
}

// The combos are stored by their data, not by their visible text: a retailer entry reads "name
// (12)", and the count in it changes with the sources.
basis::Json Artikelliste::_filteransicht_aus_filtern(const QString& name) const {
    basis::Json ansicht = basis::Json::object();
    ansicht["name"] = name.toStdString();
    ansicht["suche"] = basis::trimmen(suche_->text()).toStdString();
    ansicht["suchgruppen"] = suchgruppen::_suchgruppen_serialisieren(suchgruppen_);
    ansicht["shop"] = auswahlwert(filter_shop_);
    ansicht["bereich"] = auswahlwert(filter_bereich_);
    ansicht["profil"] = auswahlwert(filter_profil_);
    ansicht["zustand"] = auswahlwert(filter_zustand_);
    ansicht["ansicht"] = _ansicht().toStdString();
    return ansicht;
}

void Artikelliste::filteransichten_menue() {
    const basis::Json ansichten = _filteransichten();
    // A fresh menu at every click, gone when it closes.
    QMenu menue(_dialog_eltern());
    QAction* speichern = menue.addAction(t("Aktuelle Ansicht speichern …"));
    connect(speichern, &QAction::triggered, this,
            basis::geschuetzt_als("filteransicht_speichern", [this](bool) { filteransicht_speichern(); }));
    // Without views there is nothing to list or delete, so the menu offers saving only.
    if (!ansichten.empty()) {
        menue.addSeparator();
        for (const basis::Json& ansicht : ansichten) _filteransicht_eintrag(&menue, ansicht);
        menue.addSeparator();
        QAction* loeschen = menue.addAction(t("Gespeicherte Ansicht löschen …"));
        connect(loeschen, &QAction::triggered, this,
                basis::geschuetzt_als("filteransicht_loeschen", [this](bool) { filteransicht_loeschen(); }));
    }
    // The point (0, height) is the button's lower left corner. Mapped to screen coordinates, it
    // lets the menu open directly below the button.
    const QPoint unten_links = btn_filter_ansichten_->mapToGlobal(QPoint(0, btn_filter_ansichten_->height()));
    rueckfrage::dienst().menue(&menue, unten_links);
}

void Artikelliste::filteransicht_speichern() {
    const std::optional<QString> eingabe =
        rueckfrage::dienst().text_eingabe(_dialog_eltern(), {t("Ansicht speichern"), t("Name der Ansicht:"), QString()});
    // No value means the input was cancelled. A name of blanks only ends the same way below,
    // without a message.
    if (!eingabe) return;
    const QString name = basis::trimmen(*eingabe);
    if (name.isEmpty()) return;

    // Taken before the replace question, so the view holds the filters as they stood when the name
    // was entered.
    const basis::Json neu = _filteransicht_aus_filtern(name);
    // Records the reading drops (no name, not an object) are gone after this save.
    basis::Json ansichten = _filteransichten();
    // The condition tests whether a position was found, not its number, so a match at position 0
    // counts as well.
    if (const std::optional<std::size_t> stelle = _gleichnamige_ansicht(ansichten, name)) {
        const QMessageBox::StandardButton antwort =
            rueckfrage::frage(_dialog_eltern(), t("Ansicht ersetzen"),
                              t("Eine Ansicht mit diesem Namen existiert bereits. Ersetzen?"),
                              QMessageBox::Yes | QMessageBox::No);
        // Any answer other than Yes leaves the setting unwritten.
        if (antwort != QMessageBox::Yes) return;
        ansichten[*stelle] = neu;
    } else {
        ansichten.push_back(neu);
    }
    _filteransichten_schreiben(_ansichten_ordnen(ansichten));
    emit melden(t("Ansicht „{name}“ gespeichert.", {{u"name", name}}));
}

// The offered names and the list written back come from the same reading, so the chosen name
// refers to exactly the records that were shown.
void Artikelliste::filteransicht_loeschen() {
    const basis::Json ansichten = _filteransichten();
    const QStringList namen = ansichtsnamen(ansichten);
    if (namen.isEmpty()) return;
    rueckfrage::Auswahl wahl;
    wahl.titel = t("Ansicht löschen");
    wahl.beschriftung = t("Gespeicherte Ansicht:");
    wahl.eintraege = namen;
    wahl.aktuell = 0;
    // Only a listed name can be chosen, since free text might match no view.
    wahl.editierbar = false;
    const std::optional<QString> gewaehlt = rueckfrage::dienst().auswahl(_dialog_eltern(), wahl);
    if (!gewaehlt) return;
    _filteransichten_schreiben(ansichten_ohne(ansichten, *gewaehlt));
    emit melden(t("Ansicht „{name}“ gelöscht.", {{u"name", *gewaehlt}}));
}

}  // namespace artikelliste
