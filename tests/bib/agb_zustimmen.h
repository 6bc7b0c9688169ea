#pragma once
// Accepts the terms dialog as a user does: its text scrolled to the end, the box ticked, the
// accept button clicked. False while the box is not enabled yet (the end comes into view only
// once the dialog is laid out): try again at the next tick.

#include "agb/agb.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

namespace testbib {

inline bool agb_zustimmen(agb::AGBDialog& dialog) {
    QScrollBar* leiste = dialog.findChild<QTextEdit*>(QStringLiteral("agb_text"))->verticalScrollBar();
    leiste->setValue(leiste->maximum());
    auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("agb_zustimmung_box"));
    if (!box->isEnabled()) return false;
    box->setChecked(true);
    dialog.findChild<QPushButton*>(QStringLiteral("agb_zustimmen"))->click();
    return true;
}

}  // namespace testbib
