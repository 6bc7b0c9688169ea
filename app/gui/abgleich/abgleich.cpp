/*
 * Weighs the user's changes against the store and turns them into a write list with the stored
 * value each key must still hold. entscheiden goes over the changes twice: the first pass fetches
 * each stored value and collects the open contradictions, the second builds the lists from those
 * same values after one question has settled them. Answers stay in entschieden_ between calls, so
 * a later call on the same object asks only where the stored value has moved since.
 */
#include "abgleich/abgleich.h"

#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QStringList>

#include <algorithm>

using sprache::t;

namespace abgleich {

namespace {

// Nothing is trimmed: a text of blanks counts as a value.
bool leerwert(const db::Wert& w) { return db::ist_null(w) || (db::ist_text(w) && std::get<QString>(w).isEmpty()); }

}  // namespace

bool wert_gleich(const db::Wert& a, const db::Wert& b) {
    // Settled before the numbers, so NULL equals the empty text but never 0.
    if (leerwert(a) || leerwert(b)) return leerwert(a) && leerwert(b);
    const bool za = db::ist_ganz(a) || db::ist_zahl(a);
    const bool zb = db::ist_ganz(b) || db::ist_zahl(b);
    // A whole 5 and a real 5.0 are the same; a number and the text "5" are not, as they fall
    // through to the plain compare.
    if (za && zb) return *db::als_zahl(a) == *db::als_zahl(b);
    return a == b;
}

bool Abgleich::Schreiben::enthaelt(const QString& schluessel) const {
    return std::any_of(werte.begin(), werte.end(), [&](const auto& w) { return w.first == schluessel; });
}

std::optional<Abgleich::Schreiben> Abgleich::entscheiden(QWidget* fenster,
                                                          const std::function<db::Wert(const QString&)>& jetzt) {
    struct Offen {
        const Aenderung* aenderung;
        db::Wert gespeichert;
    };
    std::vector<Offen> offen;
    Schreiben schreiben;
    std::vector<std::pair<const Aenderung*, db::Wert>> kandidaten;
    for (const Aenderung& a : aenderungen_) {
        const db::Wert gespeichert = jetzt(a.schluessel);
        kandidaten.emplace_back(&a, gespeichert);
        // Unchanged in the store, or changed there to what the user typed: nothing to ask.
        if (wert_gleich(gespeichert, a.gelesen) || wert_gleich(gespeichert, a.neu)) continue;
        const auto frueher = entschieden_.find(a.schluessel);
        // An answer holds only for the stored value it was given over: read 10, typed 12, stored
        // 11 is asked once, and again when the store moves on to 13.
        if (frueher != entschieden_.end() && wert_gleich(frueher->second.first, gespeichert)) continue;
        offen.push_back({&a, gespeichert});
    }
    if (!offen.empty()) {
        QStringList zeilen;
        for (const Offen& o : offen) {
            const QString& k = o.aenderung->schluessel;
            const QString hier = anzeige_(k, o.aenderung->neu);
            if (hier.isEmpty())
                zeilen << t("• {feld}: hier und inzwischen auch anderswo geändert", {{u"feld", name_(k)}});
            else
                zeilen << t("• {feld}: hier „{hier}“, gespeichert „{gespeichert}“",
                            {{u"feld", name_(k)}, {u"hier", hier}, {u"gespeichert", anzeige_(k, o.gespeichert)}});
        }
        rueckfrage::Meldung m;
        m.art = rueckfrage::Art::frage;
        m.titel = t("Inzwischen anders gespeichert");
        m.text = t("Seit dieses Fenster geöffnet wurde, hat eine andere Stelle (ein anderes Fenster, eine "
                   "Sammeländerung oder das Programm) Werte neu gespeichert, die Sie hier auch geändert haben:") +
                 QStringLiteral("\n\n") + zeilen.join(u'\n');
        m.informativ = t("Welche Werte sollen gelten? Was Sie hier nicht geändert haben, bleibt so, wie es "
                         "gespeichert ist.");
        m.eigene_knoepfe = {{t("Meine Eingaben speichern"), QMessageBox::AcceptRole},
                            {t("Gespeicherte Werte behalten"), QMessageBox::DestructiveRole},
                            {t("Zurück zum Fenster"), QMessageBox::RejectRole}};
        m.eigene_vorgabe = 2;
        const int wahl = rueckfrage::dienst().meldung_wahl(fenster, m);
        // Indexes follow eigene_knoepfe: 0 keeps the input, 1 the stored value. Any other result
        // goes back and records no answer.
        if (wahl != 0 && wahl != 1) return std::nullopt;
        for (const Offen& o : offen) entschieden_[o.aenderung->schluessel] = {o.gespeichert, wahl == 0};
    }
    for (const auto& [a, gespeichert] : kandidaten) {
        const auto entscheidung = entschieden_.find(a->schluessel);
        // Tested afresh because an old answer may have lost its ground: with 10 read, 12 typed and
        // 11 once kept, a store back at 10 gets the 12 written.
        const bool widerspruch = !wert_gleich(gespeichert, a->gelesen) && !wert_gleich(gespeichert, a->neu);
        if (widerspruch && entscheidung != entschieden_.end() && !entscheidung->second.second) continue;
        schreiben.werte.emplace_back(a->schluessel, a->neu);
        // The value from the first pass, not a new read, so a change made while the question was
        // open still shows in the writer's compare.
        schreiben.erwartet.emplace_back(a->schluessel, gespeichert);
    }
    return schreiben;
}

}  // namespace abgleich
