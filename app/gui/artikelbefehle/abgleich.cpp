/*
 * Weighs the changes made in an editing window against what the store holds at the time of saving,
 * and settles which of them are to be written. entscheiden() fetches each current value through a
 * callback, finds conflicts with wert_gleich() and puts those still undecided into one question,
 * worded with feldname() and wertanzeige(). The answers stay in the object next to the stored
 * value they were given for, so a second call asks only about what has moved since. Nothing is
 * written here: the result pairs each new value with the stored one it was weighed against.
 */
#include "artikelbefehle/abgleich.h"

#include "basis/anzeige.h"
#include "preise/preistext.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QStringList>

#include <algorithm>

using sprache::t;

namespace artikelbefehle {

namespace {

// Null and empty text both count as empty; the number 0 does not, so a price of 0 still differs
// from a missing one.
bool leerwert(const db::Wert& w) { return db::ist_null(w) || (db::ist_text(w) && std::get<QString>(w).isEmpty()); }

}  // namespace

// Two empty values are equal whatever their kind, and whole and real numbers compare by value, so
// 5 equals 5.0. Everything else must match in type too: the text "5" is not the number 5. Without
// this, a mere difference in storage type would look like a conflict.
bool wert_gleich(const db::Wert& a, const db::Wert& b) {
    if (leerwert(a) || leerwert(b)) return leerwert(a) && leerwert(b);
    const bool za = db::ist_ganz(a) || db::ist_zahl(a);
    const bool zb = db::ist_ganz(b) || db::ist_zahl(b);
    if (za && zb) return *db::als_zahl(a) == *db::als_zahl(b);
    return a == b;
}

// Translates at each call, because the static table keeps only the untranslated texts. A key
// missing from the table comes back unchanged, so a new column still gets a line in the question,
// though under its raw name.
QString feldname(const QString& schluessel) {
    static const std::pair<const char*, const char*> namen[] = {
        {"eigene_nummer", "Eigene Artikelnummer"},
        {"bezeichnung", "Bezeichnung"},
        {"bereich", "Bereich"},
        {"eigener_preis", "Eigener VK"},
        {"vk_preisbasis", "Preisbasis des eigenen VK"},
        {"mwst_satz", "MwSt.-Satz"},
        {"ean", "EAN"},
        {"marke", "Marke"},
        {"hersteller_nr", "Herstellernummer"},
        {"inhalt", "Inhalt / Gebinde"},
        {"wichtig", "Priorität"},
        {"notiz", "Notiz"},
        {"url", "Adresse"},
        {"browserprofil", "Marktprofil"},
        {"warte_ms", "Wartezeit nach dem Laden"},
        {"faktor", "Umrechnung"},
        {"quell_preisbasis", "Preisbasis des Händlers"},
        {"bild_url", "Produktbild"},
        {"felder", "Preisstellen und Felder"},
        {"staffel", "Eigene Staffelpreise"},
    };
    for (const auto& [name, text] : namen)
        if (schluessel == QLatin1String(name)) return t(text);
    return schluessel;
}

// Emptiness is tested first, so a null "wichtig" shows as empty and not as "Nein". A value that
// yields no number skips the numeric formats and ends as plain text, as does an unknown price
// basis.
QString wertanzeige(const QString& schluessel, const db::Wert& wert) {
    if (leerwert(wert)) return t("(leer)");
    const std::optional<double> zahl = db::als_zahl(wert);
    if (schluessel == u"eigener_preis" && zahl) return preise::betrag_anzeige(zahl);
    if (schluessel == u"mwst_satz" && zahl) return basis::prozent_anzeige(*zahl);
    if (schluessel == u"faktor" && zahl) return basis::dezimal_anzeige(*zahl);
    // The cast cuts off decimals: 1500.7 is shown as 1500.
    if (schluessel == u"warte_ms" && zahl) return basis::ganz_anzeige(qint64(*zahl)) + QStringLiteral(" ms");
    if (schluessel == u"wichtig") return zahl && *zahl != 0 ? t("Ja") : t("Nein");
    const QString text = db::als_text(wert);
    if (schluessel == u"vk_preisbasis" || schluessel == u"quell_preisbasis") {
        if (text == u"brutto") return t("Brutto");
        if (text == u"netto") return t("Netto");
        if (text == u"auto") return t("Automatisch");
    }
    return text;
}

bool Abgleich::Schreiben::enthaelt(const QString& schluessel) const {
    return std::any_of(werte.begin(), werte.end(), [&](const auto& w) { return w.first == schluessel; });
}

// Returns nullopt when the user goes back to the window. A result with empty lists is something
// else: the user decided, and nothing is left to write.
std::optional<Abgleich::Schreiben> Abgleich::entscheiden(QWidget* fenster,
                                                          const std::function<db::Wert(const QString&)>& jetzt) {
    // The pointer refers into aenderungen_, which must not change while this method runs.
    struct Offen {
        const Aenderung* aenderung;
        db::Wert gespeichert;
    };
    std::vector<Offen> offen;
    Schreiben schreiben;
    std::vector<std::pair<const Aenderung*, db::Wert>> kandidaten;
    // Each stored value is fetched once and kept, so the question, the remembered answer and the
    // expected value all speak of the same reading.
    for (const Aenderung& a : aenderungen_) {
        const db::Wert gespeichert = jetzt(a.schluessel);
        kandidaten.emplace_back(&a, gespeichert);
        // Unchanged in the store, or changed there to what the user typed: nothing to ask.
        if (wert_gleich(gespeichert, a.gelesen) || wert_gleich(gespeichert, a.neu)) continue;
        // An earlier answer holds only for the stored value it was given for. Read 10, typed 12,
        // stored 11: the user is asked once; if the store moves on to 13, the question comes
        // again.
        const auto frueher = entschieden_.find(a.schluessel);
        if (frueher != entschieden_.end() && wert_gleich(frueher->second.first, gespeichert)) continue;
        offen.push_back({&a, gespeichert});
    }
    if (!offen.empty()) {
        QStringList zeilen;
        for (const Offen& o : offen) {
            const QString& k = o.aenderung->schluessel;
            // The field list is no value to show: it says that both sides changed it.
            if (k == u"felder")
                zeilen << t("• {feld}: hier und inzwischen auch anderswo geändert", {{u"feld", feldname(k)}});
            else
                zeilen << t("• {feld}: hier „{hier}“, gespeichert „{gespeichert}“",
                            {{u"feld", feldname(k)},
                             {u"hier", wertanzeige(k, o.aenderung->neu)},
                             {u"gespeichert", wertanzeige(k, o.gespeichert)}});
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
        // Index 2 is the way back to the window, so a hasty Enter neither overwrites nor drops
        // anything.
        m.eigene_vorgabe = 2;
        const int wahl = rueckfrage::dienst().meldung_wahl(fenster, m);
        // Any other outcome counts as going back, and it leaves entschieden_ untouched, so the
        // next attempt asks again.
        if (wahl != 0 && wahl != 1) return std::nullopt;
        for (const Offen& o : offen) entschieden_[o.aenderung->schluessel] = {o.gespeichert, wahl == 0};
    }
    // Every conflict has an answer by now, either a remembered one or the one just given. Only
    // those decided for the stored value drop out; a change the store already matches is still
    // listed.
    for (const auto& [a, gespeichert] : kandidaten) {
        const auto entscheidung = entschieden_.find(a->schluessel);
        const bool widerspruch = !wert_gleich(gespeichert, a->gelesen) && !wert_gleich(gespeichert, a->neu);
        if (widerspruch && entscheidung != entschieden_.end() && !entscheidung->second.second) continue;
        schreiben.werte.emplace_back(a->schluessel, a->neu);
        // The expected value is the one just fetched, not the one read when the window opened.
        // With 10 read, 11 stored and 12 chosen, the writer has to find 11.
        schreiben.erwartet.emplace_back(a->schluessel, gespeichert);
    }
    return schreiben;
}

}  // namespace artikelbefehle
