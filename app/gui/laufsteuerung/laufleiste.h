#pragma once
// The run summary bar below the main splitter: one chip per result category of the last price
// run ("alle", "erfolgreich", "geaendert", "auffaellig", "probleme", "bild_fehlt"). It keeps the
// categories' source ids; a chip asks for the article list to be restricted to its category.
// The bar starts hidden; the run control (this folder's other part) fills and shows it at the
// end of a run.

#include <QFrame>
#include <QSet>
#include <QString>

#include <map>
#include <utility>
#include <vector>

class Flussbereich;
class QLabel;
class QPushButton;

namespace laufsteuerung {

class Laufleiste : public QFrame {
    Q_OBJECT

public:
    using Kategorien = std::map<QString, QSet<qint64>>;

    explicit Laufleiste(QWidget* eltern = nullptr);
    ~Laufleiste() override;

    // Category key -> source ids of the last run summary; empty before the first run.
    const Kategorien& kategorien() const { return kategorien_; }
    void kategorien_setzen(Kategorien kategorien);
    // The chip of a category; nullptr for an unknown key. The run summary sets its caption
    // ("Geprüft  4"), enabled state and tooltip.
    QPushButton* chip(const QString& schluessel) const;
    // The bar's title label.
    QLabel* titel() const { return titel_; }

    // A chip's action: restricts the list to the category `schluessel`. An empty or missing
    // category changes nothing. The name is the chip's caption without its count (everything
    // from its last pair of blanks on goes), "Letzte Abfrage" without a chip.
    void _lauf_filter_setzen(const QString& schluessel);

signals:
    // The list is to show only the sources `ids`; `name` names the category.
    void lauf_filter_gewaehlt(const QSet<qint64>& ids, const QString& name);

private:
    QLabel* titel_ = nullptr;
    Flussbereich* chips_ = nullptr;
    // Category key -> chip, in chip order.
    std::vector<std::pair<QString, QPushButton*>> knoepfe_;
    QPushButton* btn_weg_ = nullptr;
    Kategorien kategorien_;
};

}  // namespace laufsteuerung
