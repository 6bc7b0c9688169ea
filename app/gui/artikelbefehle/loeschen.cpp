// Deleting the marked sources.
#include "artikelbefehle/artikelbefehle.h"

#include "db/wert.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QPointer>
#include <QSet>

using sprache::t;

namespace artikelbefehle {

namespace {

QString artikelphrase(qsizetype anzahl) {
    return sprache::t_n("{n} Artikel", "{n} Artikel", anzahl);
}

}  // namespace

void Artikelbefehle::artikel_loeschen() {
    const QList<qint64> ids = d_.markierte_ids ? d_.markierte_ids() : QList<qint64>{};
    if (ids.isEmpty()) {
        melden(t("Bitte mindestens einen Artikel markieren."));
        return;
    }
    // Own numbers count through their key: "ab-1" and "AB-1 " are one article.
    QSet<QString> nummern;
    for (const qint64 id : ids)
        if (const std::optional<db::Zeile> a = db_.artikel(id))
            nummern.insert(db::nummer_schluessel(db::als_text((*a)[u"eigene_nummer"])));
    const qsizetype quellen = ids.size();
    const qsizetype artikel = nummern.isEmpty() ? quellen : nummern.size();
    const bool je_eine = artikel == quellen;

    const QString frage =
        je_eine ? sprache::t_n("Diesen Artikel samt Preisverlauf löschen?", "{n} Artikel samt Preisverlauf löschen?", artikel)
                // {art} is filled before {q}.
                : sprache::t_n("{art} mit {n} Händlerquelle samt Preisverlauf löschen?",
                               "{art} mit {n} Händlerquellen samt Preisverlauf löschen?", quellen,
                               {{u"art", artikelphrase(artikel)}});
    QPointer<Artikelbefehle> selbst(this);
    const auto antwort = rueckfrage::frage(d_.eltern, t("Löschen"), frage, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (!selbst || antwort != QMessageBox::Yes) return;

    const rueckgaengig::Eintrag schritt =
        schritt_oeffnen(QString::number(artikel) + QStringLiteral(" Artikel gelöscht"), ids);
    for (const qint64 id : ids) db_.artikel_loeschen(id);
    schritt_schliessen(schritt);
    // The whole pane follows: nothing of a deleted article stays on its card.
    auffrischen(filter | tabelle | detail);
    melden(je_eine ? sprache::t_n("{n} Artikel gelöscht.", "{n} Artikel gelöscht.", artikel)
                   : sprache::t_n("{art} mit {n} Quelle gelöscht.", "{art} mit {n} Quellen gelöscht.", quellen,
                                  {{u"art", artikelphrase(artikel)}}));
}

}  // namespace artikelbefehle
