#include "pruefmatrix/praxistests.h"

#include "basis/csv.h"
#include "basis/text.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"

using sprache::t;

namespace pruefmatrix {

QMap<QString, basis::Json> _haendler_praxistests(db::Datenbank& db) {
    QMap<QString, basis::Json> staende;
    QString text = db.einstellung(EINSTELLUNG, QStringLiteral("[]"));
    if (text.isEmpty()) text = QStringLiteral("[]");
    const std::optional<basis::Json> wert = basis::json_versuchen(text.toStdString());
    if (!wert || !wert->is_array()) return staende;
    for (const basis::Json& satz : *wert) {
        if (!satz.is_object()) continue;
        const auto shop = satz.find("shop");
        if (shop == satz.end() || !basis::json_wahr(*shop)) continue;
        staende.insert(basis::json_wert_text(*shop, basis::JsonStil::kompakt), satz);
    }
    return staende;
}

QString iso_minuten(const QDateTime& zeit) {
    return zeit.isValid() ? zeit.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm")) : QString();
}

basis::Json datensaetze(const std::vector<Matrixzeile>& zeilen, const QDateTime& jetzt) {
    const QString stempel = iso_minuten(jetzt);
    basis::Json saetze = basis::Json::array();
    for (const Matrixzeile& z : zeilen) {
        QString zeit;
        if (z.status == z.status_beim_oeffnen) zeit = z.zeit_beim_oeffnen;
        else if (z.status != UNGEPRUEFT) zeit = stempel;
        basis::Json satz = basis::Json::object();
        satz["shop"] = z.shop.toStdString();
        satz["status"] = z.status.toStdString();
        satz["zeit"] = zeit.toStdString();
        satz["notiz"] = basis::trimmen(z.notiz).toStdString();
        saetze.push_back(std::move(satz));
    }
    return saetze;
}

void speichern(db::Datenbank& db, const basis::Json& saetze) {
    db.einstellung_setzen(EINSTELLUNG, basis::json_qtext(saetze, basis::JsonStil::kompakt));
}

QString vorgeschlagener_dateiname(const QDate& tag) {
    return QStringLiteral("kelvaro_haendler_pruefmatrix_") + tag.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".csv");
}

std::optional<QString> csv_exportieren(const QString& pfad, const QStringList& kopf, const QList<QStringList>& zeilen) {
    QList<QStringList> alle;
    alle.reserve(zeilen.size() + 1);
    alle << kopf;
    alle << zeilen;
    basis::CsvOptionen optionen;
    optionen.trenner = u';';
    optionen.bom = true;
    optionen.formeln_entschaerfen = true;
    return basis::csv_schreiben(pfad, alle, optionen);
}

}  // namespace pruefmatrix
