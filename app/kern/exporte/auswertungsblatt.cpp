// The evaluation sheet at the end of every full-data workbook: an overview of counts and the
// average best price, a table per area, the retailers that most often hold the lowest
// price, and the price changes still marked. Every cell holds a literal number or text.
#include "exporte/schreiber.h"

#include "basis/anzeige.h"
#include "basis/programm.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"

#include <algorithm>
#include <map>
#include <optional>

namespace exporte {

using basis::Zellformat;
using db::Wert;
using sprache::t;

namespace {

const QString EURO = QStringLiteral("#,##0.00");
// Sections for positive, negative and zero values. The quoted percent sign is plain text, so the
// cell holds 12.5 for "+12.5 %", not 0.125.
const QString PROZENT = QStringLiteral("+0.0\" %\";-0.0\" %\";\"—\"");

double r2(double x) { return basis::runden(x, 2); }

// Keys in order of first use, as the tallies need them.
template <typename T>
class Tally {
public:
    // Finds the entry of a key or appends a zeroed one. The reference points into a vector, so it
    // holds only until the next call with a new key, which may move the entries.
    T& operator[](const QString& schluessel) {
        const auto it = stelle_.find(schluessel);
        if (it != stelle_.end()) return eintraege_[it->second].second;
        stelle_.emplace(schluessel, eintraege_.size());
        eintraege_.emplace_back(schluessel, T{});
        return eintraege_.back().second;
    }
    // Stable by `n` descending: equal counts keep the order of first use.
    std::vector<std::pair<QString, T>> nach_anzahl() const {
        // Sorts a copy, since the positions in `stelle_` refer to the order of first use.
        auto liste = eintraege_;
        std::stable_sort(liste.begin(), liste.end(), [](const auto& a, const auto& b) { return a.second.n > b.second.n; });
        return liste;
    }

private:
    std::map<QString, std::size_t> stelle_;
    std::vector<std::pair<QString, T>> eintraege_;
};

// Tally of one area. `n` counts every group and `np` only those with a best price, so the average
// divides by `np`: prices 10 and 20 plus one group without a price give n = 3, np = 2 and an
// average of 15. `min` and `max` stay empty until the first price.
struct Bereich {
    qint64 n = 0;
    double summe = 0.0;
    qint64 np = 0;
    std::optional<double> min, max;
    qint64 aktion = 0, staffel = 0;
};
// Filled only from groups that have a best price, so `n` is at least 1 in every entry and can be
// divided by.
struct Haendler {
    qint64 n = 0;
    double summe = 0.0;
};

// Writes the sheet from top to bottom through one cursor, `zeile`, the zero-based row that is
// written next. The title, section, header and value methods move it on themselves; `gedaempft`
// leaves it where it is. The worksheet is held by reference and must outlive this object.
class Auswertungsblatt {
public:
    Auswertungsblatt(basis::Arbeitsblatt& blatt, const Zellformat& kopf) : blatt_(blatt), kopf_(kopf) {
        titel_.fett = true;
        titel_.groesse = 14;
        titel_.schriftfarbe = QStringLiteral("1F2933");
        abschnitt_.fett = true;
        abschnitt_.groesse = 12;
        abschnitt_.schriftfarbe = QStringLiteral("FFFFFF");
        abschnitt_.fuellung = QStringLiteral("3B6EA5");
        abschnitt_.senkrecht_mitte = true;
        gedaempft_.schriftfarbe = QStringLiteral("6B7280");
        gedaempft_.kursiv = true;
    }

    void schreib_titel(const QString& text) {
        blatt_.text(zeile, 0, text, titel_);
        // Two rows on, which leaves one blank row under the title.
        zeile += 2;
    }
    void schreib_abschnitt(const QString& text) {
        blatt_.text(zeile, 0, text, abschnitt_);
        blatt_.zeilenhoehe(zeile, 20);
        ++zeile;
    }
    void schreib_kopf(const QStringList& spalten) {
        for (int i = 0; i < spalten.size(); ++i) {
            Zellformat f = kopf_;
            f.senkrecht_mitte = true;
            // Same alignment as in `schreib_zeile`, so headings stand over their values.
            f.waagrecht = i == 0 ? Zellformat::Waagrecht::links : Zellformat::Waagrecht::rechts;
            blatt_.text(zeile, i, spalten[i], f);
        }
        ++zeile;
    }
    // The keys of `formate` are column numbers counted from 1, while the cells are counted from 0:
    // {2, EURO} formats the second value of the row.
    void schreib_zeile(const std::vector<Wert>& werte, const std::map<int, QString>& formate = {}) {
        for (std::size_t i = 0; i < werte.size(); ++i) {
            Zellformat f;
            f.waagrecht = i == 0 ? Zellformat::Waagrecht::links : Zellformat::Waagrecht::rechts;
            const auto it = formate.find(int(i) + 1);
            if (it != formate.end() && !it->second.isEmpty()) f.zahlformat = it->second;
            const Wert& w = werte[i];
            if (db::ist_zahl(w))
                blatt_.zahl(zeile, int(i), std::get<double>(w), f);
            else if (db::ist_ganz(w))
                blatt_.zahl(zeile, int(i), double(std::get<qint64>(w)), f);
            else if (const QString text = db::als_text(w); !text.isEmpty())
                blatt_.text(zeile, int(i), text, f);
            else
                blatt_.leer(zeile, int(i), f);
        }
        ++zeile;
    }
    void leerzeile() { ++zeile; }
    void gedaempft(const QString& text) { blatt_.text(zeile, 0, text, gedaempft_); }

    int zeile = 0;

private:
    basis::Arbeitsblatt& blatt_;
    Zellformat kopf_, titel_, abschnitt_, gedaempft_;
};

const Wert LEER{QStringLiteral("")};

}  // namespace

// The sections share one cursor, so their order in the code is their order on the sheet. Overview,
// areas and retailers are counted from the groups, the price changes from the single article rows,
// so the counts of the last section need not match those above.
void excel_auswertung(basis::Arbeitsmappe& mappe, const Grundlage& grundlage, const Zellformat& kopf) {
    const std::vector<db::Gruppe>& gruppen = grundlage.gruppen;
    basis::Arbeitsblatt& blatt = mappe.blatt(t("Auswertung"));
    Auswertungsblatt a(blatt, kopf);
    a.schreib_titel(t("Auswertung") + QStringLiteral(" – ") + basis::PROGRAMM);

    // Pointers into `grundlage.gruppen`, which stays unchanged during the call; the retailer table
    // reads them again.
    std::vector<const db::Gruppe*> mit_preis;
    qint64 n_aktion = 0, n_staffel = 0, n_erster = 0, n_mit_vk = 0;
    double summe = 0.0;
    for (const db::Gruppe& g : gruppen) {
        if (g.bester_preis) {
            mit_preis.push_back(&g);
            summe += *g.bester_preis;
        }
        n_aktion += g.bester_aktion;
        n_staffel += g.bester_staffel;
        // A group without a position counts as not being first.
        n_erster += g.position && *g.position == 1;
        n_mit_vk += g.eigener_preis.has_value();
    }
    // Without any price the average is set to 0 instead of dividing by zero.
    const double schnitt = mit_preis.empty() ? 0.0 : summe / double(mit_preis.size());

    a.schreib_abschnitt(t("Überblick"));
    a.schreib_zeile({Wert(t("Artikel gesamt")), Wert(qint64(gruppen.size()))});
    a.schreib_zeile({Wert(t("davon mit Marktpreis")), Wert(qint64(mit_preis.size()))});
    a.schreib_zeile({Wert(t("in Aktion")), Wert(n_aktion)});
    a.schreib_zeile({Wert(t("mit Staffelpreis")), Wert(n_staffel)});
    // The row is left out when no group has an own price. Its value is text, such as "3 / 12",
    // because it holds two numbers in one cell.
    if (n_mit_vk > 0)
        a.schreib_zeile({Wert(t("wir sind günstigster (Pos. 1)")),
                         Wert(basis::ganz_anzeige(n_erster) + QStringLiteral(" / ") + basis::ganz_anzeige(n_mit_vk))});
    a.schreib_zeile({Wert(t("Ø bester Preis brutto")), Wert(r2(schnitt))}, {{2, EURO}});
    a.leerzeile();

    Tally<Bereich> bereiche;
    for (const db::Gruppe& g : gruppen) {
        // Groups without an area are gathered under a dash. The reference is used only within this
        // pass, before the next lookup can move the entries.
        Bereich& b = bereiche[g.bereich.isEmpty() ? QStringLiteral("—") : g.bereich];
        ++b.n;
        if (g.bester_preis) {
            const double p = *g.bester_preis;
            b.summe += p;
            ++b.np;
            b.min = b.min ? std::min(*b.min, p) : p;
            b.max = b.max ? std::max(*b.max, p) : p;
        }
        b.aktion += g.bester_aktion;
        b.staffel += g.bester_staffel;
    }
    a.schreib_abschnitt(t("Nach Bereich"));
    a.schreib_kopf({t("Bereich"), t("Artikel"), t("Ø Preis brutto"), t("Günstigster"), t("Teuerster"), t("In Aktion"),
                    t("Mit Staffel")});
    // Ordered by the number of groups, including those without a price.
    for (const auto& [schluessel, b] : bereiche.nach_anzahl())
        a.schreib_zeile({Wert(schluessel), Wert(b.n), b.np ? Wert(r2(b.summe / double(b.np))) : LEER,
                         b.min ? Wert(r2(*b.min)) : LEER, b.max ? Wert(r2(*b.max)) : LEER, Wert(b.aktion),
                         Wert(b.staffel)},
                        {{3, EURO}, {4, EURO}, {5, EURO}});
    a.leerzeile();

    Tally<Haendler> haendler;
    for (const db::Gruppe* g : mit_preis) {
        Haendler& h = haendler[g->bester_shop.isEmpty() ? QStringLiteral("—") : g->bester_shop];
        ++h.n;
        h.summe += *g->bester_preis;
    }
    a.schreib_abschnitt(t("Günstigster Händler"));
    a.schreib_kopf({t("Händler"), t("Wie oft günstigster"), t("Ø bester Preis brutto")});
    for (const auto& [schluessel, h] : haendler.nach_anzahl())
        a.schreib_zeile({Wert(schluessel), Wert(h.n), Wert(r2(h.summe / double(h.n)))}, {{3, EURO}});
    a.leerzeile();

    qint64 n_proz = 0, erh = 0, sen = 0;
    double summe_proz = 0.0;
    std::optional<double> groesste_erh, groesste_sen;
    for (const db::Zeile& e : grundlage.artikel) {
        // A missing or non-numeric mark counts as 0, so the article is skipped.
        if (db::als_zahl(wert_oder(e, u"geaendert")).value_or(0.0) == 0.0) continue;
        const std::optional<double> vorher = db::als_zahl(wert_oder(e, u"vorheriger_preis"));
        const std::optional<double> jetzt = db::als_zahl(wert_oder(e, u"letzter_preis"));
        // A previous price of 0 has no percentage change. Such articles are left out of `n_proz`
        // too, so the count and the average cover the same articles.
        if (!vorher || !jetzt || *vorher == 0.0) continue;
        // Relative to the previous price: 8.00 to 10.00 gives +25, 10.00 to 8.00 gives -20.
        const double proz = (*jetzt - *vorher) / *vorher * 100.0;
        // Added with its sign, so rises and falls offset each other: +25 and -20 average +2.5.
        summe_proz += proz;
        ++n_proz;
        // A marked article whose two prices are equal counts in `n_proz` but in neither direction,
        // so `erh` and `sen` may add up to less.
        if (*jetzt > *vorher) {
            ++erh;
            if (!groesste_erh || *groesste_erh < proz) groesste_erh = proz;
        } else if (*jetzt < *vorher) {
            ++sen;
            // Falls are negative, so the largest one is the smallest value: -20 replaces -5.
            if (!groesste_sen || *groesste_sen > proz) groesste_sen = proz;
        }
    }
    a.schreib_abschnitt(t("Preisänderungen (letzter Lauf)"));
    if (n_proz > 0) {
        a.schreib_zeile({Wert(t("geänderte Artikel")), Wert(n_proz)});
        a.schreib_zeile({Wert(t("davon teurer")), Wert(erh)});
        a.schreib_zeile({Wert(t("davon günstiger")), Wert(sen)});
        a.schreib_zeile({Wert(t("Ø Änderung")), Wert(r2(summe_proz / double(n_proz)))}, {{2, PROZENT}});
        if (groesste_erh) a.schreib_zeile({Wert(t("größte Erhöhung")), Wert(r2(*groesste_erh))}, {{2, PROZENT}});
        if (groesste_sen) a.schreib_zeile({Wert(t("größte Senkung")), Wert(r2(*groesste_sen))}, {{2, PROZENT}});
    } else {
        a.gedaempft(t("Keine Änderungen im letzten Lauf."));
        // `gedaempft` does not move the cursor; without this step the blank row below would be
        // lost.
        ++a.zeile;
    }
    a.leerzeile();
    a.gedaempft(t("Für eigene Auswertungen: Das Datenblatt hat oben einen Filter – Spalte anklicken, Pivot bauen."));

    // One width for each of the seven columns of the area table, the widest one here. The loop
    // bound must match the length of this array.
    const double breiten[] = {30, 16, 18, 14, 14, 12, 12};
    for (int s = 0; s < 7; ++s) blatt.spaltenbreite(s, breiten[s]);
}

}  // namespace exporte
