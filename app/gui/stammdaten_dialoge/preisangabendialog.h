#pragma once
// The bulk dialog for the price facts of several own articles at once: the own-price basis,
// the VAT rate and the retailer price basis. Only ticked facts change; the dialog stores
// nothing, the caller writes `aenderungen` after the dialog was accepted.

#include "db/datenbank.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

namespace stammdaten_dialoge {

class PreisangabenMehrfachDialog : public QDialog {
    Q_OBJECT

public:
    // `anzahl`: own articles the change affects. `ausgang`: the value all selected sources
    // share per fact, nullopt where they differ; no record at all counts as all different.
    explicit PreisangabenMehrfachDialog(int anzahl,
                                        const std::optional<db::Datenbank::Preisangaben>& ausgang = std::nullopt,
                                        QWidget* parent = nullptr);

    // The ticked facts with the values shown; an unticked fact is nullopt (leave unchanged).
    db::Datenbank::Preisangaben aenderungen() const;

private:
    void _pruefen();

    QCheckBox* vk_aendern = nullptr;
    QComboBox* vk_basis = nullptr;
    QCheckBox* mwst_aendern = nullptr;
    QDoubleSpinBox* mwst = nullptr;
    QCheckBox* quelle_aendern = nullptr;
    QComboBox* quell_basis = nullptr;
};

}  // namespace stammdaten_dialoge
