#pragma once
// The settings dialog's frame: its blocks, the tab builder and the dialog with its six tabs.
// The tabs' contents and the dialog's actions come with the units that own them.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QGridLayout;
class QLabel;
class QScrollArea;
class QTabWidget;

namespace db {
class Datenbank;
}

namespace einstellungen {

// One block of a settings tab: a container with a two-column grid (caption, control) that
// is filled row by row. Itself no widget. `kasten` has no parent until a tab takes it; a
// block whose box was never placed deletes it with itself.
class Einstellungsblock {
public:
    // With a title the box is a QGroupBox bearing it; without one a plain QWidget.
    explicit Einstellungsblock(const QString& titel = QString());
    ~Einstellungsblock();
    Einstellungsblock(const Einstellungsblock&) = delete;
    Einstellungsblock& operator=(const Einstellungsblock&) = delete;

    // A caption in the first column and the control in the second; with `hinweis`, a hint
    // line under the control. Returns the caption label.
    QLabel* feld(const QString& text, QWidget* bedienelement, const std::optional<QString>& hinweis = std::nullopt);
    // A control over both columns; with `hinweis`, a hint line under it.
    void voll(QWidget* bedienelement, const std::optional<QString>& hinweis = std::nullopt);
    // A wrapped hint line (style role "hinweis") over both columns. Returns it.
    QLabel* hinweis(const QString& text);
    // An empty row at least `hoehe` pixels high.
    void abstand(int hoehe = 10);

    QPointer<QWidget> kasten;
    QGridLayout* gitter = nullptr;
    int _zeile = 0;  // next free grid row

private:
    QLabel* hinweiszeile(const QString& text, int spalte, int spalten);
};

// A tab page: the blocks' boxes one under the other at the top of a frameless scroll area.
QScrollArea* _reiter(const QList<Einstellungsblock*>& bloecke);

class EinstellungenDialog : public QDialog {
    Q_OBJECT
public:
    // `start_reiter`: the key of the tab to open on, compared without regard to case; an
    // unknown key or none opens the first tab.
    explicit EinstellungenDialog(db::Datenbank* datenbank, QWidget* parent = nullptr,
                                 const std::optional<QString>& start_reiter = std::nullopt);

    db::Datenbank* db = nullptr;  // not owned
    QTabWidget* reiter = nullptr;
};

// The tab keys in tab order (indices 0 to 5).
inline constexpr const char* EINSTELLUNGS_REITER[] = {"abfrage", "automatik", "export",
                                                      "sicherung", "aktualisierung", "erweitert"};

}  // namespace einstellungen
