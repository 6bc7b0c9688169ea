// Starting a search: the typed term, brand, model, size, properties and ticked retailers
// become one market run with the program's run settings, clamped for this window.
#include "marktvergleich/marktvergleich_dialog.h"

#include "basis/text.h"
#include "db/datenbank.h"
#include "basis/fehler.h"
#include "basis/zahlen.h"
#include "db/wert.h"
#include "matcher/eigenschaften.h"
#include "matcher/suchvarianten.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTableWidget>

#include <algorithm>

namespace marktvergleich {

using sprache::t;

namespace {

// Not empty, digits only, and as long as an EAN-8, UPC-A, EAN-13 or GTIN-14; the check digit
// is not tested.
bool gtin_artig(const QString& text) {
    if (text.isEmpty()) return false;
    // Compares against the ASCII digits only, so digits of other scripts do not pass.
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    const qsizetype n = text.size();
    // A ten-digit number, for instance, fails here and is treated as a maker's number.
    return n == 8 || n == 12 || n == 13 || n == 14;
}

}  // namespace

// Describes the user's own article for the run: what is typed in the window wins over what the
// article has stored. Without an article the record is an empty object.
basis::Json MarktvergleichDialog::_eigenes_dict() const {
    if (!artikel) return basis::Json::object();
    // The text is trimmed before the test, so a field holding only spaces falls back to the stored
    // column as an empty one does.
    const auto feld_oder_zeile = [this](const QLineEdit* feld, const char* spalte) {
        const QString typed = basis::trimmen(feld->text());
        return typed.isEmpty() ? _artikel_text(spalte) : typed;
    };
    const QString modell = basis::trimmen(feld_modell->text());
    // The one model field serves two keys. "12345678" becomes the ean while hersteller_nr comes
    // from the article; "AB-100" becomes hersteller_nr while the ean comes from the article; an
    // empty field leaves both to the article.
    const bool gtin = gtin_artig(modell);
    basis::Json satz = basis::Json::object();
    satz["eigene_nummer"] = _artikel_text("eigene_nummer").toStdString();
    satz["bezeichnung"] = feld_oder_zeile(feld_begriff, "bezeichnung").toStdString();
    satz["marke"] = feld_oder_zeile(feld_marke, "marke").toStdString();
    satz["ean"] = (gtin ? modell : _artikel_text("ean")).toStdString();
    satz["hersteller_nr"] = (gtin || modell.isEmpty() ? _artikel_text("hersteller_nr") : modell).toStdString();
    satz["inhalt"] = feld_oder_zeile(feld_menge, "inhalt").toStdString();
    return satz;
}

// Only reads the fields and changes no member, so a search can still be refused afterwards without
// a trace.
MarktvergleichDialog::Suchangaben MarktvergleichDialog::_suchangaben() const {
    Suchangaben a;
    const matcher::Begriffsteile teile = matcher::begriff_teile(basis::trimmen(feld_begriff->text()));
    a.woerter = teile.ident;
    // Ticked boxes replace the properties the term names; the two are never merged.
    a.eigenschaften = _gewuenschte_eigenschaften();
    if (a.eigenschaften.isEmpty()) {
        a.eigenschaften = QStringList(teile.wunsch.begin(), teile.wunsch.end());
        // Gives the properties a fixed order that does not depend on how the term was split.
        a.eigenschaften.sort();
    }
    a.marke = basis::trimmen(feld_marke->text());
    a.modell = basis::trimmen(feld_modell->text());
    a.produkt = a.woerter.join(u' ');
    QStringList teile_text;
    // Empty parts are skipped so that no double spaces arise: product "Kaffee", no brand and model
    // "X1" give "Kaffee X1".
    for (const QString& teil : {a.produkt, a.marke, a.modell})
        if (!teil.isEmpty()) teile_text << teil;
    a.text = basis::trimmen(teile_text.join(u' '));
    return a;
}

// Freezes what the search was started with, because _shop_fertig uses _eigenschaften and
// _menge_ziel for hits that arrive later. The size and the confirmed-only box are read from the
// window, not from `a`, so this has to run in the same step that builds the run. An unreadable
// size leaves _menge_ziel empty, and size then plays no part in the ranking.
void MarktvergleichDialog::_suche_merken(const Suchangaben& a) {
    _such_identitaet = a.text;
    _eigenschaften = a.eigenschaften;
    _nur_bestaetigt = opt_nur_bestaetigt->isChecked();
    _menge_ziel = einheiten::inhalt_lesen(basis::trimmen(feld_menge->text()));
}

namespace {

// A whole-number setting; a missing key, an empty or unreadable text give `standard`.
int ganze_einstellung(db::Datenbank& db, const char* schluessel, int standard) {
    // The default goes in as text too, so a missing key takes the same path through the parser as
    // a stored value.
    const std::optional<long long> zahl =
        basis::ganzzahl_lesen(basis::trimmen(db.einstellung(QLatin1String(schluessel), QString::number(standard))));
    if (!zahl) return standard;
    // Clamped while still a long long, so that the cast fits an int: 5'000'000'000 becomes
    // 1'000'000'000.
    return int(std::clamp<long long>(*zahl, -1'000'000'000LL, 1'000'000'000LL));
}

}  // namespace

marktlauf::Lauf* MarktvergleichDialog::_lauf_bauen(const Suchangaben& a, const QStringList& domains) {
    marktlauf::Laufoptionen o;
    o.begriff = a.text;
    o.domains = domains;
    o.artikel = _eigenes_dict();
    // The program-wide run settings, held short for a window the user waits at.
    o.warte_ms = std::min(2000, ganze_einstellung(db, "warte_ms", 1500));
    o.timeout_s = std::min(15, ganze_einstellung(db, "timeout_s", 12));
    // The pause has a floor where the two settings before it have a ceiling: a stored 200 becomes
    // 600 and 5000 stays, while a stored timeout of 30 becomes 15.
    o.pause_ms = std::max(600, ganze_einstellung(db, "pause_ms", 800));
    o.profil = _profil();
    o.ueber_suchmaschine = opt_suchmaschine->isChecked();
    o.eigenschaften = a.eigenschaften;
    o.nur_bestaetigt = opt_nur_bestaetigt->isChecked();
    // Without properties the variants are built from the three separate parts; with properties
    // they start from the joined text and the property list.
    o.suchvarianten = a.eigenschaften.isEmpty()
                          ? matcher::such_leiter(a.produkt, a.marke, a.modell)
                          : matcher::suchvarianten(a.text, a.eigenschaften);
    o.marke = a.marke;
    o.produkt = a.produkt;
    o.modell = a.modell;
    return marktlauf::erzeugen(db, o, this);
}

// Any text is enough here, even a brand alone, whereas suchen wants a product word or a model. The
// caller has to expect a null result.
marktlauf::Lauf* MarktvergleichDialog::_baue_marktlauf(const QStringList& domains) {
    const Suchangaben a = _suchangaben();
    if (a.text.isEmpty()) return nullptr;
    _suche_merken(a);
    return _lauf_bauen(a, domains);
}

// All refusals come before the first change, so a search that is turned down leaves the hits, the
// table and the status list of the last one standing.
void MarktvergleichDialog::suchen() {
    // One search at a time: a second request while anything runs is ignored.
    if (_suche_laeuft()) return;
    const Suchangaben a = _suchangaben();
    // A term made up only of properties leaves woerter empty and is refused as well, unless a
    // model is given.
    if (a.woerter.isEmpty() && a.modell.isEmpty()) {
        _melden(t("Bitte ein Produkt eintragen."), QStringLiteral("warnung"));
        feld_begriff->setFocus();
        return;
    }
    const QStringList domains = _angekreuzt();
    if (domains.isEmpty()) {
        _melden(t("Kein Händler angekreuzt."), QStringLiteral("warnung"));
        return;
    }
    // Built before anything is cleared: if no run comes back, the old results are still there.
    marktlauf::Lauf* neu = _lauf_bauen(a, domains);
    if (!neu) {
        _noch_nicht(t("Suchen"));
        return;
    }
    _suche_merken(a);

    // A fresh search: what the filters work on starts empty too, and the run's hits join it
    // at its end.
    alle_treffer.clear();
    _roh_treffer.clear();
    _eingang.clear();
    _abgelehnte.clear();
    tabelle->setRowCount(0);
    // Goes through the helper rather than clearing the widget directly, because _ampel_items has
    // to be emptied with it.
    _stand_leeren();
    haendlerstand->hide();
    _sperren(true);
    balken->setVisible(true);
    // One step per retailer. The list is known not to be empty here, which matters because a range
    // of 0 to 0 would show a busy bar instead of progress.
    balken->setRange(0, int(domains.size()));
    balken->setValue(0);

    lauf = neu;
    db.einstellung_setzen(QStringLiteral("vergleich_suchmaschine"),
                          opt_suchmaschine->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Drawing a new stamp makes reports of earlier searches stale; it must happen before
    // connecting, since the handlers carry this value.
    const quint64 marke = _such_stempel.neu();
    _lauf_verbinden(
        neu, marke, [this](int erledigt, int gesamt, const QString& text) { _fortschritt(erledigt, gesamt, text); },
        [this, neu](const marktlauf::Zusammenfassung& z) { _lauf_fertig(neu, z); });
    // Started last, so that no report can arrive before the handlers are connected and the lists
    // are empty.
    neu->starten();
}

// Progress and end are chosen by the caller, while finished retailers go to _shop_fertig in every
// case. With the dialog as context object, the connections end when it is destroyed.
void MarktvergleichDialog::_lauf_verbinden(marktlauf::Lauf* l, quint64 marke,
                                           std::function<void(int, int, const QString&)> fortschritt,
                                           std::function<void(const marktlauf::Zusammenfassung&)> ende) {
    // Every report carries the search it belongs to; one of an earlier search is dropped.
    connect(l, &marktlauf::Lauf::fortschritt, this,
            basis::geschuetzt_als("marktvergleich.fortschritt",
                                  [this, marke, fortschritt = std::move(fortschritt)](int erledigt, int gesamt,
                                                                                      const QString& text) {
                                      // The stamp is compared on delivery, not on connecting, so a
                                      // report already under way when a new search begins is
                                      // dropped too.
                                      if (_such_stempel.gilt(marke)) fortschritt(erledigt, gesamt, text);
                                  }));
    connect(l, &marktlauf::Lauf::shop_fertig, this,
            basis::geschuetzt_als("marktvergleich.shop_fertig", [this, marke](const marktlauf::Shopergebnis& e) {
                if (_such_stempel.gilt(marke)) _shop_fertig(e);
            }));
    connect(l, &marktlauf::Lauf::fertig, this,
            basis::geschuetzt_als("marktvergleich.lauf_fertig",
                                  [this, marke, ende = std::move(ende)](const marktlauf::Zusammenfassung& z) {
                                      if (_such_stempel.gilt(marke)) ende(z);
                                  }));
}

}  // namespace marktvergleich
