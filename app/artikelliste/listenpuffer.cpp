#include "artikelliste/listenpuffer.h"

#include "db/datenbank.h"

namespace artikelliste {

void Listenpuffer::abgleichen() {
    // What the sources, their fields and the groups are read from (tier prices of the
    // history included).
    const db::Datenstand jetzt = db_.con.datenstand({"artikel", "feld", "verlauf"});
    if (stand_ == jetzt) return;
    stand_ = jetzt;
    quellen_.reset();
    felder_.reset();
    gruppen_ids_.clear();
    gruppen_.reset();
}

std::shared_ptr<const std::vector<db::Zeile>> Listenpuffer::quellen() {
    abgleichen();
    if (!quellen_) quellen_ = std::make_shared<const std::vector<db::Zeile>>(db_.alle_artikel());
    return quellen_;
}

std::shared_ptr<const Felderkarte> Listenpuffer::felder() {
    abgleichen();
    if (!felder_) felder_ = std::make_shared<const Felderkarte>(db_.felder_je_quelle());
    return felder_;
}

std::shared_ptr<const std::vector<db::Gruppe>> Listenpuffer::gruppen(const std::vector<db::Zeile>& auswahl) {
    abgleichen();
    std::vector<qint64> ids;
    ids.reserve(auswahl.size());
    int stelle = -1;
    const QStringList* spalten = nullptr;
    for (const db::Zeile& quelle : auswahl) {
        if (spalten != &quelle.spalten()) {
            spalten = &quelle.spalten();
            stelle = quelle.stelle_von(u"id");
        }
        ids.push_back(stelle < 0 ? 0 : db::als_ganz(quelle.wert(stelle)).value_or(0));
    }
    if (gruppen_ && ids == gruppen_ids_) return gruppen_;
    // Forgotten first: a failing build must not leave the old groups under the new key.
    gruppen_.reset();
    gruppen_ids_ = std::move(ids);
    gruppen_ = std::make_shared<const std::vector<db::Gruppe>>(db_.gruppen_uebersicht(auswahl));
    return gruppen_;
}

}  // namespace artikelliste
