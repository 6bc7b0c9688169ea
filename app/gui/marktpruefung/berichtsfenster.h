#pragma once
// The viewer of the stored market-check reports of all articles: one row per report, newest
// first, and below the table the address and the failure reasons of the selected one. It only
// reads; it shows the list as it was when it opened.

#include "basis/json.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace marktpruefung {

class MarktBerichtsFenster : public QDialog {
    Q_OBJECT
public:
    // `berichte`: the stored report list (anything but a list shows as none).
    explicit MarktBerichtsFenster(const basis::Json& berichte, QWidget* parent = nullptr);

    // Cell texts of one report, in column order (time, status, article, duration, checked,
    // finds, choice).
    static QStringList zellen(const basis::Json& bericht);
    // The details text of one report: address and failure reasons.
    static QString details_text(const basis::Json& bericht);

    QTableWidget* tabelle = nullptr;
    QLabel* details = nullptr;

private:
    void details_zeigen();
};

}  // namespace marktpruefung
