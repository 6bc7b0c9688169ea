#pragma once
// The field chooser of the article dialog: the suggested page fields as check boxes (those
// the source already has ticked and locked) and a line for own field names.

#include "basis/json.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace felderwahl {

// Makes a label from a text and a style role; the chooser's hints use it.
using Beschriftung = std::function<QLabel*(const QString& text, const QString& rolle)>;

// What the chooser's "Hinzufügen" hands over: the fields to create, and the names (as the
// interface shows them) of what was ticked or typed but is there already, so not created again.
struct Wahl {
    basis::Json felder = basis::Json::array();
    QStringList schon_da;
};

class FelderWaehlenDialog : public QDialog {
    Q_OBJECT

public:
    // `vorhanden`: the names of the fields already there (compared in lower case, as stored
    // and as shown). A suggestion's box shows its name in the interface language; the field
    // it makes gets the program's own name.
    // `beschriftung` makes the three hints (role "hinweis"); without one the dialog's own.
    explicit FelderWaehlenDialog(QWidget* parent = nullptr, const QStringList& vorhanden = {},
                                 Beschriftung beschriftung = {});

    // The dialog's own label factory: a parentless word-wrapped plain-text label carrying the
    // style role `rolle`.
    static QLabel* beschriftung(const QString& text, const QString& rolle = QStringLiteral("feldname"));

    // The chosen fields as records {name, selektor "", ist_preis}: the ticked free
    // suggestions in suggestion order, then each own name (split at commas, trimmed) that is
    // neither empty, nor an existing name, nor chosen already (lower case). An own name that
    // reads as a suggestion's shown name ("Grundpreis", in English "Unit price") is that
    // suggestion.
    basis::Json auswahl() const;
    // The same with the names left out because the source has them: the ticked locked boxes,
    // then the own names that name an existing field, as shown.
    Wahl wahl() const;

    // The suggestions' boxes in suggestion order, and the own-names line.
    const std::vector<QCheckBox*>& kaestchen() const { return kaestchen_; }
    QLineEdit* eigene() const { return eigene_; }
    // The box of the suggestion named `name` as stored ("Staffelpreis").
    QCheckBox* kaestchen_von(const QString& name) const;

    // The quick-choice buttons.
    void alle_waehlen();
    void keine_waehlen();
    void nur_preisfelder();

    // Ticks each enabled box exactly when `regel` says so; locked boxes keep their state.
    // Afterwards the tier coupling is applied again, so a ticked tier price (also a locked
    // one) always ends with its quantities ticked.
    void _setzen(const std::function<bool(const QCheckBox*)>& regel);
    // A tier price is useless without its quantities: `an` ticks the free tier quantity box.
    // It only ever ticks.
    void _staffelmenge_bei_preis(bool an);

private:
    // Whether a field of this name is there already.
    bool ist_vorhanden(const QString& name) const;

    QStringList vorhanden_klein_;
    std::vector<QCheckBox*> kaestchen_;
    QCheckBox* staffelpreis_ = nullptr;
    QCheckBox* staffelmenge_ = nullptr;
    QLineEdit* eigene_ = nullptr;
};

}  // namespace felderwahl
