// The start-up access check over the measured file: one sample source chosen per (domain,
// profile) pair that the access store knows, up to the check's run holding its postings. The
// run itself loads no page (a stand-in that only counts its start).
#include "bench.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "bib/scheinlauf.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "laufsteuerung/laufsteuerung.h"
#include "shopzugang/shopzugang.h"

#include <QLabel>
#include <QSet>

#include <cstdio>
#include <memory>
#include <utility>

namespace bench {

void zugang_startpruefung(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    // The generated file knows no logins: every pair of the sources is stored as checked, as a
    // user who logged in at each retailer and profile has it. Not timed.
    QSet<std::pair<QString, QString>> paare;
    for (const db::Zeile& z : datenbank.con.abfrage(u"SELECT url, browserprofil FROM artikel")) {
        QString profil = db::als_text(z.wert("browserprofil"));
        if (profil.isEmpty()) profil = QStringLiteral("Standard");
        paare.insert({db::domain_von(db::als_text(z.wert("url"))), profil});
    }
    for (const auto& [domain, profil] : paare)
        shopzugang::_shopzugang_setzen(&datenbank, domain, profil, QStringLiteral("geprueft"));

    QLabel meldung;
    laufsteuerung::Anbindung anbindung;
    anbindung.db = &datenbank;
    anbindung.meldung = &meldung;
    anbindung.shopfenster_offen = [] { return false; };
    laufsteuerung::Laufsteuerung steuerung(anbindung);
    testbib::Scheinlauffabrik fabrik;
    fabrik.installieren(steuerung);
    // The program chooses on a worker from 2,000 sources on; the smoke run's small file takes
    // that way too.
    steuerung.posten_nebenher_ab(1);

    qint64 laengste = 0;
    bool nebenher = false;
    lauf.messen([&] {
        laengste = laengster_stillstand(
            [&] {
                steuerung._zugang_startpruefung();
                nebenher = steuerung.startpruefung_waehlt();
            },
            [&] { return fabrik.letzter || !steuerung.startpruefung_waehlt(); });
    });
    if (!nebenher) throw basis::Laufzeitfehler(QStringLiteral("Die Zugangsprüfung hat nicht nebenher gewählt."));

    // The check's run got one posting per pair whose sample has a field to read (at most one
    // per pair), each with one field and its source's record.
    if (!fabrik.letzter || fabrik.letzter->gestartet != 1)
        throw basis::Laufzeitfehler(QStringLiteral("Die Zugangsprüfung wurde nicht gestartet."));
    const basis::Json& posten = fabrik.letzter->werte.posten;
    const qint64 paarzahl = qint64(paare.size());
    const qint64 postenzahl = posten.is_array() ? qint64(posten.size()) : -1;
    if (postenzahl <= 0 || postenzahl > paarzahl || qint64(steuerung.zugangscheck_meta().size()) != postenzahl)
        throw basis::Laufzeitfehler(QStringLiteral("Die Zugangsprüfung hat %1 Posten für %2 Paare.")
                                        .arg(postenzahl)
                                        .arg(paarzahl));
    for (const basis::Json& p : posten)
        if (!p.is_object() || p.value("felder", basis::Json()).size() != 1 || !p.value("artikel", basis::Json()).is_object())
            throw basis::Laufzeitfehler(QStringLiteral("Ein Posten der Zugangsprüfung hat kein Feld oder keine Quelle."));
    std::printf("zugang_startpruefung: %lld Quellen, %lld Posten für %lld Paare, längste Pause des Fensters %lld ms\n",
                static_cast<long long>(datenbank.anzahl_artikel()), static_cast<long long>(postenzahl),
                static_cast<long long>(paarzahl), static_cast<long long>(laengste));
    fabrik.letzter->abbrechen();
}

}  // namespace bench
