#pragma once
// A wrapping row of controls: the flow layout `Flusszeile` places its items left to right and
// starts a new row when the width runs out; `Flussbereich` is the widget that holds it. Dialogs
// fill both with addWidget, addSpacing and addStretch, exactly as they would a QHBoxLayout.
//
// Both classes live in the global namespace on purpose: the application style sheet selects
// the area by its class name "Flussbereich", and Qt's style sheets see a namespaced class as
// "ns--Name".

#include <QLayout>
#include <QList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QResizeEvent;

class Flusszeile : public QLayout {
    Q_OBJECT

public:
    explicit Flusszeile(QWidget* parent = nullptr, int rand = 0, int abstand = 8);
    ~Flusszeile() override;

    void addItem(QLayoutItem* teil) override;
    int count() const override;
    QLayoutItem* itemAt(int nummer) const override;
    QLayoutItem* takeAt(int nummer) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int breite) const override;
    void setGeometry(const QRect& flaeche) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

    // Box-layout style filling. `dehnung` and `ausrichtung` are accepted so that box-layout calls
    // fit, and have no effect.
    void addWidget(QWidget* bedienelement, int dehnung = 0, Qt::Alignment ausrichtung = {});
    // Puts `bedienelement` at position `stelle` (clamped to the items there are); an item
    // inserted before the right-aligned tail's start moves that start on by one.
    void einfuegen(int stelle, QWidget* bedienelement);
    // Takes `bedienelement`'s item out, the tail's start moving back where it stood behind
    // it; the widget keeps its parent. Nothing when it is not in this layout.
    void herausnehmen(QWidget* bedienelement);
    // A fixed gap of `breite` pixels; it is an ordinary entry with a gap on both sides.
    void addSpacing(int breite);
    // The first call makes every item added from now on part of the tail that stands flush
    // right; later calls change nothing. `faktor` has no effect.
    void addStretch(int faktor = 0);

    int abstand() const { return abstand_; }
    // Start of the right-aligned tail, or none. Removing items never adjusts it: an owner that
    // empties the layout and fills it again resets it first.
    std::optional<int> rechts_ab() const { return rechts_ab_; }
    void rechts_ab_zuruecksetzen() { rechts_ab_.reset(); }

    // The size an item takes in the placement: its preferred size raised to its minimum and
    // capped at its maximum.
    static QSize _masse(const QLayoutItem* teil);

private:
    // One pass over `flaeche`; places the items unless `nur_rechnen`. Returns the height the
    // rows take from the top of `flaeche`, both margins included.
    int _verteilen(const QRect& flaeche, bool nur_rechnen) const;

    QList<QLayoutItem*> teile_;
    int abstand_;
    std::optional<int> rechts_ab_;
};

class Flussbereich : public QWidget {
    Q_OBJECT

public:
    explicit Flussbereich(QWidget* parent = nullptr, int rand = 0, int abstand = 8);

    // The area's one layout, open to the owner (the filter-chip row empties and refills it).
    Flusszeile* const zeile;

    void addWidget(QWidget* bedienelement, int dehnung = 0, Qt::Alignment ausrichtung = {});
    void addSpacing(int breite);
    void addStretch(int faktor = 0);

    bool hasHeightForWidth() const override;
    int heightForWidth(int breite) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Ways to narrow the row, each called with true to fold and false to unfold. While folding
    // is allowed, as many of them are taken, in order, as the row needs to stay on one line at
    // its width; a row that does not fit even then wraps as always. Checked again whenever the
    // width changes.
    using Faltschritt = std::function<void(bool falten)>;
    void faltschritte_setzen(std::vector<Faltschritt> schritte);
    void falten_erlauben(bool an);
    void falten_pruefen();

protected:
    // Keep the minimum height at what the rows need at the current width, up and down: on a
    // new width and after every change of the controls.
    void resizeEvent(QResizeEvent* ereignis) override;
    bool event(QEvent* ereignis) override;

private:
    void hoehe_anpassen();

    std::vector<Faltschritt> faltschritte_;
    bool falten_erlaubt_ = false;
    int gefaltet_bei_ = -1;
};

namespace theme {

// A new parentless area (margin 0, gap `abstand`) holding the non-null controls in order.
Flussbereich* knopfzeile(std::initializer_list<QWidget*> bedienelemente, int abstand = 8);
Flussbereich* knopfzeile(const QList<QWidget*>& bedienelemente, int abstand = 8);

}  // namespace theme
