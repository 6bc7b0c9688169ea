#pragma once
// The user manual window: the Markdown manual beside its chapter list, with a search bar above
// them. Links "kv:schluessel" close the window and run a help action, web links go to the
// desktop's browser, anything else scrolls to an anchor of the manual.

#include "hilfe/aktionen.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QTextCursor>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextBrowser;
class QUrl;

namespace hilfe {

// The manual file to show: handbuch_<language>.md below the resource base for the current
// interface language, then "de", then "en"; the first that exists as any file-system entry
// (a folder of that name counts, and reading it then fails). Empty when none exists.
QString _handbuchpfad();

// The content of that file as UTF-8 with line ends "\n"; empty when there is none, when it
// cannot be read, or when its bytes are not valid UTF-8.
QString handbuch_text();

class HandbuchFenster : public QDialog {
    Q_OBJECT
public:
    explicit HandbuchFenster(QWidget* eltern = nullptr, const QString& kapitel = QString(), hilfe::Aktionen aktionen = {});

    // Shows the chapter of this title (the first of several); a title that is no chapter is
    // searched in the text from the start and selected where found.
    void zu_kapitel(const QString& titel);

    // Widgets and state, reachable for tests of the window.
    QListWidget* inhalt() const { return inhalt_; }
    QTextBrowser* text() const { return text_; }
    QLineEdit* feld_suche() const { return feld_suche_; }
    QPushButton* btn_zurueck_treffer() const { return btn_zurueck_treffer_; }
    QPushButton* btn_vor_treffer() const { return btn_vor_treffer_; }
    QLabel* treffer_zahl() const { return treffer_zahl_; }
    const QList<QTextCursor>& treffer() const { return treffer_; }
    int treffer_idx() const { return treffer_idx_; }
    const QString& roh() const { return roh_; }

private:
    void _inhalt_aufbauen();
    void _springen(QListWidgetItem* eintrag, QListWidgetItem* _vorher = nullptr);
    void _zu_stelle(int stelle);
    void _link_geklickt(const QUrl& url);

    // The search bar (handbuchsuche.cpp).
    void _suchen();
    void _suchen_wenn_leer(const QString& text);
    void _treffer_gehen(int richtung);
    void _zu_treffer();
    void _treffer_zaehler_setzen();
    void _treffer_hervorheben();

    hilfe::Aktionen aktionen_;
    QString roh_;
    QListWidget* inhalt_ = nullptr;
    QTextBrowser* text_ = nullptr;
    QLineEdit* feld_suche_ = nullptr;
    QPushButton* btn_zurueck_treffer_ = nullptr;
    QPushButton* btn_vor_treffer_ = nullptr;
    QLabel* treffer_zahl_ = nullptr;
    QList<QTextCursor> treffer_;
    int treffer_idx_ = -1;
    std::optional<QString> letzter_begriff_;
};

}  // namespace hilfe
