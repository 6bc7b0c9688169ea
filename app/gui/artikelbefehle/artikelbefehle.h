#pragma once
// The main window's commands that change the catalogue of own articles: creating and editing
// articles, adding and overwriting retailer sources, master data, deleting, search entry
// points, and spreading a source's field layout over the retailer's templates. The window
// keeps one object of this class and forwards its commands; everything the commands need of
// the window comes in through `Dienste`, every question through the prompt service.

#include "db/datenbank.h"
#include "rueckgaengig/beschreibung.h"
#include "rueckgaengig/schrittverlauf.h"

#include "picker/artikeldialog.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QDialog;
class QLineEdit;
class QWidget;

namespace arbeitsfenster {
class Register;
}
namespace importdialog {
class ImportDialog;
}
namespace stammdaten_dialoge {
class StammdatenDialog;
}

namespace artikelbefehle {

// The open template manager, when an edit started from it: it takes a template saved by the
// edit over into its own checks.
class Vorlagenuebernahme {
public:
    virtual ~Vorlagenuebernahme() = default;
    virtual void vorlage_aus_bearbeitung_uebernommen(const QString& domain, const QString& name,
                                                     std::optional<qint64> artikel_id) = 0;
};

// What a finished article dialog hands over; read before the dialog is deleted.
struct Dialogergebnis {
    basis::Json werte = basis::Json::object();   // the sixteen article values
    basis::Json felder = basis::Json::array();   // {name, selektor, selektor_alt, ist_preis, wert}
    std::vector<std::pair<int, double>> staffel;  // own tiers (quantity, price)
    QString vorlage_name;
    std::optional<qint64> aktualisiere_id;
    std::optional<qint64> springe_zu;
};
Dialogergebnis ergebnis_von(const picker::ArtikelDialog& dialog);

// What an edit window of one source read when it opened: the stored row and field list, and
// what the window itself showed then (its untouched values).
struct Quellstand {
    db::Zeile zeile;
    basis::Json felder = basis::Json::array();  // as feld_als_json gives the stored rows
    Dialogergebnis anfang;
};

// The comparable form of a field list's layout: name, selector, fallbacks and price flag of
// every entry, in list order (values and readings left out).
QString feldaufbau_text(const basis::Json& felder);

// After a hit of the one-retailer search was adopted: whether one of the own article's
// sources already lies at the hit's retailer domain.
bool haendler_schon_hinterlegt(const std::vector<db::Zeile>& quellen, const QString& treffer_domain);
// The fields of a new source's list that carry a page position (a non-empty selector).
int positionierte_felder(const basis::Json& felder);

class Artikelbefehle : public QObject {
    Q_OBJECT

public:
    // What the commands ask of the main window. Unset functions are skipped.
    struct Dienste {
        // Parent of every box and dialog.
        QWidget* eltern = nullptr;
        // The status line: one line per command.
        std::function<void(const QString&)> melden;
        // Opens an undo step (description, source ids, all, with templates, sources only) and
        // closes it again (which also refreshes the back button).
        std::function<rueckgaengig::Eintrag(const QString&, const std::optional<QList<qint64>>&, bool, bool, bool)>
            schritt_merken;
        std::function<void(const rueckgaengig::Eintrag&)> schritt_abschliessen;
        // Takes an opened step off the undo history again (a refused save wrote nothing).
        std::function<void(const rueckgaengig::Eintrag&)> schritt_verwerfen;
        // Puts a step read beside the window (rueckgaengig::schritt_lesen) on the undo history;
        // unset: the import opens its step through schritt_merken before its dialog shows.
        std::function<void(const rueckgaengig::Eintrag&)> schritt_aufnehmen;
        std::function<void()> filterlisten_fuellen;
        std::function<void()> tabelle_laden;
        // The reload that reads beside the window what another connection wrote (the import's
        // worker); unset: tabelle_laden.
        std::function<void()> tabelle_laden_nebenher;
        std::function<void()> detail_anzeigen;
        std::function<void()> schritte_anzeigen;
        // The template manager for a domain.
        std::function<void(const QString&)> vorlagen_verwalten;
        // The retailer list keeps the address's retailer open and reloads when shown.
        std::function<void(const QString&)> shopliste_nach_artikelaenderung;
        // The work windows (one per key); unset: a register of the commands' own.
        arbeitsfenster::Register* arbeitsfenster = nullptr;
        // What the list marks: the marked source ids; the one chosen group (key, its ids).
        std::function<QList<qint64>()> markierte_ids;
        std::function<std::optional<std::pair<QString, QList<qint64>>>()> gewaehlte_gruppe;
        // Clears the text search, reloads the list and selects the source's row (false when
        // the list does not show it).
        std::function<bool(qint64)> quelle_zeigen;
        // A market check in the dialog assigned a profile to the source.
        std::function<void(qint64)> marktzuordnung_gespeichert;
        // Starts a price run over these sources; false when none started (another runs).
        std::function<bool(const QList<qint64>&)> abfragen;
        // Runs a modal dialog and gives its result; unset: exec.
        std::function<int(QDialog&)> modal_ausfuehren;
        // Makes the market search window (parent, compared article or none, dark colours or
        // the theme's, start term), without showing it; unset: the command says it is not
        // built yet.
        std::function<QDialog*(QWidget*, const std::optional<db::Zeile>&, std::optional<bool>, const QString&)>
            marktsuche;
        // How many competitor sources a finished market search window created; unset: none.
        std::function<int(QDialog*)> marktsuche_uebernommen;
        // Runs the retailer onboarding modally (parent `eltern`), fixed to a country when one is
        // given (dark colours or the theme's); unset: the real onboarding.
        std::function<void(const QString& startland, std::optional<bool> dunkel)> onboarding;
        // The start page's search field, when the window has one.
        std::function<QLineEdit*()> start_begriff;
        // Makes the article dialog; unset: the real one.
        std::function<picker::ArtikelDialog*(const picker::ArtikelDialog::Vorgaben&)> artikeldialog;
        // Makes the master-data dialog of an own number (parent `eltern`); unset: the real one.
        std::function<stammdaten_dialoge::StammdatenDialog*(const QString&)> stammdatendialog;
        // Makes the import dialog (parent `eltern`), without showing it; unset: the real one.
        std::function<importdialog::ImportDialog*()> importdialog;
        // Runs the competitor search for a source row, modally, and gives the hit the user
        // adopted (nothing when the search ended otherwise); unset: the real search dialog.
        std::function<std::optional<basis::Json>(const db::Zeile&)> suchdialog;
        // Dark colours for the dialogs the commands open.
        std::function<bool()> dunkel;
    };

    Artikelbefehle(db::Datenbank& datenbank, Dienste dienste, QObject* eltern = nullptr);

    // The comparable form of a field layout: (name, selector) of every field with a non-empty
    // selector, sorted by name, then selector (code point order).
    static std::vector<std::pair<QString, QString>> _feldaufbau(const basis::Json& felder);

    // Keeps the retailer's templates in step with a source's field list that has just been
    // stored: stores it as a variant of the domain, links the source, and while the domain has
    // one variant only, offers to copy it onto the retailer's other sources (one undo step).
    void _vorlage_verteilen(const QString& url, const basis::Json& felder, const QString& vorlagenname = QString(),
                            const std::optional<db::Zeile>& artikel = std::nullopt,
                            const std::optional<basis::Json>& vorher_felder = std::nullopt,
                            Vorlagenuebernahme* vorlagen_dialog = nullptr);

    // --- creating and editing ------------------------------------------------------------
    // Opens the article dialog for a new article as the work window "artikel:neu".
    void artikel_anlegen(bool tutorial = false);
    // What a finished create dialog leads to: saved, overwrite an existing source, or open one.
    void _anlegen_beendet(int ausgang, const Dialogergebnis& dialog);
    // Stores a saved new source with its fields, first values and own tiers as one undo step.
    void _artikel_speichern(const Dialogergebnis& dialog);
    // The marked entry: a chosen group's master data, else the one marked source.
    void artikel_bearbeiten();
    // Opens the article dialog for one more retailer of the first marked source's own number,
    // as the work window "quelle:neu:<number>", prefilled with the group's master data.
    void quelle_hinzufuegen();
    // Searches one competitor's shop for the first marked source and makes the adopted hit a
    // new source of the same own number there, with the shop's field template, as one undo
    // step.
    void artikel_suchen();
    // What a finished further-source dialog leads to.
    void _weitere_quelle_beendet(int ausgang, const Dialogergebnis& dialog);
    // The master data and own tiers of one own article, as the work window
    // "stammdaten:<number>". The save writes while the dialog is open, so a refused own number,
    // an article deleted meanwhile or a question the user went back from leaves the dialog open
    // with the user's input.
    void stammdaten_bearbeiten(const QString& nummer);
    // The save behind it: writes only what the user changed (`aenderungen`, the tiers when
    // `staffel` is given) over what the dialog read (`gelesen`, `staffel_gelesen`) of the group
    // of `nummer`, weighed against the store now (abgleich.h; questions in `fenster`). One undo
    // step over one unit of work (number, master data, tiers) that first compares, under the
    // write lock, what it weighed. False when nothing was written because the group is gone
    // (said in words) or the user went back to the dialog. When any write fails, nothing of it
    // stays, the step is taken back off the history and the error goes on
    // (basis::Eingabefehler when the store refuses the own number).
    bool _stammdaten_speichern(const QString& nummer, const db::Datenbank::Stammdaten& gelesen,
                               const std::vector<std::pair<int, double>>& staffel_gelesen,
                               const std::vector<std::pair<QString, db::Wert>>& aenderungen,
                               const std::optional<std::vector<std::pair<int, double>>>& staffel,
                               QWidget* fenster = nullptr);
    // Price basis, VAT rate and source price basis of every own article the marked rows belong
    // to, in one modal dialog, as one undo step over the sources' rows.
    void preisangaben_sammelbearbeiten();
    // Own articles and sources from an Excel or CSV table, after a preview, in the modal
    // import dialog: one undo step "Import aus Datei" over the article rows and the own tiers,
    // dropped again when the dialog ends without an import.
    void artikel_importieren();
    // Deletes the marked sources with their fields and history after a question, as one undo
    // step; in the grouped view a marked row stands for all sources of its own article.
    void artikel_loeschen();
    // Shows an existing source in the list and opens it.
    void zu_artikel_springen(qint64 artikel_id);
    // Opens one source in the article dialog: as the work window "artikel:<id>", or modally
    // inside `dialog_parent`, then true only when the user saved.
    bool haendlerquelle_bearbeiten(qint64 artikel_id, QDialog* dialog_parent = nullptr);
    // The article of the list's row is gone (another window deleted it): says so and reloads.
    void _artikel_verschwunden();
    // Writes what the user changed in the edit window of source `artikel_id` (`dialog` against
    // `stand.anfang`) and only that, weighed against the store now as the master data are
    // (questions in `fenster`), as one undo step. The keys written (columns, "felder" for the
    // field list); nullopt when nothing was written because the source is gone (said in words)
    // or the user went back to the window.
    std::optional<QStringList> _quelle_schreiben(qint64 artikel_id, const Quellstand& stand,
                                                 const Dialogergebnis& dialog, QWidget* fenster = nullptr);
    // What follows a closed edit window of a source: refreshes and reports a save, spreads a
    // written field layout, reads a written new address anew. True when it was saved.
    bool _quelle_gespeichert(qint64 artikel_id, int ausgang, const Dialogergebnis& dialog, const Quellstand& stand,
                             const QStringList& geschrieben, Vorlagenuebernahme* vorlagen_dialog = nullptr);

    // --- search entry points ---------------------------------------------------------------
    // Opens the market comparison as the work window "marktvergleich", for `begriff` when one
    // is given, after the retailer onboarding where it is still due. At most one at a time: a
    // call while one is open does nothing. Returns once the window is shown; errors before
    // that free the next call and reach the caller.
    void marktvergleich(const QString& begriff = QString());
    // The start page's search: the trimmed term opens the market comparison; without one the
    // field gets the focus and the status line asks for a term.
    void _start_suche(QLineEdit* start_begriff);
    // True from the moment a comparison starts opening until its window has closed.
    bool _marktvergleich_offen = false;
    // A comparison window closed having created `uebernommen` competitor sources: resets the
    // flag and, when it created any, clears the start page's term and refreshes the window.
    void _marktvergleich_beendet(int uebernommen, QLineEdit* start_begriff = nullptr);
    // The status line after the one-retailer search created a source at `domain` with
    // `felder`: whether the retailer's template placed its fields.
    static QString _suchquelle_meldung(const QString& domain, const basis::Json& felder);

    // Writes a finished dialog's values and fields into the existing source it names
    // (`aktualisiere_id`) instead of creating one, as one undo step.
    void _quelle_aktualisieren(const Dialogergebnis& dialog);

private:
    void melden(const QString& text);
    // An undo step through the window (an empty entry when it keeps none), and its close.
    rueckgaengig::Eintrag schritt_oeffnen(const QString& beschreibung, const std::optional<QList<qint64>>& ids,
                                          bool alle = false, bool nur_artikel = false);
    void schritt_schliessen(const rueckgaengig::Eintrag& schritt);
    // Fetches the picture the stored source `artikel_id` names into the cache ahead of its
    // card, with the source's page as its origin; nothing for a source without one.
    void bild_vorholen(qint64 artikel_id);
    // The parts of the window a command refreshes, in this order.
    enum Teil { filter = 1, tabelle = 2, detail = 4, schritte = 8 };
    void auffrischen(int teile);
    // Writes a finished dialog into the existing source `artikel_id` as the undo step `was`
    // (its {nummer} the source's own number), refreshes, reports `meldung` and spreads the
    // field layout.
    void _in_quelle_schreiben(qint64 artikel_id, const Dialogergebnis& dialog, const rueckgaengig::Vorlage& was,
                              const QString& meldung, const basis::Json& vorher_felder,
                              Vorlagenuebernahme* vorlagen_dialog = nullptr);
    // After a write into source `artikel_id`: picture, refresh, `meldung`, and the field
    // layout spread when `felder_geschrieben`.
    void _quelle_nachbereiten(qint64 artikel_id, const Dialogergebnis& dialog, const QString& meldung,
                              const basis::Json& vorher_felder, bool felder_geschrieben,
                              Vorlagenuebernahme* vorlagen_dialog = nullptr);
    // A save found its record deleted by another window or process: says so in words over
    // `fenster` (the window stays open with its input) and reloads the list.
    void _beim_speichern_geloescht(QWidget* fenster, const QString& text);
    // The onboarding before a comparison, through the service or the real dialog.
    void onboarding_ausfuehren(const QString& startland, std::optional<bool> dunkel);
    picker::ArtikelDialog* dialog_machen(const picker::ArtikelDialog::Vorgaben& vorgaben);
    // The dialog's values as the store's named column values.
    static std::vector<std::pair<QString, db::Wert>> spaltenwerte(const basis::Json& werte);

    db::Datenbank& db_;
    Dienste d_;
    // The status line says why an existing source opened; a cancelled dialog takes that back.
    bool oeffnen_gemeldet_ = false;
};

}  // namespace artikelbefehle
