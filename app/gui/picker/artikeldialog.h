#pragma once
// The article dialog: create or edit an own article or one retailer source of it. Step 1 is
// the form (number, designation, area, market profile, prices, details, address, own tiers);
// step 2 the field table beside the product page in the source's browser profile, where the
// user marks, detects and test-reads where each value stands, and may save the layout as a
// shop template. The main window reads `werte`, `staffel`, `feldliste` after acceptance,
// `springe_zu` after ERGEBNIS_SPRINGEN and `aktualisiere_id` after ERGEBNIS_AKTUALISIEREN.
//
// One class, one file per concern (all in app/picker/): construction of step 1 and the values
// (rahmen.cpp, werte.cpp, duplikat.cpp), step 2, browser pane, web search, tour and the
// market-profile slots (schritt2.cpp, browser.cpp, websuche.cpp, tour.cpp, markt.cpp), the
// field table, picking and the test reading (feldtabelle.cpp, markieren.cpp, testlesen.cpp),
// the automatic detection (erkennung.cpp, daten_anbieten.cpp, uebernahme.cpp) and templates
// (vorlage.cpp).
//
// Page work is asynchronous. Every page answer is checked before it is used: the dialog is
// guarded by QPointer in every callback, detection steps carry `_auto_lauf`, and answers that
// apply to the field list carry the list's generation `_felder_stand`, which every change of
// the list's shape raises (a template taken over, a field added or removed), so an answer for
// an older list is dropped. Every close path passes `done()`, which ends picking, detection
// and page work.

#include "basis/json.h"
#include "browser/stempel.h"
#include "db/zeile.h"
#include "felderwahl/felderwahl.h"
#include "theme/farben.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QCloseEvent;
class QShowEvent;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QWebEngineView;
class QWidget;

namespace db {
class Datenbank;
}

namespace marktpruefung {
class Marktpruefung;
}
class TestWebMarktpruefungLauf;
class TestWebMarktpruefungLesen;
class TestWebMarktlisteWechsel;
class TestWebMarktlisteStart;
class TestWebMarktpruefungEnde;

namespace picker {

// The field table's four column titles ("Feld", "als Preis lesen", "Quelle", "zuletzt gelesen"),
// translated when first asked for.
const QStringList& FELD_SPALTEN();
// Source kind -> table text: "daten", "seite", "offen".
const QString& QUELLE_TEXT(const QString& art);
// "daten" for a selector beginning with "@", "seite" for any other non-empty one, else "offen".
QString quelle_von(const basis::Json& feld);
// The same, but "erkannt" for a data way whose key is among `seitentext`: the reader takes
// that value from the page's visible text, not from structured data.
QString quelle_von(const basis::Json& feld, const QStringList& seitentext);

class ArtikelDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int ERGEBNIS_SPRINGEN = 2;
    static constexpr int ERGEBNIS_AKTUALISIEREN = 3;

    // The constructor's arguments (all optional).
    struct Vorgaben {
        QWidget* parent = nullptr;
        std::optional<db::Zeile> artikel;  // the source being edited; nullopt for a new one
        basis::Json felder = nullptr;      // field rows as records (feld_als_json) or entries
        std::optional<bool> dunkel;        // nullopt: the palette applied now
        db::Datenbank* datenbank = nullptr;
        bool nur_quelle = false;
        bool tutorial = false;
    };
    explicit ArtikelDialog(const Vorgaben& vorgaben);
    ~ArtikelDialog() override;

    // Read by the owner after the dialog has ended.
    basis::Json werte() const;                         // the sixteen article values
    std::vector<std::pair<int, double>> staffel() const;  // own tiers (quantity, price)
    basis::Json feldliste() const;                     // {name, selektor, selektor_alt, ist_preis, wert}

    // Called when Save passed every check, before the dialog accepts: the owner writes while
    // the dialog is still open. False (the owner has told the user why) keeps it open with
    // all input; a basis::Eingabefehler it throws is shown as a warning and keeps it open too.
    std::function<bool()> speichern_vor_schliessen;

    // Shared state, under the names the other dialog files and the owner use.
    theme::Palette farben;
    db::Datenbank* db = nullptr;
    bool nur_quelle = false;
    bool _tutorial = false;
    std::optional<qint64> artikel_id;
    std::optional<qint64> springe_zu;
    std::optional<qint64> aktualisiere_id;
    bool weitere_quelle = false;
    basis::Json felder = basis::Json::array();
    // Generation of the shape of `felder`; see the header comment.
    quint64 _felder_stand = 0;
    std::optional<int> _ziel;
    bool _vorlage_geprueft = false;
    QString _vorlage_name;
    basis::Json _vorlagen_kandidaten = basis::Json::array();
    bool _sperre = false;
    int _auto_lauf = 0;
    bool _auto_aktiv = false;
    basis::Json _auto_bestes = basis::Json::object();
    QString _auto_signatur;
    int _auto_stabil = 0;
    QString _produkt_ziel_url;
    bool _login_rueckkehr_ausstehend = false;
    bool _login_rueckkehr_laeuft = false;
    bool _markt_einrichtung_aktiv = false;
    bool _browser_an = false;
    std::optional<db::Zeile> _artikel;  // the row the dialog was opened with

    // Widgets of the top row and step 1.
    QLabel* kurzinfo = nullptr;
    QToolButton* btn_browser_zurueck = nullptr;
    QToolButton* btn_browser_vor = nullptr;
    QToolButton* btn_browser_neu = nullptr;
    QPushButton* btn_profil_umbenennen = nullptr;
    QPushButton* btn_browser_artikel = nullptr;
    QPushButton* btn_vollseite = nullptr;
    QPushButton* btn_tour = nullptr;
    QGroupBox* kasten1 = nullptr;
    QVBoxLayout* s1 = nullptr;
    QLineEdit* feld_nummer = nullptr;
    QLineEdit* feld_bezeichnung = nullptr;
    QLineEdit* feld_url = nullptr;
    QLineEdit* feld_bereich = nullptr;
    QComboBox* feld_profil = nullptr;
    QToolButton* btn_profil_umbenennen_klein = nullptr;
    QPushButton* btn_profil_neu = nullptr;
    QPushButton* btn_profile_pruefen = nullptr;
    QToolButton* btn_marktberichte = nullptr;
    QLineEdit* feld_vk = nullptr;
    QComboBox* feld_vk_basis = nullptr;
    QDoubleSpinBox* feld_mwst = nullptr;
    QLineEdit* feld_ean = nullptr;
    QLineEdit* feld_marke = nullptr;
    QLineEdit* feld_inhalt = nullptr;
    QComboBox* feld_quell_basis = nullptr;
    QLineEdit* feld_faktor = nullptr;
    QLineEdit* feld_notiz = nullptr;
    QPushButton* btn_laden = nullptr;
    QPushButton* btn_websuche = nullptr;
    QPushButton* btn_adresse_uebernehmen = nullptr;
    QToolButton* btn_staffel = nullptr;
    QWidget* staffel_bereich = nullptr;
    std::vector<std::pair<QSpinBox*, QLineEdit*>> staffel_felder;

    // Widgets of step 2 and the frame.
    QGroupBox* kasten2 = nullptr;
    QTableWidget* tabelle = nullptr;
    QPushButton* btn_markieren = nullptr;
    QPushButton* btn_hinzu = nullptr;
    QPushButton* btn_umbenennen = nullptr;
    QPushButton* btn_entfernen = nullptr;
    QPushButton* btn_auto = nullptr;
    QPushButton* btn_vorlage = nullptr;
    QSpinBox* feld_warte = nullptr;
    QFrame* statusfeld = nullptr;
    QLabel* status_titel = nullptr;
    QLabel* status_detail = nullptr;
    QWebEngineView* ansicht = nullptr;
    QScrollArea* _oben_rolle = nullptr;
    QSplitter* teiler = nullptr;
    QPushButton* btn_abbruch = nullptr;
    QPushButton* btn_ok = nullptr;
    QTimer* _takt = nullptr;

    // Operations other concerns call (each implemented in the file of its concern).
    // Status panel (schritt2.cpp).
    void _melden(const QString& titel, const QString& art = QStringLiteral("neutral"));
    // A warning the user must see where they are: in the status panel and, for a few
    // seconds (`bleibend`: until the pane's page loads, the address is typed or the form
    // scrolled), in a bubble beside the control `bei` (schritt2.cpp).
    void _melden_bei(QWidget* bei, const QString& titel, bool bleibend = false);
    // The bubble of `_melden_bei`; null until first needed.
    QLabel* _hinweisblase = nullptr;
    // Where the page stands in the window as laid out now ("rechts im Fenster", or just
    // "im Fenster" while the form is hidden or folded away), and where the form's buttons
    // stand seen from the page ("links"); both translated (schritt2.cpp).
    QString _seitenort() const;
    QString _formularort() const;
    // The hint a click into the page gives while no marking runs (browser.cpp).
    QString _klickhinweis() const;
    // Runs a script in the program's own JavaScript world of the pane's page; `antwort` gets
    // the completion value later, only while the dialog lives. Errors thrown by `antwort` are
    // reported, never passed on (browser.cpp).
    void _skript(const QString& skript, std::function<void(const QVariant&)> antwort = {});
    // Raises `_felder_stand` (feldtabelle.cpp).
    void _felder_geaendert();
    // Reading field entries and findings (defined in erkennung.cpp): a value as text
    // (strings as they are, numbers and flags in their text form, else empty), whether a
    // value is set, and a list of ways (a list, or the JSON text of one as stored rows keep
    // it; only its text entries).
    static QString _eintragstext(const basis::Json& satz, const char* schluessel);
    static bool _eintrag_wahr(const basis::Json& satz, const char* schluessel);
    // Browser pane (browser.cpp).
    void seite_laden();
    void adresse_uebernehmen();
    void _navigation_gestartet();
    void _geladen(bool erfolg);
    void _seite_bereit(bool bereit);
    void _browser_navigation_aktualisieren();
    static bool _ist_login_adresse(const QString& adresse);
    void _zur_produktseite_zurueck();
    void _browsermodus(bool an);
    void _auswahlmodus_beenden();
    void _kurzinfo_aktualisieren();
    void _tabellenhoehe_anpassen();
    // Rows whose name does not fit the name column on one line get the height of the
    // wrapped name, then the table's height follows (browser.cpp).
    void _namenzeilen_anpassen();
    // The field table never narrower than its column titles and its source texts need, so
    // the form column makes room for them (browser.cpp).
    void _tabellenbreite_anpassen();
    void websuche_oeffnen();   // websuche.cpp
    void _tutorial_starten();  // tour.cpp
    // The market-profile choice (marktprofil.cpp): the pane follows the chosen profile, the
    // chosen profile is renamed, a copy of it is made to try another market in.
    void _profil_gewechselt();
    // Makes the view's page one of profile `name` and follows what it reports.
    QWebEnginePage* _neue_seite(const QString& name);
    void _profil_umbenennen();
    void _profil_anlegen();
    // The market check and its reports (markt.cpp).
    void _profile_pruefen();
    void _marktberichte_anzeigen();
    // Field table, picking, test reading (feldtabelle.cpp, markieren.cpp, testlesen.cpp).
    void tabelle_fuellen();
    QString _farbe(const QString& art) const;
    void _tabelle_geaendert(QTableWidgetItem* eintrag);
    void feld_menue();
    void feld_umbenennen();
    void feld_entfernen();
    void markieren_starten();
    void _auswahl_pruefen();
    void testen();
    QStringList _test_ergebnis(const QVariant& rohdaten, bool melden = true);
    // Automatic detection (erkennung.cpp).
    void auto_suchen();
    // Templates (vorlage.cpp). `_vorlage_anbieten` returns whether a trial read was started.
    bool _vorlage_anbieten();
    void als_vorlage_speichern();
    // Acceptance and closing (werte.cpp, duplikat.cpp).
    void pruefen_und_schliessen();
    bool _duplikat_pruefen();
    bool _marktzuordnung_laeuft() const;
    // Whether a market check runs in this dialog.
    bool _marktcheck_laeuft() const;
    void reject() override;
    void done(int ergebnis) override;

signals:
    void marktZugeordnet(int artikel_id);

protected:
    void closeEvent(QCloseEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;

private:
    // Construction: step 1 (rahmen.cpp), then step 2, status panel and wiring (schritt2.cpp).
    void _schritt1_aufbauen(const Vorgaben& vorgaben);
    void _schritt2_aufbauen();

    // Each concern's own members and helpers go into its block below.
    // <rahmen>
    friend class TestArtikeldialogRahmen;
    friend class TestArtikeldialogDuplikat;
    // Image address last taken over by picking the product photo or by applying a detection
    // result (http/https, at most 500 characters); empty while none was taken over. `werte`
    // reads it after the image field's own value.
    QString _bild_url;
    // The market check of this dialog, made on its first start; it keeps the run.
    marktpruefung::Marktpruefung* _marktpruefung = nullptr;
    friend class marktpruefung::Marktpruefung;
    friend class ::TestWebMarktpruefungLauf;
    friend class ::TestWebMarktpruefungEnde;
    friend class ::TestWebMarktpruefungLesen;
    friend class ::TestWebMarktlisteWechsel;
    friend class ::TestWebMarktlisteStart;
    // The own price, factor and VAT as they were stored and first shown: while a field still
    // shows its first text (or value), `werte` hands back the stored value unchanged, so a
    // display rounded to two decimals never rewrites it.
    QString _vk_anfangstext;
    std::optional<double> _vk_gespeichert;
    QString _faktor_anfangstext;
    std::optional<double> _faktor_gespeichert;
    double _mwst_anfangswert = 19.0;
    basis::Json _mwst_gespeichert;  // the stored VAT as read (null when none was stored)
    bool _mwst_vorhanden = false;    // the article row had a VAT column
    QStringList _staffel_anfangstexte;       // first texts of the tier price fields filled
    std::vector<double> _staffel_gespeichert;  // from stored tiers, and those tiers' prices
    // closeEvent has detached the page from the view; nothing may run a script any more.
    bool _seite_geloest = false;
    // Counts the bubbles shown; only the latest one's timer hides it.
    quint64 _hinweis_stand = 0;
    // Whether the form stands beside the page (not hidden by the large view, not folded).
    bool _formular_sichtbar() const;
    // Step 1 helpers of the construction.
    void _block(const QString& titel, QWidget* inhalt, const QString& hinweis = QString(), bool pflicht = false);
    void _block(const QString& titel, QLayout* inhalt, const QString& hinweis = QString(), bool pflicht = false);
    QWidget* _paar(const QString& label, QWidget* widget, const QString& tooltip = QString());
    void _staffel_umschalten(bool an);
    void _kopfzeile_aufbauen(QVBoxLayout* wurzel);
    void _profilzeile_aufbauen();
    void _preise_und_details_aufbauen();
    // Reading the values back.
    std::optional<double> _vk_lesen() const;
    double _faktor_lesen() const;
    QString _bild_aus_feld() const;
    QString _vorhandenes_bild() const;
    // </rahmen>
    // <browser>
public:
    // The running guided tour (a rundgang::Rundgang), null while none runs.
    QPointer<QWidget> _artikel_tour;
    // The automatic tour start was scheduled (first showing of a tutorial dialog).
    bool _tutorial_lief = false;
    // The last finished load of the pane failed: it shows an error page, whose address is
    // never taken over as the product address.
    bool _fehlerseite = false;
    // The viewer of the stored market-check reports while it is open.
    QPointer<QDialog> _marktberichte_fenster;

protected:
    // Return in the address field loads the page and stops there: it must not also press
    // the default button "Speichern".
    void keyPressEvent(QKeyEvent* ereignis) override;

private:
    // Ends a running detection: new generation, flag off, button label back.
    void _erkennung_abbrechen();
    // The profile of the current entry of `feld_profil` ("Standard" for none).
    QString _gewaehltes_profil() const;
public:
    // The state of the field table, the one thing the status panel's detail line, the load
    // prompt, the test reading's headline and the large view's summary tell: the shown names
    // of the fields without a place, and of the placed fields whose value is no reading (a
    // marker such as "nicht gefunden" or "leer", or a price text without a number), in list
    // order (feldtabelle.cpp).
    struct Feldstand {
        QStringList offen;
        QStringList nicht_gelesen;
        bool alles_gelesen() const { return offen.isEmpty() && nicht_gelesen.isEmpty(); }
    };
    Feldstand _feldstand() const;
    // A field's value as the table shows it: amounts and numbers in the interface language,
    // markers translated, a page's own text as it stands (feldtabelle.cpp).
    static QString _wert_anzeige(const basis::Json& feld);

private:
    // Whether the pane's page may be used: there is a view and closing has not detached its
    // page (asking the view then would make it a new default page).
    bool _seite_da() const;
    // </browser>
    // <felder>
    friend class TestArtikeldialogFelder;
    friend class TestWebArtikeldialogFelder;

public:
    // Opens the field chooser with the names already there; what was chosen, or nullopt when
    // it was cancelled. Empty: the chooser runs modally. Tests replace it so that no modal
    // dialog runs.
    using Felderwahl =
        std::function<std::optional<felderwahl::Wahl>(ArtikelDialog& dialog, const QStringList& vorhanden)>;
    Felderwahl felderwahl_oeffnen;

private:
    // Index of the chosen row of the field table, nullopt when none is selected.
    std::optional<int> _gewaehlte_zeile() const;
    // Picking: activation once the picker is installed, one poll answer, the image read.
    void _markiermodus_aktivieren(int zeile);
    void _auswahl_uebernehmen(const QVariant& rohdaten);
    void _bildauswahl_uebernehmen(int zeile, const QVariant& rohdaten);
    // Ends picking without a result; shows `meldung` as a warning unless it is empty.
    void _markieren_beenden_ohne_ergebnis(const QString& meldung);
    // The job of the test reading: one record {id, selektor, selektor_alt (JSON text),
    // name, ist_preis} per entry of `felder`, in order.
    static basis::Json _testauftrag(const basis::Json& felder);
    // The token of the marking session under way (empty when none started yet), and
    // `_felder_stand` when that marking started.
    const QString& _markier_token() const { return _markier_token_; }
    QString _markier_token_;
    quint64 _markier_stand_ = 0;
    // </felder>
    // <erkennung>
public:
    // `_bild_url` (declared in another block) is written by the detection too.

    // Detection steps (erkennung.cpp). Each step carries the run token `lauf` and does
    // nothing once it is outdated; an answer is also dropped when the field list changed
    // shape since the run started.
    void _auto_vortest_starten(int lauf);
    void _auto_vortest_ergebnis(const QVariant& rohdaten, int lauf);
    void _auto_versuch_starten(int lauf, int versuch);
    void _auto_ergebnis(const QVariant& rohdaten, int lauf, int versuch);
    void _auto_beenden(int lauf);
    void _auto_ergebnis_anwenden(const basis::Json& gefunden);
    // Thin forwards to the shared detection rules (preisstellen_reparatur).
    int _auto_listenlaenge(const basis::Json& wert) const;
    bool _auto_hat_preis(const basis::Json& gefunden) const;
    bool _auto_staffel_vollstaendig(const basis::Json& gefunden) const;
    QString _auto_signatur_von(const basis::Json& gefunden) const;
    basis::Json _auto_zusammenfuehren(const basis::Json& basis, const basis::Json& neu) const;
    // Offers fields from the page's product data record; true when taken over
    // (daten_anbieten.cpp). Each value is named by where it came from: the structured
    // product data, or the page itself (`daten`'s list of such keys).
    bool _daten_anbieten(const basis::Json& vorschlag, const basis::Json& daten);
    // What of a proposal is worth offering: all of it when the page has structured product
    // data, else what the page's text showed (the picture is read anyway).
    static basis::Json _angebot_aus(const basis::Json& vorschlag, const basis::Json& daten);
    // Whether a proposal entry's value came from the page itself rather than from
    // structured product data.
    static bool _aus_seitentext(const basis::Json& eintrag, const basis::Json& daten);
    // The record keys the last detection on the current page found in the page itself;
    // nullopt while no detection has read this page.
    std::optional<QStringList> _seitentext_schluessel;
    // Writes the page findings of a detection into `felder` (uebernahme.cpp).
    void _von_der_seite_uebernehmen(const basis::Json& liste, bool nur_offene = false,
                                    bool zusatzstatus = false);

private:
    // True while run `lauf` is current.
    bool _auto_gueltig(int lauf) const;
    // `btn_auto` usable again with its idle label.
    void _auto_knopf_frei();
    // Ends run `lauf` because the field list changed under it.
    void _auto_abbrechen_feldliste(int lauf);
    // The generation of `felder` the current run was started for.
    quint64 _auto_stand = 0;
    // The detection requests of the attempt in flight (what its answer is checked against).
    basis::Json _auto_anfragen = basis::Json::array();
    // </erkennung>
    // <vorlage>
public:
    // The answer of the trial read that `_vorlage_anbieten` started (the script's JSON text,
    // or nothing): scores the tried variants and offers the best one. It counts only for the
    // pending trial and only while the field list, the page and the page work (`_auto_lauf`)
    // are still the ones the trial was started for; anything else is dropped.
    void _vorlage_bewerten(const QVariant& rohdaten);

private:
    // What a trial read or a take-over was started for.
    struct Vorlagenstand {
        quint64 felder_stand = 0;
        int auto_lauf = 0;
        quint64 seitenstand = 0;
        QPointer<QObject> seite;
        bool operator==(const Vorlagenstand& b) const {
            return felder_stand == b.felder_stand && auto_lauf == b.auto_lauf && seitenstand == b.seitenstand &&
                   seite.data() == b.seite.data();
        }
    };
    Vorlagenstand _vorlage_jetzt() const;
    // Counts the load starts of `ansicht` (connected once per view).
    void _vorlage_seite_beobachten();
    std::optional<Vorlagenstand> _vorlage_probe;  // the pending trial read
    quint64 _vorlage_proben = 0;                  // trials started, tells answers apart
    quint64 _vorlage_seitenstand = 0;       // load starts of `ansicht` counted so far
    QPointer<QObject> _vorlage_beobachtet;  // the view whose load starts are counted
    // </vorlage>
    // <marktprofil>
    friend class TestWebArtikeldialogMarktprofil;
    // Generation of the pane's profile switches: the product page's deferred reload after a
    // switch counts only while no later switch happened.
    browser::Stempel _profilwechsel_stempel;
    // </marktprofil>
};

}  // namespace picker
