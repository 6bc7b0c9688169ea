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
    return anzahl == 1 ? t("1 Artikel") : t("{n} Artikel", {{u"n", QString::number(anzahl)}});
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
        je_eine ? (artikel == 1 ? t("Diesen Artikel samt Preisverlauf löschen?")
                                : t("{n} Artikel samt Preisverlauf löschen?", {{u"n", QString::number(artikel)}}))
                // {art} is filled before {q}.
                : t("{art} mit {q} Händlerquellen samt Preisverlauf löschen?",
                    {{u"art", artikelphrase(artikel)}, {u"q", QString::number(quellen)}});
    QPointer<Artikelbefehle> selbst(this);
    const auto antwort = rueckfrage::frage(d_.eltern, t("Löschen"), frage, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (!selbst || antwort != QMessageBox::Yes) return;

    const rueckgaengig::Eintrag schritt =
        schritt_oeffnen(QString::number(artikel) + QStringLiteral(" Artikel gelöscht"), ids);
    for (const qint64 id : ids) db_.artikel_loeschen(id);
    schritt_schliessen(schritt);
    // The whole pane follows: nothing of a deleted article stays on its card.
    auffrischen(filter | tabelle | detail);
    melden(je_eine ? (artikel == 1 ? t("1 Artikel gelöscht.")
                                   : t("{n} Artikel gelöscht.", {{u"n", QString::number(artikel)}}))
                   : t("{art} mit {q} Quellen gelöscht.",
                       {{u"art", artikelphrase(artikel)}, {u"q", QString::number(quellen)}}));
}

}  // namespace artikelbefehle
