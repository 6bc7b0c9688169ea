// Grouped article list: the row rules (availability, tier marks and lines, fold-arrow zone, the
// content of a source row), writing a source row into the table and the per-source field
// look-ups the rows need.
#include "artikelliste/gruppenansicht.h"

#include "artikelliste/betonung.h"
#include "basis/anzeige.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/preisbasis.h"
#include "db/wert.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"
#include "tabellen/kopieren.h"
#include "theme/tooltip.h"
#include "vokabular/feldwerte.h"
#include "vokabular/vokabular.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVariantList>

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>

using sprache::t;

namespace artikelliste {

using vokabular::GRUPPE_BESTER_NETTO;
using vokabular::GRUPPE_BESTER_PREIS;
using vokabular::GRUPPE_BEZEICHNUNG;
using vokabular::GRUPPE_HOECHSTER;
using vokabular::GRUPPE_QUELLEN;
using vokabular::GRUPPE_SHOP;
using vokabular::GRUPPE_SHOPNUMMER;
using vokabular::GRUPPE_SPANNE;
using vokabular::GRUPPE_VERFUEGBAR;
using vokabular::GRUPPE_VK;
using vokabular::GRUPPEN_SPALTEN;
using tabellen::KOPIERTEXT_ROLLE;
using vokabular::SPALTE_HAKEN;

namespace {

// A column of the source row, or NULL when the row has no such column (older rows, records
// built by hand).
db::Wert spalte(const db::Zeile& zeile, const char* name) {
    const QLatin1String n(name);
    return zeile.hat(n) ? zeile.wert(n) : db::Wert{};
}

// The first `anzahl` characters (code points, so no surrogate pair is split).
QString anfang(const QString& text, int anzahl) {
    // A character outside the basic plane, such as an emoji, takes two QChars but counts as one
    // here.
    const std::u32string punkte = basis::codepunkte(text);
    if (punkte.size() <= static_cast<size_t>(anzahl)) return text;
    return basis::aus_codepunkten(punkte.substr(0, static_cast<size_t>(anzahl)));
}

// Words of a page's availability text that mean the article cannot be had.
bool nicht_lieferbar(const QString& text) {
    // Searched as substrings in the lower-cased text, so entries must be lower case themselves.
    // "Nicht auf Lager" is found through "nicht".
    static const std::array<QString, 6> woerter = {
        QStringLiteral("out"),        QStringLiteral("nicht"),   QStringLiteral("ausverkauft"),
        QStringLiteral("vergriffen"), QStringLiteral("soldout"), QStringLiteral("sold out")};
    const QString klein = basis::klein(text);
    for (const QString& wort : woerter)
        if (klein.contains(wort)) return true;
    return false;
}

// Pack factor as the group figures use it: missing, empty, 0 or unreadable count as 1, so the
// fallback price here agrees with the group's own comparison prices.
double faktor_von(const db::Zeile& quelle) {
    const auto f = db::als_zahl(spalte(quelle, "faktor"));
    // NaN compares unequal to everything, 0.0 included, and needs its own test. Left in, it would
    // turn every product with the price into NaN.
    if (!f || *f == 0.0 || std::isnan(*f)) return 1.0;
    return *f;
}

}  // namespace

// The first rule that applies wins: an outdated price, then a known availability word, then the
// page's own text, and only then the count of priced sources. With three sources, 3 prices give
// "OK", 2 give "teilweise" and 0 give "keine Daten". The second value of the pair is the text
// colour.
std::pair<QString, QString> verfuegbarkeit(const db::Gruppe& gruppe, const theme::Palette& farben) {
    if (gruppe.preis_veraltet) return {t("\u25cf letzter Stand"), farbtext(farben, "warnung")};
    const QString gelesen = basis::trimmen(gruppe.verfuegbarkeit);
    if (const auto wort = vokabular::verfuegbarkeit_wort(gelesen))
        return {wort->first, farbtext(farben, wort->second ? "gut" : "fehler")};
    // The colour is judged on the full text, so a word such as "ausverkauft" still counts when it
    // lies behind the cut.
    if (!gelesen.isEmpty())
        return {anfang(gelesen, VERFUEGBARKEIT_LAENGE), farbtext(farben, nicht_lieferbar(gelesen) ? "fehler" : "gut")};
    // The test for 0 keeps a group without sources from showing "OK", since 0 priced of 0 sources
    // would be equal.
    if (gruppe.anzahl_quellen != 0 && gruppe.mit_preis == gruppe.anzahl_quellen)
        return {t("\u25cf OK"), farbtext(farben, "gut")};
    if (gruppe.mit_preis != 0) return {t("\u25cf teilweise"), farbtext(farben, "warnung")};
    return {t("\u25cf keine Daten"), farbtext(farben, "schrift_zart")};
}

// "10+" becomes "Staffel ab 10", while "10-49" is shown unchanged as "Staffel 10-49". A lone "+"
// has no quantity before it and takes the second form as well. An empty quantity gives no mark at
// all, so callers can append the result without a check.
QString staffelzusatz(const QString& menge) {
    if (menge.isEmpty()) return QString();
    if (menge.endsWith(u'+')) {
        const QString ab = basis::trimmen(QStringView(menge).chopped(1));
        if (!ab.isEmpty()) return MARKEN_PRAEFIX + t("Staffel ab {menge}", {{u"menge", ab}});
    }
    return MARKEN_PRAEFIX + t("Staffel {menge}", {{u"menge", menge}});
}

// One line per tier in the given order, quantity before price, with no line break at the end. No
// tiers give an empty text.
QString staffel_zeilen(const db::Stufen& staffeln) {
    QStringList zeilen;
    for (const db::Stufe& stufe : staffeln) zeilen << stufe.menge + QStringLiteral(": ") + preise::betrag_anzeige(stufe.preis);
    return zeilen.join(u'\n');
}

// The zone starts at the cell's left edge and grows with the zoom in percent: at 150 it reaches
// one and a half times PFEIL_ZONE, both edges included. A zoom of 0 or less counts as 100.
bool pfeil_getroffen(const QRect& zelle, int x, int zoom) {
    if (zoom <= 0) zoom = 100;
    // Widened before subtracting, so neither the difference nor the later multiplication by 100
    // can overflow an int.
    const long long abstand = static_cast<long long>(x) - zelle.left();
    // In whole numbers, so the right edge of the zone is exact at every zoom.
    return abstand >= 0 && abstand * 100 <= static_cast<long long>(PFEIL_ZONE) * zoom;
}

// Builds texts only and touches no table; quellenzeile_schreiben puts the result into cells.
// Values the group already computed for the source take precedence over those derived here from
// the stored row.
Quellenzeile quellenzeile_bauen(const db::Zeile& quelle, const db::Gruppe& gruppe, const QString& haendler_name,
                                const QString& shopnummer, const QString& heim_waehrung) {
    Quellenzeile z;
    // A row without a readable id gets 0, which is also the key used for the group's values below.
    z.id = db::als_ganz(spalte(quelle, "id")).value_or(0);
    z.url = db::als_text(spalte(quelle, "url"));

    const double faktor = faktor_von(quelle);
    const std::optional<double> preis = db::als_zahl(spalte(quelle, "letzter_preis"));
    QString basis = db::als_text(spalte(quelle, "quell_preisbasis"));
    // A missing and an empty price basis are treated alike. The address is handed along wherever
    // the basis is resolved.
    if (basis.isEmpty()) basis = QStringLiteral("auto");

    // Comparison values the group computed for this source; only priced sources have them.
    std::optional<double> brutto, netto, normal_brutto, vorteil;
    bool staffel = false, aktion = false;
    QString staffelmenge;
    db::Stufen staffeln;
    if (const auto it = gruppe.quell_werte.find(z.id); it != gruppe.quell_werte.end()) {
        const db::QuellWerte& w = it->second;
        brutto = w.brutto;
        netto = w.netto;
        staffel = w.staffel;
        aktion = w.aktion;
        staffelmenge = w.staffelmenge;
        staffeln = w.staffeln;
        normal_brutto = w.normal_brutto;
        vorteil = w.staffel_vorteil_prozent;
    }
    // Fallback for a source without a group value: the read price times the pack factor, then
    // converted to gross. A price of 5.00 with factor 10 enters the conversion as 50.00. A missing
    // price is passed on as no value, not as 0.
    if (!brutto) {
        const std::optional<double> roh = preis ? std::optional<double>(*preis * faktor) : std::nullopt;
        brutto = db::preis_als_brutto(roh, basis, db::Wert(gruppe.mwst_satz), z.url);
    }
    // Both sides are computed floating-point numbers, so they are compared within a tolerance.
    // Several sources at the same price are all marked as best.
    z.bester_preis = brutto && gruppe.bester_preis && std::abs(*brutto - *gruppe.bester_preis) < BESTPREIS_TOLERANZ;

    const QString bezeichnung = db::als_text(spalte(quelle, "bezeichnung"));
    // The retailer name goes first, then the source's own description, then a fixed text, so the
    // row is never nameless.
    z.name = !haendler_name.isEmpty() ? haendler_name
             : !bezeichnung.isEmpty() ? bezeichnung
                                      : t("Quelle ohne Bezeichnung");

    const db::Wert status = spalte(quelle, "letzter_status");
    // The type is tested first because std::get throws when the value holds something other than
    // text, NULL for example.
    z.gelesen_ok = db::ist_text(status) && std::get<QString>(status) == u"ok";

    // A promotion hides the tier mark.
    QString marke;
    if (aktion) {
        marke = MARKEN_PRAEFIX + t("Aktion");
    } else if (staffel) {
        marke = MARKEN_PRAEFIX + t("Staffel");
        if (!staffelmenge.isEmpty()) marke += u' ' + t("ab") + u' ' + staffelmenge;
    }

    // Sized to all columns so that column numbers work as indexes. Columns not assigned below stay
    // empty in a source row.
    z.texte = QStringList(GRUPPEN_SPALTEN().size(), QString());
    // The tree prefix goes only into the displayed text; z.name stays bare and serves as the copy
    // text.
    z.texte[GRUPPE_BEZEICHNUNG()] = BAUM_PRAEFIX + z.name;
    z.texte[GRUPPE_SHOPNUMMER()] = shopnummer;
    z.texte[GRUPPE_SHOP()] = db::domain_von(z.url);
    z.texte[GRUPPE_BESTER_PREIS()] = brutto ? preise::betrag_anzeige(brutto) + marke : STRICH;
    z.texte[GRUPPE_BESTER_NETTO()] = preise::betrag_anzeige(netto);
    // Depends on the status of the last reading alone; the availability text of the page plays no
    // part here.
    z.texte[GRUPPE_VERFUEGBAR()] = z.gelesen_ok ? t("\u25cf OK") : t("\u25cf keine Daten");

    // Without a read price the tooltip stays empty, and quellenzeile_schreiben then shows the
    // address on the price cell.
    if (preis) {
        QString waehrung = db::als_text(spalte(quelle, "letzte_waehrung"));
        // Only the price as read can carry a foreign currency. The comparison values further down
        // are labelled with the home currency.
        if (waehrung.isEmpty()) waehrung = heim_waehrung;
        const QString trenner = QStringLiteral(": ");
        QStringList zeilen;
        zeilen << vokabular::gelesen_zeile(*preis, waehrung, db::effektive_preisbasis(basis, z.url));
        zeilen << t("Gebindefaktor") + trenner + preise::betrag_anzeige(faktor);
        zeilen << t("Vergleich brutto") + trenner + preise::betrag_anzeige(brutto) + u' ' + heim_waehrung;
        if (!staffeln.empty()) {
            // The empty entry becomes a blank line in front of the section once the lines are
            // joined.
            zeilen << QString() << t("Preisstaffeln:");
            zeilen << staffel_zeilen(staffeln);
        }
        // Needs both the regular price and a tier price in use, because brutto is shown here as
        // the tier price next to the regular one.
        if (normal_brutto && staffel) {
            zeilen << QString() << t("Staffelvergleich derselben Quelle:");
            zeilen << t("Regulärer Preis brutto") + trenner + preise::betrag_anzeige(normal_brutto) + u' ' + heim_waehrung;
            zeilen << t("Staffelpreis brutto") + trenner + preise::betrag_anzeige(brutto) + u' ' + heim_waehrung;
            zeilen << t("Staffelmenge") + trenner + (staffelmenge.isEmpty() ? STRICH : staffelmenge);
            zeilen << t("Ersparnis") + trenner + vokabular::prozent_de(vorteil);
        }
        z.preis_tooltip = zeilen.join(u'\n');
    }
    return z;
}


// The table takes ownership of the new item and deletes the one it replaces. The flags leave out
// editing, so the cell can be ticked but not typed into, and the box appears only because a check
// state is set.
void haken_setzen(QTableWidget& tabelle, int zeile) {
    auto* haken = new QTableWidgetItem(QString());
    haken->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    haken->setCheckState(Qt::Unchecked);
    haken->setTextAlignment(Qt::AlignCenter);
    tabelle.setItem(zeile, SPALTE_HAKEN, haken);
}

// The row must already exist in the table, because the check cell is fetched again below and used
// without a null test.
void quellenzeile_schreiben(QTableWidget& tabelle, int zeile, const Quellenzeile& inhalt, const theme::Palette& farben) {
    const QColor leise(farbtext(farben, "schrift_leise"));
    const int rechts[] = {GRUPPE_BESTER_PREIS(), GRUPPE_VK(), GRUPPE_SPANNE(), GRUPPE_HOECHSTER(), GRUPPE_QUELLEN()};
    for (int spalte = 0; spalte < inhalt.texte.size(); ++spalte) {
        auto* zelle = new QTableWidgetItem(inhalt.texte[spalte]);
        // Keeps the tree prefix out of copied text.
        if (spalte == GRUPPE_BEZEICHNUNG()) zelle->setData(KOPIERTEXT_ROLLE, inhalt.name);
        if (std::find(std::begin(rechts), std::end(rechts), spalte) != std::end(rechts))
            zelle->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The general colour comes first; the availability column overrides it further down, so
        // the order matters.
        zelle->setForeground(leise);
        if (spalte == GRUPPE_BESTER_PREIS() && inhalt.bester_preis) {
            // Starts from the table's font, so that the cell differs from its neighbours in weight
            // only.
            QFont fett = tabelle.font();
            fett.setBold(true);
            zelle->setFont(fett);
        }
        if (spalte == GRUPPE_VERFUEGBAR())
            zelle->setForeground(QColor(farbtext(farben, inhalt.gelesen_ok ? "gut" : "schrift_zart")));
        // Address, currency and tier quantities come from outside.
        const bool preiszelle = spalte == GRUPPE_BESTER_PREIS() && !inhalt.preis_tooltip.isEmpty();
        // The price cell explains how its value came about; every other cell shows the source's
        // address.
        zelle->setToolTip(theme::fremdtext_tooltip(preiszelle ? inhalt.preis_tooltip : inhalt.url));
        tabelle.setItem(zeile, spalte, zelle);
    }
    // Has to follow the loop, which would otherwise overwrite the check cell with a plain text
    // cell if its column lies within the texts.
    haken_setzen(tabelle, zeile);
    QTableWidgetItem* haken = tabelle.item(zeile, SPALTE_HAKEN);
    // The item already belongs to the table here, so both writes emit itemChanged unless the
    // table's signals are blocked.
    haken->setData(Qt::UserRole, inhalt.id);
    // The same id again as a list of one, beside the single value in UserRole.
    haken->setData(Qt::UserRole + 1, QVariantList{inhalt.id});
}

QString feldwert(db::Datenbank& datenbank, const db::Zeile& quelle, const QString& feldname) {
    const auto id = db::als_ganz(quelle.hat(u"id") ? quelle.wert(u"id") : db::Wert{});
    // Without an id no fields can be looked up, so the database is not asked.
    if (!id) return QString();
    return feldwert(datenbank.felder(*id), feldname);
}

// An unknown field name and a field without a value both give an empty text, so callers cannot
// tell the two apart.
QString feldwert(const std::vector<db::Zeile>& felder, const QString& feldname) {
    // The first field of the name counts, even when it was never read.
    for (const db::Zeile& feld : felder)
        if (db::als_text(spalte(feld, "name")) == feldname) return basis::trimmen(db::als_text(spalte(feld, "letzter_wert")));
    return QString();
}

namespace {

// Tests the formatted text rather than the optional, so whatever betrag_anzeige renders as empty
// becomes a dash.
QString betrag_oder_strich(std::optional<double> betrag) {
    const QString text = preise::betrag_anzeige(betrag);
    return text.isEmpty() ? STRICH : text;
}


// One line of the cheapest-retailer tooltip: retailer, the price as read and, for a read
// price, the pack factor and the gross comparison value.
QString quellen_preiszeile(const db::Zeile& quelle, double mwst_satz) {
    const QString url = db::als_text(spalte(quelle, "url"));
    const std::optional<double> preis = db::als_zahl(spalte(quelle, "letzter_preis"));
    QString zeile = db::domain_von(url) + QStringLiteral(": ") + betrag_oder_strich(preis);
    // With no price read, the line ends after the retailer and the dash.
    if (!preis) return zeile;
    // An unreadable stored factor gives no comparison value rather than a wrong one.
    const db::Wert roh = spalte(quelle, "faktor");
    std::optional<double> faktor = db::als_zahl(roh);
    if (!faktor) {
        // A NULL or blank factor goes on as 1, while text such as "abc" ends the line at the read
        // price.
        if (!db::ist_null(roh) && !basis::trimmen(db::als_text(roh)).isEmpty()) return zeile;
        faktor = 1.0;
    }
    if (*faktor == 0.0) faktor = 1.0;
    const double umgerechnet = *preis * *faktor;
    // The conversion is shown only where it changes something: factor 1 adds nothing, factor 10 on
    // a price of 5.00 adds the factor and the result 50.00.
    if (std::abs(*faktor - 1.0) > 0.0001)
        zeile += QStringLiteral("  \u00d7") + preise::betrag_anzeige(faktor) + QStringLiteral("  = ") +
                 preise::betrag_anzeige(umgerechnet);
    QString basis = db::als_text(spalte(quelle, "quell_preisbasis"));
    if (db::ist_null(spalte(quelle, "quell_preisbasis"))) basis = QStringLiteral("auto");
    // The basis is resolved once and then used for both the conversion and the label, so the two
    // always agree.
    const QString wirksam = db::effektive_preisbasis(basis, url);
    const std::optional<double> brutto = db::preis_als_brutto(umgerechnet, wirksam, db::Wert(mwst_satz), url);
    zeile += QStringLiteral("  (") + vokabular::preisbasis_gezeigt(wirksam) + QStringLiteral("; ") + t("Vergleich brutto") +
             QStringLiteral(": ") +
             preise::betrag_anzeige(brutto) + u')';
    return zeile;
}

}  // namespace

// The texts are translated when the object is built and then reused for each row, so a change of
// language needs a new object. notiz is not a text but the column index of the note, looked up by
// its translated title.
Gruppentexte::Gruppentexte()
    : netto(t("netto")),
      brutto(t("brutto")),
      von(t(" von ")),
      aktion(MARKEN_PRAEFIX + t("Aktion")),
      staffel(MARKEN_PRAEFIX + t("Staffel")),
      quellen_tipp(t("Klicken, um die einzelnen Quellen auf- oder zuzuklappen.")),
      verfuegbar_tipp(t("Zustand der letzten Abfrage über alle Quellen dieses Artikels.")),
      notiz(vokabular::_g(t("Notiz"))) {}

// Fills three parallel results indexed by column: displayed texts, copy texts and tooltips. The
// availability pair comes ready-made from the caller, text first and colour second. Tooltips that
// need the sources' figures are left to gruppen_tooltip.
Gruppenzeile gruppenzeile_bauen(const db::Gruppe& g, const QString& haendler_bezeichnung, bool offen,
                                const std::pair<QString, QString>& verfuegbar, const Gruppentexte& wort) {
    using namespace tabellen;
    using namespace vokabular;
    const int n = static_cast<int>(GRUPPEN_SPALTEN().size());
    Gruppenzeile z;
    z.texte = QStringList(n, QString());
    z.tooltips = QStringList(n, QString());
    // With exactly one source its retailer description and shop number can stand for the whole
    // group; with several they would be ambiguous.
    const bool eine_quelle = g.quellen.size() == 1;

    QString name = oder_strich(g.bezeichnung);
    if (eine_quelle && !haendler_bezeichnung.isEmpty() && haendler_bezeichnung != g.bezeichnung)
        name += QStringLiteral("   \u00b7   ") + haendler_bezeichnung;
    z.texte[GRUPPE_BEZEICHNUNG()] = name;
    z.texte[GRUPPE_NUMMER()] = g.eigene_nummer;
    z.texte[GRUPPE_BEREICH()] = oder_strich(g.bereich);
    // The own price is shown as entered, with its basis beside it. Everything other than "netto"
    // is labelled as gross.
    z.texte[GRUPPE_VK()] = g.eigener_preis
                               ? preise::betrag_anzeige(g.eigener_preis) + u' ' +
                                     (g.vk_preisbasis == u"netto" ? wort.netto : wort.brutto)
                               : STRICH;

    QString zusatz;
    // A promotion takes precedence over a tier, as in the source rows. A tier without a quantity
    // gets the plain mark.
    if (g.bester_aktion) {
        zusatz = wort.aktion;
    } else if (g.bester_staffel) {
        const QString menge = basis::trimmen(g.beste_staffelmenge);
        zusatz = menge.isEmpty() ? wort.staffel : staffelzusatz(menge);
    }
    z.texte[GRUPPE_BESTER_PREIS()] = betrag_oder_strich(g.bester_preis) + zusatz;
    z.texte[GRUPPE_SPANNE()] = betrag_oder_strich(g.spanne);
    z.texte[GRUPPE_SHOP()] = oder_strich(g.bester_shop);
    z.texte[GRUPPE_QUELLEN()] = basis::ganz_anzeige(g.mit_preis) + wort.von + basis::ganz_anzeige(g.anzahl_quellen);
    z.texte[GRUPPE_VERFUEGBAR()] = verfuegbar.first;
    z.verfuegbar_farbe = verfuegbar.second;
    z.texte[GRUPPE_INHALT()] = oder_strich(g.gebinde);
    z.texte[GRUPPE_SHOPNUMMER()] = eine_quelle ? oder_strich(g.shopnummer) : STRICH;
    // An empty quantity adds nothing, so an ordinary highest price stands alone.
    z.texte[GRUPPE_HOECHSTER()] =
        betrag_oder_strich(g.hoechster_preis) + staffelzusatz(basis::trimmen(g.hoechste_staffelmenge));
    // The own price is ranked together with the priced sources, hence the + 1: position 2 among 4
    // priced sources reads "2 von 5". A missing position or 0 gives a dash.
    z.texte[GRUPPE_POSITION()] = g.position && *g.position != 0
                                     ? basis::ganz_anzeige(*g.position) + wort.von + basis::ganz_anzeige(g.mit_preis + 1)
                                     : STRICH;
    z.texte[wort.notiz] = g.notiz;
    z.texte[GRUPPE_BESTER_NETTO()] = betrag_oder_strich(g.bester_netto);
    z.texte[GRUPPE_HOECHSTER_NETTO()] = betrag_oder_strich(g.hoechster_netto);

    // Copied before the fold arrow is put in front of the name, so that copied text does not
    // contain the arrow. Texts set after this line are missing from the copies.
    z.kopien = z.texte;
    if (!g.quellen.empty())
        z.texte[GRUPPE_BEZEICHNUNG()] = (offen ? QStringLiteral("\u25be") : QStringLiteral("\u25b8")) +
                                        QStringLiteral("  ") + name;
    // Set only when the own price ranks first.
    z.vk_gut = g.position && *g.position == 1;
    z.quellen_links = !g.quellen.empty();
    if (!g.quellen.empty()) z.tooltips[GRUPPE_QUELLEN()] = wort.quellen_tipp;
    z.tooltips[GRUPPE_VERFUEGBAR()] = wort.verfuegbar_tipp;
    return z;
}

// Builds the text for one cell on request; columns without a case here give an empty text. The
// fixed tooltips of the sources and availability columns are set in gruppenzeile_bauen instead.
QString gruppen_tooltip(const db::Gruppe& g, int spalte, const QString& heim_waehrung) {
    using namespace tabellen;
    using namespace vokabular;
    const QString trenner = QStringLiteral(": ");
    if (spalte == GRUPPE_VK()) {
        if (!g.eigener_preis) return QString();
        return (g.vk_preisbasis == u"netto" ? t("Netto") : t("Brutto")) + trenner + preise::betrag_anzeige(g.eigener_preis) +
               u' ' + heim_waehrung + u'\n' + t("Vergleichswert brutto") + trenner +
               preise::betrag_anzeige(g.eigener_preis_brutto) + u' ' + heim_waehrung + u'\n' + t("MwSt.") + trenner +
               preise::betrag_anzeige(g.mwst_satz) + QStringLiteral(" %");
    }
    if (spalte == GRUPPE_SHOP()) {
        QStringList zeilen;
        for (const db::Zeile& quelle : g.quellen) zeilen << quellen_preiszeile(quelle, g.mwst_satz);
        // Retailers come from addresses.
        return theme::fremdtext_tooltip(zeilen.join(u'\n'));
    }
    if (spalte == GRUPPE_BESTER_PREIS()) {
        QString text = t("Brutto-Vergleichswert der günstigsten Marktquelle.");
        QStringList hinweise;
        if (g.umgerechnet) hinweise << t("Gebindegröße umgerechnet");
        if (g.steuer_umgerechnet) hinweise << t("Nettopreis mit MwSt. auf Brutto umgerechnet");
        // Both notes share one line, separated by a dot, and the line is left out when neither
        // conversion took place.
        if (!hinweise.isEmpty()) text += u'\n' + hinweise.join(QStringLiteral(" \u00b7 "));
        // The comparison makes sense only while the best price is itself a tier price, since
        // bester_preis is printed as that tier price next to the regular one.
        if (g.staffel_quelle_normalpreis && g.bester_staffel) {
            text += QStringLiteral("\n\n") + t("Staffelvergleich derselben Quelle:");
            text += u'\n' + t("Händler") + trenner + oder_strich(g.staffel_quelle_domain);
            text += u'\n' + t("Regulärer Preis brutto") + trenner + preise::betrag_anzeige(g.staffel_quelle_normalpreis) +
                    u' ' + heim_waehrung;
            text += u'\n' + t("Staffelpreis brutto") + trenner + preise::betrag_anzeige(g.bester_preis) + u' ' + heim_waehrung;
            text += u'\n' + t("Staffelmenge") + trenner + oder_strich(g.beste_staffelmenge);
            text += u'\n' + t("Ersparnis") + trenner + vokabular::prozent_de(g.staffel_vorteil_prozent);
        }
        // Independent of the comparison above: the tiers are listed even when no regular price is
        // known.
        if (!g.beste_staffeln.empty())
            text += QStringLiteral("\n\n") + t("Preisstaffeln:") + u'\n' + staffel_zeilen(g.beste_staffeln);
        // Retailer and tier quantities come from pages.
        return theme::fremdtext_tooltip(text);
    }
    if (spalte == GRUPPE_HOECHSTER()) {
        QString text = t("Brutto-Vergleichswert des höchsten Marktpreises. Vorhandene Preisstaffeln derselben Quelle "
                         "werden vollständig in die obere Preisgrenze einbezogen.");
        if (!g.hoechste_staffelmenge.isEmpty()) text += u'\n' + t("Preisstaffel") + trenner + g.hoechste_staffelmenge;
        return theme::fremdtext_tooltip(text);
    }
    return QString();
}

// Prepares one template item per group column, with the column number as index. The templates hold
// only what is the same for every row; columns not mentioned keep the default look.
Gruppenlook::Gruppenlook(const QFont& tabellenschrift, const theme::Palette& farben, const Gruppentexte& texte)
    : vorlagen(static_cast<std::size_t>(vokabular::GRUPPEN_SPALTEN().size())),
      gut(QColor(farbtext(farben, "gut"))) {
    using namespace tabellen;
    using namespace vokabular;
    // A copy of the table font, shared by the own price and the best price.
    QFont fett_ziffern = tabellenschrift;
    fett_ziffern.setBold(true);
    _ziffern_gleich_breit(fett_ziffern);
    QFont nummern = tabellenschrift;
    // Only the family changes; size and weight still follow the table font.
    nummern.setFamily(QStringLiteral("Consolas"));
    const QBrush leise(QColor(farbtext(farben, "schrift_leise")));
    const QBrush zart(QColor(farbtext(farben, "schrift_zart")));
    const Qt::Alignment rechts = Qt::AlignRight | Qt::AlignVCenter;
    // The explicit reference return type is essential: without it the lambda would return a copy
    // of the item, and all the settings below would be lost.
    const auto vorlage = [this](int spalte) -> QTableWidgetItem& { return vorlagen[static_cast<std::size_t>(spalte)]; };
    vorlage(GRUPPE_VK()).setTextAlignment(rechts);
    vorlage(GRUPPE_VK()).setFont(fett_ziffern);
    vorlage(GRUPPE_BESTER_PREIS()).setTextAlignment(rechts);
    vorlage(GRUPPE_BESTER_PREIS()).setFont(fett_ziffern);
    vorlage(GRUPPE_SPANNE()).setTextAlignment(rechts);
    vorlage(GRUPPE_HOECHSTER()).setTextAlignment(rechts);
    vorlage(GRUPPE_HOECHSTER()).setForeground(zart);
    vorlage(GRUPPE_NUMMER()).setFont(nummern);
    vorlage(GRUPPE_NUMMER()).setForeground(leise);
    vorlage(GRUPPE_SHOPNUMMER()).setFont(nummern);
    vorlage(GRUPPE_SHOPNUMMER()).setForeground(zart);
    vorlage(GRUPPE_QUELLEN()).setForeground(leise);
    // The same text that gruppenzeile_bauen puts into the tooltips of this column; it does not
    // vary from row to row.
    vorlage(GRUPPE_VERFUEGBAR()).setToolTip(texte.verfuegbar_tipp);
    vorlage(GRUPPE_BEREICH()).setForeground(leise);
    vorlage(GRUPPE_INHALT()).setForeground(leise);
    vorlage(GRUPPE_POSITION()).setForeground(zart);
}

}  // namespace artikelliste
