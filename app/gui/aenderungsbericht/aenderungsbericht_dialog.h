#pragma once
// The change report window: the price changes between two good readings of the competing
// retailers' sources in a period, narrowed by area, retailer and browser profile. Four
// key-figure cards that reflow with the width and a table with one row per change, from which
// a row's product page opens in its browser profile. Only reads.
//
//   auto* bericht = new aenderungsbericht::AenderungsberichtDialog(db, dunkel, hauptfenster,
//       [](const QString& profil, const QString& adresse) { /* the shop window */ });
//   register._arbeitsfenster_zeigen("aenderungsbericht", bericht);  // non-modal
//
// Every choice of period, area, retailer or profile reads the period anew, up to the moment
// of the choice, and narrows what it gave. A failing read from a filter reaches the slot guard
// and leaves every display as it was; a failure while the constructor reads lets the
// constructor throw.

#include "benachrichtigungen/preisereignisse.h"
#include "theme/farben.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class Flussbereich;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QResizeEvent;
class QTableView;

namespace db {
class Datenbank;
}

namespace aenderungsbericht {

// Opens a product page in a browser profile: (profile name, address).
using Shopoeffner = std::function<void(const QString& profil, const QString& adresse)>;

// The card keys in card order.
inline const QStringList KARTEN = {QStringLiteral("gesamt"), QStringLiteral("hoeher"), QStringLiteral("niedriger"),
                                   QStringLiteral("groesste")};

// A change in per cent as "+12.5 %" or "-3.0 %": the sign always, one decimal, a decimal
// point; `mit_vorzeichen` false leaves the sign out ("12.5 %").
QString _prozent_text(double prozent, bool mit_vorzeichen = true);

// Card columns for a dialog width: 4, 2 or 1.
int spalten_fuer(int dialogbreite);

// The change table's rows: event i of the dialog's list is row i. Cell texts, tooltips,
// alignments and colours are made when a view asks for them, so that a period with tens of
// thousands of changes costs no more to show than its visible rows.
class Ereignismodell : public QAbstractTableModel {
    Q_OBJECT

public:
    Ereignismodell(const std::vector<benachrichtigungen::Preisereignis>& daten, const theme::Palette& farben,
                   QObject* eltern = nullptr);

    // Wraps a change of the list the model shows, so that views drop what they knew of it.
    void neu_setzen(const std::function<void()>& aendern);
    // The palette changed: the colours of every row are asked for again.
    void farben_geaendert();

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle = Qt::DisplayRole) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle = Qt::DisplayRole) const override;

    // The cell text of column `spalte` for one event; "—" for an empty value.
    QString zelltext(const benachrichtigungen::Preisereignis& e, int spalte) const;

private:
    void texte_lesen();

    const std::vector<benachrichtigungen::Preisereignis>& daten_;
    const theme::Palette& farben_;
    QStringList kopf_;
    // Translated once per list: they repeat on every row.
    QString ja_, nein_, doppelklick_;
};

class AenderungsberichtDialog : public QDialog, public theme::Farbtraeger {
    Q_OBJECT

public:
    // `dunkel` none: the theme applied last decides the palette. Without `shop_oeffnen` a page
    // opens in the desktop's browser. Builds, fills the filters and shows the first period
    // (one read); does not show the window.
    explicit AenderungsberichtDialog(db::Datenbank& db, std::optional<bool> dunkel = std::nullopt,
                                     QWidget* parent = nullptr, Shopoeffner shop_oeffnen = {});

    // A new palette after a theme switch; cards and table repaint in it.
    void farben_setzen(const theme::Palette& neue) override;

    // Reads of the period since construction.
    int abfragen() const { return abfragen_; }

    db::Datenbank& db;
    Shopoeffner shop_oeffnen;
    theme::Palette farben;
    // The events on show, row i of the table showing event i.
    std::vector<benachrichtigungen::Preisereignis> _daten;
    QComboBox* zeitraum = nullptr;
    QComboBox* bereich = nullptr;
    QComboBox* haendler = nullptr;
    QComboBox* profil = nullptr;
    QGridLayout* kennzahlenraster = nullptr;
    QMap<QString, QLabel*> karten;
    QList<QFrame*> kartenrahmen;
    QTableView* tabelle = nullptr;
    Ereignismodell* modell = nullptr;
    QPushButton* btn_oeffnen = nullptr;
    int _karten_spalten = 0;

    void _filter_fuellen();
    // Reads the chosen period up to now, narrows the events by area, retailer and profile and
    // shows them.
    void _aktualisieren();
    void _auswahl_geaendert();
    // Opens the page of row `zeile`, of the table's current row when none is given.
    void _haendler_oeffnen(std::optional<int> zeile = std::nullopt);
    void _karten_anordnen();
    // The narrowest the name column gets (about sixteen characters): below it the table scrolls
    // sideways instead.
    int bezeichnung_boden = 0;

protected:
    void resizeEvent(QResizeEvent* ereignis) override;

private:
    void _bauen();
    QComboBox* _filter(Flussbereich* zeile, const QString& name);
    std::pair<QFrame*, QLabel*> _karte(const QString& text);
    void _anzeigen();
    // The four cards' texts and colours from _daten.
    void _karten_fuellen();

    int abfragen_ = 0;
};

}  // namespace aenderungsbericht
