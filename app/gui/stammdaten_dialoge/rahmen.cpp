/*
 * Builds the common parts that the master-data dialogs assemble into their windows, and keeps no
 * state of its own. A dialog first has its frame set up, which gives it the outer layout, then
 * fills that layout and adds the button row last. Pressing Save only starts the check handed in;
 * nothing here accepts the dialog.
 */
#include "stammdaten_dialoge/rahmen.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "db/stammdatengrenzen.h"
#include "sprache/sprache.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace stammdaten_dialoge {

QVBoxLayout* rahmen_einrichten(QDialog* dialog, const QString& titel, int breite, int hoehe) {
    dialog->setWindowTitle(titel);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    dialog->setSizeGripEnabled(true);
    dialog->resize(breite, hoehe);
    // Constructed with the dialog as parent, the layout becomes the dialog's own layout, so the
    // dialog must not have one yet.
    auto* aussen = new QVBoxLayout(dialog);
    aussen->setContentsMargins(18, 16, 18, 16);
    aussen->setSpacing(12);
    return aussen;
}

QDoubleSpinBox* mwst_feld(const QString& suffix, double wert) {
    auto* feld = new QDoubleSpinBox;
    // Range and decimals come before the value, because setValue clamps and rounds to whatever
    // limits are in force at that moment.
    feld->setRange(0.0, db::MWST_HOECHSTENS);
    feld->setDecimals(1);
    feld->setSingleStep(1.0);
    feld->setSuffix(suffix);
    // Written in the interface language's form ("7,5 %" / "7.5 %"): the locale follows the language.
    feld->setLocale(basis::anzeige_locale());
    feld->setValue(std::isfinite(wert) ? wert : 19.0);
    return feld;
}

void daten_waehlen(QComboBox* box, const QString& wert) {
    // findData gives -1 when nothing matches, which would leave the box without a selection; max
    // turns that into index 0.
    box->setCurrentIndex(std::max(0, box->findData(wert, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive)));
}

QDialogButtonBox* knopfleiste(QDialog* dialog, const QString& speichern_text, const char* ort,
                              std::function<void()> pruefen) {
    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, dialog);
    auto* speichern = knoepfe->button(QDialogButtonBox::Save);
    speichern->setText(speichern_text);
    speichern->setProperty("rolle", QStringLiteral("haupt"));
    // The button box polished its buttons when it made them, before the role existed: the
    // style sheet's main-action rule only takes hold after a fresh polish.
    speichern->style()->unpolish(speichern);
    speichern->style()->polish(speichern);
    knoepfe->button(QDialogButtonBox::Cancel)->setText(sprache::t("Abbrechen"));
    QObject::connect(knoepfe, &QDialogButtonBox::accepted, dialog,
                     basis::geschuetzt_ohne_argumente(ort, std::move(pruefen)));
    QObject::connect(knoepfe, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return knoepfe;
}

}  // namespace stammdaten_dialoge
