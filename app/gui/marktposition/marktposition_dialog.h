#pragma once
// The market-position window: where the own gross selling prices stand against the prices
// last read at the competing retailers. Six key-figure cards that reflow with the width, the
// per-area distance chart and the table of the articles with the largest deviation, narrowed
// by area, retailer and browser profile. Only reads.
//
//   auto* fenster = new marktposition::MarktpositionDialog(db, dunkel, eltern);
//   fenster->show();  // a non-modal work window
//
// A failing evaluation is reported through the error guard and leaves the last content.

#include "db/marktposition.h"
#include "theme/farben.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class Flussbereich;
class QComboBox;
class QEvent;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QResizeEvent;
class QScrollArea;
class QTableView;

namespace db {
class Datenbank;
}

namespace marktposition {

class Abweichungsmodell;
class Bereichsdiagramm;

// An amount as "1.234,50 €"; "—" for none.
QString _geld(std::optional<double> wert);

// A distance in percent as "+3.4 %" (sign always, one decimal, a decimal point); "—" for none.
QString _abstandstext(std::optional<double> wert);

// The card keys in card order.
inline const QStringList KARTEN = {QStringLiteral("vergleichbar"), QStringLiteral("abstand"),
                                   QStringLiteral("darunter"),     QStringLiteral("marktgleich"),
                                   QStringLiteral("darueber"),     QStringLiteral("luecken")};

class MarktpositionDialog : public QDialog, public theme::Farbtraeger {
    Q_OBJECT

public:
    // `dunkel` none: the theme applied last decides the palette.
    explicit MarktpositionDialog(db::Datenbank& db, std::optional<bool> dunkel = std::nullopt,
                                 QWidget* parent = nullptr);

    // A new palette after a theme switch; the table's colours follow at the next refresh.
    void farben_setzen(const theme::Palette& neue) override;

    // Number of evaluations run since construction.
    int auswertungen() const { return auswertungen_; }

    db::Datenbank& db;
    theme::Palette farben;
    QComboBox* zeitraum = nullptr;
    QComboBox* bereich = nullptr;
    QComboBox* shop = nullptr;
    QComboBox* profil = nullptr;
    QPushButton* aktualisieren = nullptr;
    QGridLayout* kennzahlenraster = nullptr;
    QMap<QString, QLabel*> kennzahlen;
    QList<QFrame*> kartenrahmen;
    int _karten_spalten = 0;
    Bereichsdiagramm* diagramm = nullptr;
    Abweichungsmodell* modell = nullptr;  // the table's rows
    QTableView* tabelle = nullptr;
    QFrame* tabellengruppe = nullptr;  // the titled frame round `tabelle`
    QScrollArea* scroll = nullptr;

    // The table's least height; it grows to the scroll's view where that is higher.
    static constexpr int MINDESTHOEHE_TABELLE = 200;

    // Card columns for a dialog width: 6, 3, 2 or 1.
    static int spalten_fuer(int dialogbreite);

    void _filter_fuellen();
    void _aktualisieren();
    void _karten_anordnen();

protected:
    void resizeEvent(QResizeEvent* ereignis) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    void _bauen();
    QComboBox* _filter(Flussbereich* zeile, const QString& name);
    std::pair<QFrame*, QLabel*> _karte(const QString& beschriftung);
    QFrame* _gruppe(const QString& titel, QWidget* inhalt);
    void _anzeigen(const db::MarktpositionErgebnis& ergebnis);
    void _tabellenhoehe_setzen();

    int auswertungen_ = 0;
};

}  // namespace marktposition
