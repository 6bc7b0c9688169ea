// The import's column recognition: headings normalised and mapped to fields, and the yes/no
// and price-basis readers of cell values.

#include "importieren/spalten.h"
#include "sprache/sprache.h"

#include <QRegularExpression>
#include <QSet>

#include <QtTest>

using importieren::Zellwert;
using importieren::Zeile;
using importieren::Zuordnung;

// Test columns hold their values by metatype, so addColumn<Zellwert> and QFETCH(Zellwert, ...)
// need this declaration. The macro specialises a Qt template and has to stand at global scope,
// before the anonymous namespace.
Q_DECLARE_METATYPE(importieren::Zellwert)

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// Turns each text into one cell at the same index, so a position in an expected string can be
// counted off the list.
Zeile texte(const QStringList& l) {
    Zeile z;
    for (const QString& t : l) z.emplace_back(t);
    return z;
}

// Flattens a mapping to "field=position" pairs joined by blanks; an empty mapping gives an empty
// string. The pairs follow the iteration order of Zuordnung, and the expected strings list the
// fields alphabetically, so they match only while it iterates sorted by field name.
QString karte_text(const Zuordnung& k) {
    QStringList teile;
    for (const auto& [feld, pos] : k) teile << QStringLiteral("%1=%2").arg(feld).arg(pos);
    return teile.join(u' ');
}

}  // namespace

// QTest runs each private slot as a test, and a slot with a "_data" twin once per row that the
// twin adds. Column names in addColumn and QFETCH must agree, and so must their types.
class TestImportspalten : public QObject {
    Q_OBJECT

private slots:
    // Pins the size of the table and the places of some entries, so inserting or reordering a
    // field fails here.
    void tabelle_vollstaendig() {
        const auto& t = importieren::SPALTEN_ERKENNUNG();
        QCOMPARE(int(t.size()), 20);
        QCOMPARE(t.front().first, s("eigene_nummer"));
        QCOMPARE(t[14].first, s("staffelmenge_1"));
        QCOMPARE(t[19].first, s("staffelpreis_3"));
        QCOMPARE(t[14].second.last(), s("tier quantity 1"));
        QCOMPARE(t[19].second.last(), s("tier price 3"));
        QCOMPARE(t[14].second.size(), 7);
        // No normalised alias stands under two keys ("mwst" and "mwst." share one).
        QMap<QString, QString> gesehen;
        for (const auto& [feld, aliase] : t)
            for (const QString& a : aliase) {
                const QString n = importieren::_kopfname(Zellwert(a));
                // value(n, feld) falls back to the current field for an unseen name, so a first
                // sighting passes. A repeat passes under the same field and fails under another
                // one.
                QVERIFY2(gesehen.value(n, feld) == feld, qPrintable(n));
                gesehen.insert(n, feld);
            }
    }

    void kopfname_data() {
        QTest::addColumn<Zellwert>("zelle");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("punkt") << Zellwert(s("MwSt.")) << s("mwst");
        QTest::newRow("punkt prozent") << Zellwert(s("MwSt. %")) << s("mwst %");
        QTest::newRow("blanks") << Zellwert(s("  Eigener   VK ")) << s("eigener vk");
        // ß becomes "ss" while ö stays, so the result is not the spelling "groesse".
        QTest::newRow("eszett") << Zellwert(s("Größe")) << s("grösse");
        QTest::newRow("bindestrich") << Zellwert(s("SAP-Nr.")) << s("sap-nr");
        QTest::newRow("artikel nr") << Zellwert(s("Artikel Nr.")) << s("artikel nr");
        QTest::newRow("geschuetztes blank") << Zellwert(s("Eigener\u00a0VK")) << s("eigener vk");
        // Zero, false and an empty cell all count as no heading, whereas 7 and true below become
        // text.
        QTest::newRow("null") << Zellwert(qint64(0)) << QString();
        QTest::newRow("falsch") << Zellwert(false) << QString();
        QTest::newRow("leer") << Zellwert() << QString();
        QTest::newRow("zahl") << Zellwert(qint64(7)) << s("7");
        QTest::newRow("wahr") << Zellwert(true) << s("true");
    }
    void kopfname() {
        QFETCH(Zellwert, zelle);
        QFETCH(QString, erwartet);
        QCOMPARE(importieren::_kopfname(zelle), erwartet);
    }

    void zuordnen_data() {
        QTest::addColumn<Zeile>("kopf");
        QTest::addColumn<QString>("erwartet");
        // Positions count from 0. The template row reaches all 20 fields, one per column.
        QTest::newRow("vorlage") << texte({s("Artikelnummer"), s("URL"), s("Bezeichnung"), s("Bereich"), s("Eigener VK"),
                                           s("VK-Preisbasis"), s("MwSt. %"), s("Händlerpreisbasis"), s("EAN"), s("Marke"),
                                           s("Herstellernummer"), s("Inhalt"), s("Wichtig"), s("Notiz"),
                                           s("Staffelmenge 1"), s("Staffelpreis 1"), s("Staffelmenge 2"),
                                           s("Staffelpreis 2"), s("Staffelmenge 3"), s("Staffelpreis 3")})
                                 << s("bereich=3 bezeichnung=2 ean=8 eigene_nummer=0 eigener_preis=4 hersteller_nr=10 "
                                      "inhalt=11 marke=9 mwst_satz=6 notiz=13 quell_preisbasis=7 staffelmenge_1=14 "
                                      "staffelmenge_2=16 staffelmenge_3=18 staffelpreis_1=15 staffelpreis_2=17 "
                                      "staffelpreis_3=19 url=1 vk_preisbasis=5 wichtig=12");
        // Column 3 leaves no entry of its own: eigene_nummer stays with SAP at 0.
        QTest::newRow("linke gewinnt") << texte({s("SAP"), s("Link"), s("Name"), s("Nummer")})
                                       << s("bezeichnung=2 eigene_nummer=0 url=1");
        QTest::newRow("leere zeile") << Zeile{} << QString();
        QTest::newRow("nur leere") << Zeile{Zellwert(), Zellwert(QString()), Zellwert(qint64(0))} << QString();
        // Cells without a heading still take up a position, so "Nr" is 1 and "Adresse" is 3 rather
        // than 0 and 1.
        QTest::newRow("null zaehlt als platz")
            << Zeile{Zellwert(qint64(0)), Zellwert(s("Nr")), Zellwert(), Zellwert(s("Adresse"))}
            << s("eigene_nummer=1 url=3");
        // A heading must match as a whole. "Artikelnummer alt" finds nothing, nor does "Artikel
        // Nr.", which normalises to "artikel nr", so the first hit is column 2. The hyphenated
        // form in the next row does match.
        QTest::newRow("nur ganz") << texte({s("Artikelnummer alt"), s("Artikel Nr."), s("ARTIKELNR"), s("url")})
                                  << s("eigene_nummer=2 url=3");
        QTest::newRow("artikel-nr") << texte({s("Artikel-Nr."), s("Link")}) << s("eigene_nummer=0 url=1");
        // The double blank in "Tier  Price 1" collapses before the lookup, so it still finds
        // staffelpreis_1.
        QTest::newRow("groesse und tier") << texte({s("Größe"), s("GROESSE"), s("Tier  Price 1"), s("tier quantity 2")})
                                          << s("inhalt=0 staffelmenge_2=3 staffelpreis_1=2");
    }
    void zuordnen() {
        QFETCH(Zeile, kopf);
        QFETCH(QString, erwartet);
        QCOMPARE(karte_text(importieren::_spalten_zuordnen(kopf)), erwartet);
    }

    void wahrheitswert_data() {
        QTest::addColumn<Zellwert>("zelle");
        QTest::addColumn<int>("erwartet");  // 1 true, 0 false, -1 absent
        // An empty cell is a definite no, unlike unknown text such as "vielleicht", which gives no
        // value at all.
        QTest::newRow("leer") << Zellwert(QString()) << 0;
        QTest::newRow("nichts") << Zellwert() << 0;
        QTest::newRow(" JA ") << Zellwert(s(" JA ")) << 1;
        QTest::newRow("X") << Zellwert(s("X")) << 1;
        QTest::newRow("hoch") << Zellwert(s("Hoch")) << 1;
        QTest::newRow("Normal") << Zellwert(s("Normal")) << 0;
        QTest::newRow("nein") << Zellwert(s("nein")) << 0;
        // The text "2" is not read as true for being non-zero; it counts as unreadable.
        QTest::newRow("2") << Zellwert(s("2")) << -1;
        QTest::newRow("vielleicht") << Zellwert(s("vielleicht")) << -1;
        QTest::newRow("True aus mappe") << Zellwert(true) << 1;
        QTest::newRow("eins als zahl") << Zellwert(qint64(1)) << 1;
    }
    void wahrheitswert() {
        QFETCH(Zellwert, zelle);
        QFETCH(int, erwartet);
        const auto w = importieren::_wahrheitswert(zelle);
        QCOMPARE(w ? int(*w) : -1, erwartet);
    }

    void preisbasis_data() {
        QTest::addColumn<Zellwert>("zelle");
        QTest::addColumn<QString>("standard");
        QTest::addColumn<QString>("erwartet");  // "-" for absent
        QTest::newRow("Netto") << Zellwert(s("Netto")) << s("brutto") << s("netto");
        QTest::newRow("gross price") << Zellwert(s(" Gross Price ")) << s("brutto") << s("brutto");
        QTest::newRow("AUTOMATIC auto") << Zellwert(s("AUTOMATIC")) << s("auto") << s("auto");
        // "auto" is accepted only when the default is itself "auto"; with "brutto" the same word
        // gives no value.
        QTest::newRow("auto bei brutto") << Zellwert(s("auto")) << s("brutto") << s("-");
        QTest::newRow("automatisch") << Zellwert(s("automatisch")) << s("auto") << s("-");
        QTest::newRow("automatisch brutto") << Zellwert(s("automatisch")) << s("brutto") << s("-");
        // An empty cell takes over the default passed in.
        QTest::newRow("leer") << Zellwert(QString()) << s("brutto") << s("brutto");
        QTest::newRow("leer auto") << Zellwert() << s("auto") << s("auto");
        // Outer blanks are trimmed, as in " Gross Price ", but inner ones are not collapsed,
        // unlike in _kopfname.
        QTest::newRow("zwei blanks") << Zellwert(s("net  price")) << s("brutto") << s("-");
        QTest::newRow("NET") << Zellwert(s("NET")) << s("auto") << s("netto");
    }
    void preisbasis() {
        QFETCH(Zellwert, zelle);
        QFETCH(QString, standard);
        QFETCH(QString, erwartet);
        const auto b = importieren::_preisbasis(zelle, standard);
        QCOMPARE(b.value_or(s("-")), erwartet);
    }

    // Stands apart from the rows because their QString column cannot carry std::nullopt. Without a
    // default an empty cell yields nothing, while a written basis is still read.
    void preisbasis_ohne_standard() {
        QVERIFY(!importieren::_preisbasis(Zellwert(QString()), std::nullopt));
        QCOMPARE(importieren::_preisbasis(Zellwert(s("brutto")), std::nullopt).value_or(QString()), s("brutto"));
    }

    // The import window's help names, in each language, headings the reader takes: each one
    // finds its field, and every field a user fills is named.
    void aufbau_hilfe_data() {
        QTest::addColumn<QString>("sprache");
        QTest::newRow("de") << s("de");
        QTest::newRow("en") << s("en");
    }
    void aufbau_hilfe() {
        QFETCH(QString, sprache);
        sprache::waehlen(sprache);
        const QString text = importieren::aufbau_hilfe();
        // The language is shared state. It goes back to German before the first check, since a
        // failing QCOMPARE leaves the function at once and would leave the other language set for
        // later tests.
        sprache::waehlen(s("de"));
        QCOMPARE(text.contains(s("Bezeichnung")), sprache == u"de");
        static const QRegularExpression trenner(QStringLiteral("\\s+(?:oder|or)\\s+|,\\s*"));
        QSet<QString> felder;
        for (const QString& zeile : text.split(u'\n')) {
            // Cuts out the part between bullet and dash. Without a bullet, indexOf gives -1 and
            // mid(0) keeps the whole line; without a dash, left(-1) keeps everything too.
            QString koepfe = zeile.mid(zeile.indexOf(u'•') + 1);
            koepfe = koepfe.left(koepfe.indexOf(u'–')).trimmed();
            const QStringList namen = koepfe.split(trenner, Qt::SkipEmptyParts);
            // A blank line in the help text yields no names and fails here, a trailing newline
            // included.
            QVERIFY2(!namen.isEmpty(), qPrintable(zeile));
            for (const QString& name : namen) {
                // Each name is looked up alone as a one-cell header, so no other heading can hide
                // it by taking the field first.
                const importieren::Zuordnung z = importieren::_spalten_zuordnen({Zellwert(name.trimmed())});
                QVERIFY2(z.size() == 1, qPrintable(name));
                felder.insert(z.begin()->first);
            }
        }
        // The set counts distinct fields, so alternatives for one field, joined by "oder", "or" or
        // a comma, add one together. qsizetype matches the type of size(), as QCOMPARE expects.
        QCOMPARE(felder.size(), qsizetype(14));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestImportspalten)
#include "test_importspalten.moc"
