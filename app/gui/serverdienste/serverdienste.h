#pragma once
// The main window's services of the document service: what the window fetches in the
// background and how it applies the results. Made by the frame; the frame forwards its
// scheduled calls here. One file per service: logo.cpp (brand logo), pruefungen.cpp (the
// periodic document checks), mitteilungen.cpp (the notices bar, button and list).

#include "basis/json.h"
#include "theme/farben.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QWidget;

namespace auftraege {
class AGBSignale;
class KonfigSignale;
class LogoSignale;
class MitteilungsSignale;
}  // namespace auftraege
namespace db {
class Datenbank;
}
namespace mitteilungen {
class Mitteilungsleiste;
}
namespace shopregelpruefung {
class Shopregelpruefung;
}

namespace serverdienste {

// Minimum intervals of the periodic checks, in seconds.
inline constexpr qint64 MITTEILUNGEN_INTERVALL_S = 30 * 60;
inline constexpr qint64 AGB_INTERVALL_S = 24 * 3600;
inline constexpr qint64 KONFIG_INTERVALL_S = 6 * 3600;

class Serverdienste : public QObject {
    Q_OBJECT
public:
    // `fenster`: the main window, whose icon follows the brand logo and which owns the boxes.
    // `basisadresse`: the document service's base address; tests pass the test web's.
    // Without a database only the logo works; the checks then do nothing.
    Serverdienste(QWidget* fenster, QString basisadresse, QObject* eltern = nullptr);
    Serverdienste(QWidget* fenster, db::Datenbank& db, QString basisadresse, QObject* eltern = nullptr);
    ~Serverdienste() override;

    // Brand logo: fetches "/logo" once in the background; a new image is cached and becomes
    // the window's and the application's icon at once. Failures change nothing, silently.
    void _logo_vom_server_aktualisieren();
    // Whether the logo fetch has been started (it runs at most once per start).
    bool logo_gestartet() const { return static_cast<bool>(_logo_auftrag); }

    // --- Periodic document checks. Each starts its job on the global pool when its stamp
    // is due (basis::stempel_faellig) and no job of its kind runs; the handlers store what
    // came and write the stamp.

    // Notices, every 30 minutes; `erzwingen` skips the interval, never the running job.
    void _mitteilungen_pruefen(bool erzwingen = false);
    // Shop rules with the VAT rates, once a day.
    void _shopregeln_pruefen();
    // Terms, once a day; configuration, every six hours.
    void _agb_pruefen();
    void _konfig_pruefen();
    // Whether a job of that kind has been started and not reported back yet.
    bool mitteilungen_laufen() const { return static_cast<bool>(_mitteilungsauftrag); }
    bool agb_laeuft() const { return static_cast<bool>(_agb_auftrag); }
    bool konfig_laeuft() const { return static_cast<bool>(_konfig_auftrag); }
    bool shopregeln_laufen() const;

    // --- Notices.

    // Builds the notices bar as a child of `eltern` (hidden; the frame places it) and takes
    // the header's notices button, which this component enables, disables and labels.
    // `farben`: the window's current palette, read at every showing.
    mitteilungen::Mitteilungsleiste* mitteilungen_einrichten(QWidget* eltern, QPushButton* knopf,
                                                            std::function<const theme::Palette&()> farben);
    // The notices button: a manual check that ends in the list of all active notices.
    void mitteilungen_anzeigen();
    // The notices job's report (also called directly by tests).
    void _mitteilungen_fertig(bool erfolg, const QVariant& eintraege, const QString& fehler);
    // Shows the first unread notice in the bar (in the current palette), or hides the bar.
    void _mitteilung_anzeigen();
    // Paints the notices button's icon and tooltip from the count, in the current palette;
    // the header's icon repaint calls it too.
    void _mitteilungsknopf_zeichnen();
    // The number of active notices of the last successful check, read ones included: the one
    // source of the count that the button shows.
    int mitteilungen_anzahl() const { return _mitteilungen_anzahl; }
    // The active notices not yet marked read, in delivery order.
    const std::vector<basis::Json>& mitteilungen_offen() const { return _mitteilungen_offen; }

signals:
    // After a new logo was stored and set as icon; for tests and anyone who shows the icon.
    void logo_gesetzt(const QString& pfad);

private:
    void _logo_server_fertig(const QVariant& daten, const QString& typ);
    void _agb_fertig(const QVariant& dokument);
    void _konfig_fertig(const QVariant& dokument);
    void _mitteilungsdialog_zeigen(const std::vector<basis::Json>& eintraege);
    // Whether the database is still there for a late handler (quitting closes it first).
    bool datenbank_offen() const;

    QPointer<QWidget> fenster_;
    db::Datenbank* db_ = nullptr;
    const QString basisadresse_;
    // Kept after the job reported: the logo is fetched once per program start.
    std::shared_ptr<auftraege::LogoSignale> _logo_auftrag;

    // Job slots of the checks: filled at the start, emptied first by the handler.
    std::shared_ptr<auftraege::MitteilungsSignale> _mitteilungsauftrag;
    std::shared_ptr<auftraege::AGBSignale> _agb_auftrag;
    std::shared_ptr<auftraege::KonfigSignale> _konfig_auftrag;
    shopregelpruefung::Shopregelpruefung* shopregeln_ = nullptr;

    // Notices state, rebuilt by every successful check.
    std::vector<basis::Json> _mitteilungen_offen;
    int _mitteilungen_anzahl = 0;
    bool _mitteilungen_manuell = false;
    QPointer<mitteilungen::Mitteilungsleiste> leiste_;
    QPointer<QPushButton> knopf_;
    std::function<const theme::Palette&()> farben_;
};

// The logo address under `basis`: every trailing "/" removed, then "/logo"; empty when
// `basis` is no usable address.
QString logo_adresse(const QString& basis);

}  // namespace serverdienste
