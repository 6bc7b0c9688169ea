#include "marktpruefung/fortschritt.h"

#include "basis/fehler.h"
#include "sprache/sprache.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using sprache::t;

namespace marktpruefung {

MarktPruefDialog::MarktPruefDialog(const QString& text, int minimum, int maximum, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(t("Gespeicherte Märkte prüfen"));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(430);

    auto* schicht = new QVBoxLayout(this);
    schicht->setContentsMargins(14, 12, 14, 12);
    schicht->setSpacing(10);

    _label = new QLabel(text, this);
    // The text names profiles and markets: never read as markup.
    _label->setTextFormat(Qt::PlainText);
    _label->setWordWrap(true);
    _label->setAlignment(Qt::AlignCenter);
    schicht->addWidget(_label);

    _balken = new QProgressBar(this);
    _balken->setRange(minimum, maximum);
    _balken->setValue(minimum);
    _balken->setTextVisible(true);
    schicht->addWidget(_balken);

    auto* reihe = new QHBoxLayout;
    fundknopf = new QPushButton(t("Gefundene Märkte auswählen …"), this);
    fundknopf->setProperty("rolle", QStringLiteral("haupt"));
    fundknopf->hide();
    reihe->addWidget(fundknopf);
    reihe->addStretch(1);
    abbrechen = new QPushButton(t("Abbrechen"), this);
    connect(abbrechen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("MarktPruefDialog._abbrechen", [this] { _abbrechen(); }));
    reihe->addWidget(abbrechen);
    schicht->addLayout(reihe);
}

void MarktPruefDialog::setLabelText(const QString& text) { _label->setText(text); }

void MarktPruefDialog::setMaximum(int maximum) { _balken->setMaximum(maximum); }

void MarktPruefDialog::setValue(int value) { _balken->setValue(value); }

void MarktPruefDialog::setAbbruchErlaubt(bool erlaubt) {
    _abbruch_erlaubt = erlaubt;
    abbrechen->setEnabled(erlaubt);
}

QString MarktPruefDialog::labelText() const { return _label->text(); }

int MarktPruefDialog::maximum() const { return _balken->maximum(); }

int MarktPruefDialog::value() const { return _balken->value(); }

bool MarktPruefDialog::abbruchErlaubt() const { return _abbruch_erlaubt; }

void MarktPruefDialog::reject() {
    // Blocked signals mean the owner is closing the dialog: then it may go. Otherwise Escape
    // and the close button only ask; QDialog's close handling keeps a dialog that is still
    // visible after reject().
    if (signalsBlocked()) {
        QDialog::reject();
        return;
    }
    _abbrechen();
}

void MarktPruefDialog::_abbrechen() {
    if (_abbruch_erlaubt && !signalsBlocked()) emit canceled();
}

}  // namespace marktpruefung
