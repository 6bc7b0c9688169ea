// The diagnostics package: the reductions that keep free texts out (status classes, settings
// values, shortening, domains), the record collected from a small store with its exact bytes,
// the size limit at its boundary, and the reader's refusals of foreign archives.
#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "support/support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QtTest>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <zlib.h>

#include <memory>

namespace {

// Checks the diagnostics package from its text reductions up to the finished archive and back. The
// helpers here build foreign archives, fill a small store and turn a thrown basis::Fehler into its
// message, so that refusals can be compared as text. The record goes from diagnose_sammeln through
// _mitgliedtext into the archive written by paket_erstellen or paket_schreiben, and paket_lesen
// brings it back. The expected counts and forbidden texts further down depend on the rows that
// fixture inserts, so they have to change together. Tests that write files use the folder made
// anew by init.
struct Mitglied {
    QString name;
    QByteArray inhalt;
};

// An archive made at test time, members in the given order, all deflated.
void zip_schreiben(const QString& pfad, const QList<Mitglied>& mitglieder) {
    QuaZip zip(pfad);
    // A failed QVERIFY leaves only this helper, not the test that called it. The failure is still
    // recorded, but the caller runs on with an incomplete archive.
    QVERIFY(zip.open(QuaZip::mdCreate));
    for (const Mitglied& m : mitglieder) {
        QuaZipFile datei(&zip);
        // No password and no checksum given, deflated at level 6. Names are passed on as they are,
        // so a list may hold the same name twice or a folder entry ending in a slash, as
        // lesen_lehnt_ab needs.
        QVERIFY(datei.open(QIODevice::WriteOnly, QuaZipNewInfo(m.name), nullptr, 0, Z_DEFLATED, 6));
        QCOMPARE(datei.write(m.inhalt), qint64(m.inhalt.size()));
        // A QuaZip can have only one member open for writing, so this one must be closed before
        // the next is begun.
        datei.close();
    }
    // Closing writes the central directory, without which the file is no readable archive. An
    // error in that step shows only afterwards, hence the check of the error code below.
    zip.close();
    QCOMPARE(zip.getZipError(), ZIP_OK);
}

QByteArray datei_lesen(const QString& pfad) {
    QFile f(pfad);
    // A file that cannot be opened gives empty bytes. Callers therefore compare with content that
    // is not empty, or a missing file would pass.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void datei_schreiben(const QString& pfad, const QByteArray& inhalt) {
    QFile f(pfad);
    // WriteOnly empties an existing file but creates no folders, so the parent folder must exist.
    // The destructor closes the file and flushes it, so the bytes are on disk when the helper
    // returns.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(inhalt), qint64(inhalt.size()));
}

// Only basis::Fehler is turned into text; another exception passes through to QtTest and fails the
// run. If nothing is thrown, the fixed text in brackets comes back, which matches no expected
// message, so a missing refusal is noticed.
QString fehler_von(const std::function<void()>& arbeit) {
    try {
        arbeit();
    } catch (const basis::Fehler& e) {
        return e.meldung();
    }
    return QStringLiteral("(kein Fehler)");
}

// A null status is stored as SQL NULL, while "" is stored as empty text; both must later count as
// "neu". The fixed article name is one of the texts that keine_freien_texte_im_paket looks for.
// The insert is not committed here, so the caller has to do that.
qint64 artikel(db::Datenbank& d, const char* nummer, const char* url, const char* status) {
    d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url, letzter_status) VALUES (?, ?, ?, ?)",
                     {QString::fromUtf8(nummer), QStringLiteral("Geheimartikel"), QString::fromUtf8(url),
                      status ? db::Wert(QString::fromUtf8(status)) : db::Wert()});
    return d.con.letzte_id();
}

// Sources at two retailers, one without an address, one with an address that cannot be
// split; one source set up; three template variants (one of a retailer without sources).
void fixture(db::Datenbank& d) {
    // The eight rows give four article numbers: a-1, b-2, c-3 and d-4, while the two blank numbers
    // count for none. By address, four rows belong to shop-a.de and two to shop-b.co.uk; the row
    // without an address and the one with the unclosed bracket belong to no retailer.
    const qint64 a1 = artikel(d, "A-1", "https://www.shop-a.de/p/1?kunde=geheim", "ok");
    artikel(d, " a-1 ", "shop-a.de/p/2", "Zeitüberschreitung beim Laden");
    artikel(d, "B-2", "https://shop-b.co.uk:8443/x", "OK ");
    artikel(d, "", "", "");
    artikel(d, "   ", "https://shop-b.co.uk/y", "Markt ausgewählt, Artikel nicht verfügbar");
    artikel(d, "C-3", "https://[::1/x", "   ");
    artikel(d, "c-3", "HTTPS://WWW.Shop-A.de/z", "PRÜFEN");
    const qint64 a8 = artikel(d, "D-4", "https://shop-a.de/n", nullptr);
    d.con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis) VALUES (?, 'Preis', '.preis', 1), "
                     u"(?, 'Produktbild', '@image', 0), (?, 'Preis', '.p', 1)",
                     {a1, a1, a8});
    // This is the only source with a confirmation time. That leaves three of the four sources of
    // shop-a.de open, and both of shop-b.co.uk.
    d.con.ausfuehren(u"UPDATE artikel SET vorlage_name = 'Einzelpreis', vorlage_geprueft = '2026-01-01T00:00:00' "
                     u"WHERE id = ?",
                     {a1});
    // Set up and bound, never confirmed: still open.
    d.con.ausfuehren(u"UPDATE artikel SET vorlage_name = 'Staffelpreis', vorlage_geprueft = '' WHERE id = ?", {a8});
    // The history rows name the articles by the literal keys 1 and 2, so fixture must run on a
    // store that has held no articles yet.
    for (const char* sql : {"INSERT INTO vorlage_variante (domain, name, felder_json) VALUES ('shop-a.de', "
                            "'Einzelpreis', '[]'), ('shop-a.de', 'Staffelpreis', '[]'), ('nur-vorlage.de', 'X', '[]')",
                            "INSERT INTO verlauf (artikel_id, zeitpunkt, preis) VALUES (1, '2026-01-01T00:00:00', 1.5), "
                            "(1, '2026-01-02T00:00:00', 1.6), (2, '2026-01-02T00:00:00', 9.9)"})
        d.con.ausfuehren(QString::fromUtf8(sql));
    // Three settings for three outcomes: " 2500 " is trimmed to "2500", "Dunkel" is dropped for
    // its capital letter, and "-1,5" passes as a number. The row deleted below shows that a
    // missing setting still appears in the record, with empty text.
    d.einstellung_setzen(QStringLiteral("warte_ms"), QStringLiteral(" 2500 "));
    d.einstellung_setzen(QStringLiteral("thema"), QStringLiteral("Dunkel"));
    d.einstellung_setzen(QStringLiteral("pruefschwelle"), QStringLiteral("-1,5"));
    d.con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = 'preisbeleg_max'");
    d.con.commit();
}

// The machine-dependent parts of a record set to fixed values.
basis::Json festgelegt(basis::Json satz) {
    // The record is taken by value, so the caller's own keeps its real values. The keys are listed
    // in the order of the expected text, because the comparison covers their order too.
    satz["system"] = basis::Json::object({{"betriebssystem", "Linux"},
                                          {"systemversion", "Debian 12"},
                                          {"architektur", "x86_64"},
                                          {"laufzeit", "6.4.2"}});
    satz["bestand"]["datenbank_bytes"] = 4096;
    return satz;
}

}  // namespace

// QtTest stores column values as QVariant, so the element type must be known to the meta-type
// system; QList of it then follows by itself. The macro has to stand at global scope and before
// the first use of the type.
Q_DECLARE_METATYPE(Mitglied)

class TestSupport : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;

private slots:
    // QtTest calls init and cleanup around every row, not just every slot. Files left by one row
    // therefore cannot influence the next, which the folder listing in endung_und_rueckweg relies
    // on.
    void init() { ordner = std::make_unique<testbib::Datenordner>(); }
    void cleanup() { ordner.reset(); }

    void kurz_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("leer") << QString() << 100 << "";
        // Tab, line feed, no-break space and em space all count as blanks: a run of them shrinks
        // to one space, and those at the ends disappear.
        QTest::newRow("leerraum zusammengezogen") << QString::fromUtf8(" a \t b\u00a0\u2003c\n") << 100 << "a b c";
        QTest::newRow("am maximum") << "abcde" << 5 << "abcde";
        QTest::newRow("hinter dem maximum ohne Zeichen") << "abcdef" << 5 << "abcde";
        // Each emoji takes two UTF-16 units. A maximum of 2 must keep both of them, four units in
        // all; counting units would keep only the first.
        QTest::newRow("nach Codepunkten") << QString::fromUtf8("\U0001F600\U0001F600x") << 2
                                          << QString::fromUtf8("\U0001F600\U0001F600");
    }
    void kurz() {
        QFETCH(QString, text);
        QFETCH(int, maximum);
        QFETCH(QString, erwartet);
        QCOMPARE(support::_kurz(text, maximum), erwartet);
    }

    void statusklasse_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("klasse");
        QTest::newRow("fehlt") << QString() << "neu";
        QTest::newRow("ok gross mit blanks") << "  OK " << "ok";
        QTest::newRow("neu") << "Neu" << "neu";
        QTest::newRow("prüfen gross") << QString::fromUtf8("PRÜFEN") << QString::fromUtf8("prüfen");
        QTest::newRow("abgebrochen") << "Abgebrochen" << "abgebrochen";
        // Blanks alone are not the same as no status: null and empty text count as "neu", but "
        // " ends up in "Sonstige". Trimming before the test for emptiness would merge the two.
        QTest::newRow("nur blanks") << "   " << "Sonstige";
        // The text fits two classes, so the order of the tests decides: the market comes before
        // the missing article. The row "nicht verfügbar" below has the same ending without the
        // market and gets the other class.
        QTest::newRow("markt vor nicht verfügbar") << QString::fromUtf8("Markt gewählt, Artikel nicht verfügbar")
                                                   << "Markt/Profil";
        QTest::newRow("anmeldung") << "Anmeldung erforderlich" << "Anmeldung/Zugriff";
        QTest::newRow("nicht verfügbar") << QString::fromUtf8("Artikel nicht verfügbar")
                                         << QString::fromUtf8("Nicht verfügbar");
        QTest::newRow("preisstelle") << "Preis-Selektor leer" << "Preisstelle/Layout";
        QTest::newRow("laden") << QString::fromUtf8("Zeitüberschreitung beim Laden") << "Laden/Netzwerk";
        QTest::newRow("anderes") << "Captcha erkannt" << "Sonstige";
    }
    void statusklasse() {
        QFETCH(QString, status);
        QFETCH(QString, klasse);
        QCOMPARE(support::_statusklasse(status), klasse);
    }

    void einstellungswert_data() {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("zahl mit blanks") << " 2500 " << "2500";
        QTest::newRow("vorzeichen") << "-12" << "-12";
        QTest::newRow("plus und punkt") << "+5.0" << "+5.0";
        QTest::newRow("komma") << "1,5" << "1,5";
        // The accepted number is a sign, digits and one decimal part with point or comma. An
        // exponent, a colon or a point without digits after it makes the whole value empty instead
        // of being cut off.
        QTest::newRow("exponent") << "1e3" << "";
        QTest::newRow("uhrzeit") << "06:30" << "";
        QTest::newRow("punkt ohne ziffern dahinter") << "5." << "";
        QTest::newRow("wort") << "woechentlich" << "woechentlich";
        QTest::newRow("wort gross") << "Dunkel" << "";
        QTest::newRow("fremder text") << "kunde@example.com" << "";
        QTest::newRow("fehlt") << QString() << "";
        QTest::newRow("80 ziffern") << QString(80, u'7') << QString(80, u'7');
        QTest::newRow("81 ziffern auf 80 gekuerzt") << QString(81, u'7') << QString(80, u'7');
        // The value is cut to 80 characters before its form is tested. Here 79 ones, a "2" and an
        // "x" make 81 characters; the "x" falls away and the remaining 80 digits pass as a number.
        QTest::newRow("wort hinter 80 zeichen abgeschnitten") << QString(79, u'1') + "2x" << QString(79, u'1') + "2";
    }
    void einstellungswert() {
        QFETCH(QString, wert);
        QFETCH(QString, erwartet);
        QCOMPARE(support::_einstellungswert(wert), erwartet);
    }

    void domain_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("domain");
        QTest::newRow("mit schema") << "https://www.shop-a.de/p/1" << "shop-a.de";
        // Without a scheme an address would be read as a mere path with no host, yet it must lead
        // to the same retailer as the full form, or one shop would be counted under two names.
        QTest::newRow("ohne schema gleich") << "www.shop-a.de/p/1" << "shop-a.de";
        QTest::newRow("gross mit port") << "HTTP://WWW.Shop-A.DE:8080/x" << "shop-a.de";
        QTest::newRow("anmeldedaten fallen weg") << "https://kunde:pw@shop-b.co.uk/x" << "shop-b.co.uk";
        QTest::newRow("leer") << "" << "";
        QTest::newRow("kein host") << "https:///nur/pfad" << "";
        // An address that cannot be split gives an empty domain and no exception, so one bad
        // source does not stop the collecting.
        QTest::newRow("kaputte klammer") << "https://[::1/x" << "";
    }
    void domain() {
        QFETCH(QString, url);
        QFETCH(QString, domain);
        QCOMPARE(support::_domain(url), domain);
    }

    void leere_datenbank() {
        db::Datenbank d;
        const basis::Json satz = support::diagnose_sammeln(d);
        // With nothing to count, the two members must still be there as empty objects, neither
        // null nor left out.
        QCOMPARE(satz["status"], basis::Json::object());
        QCOMPARE(satz["shops"], basis::Json::object());
        for (const char* n : {"oberartikel", "haendlerquellen", "felder", "verlaufseintraege"})
            QCOMPARE(satz["bestand"][n].get<qint64>(), qint64(0));
        QVERIFY(satz["bestand"]["datenbank_bytes"].get<qint64>() > 0);
        QCOMPARE(satz["bestand"]["datenbank_bytes"].get<qint64>(), QFileInfo(d.pfad).size());
        QStringList schluessel;
        for (const auto& [k, v] : satz["einstellungen"].items()) schluessel << QString::fromStdString(k);
        // This compares the order as well as the names: every permitted setting appears, in the
        // order of the list, and no other.
        QCOMPARE(schluessel, support::ERLAUBTE_EINSTELLUNGEN);
        const std::string text = support::_mitgliedtext(satz);
        QVERIFY(text.find("\n  \"status\": {},\n  \"shops\": {},\n") != std::string::npos);
    }

    // The record of the small store, every member in its place, as exact bytes. The counts
    // show that numbers differing in case or blanks count once, that a source without an
    // address (or with one that cannot be split) counts in the overall states only, and that
    // capitalised error classes sort before the plain states.
    void sammeln_goldene_bytes() {
        // The clock is fixed before the record is collected, because its time goes into
        // "erstellt". It must live until diagnose_sammeln has returned.
        basis::TestUhr uhr(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5), Qt::UTC));
        db::Datenbank d;
        fixture(d);
        const basis::Json satz = support::diagnose_sammeln(d);
        QCOMPARE(satz["bestand"]["datenbank_bytes"].get<qint64>(), QFileInfo(d.pfad).size());
        // The text includes the final line feed. The markers %1 to %8 stand for seeded defaults
        // and are filled in below, while the other settings are written out, so a changed default
        // of timeout_s, for example, fails here.
        const QString erwartet = QString::fromUtf8(R"({
  "schema": 1,
  "produkt": "Kelvaro",
  "erstellt": "2026-03-01T08:00:05+00:00",
  "version": "0.9.3",
  "system": {
    "betriebssystem": "Linux",
    "systemversion": "Debian 12",
    "architektur": "x86_64",
    "laufzeit": "6.4.2"
  },
  "bestand": {
    "oberartikel": 4,
    "haendlerquellen": 8,
    "felder": 3,
    "verlaufseintraege": 3,
    "datenbank_bytes": 4096
  },
  "status": {
    "Laden/Netzwerk": 1,
    "Markt/Profil": 1,
    "Sonstige": 1,
    "neu": 2,
    "ok": 2,
    "prüfen": 1
  },
  "shops": {
    "shop-a.de": {
      "quellen": 4,
      "status": {
        "Laden/Netzwerk": 1,
        "neu": 1,
        "ok": 1,
        "prüfen": 1
      },
      "vorlagen": 2,
      "offene_einrichtung": 3
    },
    "shop-b.co.uk": {
      "quellen": 2,
      "status": {
        "Markt/Profil": 1,
        "ok": 1
      },
      "vorlagen": 0,
      "offene_einrichtung": 2
    }
  },
  "einstellungen": {
    "warte_ms": "2500",
    "timeout_s": "45",
    "pause_ms": "800",
    "nachfassen_ms": "9000",
    "bilder_laden": "%1",
    "pruefung_aktiv": "%2",
    "pruefschwelle": "-1,5",
    "verlauf_max": "%3",
    "zeitplan_aktiv": "%4",
    "zeitplan_modus": "%5",
    "zeitplan_stunden": "%6",
    "listen_zoom": "%7",
    "thema": "",
    "sprache": "%8",
    "preisbeleg_modus": "aus",
    "preisbeleg_schwelle": "5.0",
    "preisbeleg_max": ""
  },
  "datenschutz": {
    "enthaelt_artikel": false,
    "enthaelt_preise": false,
    "enthaelt_urls": false,
    "enthaelt_anmeldungen": false,
    "enthaelt_emaildaten": false
  }
}
)");
        // The defaults of the settings not set here are whatever the store seeds; each must
        // come through the reduction unchanged or as empty text.
        QString mit_standard = erwartet;
        // The names are listed in the order of the marker numbers. "%%1" with arg(1) becomes "%1",
        // since arg replaces only the marker and leaves the first percent sign. With eight markers
        // there is no "%10" that a search for "%1" could hit by mistake.
        int n = 1;
        for (const char* k : {"bilder_laden", "pruefung_aktiv", "verlauf_max", "zeitplan_aktiv", "zeitplan_modus",
                              "zeitplan_stunden", "listen_zoom", "sprache"})
            mit_standard.replace(QStringLiteral("%%1").arg(n++),
                                 support::_einstellungswert(d.einstellung(QString::fromUtf8(k), QStringLiteral(""))));
        // The database size was compared with the real file above, so it can be replaced by a
        // fixed number here without losing the check.
        QCOMPARE(QString::fromStdString(support::_mitgliedtext(festgelegt(satz))), mit_standard);
    }

    // The variants and open set-ups of each retailer are what the store's per-domain answers
    // give, also for a source whose address carries user information.
    void einrichtung_wie_je_domain() {
        db::Datenbank d;
        fixture(d);
        artikel(d, "E-5", "https://kunde:pw@shop-c.de/x", "ok");
        d.con.commit();
        const basis::Json satz = support::diagnose_sammeln(d);
        // The loop visits only the retailers found in the record. Without this line a dropped
        // shop-c.de would go unnoticed.
        QVERIFY(satz["shops"].contains("shop-c.de"));
        for (const auto& [domain, shop] : satz["shops"].items()) {
            const QString name = QString::fromStdString(domain);
            QCOMPARE(shop["vorlagen"].get<qint64>(), qint64(d.varianten(name).size()));
            QCOMPARE(shop["offene_einrichtung"].get<qint64>(), d.domain_uebersicht(name)["offen"].get<qint64>());
        }
    }

    // No name, number, address, login or status text of the store reaches the package.
    void keine_freien_texte_im_paket() {
        db::Datenbank d;
        fixture(d);
        // Two ways for a text to get in: a setting that is not on the permitted list, and a
        // permitted one with a foreign value. The first must be missing altogether, the second
        // must be empty.
        d.einstellung_setzen(QStringLiteral("smtp_passwort"), QStringLiteral("streng-geheim"));
        d.einstellung_setzen(QStringLiteral("zeitplan_modus"), QStringLiteral("mail an kunde@example.com"));
        const auto [pfad, satz] = support::paket_erstellen(d, QDir(ordner->pfad()).filePath("diagnose"));
        // The text comes from the file read back, so the search covers what was really written and
        // not just the record in memory.
        const QString text = QString::fromStdString(support::_mitgliedtext(support::paket_lesen(pfad)));
        // The search respects case, which lets "prüfen" stand as a class while the stored "PRÜFEN"
        // is forbidden. "verfügbar" is also part of a class name, so fixture must not hold a
        // status that falls into that class.
        for (const char* verboten : {"Geheimartikel", "geheim", "A-1", "a-1", "C-3", "/p/", "https", "Zeitüber",
                                     "verfügbar", "PRÜFEN", "kunde", "example", "Einzelpreis", ":8443"})
            QVERIFY2(!text.contains(QString::fromUtf8(verboten)), verboten);
        QCOMPARE(satz["einstellungen"]["zeitplan_modus"].get<std::string>(), std::string());
    }

    void erstellt_data() {
        QTest::addColumn<QDateTime>("zeit");
        QTest::addColumn<QString>("text");
        QTest::newRow("ganze sekunde") << QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5), Qt::UTC)
                                       << "2026-03-01T08:00:05+00:00";
        // A fraction is written with six digits, so 7 ms become ".007000"; a whole second has no
        // fraction at all.
        QTest::newRow("mit millisekunden") << QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5, 7), Qt::UTC)
                                           << "2026-03-01T08:00:05.007000+00:00";
        // 10:00 at an offset of 7200 seconds is 08:00 in UTC.
        QTest::newRow("andere zone nach utc") << QDateTime(QDate(2026, 7, 1), QTime(10, 0), QTimeZone(7200))
                                              << "2026-07-01T08:00:00+00:00";
    }
    void erstellt() {
        QFETCH(QDateTime, zeit);
        QFETCH(QString, text);
        basis::TestUhr uhr(zeit);
        db::Datenbank d;
        QCOMPARE(QString::fromStdString(support::diagnose_sammeln(d)["erstellt"].get<std::string>()), text);
    }

    // The extension is added unless the path ends in it in any case; the package holds the one
    // deflated member and reads back as the record written.
    void endung_und_rueckweg_data() {
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<QString>("ergebnis");
        QTest::newRow("ohne endung") << "paket" << "paket.kvsupport";
        QTest::newRow("endung gross") << "paket.KVSUPPORT" << "paket.KVSUPPORT";
        // A different extension is kept and the right one added behind it, not put in its place.
        QTest::newRow("andere endung") << "paket.zip" << "paket.zip.kvsupport";
    }
    void endung_und_rueckweg() {
        QFETCH(QString, ziel);
        QFETCH(QString, ergebnis);
        db::Datenbank d;
        fixture(d);
        const QDir dir(ordner->pfad());
        const auto [pfad, satz] = support::paket_erstellen(d, dir.filePath(ziel));
        QCOMPARE(pfad, dir.filePath(ergebnis));
        QVERIFY(QFileInfo(pfad).isFile());
        // When the extension was added, no file may exist under the name as it was given. In the
        // row where both names are equal, the file is the package itself.
        QVERIFY(!QFileInfo::exists(dir.filePath(ziel)) || ziel == ergebnis);
        QCOMPARE(support::paket_lesen(pfad), satz);

        QuaZip zip(pfad);
        QVERIFY(zip.open(QuaZip::mdUnzip));
        QCOMPARE(zip.getFileNameList(), QStringList{"support.json"});
        // The details and the content below belong to the archive's current member, so one has to
        // be selected first.
        QVERIFY(zip.goToFirstFile());
        QuaZipFileInfo64 info;
        QVERIFY(zip.getCurrentFileInfo(&info));
        QCOMPARE(int(info.method), Z_DEFLATED);
        QuaZipFile datei(&zip);
        QVERIFY(datei.open(QIODevice::ReadOnly));
        QCOMPARE(datei.readAll().toStdString(), support::_mitgliedtext(satz));
        // Nothing but the package is left beside it.
        QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(pfad).fileName()});
    }

    // Exactly MAX_BYTES (final line feed included) are written; one more is refused and the
    // file already at the target stays as it was.
    void groessengrenze_data() {
        QTest::addColumn<qint64>("zugabe");
        QTest::addColumn<bool>("geschrieben");
        QTest::newRow("genau am maximum") << qint64(0) << true;
        QTest::newRow("ein byte mehr") << qint64(1) << false;
    }
    void groessengrenze() {
        QFETCH(qint64, zugabe);
        QFETCH(bool, geschrieben);
        basis::Json satz = {{"schema", 1}, {"produkt", "Kelvaro"}, {"fuellung", ""}};
        // The frame is measured with an empty filling. An "x" needs no escape in JSON and takes
        // one byte, so MAX_BYTES minus the frame, plus the extra, gives a text of exactly
        // MAX_BYTES or one byte more.
        const qint64 rahmen = qint64(support::_mitgliedtext(satz).size());
        satz["fuellung"] = std::string(size_t(support::MAX_BYTES - rahmen + zugabe), 'x');
        QCOMPARE(qint64(support::_mitgliedtext(satz).size()), support::MAX_BYTES + zugabe);

        const QString ziel = QDir(ordner->pfad()).filePath("gross.kvsupport");
        // Both rows start with a file at the target: the permitted package has to replace it, the
        // refused one must leave it alone.
        datei_schreiben(ziel, "vorher");
        if (geschrieben) {
            QCOMPARE(support::paket_schreiben(satz, ziel), ziel);
            // The repeated letter packs down to a small file, so this shows that a text of exactly
            // the maximum is also accepted when unpacked.
            QCOMPARE(support::paket_lesen(ziel), satz);
        } else {
            QCOMPARE(fehler_von([&] { support::paket_schreiben(satz, ziel); }),
                     QString::fromUtf8("Das Diagnosepaket wäre unerwartet groß und wurde nicht erstellt."));
            QCOMPARE(datei_lesen(ziel), QByteArray("vorher"));
        }
    }

    void schreibfehler_wird_gemeldet() {
        db::Datenbank d;
        // The folder "fehlt" does not exist, so writing cannot succeed. Only the start of the
        // message is compared.
        const QString ziel = QDir(ordner->pfad()).filePath("fehlt/paket.kvsupport");
        QVERIFY(fehler_von([&] { support::paket_erstellen(d, ziel); }).startsWith("Das Supportpaket konnte nicht"));
        QVERIFY(!QFileInfo::exists(ziel));
    }

    void lesen_lehnt_ab_data() {
        QTest::addColumn<QList<Mitglied>>("mitglieder");
        QTest::addColumn<QString>("meldung");
        // Schema and product are enough for a valid record, so a row that varies this one is
        // refused for its single deviation.
        const QByteArray gut = R"({"schema": 1, "produkt": "Kelvaro"})";
        const QString fremd = QString::fromUtf8("Das Supportpaket enthält unbekannte Dateien.");
        const QString format = QStringLiteral("Das Supportpaket hat ein unbekanntes Format.");
        QTest::newRow("zweites mitglied") << QList<Mitglied>{{"support.json", gut}, {"x.txt", "x"}} << fremd;
        QTest::newRow("anderer fall") << QList<Mitglied>{{"Support.json", gut}} << fremd;
        QTest::newRow("doppelter name") << QList<Mitglied>{{"support.json", gut}, {"support.json", gut}} << fremd;
        // A folder entry counts as a member too, even though it has no content.
        QTest::newRow("ordnereintrag") << QList<Mitglied>{{"daten/", {}}, {"support.json", gut}} << fremd;
        QTest::newRow("json liste") << QList<Mitglied>{{"support.json", "[1, 2]"}} << format;
        QTest::newRow("schema 2") << QList<Mitglied>{{"support.json", R"({"schema": 2, "produkt": "Kelvaro"})"}}
                                  << format;
        QTest::newRow("schema als text") << QList<Mitglied>{{"support.json", R"({"schema": "1", "produkt": "Kelvaro"})"}}
                                         << format;
        QTest::newRow("ohne schema") << QList<Mitglied>{{"support.json", R"({"produkt": "Kelvaro"})"}} << format;
        QTest::newRow("anderes produkt") << QList<Mitglied>{{"support.json", R"({"schema": 1, "produkt": "Halvexa"})"}}
                                         << format;
        QTest::newRow("ohne produkt") << QList<Mitglied>{{"support.json", R"({"schema": 1})"}} << format;
        // The blanks shrink to a tiny archive that passes the limit on the file size, so only the
        // limit on the unpacked size can refuse it.
        QTest::newRow("ausgepackt zu gross")
            << QList<Mitglied>{{"support.json", QByteArray(support::MAX_BYTES + 1, ' ')}}
            << QString::fromUtf8("Die Diagnoseinformationen sind unerwartet groß.");
        QTest::newRow("kein utf8") << QList<Mitglied>{{"support.json", "{\"schema\": 1, \"produkt\": \"K\xff\"}"}}
                                   << QString::fromUtf8("Die Diagnoseinformationen sind kein gültiger UTF-8-Text.");
        // A byte order mark is valid UTF-8 and is not skipped, so it gets past the text check and
        // fails in the JSON parser. An empty message in this table stands for that case, where
        // only the beginning of the error is compared.
        QTest::newRow("bom") << QList<Mitglied>{{"support.json", "\xef\xbb\xbf" + gut}} << QString();
        QTest::newRow("kein json") << QList<Mitglied>{{"support.json", "{schema"}} << QString();
    }
    void lesen_lehnt_ab() {
        QFETCH(QList<Mitglied>, mitglieder);
        QFETCH(QString, meldung);
        const QString pfad = QDir(ordner->pfad()).filePath("fremd.kvsupport");
        zip_schreiben(pfad, mitglieder);
        const QString ist = fehler_von([&] { support::paket_lesen(pfad); });
        if (meldung.isEmpty())
            QVERIFY2(ist.startsWith(QStringLiteral("Ungültiges JSON")), qPrintable(ist));
        else
            QCOMPARE(ist, meldung);
    }

    void lesen_lehnt_fremde_dateien_ab() {
        const QDir dir(ordner->pfad());
        // Too large as a file: refused before it is opened as an archive.
        datei_schreiben(dir.filePath("gross.kvsupport"), QByteArray(support::MAX_BYTES + 1, 'x'));
        QCOMPARE(fehler_von([&] { support::paket_lesen(dir.filePath("gross.kvsupport")); }),
                 QString::fromUtf8("Das Supportpaket ist unerwartet groß."));
        // Small enough to pass the size check, so the refusal comes from the attempt to open it as
        // an archive.
        datei_schreiben(dir.filePath("text.kvsupport"), "kein Archiv");
        QCOMPARE(fehler_von([&] { support::paket_lesen(dir.filePath("text.kvsupport")); }),
                 QString::fromUtf8("Die Datei ist kein gültiges Supportpaket (kein lesbares ZIP-Archiv)."));
        QVERIFY(fehler_von([&] { support::paket_lesen(dir.filePath("fehlt.kvsupport")); }).contains("nicht gefunden"));
    }
};

QTEST_GUILESS_MAIN(TestSupport)
#include "test_support.moc"
