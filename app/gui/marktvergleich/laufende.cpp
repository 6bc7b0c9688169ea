// The single run's end: controls free again, the count reported, and for retailers that
// delivered nothing an explanation, or the offer to teach the program how to search them.
#include "marktvergleich/marktvergleich_dialog.h"

#include "basis/anzeige.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QPointer>
#include <QProgressBar>

namespace marktvergleich {

using sprache::t;

Nachbereitung nachbereitung(const marktlauf::Zusammenfassung& z, const QSet<QString>& frisch_eingerichtet) {
    Nachbereitung n;
    for (const marktlauf::Shopergebnis& e : z.ergebnisse) {
        if (!e.treffer.empty()) continue;
        if (frisch_eingerichtet.contains(e.domain)) n.erledigt.push_back(e);
        else if (e.zustand == QLatin1String("haendler_zeitbudget")) n.budget.push_back(e);
        else if (e.zustand == QLatin1String("keine_treffer")) n.erledigt.push_back(e);
        else n.offen.push_back(e);
    }
    QStringList zeilen, budgetzeilen;
    for (const marktlauf::Shopergebnis& e : n.erledigt)
        zeilen << QStringLiteral("■  ") + e.shop + QStringLiteral("\n     ") + (e.grund.isEmpty() ? t("Grund unbekannt.") : e.grund);
    for (const marktlauf::Shopergebnis& e : n.budget)
        budgetzeilen << QStringLiteral("⏳  ") + e.shop + QStringLiteral("\n     ") +
                            (e.grund.isEmpty() ? t("Wegen des Zeitlimits nicht vollständig geprüft.") : e.grund);
    QStringList bloecke;
    if (!zeilen.isEmpty())
        bloecke << t("Bei diesen Händlern liegt es an etwas anderem:") + QStringLiteral("\n\n") + zeilen.join(QStringLiteral("\n\n"));
    if (!budgetzeilen.isEmpty())
        bloecke << t("Nur wegen des Zeitlimits nicht fertig geprüft (keine Einrichtung nötig):") + QStringLiteral("\n\n") +
                       budgetzeilen.join(QStringLiteral("\n\n"));
    n.details = bloecke.join(QStringLiteral("\n\n"));
    return n;
}

void MarktvergleichDialog::_lauf_fertig(marktlauf::Lauf* beendet, const marktlauf::Zusammenfassung& z) {
    lauf = nullptr;
    // Not inside its own report: the run is still emitting, and a box below may wait long.
    if (beendet) beendet->deleteLater();
    _eingang_uebernehmen();
    _sperren(false);
    balken->setVisible(false);
    QString text = sprache::t_n("{n} Artikel bei {mit} von {geprueft} geprüften Händlern gefunden",
                                "{n} Artikel bei {mit} von {geprueft} geprüften Händlern gefunden",
                                static_cast<qint64>(alle_treffer.size()),
                                {{u"mit", basis::ganz_anzeige(z.mit_treffern)}, {u"geprueft", basis::ganz_anzeige(z.geprueft)}});
    if (z.abgebrochen) text += t(" (abgebrochen)");
    _melden(text, alle_treffer.empty() ? QStringLiteral("warnung") : QStringLiteral("gut"));
    // A cancelled run, or one ended by closing the window, asks nothing.
    if (!z.ohne_treffer.isEmpty() && !z.abgebrochen && !_schliesst) _nachbereiten(z);
}

void MarktvergleichDialog::_nachbereiten(const marktlauf::Zusammenfassung& z) {
    _stand_ermitteln();
    const Nachbereitung n = nachbereitung(z, _frisch_eingerichtet);
    if (!n.offen.empty()) {
        QStringList namen, domains;
        for (const marktlauf::Shopergebnis& e : n.offen) {
            namen << e.shop;
            domains << e.domain;
        }
        rueckfrage::Meldung m;
        m.art = rueckfrage::Art::frage;
        m.titel = t("Diese Händler lassen sich einrichten");
        m.text = sprache::t_n("{n} Händler hat nichts geliefert:", "{n} Händler haben nichts geliefert:",
                              static_cast<qint64>(n.offen.size())) +
                 QStringLiteral("\n\n   ") + namen.join(QStringLiteral(", "));
        m.informativ = t("Im Assistenten führen Sie die Suche einmal selbst vor – Händler öffnen, Cookie-Hinweis "
                         "bestätigen, beim Händler suchen. Danach weiß das Programm, wie dieser Händler durchsucht wird.");
        if (!n.details.isEmpty()) {
            m.informativ += QStringLiteral("\n\n") + t("Die Gründe der übrigen Händler sind unten aufklappbar.");
            m.details = n.details;
        }
        m.eigene_knoepfe = {{t("Jetzt einrichten …"), QMessageBox::AcceptRole}, {t("Später"), QMessageBox::RejectRole}};
        m.eigene_vorgabe = 0;
        QPointer<MarktvergleichDialog> selbst(this);
        const int gewaehlt = rueckfrage::dienst().meldung_wahl(this, m);
        if (selbst && gewaehlt == 0) shops_einrichten(domains);
        return;
    }
    if (n.details.isEmpty()) return;
    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::information;
    m.titel = t("Nicht überall gab es Treffer");
    m.text = sprache::t_n("Bei {n} Händler kam nichts heraus.", "Bei {n} Händlern kam nichts heraus.",
                          static_cast<qint64>(n.erledigt.size() + n.budget.size()));
    m.informativ = t("Die einzelnen Gründe je Händler sind unten aufklappbar.");
    m.details = n.details;
    rueckfrage::dienst().meldung(this, m);
}

}  // namespace marktvergleich
