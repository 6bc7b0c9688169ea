#include "theme/platzhalter.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>

namespace theme {

namespace {

const char* const FORMEN = "_platzhalter_formen";

// The width of the text area, as QLineEdit lays it out: contents, text margins, the buttons
// of its actions, and its own small margin.
int textbreite(const QLineEdit* feld) {
    QStyleOptionFrame option;
    option.initFrom(feld);
    option.rect = feld->rect();
    option.lineWidth = feld->hasFrame() ? feld->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, feld) : 0;
    QRect bereich = feld->style()->subElementRect(QStyle::SE_LineEditContents, &option, feld);
    bereich = bereich.marginsRemoved(feld->textMargins());
    int breite = bereich.width() - 4;  // QLineEdit's horizontal margin of 2 px each side
    // The buttons of its actions keep their room, also the clear button of an empty field
    // (it only fades out).
    for (const QToolButton* knopf : feld->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        breite -= knopf->width() + 4;
    return breite;
}

// Whether the room a field's text has may have changed.
bool aendert_die_breite(QEvent::Type art) {
    return art == QEvent::Show || art == QEvent::Resize || art == QEvent::FontChange || art == QEvent::StyleChange ||
           art == QEvent::Polish;
}

class Platzhalterwahl : public QObject {
public:
    explicit Platzhalterwahl(QLineEdit* feld) : QObject(feld), feld_(feld) {}

    void waehlen() {
        const QStringList formen = feld_->property(FORMEN).toStringList();
        // Before it is shown a field has no width of its own yet: the full form meanwhile.
        const QString form = feld_->isVisible() ? passender_platzhalter(feld_, formen) : formen.value(0);
        if (feld_->placeholderText() != form) feld_->setPlaceholderText(form);
    }

protected:
    bool eventFilter(QObject* gegenstand, QEvent* ereignis) override {
        if (gegenstand == feld_ && aendert_die_breite(ereignis->type())) waehlen();
        return false;
    }

private:
    QLineEdit* feld_;
};

// Keeps a field wide enough for its placeholder and, where it is not, the placeholder in its
// tool tip. The tool tip the owner set is kept apart so a later check starts from it again.
class Platzhalterplatz : public QObject {
public:
    Platzhalterplatz(QLineEdit* feld, int hoechstens) : QObject(feld), feld_(feld), hoechstens_(hoechstens) {}

    void pruefen() {
        const QString platzhalter = feld_->placeholderText();
        // What the frame and margins take is the same at every width.
        const int rand = feld_->width() - textbreite(feld_);
        const int noetig = platzhalter.isEmpty() ? 0 : feld_->fontMetrics().horizontalAdvance(platzhalter) + rand + 1;
        const int mindestens = std::min(noetig, hoechstens_);
        if (feld_->minimumWidth() < mindestens) feld_->setMinimumWidth(mindestens);
        if (feld_->maximumWidth() < feld_->minimumWidth()) feld_->setMaximumWidth(feld_->minimumWidth());

        // A tool tip other than the one set here is the owner's new one.
        if (feld_->toolTip() != gesetzt_) eigener_ = feld_->toolTip();
        const bool ganz = !feld_->isVisible() || platzhalter.isEmpty() ||
                          feld_->fontMetrics().horizontalAdvance(platzhalter) <= textbreite(feld_);
        QString tipp = eigener_;
        if (!ganz && !tipp.contains(platzhalter)) tipp += (tipp.isEmpty() ? QString() : QStringLiteral("\n\n")) + platzhalter;
        gesetzt_ = tipp;
        if (feld_->toolTip() != tipp) feld_->setToolTip(tipp);
    }

protected:
    bool eventFilter(QObject* gegenstand, QEvent* ereignis) override {
        const QEvent::Type art = ereignis->type();
        if (gegenstand == feld_ && (aendert_die_breite(art) || art == QEvent::ToolTipChange || art == QEvent::LanguageChange))
            pruefen();
        return false;
    }

private:
    QLineEdit* feld_;
    int hoechstens_;
    QString eigener_;
    QString gesetzt_;
};

}  // namespace

void platzhalter_ganz(QLineEdit* feld, int hoechstens) {
    if (!feld) return;
    Platzhalterplatz* platz = nullptr;
    for (QObject* kind : feld->children())
        if (auto* vorhanden = dynamic_cast<Platzhalterplatz*>(kind)) platz = vorhanden;
    if (!platz) {
        platz = new Platzhalterplatz(feld, hoechstens);
        feld->installEventFilter(platz);
    }
    platz->pruefen();
}

QString passender_platzhalter(const QLineEdit* feld, const QStringList& formen) {
    if (!feld || formen.isEmpty()) return {};
    const int platz = textbreite(feld);
    for (const QString& form : formen)
        if (feld->fontMetrics().horizontalAdvance(form) <= platz) return form;
    return formen.last();
}

void platzhalter_formen(QLineEdit* feld, const QStringList& formen) {
    if (!feld) return;
    feld->setProperty(FORMEN, formen);
    Platzhalterwahl* wahl = nullptr;
    for (QObject* kind : feld->children())
        if (auto* vorhanden = dynamic_cast<Platzhalterwahl*>(kind)) wahl = vorhanden;
    if (!wahl) {
        wahl = new Platzhalterwahl(feld);
        feld->installEventFilter(wahl);
    }
    wahl->waehlen();
}

}  // namespace theme
