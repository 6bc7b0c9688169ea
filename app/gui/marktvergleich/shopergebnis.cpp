// One finished retailer of a market run: at most six of its hits into the table, and one
// coloured line in the retailer status list saying what the search there yielded.
#include "marktvergleich/marktvergleich_dialog.h"

#include "basis/anzeige.h"
#include "sprache/sprache.h"
#include "theme/tooltip.h"

#include <QListWidget>
#include <QVariantMap>

#include <algorithm>
#include <tuple>

namespace marktvergleich {

using sprache::t;

namespace {

// The cap limits only the rows handed to the table. The status line still counts the whole result,
// so nine hits give six rows and a line saying 9.
constexpr std::size_t HOECHSTENS_JE_HAENDLER = 6;

// A missing key and a value that json_wahr rejects give the same answer, so callers need not check
// first whether the key exists.
bool gesetzt(const basis::Json& satz, const char* schluessel) {
    const auto it = satz.find(schluessel);
    return it != satz.end() && basis::json_wahr(*it);
}

// Only a JSON number counts as a price; a price held as text or as null is treated like a missing
// one.
bool ohne_preis(const basis::Json& satz) {
    const auto it = satz.find("preis");
    return it == satz.end() || !it->is_number();
}

// The check has to come first, because a const record must not be indexed with a key it lacks. The
// 0.0 is only a filler: whoever sorts by it must also compare ohne_preis, or unpriced hits would
// look cheapest.
double preis_von(const basis::Json& satz) { return ohne_preis(satz) ? 0.0 : satz["preis"].get<double>(); }

QString text_von(const basis::Json& satz, const char* schluessel) {
    const auto it = satz.find(schluessel);
    return it != satz.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Holds bare pointers, so it may only be filled from string literals. zeichen and vorlage are read
// as UTF-8, rolle as Latin-1, and vorlage is also the text handed to the translation.
struct Zeile {
    const char* zeichen;
    const char* rolle;
    const char* vorlage;
};

}  // namespace

// Counts the hits once and then lets the first matching case choose the line, so the order of the
// cases is part of the result. The run's state decides before the properties do, and the
// properties before the missing prices.
Statuszeile statuszeile(const marktlauf::Shopergebnis& e, bool eigenschaften_gewuenscht) {
    const marktlauf::Trefferliste& treffer = e.treffer;
    const int anzahl = int(treffer.size());
    int bestaetigt = 0, preislos = 0, gesperrt = 0;
    for (const marktlauf::Treffer& tr : treffer) {
        if (gesetzt(*tr, "eig_bestaetigt")) ++bestaetigt;
        if (!ohne_preis(*tr)) continue;
        ++preislos;
        // Counted only for hits without a price, so gesperrt can never exceed preislos, nor
        // preislos exceed anzahl.
        if (gesetzt(*tr, "standort_noetig") || gesetzt(*tr, "anmeldung_noetig")) ++gesperrt;
    }
    // Four hits, all unpriced and all locked, set this and alle_gesperrt; with only one of the
    // four locked, this and teils_gesperrt are set. With no hits all three stay false.
    const bool alle_ohne_preis = anzahl > 0 && preislos == anzahl;
    const bool alle_gesperrt = preislos > 0 && gesperrt == preislos;
    const bool teils_gesperrt = gesperrt > 0 && gesperrt < preislos;

    // This default stays when the list has hits, at least one of them has a price, and a wished
    // property is either confirmed or was not asked for.
    Zeile z{"✓", "gut", "{shop}: {zahl} Treffer"};
    if (e.zustand == QLatin1String("haendler_zeitbudget"))
        z = {anzahl > 0 ? "✓" : "○", "warnung", "{shop}: Zeitbudget erreicht – nur teilweise geprüft ({zahl} Treffer)"};
    else if (anzahl == 0 && (e.zustand == QLatin1String("nicht_erreichbar") || e.zustand == QLatin1String("zeitueberschreitung")))
        z = {"!", "fehler", "{shop}: technisch nicht prüfbar – keine Aussage über das Sortiment"};
    else if (anzahl == 0 && e.zustand == QLatin1String("nicht_frisch"))
        z = {"!", "fehler", "{shop}: Preis nicht frisch vom Server gelesen"};
    else if (anzahl == 0 && e.zustand == QLatin1String("keine_treffer"))
        z = {"–", "warnung", "{shop}: meldet keine passenden Produkte"};
    else if (anzahl == 0)
        z = {"–", "warnung", "{shop}: erreichbar, aber keine passenden Produktseiten gefunden"};
    else if (eigenschaften_gewuenscht && bestaetigt == 0)
        z = {"?", "warnung", "{shop}: Produkte gefunden, Eigenschaft nicht bestätigt"};
    else if (alle_ohne_preis && alle_gesperrt)
        z = {"✓", "gut", "{shop}: passendes Produkt gefunden – Preis erst nach Anmeldung/Standort"};
    else if (alle_ohne_preis && teils_gesperrt)
        z = {"✓", "gut", "{shop}: passende Produkte gefunden, Preise teilweise nicht verfügbar"};
    else if (alle_ohne_preis)
        z = {"✓", "gut", "{shop}: passende Produkte gefunden, Preise nicht verfügbar"};

    Statuszeile zeile;
    zeile.zeichen = QString::fromUtf8(z.zeichen);
    zeile.rolle = QString::fromLatin1(z.rolle);
    // The retailer's name is filled in last: a name holding "{zahl}" stays as it is.
    zeile.text = t(QString::fromUtf8(z.vorlage), {{u"zahl", basis::ganz_anzeige(anzahl)}});
    zeile.text.replace(QStringLiteral("{shop}"), e.shop);
    return zeile;
}

// Sorts a copy of the list, so the order inside the run's result stays as delivered. When the
// dialog has an article, the hits keep that delivered order and no key is built.
void MarktvergleichDialog::_shop_fertig(const marktlauf::Shopergebnis& ergebnis) {
    marktlauf::Trefferliste liste = ergebnis.treffer;
    if (!artikel) {
        // Each key once per sort: the fit may run the matcher's text comparison.
        const std::optional<einheiten::Inhaltsangabe> ziel = _menge_ziel;
        using Schluessel = std::tuple<int, int, double, bool, double>;
        // Tuples compare from left to right: contradicted properties go last, then the better fit
        // and the closer size win (both negated, since smaller sorts first), then priced before
        // unpriced, then the lower price. With the rest equal, a hit at 4.99 has (false, 4.99) and
        // an unpriced one (true, 0.0), so the priced one leads despite the larger number.
        std::vector<std::pair<Schluessel, marktlauf::Treffer>> sortiert;
        sortiert.reserve(liste.size());
        for (const marktlauf::Treffer& tr : liste) {
            double aehnlich = 0.0;
            if (ziel)
                if (const auto inhalt = einheiten::inhalt_lesen(text_von(*tr, "titel")))
                    aehnlich = einheiten::mengen_aehnlichkeit(inhalt, ziel);
            sortiert.emplace_back(Schluessel{gesetzt(*tr, "eig_widerspruch") ? 1 : 0, -_passgenauigkeit(*tr), -aehnlich,
                                             ohne_preis(*tr), preis_von(*tr)},
                                  tr);
        }
        // Only the keys are compared, and hits with equal keys keep the order in which the run
        // delivered them.
        std::stable_sort(sortiert.begin(), sortiert.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        liste.clear();
        for (auto& [schluessel, tr] : sortiert) liste.push_back(std::move(tr));
    }
    // The cut comes after the sort, so what is dropped is the tail of the ranking.
    for (std::size_t i = 0; i < liste.size() && i < HOECHSTENS_JE_HAENDLER; ++i) {
        // The same record the run's result holds: the mark shows there too.
        (*liste[i])["gross"] = ergebnis.gross;
        alle_treffer.push_back(liste[i]);
        _eingang.push_back(liste[i]);
    }
    _tabelle_fuellen();

    // Built from the full result rather than the sorted copy, so hits beyond the cap still count
    // as confirmed, unpriced or locked.
    const Statuszeile zeile = statuszeile(ergebnis, !_eigenschaften.isEmpty());
    auto* eintrag = new QListWidgetItem(zeile.zeichen + QStringLiteral("  ") + zeile.text);
    eintrag->setForeground(QColor(theme::farbtext(farben, zeile.rolle.toLatin1().constData())));
    standangabe_setzen(*eintrag, Standangabe{ergebnis.domain, ergebnis.shop, ergebnis.zustand, ergebnis.grund,
                                             int(ergebnis.treffer.size())});
    eintrag->setToolTip(ergebnis.grund.isEmpty() ? QString() : theme::fremdtext_tooltip(ergebnis.grund));
    // The list takes ownership of the item here; nothing else deletes it.
    haendlerstand->addItem(eintrag);
    haendlerstand->setVisible(true);
    haendlerstand->scrollToBottom();
}

// The five keys must match those standangabe reads: a key renamed on one side only would come back
// as an empty text or 0.
void standangabe_setzen(QListWidgetItem& eintrag, const Standangabe& angabe) {
    eintrag.setData(Qt::UserRole, QVariantMap{{QStringLiteral("domain"), angabe.domain},
                                              {QStringLiteral("shop"), angabe.shop},
                                              {QStringLiteral("zustand"), angabe.zustand},
                                              {QStringLiteral("grund"), angabe.grund},
                                              {QStringLiteral("treffer"), angabe.treffer}});
}

// An item that never got a record yields empty texts and 0 hits, since an absent map key reads as
// a default value.
Standangabe standangabe(const QListWidgetItem* eintrag) {
    if (!eintrag) return {};
    const QVariantMap satz = eintrag->data(Qt::UserRole).toMap();
    return Standangabe{satz.value(QStringLiteral("domain")).toString(), satz.value(QStringLiteral("shop")).toString(),
                       satz.value(QStringLiteral("zustand")).toString(), satz.value(QStringLiteral("grund")).toString(),
                       satz.value(QStringLiteral("treffer")).toInt()};
}

// A stored reason takes precedence over the count, even when the retailer had hits.
void MarktvergleichDialog::_stand_erklaeren(QListWidgetItem* eintrag) {
    if (!eintrag) return;
    const Standangabe satz = standangabe(eintrag);
    if (!satz.grund.isEmpty()) {
        // Already the run's own words: shown as they stand.
        _melden(satz.shop + QStringLiteral(": ") + satz.grund, QStringLiteral("warnung"));
        return;
    }
    // The count stored with the line is the uncapped one, so it can be higher than the retailer's
    // rows in the table.
    QString text = sprache::t_n("{shop}: {n} Treffer gefunden.", "{shop}: {n} Treffer gefunden.", satz.treffer);
    _melden(text.replace(QStringLiteral("{shop}"), satz.shop), QStringLiteral("gut"));
}

void MarktvergleichDialog::_stand_leeren() {
    // Clearing the list deletes its items: the lines kept per retailer go with them.
    _ampel_items.clear();
    haendlerstand->clear();
}

}  // namespace marktvergleich
