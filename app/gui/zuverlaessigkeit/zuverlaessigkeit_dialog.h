#pragma once
// The reliability cockpit: how reliably the price queries of a period ran, narrowed by area,
// retailer and browser profile. Five key-figure cards, the success quote per retailer and per
// day, the retailer table with the last check and a recommended repair, the most frequent
// error reasons, and a repair frame whose buttons hand (action, retailer) to the main window.
// Only reads the stored history.
//
//   auto* cockpit = new zuverlaessigkeit::ZuverlaessigkeitsDialog(db, dunkel, hauptfenster);
//   register._arbeitsfenster_zeigen("zuverlaessigkeit", cockpit, beendet);  // non-modal
//   // accepted: cockpit->property("reparatur") is the QStringList {aktion, domain}
//
// A failing refresh from a filter or the button reaches the slot guard and leaves every
// display as it was; a failure while the constructor reads lets the constructor throw.

#include "db/zuverlaessigkeit.h"
#include "theme/farben.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class Flussbereich;
class QChangeEvent;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QResizeEvent;
class QScrollArea;
class QShowEvent;
class QTableWidget;

namespace db {
class Datenbank;
}

namespace zuverlaessigkeit {

class Balkendiagramm;
class Trenddiagramm;

// A stored time as "01.05.2024 13:45" (one blank; the wall time as stored, seconds dropped);
// "—" for the empty text; a text that is no ISO 8601 date or date-time comes back unchanged.
QString _zeit_text(const QString& wert);

// A quote as "87.5 %": one decimal, a decimal point, a blank before the sign.
QString _quote_text(double quote);

// The palette role of a quote: "gut" from 95, "warnung" from 80, else "fehler".
const char* _quote_rolle(double quote);

// The repair recommended for a retailer: (action key, recommendation text). Search words in
// the case-folded main reason give "suche", access words "anmeldung", other problems
// "preisstelle", none the empty key with "Keine Reparatur nötig".
std::pair<QString, QString> _reparatur_fuer(const db::ZuverlaessigkeitShop& fach);

// The card keys in card order.
inline const QStringList KARTEN = {QStringLiteral("quote"), QStringLiteral("gesamt"), QStringLiteral("auffaellig"),
                                   QStringLiteral("fehler"), QStringLiteral("ohne")};
// The repair keys in button order.
inline const QStringList REPARATUREN = {QStringLiteral("anmeldung"), QStringLiteral("preisstelle"),
                                        QStringLiteral("suche")};

class ZuverlaessigkeitsDialog : public QDialog, public theme::Farbtraeger {
    Q_OBJECT
    // The repair target as the main window reads it: {aktion, domain}, empty without one.
    Q_PROPERTY(QStringList reparatur READ reparatur_liste)

public:
    // `dunkel` none: the theme applied last decides the palette. Builds, fills the filters and
    // shows the first evaluation; does not show the window.
    explicit ZuverlaessigkeitsDialog(db::Datenbank& db, std::optional<bool> dunkel = std::nullopt,
                                     QWidget* parent = nullptr);

    // A new palette after a theme switch; the quote column follows at the next refresh.
    void farben_setzen(const theme::Palette& neue) override;

    QStringList reparatur_liste() const;
    // Evaluations run since construction.
    int auswertungen() const { return auswertungen_; }

    db::Datenbank& db;
    theme::Palette farben;
    // Set only right before a repair button accepts the dialog.
    std::optional<std::pair<QString, QString>> reparatur;
    std::vector<db::ZuverlaessigkeitShop> _shopdaten;  // row i of shoptabelle shows record i
    QPushButton* btn_vollbild = nullptr;
    QComboBox* zeitraum = nullptr;
    QComboBox* bereich = nullptr;
    QComboBox* shop = nullptr;
    QComboBox* profil = nullptr;
    QGridLayout* raster = nullptr;
    QMap<QString, QLabel*> kennzahlen;
    QList<QFrame*> kartenrahmen;
    Balkendiagramm* balken = nullptr;
    Trenddiagramm* trend = nullptr;
    QFrame* balkengruppe = nullptr;
    QFrame* trendgruppe = nullptr;
    QTableWidget* shoptabelle = nullptr;
    QFrame* shopgruppe = nullptr;
    QTableWidget* fehlerliste = nullptr;
    QFrame* fehlergruppe = nullptr;
    QLabel* reparatur_hinweis = nullptr;
    QMap<QString, QPushButton*> reparatur_knoepfe;
    QFrame* reparaturrahmen = nullptr;
    QScrollArea* scroll = nullptr;
    // "weit", "mittel" or "schmal"; empty before the first arrangement.
    QString _layoutmodus;

    static QTableWidget* _tabelle(const QStringList& spalten);

    void _filter_fuellen();
    void _aktualisieren();
    const db::ZuverlaessigkeitShop* _ausgewaehlter_shop() const;
    void _reparatur_aktualisieren();
    void _reparatur_starten(const QString& aktion);
    // Arranges the grid for the viewport's width; _anordnung_fuer for a given width.
    void _anordnung_anpassen();
    void _anordnung_fuer(int breite);
    void _vollbild_umschalten();

protected:
    void resizeEvent(QResizeEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;
    void changeEvent(QEvent* ereignis) override;

private:
    void _bauen();
    QComboBox* _filter(Flussbereich* zeile, const QString& name);
    std::pair<QFrame*, QLabel*> _karte(const QString& beschriftung);
    QFrame* _gruppe(const QString& titel, QWidget* inhalt);
    void _anzeigen(const db::Zuverlaessigkeit& ergebnis);

    int auswertungen_ = 0;
    int reparatur_laeufe_ = 0;
};

}  // namespace zuverlaessigkeit
