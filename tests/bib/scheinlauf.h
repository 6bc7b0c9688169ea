#pragma once
// A price run that loads no pages: the test emits its signals by hand, in the run's order
// (fortschritt, beleg, ergebnis, fortschritt, ..., fertig). abbrechen() is the real one: on a
// run that never started it marks the run cancelled and emits `fertig`.

#include "laufsteuerung/laufsteuerung.h"
#include "lauf/abfragelauf.h"

#include <QList>
#include <QPointer>

namespace testbib {

// No signals or slots of its own, so no meta object either: it is an Abfragelauf to Qt.
class Scheinlauf : public lauf::Abfragelauf {
public:
    explicit Scheinlauf(const laufsteuerung::Laufwerte& werte, QObject* eltern)
        : lauf::Abfragelauf(werte.posten, werte.standard_warte_ms, werte.timeout_s, werte.pause_ms,
                            werte.nachfassen_ms, eltern, werte.beleg_modus,
                            werte.beleg_schwelle.value_or(QVariant(5.0))),
          werte(werte) {}

    void starten() override { ++gestartet; }
    void gruppe_anhalten(const QVariant& artikel_id, const QString& grund) override {
        angehalten.append({artikel_id.toLongLong(), grund});
        lauf::Abfragelauf::gruppe_anhalten(artikel_id, grund);
    }

    laufsteuerung::Laufwerte werte;
    int gestartet = 0;
    QList<std::pair<qint64, QString>> angehalten;
};

// Installs a factory that makes Scheinlauf runs and keeps the last one made.
struct Scheinlauffabrik {
    QPointer<Scheinlauf> letzter;
    int erzeugt = 0;
    void installieren(laufsteuerung::Laufsteuerung& steuerung) {
        steuerung.lauferzeuger_setzen([this](const laufsteuerung::Laufwerte& werte, QObject* eltern) {
            ++erzeugt;
            auto* lauf = new Scheinlauf(werte, eltern);
            letzter = lauf;
            return lauf;
        });
    }
};

}  // namespace testbib
