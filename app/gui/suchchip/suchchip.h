#pragma once
// The chip that shows one search group above the article table. A click removes the group,
// dragging it onto another chip links both groups (AND), its context menu switches a term
// between "contains" and "exact", links, splits and removes. The chip changes no group
// itself: it asks its window, which stores the new groups, reloads the table and rebuilds
// the whole chip row (deleting old chips only by deferred deletion).

#include "suchgruppen/suchgruppen.h"

#include <QByteArray>
#include <QPoint>
#include <QPushButton>

#include <functional>
#include <memory>
#include <optional>

class QDrag;
class QDropEvent;
class QMenu;

namespace suchchip {

using suchgruppen::Gruppenliste;
using suchgruppen::Suchbegriff;
using suchgruppen::Suchgruppe;

// What a search chip needs of the main window.
class Suchgruppenfenster {
public:
    virtual ~Suchgruppenfenster() = default;

    // The committed groups.
    virtual const Gruppenliste& suchgruppen() const = 0;
    // True while a chip's drag runs: the chip row must not be rebuilt then.
    virtual void suchchip_drag_setzen(bool aktiv) = 0;

    virtual void _such_gruppe_entfernen(const Suchgruppe& gruppe) = 0;
    virtual void _such_gruppen_verknuepfen(const Suchgruppe& quelle, const Suchgruppe& ziel) = 0;
    virtual void _such_begriff_modus_setzen(const Suchgruppe& gruppe, const Suchbegriff& begriff, bool exakt) = 0;
    virtual void _such_gruppe_trennen(const Suchgruppe& gruppe) = 0;
    virtual void _filterchips_aktualisieren() = 0;
};

class SuchChip : public QPushButton {
    Q_OBJECT
public:
    static constexpr const char* MIME = "application/x-kelvaro-suchgruppe";
    // How far a term's display text may take in the label, in pixels.
    static constexpr int BEGRIFF_BREITE = 100;

    SuchChip(const Suchgruppe& gruppe, Suchgruppenfenster* fenster, QWidget* parent = nullptr);
    ~SuchChip() override;

    const Suchgruppe gruppe;
    Suchgruppenfenster* const fenster;

    // The full group text: every term's display text, joined with " UND ", not elided.
    QString gruppentext() const;
    // The drag payload: the group's serialised array as ASCII JSON (", " and ": ", \uXXXX).
    QByteArray drag_daten() const;

    // The dragged chip when this chip may take the drop, else nullptr: another chip of the
    // same window whose drag carries MIME.
    SuchChip* _dropquelle(const QDropEvent* ereignis) const;
    // Switches the drop highlight (property "dropziel") and re-polishes the style.
    void _dropmarkierung(bool an);

    // The context menu, parented to the chip; contextMenuEvent shows it through the prompt
    // service. Choosing an entry calls the window at once.
    std::unique_ptr<QMenu> menue_bauen();

    std::optional<QPoint> druckpunkt() const { return _druckpunkt; }
    bool gezogen() const { return _gezogen; }
    std::optional<Suchgruppe> abgelegtes_ziel() const { return _abgelegtes_ziel; }

    // Runs a chip's drag: QDrag::exec with the move action, or the installed replacement.
    // While a replacement runs, drop events that carry no source of their own (synthetic
    // events in headless tests) are attributed to this drag's source.
    using DragAusfuehrer = std::function<Qt::DropAction(QDrag& drag)>;
    static void drag_ausfuehrer_setzen(DragAusfuehrer ausfuehrer);
    static Qt::DropAction drag_ausfuehren(QDrag* drag);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void drag_starten();

    std::optional<QPoint> _druckpunkt;
    bool _gezogen = false;
    std::optional<Suchgruppe> _abgelegtes_ziel;
};

}  // namespace suchchip
