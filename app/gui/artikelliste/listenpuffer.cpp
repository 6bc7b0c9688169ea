#include "artikelliste/listenpuffer.h"

#include "db/datenbank.h"

#include <QFileInfo>
#include <QThreadPool>

#include <future>

namespace artikelliste {

namespace {

// What the sources, their fields and the groups are read from (tier prices of the history
// included).
const std::initializer_list<std::string_view> TABELLEN = {"artikel", "feld", "verlauf"};

}  // namespace

void Listenpuffer::abgleichen() {
    const db::Datenstand jetzt = db_.con.datenstand(TABELLEN);
    if (stand_ == jetzt) return;
    stand_ = jetzt;
    ablegen(std::move(quellen_));
    ablegen(std::move(felder_));
    ablegen(std::move(gruppen_));
    gruppen_ids_.clear();
}

void Listenpuffer::ablegen(std::shared_ptr<const void> alt) {
    if (alt) abgelegt_.push_back(std::move(alt));
}

void Listenpuffer::entsorgen() {
    if (abgelegt_.empty()) return;
    // The records are no longer changed by anyone, and their shared parts count their users
    // atomically, so the last owner may let go of them on another thread.
    QThreadPool::globalInstance()->start([alt = std::move(abgelegt_)]() mutable { alt.clear(); });
    abgelegt_.clear();
}

std::shared_ptr<const std::vector<db::Zeile>> Listenpuffer::quellen() {
    abgleichen();
    if (quellen_) return quellen_;
    if (felder_) {
        quellen_ = std::make_shared<const std::vector<db::Zeile>>(db_.alle_artikel());
        return quellen_;
    }
    // Both are read anew, as after every change: the fields on a second connection at the
    // same time, which halves the wait. Only a committed state is the same for both
    // connections, and only a file can be opened twice.
    std::optional<std::future<Felderkarte>> felder_neben;
    if (!db_.con.in_transaktion() && QFileInfo(db_.pfad).isFile()) {
        felder_neben = std::async(std::launch::async, [pfad = db_.pfad] {
            db::Verbindung leser = db::Verbindung::nur_lesen(pfad);
            return db::Datenbank::felder_je_quelle(leser);
        });
    }
    // Waits for the reader also when this read fails (the future's destructor joins).
    quellen_ = std::make_shared<const std::vector<db::Zeile>>(db_.alle_artikel());
    if (felder_neben) {
        try {
            Felderkarte gelesen = felder_neben->get();
            // Another writer in between would have given the two reads different states.
            if (db_.con.datenstand(TABELLEN) == stand_)
                felder_ = std::make_shared<const Felderkarte>(std::move(gelesen));
        } catch (const std::exception&) {
            // Read on this connection below instead (a file that cannot be opened twice).
        }
    }
    if (!felder_) felder_ = std::make_shared<const Felderkarte>(db_.felder_je_quelle());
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
    ablegen(std::move(gruppen_));
    gruppen_ids_ = std::move(ids);
    gruppen_ = std::make_shared<const std::vector<db::Gruppe>>(db_.gruppen_uebersicht(auswahl, *felder()));
    return gruppen_;
}

}  // namespace artikelliste
