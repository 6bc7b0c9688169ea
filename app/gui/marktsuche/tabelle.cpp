// The hit table and its actions: refill, selection and preview, preparing one retailer for a
// login or a market choice, searching that retailer again, opening a hit in the browser.
#include "marktsuche/marktsuche_dialog.h"

#include "basis/url.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "haendler/katalog.h"
#include "haendler/markt.h"
#include "marktsuche/treffer.h"
#include "preise/preistext.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QUrl>
#include <QWebEngineView>

#include <algorithm>
#include <tuple>

namespace marktsuche {

using sprache::t;

namespace {

// The retailer a hit belongs to: its `shop`, else the domain of its address.
QString haendler_von(const basis::Json& hit) {
    const QString s = shop(hit);
    if (!s.isEmpty()) return s;
    const QString adresse = url(hit);
    return adresse.isEmpty() ? QString() : db::domain_von(adresse);
}

// A German amount ("1.234,56") with its separators swapped for another convention.
QString umgesetzt(const QString& deutsch, QChar tausender) {
    // One pass over the characters, because two successive replacements would interfere. With a
    // comma as the thousands sign, "1.234,56" becomes "1,234.56"; replacing the points first and
    // the commas second would turn the new comma into a point as well.
    QString ergebnis;
    ergebnis.reserve(deutsch.size());
    for (const QChar c : deutsch) {
        if (c == u'.') ergebnis += tausender;
        else if (c == u',') ergebnis += u'.';
        else ergebnis += c;
    }
    return ergebnis;
}

// An amount takes precedence over any hint. For "1.234,56" the US gets "$1,234.56" and CH "CHF
// 1'234.56"; every other country code is shown in euros.
QString preistext(const basis::Json& hit, const QString& land) {
    if (const auto betrag = preis(hit)) {
        const QString deutsch = preise::format_de(*betrag);
        if (land == QLatin1String("US")) return QStringLiteral("$") + umgesetzt(deutsch, u',');
        if (land == QLatin1String("CH")) return QStringLiteral("CHF ") + umgesetzt(deutsch, u'\'');
        return preise::betrag_anzeige(*betrag) + QStringLiteral(" €");
    }
    const QString hinweis = preis_hinweis(hit);
    if (hinweis == HINWEIS_OHNE_ONLINEPREIS) return t("kein Onlinepreis");
    if (hinweis == HINWEIS_ANMELDUNG) return t("Anmeldung nötig");
    // Any hint other than the two above lands here, so a new kind of hint needs its own branch
    // before this line.
    if (!hinweis.isEmpty()) return t("Standort/Login");
    return QStringLiteral("—");
}

// The item has no owner until setItem() hands it to the table. Clearing the flag keeps the user
// from typing over a cell, which would not change the hit behind it.
QTableWidgetItem* zelle(const QString& text) {
    auto* z = new QTableWidgetItem(text);
    z->setFlags(z->flags() & ~Qt::ItemIsEditable);
    return z;
}

}  // namespace

// Filters and sorts `treffer` into _sichtbar, then writes one row per entry. Row r shows
// _sichtbar[r]; _gewaehlt() depends on that, so neither may be reordered without the other.
void MarktSucheDialog::_tabelle_fuellen() {
    // The selection follows the hit, not the row number: a refill during a search reorders
    // the rows, and the buttons must act on the hit the user actually picked.
    const std::optional<basis::Json> vorher = _gewaehlt();

    // Without the checkbox, accessories are left out, as if it were unchecked.
    const bool zubehoer = opt_zubehoer && opt_zubehoer->isChecked();
    std::vector<basis::Json> sichtbar;
    sichtbar.reserve(treffer.size());
    for (const basis::Json& hit : treffer)
        if (zubehoer || !merch(hit)) sichtbar.push_back(hit);
    // Compared from left to right: accessories go last, a better fit comes first through the minus
    // sign, then the lower price wins. Three ordinary hits with fit 9 at 2.49, fit 9 without a
    // price and fit 8 at 1.99 stay in that order, since a missing price counts as a billion and
    // the fit outranks the price.
    auto schluessel = [](const basis::Json& hit) {
        const auto betrag = preis(hit);
        return std::make_tuple(merch(hit) ? 1 : 0, -passgenauigkeit(hit), betrag ? *betrag : 1000000000.0);
    };
    // Stable, so hits with equal keys keep their order from `treffer` and do not swap places from
    // one refill to the next.
    std::stable_sort(sichtbar.begin(), sichtbar.end(),
                     [&](const basis::Json& a, const basis::Json& b) { return schluessel(a) < schluessel(b); });
    // From here until the rows are rewritten the table's row numbers no longer match _sichtbar,
    // which is why the selected hit was copied at the start.
    _sichtbar = std::move(sichtbar);

    const QString land = haendler::land_aktiv(db);
    int neue_zeile = -1;
    {
        // Clearing and reselecting below would otherwise make the table report selection changes
        // as if the user had clicked, in the middle of the refill.
        const QSignalBlocker sperre(tabelle);
        // A selection is tied to a row position. Left in place, it would sit on whichever hit
        // moves into that row.
        tabelle->clearSelection();
        tabelle->setRowCount(static_cast<int>(_sichtbar.size()));
        for (int r = 0; r < static_cast<int>(_sichtbar.size()); ++r) {
            const basis::Json& hit = _sichtbar[static_cast<size_t>(r)];
            const QString s = shop(hit);
            tabelle->setItem(r, 0, zelle(s.isEmpty() ? QString() : _haendler_name(s)));
            auto* preiszelle = zelle(preistext(hit, land));
            preiszelle->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tabelle->setItem(r, 1, preiszelle);
            auto* titelzelle = zelle(titel(hit));
            if (merch(hit)) {
                titelzelle->setForeground(QBrush(QColor(theme::farbtext(farben, "warnung"))));
                titelzelle->setToolTip(t("Zubehör/Fanartikel – vermutlich nicht der gesuchte Artikel."));
            }
            tabelle->setItem(r, 2, titelzelle);
            // Hits are compared by their whole content. Of several equal ones the first row is
            // taken, and a hit that was changed since counts as lost.
            if (neue_zeile < 0 && vorher && hit == *vorher) neue_zeile = r;
        }
        if (neue_zeile >= 0) tabelle->selectRow(neue_zeile);
    }
    // The preview still shows the kept hit; only the buttons follow a lost selection.
    _knoepfe_setzen(neue_zeile >= 0 ? vorher : std::nullopt);
}

// Returns a copy, so the result stays valid when a refill replaces _sichtbar. The range check
// covers a row number that has no entry there.
std::optional<basis::Json> MarktSucheDialog::_gewaehlt() const {
    const QItemSelectionModel* modell = tabelle->selectionModel();
    if (!modell) return std::nullopt;
    const QModelIndexList zeilen = modell->selectedRows();
    if (zeilen.isEmpty()) return std::nullopt;
    const int r = zeilen.first().row();
    if (r < 0 || r >= static_cast<int>(_sichtbar.size())) return std::nullopt;
    return _sichtbar[static_cast<size_t>(r)];
}

void MarktSucheDialog::_knoepfe_setzen(const std::optional<basis::Json>& gewaehlt) {
    btn_browser->setEnabled(gewaehlt.has_value());
    btn_uebernehmen->setEnabled(gewaehlt.has_value() && !url(*gewaehlt).trimmed().isEmpty());
}

// The buttons are set before any early return, so they also follow an empty selection and clicks
// during a search. Only after that is it decided whether the view may load something.
void MarktSucheDialog::_auswahl() {
    const std::optional<basis::Json> hit = _gewaehlt();
    _knoepfe_setzen(hit);
    if (!hit) return;
    const QString adresse = url(*hit).trimmed();
    // While a search runs the view belongs to the engine.
    if (adresse.isEmpty() || _laeuft) return;
    const QString domain = haendler_von(*hit);
    const QString hinweis = preis_hinweis(*hit);
    // A hit with a hint leads to the retailer's login or home page instead of the hit's own
    // address, so that the user can remove the reason for the hint.
    if (!hinweis.isEmpty()) {
        _shop_einrichten_vorschau(domain, hinweis);
        return;
    }
    // Hit addresses come from outside pages: only web addresses reach the view.
    if (!basis::ist_web_adresse(adresse)) return;
    const QString profil = _profil_fuer_domain(domain);
    // Switching the profile replaces the page in the view, so it has to come before setUrl(); the
    // address would otherwise load in the old profile. With the same profile the page is kept.
    if (profil != _seiten_profil) _seite_aufsetzen(profil);
    ansicht->setUrl(QUrl(adresse));
}

void MarktSucheDialog::_shop_einrichten_vorschau(const QString& shop_, const QString& art) {
    if (_laeuft) return;
    const QString profil = _profil_fuer_domain(shop_);
    if (profil != _seiten_profil) _seite_aufsetzen(profil);
    const bool anmeldung = art == HINWEIS_ANMELDUNG;
    QString adresse;
    // Only a login hint asks for the login address. If there is none, or the hint concerns the
    // market, the home page is used.
    if (anmeldung) adresse = login_url(shop_);
    if (adresse.isEmpty()) adresse = _basis_url(shop_);
    const QString name = _haendler_name(shop_);
    // The home page is derived from a stored search address (imports, the catalogue).
    if (!basis::ist_web_adresse(adresse)) {
        _melden(t("Die Startseite von {shop} ist keine Webadresse (http/https) und wird nicht geöffnet.",
                  {{u"shop", name}}),
                QStringLiteral("warnung"));
        return;
    }
    ansicht->setUrl(QUrl(adresse));
    // Remembered for _nachladen_geklickt(), and only once the address has passed the check. A
    // refused address leaves the button and the retailer remembered earlier unchanged.
    _einricht_shop = shop_;
    btn_nachladen->setText(t("{shop}-Preise jetzt holen", {{u"shop", name}}));
    btn_nachladen->show();
    btn_nachladen->setEnabled(true);
    if (anmeldung)
        _melden(t("{shop} unten im Vorschaufenster einmal anmelden – die Anmeldung bleibt dann im Profil gespeichert "
                  "und die Preise erscheinen beim nächsten Suchlauf.",
                  {{u"shop", name}}),
                QStringLiteral("warnung"));
    else
        _melden(t("Bei {shop} unten im Vorschaufenster den Markt wählen (PLZ + Abhol-/Lieferservice) – er bleibt dann "
                  "gespeichert und die Preise erscheinen beim nächsten Suchlauf.",
                  {{u"shop", name}}),
                QStringLiteral("warnung"));
}

void MarktSucheDialog::_nachladen_geklickt() {
    if (!_einricht_shop.isEmpty()) _shop_nachladen(_einricht_shop);
}

// Runs the search for a single retailer with the last search term, so it needs a term and no run
// under way. Called from the button, `domain` refers to _einricht_shop itself: nothing in here may
// change that member before the last use of `domain`.
void MarktSucheDialog::_shop_nachladen(const QString& domain) {
    if (_laeuft || _begriff.isEmpty()) return;
    btn_nachladen->hide();
    // Uses haendler_von(), so hits that carry no `shop` and belong to the retailer only by their
    // address go too. Any that stayed would appear beside the newly read ones.
    std::erase_if(treffer, [&](const basis::Json& hit) { return haendler_von(hit) == domain; });
    _tabelle_fuellen();
    std::erase_if(_login_noetig, [&](const auto& eintrag) { return eintrag.first == domain; });
    _gefunden_shops.remove(domain);

    // The queue holds just this retailer, and the total of 1 matches the progress bar below. The
    // search engine's queue is emptied so that leftovers of an earlier run are not worked through.
    _queue = QStringList{domain};
    _gesamt = 1;
    _abbruch = false;
    _laeuft = true;
    _google_queue.clear();
    // A new run: answers of anything before it are stale.
    _stempel.neu();

    btn_suchen->setEnabled(false);
    btn_stopp->setEnabled(true);
    feld->setEnabled(false);
    for (const auto& [d, kreuz] : kreuze) kreuz->setEnabled(false);
    _balken_zeigen(1);
    _ampel(domain, QStringLiteral("…"), t("{shop}: wird durchsucht …"), QStringLiteral("neutral"));
    // Stays last: this step can already end the run before it returns, and controls locked after
    // it would stay locked.
    _naechster_shop();
}

void MarktSucheDialog::im_browser() {
    const std::optional<basis::Json> hit = _gewaehlt();
    if (!hit) return;
    const QString adresse = url(*hit).trimmed();
    if (adresse.isEmpty()) return;
    // The address check is left to web_oeffnen(); a false result is reported to the user as not
    // being a web address.
    if (!rueckfrage::web_oeffnen(adresse))
        _melden(t("Die Adresse dieses Treffers ist keine Webadresse (http/https) und wird nicht geöffnet."),
                QStringLiteral("warnung"));
}

}  // namespace marktsuche
