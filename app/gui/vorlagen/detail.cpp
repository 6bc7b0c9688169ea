// The chosen shop's templates and the chosen template's origin and fields.
#include "vorlagen/vorlagen_dialog.h"

#include "basis/anzeige.h"
#include "vorlagen/herkunft.h"

#include "sprache/sprache.h"
#include "theme/tooltip.h"
#include "vokabular/feldwerte.h"
#include "vokabular/vokabular.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

using sprache::t;
using sprache::t_n;

namespace vorlagen {

namespace {

QString feldtext(const basis::Json& satz, std::string_view schluessel) {
    return basis::json_feld_text(satz, schluessel);
}

}  // namespace

// The list item itself carries the whole template as compact JSON text, and _variante_von reads it
// back. Commands therefore work on the state at the time the list was filled, and the list has to
// be refilled after a change in the store.
void VorlagenDialog::_variante_setzen(QListWidgetItem* eintrag, const basis::Json& variante) {
    eintrag->setData(Qt::UserRole, basis::json_qtext(variante, basis::JsonStil::kompakt));
}

// No item, no stored text, text that does not parse and JSON other than an object all give
// nullopt. Callers can thus look up keys in the result without checking its type again.
std::optional<basis::Json> VorlagenDialog::_variante_von(const QListWidgetItem* eintrag) {
    if (!eintrag) return std::nullopt;
    const QString text = eintrag->data(Qt::UserRole).toString();
    if (text.isEmpty()) return std::nullopt;
    auto wert = basis::json_versuchen(text.toStdString());
    if (!wert || !wert->is_object()) return std::nullopt;
    return wert;
}

// Builds the lines for the origin label, joined by line breaks. Name with kind, time of change and
// use count are there for every template; article number, address and creation time appear only
// when there is something to show. The label's minimum height in the window is measured for those
// three fixed lines.
QString herkunftstext(const basis::Json& variante) {
    // The origin is shown as rich text: every stored value in it is escaped.
    auto esc = [](const QString& s) { return s.toHtmlEscaped(); };
    const QString art = feldtext(variante, "art");
    const QString nr = feldtext(variante, "herkunft_nr");
    const QString url = feldtext(variante, "herkunft_url");
    const QString angelegt = feldtext(variante, "angelegt_am");
    const QString geaendert_am = feldtext(variante, "geaendert_am");
    const qint64 artikel = variante.value("artikel", qint64(0));
    QStringList zeilen;
    zeilen << QStringLiteral("<b>") + esc(vokabular::vorlagenname_gezeigt(feldtext(variante, "name"))) +
                  QStringLiteral("</b> – ") + esc(art_text(art));
    if (!nr.isEmpty()) zeilen << t("Angelegt anhand von Artikel <b>{nr}</b>", {{u"nr", esc(nr)}});
    if (!url.isEmpty()) zeilen << QStringLiteral("<span>") + esc(url) + QStringLiteral("</span>");
    zeilen << t("Zuletzt geändert: {zeit}", {{u"zeit", esc(_zeitpunkt(geaendert_am))}});
    // The stored texts are compared, not the formatted times. If both are equal, the line above
    // already gives that time and a second one would only repeat it.
    if (!angelegt.isEmpty() && angelegt != geaendert_am)
        zeilen << t("Angelegt: {zeit}", {{u"zeit", esc(_zeitpunkt(angelegt))}});
    zeilen << t_n("Benutzt von {n} Artikel", "Benutzt von {n} Artikeln", artikel);
    return zeilen.join(QStringLiteral("<br>"));
}

// Makes the caption of a list row, for example the name followed by "4 Felder" and "2 Artikel". A
// missing or malformed field list counts as 0 fields and is still shown, while a use count of 0 is
// left out.
QString VorlagenDialog::_vorlagen_text(const basis::Json& variante) {
    const qint64 felder = variante.contains("felder") && variante["felder"].is_array()
                              ? static_cast<qint64>(variante["felder"].size())
                              : 0;
    const qint64 artikel = variante.value("artikel", qint64(0));
    QString text = vokabular::vorlagenname_gezeigt(feldtext(variante, "name")) + QStringLiteral("   ·   ") +
                   t_n("{n} Feld", "{n} Felder", felder);
    if (artikel != 0) text += QStringLiteral("   ·   ") + t_n("{n} Artikel", "{n} Artikel", artikel);
    return text;
}

// An empty list has no current item; _variante_von turns that null pointer into nullopt.
std::optional<basis::Json> VorlagenDialog::_gewaehlte_variante() const {
    return _variante_von(vorlagenliste->currentItem());
}

// Brings everything that depends on the shop up to date, in this order: problem list, template
// list, the chosen template's details, buttons, status. It also has to cope with no shop being
// selected, in which case the lists are emptied and the buttons disabled.
void VorlagenDialog::_shop_gewechselt() {
    Auffrischung auffrischung(*this);
    const QString domain = _gewaehlte_domain().value_or(QString());
    // One read of the shop's sources and fields for the whole change: the problem list, the
    // templates' use counts, the summary and the article lists all come from it.
    const qint64 quellen = domain.isEmpty() ? 0 : static_cast<qint64>(_shopstand(domain).quellen.size());

    // Three cases: no shop empties the problem list, another shop loads its own, and the same shop
    // keeps the list as it stands. A mere reload of the table thus does not replace the problem
    // results on display.
    if (domain.isEmpty())
        _problem_ergebnisse_laden(QString(), basis::Json::array(), false);
    else if (domain != _problem_domain)
        _problem_ergebnisse_laden(domain, _problem_fuer_domain(domain), false);

    const basis::Json varianten =
        domain.isEmpty() ? basis::Json::array() : db._varianten_mit(domain, _shopstand(domain).quellen);
    {
        // Clearing the list can change the current item, and _vorlage_gewechselt would then run on
        // a half-built list. The block ends with this scope, before setCurrentRow, whose signal is
        // needed.
        QSignalBlocker sperre(vorlagenliste);
        vorlagenliste->clear();
        for (const auto& variante : varianten) {
            auto* eintrag = new QListWidgetItem(_vorlagen_text(variante));
            _variante_setzen(eintrag, variante);
            eintrag->setToolTip(theme::fremdtext_tooltip(art_text(feldtext(variante, "art"))));
            vorlagenliste->addItem(eintrag);
        }
    }
    const qint64 anzahl = static_cast<qint64>(varianten.size());
    vorlagen_kopf->setText(anzahl ? t("Vorlagen dieses Händlers ({n})", {{u"n", basis::ganz_anzeige(anzahl)}})
                                  : t("Vorlagen dieses Händlers"));
    // Selecting the first row emits currentItemChanged, which fills the right pane. An empty list
    // emits nothing at this point, so the slot is called directly; otherwise the pane would go on
    // showing the previous shop's template.
    if (anzahl)
        vorlagenliste->setCurrentRow(0);
    else
        _vorlage_gewechselt();

    const bool gewaehlt = !domain.isEmpty();
    // While a run is active these four commands stay disabled, whatever is selected. Applying to
    // all articles also needs at least one template, and merging needs a plan with entries; that
    // plan is computed only if the first two conditions hold.
    const bool frei = !lauf;
    btn_neu_aus_artikel->setEnabled(frei && gewaehlt);
    btn_auto->setEnabled(frei && gewaehlt);
    btn_pruefend->setEnabled(frei && gewaehlt && anzahl > 0);
    btn_zusammenfuehren->setEnabled(frei && gewaehlt && !db::Datenbank::varianten_zusammenfuehrungsplan_aus(varianten).empty());

    if (!gewaehlt) {
        status->setText(t("Einen Händler in der Liste auswählen."));
    } else if (anzahl) {
        const auto offen = _zielartikel(domain, true, true).size();
        status->setText(t("{domain}: {artikel}, davon {offen} noch nicht erfolgreich geprüft. {vorlagen} hinterlegt.",
                          {{u"domain", domain},
                           {u"artikel", t_n("{n} Artikel", "{n} Artikel", quellen)},
                           {u"offen", basis::ganz_anzeige(offen)},
                           {u"vorlagen", t_n("{n} Vorlage", "{n} Vorlagen", anzahl)}}));
    } else {
        status->setText(t("Für {domain} gibt es noch keine Vorlage. Einen Artikel dieses Händlers einrichten und "
                          "speichern – oder hier eine aus einem bereits eingerichteten Artikel holen.",
                          {{u"domain", domain}}));
    }
}

// Fills the right pane from the current list item. It runs on the list's signal and, for a shop
// without templates, by a direct call from _shop_gewechselt, so the case without a template is a
// normal one.
void VorlagenDialog::_vorlage_gewechselt() {
    Auffrischung auffrischung(*this);
    const std::optional<basis::Json> variante = _gewaehlte_variante();
    for (auto* k : {btn_umbenennen, btn_loeschen, btn_schnell}) k->setEnabled(variante.has_value() && !lauf);
    if (!variante) {
        // The text format is set with every text, since the label alternates between this plain
        // placeholder and the rich text of herkunftstext.
        herkunft->setTextFormat(Qt::PlainText);
        herkunft->setText(t("Keine Vorlage ausgewählt."));
        feldtabelle->setRowCount(0);
        // The article lists are loaded without a template too, so they do not keep the entries of
        // the one shown before.
        _artikellisten_laden(std::nullopt);
        return;
    }

    herkunft->setTextFormat(Qt::RichText);
    herkunft->setText(herkunftstext(*variante));

    const basis::Json felder =
        variante->contains("felder") && (*variante)["felder"].is_array() ? (*variante)["felder"] : basis::Json::array();
    // The rows must exist before the loop, because setItem places a cell only within the current
    // row count. A template without a field array gets 0 rows and the loop does nothing.
    feldtabelle->setRowCount(static_cast<int>(felder.size()));
    int r = 0;
    for (const auto& feld : felder) {
        const QString selektor = feldtext(feld, "selektor");
        // Fallback selectors are gathered for every field but displayed only in the tooltip of a
        // field read from a marked place.
        QStringList ausweich;
        if (feld.contains("selektor_alt") && feld["selektor_alt"].is_array())
            for (const auto& a : feld["selektor_alt"]) ausweich << basis::json_wert_text(a, basis::JsonStil::kompakt);
        QString quelle, tip;
        // The selector's form decides the source: a leading @ means the shop's product data, any
        // other text such as "div.preis" a marked place on the page, and an empty one a field not
        // yet set. The @ test has to come first, as such a selector is also non-empty.
        if (selektor.startsWith(QLatin1Char('@'))) {
            quelle = t("aus den Produktdaten des Händlers");
            tip = t("Der Händler liefert diesen Wert maschinenlesbar mit (schema.org).\nDiese Quelle geht auch dann "
                    "nicht kaputt, wenn der Händler sein Aussehen ändert.");
        } else if (!selektor.isEmpty()) {
            quelle = t("von einer markierten Stelle der Seite");
            tip = t("Gespeicherte Stelle:") + QStringLiteral("\n  ") + selektor;
            if (!ausweich.isEmpty())
                tip += QStringLiteral("\n\n") + t("Ausweichwege, falls sich das Layout ändert:") + QStringLiteral("\n  ") +
                       ausweich.join(QStringLiteral("\n  "));
        } else {
            quelle = t("— noch nicht festgelegt —");
            tip = t("Dieses Feld wird bei der Abfrage übersprungen.");
        }
        // A missing ist_preis counts as no price, so the column shows "nein".
        const bool preis = feld.contains("ist_preis") && basis::json_wahr(feld["ist_preis"]);
        feldtabelle->setItem(r, 0, new QTableWidgetItem(vokabular::feldname_gezeigt(feldtext(feld, "name"))));
        feldtabelle->setItem(r, 1, new QTableWidgetItem(preis ? t("ja") : t("nein")));
        auto* zelle = new QTableWidgetItem(quelle);
        // Selectors are outside text: shown literally.
        zelle->setToolTip(theme::fremdtext_tooltip(tip));
        feldtabelle->setItem(r, 2, zelle);
        ++r;
    }
    // Column widths are measured from the cells, so this comes after the loop. The last column is
    // then set to stretch and takes up the remaining width.
    feldtabelle->resizeColumnsToContents();
    feldtabelle->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    _artikellisten_laden(variante);
}

}  // namespace vorlagen
