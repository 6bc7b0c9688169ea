// The market search's diagnostic log (on only with its switch file, whole lines from many
// threads, cookie values never written) and the chain's search as a pool job: candidates,
// attempts, the best list, and the answer on the receiver's thread only while it lives.
#include "bib/testdaten.h"
#include "auftraege/auftraege.h"
#include "basis/fremdhosts.h"
#include "basis/json.h"
#include "db/datenbank.h"
#include "marktsuche/diagnose.h"
#include "marktsuche/suchauftrag.h"

#include "bib/datenordner.h"
#include "bib/netzweb.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

using marktsuche::Kandidat;
using marktsuche::ReweAuftrag;

namespace {

// Reads the literal as UTF-8, so umlauts and dashes in expected log lines arrive as single
// characters.
QString s(const char* t) { return QString::fromUtf8(t); }

// Asks for the data folder at each call instead of storing the path, because init sets up a new
// folder for each test.
QString ordnerdatei(const QString& name) { return QDir(db::data_dir()).filePath(name); }

// Only the existence of the file matters, so it is created empty. A failing QVERIFY leaves just
// this helper: the test is marked as failed but runs on.
void schalter(bool an) {
    if (an) {
        QFile f(ordnerdatei(marktsuche::DIAG_SCHALTER));
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QFile::remove(ordnerdatei(marktsuche::DIAG_SCHALTER)));
    }
}

// The log as lines, or an empty list if there is no log file. The last line break is removed
// first, since "eins\nzwei\n" would otherwise split into three entries.
QStringList protokoll() {
    QFile f(ordnerdatei(marktsuche::DIAG_DATEI));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(u'\n')) text.chop(1);
    return text.split(u'\n');
}

// A hit without a price carries a hint instead, so it adds to the number of hits but not to the
// number of prices.
basis::Json treffer(const char* titel, std::optional<double> preis) {
    basis::Json t{{"titel", titel}, {"url", ""}, {"umfeld", titel}};
    if (preis)
        t["preis"] = *preis;
    else
        t["preis_hinweis"] = "standort";
    return t;
}

// A search that answers per cookie set as told and records who asked.
struct Scheinsuche {
    // The job calls the search on a pool thread while the test owns the object. The lock covers
    // the list of calls; answers and the throw flag are set before the job starts and only read
    // afterwards.
    std::mutex sperre;
    QStringList gefragt;  // the Cookie text of each call, "" without cookies
    std::map<QString, std::vector<basis::Json>> antworten;
    bool werfen = false;

    // The returned function captures this, so the object must outlive the job that calls it.
    ReweAuftrag::Suche funktion() {
        return [this](const QString&, const http::Kopfliste& cookies) {
            const QString schluessel = http::cookie_kopf(cookies);
            {
                std::lock_guard<std::mutex> h(sperre);
                gefragt << schluessel;
            }
            // Throws only after the call was recorded, so a failed search still counts as a
            // request.
            if (werfen && schluessel.isEmpty()) throw std::runtime_error("kaputt");
            // Looks up with find because operator[] would insert an entry and change the map from
            // the pool thread. An unknown cookie set gives an empty list.
            auto it = antworten.find(schluessel);
            return it == antworten.end() ? std::vector<basis::Json>() : it->second;
        };
    }
};

Kandidat kandidat(const char* profil, http::Kopfliste cookies) { return Kandidat{s(profil), std::move(cookies)}; }

// Runs the job and waits for its answer on this thread.
std::optional<std::vector<basis::Json>> ausfuehren(ReweAuftrag* auftrag) {
    // The receiver lives on the test's thread and only as long as this function. If the wait times
    // out, a late answer has no receiver left.
    QObject empfaenger;
    std::optional<std::vector<basis::Json>> antwort;
    marktsuche::starten(auftrag, &empfaenger, [&](const std::vector<basis::Json>& t) { antwort = t; });
    // The wait runs the event loop, without which the answer could not be delivered to this
    // thread.
    if (!QTest::qWaitFor([&] { return antwort.has_value(); }, 20000)) return std::nullopt;
    return antwort;
}

QStringList titel(const std::vector<basis::Json>& liste) {
    QStringList t;
    for (const auto& x : liste) t << QString::fromStdString(x["titel"].get<std::string>());
    return t;
}

}  // namespace

// The first tests call the log and selection functions directly; the later ones run whole jobs
// with Scheinsuche, a local test web or a search of their own. They share only the data folder,
// which is replaced around each test, so switch file and log start out absent.
class TestMarktsucheDiagnose : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;

private slots:
    void initTestCase() { QVERIFY(auftraege::netz_vorbereiten()); }
    void init() { ordner = std::make_unique<testbib::Datenordner>(); }
    void cleanup() {
        // Waits for running jobs before the folder goes away, because a job that is still working
        // may write to the log in it.
        QThreadPool::globalInstance()->waitForDone();
        ordner.reset();
    }

    // Written only while the switch file exists; the first line creates the log.
    void schalter_entscheidet() {
        marktsuche::_rewe_diag(s("vorher"));
        QVERIFY(!QFile::exists(ordnerdatei(marktsuche::DIAG_DATEI)));
        schalter(true);
        marktsuche::_rewe_diag(s("eins"));
        marktsuche::_rewe_diag(s("zwei – Käse"));
        QCOMPARE(protokoll(), (QStringList{s("eins"), s("zwei – Käse")}));
        // Switching off stops the writing but keeps the log; after switching on again the new line
        // is appended to the two old ones.
        schalter(false);
        marktsuche::_rewe_diag(s("danach"));
        QCOMPARE(protokoll(), (QStringList{s("eins"), s("zwei – Käse")}));
        schalter(true);
        marktsuche::_rewe_diag(s("wieder"));
        QCOMPARE(protokoll().size(), 3);
    }

    // A missing data folder or an unwritable log loses the line without an error.
    void schreibfehler_still() {
        schalter(true);
        // A file cannot be opened for writing where a folder has the same name, so this forces the
        // error. The check below makes sure the folder was not replaced.
        QVERIFY(QDir().mkpath(ordnerdatei(marktsuche::DIAG_DATEI)));  // a folder where the file should be
        marktsuche::_rewe_diag(s("verloren"));
        QVERIFY(QFileInfo(ordnerdatei(marktsuche::DIAG_DATEI)).isDir());
    }

    // Many threads at once: every line arrives whole, none lost.
    void gleichzeitig_ganze_zeilen() {
        schalter(true);
        constexpr int FAEDEN = 8;
        constexpr int ZEILEN = 150;
        std::vector<std::thread> faeden;
        for (int f = 0; f < FAEDEN; ++f)
            faeden.emplace_back([f] {
                // Each line is padded with 400 copies of the thread's own letter, so that a torn
                // or mixed line shows up in the pattern below.
                for (int i = 0; i < ZEILEN; ++i)
                    marktsuche::_rewe_diag(QStringLiteral("faden=%1 zeile=%2 ").arg(f).arg(i) + QString(400, QChar(u'a' + f)));
            });
        for (auto& t : faeden) t.join();
        const QStringList zeilen = protokoll();
        QCOMPARE(zeilen.size(), FAEDEN * ZEILEN);
        QSet<QString> gesehen;
        // One letter and 399 repeats of it make up the 400 characters; a foreign letter or a
        // missing piece breaks the match.
        const QRegularExpression form(QStringLiteral("^faden=(\\d) zeile=(\\d+) ([a-h])\\3{399}$"));
        for (const QString& z : zeilen) {
            const auto m = form.match(z);
            QVERIFY2(m.hasMatch(), qPrintable(z.left(80)));
            // The letter must belong to the thread number at the start, 2 to "c" for example,
            // which catches a head joined to another thread's body.
            QCOMPARE(m.captured(3)[0].unicode(), char16_t(u'a' + m.captured(1).toInt()));
            gesehen.insert(m.captured(1) + u'/' + m.captured(2));
        }
        // The line count alone could hide a lost line behind a doubled one; 8 × 150 = 1200
        // distinct pairs rule that out.
        QCOMPARE(gesehen.size(), FAEDEN * ZEILEN);
    }

    void zitiert_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("schlicht") << "Milch 1,5%" << "'Milch 1,5%'";
        QTest::newRow("Umlaute bleiben") << "Käse ß" << "'Käse ß'";
        // An apostrophe switches the quotes to double ones; if the text has both kinds, as in the
        // next row, single quotes stay and the apostrophe is escaped.
        QTest::newRow("Apostroph") << "Bauer's" << "\"Bauer's\"";
        QTest::newRow("beide Anführungen") << "a'b\"c" << "'a\\'b\"c'";
        QTest::newRow("Backslash") << "a\\b" << "'a\\\\b'";
        // Tab and line breaks get their short escapes, other control characters two hex digits.
        // The invisible U+200B further down needs four.
        QTest::newRow("Steuerzeichen") << "a\tb\nc\rd\x01" << "'a\\tb\\nc\\rd\\x01'";
        QTest::newRow("geschütztes Leerzeichen") << "a\u00a0b" << "'a\\xa0b'";
        QTest::newRow("unsichtbar breit") << "a\u200bb" << "'a\\u200bb'";
        // The character takes two UTF-16 units in a QString and must stay whole instead of being
        // escaped as halves.
        QTest::newRow("außerhalb der Grundebene") << "\U0001F600" << "'\U0001F600'";
        QTest::newRow("leer") << "" << "''";
    }
    void zitiert() {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(marktsuche::zitiert(text), erwartet);
    }

    void zeilenformate() {
        QCOMPARE(marktsuche::zeile_browser_profil(s("Standard"), 12345, 3, 1, 2, 5, false),
                 s("  Profil Standard               html=  12345 treffer= 3 preise=1 | roh: unknown=2 echt=5 standort=False"));
        // Five titles go in but only four are printed, so "E" is missing. The 50 characters are
        // cut to 45, and the empty title leaves its gap between the separators.
        QCOMPARE(marktsuche::zeile_ergebnisseite(s("shop.de"), s("shop"), s("0"), 6, 2,
                                                 {s("A"), QString(50, u'x'), s(""), s("D"), s("E")}),
                 s("[shop.de] phase=shop versuch=0 roh=6 gefiltert=2 | roh-titel: A || ") + QString(45, u'x') +
                     s(" ||  || D"));
        QCOMPARE(marktsuche::zeile_browser_kopf(s("tee"), s("09:05:01")), s("--- REWE (Browser, JS aus) 'tee' @ 09:05:01 ---"));
    }

    // One candidate per distinct `_rdfa`; a profile without one stands alone; profiles without
    // cookies are logged and left out.
    void kandidaten() {
        schalter(true);
        QHash<QString, http::Kopfliste> cookies;
        cookies[s("A")] = {{s("_rdfa"), s("r1")}, {s("x"), s("1")}};
        cookies[s("B")] = {{s("_rdfa"), s("r1")}};
        cookies[s("C")] = {{s("markt"), s("540")}};
        cookies[s("D")] = {{s("markt"), s("540")}, {s("_rdfa"), s("")}};
        // B shares the value r1 with A and is dropped, as is the repeated A. D has the same market
        // as C, but its empty `_rdfa` counts as none, so both stay.
        const auto liste = marktsuche::kandidaten_waehlen({s("A"), s("B"), s("leer"), s("C"), s("D"), s("A")}, cookies);
        QStringList namen;
        for (const Kandidat& k : liste) namen << k.profil;
        QCOMPARE(namen, (QStringList{s("A"), s("C"), s("D")}));
        // The candidate keeps its whole cookie set, not only the one used for the comparison.
        QCOMPARE(liste[0].cookies, std::optional<http::Kopfliste>(cookies[s("A")]));
        QCOMPARE(protokoll(), QStringList{s("  (Kandidat leer: keine rewe-Cookies)")});

        // If no profile has cookies, the placeholder is the single candidate. X and Y add one log
        // line each, which makes three with the earlier one.
        const auto keine = marktsuche::kandidaten_waehlen({s("X"), s("Y")}, {});
        QCOMPARE(keine.size(), size_t(1));
        QCOMPARE(keine[0], marktsuche::platzhalter_kandidat());
        QCOMPARE(protokoll().size(), 3);
    }

    // Without candidates: one search without cookies, logged as "(keine)".
    void ohne_kandidaten() {
        schalter(true);
        Scheinsuche suche;
        suche.antworten[s("")] = {treffer("Tee", 1.99)};
        const auto antwort = ausfuehren(new ReweAuftrag(s("grüner Tee"), {}, suche.funktion()));
        QVERIFY(antwort);
        QCOMPARE(titel(*antwort), QStringList{s("Tee")});
        QCOMPARE(suche.gefragt, QStringList{s("")});
        const QStringList zeilen = protokoll();
        QCOMPARE(zeilen.size(), 2);
        // The time of day varies, so the first line is checked by a pattern; the second has no
        // varying part and is compared exactly.
        QVERIFY(QRegularExpression(QStringLiteral("^--- REWE-Suche 'grüner Tee' @ \\d\\d:\\d\\d:\\d\\d ---$")).match(zeilen[0]).hasMatch());
        QCOMPARE(zeilen[1], s("  Profil (keine)                cookies= 0 _rdfa=-          treffer= 1 preise=1"));
    }

    // The first priced list wins and ends the search; else the longest, the earlier on ties;
    // a failing search only gives its candidate nothing.
    void beste_liste_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QStringList>("erwartet_titel");
        QTest::addColumn<int>("anfragen");
        // Two requests, not three: B's priced hit ends the search before the last candidate is
        // asked.
        QTest::newRow("zweiter mit Preis") << "preis" << QStringList{s("B1")} << 2;
        QTest::newRow("längste ohne Preis") << "laenge" << QStringList{s("B1"), s("B2")} << 3;
        QTest::newRow("gleich lang: früherer") << "gleich" << QStringList{s("A1")} << 3;
        QTest::newRow("Fehler einer Suche") << "fehler" << QStringList{s("C1")} << 3;
    }
    void beste_liste() {
        QFETCH(QString, fall);
        QFETCH(QStringList, erwartet_titel);
        QFETCH(int, anfragen);
        Scheinsuche suche;
        // The keys of the prepared answers are the cookie texts of these three, "_rdfa=a",
        // "_rdfa=b" and the empty text of the placeholder.
        const std::vector<Kandidat> kandidaten{
            kandidat("A", {{s("_rdfa"), s("a")}}), kandidat("B", {{s("_rdfa"), s("b")}}), marktsuche::platzhalter_kandidat()};
        if (fall == u"preis") {
            // A has more hits but no price; B's shorter list must win because it has one.
            suche.antworten[s("_rdfa=a")] = {treffer("A1", std::nullopt), treffer("A2", std::nullopt)};
            suche.antworten[s("_rdfa=b")] = {treffer("B1", 2.0)};
            suche.antworten[s("")] = {treffer("C1", 3.0)};
        } else if (fall == u"laenge") {
            suche.antworten[s("_rdfa=a")] = {treffer("A1", std::nullopt)};
            suche.antworten[s("_rdfa=b")] = {treffer("B1", std::nullopt), treffer("B2", std::nullopt)};
            suche.antworten[s("")] = {treffer("C1", std::nullopt)};
        } else if (fall == u"gleich") {
            suche.antworten[s("_rdfa=a")] = {treffer("A1", std::nullopt)};
            suche.antworten[s("_rdfa=b")] = {treffer("B1", std::nullopt)};
        } else {
            suche.werfen = true;
            // A gets an empty list and the placeholder's search throws, so the hit of B remains
            // and all three requests are counted.
            suche.antworten[s("_rdfa=b")] = {treffer("C1", std::nullopt)};
        }
        const auto antwort = ausfuehren(new ReweAuftrag(s("x"), kandidaten, suche.funktion()));
        QVERIFY(antwort);
        QCOMPARE(titel(*antwort), erwartet_titel);
        QCOMPARE(int(suche.gefragt.size()), anfragen);
    }

    // The log names the cookie only by a short fingerprint, never by its value.
    void cookie_nur_als_hash() {
        schalter(true);
        const QString geheim = s("S3cr3tRdfaValue-0123456789");
        Scheinsuche suche;
        const auto antwort =
            ausfuehren(new ReweAuftrag(s("x"), {kandidat("Markt Köln", {{s("_rdfa"), geheim}, {s("ort"), s("1")}})}, suche.funktion()));
        QVERIFY(antwort);
        const QString alles = protokoll().join(u'\n');
        // Checks for the first six characters only, so that even a shortened value in the log
        // would be noticed.
        QVERIFY(!alles.contains(geheim.left(6)));
        const QString kurz = marktsuche::cookie_kurz(geheim);
        QCOMPARE(kurz.size(), 10);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{10}$")).match(kurz).hasMatch());
        // One character more must change the fingerprint, so it really depends on the value.
        QVERIFY(kurz != marktsuche::cookie_kurz(geheim + u'x'));
        QCOMPARE(protokoll().value(1), s("  Profil Markt Köln             cookies= 2 _rdfa=") + kurz + s(" treffer= 0 preise=0"));
    }

    // Against the local test web: the real request, the cookies sent, the answer on this thread.
    void gegen_testweb() {
        testbib::Netzweb netz;
        schalter(true);
        QFile seite(testbib::testdaten(u"/rewe/produktliste.html"));
        QVERIFY(seite.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(seite.readAll());
        netz.web.handler(basis::fremdhosts::REWE_SHOP, QStringLiteral("/shop/productList"),
                         [html](const testbib::Anfrage&) { return testbib::Antwort::html(html); });
        QObject empfaenger;
        QThread* antwortfaden = nullptr;
        std::optional<std::vector<basis::Json>> antwort;
        // No search function is passed, so the job uses its own, and the request goes to the
        // handler set up above.
        marktsuche::starten(new ReweAuftrag(s("milch"), {kandidat("A", {{s("_rdfa"), s("r")}, {s("markt"), s("540")}})}),
                            &empfaenger, [&](const std::vector<basis::Json>& t) {
                                antwortfaden = QThread::currentThread();
                                antwort = t;
                            });
        QVERIFY(QTest::qWaitFor([&] { return antwort.has_value(); }, 20000));
        // The search runs in the pool, but the callback must run on the receiver's thread.
        QCOMPARE(antwortfaden, QThread::currentThread());
        QCOMPARE(antwort->size(), size_t(8));
        QCOMPARE((*antwort)[0]["preis"].get<double>(), 2.49);
        const auto anfragen = netz.web.anfragen();
        QCOMPARE(anfragen.last().kopf.wert(QStringLiteral("Cookie")), s("_rdfa=r; markt=540"));
        // Hits and prices are counted apart: 8 products were read from the page and 5 of them have
        // a price.
        QVERIFY(protokoll().value(1).endsWith(s("treffer= 8 preise=5")));
    }

    // A receiver gone before the answer: nothing is delivered, the job still ends.
    void empfaenger_vorher_weg() {
        // Holds the search back until the receiver is deleted; otherwise the answer could arrive
        // first and the test would prove nothing.
        QSemaphore los;
        std::atomic<bool> gesucht{false};
        int aufrufe = 0;
        auto* empfaenger = new QObject;
        auto* auftrag = new ReweAuftrag(s("x"), {}, [&](const QString&, const http::Kopfliste&) {
            los.acquire();
            gesucht = true;
            return std::vector<basis::Json>{treffer("T", 1.0)};
        });
        // Taken before the start, because the job must not be touched afterwards. A weak pointer
        // does not keep the holder alive, so it can show when the holder is gone.
        const std::weak_ptr<marktsuche::ReweSignale> signale = auftrag->signale;
        marktsuche::starten(auftrag, empfaenger, [&](const std::vector<basis::Json>&) { ++aufrufe; });
        delete empfaenger;
        los.release();
        // The search captures local variables by reference, so it has to finish before this
        // function returns.
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(gesucht);
        // Runs the event loop for a moment, so that an answer wrongly queued would be delivered
        // and counted.
        QTest::qWait(50);
        QCOMPARE(aufrufe, 0);
        // The job's signal holder goes with the job.
        QVERIFY(QTest::qWaitFor([&] { return signale.expired(); }, 2000));
    }
};

QTEST_GUILESS_MAIN(TestMarktsucheDiagnose)
#include "test_marktsuche_diagnose.moc"
