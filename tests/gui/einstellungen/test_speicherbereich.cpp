// The settings dialog's storage actions: the overview in its label, the clean-up that keeps
// what articles use and stops at a failing step, deleting all evidence, opening the folder.
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/ersatzdekoder.h"
#include "db/datenbank.h"
#include "einstellungen/speicherbereich.h"
#include "sprache/sprache.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// Asks for the data folder on each call and keeps no copy, so the path follows the folder of the
// test now running.
QString daten(const QString& teil) { return QDir(db::data_dir()).filePath(teil); }

// Creates missing parent folders and fills the file with the given number of bytes. The content is
// no valid picture; only existence and size count. A failing QVERIFY leaves just this helper, and
// the calling test runs on.
void schreiben(const QString& pfad, qint64 bytes = 1) {
    QDir().mkpath(QFileInfo(pfad).path());
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

// The cached image's file name of an address.
QString bildname(const QString& adresse) {
    // Has to agree with the naming used by the code under test: the first 20 hex digits of the
    // SHA-1 over the UTF-8 address, always with ".png". If the two differed, the clean-up would
    // not recognise a picture in use.
    return QString::fromLatin1(QCryptographicHash::hash(adresse.toUtf8(), QCryptographicHash::Sha1).toHex().left(20)) +
           s(".png");
}

void bild(const QString& adresse) {
    QDir().mkpath(daten(s("bilder")));
    // A small but real picture, in contrast to the 640 x 480 ones of the decoder test, which are
    // wide enough to be processed.
    QImage b(8, 8, QImage::Format_RGB32);
    b.fill(Qt::red);
    QVERIFY(b.save(daten(s("bilder/")) + bildname(adresse), "PNG"));
}

// A null string as picture address is stored as the database's empty value, while an empty but
// non-null string would be stored as text. The number is appended to the article's address to keep
// addresses distinct. Committing is left to the caller.
qint64 quelle(db::Datenbank& d, const QString& nummer, const QString& bild_url) {
    d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, bild_url) VALUES (?, ?, ?)",
                     {nummer, s("https://a.test/") + nummer, bild_url.isNull() ? db::Wert{} : db::Wert{bild_url}});
    return d.con.letzte_id();
}

}  // namespace

// There is no shared database here: each test that needs one opens it as a local, so it is closed
// when the function returns, before cleanup removes the folder beneath it.
class TestSpeicherbereich : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Stands in for the user: knopf sets the button a question will receive, gefragt lists the
    // boxes shown and geoeffnet the addresses opened. Being new for each run, its counts start at
    // zero.
    std::unique_ptr<testbib::Antworten> antworten;

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        antworten = std::make_unique<testbib::Antworten>();
    }
    void cleanup() {
        antworten.reset();
        ordner.reset();
    }

    void uebersicht_im_label() {
        db::Datenbank d;
        // Exactly 1024 bytes, which the fifth of the seven lines must show as 1 KB.
        schreiben(daten(s("bilder/x.png")), 1024);
        QLabel label;
        einstellungen::speicher_aktualisieren(d, &label);
        const QStringList zeilen = label.text().split('\n');
        QCOMPARE(zeilen.size(), 7);
        QCOMPARE(zeilen[4], s("Produktvorschaubilder: 1 KB"));
    }

    // An image used by two articles stays, one that only an article without an address (or
    // none) would need goes; the browser cache goes; logins and evidence stay.
    void optimieren() {
        db::Datenbank d;
        quelle(d, s("A1"), s("https://a.test/gemeinsam.png"));
        quelle(d, s("A2"), s("https://a.test/gemeinsam.png"));
        quelle(d, s("A3"), QString());
        // The articles are committed before the clean-up has to find out which pictures are still
        // in use.
        d.con.commit();
        bild(s("https://a.test/gemeinsam.png"));
        bild(s("https://a.test/geloeschter-artikel.png"));
        // A leftover that belongs to no article's address and must go as well.
        schreiben(daten(s("bilder/rest.tmp")));
        // Large enough that the amount reported as freed cannot be zero. The Cookies file below
        // lies in the browser folder too, but outside its cache, and marks the border of what may
        // be deleted.
        schreiben(daten(s("browser/cache/gross")), 200000);
        schreiben(daten(s("browser/Default/Cookies")));

        // The old text is a marker: if it is still there after a call, the overview was not
        // refreshed.
        QLabel label(s("alt"));
        QPushButton knopf;
        // Must be set before the call, which asks its question and waits for the answer.
        antworten->knopf(QMessageBox::Yes);
        einstellungen::speicher_optimieren(nullptr, d, &knopf, &label);

        QVERIFY(QFileInfo::exists(daten(s("bilder/")) + bildname(s("https://a.test/gemeinsam.png"))));
        QVERIFY(!QFileInfo::exists(daten(s("bilder/")) + bildname(s("https://a.test/geloeschter-artikel.png"))));
        QVERIFY(!QFileInfo::exists(daten(s("bilder/rest.tmp"))));
        QVERIFY(!QFileInfo::exists(daten(s("browser/cache/gross"))));
        QVERIFY(QFileInfo::exists(daten(s("browser/Default/Cookies"))));
        QCOMPARE(label.text().split('\n').size(), 7);
        QVERIFY(knopf.isEnabled());
        // Null means that every override cursor set during the work has been taken back.
        QVERIFY(!QApplication::overrideCursor());
        // The question comes first and the result last, so the last box is the one to examine.
        const auto& letzte = antworten->gefragt().last();
        QCOMPARE(letzte.titel, s("Speicher optimiert"));
        QVERIFY2(letzte.text.startsWith(s("Freigegeben: ")) && !letzte.text.startsWith(s("Freigegeben: 0 B")),
                 qPrintable(letzte.text));
        QVERIFY(letzte.text.endsWith(s("\n\nAlle dauerhaft gespeicherten Daten sind erhalten geblieben.")));
    }

    void optimieren_abgelehnt() {
        db::Datenbank d;
        bild(s("https://a.test/verwaist.png"));
        QLabel label(s("alt"));
        QPushButton knopf;
        antworten->knopf(QMessageBox::No);
        einstellungen::speicher_optimieren(nullptr, d, &knopf, &label);
        QVERIFY(QFileInfo::exists(daten(s("bilder/")) + bildname(s("https://a.test/verwaist.png"))));
        QCOMPARE(label.text(), s("alt"));
        // Only the question was shown; after a refusal there is no closing message.
        QCOMPARE(antworten->gefragt().size(), 1);
    }

    // The first failing step ends the sequence: the caches stay, the warning carries the
    // error's text, button and cursor come back, the overview stays as it was.
    void optimieren_bildordner_kaputt() {
        db::Datenbank d;
        schreiben(daten(s("bilder")));  // a file where the folder belongs
        schreiben(daten(s("browser/cache/gross")), 100);
        QLabel label(s("alt"));
        QPushButton knopf;
        antworten->knopf(QMessageBox::Yes);
        einstellungen::speicher_optimieren(nullptr, d, &knopf, &label);
        const auto& letzte = antworten->gefragt().last();
        QCOMPARE(letzte.titel, s("Optimierung nicht abgeschlossen"));
        QCOMPARE(letzte.meldungsart, rueckfrage::Art::warnung);
        // The path in the message tells the user which folder caused the stop.
        QVERIFY(letzte.text.contains(daten(s("bilder"))));
        // The cache survives because its step comes after the pictures and is no longer reached.
        QVERIFY(QFileInfo::exists(daten(s("browser/cache/gross"))));
        QCOMPARE(label.text(), s("alt"));
        QVERIFY(knopf.isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A decoder that fails picture after picture stops the optimisation with its reason:
    // every picture and the browser cache stay.
    void optimieren_dekoder_versagt() {
        db::Datenbank d;
        QStringList dateien;
        // Several pictures, all in use and all needing the decoder, so the failure repeats and
        // none may be dropped as an orphan.
        for (int i = 0; i < 4; ++i) {
            const QString adresse = s("https://a.test/breit%1.png").arg(i);
            quelle(d, s("B%1").arg(i), adresse);
            QDir().mkpath(daten(s("bilder")));
            QImage b(640, 480, QImage::Format_RGB32);  // too wide: decoded
            b.fill(Qt::red);
            dateien << daten(s("bilder/")) + bildname(adresse);
            QVERIFY(b.save(dateien.last(), "PNG"));
        }
        d.con.commit();
        schreiben(daten(s("browser/cache/gross")), 100);
        // Set up before the optimisation starts and kept until the test ends, so it covers the
        // whole run.
        testbib::Ersatzdekoder ersatz("*=xcpu_vor");
        QLabel label(s("alt"));
        QPushButton knopf;
        antworten->knopf(QMessageBox::Yes);
        einstellungen::speicher_optimieren(nullptr, d, &knopf, &label);
        const auto& letzte = antworten->gefragt().last();
        QCOMPARE(letzte.titel, s("Optimierung nicht abgeschlossen"));
        QCOMPARE(letzte.meldungsart, rueckfrage::Art::warnung);
        QVERIFY2(letzte.text.contains(s("Bilddekoder")), qPrintable(letzte.text));
        // One comparison covers two kinds of damage: a shrunken picture has another size, and a
        // deleted one loads as a null image of 0 x 0.
        for (const QString& datei : dateien) QCOMPARE(QImage(datei).size(), QSize(640, 480));
        QVERIFY(QFileInfo::exists(daten(s("browser/cache/gross"))));
        QVERIFY(knopf.isEnabled());
    }

    // The file has no row in the database. There is nothing to confirm, so a single notice appears
    // and no question, yet the stray file is removed all the same.
    void preisbelege_keine() {
        db::Datenbank d;
        schreiben(daten(s("preisbelege/preisbeleg-9.jpg")));
        QLabel label(s("alt"));
        einstellungen::preisbelege_loeschen(nullptr, d, &label);
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt().first().text, s("Es sind keine Preisnachweise gespeichert."));
        QCOMPARE(label.text(), s("alt"));
        QVERIFY(!QFileInfo::exists(daten(s("preisbelege/preisbeleg-9.jpg"))));
    }

    void preisbelege_data() {
        QTest::addColumn<bool>("ja");
        QTest::newRow("ja") << true;
        QTest::newRow("nein") << false;
    }
    void preisbelege() {
        QFETCH(bool, ja);
        db::Datenbank d;
        const qint64 a = quelle(d, s("A1"), QString());
        // Both rows belong to one article and name no picture, hence the 0 pictures in the label
        // after deletion.
        for (int i = 0; i < 2; ++i)
            d.con.ausfuehren(u"INSERT INTO preisbeleg (artikel_id, zeitpunkt, alter_preis, neuer_preis, aenderung_prozent) "
                             u"VALUES (?, '2025-01-01T00:00:00', 1, 2, 100)",
                             {a});
        d.con.commit();
        QLabel label(s("alt"));
        antworten->knopf(ja ? QMessageBox::Yes : QMessageBox::No);
        einstellungen::preisbelege_loeschen(nullptr, d, &label);
        // The fallback of -1 matches neither expected count, so an unreadable result fails the
        // test instead of passing as zero.
        QCOMPARE(db::als_ganz(d.con.wert(u"SELECT COUNT(*) FROM preisbeleg")).value_or(-1), ja ? 0 : 2);
        QCOMPARE(label.text(), ja ? s("Derzeit: 0 Nachweise, 0 Bilder, 0,0 MB") : s("alt"));
        if (ja) QCOMPARE(antworten->gefragt().last().text, s("2 Preisnachweise wurden gelöscht."));
        // Agreeing gives the question and the report, refusing gives the question alone.
        QCOMPARE(antworten->gefragt().size(), ja ? 2 : 1);
    }

    // The size in the interface language's form, counts grouped.
    void preisbeleg_stand_text() {
        // The values are entries, pictures and bytes. A megabyte is 1024 * 1024 bytes here:
        // 1572864 / 1048576 = 1.5.
        QCOMPARE(einstellungen::preisbeleg_stand_text({3, 2, 1572864}), s("Derzeit: 3 Nachweise, 2 Bilder, 1,5 MB"));
        // 3355443 bytes are just under 3.2 MB, so this also checks rounding to one decimal.
        QCOMPARE(einstellungen::preisbeleg_stand_text({19600, 2, 3355443}),
                 s("Derzeit: 19.600 Nachweise, 2 Bilder, 3,2 MB"));
        sprache::waehlen(s("en"));
        const QString englisch = einstellungen::preisbeleg_stand_text({19600, 2, 3355443});
        // The language outlives the test function. It is set back before the comparison, because a
        // failing QCOMPARE returns at once and would leave later tests in English.
        sprache::waehlen(s("de"));
        QCOMPARE(englisch, s("Currently: 19,600 evidence entries, 2 pictures, 3.2 MB"));
    }

    void zaehltexte_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("stand");
        QTest::addColumn<QString>("geloescht");
        // Zero takes the plural in both languages, and only one takes the singular, for the noun
        // as well as the verb.
        QTest::newRow("de 0") << s("de") << qint64(0) << s("Derzeit: 0 Nachweise, 0 Bilder, 0,0 MB")
                              << s("0 Preisnachweise wurden gelöscht.");
        QTest::newRow("de 1") << s("de") << qint64(1) << s("Derzeit: 1 Nachweis, 1 Bild, 0,0 MB")
                              << s("1 Preisnachweis wurde gelöscht.");
        QTest::newRow("de 2") << s("de") << qint64(2) << s("Derzeit: 2 Nachweise, 2 Bilder, 0,0 MB")
                              << s("2 Preisnachweise wurden gelöscht.");
        QTest::newRow("en 0") << s("en") << qint64(0) << s("Currently: 0 evidence entries, 0 pictures, 0.0 MB")
                              << s("0 price evidence entries were deleted.");
        QTest::newRow("en 1") << s("en") << qint64(1) << s("Currently: 1 evidence entry, 1 picture, 0.0 MB")
                              << s("1 price evidence entry was deleted.");
        QTest::newRow("en 2") << s("en") << qint64(2) << s("Currently: 2 evidence entries, 2 pictures, 0.0 MB")
                              << s("2 price evidence entries were deleted.");
        // The count in the thousands checks that the grouping reaches both the status text and the
        // deletion message.
        QTest::newRow("en 1524") << s("en") << qint64(1524) << s("Currently: 1,524 evidence entries, 1,524 pictures, 0.0 MB")
                                 << s("1,524 price evidence entries were deleted.");
    }
    void zaehltexte() {
        QFETCH(QString, sprache);
        QFETCH(qint64, n);
        QFETCH(QString, stand);
        QFETCH(QString, geloescht);
        // The local variable shares its name with the namespace. This compiles because a name
        // before :: is looked up among namespaces and types only, so the variable is passed over.
        sprache::waehlen(sprache);
        // 1000 bytes are about 0.001 MB and show as 0.0 in every row, which leaves the count as
        // the only thing that varies.
        const QString gezeigt = einstellungen::preisbeleg_stand_text({n, n, 1000});
        const QString gemeldet = einstellungen::preisbelege_geloescht_text(n);
        sprache::waehlen(s("de"));
        QCOMPARE(gezeigt, stand);
        QCOMPARE(gemeldet, geloescht);
    }

    void ordner_oeffnen() {
        einstellungen::ordner_oeffnen();
        // The request to open the folder is recorded, and it must be made exactly once, with the
        // data folder as a local file address.
        QCOMPARE(antworten->geoeffnet().size(), 1);
        QCOMPARE(antworten->geoeffnet().first(), QUrl::fromLocalFile(db::data_dir()));
    }
};

QTEST_MAIN(TestSpeicherbereich)
#include "test_speicherbereich.moc"
