// The manual window's search bar: every hit highlighted, the current one stronger and in view,
// stepping in a circle, a counter, and a red border while a term has no hit.
#include "hilfe/handbuchfenster.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "sprache/sprache.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextDocument>

namespace hilfe {

namespace {

const QString KEIN_TREFFER_STIL = QStringLiteral("border: 1.5px solid #c0392e;");

// Fixed colours: the highlights read the same in the light and the dark theme.
QTextCharFormat markierung(const char* grund) {
    QTextCharFormat f;
    f.setBackground(QColor(QLatin1String(grund)));
    f.setForeground(QColor(QStringLiteral("#1b1b1b")));
    return f;
}

}  // namespace

void HandbuchFenster::_suchen() {
    const QString begriff = basis::trimmen(feld_suche_->text());
    if (!begriff.isEmpty() && letzter_begriff_ && *letzter_begriff_ == begriff && !treffer_.isEmpty()) {
        _treffer_gehen(1);
        return;
    }
    letzter_begriff_ = begriff;
    treffer_.clear();
    treffer_idx_ = -1;
    if (begriff.isEmpty()) {
        _treffer_hervorheben();
        _treffer_zaehler_setzen();
        return;
    }

    // Each search starts behind the previous hit, so hits never overlap ("aa" in "aaaa": 2).
    QTextDocument* dokument = text_->document();
    QTextCursor cursor(dokument);
    cursor.movePosition(QTextCursor::Start);
    while (true) {
        cursor = dokument->find(begriff, cursor);
        if (cursor.isNull()) break;
        treffer_.append(cursor);
    }

    const bool gefunden = !treffer_.isEmpty();
    feld_suche_->setStyleSheet(gefunden ? QString() : KEIN_TREFFER_STIL);
    feld_suche_->setToolTip(gefunden ? QString() : sprache::t("Kein Treffer im Handbuch."));
    btn_vor_treffer_->setEnabled(gefunden);
    btn_zurueck_treffer_->setEnabled(gefunden);
    treffer_idx_ = gefunden ? 0 : -1;
    _zu_treffer();
    _treffer_zaehler_setzen();
}

void HandbuchFenster::_treffer_gehen(int richtung) {
    if (treffer_.isEmpty()) return;
    const int n = int(treffer_.size());
    treffer_idx_ = ((treffer_idx_ + richtung) % n + n) % n;
    _zu_treffer();
    _treffer_zaehler_setzen();
}

void HandbuchFenster::_zu_treffer() {
    if (treffer_idx_ < 0 || treffer_idx_ >= treffer_.size()) {
        _treffer_hervorheben();
        return;
    }
    QTextCursor cursor = treffer_.at(treffer_idx_);
    cursor.clearSelection();
    text_->setTextCursor(cursor);
    text_->ensureCursorVisible();
    _treffer_hervorheben();
}

void HandbuchFenster::_treffer_zaehler_setzen() {
    if (treffer_.isEmpty()) {
        treffer_zahl_->setText(QString());
        return;
    }
    treffer_zahl_->setText(sprache::t("{i} von {n}", {{u"i", basis::ganz_anzeige(treffer_idx_ + 1)}, {u"n", basis::ganz_anzeige(treffer_.size())}}));
}

void HandbuchFenster::_treffer_hervorheben() {
    const QTextCharFormat alle = markierung("#ffe082");
    const QTextCharFormat aktuell = markierung("#ff9800");
    QList<QTextEdit::ExtraSelection> auswahl;
    auswahl.reserve(treffer_.size());
    for (qsizetype i = 0; i < treffer_.size(); ++i) {
        QTextEdit::ExtraSelection s;
        s.cursor = treffer_.at(i);
        s.format = i == treffer_idx_ ? aktuell : alle;
        auswahl.append(s);
    }
    text_->setExtraSelections(auswahl);
}

void HandbuchFenster::_suchen_wenn_leer(const QString& text) {
    feld_suche_->setStyleSheet(QString());
    feld_suche_->setToolTip(QString());
    if (!basis::trimmen(text).isEmpty()) return;
    treffer_.clear();
    treffer_idx_ = -1;
    btn_vor_treffer_->setEnabled(false);
    btn_zurueck_treffer_->setEnabled(false);
    _treffer_hervorheben();
    _treffer_zaehler_setzen();
    text_->moveCursor(QTextCursor::Start);
    text_->ensureCursorVisible();
}

}  // namespace hilfe
