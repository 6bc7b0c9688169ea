// The retailer boxes of the "Händler" group, the area switch and the two search options.
#include "marktsuche/marktsuche_dialog.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/wert.h"
#include "haendler/markt.h"
#include "sprache/sprache.h"
#include "theme/tooltip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayoutItem>
#include <QVBoxLayout>
#include <QWidget>

#include <exception>

namespace marktsuche {

using sprache::t;

namespace {

// Outside names in a check box: "&" would become a keyboard mnemonic and vanish.
QString knopftext(QString text) {
    text.replace(u'&', QStringLiteral("&&"));
    return text;
}

}  // namespace

void MarktSucheDialog::_haendler_fuellen() {
    while (QLayoutItem* teil = kreuzbox->takeAt(0)) {
        if (QWidget* w = teil->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete teil;
    }
    kreuze.clear();
    _namen.clear();
    _eigener_shop.clear();
    _eigener_shop_geaendert = false;

    haendler::grundstock_anlegen(db);
    const QString bereich = haendler::bereich_aktiv(db);
    const QString land = haendler::land_aktiv(db);
    QWidget* innen = kreuzbox->parentWidget();
    for (const haendler::Eintrag& e : haendler::aus_datenbank(db)) {
        if (!haendler::bereich_passt(e.bereich, bereich)) continue;
        if (!e.land.isEmpty() && e.land != land) continue;
        QString text = e.name;
        if (e.gross) text += QStringLiteral("   ") + t("(Großhandel)");
        auto* kreuz = new QCheckBox(knopftext(text), innen);
        kreuz->setChecked(e.im_vergleich);
        // The stored address may come from an import or the catalogue: shown literally.
        kreuz->setToolTip(theme::fremdtext_tooltip(e.domain + u'\n' + e.such_url));
        kreuzbox->addWidget(kreuz);
        kreuze.emplace_back(e.domain, kreuz);
        _namen.insert(e.domain, e.name);
    }
    kreuzbox->addStretch();

    _mv_auswahl_wiederherstellen();

    // The article's own retailer is not searched unless the user ticks it again; its stored
    // flag stays as it is unless the user changes this box.
    if (artikel && artikel->hat("url")) {
        const QString eigen = db::domain_von(db::als_text(artikel->wert("url")));
        for (const auto& [domain, kreuz] : kreuze) {
            if (eigen.isEmpty() || domain != eigen) continue;
            kreuz->setChecked(false);
            _eigener_shop = domain;
            connect(kreuz, &QCheckBox::clicked, this, [this] { _eigener_shop_geaendert = true; });
            break;
        }
    }
}

void MarktSucheDialog::_alle(bool an) {
    for (const auto& [domain, kreuz] : kreuze) kreuz->setChecked(an);
    if (!_eigener_shop.isEmpty()) _eigener_shop_geaendert = true;
}

QStringList MarktSucheDialog::_angekreuzt() const {
    QStringList ergebnis;
    for (const auto& [domain, kreuz] : kreuze)
        if (kreuz->isChecked()) ergebnis << domain;
    return ergebnis;
}

QString MarktSucheDialog::_haendler_name(const QString& domain) const {
    const auto gefunden = _namen.constFind(domain);
    return gefunden != _namen.constEnd() ? *gefunden : haendler::haendlername(domain);
}

void MarktSucheDialog::_mv_auswahl_speichern() {
    // Storing the choice is a convenience: a failure must not stop the search or the close.
    try {
        for (const auto& [domain, kreuz] : kreuze) {
            if (domain == _eigener_shop && !_eigener_shop_geaendert) continue;
            db::Datenbank::Haendlerangaben angaben;
            angaben.im_vergleich = kreuz->isChecked() ? 1 : 0;
            db.haendler_setzen(domain, angaben);
        }
    } catch (const std::exception&) {
    }
    try {
        if (opt_google) db.einstellung_setzen(QStringLiteral("mv_opt_google"), opt_google->isChecked() ? "1" : "0");
        if (opt_zubehoer)
            db.einstellung_setzen(QStringLiteral("mv_opt_zubehoer"), opt_zubehoer->isChecked() ? "1" : "0");
    } catch (const std::exception&) {
    }
}

void MarktSucheDialog::_mv_auswahl_wiederherstellen() {
    if (!opt_google) return;
    try {
        opt_google->setChecked(db.einstellung(QStringLiteral("mv_opt_google"), QStringLiteral("1")) != QLatin1String("0"));
        if (opt_zubehoer)
            opt_zubehoer->setChecked(db.einstellung(QStringLiteral("mv_opt_zubehoer"), QStringLiteral("0")) ==
                                     QLatin1String("1"));
    } catch (const std::exception&) {
    }
}

void MarktSucheDialog::_bereich_gewechselt() {
    if (_laeuft) return;
    const QString bereich = bereich_wahl->currentData().toString();
    db.einstellung_setzen(QStringLiteral("markt_bereich"), bereich);
    haendler::grundstock_anlegen(db);
    _haendler_fuellen();
}

}  // namespace marktsuche
