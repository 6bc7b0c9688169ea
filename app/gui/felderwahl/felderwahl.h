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

// Makes a label from a text and a style role; the chooser's caption and hint use it.
using Beschriftung = std::function<QLabel*(const QString& text, const QString& rolle)>;

class FelderWaehlenDialog : public QDialog {
    Q_OBJECT

public:
    // `vorhanden`: the names of the fields already there (compared in lower case).
    FelderWaehlenDialog(QWidget* parent, const QStringList& vorhanden, Beschriftung beschriftung = {});

    // The chosen fields as records {name, selektor "", ist_preis}: the ticked free
    // suggestions in suggestion order, then each own name (split at commas, trimmed) that is
    // neither empty, nor an existing name, nor chosen already (lower case).
    basis::Json auswahl() const;

    // The suggestions' boxes in suggestion order, and the own-names line.
    const std::vector<QCheckBox*>& kaestchen() const { return kaestchen_; }
    QLineEdit* eigene() const { return eigene_; }
    QCheckBox* kaestchen_von(const QString& name) const;

    void alle_waehlen();
    void keine_waehlen();
    void nur_preisfelder();

private:
    QStringList vorhanden_klein_;
    std::vector<QCheckBox*> kaestchen_;
    QLineEdit* eigene_ = nullptr;
};

}  // namespace felderwahl
