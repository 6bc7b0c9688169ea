// Stand-ins for the engine steps the dialog side calls, until the search engine half of the
// window exists. The reload of one retailer then ends at once, reported as not built.
#include "marktsuche/marktsuche_dialog.h"

#include "db/datenbank.h"
#include "db/wert.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QUrl>

namespace marktsuche {

using sprache::t;

void MarktSucheDialog::_naechster_shop() {
    rueckfrage::noch_nicht_gebaut(this, t("Preise jetzt holen"));
    _queue.clear();
    _abbruch = true;
    _fertig(true);
}

// Without the engine's count of the user's sources, every retailer reads in the dialog's profile.
QString MarktSucheDialog::_profil_fuer_domain(const QString&) { return _profil; }

QString MarktSucheDialog::_basis_url(const QString& domain) {
    try {
        const auto vorlage = db.suchvorlage_holen(domain);
        if (vorlage && vorlage->hat("such_url")) {
            const QString adresse = db::als_text(vorlage->wert("such_url"));
            const QUrl u(adresse);
            if (adresse.startsWith(QLatin1String("http")) && !u.host().isEmpty())
                // A port belongs to the home page (local shops, test webs).
                return u.scheme() + QStringLiteral("://") + u.host() +
                       (u.port() >= 0 ? u':' + QString::number(u.port()) : QString()) + u'/';
        }
    } catch (const std::exception&) {
    }
    return QStringLiteral("https://www.") + domain + u'/';
}

}  // namespace marktsuche
