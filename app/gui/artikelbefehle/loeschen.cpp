// Deleting the marked sources.
#include "artikelbefehle/artikelbefehle.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "db/domain.h"
#include "db/wert.h"
#include "rueckfrage/rueckfrage.h"
#include "rueckgaengig/beschreibung.h"
#include "sprache/sprache.h"

#include <QPointer>
#include <QSet>

#include <map>

using sprache::t;

namespace artikelbefehle {

namespace {

// The counted phrase that goes into the longer texts as {art}, so that a sentence can carry two
// counts, each with its own singular and plural.
QString artikelphrase(qsizetype anzahl) {
    return sprache::t_n("{n} Artikel", "{n} Artikel", anzahl);
}

// The retailer a source belongs to as the user knows it: its domain, else its address.
QString haendler_von(const QString& url) {
    const QString domain = db::domain_von(url);
    return domain.isEmpty() ? url : domain;
}

// The marked sources of one own article against all its sources.
struct Gruppe {
    // Number and name are trimmed for display and come from the first marked source of the group.
    QString nummer;
    QString bezeichnung;
    qsizetype markiert = 0;
    // Read from the store, so it includes sources that are not marked; `markiert` against this
    // decides whether the article disappears.
    qsizetype gesamt = 0;
};

}  // namespace

// Sorts the marked sources by own article, picks one of three wordings from that, asks, and only
// then deletes. Question, step description and status text are all composed beforehand, while the
// rows can still be read.
void Artikelbefehle::artikel_loeschen() {
    const QList<qint64> ids = d_.markierte_ids ? d_.markierte_ids() : QList<qint64>{};
    if (ids.isEmpty()) {
        melden(t("Bitte mindestens einen Artikel markieren."));
        return;
    }
    // Own numbers count through their key: "ab-1" and "AB-1 " are one article.
    std::map<QString, Gruppe> gruppen;
    // The first marked row that still exists; the single-source question takes its address from
    // here.
    std::optional<db::Zeile> erste;
    for (const qint64 id : ids) {
        const std::optional<db::Zeile> a = db_.artikel(id);
        // A row already gone joins no group and so does not count towards its article.
        if (!a) continue;
        if (!erste) erste = a;
        const QString nummer = db::als_text((*a)[u"eigene_nummer"]);
        Gruppe& g = gruppen[db::nummer_schluessel(nummer)];
        // Counts every marked source, but fills in the texts and asks the store for the total only
        // at the group's first one.
        if (g.markiert++ == 0) {
            g.nummer = basis::trimmen(nummer);
            g.bezeichnung = basis::trimmen(db::als_text((*a)[u"bezeichnung"]));
            g.gesamt = qsizetype(db_.quellen_der_nummer(nummer).size());
        }
    }
    const qsizetype quellen = ids.size();
    // With no readable row left there are no groups, and each id counts as one article.
    const qsizetype artikel = gruppen.empty() ? quellen : qsizetype(gruppen.size());
    const bool je_eine = artikel == quellen;
    // An article whose every source is marked goes as a whole; the others keep sources.
    qsizetype ganz = 0;
    // Example: article A has 3 sources with 2 marked, B has 1 and it is marked. Then `quellen` is
    // 3, `artikel` 2 and `ganz` 1, which leads to the last wording. Had A only 2 sources, `ganz`
    // would be 2 and the question would speak of 2 articles with 3 sources.
    for (const auto& [schluessel, g] : gruppen)
        if (g.markiert >= g.gesamt) ++ganz;
    // Empty groups take the article branch too. The other branches may therefore rely on at least
    // one group and on `erste` being set.
    const bool nur_artikel = gruppen.empty() || ganz == qsizetype(gruppen.size());

    rueckfrage::Meldung frage;
    frage.art = rueckfrage::Art::frage;
    frage.titel = t("Löschen");
    frage.knoepfe = QMessageBox::Yes | QMessageBox::No;
    frage.vorgabe = QMessageBox::No;
    QString beschreibung;
    QString gemeldet;
    if (nur_artikel) {
        frage.text = je_eine ? sprache::t_n("Diesen Artikel samt Preisverlauf löschen?",
                                            "{n} Artikel samt Preisverlauf löschen?", artikel)
                             // {art} is filled before {n}.
                             : sprache::t_n("{art} mit {n} Händlerquelle samt Preisverlauf löschen?",
                                            "{art} mit {n} Händlerquellen samt Preisverlauf löschen?", quellen,
                                            {{u"art", artikelphrase(artikel)}});
        // The question names what goes: own number and name, the first few of them.
        QStringList zeilen;
        // The map gives the articles in the order of their number keys, not in the order they were
        // marked. Eight are listed, and a ninth turns into the closing ellipsis.
        for (const auto& [schluessel, g] : gruppen) {
            if (zeilen.size() == 8) {
                zeilen << QStringLiteral("…");
                break;
            }
            zeilen << QStringLiteral("• ") + (g.bezeichnung.isEmpty() ? g.nummer : g.nummer + QStringLiteral(" – ") + g.bezeichnung);
        }
        frage.informativ = zeilen.join(u'\n');
        beschreibung = rueckgaengig::beschreibung(rueckgaengig::ARTIKEL_GELOESCHT, artikel);
        gemeldet = je_eine ? sprache::t_n("{n} Artikel gelöscht.", "{n} Artikel gelöscht.", artikel)
                           : sprache::t_n("{art} mit {n} Quelle gelöscht.", "{art} mit {n} Quellen gelöscht.", quellen,
                                          {{u"art", artikelphrase(artikel)}});
    } else if (quellen == 1) {
        // One source of an article that has others: the question is about that source.
        const QString url = db::als_text((*erste)[u"url"]);
        const QString haendler = haendler_von(url);
        const Gruppe& g = gruppen.begin()->second;
        // At least 1 here: the only marked source did not cover its article, so `gesamt` is 2 or
        // more. With 3 sources the text says that 2 others stay.
        const qsizetype bleiben = g.gesamt - 1;
        frage.text = t("Diese Quelle bei {haendler} samt Preisverlauf löschen?", {{u"haendler", haendler}});
        // {adresse} is filled before {nummer}.
        frage.informativ =
            bleiben == 1 ? t("{adresse}\n\nDer Artikel {nummer} behält seine andere Quelle.",
                             {{u"adresse", url}, {u"nummer", g.nummer}})
                         : t("{adresse}\n\nDer Artikel {nummer} behält seine {n} anderen Quellen.",
                             {{u"adresse", url}, {u"nummer", g.nummer}, {u"n", basis::ganz_anzeige(bleiben)}});
        beschreibung = rueckgaengig::beschreibung(rueckgaengig::QUELLE_GELOESCHT, {{u"haendler", haendler}});
        gemeldet = t("Quelle bei {haendler} samt Preisverlauf gelöscht.", {{u"haendler", haendler}});
    } else {
        // Several sources, not all of them the last of their article.
        QStringList zeilen;
        // Lists addresses in the order of marking, up to eight, and leaves out rows that no longer
        // exist.
        for (const qint64 id : ids) {
            if (zeilen.size() == 8) {
                zeilen << QStringLiteral("…");
                break;
            }
            if (const std::optional<db::Zeile> a = db_.artikel(id)) {
                const QString url = db::als_text((*a)[u"url"]);
                zeilen << QStringLiteral("• ") + haendler_von(url) + QStringLiteral(" – ") + url;
            }
        }
        frage.text = t("Diese {q} Quellen samt Preisverlauf löschen?", {{u"q", basis::ganz_anzeige(quellen)}});
        // In this branch at least one article keeps a source, so the words about the remaining
        // articles hold even when `ganz` is above 0.
        const QString bleibt =
            ganz == 0 ? t("Die Artikel behalten ihre übrigen Quellen.")
                      : sprache::t_n("{n} Artikel verliert damit seine letzte Quelle und wird ganz gelöscht; die übrigen "
                                     "behalten weitere Quellen.",
                                     "{n} Artikel verlieren damit ihre letzte Quelle und werden ganz gelöscht; die übrigen "
                                     "behalten weitere Quellen.",
                                     ganz);
        frage.informativ = zeilen.join(u'\n') + QStringLiteral("\n\n") + bleibt;
        beschreibung = rueckgaengig::beschreibung(rueckgaengig::QUELLEN_GELOESCHT, quellen);
        gemeldet = ganz == 0 ? t("{q} Quellen samt Preisverlauf gelöscht.", {{u"q", basis::ganz_anzeige(quellen)}})
                             // {q} is filled before {art}.
                             : t("{q} Quellen samt Preisverlauf gelöscht, {art} damit ganz.",
                                 {{u"q", basis::ganz_anzeige(quellen)}, {u"art", artikelphrase(ganz)}});
    }

    // The question is modal and events go on running meanwhile, so this object may be gone when it
    // returns. `selbst` has to be checked before any member is used again.
    QPointer<Artikelbefehle> selbst(this);
    const auto antwort = rueckfrage::dienst().meldung(d_.eltern, frage);
    // Anything but Yes ends here, before a step is opened, so a refusal leaves store and undo
    // history untouched.
    if (!selbst || antwort != QMessageBox::Yes) return;

    // Opened before the first deletion because the step has to capture the rows while they exist;
    // one step covers all ids, so a single undo brings the whole selection back.
    const rueckgaengig::Eintrag schritt = schritt_oeffnen(beschreibung, ids);
    for (const qint64 id : ids) db_.artikel_loeschen(id);
    schritt_schliessen(schritt);
    // The whole pane follows: nothing of a deleted article stays on its card.
    auffrischen(filter | tabelle | detail);
    melden(gemeldet);
}

}  // namespace artikelbefehle
