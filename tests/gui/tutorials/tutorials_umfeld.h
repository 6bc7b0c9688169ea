#pragma once
// A shown main window on its own data folder and the test clock, and a watch that acts on
// the tutorials dialog while its modal run holds the test.

#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "mainwindow/hauptfenster.h"
#include "tutorials/tutorials.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tutorialtest {

inline QString s(const char* text) { return QString::fromUtf8(text); }

struct Umfeld {
    // `tour_gemacht`: the mark before the start; nullopt removes the row (a first start).
    explicit Umfeld(std::optional<QString> tour_gemacht = s("1"), bool still = false, bool zeigen = true,
                    std::function<void(db::Datenbank&)> vorher = {}) {
        {
            db::Datenbank d;
            if (tour_gemacht) {
                d.einstellung_setzen(s("tour_gemacht"), *tour_gemacht);
            } else {
                d.con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = 'tour_gemacht'");
                d.con.commit();
            }
            if (vorher) vorher(d);
            d.schliessen();
        }
        uhr = std::make_unique<basis::TestUhr>();
        fenster = std::make_unique<Hauptfenster>(still);
        fenster->resize(1200, 800);
        if (zeigen) fenster->show();
        tutorials = fenster->findChild<tutorials::Tutorials*>();
    }
    ~Umfeld() {
        fenster.reset();
        uhr.reset();
    }

    QString mark() const { return fenster->db->einstellung(s("tour_gemacht"), s("<keiner>")); }
    template <typename T = QWidget>
    T* teil(const char* name) const {
        return fenster->findChild<T*>(QString::fromLatin1(name));
    }

    testbib::Datenordner ordner;
    testbib::Antworten antworten;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Hauptfenster> fenster;
    tutorials::Tutorials* tutorials = nullptr;
};

// Polls (in real time, from inside any modal loop) for the tutorials dialog and hands it to
// `tun` once per opening; `tun` must end the dialog's run (click a choice, close it).
class Dialogwache {
public:
    explicit Dialogwache(std::function<void(QDialog*)> tun) : tun_(std::move(tun)) {
        QObject::connect(&takt_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QLatin1String("tutorials") || dialog == zuletzt_) return;
            zuletzt_ = dialog;
            ++geoeffnet;
            tun_(dialog);
        });
        takt_.start(5);
    }
    int geoeffnet = 0;

private:
    std::function<void(QDialog*)> tun_;
    QPointer<QDialog> zuletzt_;
    QTimer takt_;
};

}  // namespace tutorialtest
