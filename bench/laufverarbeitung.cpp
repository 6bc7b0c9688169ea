// The price run's result handler on the measured data: 1,000 synthetic results (field results
// near the last prices and a page record, some with a price-change receipt) handed to the run
// control as the run would hand them, without pages. Half of the sources have their history
// cut to 20 rows beforehand, the other half keep the generated 200, so the two means show
// whether the work per result grows with the length of the history.

#include "bench.h"
#include "lokales_web.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "db/zeilen.h"
#include "laufsteuerung/laufsteuerung.h"

#include "bib/datenordner.h"
#include "bib/flushzaehler.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>

namespace bench {

namespace {

constexpr int JE_GRUPPE = 500;
constexpr int KURZER_VERLAUF = 20;
// Every n-th result comes with a price-change receipt and its picture.
constexpr int BELEG_ALLE = 10;

std::string u8(const QString& t) { return t.toUtf8().toStdString(); }

QString preistext(double preis) { return basis::zahl_de(preis, 2) + QStringLiteral(" €"); }

QByteArray belegbild() {
    QImage bild(480, 320, QImage::Format_RGB32);
    bild.fill(Qt::white);
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "JPEG", 80);
    return bytes;
}

struct Vorbereitet {
    qint64 id = 0;
    basis::Json ergebnisse;
    std::optional<basis::Json> beleg;
    qint64 preisfeld = 0;
    QString preis_wert;
    // The picture field's web address, which the stored reading has fetched; empty where it
    // names none.
    QString bild;
};

// One source's result: every field read "ok", the price a little off the last one (a
// receipt-worthy jump for every tenth), the picture field with its known address, and the
// page record of a normal page.
Vorbereitet vorbereiten(db::Datenbank& datenbank, const db::Zeile& quelle, int nummer, Zufall& zufall) {
    Vorbereitet v;
    v.id = db::ganz_oder(quelle, u"id");
    const double alt = db::zahl_oder(quelle, u"letzter_preis", 10.0);
    // By pairs, so that both groups of the run get the same share.
    const bool mit_beleg = (nummer / 2) % BELEG_ALLE == 0;
    const double neu = basis::runden(alt * (mit_beleg ? 1.08 : 1.0 + zufall.zahl(-0.004, 0.004)), 2);
    v.ergebnisse = basis::Json::array();
    for (const db::Zeile& f : datenbank.felder(v.id)) {
        const QString name = db::text_oder(f, u"name");
        basis::Json r = basis::Json::object();
        r["feld_id"] = db::ganz_oder(f, u"id");
        if (db::ganz_oder(f, u"ist_preis") != 0) {
            v.preisfeld = db::ganz_oder(f, u"id");
            v.preis_wert = preistext(neu);
            r["wert"] = u8(v.preis_wert);
            r["zahl"] = neu;
            r["waehrung"] = "EUR";
        } else if (name == db::PRODUKTBILD_NAME) {
            const QString bild = db::text_oder(f, u"letzter_wert", db::text_oder(quelle, u"bild_url"));
            const QString adresse = basis::trimmen(bild);
            if (adresse.startsWith(u"http://", Qt::CaseInsensitive) || adresse.startsWith(u"https://", Qt::CaseInsensitive))
                v.bild = adresse;
            r["wert"] = u8(bild);
            r["zahl"] = nullptr;
            r["waehrung"] = nullptr;
        } else {
            // Other fields show what they showed last time.
            r["wert"] = u8(db::text_oder(f, u"letzter_wert", QStringLiteral("1,99 € / 100 g")));
            r["zahl"] = nullptr;
            r["waehrung"] = nullptr;
        }
        r["status"] = "ok";
        r["ausweichweg"] = "";
        v.ergebnisse.push_back(std::move(r));
    }
    basis::Json seite = basis::Json::object();
    seite["feld_id"] = "__aktion__";
    for (const char* k : {"streichpreis", "aktion_text", "staffel", "staffelpreis", "staffelmenge"}) seite[k] = "";
    seite["produktname"] = u8(db::text_oder(quelle, u"bezeichnung"));
    seite["marke"] = u8(db::text_oder(quelle, u"marke"));
    seite["gtin"] = u8(db::text_oder(quelle, u"ean"));
    for (const char* k : {"haendler_nr", "hersteller_nr"}) seite[k] = "";
    seite["inhalt"] = u8(db::text_oder(quelle, u"inhalt"));
    seite["produktbild"] = u8(db::text_oder(quelle, u"bild_url"));
    seite["seitenstatus"] = "";
    seite["login_sichtbar"] = false;
    seite["konto_angemeldet"] = false;
    seite["status"] = "ok";
    seite["wert"] = "";
    seite["zahl"] = nullptr;
    seite["waehrung"] = nullptr;
    seite["ausweichweg"] = "";
    v.ergebnisse.push_back(std::move(seite));

    if (mit_beleg) {
        basis::Json b = basis::Json::object();
        b["alter_preis"] = alt;
        b["neuer_preis"] = neu;
        b["aenderung_prozent"] = basis::runden((neu - alt) / alt * 100.0, 3);
        b["waehrung"] = "EUR";
        b["url"] = u8(db::text_oder(quelle, u"url"));
        b["titel"] = u8(db::text_oder(quelle, u"bezeichnung"));
        b["text"] = u8(QStringLiteral("Preis: ") + v.preis_wert);
        b["modus"] = "beides";
        v.beleg = std::move(b);
    }
    return v;
}

qint64 ganz(db::Datenbank& datenbank, QStringView sql, const std::vector<db::Wert>& parameter = {}) {
    return db::als_ganz(datenbank.con.wert(sql, parameter)).value_or(-1);
}

}  // namespace

void lauf_verarbeiten(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    // Receipt pictures and cached product pictures go to a folder of this run, not to the
    // user's data folder.
    testbib::Datenordner ordner;
    // Each run takes sources no earlier run of this process has handled.
    static std::set<qint64> benutzt;

    std::vector<db::Zeile> quellen;
    for (const db::Zeile& q : datenbank.con.abfrage(
             u"SELECT * FROM artikel WHERE aktiv = 1 AND letzter_status = 'ok' AND letzter_preis > 0 ORDER BY id")) {
        if (benutzt.count(db::ganz_oder(q, u"id"))) continue;
        quellen.push_back(q);
        if (quellen.size() == 2 * JE_GRUPPE) break;
    }
    // A smaller file (the tests' smoke run) gives what it has, one source per group at least.
    if (quellen.size() < 2)
        throw basis::Laufzeitfehler(QStringLiteral("Zu wenige lesbare Quellen: %1, mindestens 2.").arg(quellen.size()));
    const double je_gruppe_kurz = double((quellen.size() + 1) / 2);
    const double je_gruppe_lang = double(quellen.size() / 2);

    // Every other source gets a short history (untimed); the two groups alternate, so that
    // neither profits from caches the other has warmed.
    const auto kurz_gehalten = [](size_t i) { return i % 2 == 0; };
    for (size_t i = 0; i < quellen.size(); ++i)
        if (kurz_gehalten(i)) datenbank.verlauf_kuerzen(db::ganz_oder(quellen[i], u"id"), KURZER_VERLAUF);
    const qint64 kurz = ganz(datenbank, u"SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?",
                             {db::ganz_oder(quellen[0], u"id")});
    const qint64 lang = ganz(datenbank, u"SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?",
                             {db::ganz_oder(quellen[1], u"id")});

    Zufall zufall(7);
    std::vector<Vorbereitet> vorbereitet;
    vorbereitet.reserve(quellen.size());
    for (size_t i = 0; i < quellen.size(); ++i) {
        vorbereitet.push_back(vorbereiten(datenbank, quellen[i], int(i), zufall));
        benutzt.insert(vorbereitet.back().id);
    }
    const QByteArray bild = belegbild();
    // The pictures' servers never answer, as unreachable hosts would: the fetches the stored
    // readings start are still running or queued when the program ends, and its way out must
    // not wait for them.
    for (const Vorbereitet& v : vorbereitet) {
        if (v.bild.isEmpty()) continue;
        const QUrl url(v.bild);
        nie_antworten(url.host(), url.path());
    }

    QLabel meldung;
    laufsteuerung::Anbindung anbindung;
    anbindung.db = &datenbank;
    anbindung.meldung = &meldung;
    anbindung.still = true;
    laufsteuerung::Laufsteuerung steuerung(anbindung);

    const qint64 verlauf_vorher = ganz(datenbank, u"SELECT COALESCE(MAX(id), 0) FROM verlauf");
    const qint64 belege_vorher = ganz(datenbank, u"SELECT COUNT(*) FROM preisbeleg");
    double ms_kurz = 0;
    double ms_lang = 0;
    // Processor time beside the wall time: the difference is time spent waiting, mostly for
    // the disk to confirm each result's commit.
    const std::clock_t cpu_vorher = std::clock();
    // The disk flushes of the stored readings: the store's own checkpoints only, none for a
    // reading's look at whether an import writes.
    const qint64 flushes_vorher = testbib::flushes();
    lauf.messen([&] {
        QElapsedTimer uhr;
        for (size_t i = 0; i < vorbereitet.size(); ++i) {
            uhr.start();
            Vorbereitet& v = vorbereitet[i];
            if (v.beleg) steuerung._preisbeleg_merken(v.id, *v.beleg, bild);
            steuerung._ergebnis(v.id, v.ergebnisse);
            (kurz_gehalten(i) ? ms_kurz : ms_lang) += double(uhr.nsecsElapsed()) / 1e6;
        }
    });
    const double cpu_ms = double(std::clock() - cpu_vorher) * 1000.0 / CLOCKS_PER_SEC;
    const qint64 flushes = testbib::flushes() - flushes_vorher;

    // The picture fetches of the stored readings start from the event loop after their
    // result: timed on their own, and every one must have started.
    QElapsedTimer bilderuhr;
    bilderuhr.start();
    QCoreApplication::sendPostedEvents();
    const double ms_bilder = double(bilderuhr.nsecsElapsed()) / 1e6;
    qint64 bilder_erwartet = 0;
    for (const Vorbereitet& v : vorbereitet) bilder_erwartet += !v.bild.isEmpty();
    if (steuerung.stand()._bilder_angefragt != bilder_erwartet)
        throw basis::Laufzeitfehler(QStringLiteral("Nur %1 von %2 Bildabrufen wurden angestoßen.")
                                        .arg(steuerung.stand()._bilder_angefragt)
                                        .arg(bilder_erwartet));

    // The work was done: one new history row per result, the price fields hold the new
    // values, and the receipts are stored.
    const qint64 neue_zeilen = ganz(datenbank, u"SELECT COUNT(*) FROM verlauf WHERE id > ?", {verlauf_vorher});
    if (neue_zeilen != qint64(vorbereitet.size()))
        throw basis::Laufzeitfehler(
            QStringLiteral("Die Ergebnisse wurden nicht verarbeitet: %1 statt %2 neue Verlaufszeilen (ist der "
                           "Ergebnis-Handler noch ein Platzhalter?).")
                .arg(neue_zeilen)
                .arg(vorbereitet.size()));
    int felder_neu = 0;
    for (const Vorbereitet& v : vorbereitet)
        felder_neu += db::als_text(datenbank.con.wert(u"SELECT letzter_wert FROM feld WHERE id = ?", {v.preisfeld})) ==
                      v.preis_wert;
    if (felder_neu != int(vorbereitet.size()))
        throw basis::Laufzeitfehler(
            QStringLiteral("Nur %1 von %2 Preisfeldern tragen den neuen Wert.").arg(felder_neu).arg(vorbereitet.size()));
    const qint64 belege = ganz(datenbank, u"SELECT COUNT(*) FROM preisbeleg") - belege_vorher;
    if (belege <= 0) throw basis::Laufzeitfehler(QStringLiteral("Es wurde kein Preisbeleg gespeichert."));
    if (datenbank.con.in_transaktion())
        throw basis::Laufzeitfehler(QStringLiteral("Nach dem letzten Ergebnis ist noch eine Transaktion offen."));

    const double gesamt = ms_kurz + ms_lang;
    std::fprintf(stdout,
                 "  lauf_verarbeiten: %d Ergebnisse, %lld Belege, im Mittel %.3f ms je Ergebnis "
                 "(Verlauf %lld Zeilen: %.3f ms, Verlauf %lld Zeilen: %.3f ms; Rechenzeit %.3f ms je Ergebnis; "
                 "danach %lld Bildabrufe angestoßen: %.3f ms je Ergebnis; %lld Flushes der Platte) "
                 "(Ziel höchstens 0.7 ms je Ergebnis)\n",
                 int(vorbereitet.size()), static_cast<long long>(belege), gesamt / double(vorbereitet.size()),
                 static_cast<long long>(kurz), ms_kurz / je_gruppe_kurz, static_cast<long long>(lang),
                 ms_lang / je_gruppe_lang,
                 cpu_ms / double(vorbereitet.size()), static_cast<long long>(bilder_erwartet),
                 ms_bilder / double(vorbereitet.size()), static_cast<long long>(flushes));
    std::fflush(stdout);
}

}  // namespace bench
