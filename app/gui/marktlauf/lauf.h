#pragma once
// What a market run is to its callers: one search term tried at a list of retailers, one after
// the other, in a page of its own on the GUI thread, reporting each finished retailer and its
// end. The run itself comes from a replaceable factory, so the comparison window is tested
// with recording fakes and the real run plugs itself in.
//
// Hit records are shared: one hit object stands at once in a retailer's result, in the
// window's shown list and in its raw list, so a mark written through one (wholesale, fit,
// decision, outlier) shows in all. Its keys are those of the run's hit record.

#include "basis/json.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Datenbank;
}

namespace marktlauf {

// One found product page, shared by every list it stands in.
using Treffer = std::shared_ptr<basis::Json>;
using Trefferliste = std::vector<Treffer>;

// A new shared hit from a record (an object; anything else becomes an empty object).
Treffer treffer(basis::Json satz);

// One finished retailer.
struct Shopergebnis {
    QString domain;
    QString shop;     // display name
    bool gross = false;
    QString hinweis;  // the catalogue's note
    Trefferliste treffer;
    QString grund;    // translated reason, empty when the retailer yielded hits
    QString zustand;  // "ok", "haendler_zeitbudget", "nicht_erreichbar", "zeitueberschreitung", ...
};

// A run's end.
struct Zusammenfassung {
    QString begriff;
    int geprueft = 0;
    int mit_treffern = 0;
    QStringList ohne_treffer;
    bool abgebrochen = false;
    std::vector<Shopergebnis> ergebnisse;
};

// How a run is built. Defaults as a run without settings has them.
struct Laufoptionen {
    QString begriff;
    QStringList domains;          // in search order
    basis::Json artikel = basis::Json::object();  // own-article record, empty object for none
    int warte_ms = 2500;
    int timeout_s = 45;
    int pause_ms = 1500;
    QString profil = QStringLiteral("Standard");
    bool ueber_suchmaschine = true;
    int hoechstens_seiten = 3;
    QStringList eigenschaften;
    bool nur_bestaetigt = false;
    QStringList suchvarianten;
    QString marke;
    QString produkt;
    QString modell;
};

class Lauf : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~Lauf() override = default;

    // Begins with the first retailer and returns; the run goes on by events. Without a term
    // or a retailer it ends (emits `fertig`) before returning.
    virtual void starten() = 0;
    // Ends the run: `fertig` is emitted before this returns.
    virtual void abbrechen() = 0;

signals:
    // Retailers done, retailers in total, a German progress text (may be empty).
    void fortschritt(int erledigt, int gesamt, const QString& text);
    void shop_fertig(const marktlauf::Shopergebnis& ergebnis);
    void fertig(const marktlauf::Zusammenfassung& zusammenfassung);
};

// Builds a run owned by `eltern` (not started, nothing connected); null when this program
// version has no market run.
using Fabrik = std::function<Lauf*(db::Datenbank& datenbank, const Laufoptionen& optionen, QObject* eltern)>;

// Installs the factory every caller uses; an empty one restores "no market run".
void fabrik_setzen(Fabrik fabrik);
Lauf* erzeugen(db::Datenbank& datenbank, const Laufoptionen& optionen, QObject* eltern);

}  // namespace marktlauf
