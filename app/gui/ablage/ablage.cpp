// The tray icon: its desktop implementation and the replaceable factory.
#include "ablage/ablage.h"

#include <QMenu>

namespace ablage {

Ablage::Ablage(QObject* eltern) : QObject(eltern) {}

// Defined here because deleting the menu needs the complete QMenu, which the header only declares.
Ablage::~Ablage() = default;

void Ablage::menue_setzen(QMenu* menue) {
    // The icon gets the new menu before reset deletes the old one; the other way round it would
    // briefly point at a deleted menu.
    menue_anbinden(menue);
    menue_.reset(menue);
}

namespace {

class Desktopablage final : public Ablage {
public:
    // The icon gets no QObject parent, so symbol_ is its only owner and the destructor can choose
    // when it goes.
    Desktopablage(const QIcon& symbol, QObject* eltern)
        : Ablage(eltern), symbol_(std::make_unique<QSystemTrayIcon>(symbol)) {
        connect(symbol_.get(), &QSystemTrayIcon::activated, this, &Ablage::aktiviert);
        connect(symbol_.get(), &QSystemTrayIcon::messageClicked, this, &Ablage::nachricht_geklickt);
    }
    // The icon goes before the menu it shows (the base owns the menu).
    ~Desktopablage() override { symbol_.reset(); }

    void tooltip_setzen(const QString& text) override { symbol_->setToolTip(text); }
    void zeigen() override { symbol_->show(); }
    void verbergen() override { symbol_->hide(); }
    bool sichtbar() const override { return symbol_->isVisible(); }
    void nachricht(const QString& titel, const QString& text, QSystemTrayIcon::MessageIcon art,
                   int dauer_ms) override {
        symbol_->showMessage(titel, text, art, dauer_ms);
    }

protected:
    void menue_anbinden(QMenu* menue) override { symbol_->setContextMenu(menue); }

private:
    std::unique_ptr<QSystemTrayIcon> symbol_;
};

class Desktopfabrik final : public Ablagefabrik {
public:
    bool verfuegbar() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    Ablage* erzeugen(const QIcon& symbol, QObject* eltern) override { return new Desktopablage(symbol, eltern); }
};

// Not owned: an installed factory must stay alive until another one or nullptr replaces it.
Ablagefabrik* eingesetzt = nullptr;

}  // namespace

Ablagefabrik& ablagefabrik() {
    // Made on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static Desktopfabrik desktop;
    return eingesetzt ? *eingesetzt : desktop;
}

// Affects later calls of ablagefabrik only; icons already made stay as they are.
void ablagefabrik_setzen(Ablagefabrik* fabrik) { eingesetzt = fabrik; }

}  // namespace ablage
