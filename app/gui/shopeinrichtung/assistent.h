#pragma once
// The shop set-up wizard: the user teaches, retailer by retailer, how a shop's search address
// is built, by searching a test term there by hand, and confirms it by a trial market run.
// The window lives in fenster.cpp, the set-up steps in schritte.cpp, the trial check and its
// outcome in pruefung.cpp.
//
// Every way out of the window passes `done()`: it cancels a running check without judging it
// and lets the page go. The timer that moves on after a success is stamped, so it never acts
// on a closed window or during a later check.

#include "browser/stempel.h"
#include "theme/farben.h"

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QCloseEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QWebEnginePage;
class QWebEngineView;

namespace db {
class Datenbank;
}

namespace marktlauf {
class Lauf;
struct Zusammenfassung;
}  // namespace marktlauf

namespace shopeinrichtung {

// A retailer's state in the wizard; every retailer starts OFFEN.
enum Stand : int { OFFEN = 0, FERTIG = 1, GESCHEITERT = 2, UEBERSPRUNGEN = 3 };
inline constexpr int STAND_ANZAHL = 4;

// The mark before a retailer's name in the list, by state.
inline constexpr std::array<const char16_t*, STAND_ANZAHL> STAND_ZEICHEN = {u"○", u"✓", u"!", u"–"};
// The palette role of the list text, by state; null keeps the list's own colour.
inline constexpr std::array<const char*, STAND_ANZAHL> STAND_FARBE = {nullptr, "gut", "warnung", "schrift_leise"};
static_assert(STAND_ZEICHEN.size() == STAND_FARBE.size());

// What taking the address over gives: the pattern, or why there is none.
struct Ableitung {
    enum class Art { muster, nicht_gefunden, fremde_adresse };
    Art art = Art::nicht_gefunden;
    QString muster;  // with "{suche}", only for Art::muster
};

// The search-address pattern of `adresse` for `begriff` at the retailer `domain`. Only an
// http or https address whose host belongs to `domain` is taken (anything else may be a
// consent or login page elsewhere). The first of the term's forms (form-encoded,
// path-encoded, as typed, blanks as "+", "%20" or "-", lower case, upper case) that occurs
// after the authority is replaced by "{suche}" wherever it occurs there; scheme, host and
// port stay exactly as read. An empty term finds nothing.
Ableitung muster_ableiten(const QString& adresse, const QString& begriff, const QString& domain);

class EinrichtungsAssistent : public QDialog {
    Q_OBJECT

public:
    // Makes a word-wrapped label with the text and the style role (property "rolle").
    using Beschriftung = std::function<QLabel*(const QString& text, const QString& rolle)>;
    // The shop search set-up for one domain, run modally: true when the user saved there.
    using Handeinrichtung = std::function<bool(db::Datenbank& datenbank, const QString& domain, QWidget* eltern,
                                               const QString& profil, std::optional<bool> dunkel)>;

    // An empty `profil` counts as "Standard", a blank `begriff` as "milch"; without `dunkel`
    // the theme's current mode holds.
    EinrichtungsAssistent(db::Datenbank& datenbank, const QStringList& domains, QWidget* parent = nullptr,
                          const QString& profil = QStringLiteral("Standard"), const QString& begriff = QString(),
                          std::optional<bool> dunkel = std::nullopt, Beschriftung beschriftung = {});
    ~EinrichtungsAssistent() override;

    db::Datenbank& db;
    const QStringList domains;
    const QString profil;
    const bool dunkel;
    const theme::Palette farben;
    QMap<QString, Stand> stand;
    // The domains whose trial check brought hits, once each, in the order of their success.
    QStringList eingerichtet;
    // The trial check under way, if any.
    QPointer<marktlauf::Lauf> pruefung;
    int _stufe = 1;

    // The set-up by hand (the shop search set-up dialog); tests replace it.
    Handeinrichtung einrichten;

    QListWidget* shopliste = nullptr;
    QGroupBox* kasten = nullptr;
    std::array<QLabel*, 4> schritte{};
    QLineEdit* feld_begriff = nullptr;
    QPushButton* btn_oeffnen = nullptr;
    QPushButton* btn_uebernehmen = nullptr;
    QPushButton* btn_pruefen = nullptr;
    QPushButton* btn_hand = nullptr;
    QPushButton* btn_ueberspringen = nullptr;
    QProgressBar* balken = nullptr;
    QLineEdit* adresse = nullptr;
    QWebEngineView* ansicht = nullptr;
    QFrame* statusfeld = nullptr;
    QLabel* status = nullptr;
    QPushButton* btn_fertig = nullptr;

    // Window (fenster.cpp).
    void _melden(const QString& text, const QString& art = QStringLiteral("neutral"));
    void _liste_fuellen();
    std::optional<QString> _domain() const;
    // The default caption factory: a word-wrapped plain-text label with the role.
    static QLabel* beschriftung(const QString& text, const QString& rolle = QStringLiteral("feldname"));
    void done(int ergebnis) override;

    // Steps (schritte.cpp).
    void _stufe_setzen(int stufe);
    void _shop_gewechselt(int _zeile);
    void shop_oeffnen();
    void suche_uebernehmen();
    void von_hand();
    void ueberspringen();
    void _naechster_offener();

    // Trial check (pruefung.cpp).
    void pruefen();
    void _sperren(bool laeuft);
    void _pruefung_fertig(const marktlauf::Zusammenfassung& zusammenfassung);

    // Whether the window has been closed (every close path passes done()).
    bool beendet() const { return beendet_; }

protected:
    void closeEvent(QCloseEvent* ereignis) override;

private:
    // The test term without surrounding blanks; "milch" when it is empty and `ersatz` is set.
    QString _begriff(bool ersatz = true) const;
    // Loads `adresse` in the view, unless its page has gone with the window's close.
    void _laden(const QString& adresse);
    // Cancels a check under way; its summary is dropped, not judged.
    void _pruefung_verwerfen();

    Beschriftung beschriftung_;
    QPointer<QWebEnginePage> seite_;
    // The domain the running check tests: the row may change before its end is judged.
    QString pruefdomain_;
    // The step after a success; moved on by a new check and by the close.
    browser::Stempel folgestempel_;
    bool beendet_ = false;
};

// Plugs the wizard into the comparison window (at program start).
void installieren();

}  // namespace shopeinrichtung
