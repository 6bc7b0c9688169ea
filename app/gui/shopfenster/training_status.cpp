// The market-training row's state: the info line says whether a training records, whether
// the open retailer has a recipe and how large it is; the lock keeps profile, retailer and
// login controls still while a training records.
#include "shopfenster/shopfenster.h"

#include "db/datenbank.h"
#include "markttraining/rezepte.h"
#include "sprache/sprache.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace shopfenster {

using sprache::t;
using sprache::t_n;

namespace {

// " · 2026-03-05 14:07" of a stored time, empty without one.
QString zeitzusatz(const basis::Json& rezept) {
    const QString geaendert = basis::json_feld_text(rezept, "geaendert");
    if (geaendert.isEmpty()) return QString();
    return QStringLiteral(" · ") + QString(geaendert).replace(QLatin1Char('T'), QLatin1Char(' ')).left(16);
}

}  // namespace

void ShopFenster::_markttraining_status() {
    // Called during construction too, before the row exists.
    if (!btn_markttraining_anwenden || !btn_markttraining_verwalten || !markttraining_info) return;
    const QString domain = _aktueller_shop_domain();
    const basis::Json rezept =
        db && !domain.isEmpty() ? markttraining::rezept_fuer(*db, domain) : basis::Json::object();
    const auto it = rezept.find("schritte");
    const qsizetype schritte = it != rezept.end() && it->is_array() ? qsizetype(it->size()) : 0;
    const bool frei = schritte > 0 && !_marktstapel && !_markttraining_aktiv;
    btn_markttraining_anwenden->setEnabled(frei);
    btn_markttraining_verwalten->setEnabled(frei);
    if (_markttraining_aktiv)
        markttraining_info->setText(sprache::t_n("Schulung läuft · {n} Schritt erfasst · jetzt den Markt vollständig von "
                                                 "Hand wechseln.",
                                                 "Schulung läuft · {n} Schritte erfasst · jetzt den Markt vollständig von "
                                                 "Hand wechseln.",
                                                 _markttraining_ereignisse.size()));
    else if (schritte > 0)
        markttraining_info->setText(t_n("Händlerschulung vorhanden: {n} Schritt{zeit}. Sie gilt für {domain} und "
                                        "wird unabhängig vom Marktprofil bei „Märkte prüfen …“ im Artikel-Dialog "
                                        "verwendet.",
                                        "Händlerschulung vorhanden: {n} Schritte{zeit}. Sie gilt für {domain} und "
                                        "wird unabhängig vom Marktprofil bei „Märkte prüfen …“ im Artikel-Dialog "
                                        "verwendet.",
                                        schritte, {{u"zeit", zeitzusatz(rezept)}, {u"domain", domain}}));
    else
        markttraining_info->setText(t("Noch keine Schulung vorhanden. Danach kann „Märkte prüfen …“ bei Bedarf "
                                      "weitere Märkte temporär durchsuchen."));
}

void ShopFenster::_markttraining_bedienung_sperren(bool an) {
    for (QWidget* w : {static_cast<QWidget*>(profilwahl), static_cast<QWidget*>(shopwahl),
                       static_cast<QWidget*>(btn_neues_profil), static_cast<QWidget*>(btn_profil_umbenennen),
                       static_cast<QWidget*>(btn_sichern), static_cast<QWidget*>(btn_anmeldedaten)})
        if (w) w->setEnabled(!an);
    if (!an) {
        if (btn_profil_umbenennen) btn_profil_umbenennen->setEnabled(_aktuelles_profil() != QLatin1String("Standard"));
        _anmeldedaten_knopf_aktualisieren();
    }
}

}  // namespace shopfenster
