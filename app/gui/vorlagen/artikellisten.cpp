// The article lists under the template detail: the shop's open sources and those using the
// chosen template, the article chosen in the current tab, and the shop's target sources.
#include "vorlagen/vorlagen_dialog.h"

#include "basis/anzeige.h"
#include "db/feldliste.h"
#include "sprache/sprache.h"
#include "theme/tooltip.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

using sprache::t;

namespace vorlagen {

namespace {

// A row without the column gives an empty text, so the helpers below also take rows that lack some
// of these columns.
QString spalte_text(const db::Zeile& zeile, const char* name) {
    return zeile.hat(name) ? db::als_text(zeile[name]) : QString();
}

qint64 id_von(const db::Zeile& zeile) { return db::als_ganz(zeile["id"]).value_or(0); }

// The id stored under Qt::UserRole is the entry's only link back to its source; _listen_artikel_id
// and _listeneintrag_entfernen read it from there. The new item has no owner until the caller puts
// it into a list.
QListWidgetItem* eintrag_fuer(const db::Zeile& artikel, bool mit_zeit) {
    auto* eintrag = new QListWidgetItem(VorlagenDialog::_artikel_text(artikel, mit_zeit));
    eintrag->setData(Qt::UserRole, id_von(artikel));
    eintrag->setToolTip(theme::fremdtext_tooltip(spalte_text(artikel, "url")));
    return eintrag;
}

}  // namespace

// Reads the shop's sources and their field lists, or hands back the last read while auffrischung_
// is above 0 and the domain is the same. Outside such a refresh every call reads again and
// replaces stand_, which invalidates references and pointers into the earlier state. An empty
// domain gives an empty state without a read.
const VorlagenDialog::Shopstand& VorlagenDialog::_shopstand(const QString& domain) {
    if (auffrischung_ > 0 && stand_ && stand_->domain == domain) return *stand_;
    Shopstand stand;
    stand.domain = domain;
    if (!domain.isEmpty()) {
        stand.quellen = db.artikel_mit_domain(domain);
        std::vector<qint64> ids;
        ids.reserve(stand.quellen.size());
        for (const auto& q : stand.quellen) ids.push_back(id_von(q));
        // One read of every field list of the shop instead of one per source.
        if (!ids.empty()) stand.felder = db.felder_der_quellen(ids);
    }
    stand_ = std::move(stand);
    return *stand_;
}

// Unlike _shopstand this never reads: null means that no state of this domain may be reused at the
// moment.
const VorlagenDialog::Shopstand* VorlagenDialog::_gelesener_stand(const QString& domain) const {
    return auffrischung_ > 0 && stand_ && stand_->domain == domain ? &*stand_ : nullptr;
}

// A source without an entry counts as having no fields. The empty list is static so that the
// returned reference stays valid after the call.
const std::vector<db::Zeile>& VorlagenDialog::_felder_von(const Shopstand& stand, qint64 artikel_id) const {
    static const std::vector<db::Zeile> keine;
    auto it = stand.felder.find(artikel_id);
    return it == stand.felder.end() ? keine : it->second;
}

bool VorlagenDialog::_offen(const Shopstand& stand, const db::Zeile& artikel) {
    return db.artikel_einrichtung_offen(artikel, &_felder_von(stand, id_von(artikel)));
}

// Without a name the entry reads like "4711  ·  ohne Bezeichnung"; the check time follows only if
// it is asked for and the source has one.
QString VorlagenDialog::_artikel_text(const db::Zeile& artikel, bool mit_zeit) {
    const QString bezeichnung = spalte_text(artikel, "bezeichnung");
    QString text = spalte_text(artikel, "eigene_nummer") + QStringLiteral("  ·  ") +
                   (bezeichnung.isEmpty() ? QStringLiteral("ohne Bezeichnung") : bezeichnung);
    const QString geprueft = spalte_text(artikel, "vorlage_geprueft");
    if (mit_zeit && !geprueft.isEmpty()) text += QStringLiteral("  ·  ") + _zeitpunkt(geprueft);
    return text;
}

// The numbers are the entries in the list widgets, so this has to run after the lists are filled
// or changed.
void VorlagenDialog::_tabtitel_setzen() {
    artikel_tabs->setTabText(artikel_tabs->indexOf(offen_tab), t("Offen / nicht geprüft") + QStringLiteral(" (") +
                                                                    basis::ganz_anzeige(offeneliste->count()) +
                                                                    QStringLiteral(")"));
    artikel_tabs->setTabText(artikel_tabs->indexOf(zugeordnet_tab), t("Mit dieser Vorlage") + QStringLiteral(" (") +
                                                                         basis::ganz_anzeige(artikelliste->count()) +
                                                                         QStringLiteral(")"));
}

void VorlagenDialog::_artikellisten_laden(const std::optional<basis::Json>& variante) {
    Auffrischung auffrischung(*this);
    const QString domain = _gewaehlte_domain().value_or(QString());
    const Shopstand& stand = _shopstand(domain);

    // Both vectors point into stand.quellen, so stand_ must not be replaced before the entries are
    // built.
    std::vector<const db::Zeile*> offene;
    for (const auto& q : stand.quellen)
        if (_offen(stand, q)) offene.push_back(&q);
    std::sort(offene.begin(), offene.end(), [](auto* a, auto* b) { return id_von(*a) > id_von(*b); });
    offeneliste->clear();
    for (auto* q : offene) offeneliste->addItem(eintrag_fuer(*q, false));

    const QString name = variante ? basis::json_feld_text(*variante, "name") : QString();
    std::vector<const db::Zeile*> mit;
    // Without this test an empty template name would match every source that has no template.
    if (!name.isEmpty())
        for (const auto& q : stand.quellen)
            if (spalte_text(q, "vorlage_name") == name) mit.push_back(&q);
    // Latest check first, compared as stored text; sources without a check time come last. On a
    // tie the higher id wins: of the unchecked sources 7 and 9, 9 stands first.
    std::sort(mit.begin(), mit.end(), [](auto* a, auto* b) {
        const QString za = spalte_text(*a, "vorlage_geprueft"), zb = spalte_text(*b, "vorlage_geprueft");
        if (za != zb) return za > zb;
        return id_von(*a) > id_von(*b);
    });
    artikelliste->clear();
    for (auto* q : mit) artikelliste->addItem(eintrag_fuer(*q, true));
    _tabtitel_setzen();
    _artikel_auswahl_geaendert();
}

// The current entry of the visible tab; a page that is neither the open nor the problem tab counts
// as the template's list.
std::optional<qint64> VorlagenDialog::_listen_artikel_id() const {
    QWidget* seite = artikel_tabs->currentWidget();
    QListWidget* liste = seite == offen_tab ? offeneliste : seite == problem_tab ? problemliste : artikelliste;
    auto* eintrag = liste->currentItem();
    if (!eintrag) return std::nullopt;
    bool ok = false;
    const qint64 id = eintrag->data(Qt::UserRole).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return id;
}

void VorlagenDialog::_listeneintrag_entfernen(QListWidget* liste, qint64 artikel_id) {
    // Backwards, because taking a row moves up those after it. takeItem gives up ownership, hence
    // the delete.
    for (int r = liste->count() - 1; r >= 0; --r)
        if (liste->item(r)->data(Qt::UserRole).toLongLong() == artikel_id) delete liste->takeItem(r);
}

// An id without a row leaves the lists untouched. The open state is determined here without a
// field list read beforehand.
void VorlagenDialog::_artikellisten_artikel_aktualisieren(qint64 artikel_id) {
    const std::optional<db::Zeile> artikel = db.artikel(artikel_id);
    if (!artikel) return;
    _artikellisten_artikel_aktualisieren(artikel_id, artikel, db.artikel_einrichtung_offen(*artikel));
}

// Moves one source without reloading the shop. It leaves both lists first, so it cannot appear
// twice in one, and returns only where it now belongs: it can stand in both, or in neither. It
// goes to the top, regardless of the order _artikellisten_laden sorts by.
void VorlagenDialog::_artikellisten_artikel_aktualisieren(qint64 artikel_id, const std::optional<db::Zeile>& artikel,
                                                          bool offen) {
    if (!artikel) return;
    _listeneintrag_entfernen(offeneliste, artikel_id);
    _listeneintrag_entfernen(artikelliste, artikel_id);
    const QString name = spalte_text(*artikel, "vorlage_name");
    if (offen) offeneliste->insertItem(0, eintrag_fuer(*artikel, false));
    const auto variante = _gewaehlte_variante();
    if (!name.isEmpty() && variante && basis::json_feld_text(*variante, "name") == name)
        artikelliste->insertItem(0, eintrag_fuer(*artikel, true));
    _tabtitel_setzen();
    _artikel_auswahl_geaendert();
}

// While lauf is set all four buttons are off. Otherwise opening needs a current entry in the
// visible tab, and btn_problem_alle needs only a non-empty problem list, no selection.
void VorlagenDialog::_artikel_auswahl_geaendert() {
    const QList<qint64> auswahl = _problem_ids(true);
    const bool frei = !lauf;
    btn_artikel_oeffnen->setEnabled(frei && _listen_artikel_id().has_value());
    btn_problem_neu->setEnabled(frei && !auswahl.isEmpty());
    btn_problem_profil->setEnabled(frei && !auswahl.isEmpty());
    btn_problem_alle->setEnabled(frei && problemliste->count() > 0);
}

void VorlagenDialog::_artikel_tab_gewechselt(int) {
    const bool problem = artikel_tabs->currentWidget() == problem_tab;
    for (auto* k : {btn_problem_alle, btn_problem_neu, btn_problem_profil}) k->setVisible(problem);
    _artikel_auswahl_geaendert();
}

// Returns copies in the order of the read, so the result outlives the next change of stand_.
// Without nur_offene every source of the shop is a target.
std::vector<db::Zeile> VorlagenDialog::_zielartikel(const QString& domain, bool nur_offene, bool nach_pruefstatus) {
    const Shopstand& stand = _shopstand(domain);
    std::vector<db::Zeile> ziele;
    for (const auto& q : stand.quellen) {
        // The two measures can differ: a source that has set-up usable fields but still counts as
        // open in _offen is a target with nach_pruefstatus and is left out without it, if
        // nur_offene is set.
        const bool eingerichtet =
            nach_pruefstatus ? !_offen(stand, q) : db::hat_eingerichtete_nutzfelder(_felder_von(stand, id_von(q)));
        if (!nur_offene || !eingerichtet) ziele.push_back(q);
    }
    return ziele;
}

}  // namespace vorlagen
