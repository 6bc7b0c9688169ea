// The search address derived from a shop's search form: what is kept of the form's target,
// what is dropped, how the field name goes in, and when there is no address at all.
#include "bib/sprache.h"
#include "haendler/suchadresse.h"

#include <QtTest>

using haendler::suchadresse_aus_formular;

// Runs table-driven tests over the functions that turn a form target and field name into a search
// address, and over those that fill, store and show the search term's token. Qt Test calls a slot
// once for each row of the slot with the same name plus _data, so column names and types must
// match the QFETCH lines. The token tests begin in German and switch to English partway through by
// creating a language object. The order of comparisons within a slot therefore matters, and German
// must be back before the next row or slot starts.
class TestSuchadresse : public QObject {
    Q_OBJECT

private slots:
    void adresse_data() {
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("erwartet");  // "<nichts>" for no address

        // A post form names its target like a get form; the method is not an input here.
        QTest::newRow("einfach") << "https://www.shop.test/suche" << "q" << "https://www.shop.test/suche?q={suche}";
        // The path parameter, the old query and the fragment all go: ";sid=1?lang=de#top" is cut
        // and "?query={suche}" takes its place.
        QTest::newRow("pfadparameter_abfrage_fragment")
            << "https://www.shop.test/suche;sid=1?lang=de#top" << "query" << "https://www.shop.test/suche?query={suche}";
        // Parameters of earlier segments belong to the path and stay, as ";x=1" does. The last
        // segment is cut at its first semicolon, so "b;y=2;z" becomes "b".
        QTest::newRow("pfadparameter_nur_letztes_segment")
            << "https://www.shop.test/a;x=1/b;y=2;z" << "q" << "https://www.shop.test/a;x=1/b?q={suche}";
        // The target's query is replaced, not extended: "cat=1" is lost and "q" appears once.
        QTest::newRow("abfrage_im_ziel") << "https://www.shop.test/s?cat=1&q=" << "q" << "https://www.shop.test/s?q={suche}";
        // A target without a path gets no slash added before the question mark.
        QTest::newRow("fragment_ohne_pfad") << "https://www.shop.test#oben" << "q" << "https://www.shop.test?q={suche}";
        QTest::newRow("klammern_bleiben") << "https://www.shop.test/s" << "search[term]"
                                          << "https://www.shop.test/s?search[term]={suche}";
        // An unescaped "&" would end the field name and start a second field.
        QTest::newRow("und") << "https://www.shop.test/s" << "a&b" << "https://www.shop.test/s?a%26b={suche}";
        QTest::newRow("raute") << "https://www.shop.test/s" << "a#b" << "https://www.shop.test/s?a%23b={suche}";
        QTest::newRow("gleich") << "https://www.shop.test/s" << "a=b" << "https://www.shop.test/s?a%3Db={suche}";
        // The name is taken as literal text, not as already encoded, so the percent sign itself is
        // escaped: "a%20" gives "a%2520".
        QTest::newRow("prozent") << "https://www.shop.test/s" << "a%20" << "https://www.shop.test/s?a%2520={suche}";
        QTest::newRow("leerzeichen") << "https://www.shop.test/s" << "such begriff"
                                     << "https://www.shop.test/s?such%20begriff={suche}";
        // A plus in a query is commonly read as a blank, so a real plus has to become %2B, while a
        // blank is written as %20.
        QTest::newRow("plus") << "https://www.shop.test/s" << "a+b" << "https://www.shop.test/s?a%2Bb={suche}";
        QTest::newRow("tabulator") << "https://www.shop.test/s" << "a\tb" << "https://www.shop.test/s?a%09b={suche}";
        QTest::newRow("umlaut_bleibt") << "https://www.shop.test/s" << "süche" << "https://www.shop.test/s?süche={suche}";
        // Only the scheme is lowered; host and path keep the case they were written in.
        QTest::newRow("schema_gross") << "HTTPS://WWW.Shop.test/Suche" << "q" << "https://WWW.Shop.test/Suche?q={suche}";
        QTest::newRow("http_bleibt") << "http://www.shop.test/s" << "q" << "http://www.shop.test/s?q={suche}";
        QTest::newRow("netzort_wie_geschrieben")
            << "https://kunde@www.shop.test:8443/s" << "q" << "https://kunde@www.shop.test:8443/s?q={suche}";
        // A target that starts with two slashes names a host but no scheme, and https is filled
        // in.
        QTest::newRow("ohne_schema") << "//www.shop.test/s" << "q" << "https://www.shop.test/s?q={suche}";
        // The function receives no page address to resolve against, so a bare path yields nothing.
        QTest::newRow("ohne_netzort") << "/suche" << "q" << "<nichts>";
        QTest::newRow("leerer_netzort") << "https:///suche" << "q" << "<nichts>";
        QTest::newRow("leeres_ziel") << "" << "q" << "<nichts>";
        QTest::newRow("leerer_parameter") << "https://www.shop.test/s" << "" << "<nichts>";
        // This target does have a host, so it is the scheme that rules it out.
        QTest::newRow("fremdes_schema") << "javascript://www.shop.test/%0Aalert(1)" << "q" << "<nichts>";
        QTest::newRow("ftp") << "ftp://www.shop.test/s" << "q" << "<nichts>";
    }
    void adresse() {
        QFETCH(QString, ziel);
        QFETCH(QString, parameter);
        QFETCH(QString, erwartet);
        const auto adresse = suchadresse_aus_formular(ziel, parameter);
        // The marker stands for an empty optional, which a plain string column could not tell from
        // an empty address.
        if (erwartet == QLatin1String("<nichts>")) {
            QVERIFY2(!adresse, qPrintable(adresse.value_or(QString())));
        } else {
            // QVERIFY leaves the slot on failure, so the dereference below is reached only with a
            // value.
            QVERIFY(adresse);
            QCOMPARE(*adresse, erwartet);
        }
    }

    // The search term's token: both spellings are read in every language, what is stored holds
    // the German one, and an address field shows the interface language's.
    void platzhalter_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("hat");
        // The plus shows that the term goes in exactly as passed; filling does no encoding of its
        // own.
        QTest::addColumn<QString>("gefuellt");     // with "milch+bio"
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("englisch");     // as the English interface shows it
        QTest::newRow("deutsch") << "https://a.test/s?q={suche}" << true << "https://a.test/s?q=milch+bio"
                                 << "https://a.test/s?q={suche}" << "https://a.test/s?q={query}";
        QTest::newRow("englisch") << "https://a.test/s?q={query}" << true << "https://a.test/s?q=milch+bio"
                                  << "https://a.test/s?q={suche}" << "https://a.test/s?q={query}";
        // Every occurrence is replaced, in the path as well as in the query, and both spellings
        // may be mixed in one address.
        QTest::newRow("beide, zweimal") << "https://a.test/{query}/s?q={suche}&r={query}" << true
                                        << "https://a.test/milch+bio/s?q=milch+bio&r=milch+bio"
                                        << "https://a.test/{suche}/s?q={suche}&r={suche}"
                                        << "https://a.test/{query}/s?q={query}&r={query}";
        QTest::newRow("keiner") << "https://a.test/s?q=milch" << false << "https://a.test/s?q=milch"
                                << "https://a.test/s?q=milch" << "https://a.test/s?q=milch";
        // Only the exact tokens count.
        QTest::newRow("gross geschrieben") << "https://a.test/s?q={Query}&r={SUCHE}" << false
                                           << "https://a.test/s?q={Query}&r={SUCHE}"
                                           << "https://a.test/s?q={Query}&r={SUCHE}"
                                           << "https://a.test/s?q={Query}&r={SUCHE}";
        // Only the inner "{query}" is the token; the outer braces are ordinary text and remain
        // around the term.
        QTest::newRow("verschachtelt") << "https://a.test/s?q={{query}}" << true << "https://a.test/s?q={milch+bio}"
                                       << "https://a.test/s?q={{suche}}" << "https://a.test/s?q={{query}}";
        QTest::newRow("leer") << "" << false << "" << "" << "";
    }
    void platzhalter() {
        QFETCH(QString, adresse);
        QFETCH(bool, hat);
        QFETCH(QString, gefuellt);
        QFETCH(QString, gespeichert);
        QFETCH(QString, englisch);
        QCOMPARE(haendler::hat_platzhalter(adresse), hat);
        QCOMPARE(haendler::platzhalter_fuellen(adresse, QStringLiteral("milch+bio")), gefuellt);
        QCOMPARE(haendler::platzhalter_speichern(adresse), gespeichert);
        // German shows what is stored.
        QCOMPARE(haendler::platzhalter_zeigen(adresse), gespeichert);
        // Must come after the German comparison above, since showing depends on the language in
        // force at the time of the call.
        const testbib::Sprache en(QStringLiteral("en"));
        QCOMPARE(haendler::platzhalter_zeigen(adresse), englisch);
        // Shown, then stored again: the stored form comes back.
        QCOMPARE(haendler::platzhalter_speichern(haendler::platzhalter_zeigen(adresse)), gespeichert);
    }

    // A term that itself reads like a token is inserted once, never filled again.
    void begriff_mit_platzhalter() {
        QCOMPARE(haendler::platzhalter_fuellen(QStringLiteral("https://a.test/s?q={suche}&r={query}"),
                                               QStringLiteral("{query}")),
                 QStringLiteral("https://a.test/s?q={query}&r={query}"));
    }

    void gezeigt() {
        QCOMPARE(haendler::platzhalter_gezeigt(), QStringLiteral("{suche}"));
        const testbib::Sprache en(QStringLiteral("en"));
        QCOMPARE(haendler::platzhalter_gezeigt(), QStringLiteral("{query}"));
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestSuchadresse)
#include "test_suchadresse.moc"
