#pragma once
// The main window's services of the document service: what the window fetches in the
// background and how it applies the results. Made by the frame; the frame forwards its
// scheduled calls here. One file per service.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class QWidget;

namespace auftraege {
class LogoSignale;
}

namespace serverdienste {

class Serverdienste : public QObject {
    Q_OBJECT
public:
    // `fenster`: the main window, whose icon follows the brand logo. `basisadresse`: the
    // document service's base address; tests pass the test web's.
    Serverdienste(QWidget* fenster, QString basisadresse, QObject* eltern = nullptr);
    ~Serverdienste() override;

    // Brand logo: fetches "/logo" once in the background; a new image is cached and becomes
    // the window's and the application's icon at once. Failures change nothing, silently.
    void _logo_vom_server_aktualisieren();
    // Whether the logo fetch has been started (it runs at most once per start).
    bool logo_gestartet() const { return static_cast<bool>(_logo_auftrag); }

signals:
    // After a new logo was stored and set as icon; for tests and anyone who shows the icon.
    void logo_gesetzt(const QString& pfad);

private:
    void _logo_server_fertig(const QVariant& daten, const QString& typ);

    QPointer<QWidget> fenster_;
    const QString basisadresse_;
    // Kept after the job reported: the logo is fetched once per program start.
    std::shared_ptr<auftraege::LogoSignale> _logo_auftrag;
};

// The logo address under `basis`: every trailing "/" removed, then "/logo"; empty when
// `basis` is no usable address.
QString logo_adresse(const QString& basis);

}  // namespace serverdienste
