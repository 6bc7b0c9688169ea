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
    // Postings made ready on a worker are taken over as the program's run takes them; `werte`
    // then holds the run's postings too, unless `werte_behalten` is off (a benchmark that must
    // not copy them).
    explicit Scheinlauf(const laufsteuerung::Laufwerte& werte, QObject* eltern, bool werte_behalten = true)
        : lauf::Abfragelauf(werte.vorbereitet ? std::move(*werte.vorbereitet) : lauf::Abfragelauf::vorbereiten(werte.posten),
                            werte.standard_warte_ms, werte.timeout_s, werte.pause_ms, werte.nachfassen_ms, eltern,
                            werte.beleg_modus, werte.beleg_schwelle.value_or(QVariant(5.0))),
          werte(werte) {
        vorbereitet = bool(werte.vorbereitet);
        this->werte.vorbereitet.reset();
        if (vorbereitet && werte_behalten) this->werte.posten = posten();
    }

    void starten() override { ++gestartet; }
    void gruppe_anhalten(const QVariant& artikel_id, const QString& grund) override {
        angehalten.append({artikel_id.toLongLong(), grund});
        lauf::Abfragelauf::gruppe_anhalten(artikel_id, grund);
    }

    laufsteuerung::Laufwerte werte;
    bool vorbereitet = false;  // the postings came made ready
    int gestartet = 0;
    QList<std::pair<qint64, QString>> angehalten;
};

// Installs a factory that makes Scheinlauf runs and keeps the last one made.
struct Scheinlauffabrik {
    QPointer<Scheinlauf> letzter;
    int erzeugt = 0;
    bool werte_behalten = true;
    void installieren(laufsteuerung::Laufsteuerung& steuerung) {
        steuerung.lauferzeuger_setzen([this](const laufsteuerung::Laufwerte& werte, QObject* eltern) {
            ++erzeugt;
            auto* lauf = new Scheinlauf(werte, eltern, werte_behalten);
            letzter = lauf;
            return lauf;
        });
    }
};

}  // namespace testbib
