#pragma once
// A push button that folds to its icon when its row runs short of width. The caption stays the
// button's text, so keyboard, screen readers and every lookup by caption keep working; folded,
// the button shows it as its tool tip.
//
// In the global namespace like Flussbereich, so the style sheet can select it by class name.

#include <QIcon>
#include <QPushButton>

class QStyleOptionButton;

class Faltknopf : public QPushButton {
    Q_OBJECT

public:
    explicit Faltknopf(const QString& text, QWidget* parent = nullptr);

    // Shown instead of the button's own icon while folded (a button without an icon of its
    // own gets one for the folded form only), and a short mark beside it, such as "▾" for a
    // menu.
    void faltform_setzen(const QIcon& symbol, const QString& kurz = QString());
    void falten(bool gefaltet);
    bool gefaltet() const { return gefaltet_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The caption as the user reads it: mnemonic marks taken out, a trailing menu mark too.
    static QString lesbare_beschriftung(const QString& text);

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    bool event(QEvent* ereignis) override;

private:
    void _gefaltete_option(QStyleOptionButton& option) const;

    bool gefaltet_ = false;
    QIcon faltsymbol_;
    QString kurz_;
    // The minimum width the caption reserved, given back when the button unfolds.
    int reserviert_ = 0;
};
