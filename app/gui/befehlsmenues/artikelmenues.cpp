// The article button's menu and the article table's right-click menu.
#include "befehlsmenues/befehlsmenues.h"

#include "basis/anzeige.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QPushButton>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableWidget>

#include <memory>

using sprache::t;

namespace befehlsmenues {

namespace {

// Turns a condition into an entry state. The reason is an ordinary argument, so it is worked out
// even when the condition holds; each `_grund_auswahl` passed in here asks the database for its
// article count.
std::variant<bool, QString> wenn(bool bedingung, const QString& grund) {
    if (bedingung) return true;
    return grund;
}

}  // namespace

// Builds the full list for the button and, for a row, filters that same list, so both menus share
// their captions, commands and conditions. Nothing is shown or changed here.
Eintraege Befehlsmenues::_eintraege_artikel(bool fuer_zeile) {
    // True for one or more marked ids, while `genau_eine_zeile` wants a single row. With three
    // rows marked, deleting and changing the price basis are available, but editing gives its
    // reason instead.
    const bool eine_zeile = !markierte().isEmpty();
    const bool gruppiert = a_.gruppiert && a_.gruppiert();
    const bool genau_eine_zeile = a_.eine_zeile_gewaehlt && a_.eine_zeile_gewaehlt();
    const bool oberartikel = a_.gruppe_gewaehlt && a_.gruppe_gewaehlt();
    const QString nur_einzeln =
        t("Das geht nur in der Ansicht „einzelne Quellen“ – oben in der Filterzeile umschalten.");

    // These three captions are kept in variables because the row form below recognises its
    // unwanted entries by comparing text. A caption changed only in the list would no longer be
    // filtered out.
    const QString anlegen = t("Artikel anlegen …");
    const QString importieren = t("Aus Excel- oder CSV-Datei importieren …");
    const QString paket = t("Artikelpaket einlesen …");
    const QString grund_profil = _grund_auswahl(t("dem ein Markt zugewiesen werden soll"));
    // `oberartikel` changes only the caption of the edit entry; the command behind it is the same
    // for a group and a single source.
    Eintraege liste{
        Eintrag{anlegen, befehl(a_.artikel_anlegen), true},
        Eintrag{t("Marktvergleich – Preise bei Händlern finden …"), befehl(a_.marktvergleich), true},
        Eintrag{t("Weitere Quelle hinzufügen …"), befehl(a_.quelle_hinzufuegen),
                wenn(eine_zeile, _grund_auswahl(t("zu dem eine weitere Händler-Adresse gehören soll")))},
        Eintrag{t("Bei Händler suchen …"), befehl(a_.artikel_suchen),
                wenn(eine_zeile, _grund_auswahl(t("der bei einem Händler gesucht werden soll")))},
        std::nullopt,
        Eintrag{importieren, befehl(a_.artikel_importieren), true},
        Eintrag{paket, befehl(a_.paket_einlesen), true},
        std::nullopt,
        Eintrag{oberartikel ? t("Stammdaten bearbeiten …") : t("Händlerquelle bearbeiten …"),
                befehl(a_.artikel_bearbeiten), wenn(genau_eine_zeile, _grund_auswahl(t("der bearbeitet werden soll")))},
        Eintrag{t("Auswahl: Preisbasis / MwSt. ändern …"), befehl(a_.preisangaben_sammelbearbeiten),
                wenn(eine_zeile, _grund_auswahl(t("deren Preisbasis oder MwSt. geändert werden soll")))},
        Eintrag{t("Markt / Profil zuweisen …"), befehl(a_.profil_zuweisen),
                wenn(eine_zeile && !gruppiert, gruppiert ? nur_einzeln : grund_profil)},
        Eintrag{t("Löschen …"), befehl(a_.artikel_loeschen), wenn(eine_zeile, _grund_auswahl(t("der gelöscht werden soll")))},
    };
    if (!fuer_zeile) return liste;

    // The row menu leaves out what does not concern a row, and the separators that would
    // then lead, follow one another or trail.
    Eintraege zeile;
    // The elements are moved out of `liste`, which is not used again afterwards, hence the
    // non-const reference.
    for (std::optional<Eintrag>& eintrag : liste) {
        if (eintrag && (eintrag->text == anlegen || eintrag->text == importieren || eintrag->text == paket)) continue;
        // Example: the full list has 12 elements. Leaving out „Artikel anlegen“ drops the first;
        // leaving out import and package makes the second separator follow the first, so it is
        // skipped too. Eight remain: three commands, a separator and four commands.
        if (!eintrag && (zeile.empty() || !zeile.back())) continue;
        zeile.push_back(std::move(eintrag));
    }
    while (!zeile.empty() && !zeile.back()) zeile.pop_back();
    return zeile;
}

void Befehlsmenues::menue_artikel() { _menue_zeigen(knopf(QStringLiteral("btn_artikel")), _eintraege_artikel()); }

// Works in a fixed order: settle the selection, build the article entries, append the selection
// commands, put the query and browser entries in front if something is marked, then show the menu.
// Everything after the first step reads the selection, so that step cannot move further down.
void Befehlsmenues::artikelmenue_zeigen(const QPoint& punkt, QTableView* ansicht) {
    QTableWidget* tabelle = a_.tabelle ? a_.tabelle() : nullptr;
    if (!ansicht) ansicht = tabelle;
    if (!ansicht) return;
    // The row is looked up in `ansicht` but used as a row of `tabelle`, so a different view passed
    // in must show the same rows in the same order. Without a table, or below the last row, the
    // value is -1 and the selection stays as it is.
    const int zeile = tabelle ? ansicht->rowAt(punkt.y()) : -1;
    if (zeile >= 0) {
        bool in_auswahl = false;
        // Both ends of a range belong to it: a range from 2 to 4 contains a click on row 4. A
        // click inside the selection leaves it alone, so a menu for several marked rows stays
        // possible.
        for (const QTableWidgetSelectionRange& bereich : tabelle->selectedRanges())
            if (bereich.topRow() <= zeile && zeile <= bereich.bottomRow()) in_auswahl = true;
        // The menu acts on what the user pointed at.
        if (!in_auswahl) {
            tabelle->selectRow(zeile);
            if (a_.detail_anzeigen) a_.detail_anzeigen();
        }
    }
    // Counted after the possible `selectRow` above; taken earlier, it would describe the previous
    // selection.
    const qsizetype markiert = markierte().size();
    Eintraege eintraege = _eintraege_artikel(true);
    const bool viele = tabelle && tabelle->rowCount() > 1;
    const QString nur_eine = t("Es wird gerade nur eine Zeile angezeigt.");
    // The row form never ends with a separator, so this one cannot double up.
    eintraege.push_back(std::nullopt);
    eintraege.push_back(Eintrag{t("Alle angezeigten auswählen"), befehl(a_.tabelle_alles_markieren), wenn(viele, nur_eine)});
    eintraege.push_back(
        Eintrag{t("Auswahl aufheben"), befehl(a_.auswahl_aufheben), wenn(markiert > 0, t("Es ist nichts ausgewählt."))});
    eintraege.push_back(Eintrag{t("Auswahl umkehren"), befehl(a_.markierung_umkehren), wenn(viele, nur_eine)});
    eintraege.push_back(Eintrag{t("Änderungen gesehen"), befehl(a_.aenderungen_quittieren),
                                wenn(a_.db && a_.db->anzahl_geaendert() != 0,
                                     t("Seit der letzten Abfrage hat sich kein Wert geändert."))});
    if (markiert > 0) {
        const std::function<void(bool)> abfragen = a_.abfragen;
        // Put in front only when something is marked; the closing separator divides them from the
        // article commands. The address is looked up here to set the state and again in
        // `artikelseite_oeffnen` on the click.
        Eintraege vorne{
            Eintrag{t("Auswahl aktualisieren") + QStringLiteral(" (%1)").arg(basis::ganz_anzeige(markiert)),
                    [abfragen] {
                        if (abfragen) abfragen(false);
                    },
                    wenn(!laeuft(), t("Es läuft bereits eine Abfrage. Bitte abwarten oder über „Abbrechen“ beenden."))},
            Eintrag{t("Im Browser ansehen"), [this] { artikelseite_oeffnen(); },
                    wenn(!_erste_adresse().isEmpty(), t("Zu diesem Artikel ist keine Adresse hinterlegt."))},
            std::nullopt,
        };
        eintraege.insert(eintraege.begin(), vorne.begin(), vorne.end());
    }
    // The window is the menu's parent, so without this owner every right-click would leave another
    // menu behind until the window is destroyed.
    std::unique_ptr<QMenu> menue(_menue_bauen(eintraege));
    // `punkt` counts from the viewport, not from the view with its headers, so the viewport has to
    // do the conversion.
    rueckfrage::dienst().menue(menue.get(), ansicht->viewport()->mapToGlobal(punkt));
}

// Looks only at the first marked id: with five sources marked, the page of the first is opened. No
// selection, no database and an id without a record all give the empty text, which callers treat
// as "no address".
QString Befehlsmenues::_erste_adresse() {
    const QList<qint64> ids = markierte();
    if (ids.isEmpty() || !a_.db) return QString();
    const std::optional<db::Zeile> artikel = a_.db->artikel(ids.front());
    return artikel ? db::als_text((*artikel)["url"]) : QString();
}

// Each failing step reports its own reason in the status line and ends the method, so the success
// message appears only after the browser call has returned true.
void Befehlsmenues::artikelseite_oeffnen() {
    const QString adresse = _erste_adresse();
    if (adresse.isEmpty()) {
        melden(t("Zu diesem Artikel ist keine Adresse hinterlegt."));
        return;
    }
    // Only web addresses go to the desktop; a stored address without a scheme is one.
    const QString ziel = basis::adresse_ergaenzen(adresse);
    // The check runs on the completed address, the one that would be opened, while the message
    // shows the address as it is stored.
    if (!basis::ist_web_adresse(ziel)) {
        melden(t("Diese Adresse ist keine Web-Adresse und wird nicht geöffnet: {adresse}", {{u"adresse", adresse}}));
        return;
    }
    // The desktop may refuse (no browser set up, no desktop at all): that is no success.
    if (!rueckfrage::web_oeffnen(ziel)) {
        melden(t("Der Standardbrowser ließ sich nicht öffnen: {adresse}", {{u"adresse", ziel}}));
        return;
    }
    melden(t("Im Standardbrowser geöffnet: ") + ziel);
}

}  // namespace befehlsmenues
