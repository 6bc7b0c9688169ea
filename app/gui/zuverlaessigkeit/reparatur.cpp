// The cockpit's repair recommendation: the repair each retailer's readings point to, the
// repair frame for the retailer in the table's current row, and the hand-over to the main
// window.
#include "zuverlaessigkeit/zuverlaessigkeit_dialog.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "db/zuverlaessigkeit_quellen.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

using sprache::t;

namespace zuverlaessigkeit {

namespace {

bool enthaelt_eins(const QString& grund, std::initializer_list<const char16_t*> woerter) {
    for (const char16_t* wort : woerter)
        if (grund.contains(QStringView(wort))) return true;
    return false;
}

// Sources named in the frame for the retailer key without a retailer; the rest are counted.
constexpr std::size_t HOECHSTENS_GENANNT = 5;

void neu_stylen(QPushButton* knopf) {
    knopf->style()->unpolish(knopf);
    knopf->style()->polish(knopf);
}

}  // namespace

std::pair<QString, QString> _reparatur_fuer(const db::ZuverlaessigkeitShop& fach) {
    const QString grund = basis::falten(fach.hauptgrund);
    if (enthaelt_eins(grund,
                      {u"suchadresse", u"suchfeld", u"trefferliste", u"suchseite", u"keine treffer", u"suchbegriff"}))
        return {QStringLiteral("suche"), t("Suche einrichten")};
    if (enthaelt_eins(grund, {u"anmeld", u"login", u"cookie", u"captcha", u"cloudflare", u"zugriff", u"forbidden",
                              u"unauthorized", u"403", u"401", u"seite blieb leer"}))
        return {QStringLiteral("anmeldung"), t("Händler öffnen")};
    if (fach.auffaellig != 0 || fach.fehler != 0) return {QStringLiteral("preisstelle"), t("Preisstelle prüfen")};
    return {QString(), t("Keine Reparatur nötig")};
}

const db::ZuverlaessigkeitShop* ZuverlaessigkeitsDialog::_ausgewaehlter_shop() const {
    // The current row decides, not the selection.
    const int zeile = shoptabelle->currentRow();
    if (zeile < 0 || zeile >= static_cast<int>(_shopdaten.size())) return nullptr;
    return &_shopdaten[static_cast<std::size_t>(zeile)];
}

void ZuverlaessigkeitsDialog::_reparatur_aktualisieren() {
    ++reparatur_laeufe_;
    const db::ZuverlaessigkeitShop* fach = _ausgewaehlter_shop();
    for (QPushButton* knopf : std::as_const(reparatur_knoepfe)) {
        knopf->setEnabled(fach != nullptr);
        knopf->setDefault(false);
        knopf->setProperty("rolle", QString());
        neu_stylen(knopf);
    }
    if (!fach) {
        reparatur_hinweis->setText(t("Bitte einen Händler in der Tabelle auswählen."));
        return;
    }
    if (fach->shop == db::OHNE_HAENDLER) {
        // No retailer to repair: the frame names the sources whose address names none.
        for (QPushButton* knopf : std::as_const(reparatur_knoepfe)) knopf->setEnabled(false);
        const auto quellen =
            db::quellen_ohne_haendler(db, bereich->currentData().toString(), profil->currentData().toString());
        QStringList namen;
        for (std::size_t i = 0; i < quellen.size() && i < HOECHSTENS_GENANNT; ++i)
            namen << basis::trimmen(quellen[i].first + u' ' + quellen[i].second);
        QString liste = namen.join(QStringLiteral(", "));
        if (quellen.size() > HOECHSTENS_GENANNT)
            liste += t(" und {zahl} weitere", {{u"zahl", basis::ganz_anzeige(quellen.size() - HOECHSTENS_GENANNT)}});
        reparatur_hinweis->setText(t("{shop} · Quellen ohne Händleradresse: {quellen} · Bitte bei diesen Quellen die "
                                     "Adresse der Produktseite eintragen.",
                                     {{u"shop", db::haendler_gezeigt(fach->shop)}, {u"quellen", liste}}));
        return;
    }
    const auto [aktion, empfehlung] = _reparatur_fuer(*fach);
    const QString grund =
        fach->hauptgrund.isEmpty() ? t("kein Fehler im gewählten Zeitraum") : vokabular::status_gezeigt(fach->hauptgrund);
    // One pass: a domain or reason that happens to hold "{grund}" stays as it is.
    reparatur_hinweis->setText(t("{shop} · Empfehlung: {empfehlung} · Häufigster Fehler: {grund}",
                                 {{u"shop", fach->shop}, {u"empfehlung", empfehlung}, {u"grund", grund}}));
    if (aktion.isEmpty()) return;
    QPushButton* knopf = reparatur_knoepfe.value(aktion);
    knopf->setDefault(true);
    knopf->setProperty("rolle", QStringLiteral("haupt"));
    neu_stylen(knopf);
}

void ZuverlaessigkeitsDialog::_reparatur_starten(const QString& aktion) {
    const db::ZuverlaessigkeitShop* fach = _ausgewaehlter_shop();
    // A repair needs a real retailer.
    if (!fach || fach->shop == db::OHNE_HAENDLER) return;
    reparatur = std::make_pair(aktion, fach->shop);
    accept();
}

}  // namespace zuverlaessigkeit
