#pragma once
// The shop browser window with its page class and the target-market dialog of the market
// batch. The window's construction is in shopfenster.cpp, its page and navigation in
// seite.cpp, retailer and profile choice in profile.cpp, the access check and its verdict in
// zugang.cpp, stored web logins in anmeldedaten.cpp; the market training's recording in
// training.cpp, its status, lock and recipe view in training_status.cpp and rezeptansicht.cpp,
// the target dialog in marktziele.cpp, and the market batch in stapel.cpp and
// stapel_wiedergabe.cpp.

#include "browser/seite.h"

#include "basis/json.h"
#include "theme/farben.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QUrl;
class QWebEngineNewWindowRequest;
class QWebEngineView;

namespace db {
class Datenbank;
}

namespace shopfenster {

// The page the shop window gives its browser view: the market-training recorder's events,
// which BrowserSeite takes from the console bridge, as their own signal.
class MarktBrowserSeite : public browser::BrowserSeite {
    Q_OBJECT
public:
    explicit MarktBrowserSeite(QObject* eltern = nullptr);
    MarktBrowserSeite(QWebEngineProfile* profil, QObject* eltern = nullptr);

signals:
    // One recorder event: the JSON object after the session prefix, decoded.
    void marktTrainingEreignis(const QVariantMap& daten);
};

// Asks for the target markets of a market batch, one per line.
class MarktzieleDialog : public QDialog {
    Q_OBJECT
public:
    // `beispiel`: the market used as example in the training; shown as a hint when not empty.
    explicit MarktzieleDialog(QWidget* parent = nullptr, const QString& beispiel = QString());

    // The editor's lines, each trimmed with inner white-space runs made one blank; empty lines
    // and repeats (case-sensitive) left out; the first 50 in input order.
    QStringList ziele() const;

    QPlainTextEdit* text = nullptr;
};

// Largest number of targets one batch takes.
inline constexpr int MAX_MARKTZIELE = 50;

// Makes the target dialog of a market batch; the window runs it modally and reads `ziele`
// when it was accepted. Tests put in a dialog that answers by itself.
using MarktzieleFabrik = std::function<std::unique_ptr<MarktzieleDialog>(QWidget* parent, const QString& beispiel)>;
// Installs `fabrik`; an empty one restores the real dialog.
void marktziele_fabrik_setzen(MarktzieleFabrik fabrik);
std::unique_ptr<MarktzieleDialog> marktziele_dialog(QWidget* parent, const QString& beispiel);

// The target a market batch works on.
struct Marktziel {
    QString ziel;           // as the user typed it (cleaned)
    QString name;           // the profile made for it
    bool kopiert = false;   // the source profile's login state was copied
    QString kopierhinweis;  // the copy's note or reason for refusing
    int fortschritt = 0;    // 1-based position in the batch
};

// A running market batch: one new market profile per target, the learned recipe replayed in
// each and checked.
struct Marktstapel {
    int nummer = 0;  // the window's batch count at start; steps of an older batch drop out
    QString domain;
    QString quelle;  // profile whose login state each new profile gets
    basis::Json rezept;
    QStringList offen;  // targets still to do, first next
    int gesamt = 0;
    QList<std::pair<QString, QString>> erfolge;  // (target, profile)
    QList<std::pair<QString, QString>> fehler;   // (target, reason)
    QString phase = QStringLiteral("start");     // start, laden, wiedergabe, pruefen, zwischen
    std::optional<Marktziel> aktuell;
};

// The stored recipe as the recipe view shows it: the header of five lines and one line per
// step ("1. Klick: Markt wählen").
QString rezept_kopf(const QString& domain, const basis::Json& rezept);
QStringList rezept_schrittzeilen(const basis::Json& rezept);

// One entry of the retailer choice: display text and domain (the item data).
struct Haendlereintrag {
    QString text;
    QString domain;
};

// One record of the built-in retailer catalogue as the window reads it.
struct Katalogeintrag {
    QString domain;
    QString name;
};

// The retailer entries after the placeholder: catalogue names first (a later record of the
// same domain replaces the name and keeps the place), then every article address's domain
// not yet listed, with the domain as its name; sorted stably by the case-folded name.
// Text: name, "  ·  ", domain.
QList<Haendlereintrag> haendlerliste(const QList<Katalogeintrag>& katalog, const QStringList& artikel_adressen);

// The built-in retailer catalogue as the window lists it.
QList<Katalogeintrag> haendlerkatalog_eintraege();

// The guide line's HTML for step `stufe` (steps below it done, it current, above it to come).
QString schritte_html(int stufe, const theme::Palette& farben);

// The work window with an embedded browser for one retailer's shop: the user logs in and
// chooses the branch in one browser profile, then confirms the access.
class ShopFenster : public QDialog {
    Q_OBJECT
public:
    // `dunkel`: the theme; without it the parent's property "dunkel" (light when the parent
    // has none, or there is no parent).
    explicit ShopFenster(QWidget* parent = nullptr, const QString& start_url = QString(),
                         db::Datenbank* datenbank = nullptr, const QString& profilname = QStringLiteral("Standard"),
                         std::optional<bool> dunkel = std::nullopt);
    ~ShopFenster() override;

    // Screens of an available height below this show the window without its heading.
    static constexpr int NIEDRIGER_SCHIRM = 700;

    // Confirms the access shown in the page for the current profile (slot of "Zugang bestätigen").
    void anmeldung_sichern();

    // Every way out (accept, reject, title bar, Escape) passes here: ends the window's work.
    // An ended window stays ended (it is a work window deleted on close): nothing loads or
    // waits in it any more.
    void done(int ergebnis) override;

    db::Datenbank* db = nullptr;  // not owned; null: no database
    theme::Palette farben;
    // Articles the last accepted assignment offer moved onto the profile.
    int zugewiesen = 0;

    // The widgets the window's parts share (owned by the window).
    QLabel* schrittzeile = nullptr;
    QComboBox* profilwahl = nullptr;
    QPushButton* btn_neues_profil = nullptr;
    QPushButton* btn_profil_umbenennen = nullptr;
    QLabel* profilinfo = nullptr;
    QComboBox* shopwahl = nullptr;
    QPushButton* btn_zurueck = nullptr;
    QLineEdit* adresse = nullptr;
    QPushButton* btn_oeffnen = nullptr;
    QWebEngineView* ansicht = nullptr;
    QFrame* browserstatus = nullptr;
    QLabel* browsermeldung = nullptr;
    QPushButton* btn_markttraining_start = nullptr;
    QPushButton* btn_markttraining_fertig = nullptr;
    QPushButton* btn_markttraining_verwalten = nullptr;
    QPushButton* btn_markttraining_abbrechen = nullptr;
    QPushButton* btn_markttraining_anwenden = nullptr;
    QLabel* markttraining_info = nullptr;
    QLabel* anmeldedaten_info = nullptr;
    QPushButton* btn_sichern = nullptr;
    QPushButton* btn_anmeldedaten = nullptr;
    QPushButton* btn_fertig = nullptr;

protected:
    // State shared by the window's parts and the market training.
    bool _markttraining_aktiv = false;
    QString _markttraining_domain;
    QString _markttraining_start_url;
    QVariantList _markttraining_ereignisse;
    QString _markttraining_quellprofil;
    QString _markttraining_temp_profil;
    QString _markttraining_quell_url;
    std::optional<Marktstapel> _marktstapel;
    int _marktstapel_nummer = 0;
    int _zugangspruefung_id = 0;

    // --- page and navigation ----------------------------------------------------------
    void _browserseite_setzen(const QString& profilname);
    void _neues_browserfenster(QWebEngineNewWindowRequest& anfrage);
    void _seite_geladen(bool erfolg);
    // A history step back to a page that answered a form: the engine would ask whether to
    // send the form again (a login's password among it). The page is opened anew without it.
    void _formularseite_neu(const QUrl& adresse);
    void _browser_url_geaendert(const QUrl& adresse);
    void _browser_melden(const QString& text, const QString& art = QStringLiteral("neutral"));
    void _oeffnen();
    void _schritte_malen(int stufe);

    // --- retailer and profile choice --------------------------------------------------
    QString _shop_startadresse(const QString& domain);
    void _shop_ausgewaehlt(int _index);
    bool _shop_aus_profilname_vorwaehlen(const QString& profilname);
    // The shop the window deals with: the chosen retailer, else the domain of the shown page,
    // else that of the address line; empty when none names one.
    QString _aktueller_shop_domain();
    // The shop of the state line and of the access check: the chosen retailer, else the
    // domain of the shown page, and only when the view shows no address, that of the address
    // line. Empty when none names one.
    QString _gezeigter_shop_domain();
    // The domain of a page address; empty for a document without a host (about:blank, data:,
    // an error page), which names no shop.
    static QString _seitendomain(const QUrl& adresse);
    // The domain of the address line; empty without one.
    QString _adressdomain() const;
    // The first of `basis_name`, then it with " 2", " 3", … (each cut to `laenge` when that
    // is not negative) that no profile bears, letter case folded.
    QString _freier_name(const QString& basis_name, qsizetype laenge = -1);
    void _profil_wechseln();
    void _profil_anlegen();
    void _profil_umbenennen();
    void _stand_zeigen();
    // "angemeldet", "geprueft" or empty: the access state of `profil` at `domain` by
    // shopzugang::zugaenge_ermitteln.
    QString _zugang_des_profils(const QString& domain, const QString& profil);

    // --- access confirmation and verdict ---------------------------------------------
    // `stand`: {"eingerichtet": bool}; `diagnose`: the page's access diagnosis record.
    void _zugangsdiagnose_starten(int pruefung_id, const QString& name, const QString& aktueller,
                                  const QVariantMap& stand, int versuch = 1);
    void _zugangsdiagnose_erhalten(int pruefung_id, const QString& name, const QString& aktueller,
                                   const QVariantMap& stand, int versuch, const QVariantMap& diagnose);
    void _zugangspruefung_abschliessen();
    void _anmeldung_auswerten(const QString& name, const QString& aktueller, const QVariantMap& stand,
                              const QVariantMap& diagnose);

    // --- stored web logins ------------------------------------------------------------
    // The user allowed stored logins (setting "web_anmeldedaten_aktiv"); and the store answers.
    bool _anmeldedaten_erlaubt();
    bool _anmeldedaten_aktiv();
    QString _aktueller_login_host();
    void _anmeldedaten_oeffnen();
    void _anmeldedaten_einfuellen();
    void _anmeldedaten_knopf_aktualisieren();
    // The login host the button was last brought up to date for: a move within the same host
    // does not ask the key ring again.
    QString _anmeldedaten_host;
    // The fill script's answer: the number of fields it filled.
    void eingefuegt(const QVariant& anzahl);

    // --- market training: recording -----------------------------------------------
    void _markttraining_starten();
    // A free name for a training copy of `quelle`.
    QString _freier_schulungsprofilname(const QString& quelle);
    void _markttraining_ereignis(const QVariantMap& ereignis);
    void _markttraining_abschliessen();
    // Discards the training copy; `zurueck`: back to the source profile and its address.
    void _markttraining_temp_aufraeumen(bool zurueck = true);
    // Removes a training copy that never became the window's training: browser data,
    // record, map entry.
    void _schulungskopie_verwerfen(const QString& name);
    // The recorder script the page-load hook injects while a training records.
    QString _markttraining_skript() const;

    // --- market training: status, lock and stored recipe ------------------------------
    void _markttraining_status();
    void _markttraining_bedienung_sperren(bool an);
    void _markttraining_verwalten();

    // --- market batch -----------------------------------------------------------------
    void _markttraining_anwenden();
    void _marktstapel_sperren(bool an);
    QString _freier_profilname(const QString& domain, const QString& ziel);
    void _marktstapel_naechster();
    void _marktstapel_ergebnis(bool ok, const QString& grund = QString());
    void _marktstapel_abbrechen();
    void _marktstapel_abschliessen();
    // The batch `nummer` is running, is in `phase` and, when `fortschritt` is given, still
    // works on that target.
    bool _marktstapel_gilt(int nummer, QStringView phase, std::optional<int> fortschritt = std::nullopt) const;
    // The current target's position, 0 without one.
    int _marktstapel_fortschritt() const;

    // --- market batch: replay and check (each step carries its batch and target) --------
    void _marktstapel_wiedergabe(int nummer, int fortschritt);
    void _marktstapel_wiedergabe_poll(int nummer, int fortschritt, int versuch);
    void _marktstapel_wiedergabe_poll_ergebnis(int nummer, int fortschritt, int versuch, const QVariant& ergebnis);
    void _marktstapel_wiedergabe_fertig(int nummer, int fortschritt, const basis::Json& ergebnis);
    void _marktstapel_zeitlimit(int nummer, int fortschritt);
    void _marktstapel_pruefen(int nummer, int fortschritt);
    void _marktstapel_pruefung_fertig(int nummer, int fortschritt, const QVariant& ergebnis);

    // The current profile: the profile choice's data, "Standard" when empty.
    QString _aktuelles_profil() const;
    // Runs `arbeit` after `ms` unless the window has ended by then.
    void _spaeter(int ms, std::function<void()> arbeit);

private:
    void _bauen(const QString& start_url, const QString& profilname);
    void _profile_fuellen(const QString& profilname);
    void _shops_fuellen();
    // Stops the work of the window: raises the run numbers, ends training and batch,
    // detaches the page. Safe to call more than once.
    void _beenden();

    // Context of every delay; deleted when the window ends, which drops pending work.
    QPointer<QObject> _takt;
    bool _beendet = false;
    // The address last opened anew in place of a form's answer: once, never again in a row;
    // and the end of that failed step, which tells of no failure of the page.
    QUrl _formular_neu_geladen;
    bool _formularende_uebergehen = false;
};

}  // namespace shopfenster
