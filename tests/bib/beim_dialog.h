#pragma once
// Answers the first modal dialog of a type that opens, for commands that run a dialog's own
// event loop (exec()):
//
//   testbib::BeimDialog<paket::PaketExportDialog> annehmen([](auto* d) { d->accept(); });
//   befehl();
//   QCOMPARE(annehmen.gesehen, 1);

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testbib {

// Runs `tun` on the first modal dialog of type T that opens (checked on every event-loop
// turn), once. Gone with its owner.
template <typename T>
class BeimDialog : public QObject {
public:
    explicit BeimDialog(std::function<void(T*)> tun) : tun_(std::move(tun)) {
        auto* takt = new QTimer(this);
        takt->setInterval(0);
        connect(takt, &QTimer::timeout, this, [this, takt] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                takt->stop();
                ++gesehen;
                tun_(dialog);
            }
        });
        takt->start();
    }
    int gesehen = 0;

private:
    std::function<void(T*)> tun_;
};

}  // namespace testbib
