#include "shopregelpruefung/shopregelpruefung.h"

#include "auftraege/auftraege.h"
#include "auftraege/platz.h"
#include "basis/fehler.h"
#include "basis/stempel.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "steuersaetze/steuersaetze.h"

namespace shopregelpruefung {

namespace {

const QString LETZTE_PRUEFUNG = QStringLiteral("shopregeln_letzte_pruefung");
constexpr qint64 TAG_S = 86400;

}  // namespace

Shopregelpruefung::Shopregelpruefung(db::Datenbank& db, QObject* eltern, QString schluessel_hex)
    : QObject(eltern), _db(db), _schluessel_hex(std::move(schluessel_hex)) {
    setObjectName(QStringLiteral("shopregelpruefung"));
}

bool Shopregelpruefung::pruefen() {
    if (!basis::stempel_faellig(_db.einstellung(LETZTE_PRUEFUNG), TAG_S)) return false;
    return auftraege::im_platz_starten<auftraege::ShopRegelnAuftrag>(
        _shopregeln_auftrag, this, &auftraege::ShopRegelnSignale::fertig,
        basis::geschuetzt_als("Shop-Regeln anwenden", [this](bool erfolg, const QVariant& dokument, const QString& fehler,
                                                       const QVariant& mwst) {
            _shopregeln_fertig(erfolg, dokument, fehler, mwst);
        }));
}

void Shopregelpruefung::_shopregeln_fertig(bool erfolg, const QVariant& dokument, const QString&,
                                           const QVariant& mwst) {
    _shopregeln_auftrag.reset();
    // Quitting closed the database before the job reported: nothing is left to keep.
    if (!_db.con.offen()) return;
    // The job refreshed the VAT rates first; a document it applied is kept for the next start.
    if (mwst.isValid()) steuersaetze::cache_schreiben(_db, mwst.value<basis::Json>());
    // A failed check is not recorded, so the next start tries again; the text is not shown.
    if (!erfolg) return;
    _db.einstellung_setzen(LETZTE_PRUEFUNG, basis::iso_jetzt());
    if (!dokument.isValid()) return;
    try {
        shopregeln::anwenden(_db, dokument.value<basis::Json>(), _schluessel_hex);
    } catch (const db::SqlFehler&) {
        throw;  // the guard reports database errors
    } catch (const std::runtime_error&) {
        // A catalogue that cannot be applied waits for a later one; nothing to show.
    }
}

}  // namespace shopregelpruefung
