// Action cases without a window: the findings and their signatures, first-seen times and
// their map (written once, event times, zones, pruning that keeps live findings),
// acknowledgements over two derivations, order, badge counts, the conspicuity list, the
// reading rules of the stored maps and the group-state text.

#include "auswertungen/faelle.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "theme/farben.h"

#include "bib/datenordner.h"

#include "db/stammdatengrenzen.h"

#include <QtTest>

#include <algorithm>
#include <memory>

using namespace auswertungen;
using benachrichtigungen::Preisereignis;

namespace {

// Decodes UTF-8, so literals with umlauts, "€", "·" or "—" compare correctly.
QString s(const char* t) { return QString::fromUtf8(t); }

// Derives the deviation from the two prices: 12.5 against 10.0 gives 25 %. The median must not be
// zero. The position is "darueber" in every row, even for equal prices, so tests vary the prices
// and not the position.
db::MarktpositionZeile darueber(const QString& nummer, double eigen, double median, const QString& name = {}) {
    db::MarktpositionZeile z;
    z.eigene_nummer = nummer;
    z.bezeichnung = name;
    z.eigener_preis = eigen;
    z.markt_median = median;
    z.abstand_prozent = (eigen - median) / median * 100;
    z.lage = s("darueber");
    return z;
}

// Here the change is the input and the new price follows from it: -12 turns 10.0 into 8.8. The
// default time lies on the day before the test clock's start, so an event's own time can be told
// from "now".
Preisereignis ereignis(qint64 id, const QString& nummer, double prozent, const QString& zeit = s("2026-01-14T08:00:00")) {
    Preisereignis e;
    e.artikel_id = id;
    e.eigene_nummer = nummer;
    e.zeitpunkt = zeit;
    e.shop = s("shop.test");
    e.vorher = 10.0;
    e.jetzt = 10.0 * (1 + prozent / 100);
    e.prozent = prozent;
    return e;
}

// The two formatters, price first and percentage second, are handed to the derivation. They use
// QString::number, which ignores the locale, so the expected reasons read "12.50 €" with a point.
Fallformate formate() {
    return {[](std::optional<double> w) { return w ? QString::number(*w, 'f', 2) + s(" €") : s("—"); },
            [](std::optional<double> w) { return w ? QString::number(*w, 'f', 1) + s(" %") : s("—"); }};
}

// Carries the state from one derivation to the next. Tests change the market rows, events or
// acknowledgements and call laufen() again to see what remains of the earlier run.
struct Ableitung {
    db::MarktpositionErgebnis mp;
    Preisereignisse ev;
    // Both maps start as empty objects, the same form that fallkarte_lesen gives for an empty
    // setting.
    basis::Json entstehungen = basis::Json::object();
    basis::Json quittierungen = basis::Json::object();

    // One derivation; a changed first-seen map is taken over as the next one's.
    Fallableitung laufen() {
        // Builds the group state from the number alone, which makes the signature of a missing
        // market price predictable: C-3 yields [[1, "C-3"]].
        const auto staende = [](const QString& n) { return QStringLiteral("[[1, \"%1\"]]").arg(n); };
        Fallableitung e = faelle_ableiten(mp, auffaelligkeiten(mp, ev), staende, entstehungen, quittierungen,
                                          theme::HELL, formate());
        // The result carries a first-seen map only when it changed; otherwise the previous one
        // stays in use. Acknowledgements are not touched here, so tests set them between two runs.
        if (e.entstehungen) entstehungen = *e.entstehungen;
        return e;
    }
};

// Keeps the order of the cases, so one comparison checks both selection and sorting.
QStringList kennungen(const QList<Handlungsfall>& faelle) {
    QStringList k;
    for (const auto& f : faelle) k << f.kennung;
    return k;
}

}  // namespace

// The tests count on a clock that starts at 10:00 on 15 January 2026 and moves on when they
// advance it; the exact first-seen times they expect follow from that.
class TestHandlungsfaelle : public QObject {
    Q_OBJECT

    std::unique_ptr<basis::TestUhr> uhr;

private slots:
    // Event times with a zone are turned into local time, so the zone has to be fixed before the
    // first test runs. In January Berlin is one hour ahead of UTC.
    void initTestCase() { qputenv("TZ", "Europe/Berlin"); }
    // Runs before each test and each data row, so an earlier vorspulen() does not carry over.
    void init() { uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 1, 15), QTime(10, 0))); }
    // Assigning in init() alone would build the new clock before the old one is destroyed.
    // Resetting here makes sure that two never exist at the same time.
    void cleanup() { uhr.reset(); }

    void befunde() {
        Ableitung a;
        // 25 % above the median makes this case critical. The event for "a-1" below joins it,
        // because cases are grouped by the number without regard to case.
        a.mp.details.push_back(darueber(s("A-1"), 12.5, 10.0, s("Saft")));
        a.mp.details.push_back(darueber(s("B-2"), 10.5, 10.0));  // 5 %: observe
        db::MarktpositionLuecke l;
        l.eigene_nummer = s("C-3");
        l.bezeichnung = s("Tee");
        a.mp.ohne_markt_details.push_back(l);
        a.ev.push_back(ereignis(7, s("a-1"), -12.0));
        // A price event of 0 % is no price change: no case of its own, nothing added to B-2's.
        a.ev.push_back(ereignis(8, s("D-4"), 0.0));
        a.ev.push_back(ereignis(9, s("B-2"), 0.0));
        const Fallableitung e = a.laufen();
        // Cases are sorted by descending rank, so the missing market price with 1500 stands
        // between the critical case and the merely observed one.
        QCOMPARE(kennungen(e.offen), (QStringList{s("A-1"), s("C-3"), s("B-2")}));
        QCOMPARE(e.offen[2].probleme, QStringList{s("VK prüfen")});
        const Handlungsfall& f = e.offen[0];
        QCOMPARE(f.probleme, (QStringList{s("VK prüfen"), s("Preisänderung prüfen")}));
        // Problems and reasons run in parallel, the price finding before the change event.
        QCOMPARE(f.gruende, (QStringList{s("Eigener VK 12.50 € · Marktmitte 10.00 € · 25.0 %"),
                                         s("shop.test: 10.00 € → 8.80 € · -12.0 %")}));
        QCOMPARE(f.status, 2);
        // The rank fits 1000 per status level plus the larger magnitude: 2 × 1000 + 25, where the
        // event's 12 is the smaller one.
        QCOMPARE(f.rang, 2025.0);
        QCOMPARE(f.status_text, s("Kritisch"));
        QCOMPARE(f.farbe, theme::HELL.at(s("fehler")));
        QCOMPARE(f.bezeichnung, s("Saft"));
        // The fingerprint is the JSON text of the case's signatures, each a string in itself,
        // hence the escaped quotes. The change stands before the price finding here, although the
        // problems list them the other way round.
        QCOMPARE(f.fingerabdruck,
                 s("[\"aenderung:[7,\\\"2026-01-14T08:00:00\\\",10.0,8.8]\",\"vk:[12.5,10.0,25.0]\"]"));
        // The group state is embedded in the signature, so any change to that text gives the case
        // a new fingerprint.
        QCOMPARE(e.offen[1].fingerabdruck, s("[\"markt-fehlt:[[1, \\\"C-3\\\"]]\"]"));
        QCOMPARE(e.offen[1].rang, 1500.0);
        QCOMPARE(e.offen[1].status_text, s("Warnung"));
        QCOMPARE(e.offen[2].status_text, s("Beobachten"));
        QCOMPARE(e.offen[2].farbe, theme::HELL.at(s("akzent")));
        // The market row had no name, so a dash stands in the case.
        QCOMPARE(e.offen[2].bezeichnung, s("—"));
        // The later of the two first-seen times: now, not the event's earlier time.
        QCOMPARE(f.entstanden_am, s("2026-01-15T10:00:00"));
    }

    // A derivation large enough to work out its findings on several threads gives every case
    // what its findings give on their own.
    void grosse_ableitung_wie_einzeln() {
        Ableitung gross;
        for (int i = 0; i < 3000; ++i) {
            // Padding to four digits keeps the numbers equally long. The event gets the lower-case
            // form, so each case needs the folded key to find both of its findings.
            const QString n = QStringLiteral("N-%1").arg(i, 4, 10, QLatin1Char('0'));
            // Rising own prices give each article its own deviation, from 100 % for the first up
            // to 399.9 % for the last. N-2999 must therefore come first.
            gross.mp.details.push_back(darueber(n, 20.0 + i / 100.0, 10.0, n));
            gross.ev.push_back(ereignis(i + 1, n.toLower(), 5.0 + i % 7));
        }
        const Fallableitung e = gross.laufen();
        QCOMPARE(e.offen.size(), qsizetype(3000));
        QCOMPARE(e.offen.front().kennung, s("N-2999"));
        // Takes eleven samples from index 0 to 2990 instead of deriving all 3000 cases a second
        // time.
        for (int i = 0; i < 3000; i += 299) {
            Ableitung einzeln;
            // Market row and event with the same index belong to the same article, so the single
            // derivation sees exactly the two findings of that case.
            einzeln.mp.details = {gross.mp.details[static_cast<std::size_t>(i)]};
            einzeln.ev = {gross.ev[static_cast<std::size_t>(i)]};
            const Fallableitung allein = einzeln.laufen();
            const QString kennung = einzeln.mp.details.front().eigene_nummer;
            const auto fall = std::find_if(e.offen.begin(), e.offen.end(),
                                           [&](const Handlungsfall& f) { return f.kennung == kennung; });
            QVERIFY(fall != e.offen.end());
            // Two reasons show that the event was joined to the market finding. Without this
            // check, a pair lost in both derivations would still compare equal.
            QCOMPARE(fall->gruende.size(), qsizetype(2));
            // Compares the whole case, including rank, fingerprint and first-seen time; the clock
            // has not been advanced between the two derivations.
            QCOMPARE(*fall, allein.offen.front());
        }
    }

    void entstehungen_einmal_geschrieben() {
        Ableitung a;
        a.mp.details.push_back(darueber(s("A-1"), 12.5, 10.0));
        // The trailing Z marks UTC and the fraction is a quarter of a second; both must survive
        // the conversion checked below.
        a.ev.push_back(ereignis(7, s("E-1"), 30.0, s("2026-01-14T07:00:00.250Z")));
        const Fallableitung erste = a.laufen();
        QVERIFY(erste.entstehungen);
        // One entry per finding: the price finding of A-1 and the event of E-1.
        QCOMPARE(erste.entstehungen->size(), std::size_t(2));
        // The pointer leads into erste.offen. That list is const and is not detached or changed,
        // so the pointer stays valid for the checks below.
        const Handlungsfall* e1 = nullptr;
        for (const auto& f : erste.offen)
            if (f.kennung == s("E-1")) e1 = &f;
        QVERIFY(e1);
        // The event's instant in local time, without zone, its fraction kept.
        QCOMPARE(e1->entstanden_am, s("2026-01-14T08:00:00.250000"));
        // The map is keyed by a name of fixed length made from the signature, not by the signature
        // text or the article number.
        const QString name = signatur_name(s("vk:[12.5,10.0,25.0]"));
        QCOMPARE(name.size(), 64);
        // A finding that comes from the market has no time of its own, so it is dated by the
        // clock.
        QCOMPARE(QString::fromStdString((*erste.entstehungen)[name.toStdString()].get<std::string>()),
                 s("2026-01-15T10:00:00"));

        // An hour later the findings carry the same signatures. No map is returned to be written,
        // and the case keeps its first time instead of moving to 11:00.
        uhr->vorspulen(3'600'000);
        const Fallableitung zweite = a.laufen();
        QVERIFY(!zweite.entstehungen);
        QCOMPARE(zweite.offen[0].entstanden_am, erste.offen[0].entstanden_am);
    }

    // An unreadable stored time is replaced; a readable one stays.
    void entstehung_unlesbar() {
        Ableitung a;
        a.mp.details.push_back(darueber(s("A-1"), 12.5, 10.0));
        // Placed under the very name the derivation will look up, so the unreadable text is found
        // and has to be replaced, not merely passed by.
        a.entstehungen[signatur_name(s("vk:[12.5,10.0,25.0]")).toStdString()] = "gestern";
        const Fallableitung e = a.laufen();
        QVERIFY(e.entstehungen);
        QCOMPARE(e.offen[0].entstanden_am, s("2026-01-15T10:00:00"));
    }

    void quittieren_ueber_zwei_ableitungen() {
        Ableitung a;
        a.mp.details.push_back(darueber(s("A-1"), 12.5, 10.0));
        a.mp.details.push_back(darueber(s("B-2"), 13.0, 10.0));
        const Fallableitung erste = a.laufen();
        QCOMPARE(erste.offen.size(), qsizetype(2));
        // A stored entry for "a-1" is overwritten, since both fold to one key.
        a.quittierungen["a-1"] = "alt";
        // B-2 with 30 % sorts before A-1 with 25 %, so index 1 is A-1. The function returns a new
        // map, which has to be assigned back.
        a.quittierungen = quittierungen_setzen(a.quittierungen, {erste.offen[1]});
        // The entry is keyed by the folded number and holds the short form of the fingerprint, not
        // its full text.
        QCOMPARE(basis::json_qtext(a.quittierungen, basis::JsonStil::kompakt),
                 s("{\"a-1\":\"%1\"}").arg(fingerabdruck_kurz(s("[\"vk:[12.5,10.0,25.0]\"]"))));

        uhr->vorspulen(60'000);
        const Fallableitung zweite = a.laufen();
        // Only the acknowledged case is hidden; it is still counted in verdeckt.
        QCOMPARE(kennungen(zweite.offen), QStringList{s("B-2")});
        QCOMPARE(zweite.verdeckt, 1);

        // The market moves: the case is open again, first seen now.
        uhr->vorspulen(60'000);
        // The own price is the same, but the new median gives a new signature. The acknowledged
        // fingerprint no longer matches, and the deviation falls from 25 % to about 20.2 %.
        a.mp.details[0] = darueber(s("A-1"), 12.5, 10.4);
        const Fallableitung dritte = a.laufen();
        QCOMPARE(kennungen(dritte.offen), (QStringList{s("B-2"), s("A-1")}));
        QCOMPARE(dritte.verdeckt, 0);
        // The new signature had no first-seen entry, so it takes the time after two steps of one
        // minute each.
        QCOMPARE(dritte.offen[1].entstanden_am, s("2026-01-15T10:02:00"));

        // A second finding also changes the fingerprint.
        a.quittierungen = quittierungen_setzen(a.quittierungen, {dritte.offen[1]});
        QCOMPARE(a.laufen().verdeckt, 1);
        // A change of 4 % is small, yet it adds a signature to the case. That alone is enough to
        // lift the acknowledgement.
        a.ev.push_back(ereignis(3, s("A-1"), 4.0));
        QCOMPARE(a.laufen().verdeckt, 0);
    }

    // A map above the limit loses only findings this derivation did not see, oldest first.
    void beschneiden_data() {
        QTest::addColumn<int>("lebend");
        QTest::addColumn<int>("alt");
        QTest::addColumn<int>("danach");
        QTest::addColumn<int>("alte_bleiben");
        // The expected sizes fit a limit of 2500 entries and a cut down to 2000. Live entries are
        // exempt: 2600 of them stay, and the new one makes 2601.
        QTest::newRow("2600 lebende") << 2600 << 0 << 2601 << 0;
        // The first run cuts 2610 entries to 2000, of which 10 are live and 1990 old. The second
        // run then adds one new finding, which gives 2001.
        QTest::newRow("10 lebende, 2600 alte") << 10 << 2600 << 2001 << 1990;
        // The live entries alone exceed 2000, so all 500 old ones go and nothing else can be
        // removed.
        QTest::newRow("2100 lebende, 500 alte") << 2100 << 500 << 2101 << 0;
        // Exactly 2500 is still within the limit, so nothing is cut; the next row shows the same
        // with old entries in the map.
        QTest::newRow("genau 2500") << 2499 << 0 << 2500 << 0;
        QTest::newRow("2500 mit alten") << 2000 << 499 << 2500 << 499;
    }
    void beschneiden() {
        QFETCH(int, lebend);
        QFETCH(int, alt);
        QFETCH(int, danach);
        QFETCH(int, alte_bleiben);
        Ableitung a;
        QSet<QString> lebende_namen;
        // Minutes and seconds are counted up from the index, so a higher number also means a later
        // time. With at most 2600 entries the hour is never exceeded and no time repeats.
        for (int i = 0; i < alt; ++i)
            a.entstehungen[QStringLiteral("alt%1").arg(i, 5, 10, QChar(u'0')).toStdString()] =
                QStringLiteral("2025-01-01T00:%1:%2").arg(i / 60 % 60, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0')).toStdString();
        // Live findings seen long ago; one more is new, so the map is written.
        for (int i = 0; i < lebend; ++i) {
            // The signature is made of prices and not of the number, so rows with equal prices
            // would share one entry. A separate own price for each row keeps the map size equal to
            // the number of findings.
            auto z = darueber(QStringLiteral("L%1").arg(i), 11.0 + i / 1000.0, 10.0);
            a.mp.details.push_back(z);
        }
        // This run enters the live findings in the map and already cuts it when it is above the
        // limit.
        a.laufen();
        for (auto it = a.entstehungen.begin(); it != a.entstehungen.end(); ++it)
            if (!QString::fromStdString(it.key()).startsWith(s("alt"))) {
                // Dates the live entries before all "alt" ones, so that cutting by age alone would
                // remove them first.
                it.value() = "2024-06-01T00:00:00";
                lebende_namen.insert(QString::fromStdString(it.key()));
            }
        // Without a new finding the next run would have nothing to write and would return no map
        // to check.
        a.mp.details.push_back(darueber(s("NEU"), 20.0, 10.0));
        const Fallableitung e = a.laufen();
        QVERIFY(e.entstehungen);
        QCOMPARE(int(e.entstehungen->size()), danach);
        for (const QString& name : lebende_namen) QVERIFY(e.entstehungen->contains(name.toStdString()));
        int alte = 0;
        // rfind with position 0 matches only at the start of the key, and each match adds one to
        // the count.
        for (auto it = e.entstehungen->begin(); it != e.entstehungen->end(); ++it) alte += it.key().rfind("alt", 0) == 0;
        QCOMPARE(alte, alte_bleiben);
        // Which old entries stay matters only if some went and some stayed. The highest number is
        // the newest, alt00000 the oldest.
        if (alte_bleiben > 0 && alte_bleiben < alt) {
            // The newest of the old ones stay.
            QVERIFY(e.entstehungen->contains(QStringLiteral("alt%1").arg(alt - 1, 5, 10, QChar(u'0')).toStdString()));
            QVERIFY(!e.entstehungen->contains(std::string("alt00000")));
        }
        // Nothing changed since: nothing to write, and no live case got a new time.
        uhr->vorspulen(1000);
        const Fallableitung wieder = a.laufen();
        QVERIFY(!wieder.entstehungen);
        // NEU first appeared in the run before and has the clock's time; all others must still
        // carry the date written into the map above.
        for (const auto& f : wieder.offen)
            if (f.kennung != s("NEU")) QCOMPARE(f.entstanden_am, s("2024-06-01T00:00:00"));
    }

    // Descending deviation decides first: 30, 25, 25, 15, 5. The tie at 25 % goes to "A" before
    // "b", although "b" was added first.
    void reihenfolge_und_zahlen() {
        Ableitung a;
        a.mp.details.push_back(darueber(s("b"), 12.5, 10.0));
        a.mp.details.push_back(darueber(s("A"), 12.5, 10.0));
        a.mp.details.push_back(darueber(s("C"), 13.0, 10.0));
        a.mp.details.push_back(darueber(s("D"), 11.5, 10.0));
        a.mp.details.push_back(darueber(s("E"), 10.5, 10.0));
        const Fallableitung e = a.laufen();
        QCOMPARE(kennungen(e.offen), (QStringList{s("C"), s("A"), s("b"), s("D"), s("E")}));
        Fallzahlen z = fallzahlen(e.offen);
        // C, A and b reach 20 % and are critical, D with 15 % is a warning, and E with 5 % enters
        // neither count.
        QCOMPARE(z.kritisch, 3);
        QCOMPARE(z.warnung, 1);
        // Acknowledges C, the first case. The count is taken from the open cases, so a hidden one
        // drops out of the badge.
        a.quittierungen = quittierungen_setzen(a.quittierungen, {e.offen[0]});
        z = fallzahlen(a.laufen().offen);
        QCOMPARE(z.kritisch, 2);
    }

    // One case per own-number key (trimmed, case-folded): the first finding names it; an event
    // finds its article's market row by that key too, and of two rows with one key the later.
    void fallschluessel_wie_artikelliste() {
        // All three spellings of X-1 have to fall into one case: two market rows with 15 % and 25
        // %, and an event with blanks around the idea of the same number.
        Ableitung a;
        a.mp.details.push_back(darueber(s("X-1"), 11.5, 10.0, s("erste")));
        a.mp.details.push_back(darueber(s("x-1 "), 12.5, 10.0, s("zweite")));
        a.ev.push_back(ereignis(3, s(" X-1"), 2.0));
        Preisereignis ohne_haendler = ereignis(4, s("STRASSE"), -12.0);
        ohne_haendler.shop.clear();
        a.ev.push_back(ohne_haendler);
        // The qualified name is needed because the test slot of the same name hides the free
        // function inside the class.
        const QList<Auffaelligkeit> liste = ::auswertungen::auffaelligkeiten(a.mp, a.ev);
        QCOMPARE(liste.size(), qsizetype(2));
        QCOMPARE(liste[0].ereignis.artikel_id, qint64(3));
        QVERIFY(liste[0].markt);
        QCOMPARE(liste[0].markt->bezeichnung, s("zweite"));
        // The score is the larger magnitude of event and market row: 25 from the later row beats
        // the event's 2 and the earlier row's 15.
        QCOMPARE(liste[0].punkte, 25.0);

        // Case folding turns ß into ss, so this row meets the event for STRASSE. Plain lower case
        // would leave them as two cases.
        a.mp.details.push_back(darueber(s("Straße"), 10.5, 10.0));
        const Fallableitung e = a.laufen();
        // The case is named "Straße" after the market row, although the event for STRASSE was
        // added earlier: market findings come before events.
        QCOMPARE(kennungen(e.offen), (QStringList{s("X-1"), s("Straße")}));
        QCOMPARE(e.offen[0].bezeichnung, s("erste"));
        // Unlike the conspicuity list, which uses one market row, the case keeps both rows with
        // the same key as findings, plus the event.
        QCOMPARE(e.offen[0].signaturen.size(), qsizetype(3));
        // An event without a shop shows a dash in the shop's place.
        QCOMPARE(e.offen[1].gruende.last(), s("—: 10.00 € → 8.80 € · -12.0 %"));
        QCOMPARE(fallschluessel(s(" X-1 ")), fallschluessel(s("x-1")));
    }

    // The conspicuity badges count by score at the bounds 20 and 10.
    void auffaelligkeiten_zaehlen() {
        QList<Auffaelligkeit> liste;
        // Both bounds are inclusive: 25 and 20 are critical, 19.99 and 10 are warnings, 9.99 and 0
        // are not counted.
        for (double punkte : {25.0, 20.0, 19.99, 10.0, 9.99, 0.0}) {
            Auffaelligkeit a;
            a.punkte = punkte;
            liste << a;
        }
        const Fallzahlen z = fallzahlen(liste);
        QCOMPARE(z.kritisch, 2);
        QCOMPARE(z.warnung, 2);
    }

    void auffaelligkeiten_data() {
        // The score is the larger magnitude of the event's change and the market deviation. Events
        // with the same source id, or without an id and with the same number, shrink to one entry,
        // the one with the highest score.
        QTest::addColumn<QList<double>>("aenderungen");
        QTest::addColumn<QList<qint64>>("ids");  // 0: no source id, the own number is the key
        QTest::addColumn<std::optional<double>>("abstand");  // of article "A" in the market
        QTest::addColumn<QList<double>>("punkte");
        QTest::addColumn<double>("erstes");  // the change of the first conspicuity's event
        QTest::newRow("vorzeichen egal") << QList<double>{-25} << QList<qint64>{1} << std::optional<double>(3.0)
                                         << QList<double>{25} << -25.0;
        // The market's 22 sets the score, but the entry still carries its event with the change of
        // 4 %.
        QTest::newRow("markt groesser") << QList<double>{4} << QList<qint64>{1} << std::optional<double>(22.0)
                                        << QList<double>{22} << 4.0;
        QTest::newRow("ohne marktsatz") << QList<double>{-7} << QList<qint64>{1} << std::optional<double>()
                                        << QList<double>{7} << -7.0;
        QTest::newRow("gleiche quelle") << QList<double>{12, 30} << QList<qint64>{1, 1} << std::optional<double>()
                                        << QList<double>{30} << 30.0;
        QTest::newRow("sortiert") << QList<double>{5, 9, 5} << QList<qint64>{1, 2, 3} << std::optional<double>()
                                  << QList<double>{9, 5, 5} << 9.0;
        // Equal scores of one key: the first event stays.
        QTest::newRow("gleiche punkte erste bleibt") << QList<double>{30, -30} << QList<qint64>{1, 1}
                                                     << std::optional<double>() << QList<double>{30} << 30.0;
        QTest::newRow("gleiche punkte ohne id") << QList<double>{-30, 30} << QList<qint64>{0, 0}
                                                << std::optional<double>() << QList<double>{30} << -30.0;
        // The market's 22 outweighs both changes, so the two scores are equal and the first event
        // stays, although the second changed more.
        QTest::newRow("markt gleich erste bleibt") << QList<double>{4, 6} << QList<qint64>{1, 1}
                                                   << std::optional<double>(22.0) << QList<double>{22} << 4.0;
    }
    void auffaelligkeiten() {
        QFETCH(QList<double>, aenderungen);
        QFETCH(QList<qint64>, ids);
        QFETCH(std::optional<double>, abstand);
        QFETCH(QList<double>, punkte);
        QFETCH(double, erstes);
        db::MarktpositionErgebnis mp;
        if (abstand) {
            // The row is numbered "a" and the events "A", so they meet only by the folded key. The
            // equal prices give 0 %, which the next line replaces with the deviation under test.
            db::MarktpositionZeile z = darueber(s("a"), 10, 10);
            z.abstand_prozent = abstand;
            mp.details.push_back(z);
        }
        Preisereignisse ev;
        for (int i = 0; i < aenderungen.size(); ++i) ev.push_back(ereignis(ids[i], s("A"), aenderungen[i]));
        const QList<Auffaelligkeit> liste = ::auswertungen::auffaelligkeiten(mp, ev);
        QList<double> gefunden;
        for (const auto& a : liste) gefunden << a.punkte;
        QCOMPARE(gefunden, punkte);
        QCOMPARE(liste[0].markt.has_value(), abstand.has_value());
        QCOMPARE(liste[0].ereignis.prozent, erstes);
        if (ids.size() == 3) QCOMPARE(liste[1].ereignis.artikel_id, qint64(1));  // equal scores keep their order
    }

    // A map of an earlier version keeps the whole fingerprint: its entry still hides its case,
    // and the next acknowledgement stores the short form.
    void quittierung_frueherer_fassung() {
        Ableitung a;
        a.mp.details.push_back(darueber(s("A-1"), 12.5, 10.0));
        const Fallableitung erste = a.laufen();
        QCOMPARE(erste.offen.size(), qsizetype(1));
        // Stores the full text of the fingerprint, whose length differs from the 16 characters of
        // the short form; both have to be recognised.
        a.quittierungen["a-1"] = erste.offen[0].fingerabdruck.toStdString();
        QCOMPARE(a.laufen().verdeckt, 1);
        // A value as long as the short form but with other content must not hide the case.
        a.quittierungen["a-1"] = "0123456789abcdef";
        QCOMPARE(a.laufen().verdeckt, 0);
        QVERIFY(quittiert_mit(fingerabdruck_kurz(erste.offen[0].fingerabdruck), erste.offen[0].fingerabdruck));
    }

    // "Acknowledge all" over 100,000 sources' cases: the stored map stays within what a setting
    // holds (a restore takes it), its newest entries kept, the oldest gone first; the cases set
    // last stay hidden.
    void grosse_karte_bleibt_in_der_grenze() {
        // Declared before the database, so it is set up first and destroyed last; the order of
        // these two lines matters.
        testbib::Datenordner ordner;
        db::Datenbank db;
        QList<Handlungsfall> faelle;
        for (int i = 0; i < 100'000; ++i) {
            Handlungsfall f;
            f.kennung = s("ART-%1").arg(i, 7, 10, QChar(u'0'));
            // QString::arg replaces both occurrences of %1, so each case gets its own fingerprint
            // from the index.
            f.fingerabdruck = s("[\"vk:[%1.5,10.0,25.0]\",\"fehlt:%1\"]").arg(i);
            faelle.append(f);
        }
        fallkarte_schreiben(db, QUITTIERUNGEN_SCHLUESSEL, quittierungen_setzen(fallkarte(db, QUITTIERUNGEN_SCHLUESSEL), faelle));
        const QString text = db.einstellung(QUITTIERUNGEN_SCHLUESSEL, {});
        // The limit applies to the text as stored, not to the number of entries.
        QVERIFY2(text.size() <= db::LANGTEXT_HOECHSTENS, qPrintable(QString::number(text.size())));
        // Less than 100 characters may be left over, room for about three more entries, so no more
        // is cut than needed.
        QVERIFY(text.size() > db::LANGTEXT_HOECHSTENS - 100);
        const basis::Json karte = fallkarte(db, QUITTIERUNGEN_SCHLUESSEL);
        // 100,000 entries of ~34 characters do not fit; the newest ones stay.
        QVERIFY(karte.size() > 25'000);
        QVERIFY(karte.size() < 100'000);
        // The keys are stored in folded form. The last case set must be present and the first one
        // gone, which shows that the cut starts at the old end.
        QVERIFY(karte.contains("art-0099999"));
        QVERIFY(!karte.contains("art-0000000"));
        QVERIFY(quittiert_mit(QString::fromStdString(karte["art-0099999"].get<std::string>()), faelle.back().fingerabdruck));
        // Set again, an old case goes to the end and stays.
        fallkarte_schreiben(db, QUITTIERUNGEN_SCHLUESSEL,
                            quittierungen_setzen(fallkarte(db, QUITTIERUNGEN_SCHLUESSEL), {faelle.front()}));
        const basis::Json danach = fallkarte(db, QUITTIERUNGEN_SCHLUESSEL);
        QVERIFY(danach.contains("art-0000000"));
        // The map keeps the order of insertion, so the last value belongs to the case set last. If
        // an existing key kept its old place, it would be among the first to be cut again.
        QCOMPARE(danach.back(), basis::Json(fingerabdruck_kurz(faelle.front().fingerabdruck).toStdString()));
        QVERIFY(db.einstellung(QUITTIERUNGEN_SCHLUESSEL, {}).size() <= db::LANGTEXT_HOECHSTENS);
    }

    void karte_lesen_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("gelesen");
        // Whatever is not a JSON object is read as an empty map: empty text, broken JSON, and
        // valid JSON of another kind such as a list, null or a string.
        QTest::newRow("leer") << QString() << s("{}");
        QTest::newRow("liste") << s("[1]") << s("{}");
        QTest::newRow("null") << s("null") << s("{}");
        QTest::newRow("kein json") << s("{kaputt") << s("{}");
        QTest::newRow("text") << s("\"x\"") << s("{}");
        // Only the blank after the colon disappears, because the map is written back in compact
        // form.
        QTest::newRow("objekt") << s("{\"a\": \"b\"}") << s("{\"a\":\"b\"}");
    }
    void karte_lesen() {
        QFETCH(QString, gespeichert);
        QFETCH(QString, gelesen);
        QCOMPARE(basis::json_qtext(fallkarte_lesen(gespeichert), basis::JsonStil::kompakt), gelesen);
    }

    // The stored forms: compact maps with raw non-ASCII, and the group state pinned by bytes.
    void gespeicherte_formen() {
        testbib::Datenordner ordner;
        db::Datenbank db;
        QVERIFY(!db.einstellung(QUITTIERUNGEN_SCHLUESSEL, s("fehlt")).isEmpty());
        Handlungsfall f;
        f.kennung = s("Äpfel-1");
        f.fingerabdruck = s("[\"vk:[1.0,2.0,3.0]\"]");
        fallkarte_schreiben(db, QUITTIERUNGEN_SCHLUESSEL, quittierungen_setzen(fallkarte(db, QUITTIERUNGEN_SCHLUESSEL), {f}));
        QCOMPARE(db.einstellung(QUITTIERUNGEN_SCHLUESSEL, {}), s("{\"äpfel-1\":\"%1\"}").arg(fingerabdruck_kurz(f.fingerabdruck)));
        QCOMPARE(fingerabdruck_kurz(f.fingerabdruck).size(), 16);

        // Each call adds one row and commits it. In the fresh table the ids run from 1 to 4 in the
        // order of the calls, which the expected text relies on.
        const auto einfuegen = [&](const char* nummer, const db::Wert& pruefung, const char* status, const db::Wert& preis) {
            db.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, letzte_pruefung, letzter_status, letzter_preis) "
                              u"VALUES (?, 'https://a.test/x', ?, ?, ?)",
                              {s(nummer), pruefung, s(status), preis});
            db.con.commit();
        };
        // The blanks and the three spellings of the number all lead to one group; B-2 takes id 2
        // and must be missing from that group's text.
        einfuegen(" Äpfel-1 ", s("2026-01-14T08:00:00"), "ok", 12.5);
        einfuegen("B-2", s("2026-01-14T08:00:00"), "ok", 3.0);
        einfuegen("äpfel-1", db::Wert{}, "neu", db::Wert{});
        einfuegen("ÄPFEL-1", s("2026-01-13T09:30:00"), "fehler", qint64(10));
        // Each entry holds id, last check, status and price, in the order of the ids. NULL becomes
        // null, and the integer price 10 is written as 10.0, so the text does not depend on how
        // the price was stored.
        const QString golden = s("[[1, \"2026-01-14T08:00:00\", \"ok\", 12.5], [3, null, \"neu\", null], "
                                 "[4, \"2026-01-13T09:30:00\", \"fehler\", 10.0]]");
        QCOMPARE(gruppenstand_signatur(db, s("äpfel-1")), golden);
        const auto alle = gruppenstaende(db);
        // Four rows give two groups, one for B-2 and one for the three spellings of the other
        // number.
        QCOMPARE(alle.size(), std::size_t(2));
        // The map is keyed by the folded number and must hold the same text that the query for a
        // single group returns.
        QCOMPARE(alle.at(db::nummer_schluessel(s("ÄPFEL-1"))), golden);
        // A number without any rows gives an empty list, not an empty text.
        QCOMPARE(gruppenstand_signatur(db, s("fehlt")), s("[]"));
    }
};

QTEST_MAIN(TestHandlungsfaelle)
#include "test_handlungsfaelle.moc"
