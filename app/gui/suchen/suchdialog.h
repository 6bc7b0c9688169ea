#pragma once
// The competitor search: searches one retailer's shop for one own article in an embedded
// view (in the article's browser profile), reads the hit cards with the retailer's search
// template, scores them against the article, can read the best hits' product pages for EAN,
// number and brand and score again, remembers rejected and adopted hits, and hands the
// adopted one back in `uebernommen` after an accepted exec().
//
// Page steps are stamped (browser::Stempel): every search start, opened hit page and check
// step takes a new generation; load ends, read timers and script answers of an older one are
// dropped. The hit list remembers the domain and template it was searched with, so decisions
// and re-scoring stay with that retailer whatever the retailer choice shows later.

#include "basis/json.h"
#include "browser/stempel.h"
#include "db/zeile.h"
#include "theme/farben.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWebEngineView;

namespace db {
class Datenbank;
}

namespace suchen {

// The hit table's column captions (German source texts; shown through t).
inline constexpr std::array<const char*, 6> TREFFER_SPALTEN = {"Passgenauigkeit", "Zuordnungsbasis", "Titel",
                                                               "Preis",           "Inhalt",          "Begründung"};

class SuchDialog : public QDialog {
    Q_OBJECT

public:
    SuchDialog(db::Datenbank& datenbank, const db::Zeile& artikel, QWidget* parent = nullptr,
               std::optional<bool> dunkel = std::nullopt);

    db::Datenbank& db;
    db::Zeile artikel;
    theme::Palette farben;

    // The hits of the last reading, best first (a JSON array of hit records).
    basis::Json treffer = basis::Json::array();
    // The domain and template the hits in `treffer` were searched with.
    QString treffer_domain;
    // The adopted hit: url, titel, punkte, domain, preis.
    std::optional<basis::Json> uebernommen;

    QStringList _begriffe;
    int _begriff_nummer = 0;
    // Indexes into `treffer` of the rows shown, in row order.
    std::vector<int> _sichtbar;
    bool _warte_auf_treffer = false;
    bool _warte_auf_detail = false;
    // Indexes into `treffer` of the hits the running check visits.
    std::vector<int> _pruefliste;
    int _pruef_nummer = 0;
    int _pruef_gefunden = 0;

    // The two dialogs this one opens, replaceable in tests.
    std::function<bool(db::Datenbank&, const QString& domain, QWidget* eltern, const QString& profil,
                       std::optional<bool> dunkel)>
        einrichten;
    std::function<bool(db::Datenbank&, QWidget* eltern, const QString& probetext)> woerterbuch;

    QComboBox* shopwahl = nullptr;
    QLineEdit* feld_suche = nullptr;
    QPushButton* btn_suchen = nullptr;
    QPushButton* btn_begriff = nullptr;
    QPushButton* btn_woerterbuch = nullptr;
    QPushButton* btn_einrichten = nullptr;
    QFrame* statusfeld = nullptr;
    QLabel* status = nullptr;
    QTableWidget* tabelle = nullptr;
    QPushButton* btn_uebernehmen = nullptr;
    QPushButton* btn_ablehnen = nullptr;
    QPushButton* btn_pruefen = nullptr;
    QPushButton* btn_oeffnen = nullptr;
    QPushButton* btn_keiner = nullptr;
    QCheckBox* opt_abgelehnte = nullptr;
    QWebEngineView* ansicht = nullptr;

    void _melden(const QString& text, const QString& art = QStringLiteral("neutral"));
    // The selected hit in `treffer`, or nullptr.
    basis::Json* _gewaehlter_treffer();
    void _auswahl_geaendert();

    // Retailer choice and terms.
    // The proposals from the article's EAN, maker's number, brand and name; back to the first.
    void _begriffe_bilden();
    void _shops_fuellen();
    void _shop_gewechselt();
    void naechster_begriff();
    void suche_einrichten();
    void woerterbuch_pflegen();

    // Search run.
    void suchen();
    void _geladen(bool erfolg);
    // Prepares, scores and shows the hits the hit script answered for a search at `domain`;
    // the answer is checked before use. Also the benchmark's entry point.
    void _treffer_bewerten(const QVariant& rohdaten, const QString& domain);

    // Hit table.
    void _tabelle_fuellen();
    void _treffer_neu_bewerten();

    // Decisions.
    void treffer_oeffnen();
    void treffer_ablehnen();
    void treffer_uebernehmen();

    // Product-page check.
    void top_treffer_pruefen(int anzahl = 4);
    bool pruefung_laeuft() const { return pruefung_; }

    // The record the matcher and the identity display compare the hits with.
    basis::Json vergleichsdatensatz() const;

    // Stops loads, timers and the check on every way the dialog closes.
    void done(int ergebnis) override;

private:
    // What one search step works with, captured when it starts.
    struct Suchlauf {
        quint64 marke = 0;
        QString domain;
        basis::Json vorlage;
        QString begriff;
        bool feld_getippt = false;  // kind "feld": the term was typed, the next load is the result
    };

    void _feldsuche_tippen(quint64 marke);
    void _treffer_lesen(quint64 marke);
    void _laden(const QString& adresse);
    int _warte_ms() const;

    void _naechsten_pruefen();
    void _detailseite_geladen(bool erfolg, quint64 marke);
    void _detail_lesen(quint64 marke);
    void _detail_uebernehmen(const QVariant& rohdaten);
    void _pruefung_fertig();
    // Search, retailer choice, page opening and dictionary are blocked while a check runs.
    void _pruefsperre(bool an);

    browser::Stempel stempel_;
    Suchlauf lauf_;
    bool pruefung_ = false;
    quint64 pruef_marke_ = 0;
    bool hat_vorlage_ = false;
};

// A search template's address for a term: every "{suche}" replaced by the form-encoded term.
QString suchadresse(const QString& such_url, const QString& begriff);
// The display text of a hit's content record (a JSON object as the matcher gives it), "" for none.
QString inhalt_text(const basis::Json& inhalt);
// Whether the hit address `url` lies at another retailer than `domain`, the one searched:
// its host is neither the domain nor ends in "." + domain. False for an empty address or
// domain. Such a hit must not become a source under `domain` and its template.
bool bei_anderem_haendler(const QString& url, const QString& domain);
// What the user is told when such a hit is refused.
QString anderer_haendler_meldung(const QString& url, const QString& domain);

}  // namespace suchen
