#pragma once
// The shop search set-up: the window in which the user teaches, once per retailer domain,
// how the shop is searched (by a result address with "{suche}" or through the shop's own
// search field) and how one hit card of its result list is built. The window lives in
// suchvorlage_dialog.cpp, learning the address in suchvorlage_adresse.cpp, marking in
// suchvorlage_markieren.cpp, checking and saving in suchvorlage_speichern.cpp.
//
// Page steps are stamped: `_seitenstempel` moves on with every finished load and when the
// window closes (card answers, the example search's steps), `_markierstempel` with every
// marking start, every stop of the poll and the close (activation, poll timer, poll
// answers). Every close path passes `done()`, which stops loading and marking, so no answer
// still on its way reaches a closed window.

#include "browser/stempel.h"
#include "theme/farben.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWebEngineView;

namespace db {
class Datenbank;
}

namespace suchen {

// The five part keys of a hit card, in the order of their mark buttons; also the column
// names of the stored template.
inline constexpr std::array<const char*, 5> TEILSCHLUESSEL = {"titel_selektor", "preis_selektor", "link_selektor",
                                                             "marke_selektor", "nummer_selektor"};
// The marking target that stands for the shop's search field; never a key of `felder`.
inline constexpr const char* SUCHFELD_ZIEL = "__suchfeld__";
// The term of an example search, whatever the probe word says.
inline constexpr const char* BEISPIELBEGRIFF = "wasser";

class SuchvorlageDialog : public QDialog {
    Q_OBJECT

public:
    // Builds the window and fills it from the domain's stored template; loads no page. A
    // failing read of the store is not caught. An empty `profil` counts as "Standard".
    SuchvorlageDialog(db::Datenbank& datenbank, const QString& domain, QWidget* parent = nullptr,
                      const QString& profil = QStringLiteral("Standard"), std::optional<bool> dunkel = std::nullopt);
    ~SuchvorlageDialog() override;

    db::Datenbank& db;
    const QString domain;
    theme::Palette farben;

    // Working state, saved as the template: card selector, the five part selectors
    // relative to the card (empty: not marked), the shop's search field.
    QString karte;
    QMap<QString, QString> felder;
    QString suchfeld_selektor;
    // The target of the marking under way: a part key or SUCHFELD_ZIEL.
    std::optional<QString> _ziel;

    QComboBox* wahl_art = nullptr;
    QLabel* hinweis_art = nullptr;
    QLineEdit* feld_probewort = nullptr;
    QPushButton* btn_shop_oeffnen = nullptr;
    QPushButton* btn_adresse_uebernehmen = nullptr;
    QLineEdit* feld_url = nullptr;
    QPushButton* btn_laden = nullptr;
    QMap<QString, QPushButton*> knoepfe;
    QPushButton* btn_suchfeld = nullptr;
    QFrame* statusfeld = nullptr;
    QLabel* status = nullptr;
    QLabel* status_detail = nullptr;
    QWebEngineView* ansicht = nullptr;
    QPushButton* btn_abbrechen = nullptr;
    QPushButton* btn_speichern = nullptr;

    // The chosen kind: "url" or "feld".
    QString art() const;

    // Window (suchvorlage_dialog.cpp).
    void _art_gewechselt();
    void _stand_zeigen();
    void _melden(const QString& text, const QString& art = QStringLiteral("neutral"));
    void done(int ergebnis) override;

    // Address learning (suchvorlage_adresse.cpp).
    void shop_oeffnen();
    void adresse_uebernehmen();
    void beispiel_laden();

    // Marking (suchvorlage_markieren.cpp).
    void _geladen(bool erfolg);
    void suchfeld_markieren();
    void markieren_starten(const QString& feld);
    void _markiermodus_aktivieren();
    void _auswahl_pruefen();
    void _auswahl_uebernehmen(const QVariant& rohdaten);
    void _karte_setzen(const QVariant& rohdaten, const QString& feld, const QString& text);
    // Whether the marking poll runs.
    bool takt_laeuft() const;

    // Saving (suchvorlage_speichern.cpp).
    void speichern();

private:
    // Runs `js` in the page's script world; `antwort` gets the answer only while `marke` is
    // current in `stempel`. Without `antwort` nothing is awaited.
    void _skript(const QString& js);
    void _skript(const browser::Stempel& stempel, quint64 marke, const QString& js,
                 std::function<void(const QVariant&)> antwort, const char* ort);
    // Loads an address that passed the scheme check.
    void _laden(const QString& adresse);

    // The marking poll: every 150 ms while a marking waits for the click.
    void _takt_starten();
    void _takt_anhalten();
    void _takt_planen(quint64 marke);
    // Ends a marking without a result: poll off, target cleared, marking mode off in the page.
    void _markieren_beenden();

    // The typed search of kind "feld": after the start page loaded, the program types the
    // example term into the marked field and reads the hits of the result page.
    enum class Beispiel { keins, startseite, ergebnis };
    void _beispiel_weiter(quint64 marke);

    browser::Stempel _seitenstempel;
    browser::Stempel _markierstempel;
    quint64 _takt_marke = 0;
    QString _markier_token;
    Beispiel _beispiel = Beispiel::keins;
};

// Where "Shop öffnen" goes for the address field's text: scheme and authority of the part
// before the first "{suche}" ("https://" in front when it names no scheme), else
// "https://www." + domain. An address whose scheme is not http or https is returned as it
// stands, so the caller can refuse it.
QString startadresse(const QString& eingabe, const QString& domain);

// The learnt search address: the first form of `wort` (form-encoded, percent-encoded, as
// typed, blanks as "+", "%20" or "-") that occurs in `adresse`, every occurrence replaced
// by "{suche}"; nullopt when none occurs.
std::optional<QString> adresse_lernen(const QString& adresse, const QString& wort);

// The first failing check of a save, as the warning to show (translated); empty when the
// template may be saved.
QString vorlage_pruefen(const QString& art, const QString& adresse, const QString& suchfeld_selektor,
                        const QString& karte, const QString& titel_selektor);

}  // namespace suchen
