// The result table: the collected hits sorted into rows (price with its tax note, fit with its
// identity badge, title, reasons), the selected hit and what selecting one enables.
#include "marktvergleich/marktvergleich_dialog.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "basis/url.h"
#include "matcher/passung.h"
#include "preise/preistext.h"
#include "produktintelligenz/identitaet.h"
#include "sprache/sprache.h"
#include "theme/tooltip.h"

#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QUrl>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace marktvergleich {

using sprache::t;

namespace {

// Longest title a cell shows; the page address is in its tooltip.
constexpr int TITEL_ZEICHEN = 110;

// Treats a missing key, a JSON null and a record that is no object alike, as nullptr, so callers
// need just one test. The pointer leads into the hit itself and is valid only while that hit lives
// unchanged.
const basis::Json* feld(const basis::Json& hit, const char* name) {
    if (!hit.is_object()) return nullptr;
    const auto it = hit.find(name);
    if (it == hit.end() || it->is_null()) return nullptr;
    return &*it;
}

// A missing field counts as not set, so records without a flag behave like records where it is
// off.
bool gesetzt(const basis::Json& hit, const char* name) {
    const basis::Json* w = feld(hit, name);
    return w && basis::json_wahr(*w);
}

QString text(const basis::Json& hit, const char* name) { return basis::json_feld_text(hit, name); }

// A number as a record holds it: a JSON number, or a text that reads as one; nothing for a
// missing value, an empty text or anything else.
std::optional<double> zahl(const basis::Json& hit, const char* name) {
    const basis::Json* w = feld(hit, name);
    if (!w) return std::nullopt;
    // A JSON true is no number here; it must not turn into a price or score of 1.
    if (w->is_boolean()) return std::nullopt;
    if (w->is_number()) return w->get<double>();
    if (w->is_string()) {
        bool ok = false;
        const double v = QString::fromStdString(w->get<std::string>()).trimmed().toDouble(&ok);
        if (ok) return v;
    }
    return std::nullopt;
}

// A fit or score as a whole number 0 to 100, fraction dropped.
int ganz_prozent(double wert) {
    // NaN passes through clamp unchanged, and converting it to int is undefined, so it is caught
    // first. Otherwise 87.9 gives 87, 130 gives 100 and -5 gives 0.
    if (std::isnan(wert)) return 0;
    return static_cast<int>(std::trunc(std::clamp(wert, 0.0, 100.0)));
}

// The hit's reasons in the interface language.
QStringList gruende(const basis::Json& hit) {
    QStringList liste;
    const basis::Json* w = feld(hit, "gruende");
    if (!w) return liste;
    // Reasons come as a list or as one single text. List entries that are no text are shown as
    // compact JSON rather than dropped; empty texts are skipped so that no bare bullet or
    // separator appears later.
    if (w->is_array()) {
        for (const basis::Json& g : *w) {
            const QString s = g.is_string() ? QString::fromStdString(g.get<std::string>())
                                            : basis::json_wert_text(g, basis::JsonStil::kompakt);
            if (!s.isEmpty()) liste << matcher::grund_anzeige(s);
        }
    } else if (w->is_string()) {
        const QString s = QString::fromStdString(w->get<std::string>());
        if (!s.isEmpty()) liste << matcher::grund_anzeige(s);
    }
    return liste;
}

// The first `n` characters; a character outside the basic plane is never cut in half.
QString anfang(const QString& s, int n) {
    // size() counts UTF-16 units, and a character takes one or two of them, so a text with at most
    // n units has at most n characters and needs no cut.
    if (s.size() <= n) return s;
    qsizetype ende = 0;
    // Each round moves on by one character: two units for a complete surrogate pair, otherwise
    // one. For a letter, a pair and another letter (size 4) with n = 2, ende goes 0, 1, 3, and
    // left(3) keeps the pair whole.
    for (int zeichen = 0; zeichen < n && ende < s.size(); ++zeichen)
        ende += (s[ende].isHighSurrogate() && ende + 1 < s.size() && s[ende + 1].isLowSurrogate()) ? 2 : 1;
    return s.left(ende);
}

// The table takes ownership of the cell in setItem and deletes the one that stood there before, so
// nobody else frees it.
QTableWidgetItem* zelle(const QString& inhalt) {
    auto* z = new QTableWidgetItem(inhalt);
    z->setFlags(z->flags() & ~Qt::ItemIsEditable);
    return z;
}

}  // namespace

// Returns the short note behind the price and its tooltip, both empty when nothing is known. The
// order of the tests is the rule: contradicting statements come first and win over any single one,
// then what the page says, and last the mere assumption for wholesalers, marked by its question
// mark.
std::pair<QString, QString> MarktvergleichDialog::_steuerangabe(const basis::Json& treffer) const {
    if (gesetzt(treffer, "steuer_unklar"))
        return {t("netto/brutto?"),
                t("Auf der Kachel widersprechen sich die Steuerangaben – ein Bruttopreis war kleiner als der "
                  "Nettopreis.\nDeshalb wird hier nichts behauptet. Bitte beim Händler nachsehen.")};
    if (gesetzt(treffer, "preis_netto"))
        return {t("netto"), t("So steht es auf der Seite, direkt an diesem Preis.")};
    if (gesetzt(treffer, "preis_brutto"))
        return {t("brutto"), t("So steht es auf der Seite, direkt an diesem Preis.")};
    if (gesetzt(treffer, "gross"))
        return {t("netto?"),
                t("Nur angenommen, weil dieser Händler als Großhandel geführt wird – an der Zahl stand keine "
                  "Steuerangabe.\nManche Großhändler zeigen auf der Trefferliste aber Bruttopreise (inkl. MwSt.). "
                  "Zur Sicherheit die Produktseite ansehen.")};
    return {};
}

// A fit stored in the hit wins and saves the matcher call. Otherwise title and raw text are
// matched against the search identity or, if that is empty, against what stands in the search
// field at this moment. Properties are handed over only if there are any; without them the matcher
// gets an empty optional, not an empty list.
int MarktvergleichDialog::_passgenauigkeit(const basis::Json& treffer) const {
    if (const auto gespeichert = zahl(treffer, "passgenauigkeit")) return ganz_prozent(*gespeichert);
    QString begriff = _such_identitaet;
    if (begriff.isEmpty()) begriff = basis::trimmen(feld_begriff->text());
    std::optional<QStringList> eigenschaften;
    if (!_eigenschaften.isEmpty()) eigenschaften = _eigenschaften;
    return std::clamp(matcher::passgenauigkeit_text(begriff, text(treffer, "titel"), text(treffer, "rohtext"),
                                                    eigenschaften),
                      0, 100);
}

// Sorts alle_treffer itself, builds one row per hit in that order and restores the selection.
// Afterwards row r shows alle_treffer[r], which _gewaehlter_treffer relies on. With an own article
// the score decides the order, without one the fit to the search term and then the price.
void MarktvergleichDialog::_tabelle_fuellen() {
    // The selection follows the hit, not the row number: a refill during a search reorders
    // the rows, and the actions must act on the hit the user actually picked.
    marktlauf::Treffer vorher;
    // The row number is looked up in _gezeigte_treffer, the list as it stood at the last fill. By
    // now alle_treffer may hold other hits or another order, and the same number could mean a
    // different hit.
    if (const QItemSelectionModel* modell = tabelle->selectionModel()) {
        const QModelIndexList zeilen = modell->selectedRows();
        if (!zeilen.isEmpty() && zeilen.front().row() >= 0 &&
            zeilen.front().row() < static_cast<int>(_gezeigte_treffer.size()))
            vorher = _gezeigte_treffer[static_cast<std::size_t>(zeilen.front().row())];
    }

    // Sort keys once per fill; the matcher is the costly part.
    const std::size_t anzahl = alle_treffer.size();
    // The sort moves these indexes, not the hits, so the keys computed per original position stay
    // valid while it runs.
    std::vector<std::size_t> folge(anzahl);
    std::iota(folge.begin(), folge.end(), std::size_t(0));
    // Filled only in the branch without an article, where the fit is a sort key anyway; the rows
    // below reuse it instead of asking the matcher a second time.
    std::vector<std::optional<int>> suchfit(anzahl);
    const auto leer = basis::Json::object();
    const auto satz = [&](std::size_t i) -> const basis::Json& {
        // An empty pointer in the list reads as an empty record, so it yields a bare row instead
        // of a crash. Since a reference is returned, leer has to outlive every use of satz.
        return alle_treffer[i] ? *alle_treffer[i] : leer;
    };
    if (artikel) {
        std::vector<double> punkte(anzahl);
        for (std::size_t i = 0; i < anzahl; ++i) {
            const auto p = zahl(satz(i), "punkte");
            // A missing score counts as 0. NaN does too, because it compares false with everything
            // and would break the strict order std::stable_sort requires.
            punkte[i] = p && !std::isnan(*p) ? *p : 0.0;
        }
        // Highest score first. The sort is stable, so hits with equal scores keep their order from
        // the last fill and do not jump about when the table is refilled.
        std::stable_sort(folge.begin(), folge.end(),
                         [&](std::size_t a, std::size_t b) { return punkte[a] > punkte[b]; });
    } else {
        struct Schluessel {
            int fit;
            bool ohne_preis;
            double preis;
        };
        std::vector<Schluessel> schluessel(anzahl);
        for (std::size_t i = 0; i < anzahl; ++i) {
            const int fit = _passgenauigkeit(satz(i));
            suchfit[i] = fit;
            const auto preis = zahl(satz(i), "preis");
            schluessel[i] = {fit, !preis.has_value(), preis && !std::isnan(*preis) ? *preis : 0.0};
        }
        // Best fit first, then hits with a price before those without, then the cheaper one. Fit
        // 80 without a price, 80 at 2.49, 80 at 1.99 and 90 at 5.00 end up as 90 at 5.00, 80 at
        // 1.99, 80 at 2.49, 80 without a price.
        std::stable_sort(folge.begin(), folge.end(), [&](std::size_t a, std::size_t b) {
            const Schluessel& x = schluessel[a];
            const Schluessel& y = schluessel[b];
            if (x.fit != y.fit) return x.fit > y.fit;
            if (x.ohne_preis != y.ohne_preis) return !x.ohne_preis;
            return x.preis < y.preis;
        });
    }
    {
        // Reordered in place: the list keeps the same shared hits.
        marktlauf::Trefferliste sortiert;
        std::vector<std::optional<int>> fits;
        sortiert.reserve(anzahl);
        fits.reserve(anzahl);
        for (const std::size_t i : folge) {
            sortiert.push_back(alle_treffer[i]);
            // The fits have to move along with their hits, or rows would show the fit of another
            // hit.
            fits.push_back(suchfit[i]);
        }
        alle_treffer.swap(sortiert);
        suchfit.swap(fits);
    }

    const basis::Json eigen = _eigenes_dict();
    const std::optional<produktintelligenz::Felder> referenz(produktintelligenz::Felder{eigen});
    const produktintelligenz::Uebersetzen uebersetzen = [](const QString& s) { return t(s); };
    const QColor farbe_gut(theme::farbtext(farben, "gut"));
    const QColor farbe_warnung(theme::farbtext(farben, "warnung"));
    const QColor farbe_fehler(theme::farbtext(farben, "fehler"));
    const QString suchmaschine_tip = theme::fremdtext_tooltip(
        t("Dieser Treffer stammt nicht aus der Suche des Händlers, sondern aus einer Suchmaschine.\nEr kann auch "
          "eine Kategorieseite sein – bitte vor dem Übernehmen ansehen."));
    const QString bezug_artikel = t("gegen den eigenen Artikel");
    const QString bezug_begriff = t("gegen den Suchbegriff");

    // Stays -1 when the hit selected before is no longer in the list.
    int neue_zeile = -1;
    {
        // Keeps the table's own signals quiet while rows are half built and while the selection is
        // cleared and set again; otherwise a mere refill would look like a click by the user. That
        // is why the action buttons are updated by a direct call at the end. The block must end
        // before that.
        const QSignalBlocker sperre(tabelle);
        tabelle->setUpdatesEnabled(false);
        tabelle->setRowCount(static_cast<int>(anzahl));
        for (std::size_t i = 0; i < anzahl; ++i) {
            const int r = static_cast<int>(i);
            const basis::Json& hit = satz(i);
            // Compares the shared pointers, not the contents: only the very same hit object gets
            // its selection back, not another one with equal fields. Empty pointers never match.
            if (vorher && alle_treffer[i] == vorher && neue_zeile < 0) neue_zeile = r;

            // Price, or why there is none.
            QString preistext;
            QString preistip;
            // A price that is present wins over every status field. Only without one do the
            // branches below name a reason, and a dash stands where no reason is known.
            if (const auto preis = zahl(hit, "preis")) {
                preistext = preise::format_de(*preis);
                const auto [hinweis, tip] = _steuerangabe(hit);
                preistip = tip;
                if (!hinweis.isEmpty()) preistext += QStringLiteral("  ") + hinweis;
                // Only one remark fits behind the price: a hit that is both a special offer and a
                // tiered price is shown as an offer.
                if (gesetzt(hit, "aktion")) {
                    preistext += QStringLiteral("  · ") + t("Aktion");
                    const auto rabatt = zahl(hit, "rabatt");
                    // A discount of 0 says nothing and is left out. The fraction is dropped: 25.7
                    // is shown as 25 %.
                    if (rabatt && *rabatt != 0.0 && !std::isnan(*rabatt))
                        preistext += QStringLiteral(" \u2212%1 %")
                                         .arg(basis::ganz_anzeige(static_cast<long long>(std::trunc(*rabatt))));
                } else if (gesetzt(hit, "ist_staffel")) {
                    preistext += QStringLiteral("  · ") + t("Staffel");
                }
            } else if (gesetzt(hit, "standort_noetig")) {
                preistext = t("Standort wählen");
                preistip = t("Das Produkt wurde gefunden, aber dieser Händler zeigt den Preis erst mit gewähltem "
                             "Markt/Standort.\nMarkt über „Adresse prüfen …“ einrichten, dann erscheint der Preis.");
            } else if (gesetzt(hit, "anmeldung_noetig")) {
                preistext = t("Anmeldung erforderlich");
                preistip = t("Das Produkt wurde gefunden, aber der Preis erscheint erst nach Anmeldung beim Händler.");
            } else if (text(hit, "preis_status") == QLatin1String("nicht_verfuegbar")) {
                preistext = t("Preis nicht verfügbar");
                preistip = t("Das Produkt wurde gefunden, aber es war online kein Preis abrufbar.");
            } else {
                preistext = QStringLiteral("\u2014");
            }

            const bool ueber_suchmaschine = text(hit, "quelle_merkmale").contains(QLatin1String("Suchmaschine"));

            // Fit: against the own article when the hit was scored against it, else the term.
            int fit = 0;
            QString bezug;
            // The score counts only if there is an own article to compare with. Without an
            // article, or for a hit that has no score, the fit to the search term takes its place;
            // bezug tells in the tooltip which of the two the number means.
            const auto punkte = artikel ? zahl(hit, "punkte") : std::nullopt;
            if (punkte) {
                fit = ganz_prozent(*punkte);
                bezug = bezug_artikel;
            } else {
                // With an article suchfit is empty throughout, so the matcher is asked here, and
                // only for hits without a score.
                fit = suchfit[i] ? *suchfit[i] : _passgenauigkeit(hit);
                bezug = bezug_begriff;
            }
            const produktintelligenz::Identitaetsanzeige anzeige =
                produktintelligenz::identitaetsanzeige(produktintelligenz::Felder(hit), referenz, uebersetzen);
            QString fittext = basis::prozent_anzeige(fit, 0) + QStringLiteral(" · ") + anzeige.badge;
            if (text(hit, "entscheidung") == QLatin1String("bestaetigt")) fittext += QStringLiteral("  \u2713");

            const QStringList begruendung = gruende(hit);
            // One tooltip line per fact. Empty parts are skipped so that joining them leaves no
            // blank lines.
            QStringList fitzeilen{basis::prozent_anzeige(fit, 0) + QStringLiteral(" \u2013 ") + bezug};
            if (!anzeige.kurz.isEmpty()) fitzeilen << anzeige.kurz;
            if (!anzeige.erklaerung.isEmpty()) fitzeilen << anzeige.erklaerung;
            const QString stufe = text(hit, "stufe");
            if (!stufe.isEmpty()) fitzeilen << t("Einstufung: ") + stufe;
            for (const QString& g : begruendung) fitzeilen << QStringLiteral("\u2022 ") + g;

            // Titles, reasons and addresses come from outside pages: plain-text cells, and
            // tooltips that show them literally.
            QString shop = text(hit, "shop");
            if (ueber_suchmaschine) shop += QStringLiteral("  \u2315");
            auto* shopzelle = zelle(shop);
            if (ueber_suchmaschine) {
                // Hits found through a search engine get a sign, the warning colour and a tooltip,
                // since they may lead to a category page instead of a product.
                shopzelle->setForeground(QBrush(farbe_warnung));
                shopzelle->setToolTip(suchmaschine_tip);
            }
            tabelle->setItem(r, 0, shopzelle);

            auto* preiszelle = zelle(preistext);
            preiszelle->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!preistip.isEmpty()) preiszelle->setToolTip(theme::fremdtext_tooltip(preistip));
            tabelle->setItem(r, 1, preiszelle);

            auto* fitzelle = zelle(fittext);
            fitzelle->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // 70 and more is good, 45 to 69 a warning, below 45 an error: 70 is still good, 69 and
            // 45 are warnings, 44 is an error.
            fitzelle->setForeground(QBrush(fit >= 70 ? farbe_gut : fit >= 45 ? farbe_warnung : farbe_fehler));
            fitzelle->setToolTip(theme::fremdtext_tooltip(fitzeilen.join(u'\n')));
            tabelle->setItem(r, 2, fitzelle);

            auto* titelzelle = zelle(anfang(text(hit, "titel"), TITEL_ZEICHEN));
            titelzelle->setToolTip(theme::fremdtext_tooltip(text(hit, "url")));
            tabelle->setItem(r, 3, titelzelle);

            tabelle->setItem(r, 4, zelle(begruendung.join(QStringLiteral(" · "))));
        }
        // Removing rows may move the selection onto a neighbour: set it afresh once all rows stand.
        tabelle->clearSelection();
        if (neue_zeile >= 0) tabelle->selectRow(neue_zeile);
        tabelle->setUpdatesEnabled(true);
    }
    // Remembers which hit stands in which row. The next fill needs this to find the selected hit
    // again, so it may be set only once the rows match.
    _gezeigte_treffer = alle_treffer;
    tabelle->resizeColumnsToContents();
    // Column 3 is "Bezeichnung". The number stands here and in _ergebnisbereich_bauen, and both
    // must follow if a column is put in before it.
    tabelle->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);

    // A hit that left the list takes the selection with it; the preview keeps its page.
    _aktionen_freigeben(neue_zeile >= 0 ? vorher : nullptr);
}

// Uses the row number as an index into alle_treffer, which holds while the list has the order of
// the last fill. Returns an empty pointer without a selection or for a row beyond the list. If
// several rows are marked, the first one reported counts.
marktlauf::Treffer MarktvergleichDialog::_gewaehlter_treffer() const {
    const QItemSelectionModel* modell = tabelle->selectionModel();
    if (!modell) return nullptr;
    const QModelIndexList zeilen = modell->selectedRows();
    if (zeilen.isEmpty()) return nullptr;
    const int zeile = zeilen.front().row();
    if (zeile < 0 || zeile >= static_cast<int>(alle_treffer.size())) return nullptr;
    return alle_treffer[static_cast<std::size_t>(zeile)];
}

// Takes an empty pointer to mean that nothing is selected and then disables all four buttons. An
// article can only be made from a hit with an address; taking it over as a further source also
// needs the own article whose number it shares.
void MarktvergleichDialog::_aktionen_freigeben(const marktlauf::Treffer& treffer) {
    const bool mit_adresse = treffer && !basis::trimmen(text(*treffer, "url")).isEmpty();
    btn_oeffnen->setEnabled(treffer != nullptr);
    btn_ablehnen->setEnabled(treffer != nullptr);
    btn_uebernehmen->setEnabled(mit_adresse && artikel.has_value());
    btn_neuer_artikel->setEnabled(mit_adresse);
}

void MarktvergleichDialog::_auswahl_geaendert() {
    const marktlauf::Treffer treffer = _gewaehlter_treffer();
    // Clicking loads the page only while the box is ticked. A hit without an address leaves the
    // preview as it is, without a message; an address that is not a web address is reported and
    // not loaded.
    if (treffer && opt_vorschau->isChecked()) {
        const QString adresse = basis::trimmen(text(*treffer, "url"));
        // Hit addresses come from outside pages: only web addresses reach the view.
        if (basis::ist_web_adresse(adresse))
            vorschau->setUrl(QUrl(adresse));
        else if (!adresse.isEmpty())
            _melden(t("Die Adresse dieses Treffers ist keine Webadresse (http/https) und wird nicht geöffnet."),
                    QStringLiteral("warnung"));
    }
    // Runs for every change, whether or not a page was loaded, so the buttons also follow a
    // selection that has become empty.
    _aktionen_freigeben(treffer);
}

}  // namespace marktvergleich
