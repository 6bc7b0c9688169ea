#pragma once
// What the two master-data dialogs build alike: the window frame, the VAT box, choosing a
// list item by its data and the Save/Cancel row.

#include <QString>

#include <functional>

class QComboBox;
class QDialog;
class QDialogButtonBox;
class QDoubleSpinBox;
class QVBoxLayout;

namespace stammdaten_dialoge {

// Title (already translated), minimise/maximise/close buttons, size grip and initial size;
// returns the outer layout with the dialogs' margins and spacing.
QVBoxLayout* rahmen_einrichten(QDialog* dialog, const QString& titel, int breite, int hoehe);

// A VAT rate box: 0 to 100 %, one decimal, steps of 1, German number display, `suffix`.
QDoubleSpinBox* mwst_feld(const QString& suffix, double wert);

// Makes the item whose data is exactly `wert` current (case counts); the first item when
// none matches.
void daten_waehlen(QComboBox* box, const QString& wert);

// Save (text `speichern_text`, main-action look) and Cancel ("Abbrechen"). Save runs
// `pruefen` under the slot guard, which accepts the dialog itself when the input passes;
// Cancel rejects.
QDialogButtonBox* knopfleiste(QDialog* dialog, const QString& speichern_text, const char* ort,
                              std::function<void()> pruefen);

}  // namespace stammdaten_dialoge
