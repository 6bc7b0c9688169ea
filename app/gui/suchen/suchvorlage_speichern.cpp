// Checking and saving the search template. The checks refuse only what the competitor search
// cannot use; what the other kind would need is stored as it stands.
#include "suchen/suchvorlage_dialog.h"

#include "basis/json.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "haendler/suchadresse.h"
#include "sprache/sprache.h"

#include <QComboBox>
#include <QLineEdit>

namespace suchen {

using sprache::t;

QString vorlage_pruefen(const QString& art, const QString& adresse, const QString& suchfeld_selektor,
                        const QString& karte, const QString& titel_selektor) {
    if (art == QLatin1String("url") && !haendler::hat_platzhalter(adresse))
        return t("In der Adresse fehlt der Platzhalter {suche}.", {{u"suche", haendler::platzhalter_gezeigt()}});
    if (art == QLatin1String("feld") && suchfeld_selektor.isEmpty()) return t("Bitte das Suchfeld des Händlers markieren.");
    if (karte.isEmpty() || titel_selektor.isEmpty()) return t("Bitte mindestens den Titel eines Treffers markieren.");
    return QString();
}

void SuchvorlageDialog::speichern() {
    const QString gewaehlt = art();
    const QString warnung = vorlage_pruefen(gewaehlt, feld_url->text(), suchfeld_selektor, karte,
                                            felder.value(QStringLiteral("titel_selektor")));
    if (!warnung.isEmpty()) {
        _melden(warnung, QStringLiteral("warnung"));
        return;
    }
    basis::Json werte = basis::Json::object();
    werte["such_url"] = haendler::platzhalter_speichern(basis::trimmen(feld_url->text())).toStdString();
    werte["such_art"] = gewaehlt.toStdString();
    werte["suchfeld_selektor"] = suchfeld_selektor.toStdString();
    werte["treffer_selektor"] = karte.toStdString();
    for (const char* teil : TEILSCHLUESSEL) werte[teil] = felder.value(QString::fromLatin1(teil)).toStdString();
    // A store error passes to the slot guard, which reports it; the window stays open.
    db.suchvorlage_speichern(domain, werte);
    accept();
}

}  // namespace suchen
