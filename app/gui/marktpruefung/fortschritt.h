#pragma once
// The small progress dialog of a market check: status text, bar, cancel button and the
// normally hidden finds button. Escape and the window's close button only ask to cancel;
// the run decides what happens.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace marktpruefung {

class MarktPruefDialog : public QDialog {
    Q_OBJECT
public:
    MarktPruefDialog(const QString& text, int minimum, int maximum, QWidget* parent = nullptr);

    void setLabelText(const QString& text);
    void setMaximum(int maximum);
    void setValue(int value);
    void setAbbruchErlaubt(bool erlaubt);
    bool abbruchErlaubt() const;
    QString labelText() const;
    int maximum() const;
    int value() const;

    void reject() override;

    QPushButton* fundknopf = nullptr;
    QPushButton* abbrechen = nullptr;

signals:
    void canceled();

private:
    void _abbrechen();

    bool _abbruch_erlaubt = true;
    QLabel* _label = nullptr;
    QProgressBar* _balken = nullptr;
};

}  // namespace marktpruefung
