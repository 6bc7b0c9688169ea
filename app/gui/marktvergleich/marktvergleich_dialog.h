#pragma once
// The stand-alone comparison window: the user types one product term, ticks competing
// retailers and lets the program search them all at once, then judges the hits and takes good
// ones over as competitor sources of an own article.
//
// One class spread over one file per concern: rahmen.cpp (construction, state, status line,
// close path), suchleiste.cpp (search bar and product criteria). Everything runs on the GUI
// thread; the automatic product search is handed in as a callable so that tests pass a fake.

#include "basis/json.h"
#include "db/zeile.h"
#include "marktvergleich/suchjob.h"
#include "theme/farben.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QCloseEvent;
class QDialogButtonBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace db {
class Datenbank;
}

namespace marktvergleich {

// The built-in label factory: a word-wrapping plain-text label without parent whose dynamic
// property "rolle" is `rolle`, for the application style sheet.
QLabel* beschriftung(const QString& text, const QString& rolle = QStringLiteral("feldname"));

class MarktvergleichDialog : public QDialog {
    Q_OBJECT

public:
    // The caller's label factory (text, role); returns a label ready for a layout.
    using Beschriftung = std::function<QLabel*(const QString& text, const QString& rolle)>;

    // The automatic product search over many retailers, run by the background job.
    using Suchfunktion = marktvergleich::Suche;

    // `artikel`: the own article the window is opened for, none for a free search. `dunkel`
    // unset: the mode the theme applied last. `begriff` is trimmed and kept as start term.
    // Builds the whole window and returns it unshown; nothing opens or searches here.
    explicit MarktvergleichDialog(db::Datenbank& datenbank, QWidget* parent = nullptr,
                                  std::optional<db::Zeile> artikel = std::nullopt,
                                  std::optional<bool> dunkel = std::nullopt, Beschriftung beschriftung = {},
                                  const QString& begriff = QString(), Suchfunktion suche = {});
    ~MarktvergleichDialog() override;

    // Replaces the automatic product search (tests pass a fake).
    void suche_setzen(Suchfunktion suche);

    // ---- State ------------------------------------------------------------------------------
    db::Datenbank& db;
    std::optional<db::Zeile> artikel;
    // The theme's own palette object (light or dark), kept by identity.
    const theme::Palette& farben;
    int uebernommen = 0;  // hits taken over since opening; the opener reads it at the end
    std::vector<basis::Json> alle_treffer;
    std::vector<basis::Json> _roh_treffer;
    QStringList _browser_offen;
    bool _browser_aktiv = false;
    QSet<QString> _adresse_geprueft;
    QSet<QString> _frisch_eingerichtet;
    std::vector<basis::Json> _abgelehnte;
    QString _such_identitaet;
    QStringList _eigenschaften;
    bool _nur_bestaetigt = false;
    Beschriftung _beschriftung;
    Suchfunktion suche;
    QString _startbegriff;  // the trimmed start term; the first show puts it in and searches

    // Retailers the catalogue seeding added when this window opened (once, before the
    // retailer list is first read).
    int _neu_angelegt = 0;

    // Opening actions.
    QStringList _begriffe;
    int _begriff_nummer = 0;

    // ---- Widgets ----------------------------------------------------------------------------
    QVBoxLayout* _wurzel = nullptr;
    QWidget* _kopf_bereich = nullptr;
    QScrollArea* _kopf_scroll = nullptr;
    QDialogButtonBox* knoepfe = nullptr;

    // Search bar.
    QLineEdit* feld_begriff = nullptr;
    QPushButton* btn_begriff = nullptr;
    QPushButton* btn_suchen = nullptr;
    QPushButton* btn_browser = nullptr;
    QPushButton* btn_stopp = nullptr;
    QLineEdit* feld_marke = nullptr;
    QLineEdit* feld_modell = nullptr;
    QLineEdit* feld_menge = nullptr;
    // Property key -> its box, in the order the boxes stand.
    std::vector<std::pair<QString, QCheckBox*>> eig_boxen;
    QCheckBox* opt_nur_bestaetigt = nullptr;
    QGroupBox* _eigkasten = nullptr;

    // Retailer domain -> its check box, in the order of the stored retailer list; filled by
    // the retailer column.
    std::vector<std::pair<QString, QCheckBox*>> kreuze;

    // Status line.
    QFrame* statusfeld = nullptr;
    QLabel* status = nullptr;

    // ---- Operations -------------------------------------------------------------------------
    // Shows `text` as it stands in the status line; `art` is "neutral" (default), "gut",
    // "warnung" or "fehler" and colours the frame's left border and the text alike.
    void _melden(const QString& text, const QString& art = QStringLiteral("neutral"));
    // The colour of a status kind; an unknown kind counts as "neutral".
    QString _farbe_fuer(const QString& art) const;

    // true locks the search inputs and retailer boxes and frees "Abbrechen"; false reverses
    // each, whatever its state was before.
    void _sperren(bool laeuft);

    // A column of the article row as stored; no article, a missing column or NULL give "".
    QString _artikel_text(const char* spalte) const;

    // The keys of the ticked property boxes, in box order.
    QStringList _gewuenschte_eigenschaften() const;

    // Handlers of the search bar, wired by the constructor.
    void browser_suche();
    void browser_nachladen();
    void abbrechen();
    void naechster_begriff();

    // Every way out ("Schließen", Escape, accept/reject, the window's close) passes here:
    // whatever still runs is stopped first.
    void done(int ergebnis) override;

protected:
    void closeEvent(QCloseEvent* ereignis) override;
    // Stops every search, page and job the window still runs; safe to call repeatedly.
    virtual void _alles_stoppen();

private:
    void _fenster_einrichten();
    void _kopf_bauen();
    void _suchleiste_bauen();
    void _kriterien_vorbelegen();
    void _statuszeile_bauen();
    void _knoepfe_bauen();
    void _verbinden();
    void _eroeffnen();
    // The stand-in report of a handler whose unit comes later; `befehl` as the user sees it.
    void _noch_nicht(const QString& befehl);

    QVBoxLayout* _kopf = nullptr;
};

}  // namespace marktvergleich
