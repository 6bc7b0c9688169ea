#pragma once
// The notification-area (tray) icon as the main window uses it. Many desktops, and the
// offscreen platform, offer no tray at all, so the window never talks to QSystemTrayIcon
// directly: it asks the active factory whether a tray exists and for an icon. Tests install
// a factory of their own that makes recording fakes.

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>

class QMenu;

namespace ablage {

class Ablage : public QObject {
    Q_OBJECT

public:
    explicit Ablage(QObject* eltern = nullptr);
    ~Ablage() override;

    virtual void tooltip_setzen(const QString& text) = 0;
    virtual void zeigen() = 0;
    virtual void verbergen() = 0;
    virtual bool sichtbar() const = 0;
    // A balloon message; every click on it emits nachricht_geklickt.
    virtual void nachricht(const QString& titel, const QString& text, QSystemTrayIcon::MessageIcon symbol,
                           int dauer_ms) = 0;

    // Takes the parentless context menu over: it lives exactly as long as the icon.
    void menue_setzen(QMenu* menue);
    QMenu* menue() const { return menue_.get(); }

signals:
    void aktiviert(QSystemTrayIcon::ActivationReason grund);
    void nachricht_geklickt();

protected:
    // Hands the menu on to the platform's icon; the base keeps ownership.
    virtual void menue_anbinden(QMenu* menue) = 0;

private:
    std::unique_ptr<QMenu> menue_;
};

class Ablagefabrik {
public:
    virtual ~Ablagefabrik() = default;
    // Whether the desktop offers a tray at all.
    virtual bool verfuegbar() const = 0;
    // A new, hidden icon showing `symbol`, owned by `eltern`.
    virtual Ablage* erzeugen(const QIcon& symbol, QObject* eltern) = 0;
};

// The active factory: the desktop's tray unless another one was installed.
Ablagefabrik& ablagefabrik();
// Installs `fabrik`; nullptr restores the desktop's tray. The caller keeps ownership.
void ablagefabrik_setzen(Ablagefabrik* fabrik);

}  // namespace ablage
