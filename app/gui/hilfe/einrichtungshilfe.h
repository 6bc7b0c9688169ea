#pragma once
// The first-steps guide: five pages that lead a new user through the main tasks, some with a
// button that runs the matching help action. Its caller shows it non-modal and reads the
// result on `finished`: ERGEBNIS_RUNDGANG asks for the interactive tutorials. Every way out
// records the setting "tour_gemacht" = "1".

#include "hilfe/aktionen.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace db {
class Datenbank;
}

namespace hilfe {

class HandbuchFenster;

class EinrichtungsHilfe : public QDialog {
    Q_OBJECT
public:
    // The result that asks the caller to open the tutorials; differs from Rejected and Accepted.
    static constexpr int ERGEBNIS_RUNDGANG = 100;

    // One page: title, body, call-to-action caption and the action key it runs (both empty
    // for a page without button). Title, body and caption are translated.
    struct Schritt {
        QString ueberschrift;
        QString text;
        QString cta;
        QString schluessel;
    };

    explicit EinrichtungsHilfe(db::Datenbank& datenbank, QWidget* eltern = nullptr, hilfe::Aktionen aktionen = {});

    static QList<Schritt> _schritte();

    void done(int ergebnis) override;
    void accept() override;
    void reject() override;

    // Widgets, reachable for tests of the guide.
    QLabel* fortschritt() const { return fortschritt_; }
    QStackedWidget* stapel() const { return stapel_; }
    QPushButton* btn_handbuch() const { return btn_handbuch_; }
    QPushButton* btn_zurueck() const { return btn_zurueck_; }
    QPushButton* btn_weiter() const { return btn_weiter_; }
    QPushButton* btn_spaeter() const { return btn_spaeter_; }
    // The manual window opened from the guide, while it is open.
    HandbuchFenster* handbuchfenster() const { return handbuch_.data(); }

private:
    void _stand_zeigen();
    void _blaettern(int richtung);
    void _jetzt_zeigen(const QString& schluessel);
    void _handbuch();
    void _merken();

    db::Datenbank& db_;
    hilfe::Aktionen aktionen_;
    QList<Schritt> schritte_;
    QLabel* fortschritt_ = nullptr;
    QStackedWidget* stapel_ = nullptr;
    QPushButton* btn_handbuch_ = nullptr;
    QPushButton* btn_zurueck_ = nullptr;
    QPushButton* btn_weiter_ = nullptr;
    QPushButton* btn_spaeter_ = nullptr;
    QPointer<HandbuchFenster> handbuch_;
    bool beendet_ = false;  // set by every way out, so an action that closed the guide ends there
};

}  // namespace hilfe
