#pragma once
// The main window's drop-down menus of commands that other units carry out. Each menu is
// built when it opens, so its entries reflect that moment, and shown modally under its
// button through the prompt service.

#include <QObject>

#include <functional>

class QMenu;
class QPushButton;
class QWidget;

namespace befehlsmenues {

class Befehlsmenues : public QObject {
    Q_OBJECT

public:
    // The commands behind the entries; an unset one is skipped when chosen.
    struct Anbindung {
        QWidget* fenster = nullptr;  // parent of the menus
        std::function<QPushButton*()> btn_import;
        std::function<void()> artikel_importieren;
        std::function<void()> paket_einlesen;
        std::function<void()> vollpaket_einlesen;
    };

    explicit Befehlsmenues(Anbindung anbindung, QObject* eltern = nullptr);

    // The import menu under the import button: article list, article package, hand-over
    // package. It has no conditions: the commands check their files themselves.
    void import_menue();
    // The import menu as import_menue shows it (the caller owns it).
    QMenu* _import_menue_bauen();

private:
    Anbindung a_;
};

}  // namespace befehlsmenues
