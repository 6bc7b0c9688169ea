// The pane's one refresh: empties every part and fills it anew for the marked articles, in a
// fixed order; the fields table and the list of latest readings are filled here.
#include "detailbereich/detailbereich.h"

#include "basis/json.h"
#include "basis/zeit.h"
#include "db/bildstand.h"
#include "db/datenbank.h"
#include "db/preisbasis.h"
#include "db/wert.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"
#include "theme/tooltip.h"
#include "verlaufsdiagramm/verlaufsdiagramm.h"
#include "vokabular/feldwerte.h"
#include "vokabular/vokabular.h"

#include <QLabel>
#include <QListWidget>
#include <QTableWidget>

using sprache::t;

namespace detailbereich {

namespace {

// The history list shows the newest readings only.
constexpr qint64 HOECHSTENS_LESUNGEN = 100;

QString feldwert_text(const db::Zeile& feld, const QString& basis) {
    const std::optional<double> zahl = db::als_zahl(feld[u"letzte_zahl"]);
    if (db::als_ganz(feld[u"ist_preis"]).value_or(0) != 0 && zahl) return preise::betrag_anzeige(*zahl) + QLatin1Char(' ') + t(basis);
    const QString wert = db::als_text(feld[u"letzter_wert"]);
    if (!wert.isEmpty()) return vokabular::feldwert_gezeigt(wert);
    if (db::als_text(feld[u"selektor"]).isEmpty()) return t("nicht eingerichtet");
    // Without a value the field's stored state speaks, in the words the sources table uses.
    const QString status = db::als_text(feld[u"letzter_status"]);
    return status.isEmpty() ? QStringLiteral("—") : vokabular::status_gezeigt(status);
}

// The hint of the empty fields card: the fields belong to one source, so a row of several
// sources points to them instead of promising values of its own.
QString felderhinweis(bool mehrere) {
    return mehrere ? t("Ein Artikel mit mehreren Quellen: Die erfassten Felder zeigt jede Quelle für sich. Eine "
                       "Quelle in der Liste auswählen, um ihre Werte zu sehen.")
                   : t("Hier stehen die Werte des ausgewählten Artikels – Preis, Staffelpreis, was immer eingerichtet "
                       "ist.");
}

QString aktionsart_text(const QString& art) {
    if (art == QLatin1String("staffel")) return t("Staffel");
    if (art == QLatin1String("aktion")) return t("Aktion");
    if (art == QLatin1String("coupon")) return t("Coupon-/App-Preis");
    if (art == QLatin1String("kundenpreis")) return t("Kundenkartenpreis");
    return art;
}

QString lesungszeile(const db::Zeile& lesung) {
    const QString wann = basis::gespeicherte_zeit_text(db::als_text(lesung[u"zeitpunkt"]));
    QString was;
    if (const std::optional<double> preis = db::als_zahl(lesung[u"preis"])) {
        was = (preise::betrag_anzeige(*preis) + QLatin1Char(' ') + db::als_text(lesung[u"waehrung"])).trimmed();
        const QString roh = db::als_text(lesung[u"werte_json"]);
        const std::optional<basis::Json> werte =
            basis::json_versuchen(roh.isEmpty() ? std::string("{}") : roh.toStdString());
        if (werte && werte->is_object()) {
            const auto art = werte->find("__aktionsart__");
            if (art != werte->end() && art->is_string() && !art->get_ref<const std::string&>().empty())
                was += QStringLiteral("  · ") + aktionsart_text(QString::fromStdString(art->get<std::string>()));
        }
    } else {
        was = vokabular::status_mit_symbol(db::als_text(lesung[u"status"]));
    }
    return wann + QStringLiteral("     ") + was;
}

}  // namespace

void Detailbereich::anbinden(Anbindung anbindung) { a_ = std::move(anbindung); }

void Detailbereich::detail_anzeigen() {
    if (a_.band_zustand) a_.band_zustand();
    staffelvergleich_widget_.reset();
    feldtabelle_->setRowCount(0);
    quellentabelle_->setRowCount(0);
    verlauf_liste_->clear();
    diagramm_->setzen({});
    spannenanzeige_->setText(QString());

    // The highlighted row, whatever else is checked; without one, what the commands act on.
    QList<qint64> ids = a_.aktuelle_ids ? a_.aktuelle_ids() : QList<qint64>{};
    std::optional<std::pair<QString, QList<qint64>>> gruppe;
    if (!ids.isEmpty()) {
        if (a_.aktuelle_gruppe) gruppe = a_.aktuelle_gruppe();
    } else {
        ids = a_.markierte_ids ? a_.markierte_ids() : QList<qint64>{};
        if (a_.gewaehlte_gruppe) gruppe = a_.gewaehlte_gruppe();
    }
    _messnachweis_knopf_aktualisieren(ids);
    felder_leer_->setText(felderhinweis(ids.size() > 1));
    const std::optional<db::Zeile> artikel = ids.isEmpty() ? std::nullopt : db_.artikel(ids.first());
    // A marked source that is gone meanwhile shows as nothing marked.
    if (!artikel) {
        _stammkarte_fuellen(std::nullopt);
        _detail_leerzustand();
        return;
    }
    const std::optional<db::Datenbank::Stammdaten> stamm =
        gruppe ? db_.gruppen_stammdaten(gruppe->first) : std::nullopt;
    _stammkarte_fuellen(artikel, stamm);

    const qint64 lead = db::als_ganz((*artikel)[u"id"]).value_or(ids.first());
    // The sources and their fields are read once for the sources table, the tier comparison
    // and the fields table.
    const Quellenstand stand = _quellen_lesen(stamm ? stamm->ids : QList<qint64>{lead}, true);
    _quellentabelle_fuellen(stand.artikel);
    const std::optional<Staffeldetail> staffel = _staffelvergleich_aus(stand);

    const QString ansicht = a_.ansicht ? a_.ansicht() : QStringLiteral("gruppe");
    const bool nur_quelle =
        ansicht == QLatin1String("gruppe") && a_.aktuelle_zeile_ist_quelle && a_.aktuelle_zeile_ist_quelle();
    _verlauf_zeichnen(*artikel, nur_quelle);

    if (ids.size() != 1) {
        if (staffel) {
            feldtabelle_->setRowCount(1);
            _staffelvergleich_zeile_setzen(0, *staffel);
            _feldnamen_begrenzen();
        }
        _detail_leerzustand();
        return;
    }

    // A lead that is not among the sources read above reads its own fields.
    std::vector<db::Zeile> felder;
    if (!stand.ids.contains(lead)) {
        felder = db_.felder(lead);
    } else if (const auto eigene = stand.felder.find(lead); eigene != stand.felder.end()) {
        felder = eigene->second;
    }
    // Anything but "netto" or "brutto" (a missing column, NULL) decides by the retailer.
    const QString basis =
        db::effektive_preisbasis(db::als_text((*artikel)[u"quell_preisbasis"]), db::als_text((*artikel)[u"url"]));
    const int versatz = staffel ? 1 : 0;
    feldtabelle_->setRowCount(int(felder.size()) + versatz);
    if (staffel) _staffelvergleich_zeile_setzen(0, *staffel);
    const QColor fehlerfarbe(theme::farbtext(farben_, "fehler"));
    for (size_t i = 0; i < felder.size(); ++i) {
        const db::Zeile& feld = felder[i];
        const int zeile = int(i) + versatz;
        auto* name = new QTableWidgetItem(vokabular::feldname_gezeigt(db::als_text(feld[u"name"])));
        name->setToolTip(theme::fremdtext_tooltip(name->text()));
        feldtabelle_->setItem(zeile, 0, name);
        auto* wert = new QTableWidgetItem(feldwert_text(feld, basis));
        const QString letzter = db::als_text(feld[u"letzter_wert"]);
        // The whole value the page gave, else the whole text shown and the field's place on the
        // page; page values and selectors literally.
        const QString selektor = db::als_text(feld[u"selektor"]);
        wert->setToolTip(theme::fremdtext_tooltip(
            !letzter.isEmpty() ? letzter
            : selektor.isEmpty() ? wert->text()
                                 : wert->text() + u'\n' + t("Stelle auf der Seite: {selektor}", {{u"selektor", selektor}})));
        // The run summary's "Bild fehlt" counts by the same rule.
        if (db::feld_fehlt(feld, felder)) wert->setForeground(fehlerfarbe);
        feldtabelle_->setItem(zeile, 1, wert);
    }
    _feldnamen_begrenzen();

    // The fields table's height follows in _detail_leerzustand.
    for (const db::Zeile& lesung : db_.verlauf(lead, HOECHSTENS_LESUNGEN)) verlauf_liste_->addItem(lesungszeile(lesung));
    _detail_leerzustand();
}

}  // namespace detailbereich
