// The profile questions of one market search: the store read once, then the browser profile
// of every retailer the dialog lists and the chain's profile order.
#include "bench.h"

#include "basis/fehler.h"
#include "db/domain.h"
#include "db/wert.h"
#include "marktsuche/profilwahl.h"

#include <QSet>

namespace bench {

void marktsuche_profile(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    // The dialog's retailer list: every retailer with sources or an entry, and the chain.
    QSet<QString> mit_quellen;
    for (const db::Zeile& z : datenbank.alle_artikel())
        if (const QString d = db::domain_von(db::als_text(z[u"url"])); !d.isEmpty()) mit_quellen.insert(d);
    QSet<QString> alle = mit_quellen;
    for (const db::Zeile& z : datenbank.haendler_liste()) alle.insert(db::als_text(z[u"domain"]));
    alle.insert(marktsuche::kettendomain());
    const QStringList domains(alle.begin(), alle.end());
    const QString dialogprofil = QStringLiteral("(Dialog)");

    QStringList gewaehlt;
    QStringList reihenfolge;
    lauf.messen([&] {
        const marktsuche::Profilbestand bestand = marktsuche::profilbestand_lesen(datenbank);
        for (const QString& d : domains) gewaehlt << marktsuche::_profil_fuer_domain(bestand, d, dialogprofil);
        reihenfolge = marktsuche::_rewe_profil_reihenfolge(bestand);
    });

    if (gewaehlt.size() != domains.size() || mit_quellen.isEmpty())
        throw basis::Laufzeitfehler(QStringLiteral("Nicht jeder Händler hat ein Profil bekommen."));
    qsizetype aus_quellen = 0;
    for (qsizetype i = 0; i < domains.size(); ++i) {
        const bool hat_quellen = mit_quellen.contains(domains[i]);
        if (hat_quellen && gewaehlt[i] == dialogprofil)
            throw basis::Laufzeitfehler(QStringLiteral("%1 hat Quellen, aber kein Profil daraus.").arg(domains[i]));
        if (hat_quellen) ++aus_quellen;
    }
    if (aus_quellen != mit_quellen.size() || !reihenfolge.contains(QStringLiteral("Standard")) ||
        reihenfolge.size() != datenbank.profilnamen().size())
        throw basis::Laufzeitfehler(QStringLiteral("Die Profilreihenfolge der Kette ist unvollständig."));
}

}  // namespace bench
