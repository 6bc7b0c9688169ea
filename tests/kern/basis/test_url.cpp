// Addresses as text: split/join, hosts and ports, reference resolution, form encoding and
// the web-address checks. Expected values follow RFC 3986 and the program's own rules.
#include "basis/url.h"

#include <QtTest>

using basis::UrlTeile;

class TestUrl : public QObject {
    Q_OBJECT

    static QString flaggen(const UrlTeile& t) {
        return QString(QChar(t.hat_netzort ? u'n' : u'-')) + QChar(t.hat_abfrage ? u'q' : u'-') + QChar(t.hat_fragment ? u'f' : u'-');
    }

private slots:
    void teilen_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("netzort");
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<QString>("abfrage");
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("flaggen");
        QTest::newRow("voll") << "HTTP://User:Pw@Shop.DE:8080/a/b;p?q=1&r#frag" << "http" << "User:Pw@Shop.DE:8080"
                              << "/a/b;p" << "q=1&r" << "frag" << "nqf";
        QTest::newRow("leere-abfrage") << "http://x?" << "http" << "x" << "" << "" << "" << "nq-";
        QTest::newRow("leeres-fragment") << "http://x#" << "http" << "x" << "" << "" << "" << "n-f";
        QTest::newRow("beides-leer") << "http://x?#" << "http" << "x" << "" << "" << "" << "nqf";
        QTest::newRow("leerer-netzort") << "http://" << "http" << "" << "" << "" << "" << "n--";
        QTest::newRow("ein-schraegstrich") << "http:/x" << "http" << "" << "/x" << "" << "" << "---";
        QTest::newRow("ohne-schraegstrich") << "http:x" << "http" << "" << "x" << "" << "" << "---";
        QTest::newRow("netzpfad") << "//host/p" << "" << "host" << "/p" << "" << "" << "n--";
        QTest::newRow("nur-pfad") << "/p?q#f" << "" << "" << "/p" << "q" << "f" << "-qf";
        QTest::newRow("mailto") << "mailto:a@b.de" << "mailto" << "" << "a@b.de" << "" << "" << "---";
        QTest::newRow("host-port-als-schema") << "localhost:8080" << "localhost" << "" << "8080" << "" << "" << "---";
        QTest::newRow("ohne-schema") << "www.shop.de/x" << "" << "" << "www.shop.de/x" << "" << "" << "---";
        QTest::newRow("schemazeichen") << "a1+.-:rest" << "a1+.-" << "" << "rest" << "" << "" << "---";
        QTest::newRow("ziffer-vorn") << "1a:rest" << "" << "" << "1a:rest" << "" << "" << "---";
        QTest::newRow("strich-vorn") << "-x:y" << "" << "" << "-x:y" << "" << "" << "---";
        QTest::newRow("doppelpunkt-vorn") << ":x" << "" << "" << ":x" << "" << "" << "---";
        QTest::newRow("nicht-ascii-schema") << "hä:x" << "" << "" << "hä:x" << "" << "" << "---";
        QTest::newRow("ipv6") << "http://[::1]:80/x" << "http" << "[::1]:80" << "/x" << "" << "" << "n--";
        QTest::newRow("leer") << "" << "" << "" << "" << "" << "" << "---";
        QTest::newRow("file") << "file:///etc/passwd" << "file" << "" << "/etc/passwd" << "" << "" << "n--";
        QTest::newRow("zwei-rauten") << "http://a/b?c#d#e" << "http" << "a" << "/b" << "c" << "d#e" << "nqf";
        QTest::newRow("fragezeichen-im-fragment") << "http://a/b#c?d" << "http" << "a" << "/b" << "" << "c?d" << "n-f";
        QTest::newRow("abfrage-ohne-pfad") << "https://x.de?a=/b" << "https" << "x.de" << "" << "a=/b" << "" << "nq-";
        QTest::newRow("text-bleibt") << "http://x/%7e/A%2fB?%41" << "http" << "x" << "/%7e/A%2fB" << "%41" << "" << "nq-";
    }
    void teilen() {
        QFETCH(QString, url);
        const UrlTeile t = basis::url_teilen(url);
        QTEST(t.schema, "schema");
        QTEST(t.netzort, "netzort");
        QTEST(t.pfad, "pfad");
        QTEST(t.abfrage, "abfrage");
        QTEST(t.fragment, "fragment");
        QTEST(flaggen(t), "flaggen");
        // Joining gives the text back, only the scheme in lower case.
        const QString zurueck = t.schema.isEmpty() ? url : t.schema + url.mid(t.schema.size());
        QCOMPARE(basis::url_zusammensetzen(t), zurueck);
    }

    void zusammensetzen_von_hand() {
        UrlTeile t;
        t.schema = QStringLiteral("https");
        t.netzort = QStringLiteral("shop.de");
        t.pfad = QStringLiteral("a/b");  // needs its "/" after an authority
        t.abfrage = QStringLiteral("x=1");
        QCOMPARE(basis::url_zusammensetzen(t), QStringLiteral("https://shop.de/a/b?x=1"));

        UrlTeile p;
        p.pfad = QStringLiteral("//nicht-host/x");  // must not turn into a host
        const QString s = basis::url_zusammensetzen(p);
        QCOMPARE(s, QStringLiteral("////nicht-host/x"));
        QCOMPARE(basis::url_teilen(s).pfad, p.pfad);
        QCOMPARE(basis::url_host(s), QString());
    }

    void host_und_port_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");  // -1: none
        QTest::newRow("gross-mit-userinfo") << "HTTP://User:Pw@Shop.DE:8080/a" << "shop.de" << 8080;
        QTest::newRow("ohne-port") << "https://www.shop.de/x" << "www.shop.de" << -1;
        QTest::newRow("at-im-passwort") << "http://a@b:c@Host.de/" << "host.de" << -1;
        QTest::newRow("ipv6") << "http://[2001:DB8::1]:443/" << "2001:db8::1" << 443;
        QTest::newRow("ipv6-ohne-port") << "http://[::1]/" << "::1" << -1;
        QTest::newRow("ipv6-zone-behaelt-fall") << "http://[FE80::1%Eth0]/" << "fe80::1%Eth0" << -1;
        QTest::newRow("leerer-port") << "http://x.de:/" << "x.de" << -1;
        QTest::newRow("port-null") << "http://x.de:0/" << "x.de" << 0;
        QTest::newRow("fuehrende-nullen") << "http://x.de:0080" << "x.de" << 80;
        QTest::newRow("hoechster-port") << "http://x.de:65535" << "x.de" << 65535;
        QTest::newRow("port-zu-gross") << "http://x.de:65536" << "x.de" << -1;
        QTest::newRow("port-riesig") << "http://x.de:99999999999999999999" << "x.de" << -1;
        QTest::newRow("port-keine-zahl") << "http://x.de:8o" << "x.de" << -1;
        QTest::newRow("port-negativ") << "http://x.de:-1" << "x.de" << -1;
        QTest::newRow("kein-netzort") << "www.shop.de/x" << "" << -1;
        QTest::newRow("leerer-host") << "http://:80/" << "" << 80;
        QTest::newRow("nur-userinfo") << "http://user@/" << "" << -1;
        QTest::newRow("mailto") << "mailto:a@b.de" << "" << -1;
    }
    void host_und_port() {
        QFETCH(QString, url);
        QFETCH(int, port);
        QTEST(basis::url_host(url), "host");
        QCOMPARE(basis::url_port(url), port < 0 ? std::nullopt : std::optional<int>(port));
    }

    void aufloesen_data() {
        QTest::addColumn<QString>("bezug");
        QTest::addColumn<QString>("ziel");
        // RFC 3986 5.4.1 (normal examples)
        QTest::newRow("g:h") << "g:h" << "g:h";
        QTest::newRow("g") << "g" << "http://a/b/c/g";
        QTest::newRow("./g") << "./g" << "http://a/b/c/g";
        QTest::newRow("g/") << "g/" << "http://a/b/c/g/";
        QTest::newRow("/g") << "/g" << "http://a/g";
        QTest::newRow("//g") << "//g" << "http://g";
        QTest::newRow("?y") << "?y" << "http://a/b/c/d;p?y";
        QTest::newRow("g?y") << "g?y" << "http://a/b/c/g?y";
        QTest::newRow("#s") << "#s" << "http://a/b/c/d;p?q#s";
        QTest::newRow("g#s") << "g#s" << "http://a/b/c/g#s";
        QTest::newRow("g?y#s") << "g?y#s" << "http://a/b/c/g?y#s";
        QTest::newRow(";x") << ";x" << "http://a/b/c/;x";
        QTest::newRow("g;x") << "g;x" << "http://a/b/c/g;x";
        QTest::newRow("g;x?y#s") << "g;x?y#s" << "http://a/b/c/g;x?y#s";
        QTest::newRow("leer") << "" << "http://a/b/c/d;p?q";
        QTest::newRow(".") << "." << "http://a/b/c/";
        QTest::newRow("./") << "./" << "http://a/b/c/";
        QTest::newRow("..") << ".." << "http://a/b/";
        QTest::newRow("../") << "../" << "http://a/b/";
        QTest::newRow("../g") << "../g" << "http://a/b/g";
        QTest::newRow("../..") << "../.." << "http://a/";
        QTest::newRow("../../") << "../../" << "http://a/";
        QTest::newRow("../../g") << "../../g" << "http://a/g";
        // RFC 3986 5.4.2 (abnormal examples)
        QTest::newRow("../../../g") << "../../../g" << "http://a/g";
        QTest::newRow("../../../../g") << "../../../../g" << "http://a/g";
        QTest::newRow("/./g") << "/./g" << "http://a/g";
        QTest::newRow("/../g") << "/../g" << "http://a/g";
        QTest::newRow("g.") << "g." << "http://a/b/c/g.";
        QTest::newRow(".g") << ".g" << "http://a/b/c/.g";
        QTest::newRow("g..") << "g.." << "http://a/b/c/g..";
        QTest::newRow("..g") << "..g" << "http://a/b/c/..g";
        QTest::newRow("./../g") << "./../g" << "http://a/b/g";
        QTest::newRow("./g/.") << "./g/." << "http://a/b/c/g/";
        QTest::newRow("g/./h") << "g/./h" << "http://a/b/c/g/h";
        QTest::newRow("g/../h") << "g/../h" << "http://a/b/c/h";
        QTest::newRow("g;x=1/./y") << "g;x=1/./y" << "http://a/b/c/g;x=1/y";
        QTest::newRow("g;x=1/../y") << "g;x=1/../y" << "http://a/b/c/y";
        QTest::newRow("g?y/./x") << "g?y/./x" << "http://a/b/c/g?y/./x";
        QTest::newRow("g?y/../x") << "g?y/../x" << "http://a/b/c/g?y/../x";
        QTest::newRow("g#s/./x") << "g#s/./x" << "http://a/b/c/g#s/./x";
        QTest::newRow("g#s/../x") << "g#s/../x" << "http://a/b/c/g#s/../x";
        QTest::newRow("http:g") << "http:g" << "http:g";
        // Beyond the RFC's list
        QTest::newRow("leere-abfrage-ersetzt") << "?" << "http://a/b/c/d;p?";
        QTest::newRow("leeres-fragment") << "#" << "http://a/b/c/d;p?q#";
        QTest::newRow("absolut-mit-punkten") << "HTTPS://Shop.de/a/./b/../c?x#y" << "https://Shop.de/a/c?x#y";
        QTest::newRow("netzpfad-mit-punkten") << "//g/x/../y" << "http://g/y";
    }
    void aufloesen() {
        QFETCH(QString, bezug);
        QTEST(basis::url_aufloesen(u"http://a/b/c/d;p?q", bezug), "ziel");
    }

    void aufloesen_besondere_basen_data() {
        QTest::addColumn<QString>("basis");
        QTest::addColumn<QString>("bezug");
        QTest::addColumn<QString>("ziel");
        QTest::newRow("basis-ohne-pfad") << "https://shop.de" << "p/1" << "https://shop.de/p/1";
        QTest::newRow("basis-ohne-pfad-abfrage") << "https://shop.de?x=1" << "" << "https://shop.de?x=1";
        QTest::newRow("basis-ohne-schraegstrich") << "mailto:a" << "b" << "mailto:b";
        QTest::newRow("text-unveraendert") << "https://Shop.DE/%7E/" << "A%2Fb?%20" << "https://Shop.DE/%7E/A%2Fb?%20";
    }
    void aufloesen_besondere_basen() {
        QFETCH(QString, basis);
        QFETCH(QString, bezug);
        QTEST(basis::url_aufloesen(basis, bezug), "ziel");
    }

    void kodieren_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("prozent");      // default: "/" safe
        QTest::addColumn<QString>("prozent_leer");  // nothing safe
        QTest::newRow("gemischt") << "a b&c=d/é~_.-!*()'" << "a+b%26c%3Dd%2F%C3%A9~_.-%21%2A%28%29%27"
                                  << "a%20b%26c%3Dd/%C3%A9~_.-%21%2A%28%29%27"
                                  << "a%20b%26c%3Dd%2F%C3%A9~_.-%21%2A%28%29%27";
        QTest::newRow("leer") << "" << "" << "" << "";
        QTest::newRow("plus-prozent") << "+%" << "%2B%25" << "%2B%25" << "%2B%25";
        QTest::newRow("euro") << "€" << "%E2%82%AC" << "%E2%82%AC" << "%E2%82%AC";
        QTest::newRow("ausserhalb-bmp") << "\U0001F600" << "%F0%9F%98%80" << "%F0%9F%98%80" << "%F0%9F%98%80";
        QTest::newRow("nullbyte") << QString::fromUtf16(u"x\0y", 3) << "x%00y" << "x%00y" << "x%00y";
        QTest::newRow("steuerzeichen") << "\t\n" << "%09%0A" << "%09%0A" << "%09%0A";
    }
    void kodieren() {
        QFETCH(QString, text);
        QTEST(basis::form_kodieren(text), "form");
        QTEST(basis::prozent_kodieren(text), "prozent");
        QTEST(basis::prozent_kodieren(text, u""), "prozent_leer");
        // Whatever form_kodieren writes, form_dekodieren reads back.
        QCOMPARE(basis::form_dekodieren(basis::form_kodieren(text)), text);
    }

    void prozent_eigene_sichere() {
        // Only ASCII characters can be safe; a non-ASCII one in the safe set is still encoded.
        QCOMPARE(basis::prozent_kodieren(u"a b&c=d/é", u"/&é"), QStringLiteral("a%20b&c%3Dd/%C3%A9"));
        QCOMPARE(basis::prozent_kodieren(u"a b", u" "), QStringLiteral("a b"));
    }

    void dekodieren_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ergebnis");
        QTest::newRow("plus-und-20") << "a+b%20c" << "a b c";
        QTest::newRow("hex-beide-faelle") << "%41%4a%4A" << "AJJ";
        QTest::newRow("prozent-allein") << "%" << "%";
        QTest::newRow("prozent-kurz") << "%4" << "%4";
        QTest::newRow("prozent-ungueltig") << "%zz" << "%zz";
        QTest::newRow("prozent-prozent") << "%%41" << "%A";
        QTest::newRow("utf8") << "%C3%A9" << "é";
        QTest::newRow("utf8-klein") << "%c3%a9" << "é";
        QTest::newRow("abgeschnitten-2") << "%C3" << "\uFFFD";
        QTest::newRow("abgeschnitten-3") << "%E2%82" << "\uFFFD";
        QTest::newRow("euro") << "%E2%82%AC" << "€";
        QTest::newRow("surrogat-bytes") << "%ED%A0%80" << "\uFFFD\uFFFD\uFFFD";
        QTest::newRow("vier-bytes") << "%F0%9F%98%80" << "\U0001F600";
        QTest::newRow("ff-fe") << "%FF%FE" << "\uFFFD\uFFFD";
        QTest::newRow("lead-dann-ascii") << "%C3(" << "\uFFFD(";
        QTest::newRow("lead-dann-zeichen") << "%E2%82é" << "\uFFFDé";
        QTest::newRow("ueberlang") << "%C0%AF" << "\uFFFD\uFFFD";
        QTest::newRow("ueber-10ffff") << "%F4%90%80%80" << "\uFFFD\uFFFD\uFFFD\uFFFD";
        QTest::newRow("fortsetzung-allein") << "%80a" << "\uFFFDa";
        QTest::newRow("prozent-plus") << "100%+sicher" << "100% sicher";
        QTest::newRow("zeichen-bleiben") << "äöü%20ß" << "äöü ß";
    }
    void dekodieren() {
        QFETCH(QString, text);
        QTEST(basis::form_dekodieren(text), "ergebnis");
    }

    void paare() {
        const QList<QPair<QString, QString>> p{{"a", "1"}, {"b", "x y"}, {"c&d", "ä=ö"}, {"", ""}};
        QCOMPARE(basis::form_paare(p), QStringLiteral("a=1&b=x+y&c%26d=%C3%A4%3D%C3%B6&="));
        QCOMPARE(basis::form_paare({}), QString());
    }

    void web_adresse_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("web");
        QTest::newRow("http") << "http://x" << true;
        QTest::newRow("https-pfad") << "https://www.shop.de/p?q=1" << true;
        QTest::newRow("grossbuchstaben") << "HTTP://x" << true;
        QTest::newRow("gemischt") << "hTTpS://X.de" << true;
        QTest::newRow("ipv6") << "http://[::1]:8080/" << true;
        QTest::newRow("mit-userinfo") << "https://u:p@shop.de/" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("javascript-gross") << "JavaScript://x/%0Aalert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://x" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("ein-schraegstrich") << "http:/x" << false;
        QTest::newRow("ohne-schraegstriche") << "http:x" << false;
        QTest::newRow("ohne-host") << "https://" << false;
        QTest::newRow("nur-port") << "https://:443/" << false;
        QTest::newRow("nur-userinfo") << "https://user@/" << false;
        QTest::newRow("ohne-schema") << "www.shop.de" << false;
        QTest::newRow("netzpfad") << "//shop.de/x" << false;
        QTest::newRow("leerzeichen-vorn") << " http://x" << false;
        QTest::newRow("aehnliches-schema") << "https+x://x" << false;
        QTest::newRow("leer") << "" << false;
    }
    void web_adresse() {
        QFETCH(QString, url);
        QTEST(basis::ist_web_adresse(url), "web");
    }

    void ergaenzen_data() {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("ergebnis");
        QTest::newRow("ohne-schema") << "www.shop.de/x" << "https://www.shop.de/x";
        QTest::newRow("getrimmt") << "  www.shop.de/x \t\n" << "https://www.shop.de/x";
        QTest::newRow("unicode-leerraum") << QStringLiteral("\u3000\u00a0shop.de\u2029\u001c") << "https://shop.de";
        QTest::newRow("leer") << "" << "";
        QTest::newRow("nur-leerraum") << " \t\u3000 " << "";
        QTest::newRow("http-bleibt") << "http://shop.de" << "http://shop.de";
        QTest::newRow("gross-bleibt") << "HTTP://x" << "HTTP://x";
        QTest::newRow("mit-schema-getrimmt") << " HTTPS://Shop.de/A " << "HTTPS://Shop.de/A";
        QTest::newRow("fremdes-schema-bleibt") << "javascript:alert(1)" << "javascript:alert(1)";
        QTest::newRow("file-bleibt") << "file:///etc/passwd" << "file:///etc/passwd";
        QTest::newRow("host-port") << "localhost:8080" << "https://localhost:8080";
        QTest::newRow("host-port-pfad") << "shop.de:443/p?x=1" << "https://shop.de:443/p?x=1";
        QTest::newRow("host-port-abfrage") << "shop.de:8080?x" << "https://shop.de:8080?x";
        QTest::newRow("doppelpunkt-ohne-ziffern") << "localhost:" << "localhost:";
        QTest::newRow("ziffern-und-buchstaben") << "shop:80a" << "shop:80a";
        QTest::newRow("ip-port") << "127.0.0.1:8080/x" << "https://127.0.0.1:8080/x";
        QTest::newRow("ipv6") << "[::1]:8080" << "https://[::1]:8080";
        QTest::newRow("netzpfad") << "//shop.de/x" << "https:////shop.de/x";
    }
    void ergaenzen() {
        QFETCH(QString, eingabe);
        QTEST(basis::adresse_ergaenzen(eingabe), "ergebnis");
    }

    // Scheme and host in lower case and the default port dropped; userinfo, path, query,
    // fragment and any other port stay as written.
    void normalform_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("form");
        QTest::newRow("gross") << "HTTPS://WWW.Shop.DE/P/a?Q=1#F" << "https://www.shop.de/P/a?Q=1#F";
        QTest::newRow("https 443") << "https://shop.de:443/x" << "https://shop.de/x";
        QTest::newRow("https 0443") << "https://shop.de:0443/x" << "https://shop.de/x";
        QTest::newRow("http 80") << "http://shop.de:80" << "http://shop.de";
        QTest::newRow("leerer port") << "https://shop.de:/x" << "https://shop.de/x";
        QTest::newRow("http 443 bleibt") << "http://shop.de:443/x" << "http://shop.de:443/x";
        QTest::newRow("https 80 bleibt") << "https://shop.de:80/x" << "https://shop.de:80/x";
        QTest::newRow("anderer port") << "https://Shop.de:8443/x" << "https://shop.de:8443/x";
        QTest::newRow("port kein zahl") << "https://shop.de:44a/x" << "https://shop.de:44a/x";
        QTest::newRow("riesiger port") << "https://shop.de:99999999999999999999443/x"
                                       << "https://shop.de:99999999999999999999443/x";
        QTest::newRow("userinfo bleibt") << "https://Ich:Pw@Shop.de:443/" << "https://Ich:Pw@shop.de/";
        QTest::newRow("ipv6") << "https://[::FFFF:1]:443/x" << "https://[::ffff:1]/x";
        QTest::newRow("ipv6 mit port") << "http://[::1]:8080" << "http://[::1]:8080";
        QTest::newRow("ohne netzort") << "MAILTO:A@B.de" << "mailto:A@B.de";
        QTest::newRow("leer") << "" << "";
    }
    void normalform() {
        QFETCH(QString, url);
        QTEST(basis::adresse_normalform(url), "form");
    }

    void adressen_gleich() {
        QVERIFY(basis::adressen_gleich(u" HTTPS://WWW.Shop.de:443/p/1 ", u"https://www.shop.de/p/1"));
        QVERIFY(!basis::adressen_gleich(u"https://www.shop.de/P/1", u"https://www.shop.de/p/1"));
        QVERIFY(!basis::adressen_gleich(u"http://www.shop.de/p/1", u"https://www.shop.de/p/1"));
        QVERIFY(!basis::adressen_gleich(u"https://www.shop.de/p/1", u"https://www.shop.de/p/1/"));
    }

    void gehoert_zu_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("ja");
        QTest::newRow("gleich") << "shop.de" << "shop.de" << true;
        QTest::newRow("unterdomain") << "www.shop.de" << "shop.de" << true;
        QTest::newRow("tiefe-unterdomain") << "a.b.shop.de" << "shop.de" << true;
        QTest::newRow("gross-klein") << "WWW.Shop.DE" << "shop.DE" << true;
        QTest::newRow("nur-endung") << "evilshop.de" << "shop.de" << false;
        QTest::newRow("teilzeichenkette") << "shop.de.evil.com" << "shop.de" << false;
        QTest::newRow("domain-laenger") << "shop.de" << "www.shop.de" << false;
        QTest::newRow("leere-domain") << "shop.de" << "" << false;
        QTest::newRow("beide-leer") << "" << "" << false;
        QTest::newRow("leerer-host") << "" << "shop.de" << false;
    }
    void gehoert_zu() {
        QFETCH(QString, host);
        QFETCH(QString, domain);
        QTEST(basis::host_gehoert_zu(host, domain), "ja");
    }

    void oertlich_oder_ip_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("ja");
        QTest::newRow("leer") << "" << true;
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("LOCALHOST mit Punkt") << "LOCALHOST." << true;
        QTest::newRow("unter localhost") << "shop.localhost" << true;
        QTest::newRow("ipv4") << "192.168.1.10" << true;
        QTest::newRow("ipv4 kurz") << "127.1" << true;
        QTest::newRow("ipv4 eine zahl") << "2130706433" << true;
        QTest::newRow("ipv4 hex") << "0x7f.0.0.1" << true;
        QTest::newRow("ipv4 hex am ende") << "127.0.0.0x1" << true;
        QTest::newRow("ipv6") << "::1" << true;
        QTest::newRow("ipv6 in klammern") << "[fe80::1]" << true;
        QTest::newRow("name") << "www.shop.de" << false;
        QTest::newRow("ziffern vorn") << "24.shop.de" << false;
        QTest::newRow("localhost im namen") << "localhost-shop.de" << false;
        QTest::newRow("endung mit hex-buchstaben") << "shop.cafe" << false;
        QTest::newRow("name ohne punkt") << "fritzbox" << true;
    }
    void oertlich_oder_ip() {
        QFETCH(QString, host);
        QTEST(basis::host_oertlich_oder_ip(host), "ja");
    }

    void cookie_ziel_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("ziel");
        QTest::newRow("www vorn") << "www.Example.com" << "example.com";
        QTest::newRow("Punkt vorn") << ".EXAMPLE.COM" << "example.com";
        QTest::newRow("WWW groß") << "WWW.example.com" << "example.com";
        QTest::newRow("www innen bleibt") << "shop.www.example.com" << "shop.www.example.com";
        QTest::newRow("wwwshop bleibt") << "wwwshop.de" << "wwwshop.de";
        QTest::newRow("leer") << "" << "";
    }
    void cookie_ziel() {
        QFETCH(QString, domain);
        QTEST(basis::cookie_ziel(domain), "ziel");
    }

    // The cookie's own domain and its sub-domains belong to a retailer; a parent domain, or a
    // name that merely ends in the same letters, never.
    void cookie_domain_passt_data() {
        QTest::addColumn<QString>("cookie");
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<bool>("ja");
        QTest::newRow("mit Punkt") << ".example.com" << "example.com" << true;
        QTest::newRow("Schreibweise") << "Example.com" << "example.com" << true;
        QTest::newRow("www") << "www.example.com" << "example.com" << true;
        QTest::newRow("tief") << "a.b.example.com" << "example.com" << true;
        QTest::newRow("nur gleiche Endung") << "myexample.com" << "example.com" << false;
        QTest::newRow("Elterndomain") << ".example.com" << "shop.example.com" << false;
        QTest::newRow("fremde Endung") << "andere.com" << "de" << false;
        QTest::newRow("leeres Ziel") << "shop.de" << "" << false;
    }
    void cookie_domain_passt() {
        QFETCH(QString, cookie);
        QFETCH(QString, ziel);
        QTEST(basis::cookie_domain_passt(cookie, ziel), "ja");
    }
};

QTEST_GUILESS_MAIN(TestUrl)
#include "test_url.moc"
