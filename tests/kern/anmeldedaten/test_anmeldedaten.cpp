// Retailer web logins against a recording store: cleaning profile ids, normalising login hosts
// (IDNA 2003), target names, saving, loading, deleting and listing, the status hint, and the
// system's store when no session bus answers.
#include "anmeldedaten/anmeldedaten.h"
#include "basis/fehler.h"
#include "bib/erreichbar.h"
#include "bib/umgebung.h"
#include "plattform/geheimnisse.h"
#include "plattform/geheimnisse_attrappe.h"

#include <QtTest>

using namespace anmeldedaten;
using plattform::Geheimnisattrappe;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Builds the stored form of a password independently of the code under test, low byte first: the
// euro sign U+20AC becomes AC 20. A character outside the BMP is two QChars and so takes four
// bytes.
QByteArray utf16le(const QString& text) {
    QByteArray aus;
    for (QChar c : text) {
        aus.append(static_cast<char>(c.unicode() & 0xFF));
        aus.append(static_cast<char>(c.unicode() >> 8));
    }
    return aus;
}

// The message of the error of kind `Fehler` that `f` throws, or a marker when it throws none.
template <typename Fehler, typename F>
QString fehler_von(F f) {
    // An exception of another kind is not caught here. It leaves the test function and fails the
    // case, so the kind is checked along with the message.
    try {
        f();
    } catch (const Fehler& e) {
        return e.meldung();
    }
    return s("<kein Fehler>");
}
// The kind of error has to be named because it cannot be deduced from the call; these two wrappers
// fix it and leave F to the compiler.
template <typename F>
QString eingabefehler(F f) { return fehler_von<basis::Eingabefehler>(f); }
template <typename F>
QString laufzeitfehler(F f) { return fehler_von<basis::Laufzeitfehler>(f); }

const QString ZIELFEHLER = s("Browserprofil oder Login-Domain ist ungültig.");
const QString LEERFEHLER = s("Benutzername und Passwort dürfen nicht leer sein.");

}  // namespace

// The tests talk to the module through its public functions and look at the fake store behind it
// through speicher. That pointer does not own the store, which has been handed over to plattform.
class TestAnmeldedaten : public QObject {
    Q_OBJECT

    Geheimnisattrappe* speicher = nullptr;

    // Puts an entry into the store as another program might have written it.
    void roh(const QString& ziel, const QString& benutzer, const QByteArray& passwort = {}) {
        // Goes past the cleaning, trimming and length checks of speichern, which is how the tests
        // get malformed names, broken passwords and names that differ just in case into the store.
        // It appends without looking for an existing entry.
        speicher->eintraege.push_back({ziel, {benutzer, passwort, {}}});
    }

private slots:
    // Qt Test calls this before each test function and each data row, so entries, injected faults
    // and the protocol start empty.
    void init() {
        auto neu = std::make_unique<Geheimnisattrappe>();
        // The address must be taken before the move, since neu is null afterwards.
        speicher = neu.get();
        plattform::geheimnisspeicher_setzen(std::move(neu));
    }
    void cleanupTestCase() { plattform::geheimnisspeicher_setzen(nullptr); }

    void sauber_data() {
        QTest::addColumn<QString>("ein");
        QTest::addColumn<QString>("aus");
        QTest::newRow("blanks around") << s("  Standard \t") << s("Standard");
        // Blank and bracket stand side by side and become one underscore, while the closing
        // bracket becomes another at the end, which is kept.
        QTest::newRow("blank and brackets") << s("Mein Profil (2)") << s("Mein_Profil_2_");
        QTest::newRow("umlaut and slash") << s("Märkte/Nord") << s("M_rkte_Nord");
        QTest::newRow("run becomes one") << s("a  b") << s("a_b");
        QTest::newRow("class kept") << s("x-1.y_2") << s("x-1.y_2");
        // The emoji and the sharp s form one run and give one underscore. The literal is split
        // before the b, which would otherwise be read as a further hex digit of the escape.
        QTest::newRow("outside the BMP") << s("a\xF0\x9F\x98\x80\xC3\x9F" "b") << s("a_b");
        // The result is cut to 120 characters.
        QTest::newRow("130 letters") << QString(130, u'a') << QString(120, u'a');
        // Blanks are trimmed off before the replacement, so nothing is left instead of an
        // underscore. An empty id is what _ziel refuses.
        QTest::newRow("blanks only") << s("   ") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void sauber() {
        QFETCH(QString, ein);
        QFETCH(QString, aus);
        QCOMPARE(_sauber(ein), aus);
    }

    // An empty result means that the host cannot be used for a login. The rows pin down which
    // spellings end up as the same stored host.
    void host_data() {
        QTest::addColumn<QString>("ein");
        QTest::addColumn<QString>("aus");
        QTest::newRow("trim, case, trailing dots") << s("  Shop.Example.DE... ") << s("shop.example.de");
        QTest::newRow("sharp s folds") << s("Straße.de") << s("strasse.de");
        QTest::newRow("port") << s("login.shop.de:8443") << s("login.shop.de");
        QTest::newRow("ipv4 with port") << s("10.0.0.1:80") << s("10.0.0.1");
        // A name without a dot is refused, which shuts out localhost and a bare ::1 alike.
        QTest::newRow("single label") << s("localhost") << QString();
        QTest::newRow("ipv6 bare") << s("::1") << QString();
        QTest::newRow("ipv6 in brackets") << s("[::1]:8080") << QString();
        // Unlike the row before, this text contains dots. It comes back unchanged, port included,
        // whereas login.shop.de:8443 loses its port.
        QTest::newRow("ipv6 with ipv4") << s("[::ffff:1.2.3.4]:8080") << s("[::ffff:1.2.3.4]:8080");
        QTest::newRow("umlaut label") << s("www.München.de") << s("www.xn--mnchen-3ya.de");
        QTest::newRow("umlaut top label") << s("shop.ü") << s("shop.xn--tda");
        QTest::newRow("outside the BMP") << s("\xF0\x9F\x98\x80.de") << s("xn--e28h.de");
        // U+0221 has no assignment in Unicode 3.2, the version IDNA 2003 is tied to. It is encoded
        // all the same and not refused.
        QTest::newRow("unassigned in 3.2 allowed") << s("\xC8\xA1.de") << s("xn--6la.de");
        QTest::newRow("fullwidth maps to ascii") << s("ｓｈｏｐ．ｄｅ") << s("shop.de");
        // Trailing dots are removed before the ideographic full stop U+3002 is mapped to an
        // ordinary one. The one inside separates the labels, and the one at the end survives as a
        // dot.
        QTest::newRow("ideographic dot at the end stays")
            << s("bücher\xE3\x80\x82" "de\xE3\x80\x82") << s("xn--bcher-kva.de.");
        QTest::newRow("double dot") << s("a..de") << QString();
        QTest::newRow("leading dot") << s(".shop.de") << QString();
        QTest::newRow("label of 63") << QString(63, u'x') + s(".de") << QString(63, u'x') + s(".de");
        // DNS allows 63 bytes per label, so 63 letters pass and 64 do not.
        QTest::newRow("label of 64") << QString(64, u'x') + s(".de") << QString();
        QTest::newRow("ace label of 34") << QString(30, QChar(0xF6)) + s(".de")
                                         << s("xn--ndaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.de");
        // The limit applies to the encoded label. Sixty umlauts are under 63 characters, but
        // Punycode needs at least one character for each and the prefix xn-- adds four, which
        // makes 64 or more.
        QTest::newRow("ace too long") << QString(60, QChar(0xF6)) + s(".de") << QString();
        QTest::newRow("wildcard") << s("*.shop.de") << QString();
        QTest::newRow("blank inside") << s("my shop.de") << QString();
        // Underscore and tab pass although they are no letters, digits or hyphens: host names are
        // not held to the strict character set, while a star or a blank is refused.
        QTest::newRow("underscore passes") << s("a_b.shop.de") << s("a_b.shop.de");
        QTest::newRow("tab passes") << s("a\tb.de") << s("a\tb.de");
        QTest::newRow("whole address") << s("https://www.shop.de/login") << QString();
        // A label with non-ASCII characters must not begin with the ACE prefix already, or it
        // would be encoded twice. The pure ASCII label in the next row is kept without being
        // decoded.
        QTest::newRow("ace prefix after nameprep") << s("xn--ü.de") << QString();
        QTest::newRow("ascii ace label kept") << s("xn--abc.de") << s("xn--abc.de");
        // The invisible left-to-right mark U+200E is prohibited by nameprep.
        QTest::newRow("prohibited character") << s("a\xE2\x80\x8E" "b.de") << QString();
        // A label with a right-to-left letter must not contain left-to-right ones. The Hebrew alef
        // followed by a Latin a breaks this, two Hebrew letters do not.
        QTest::newRow("bidi mixed") << s("\xD7\x90" "a.de") << QString();
        QTest::newRow("bidi pure") << s("\xD7\x90\xD7\x91.de") << s("xn--4dbc.de");
        // Nameprep removes the soft hyphen U+00AD, which leaves an empty label just as in "a..de".
        QTest::newRow("label mapped to nothing") << s("\xC2\xAD.de") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("dots only") << s("...") << QString();
    }
    void host() {
        QFETCH(QString, ein);
        QFETCH(QString, aus);
        QCOMPARE(host_normalisieren(ein), aus);
    }

    void ziel_data() {
        QTest::addColumn<QString>("profil");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("ziel");  // empty: the target-name error
        QTest::newRow("plain") << s("browser_nord") << s("login.shop.de") << s("Kelvaro/WebLogin/browser_nord/login.shop.de");
        // The final dot has to go before the port is recognised; in the other order ":443." would
        // not end in digits.
        QTest::newRow("host forms") << s(" browser ") << s("LOGIN.Shop.de:443.") << s("Kelvaro/WebLogin/browser/login.shop.de");
        // This row and the next give the same target, so profile ids that are cleaned to the same
        // text share one stored login.
        QTest::newRow("blank as underscore") << s("mein profil") << s("shop.de") << s("Kelvaro/WebLogin/mein_profil/shop.de");
        QTest::newRow("underscore") << s("mein_profil") << s("shop.de") << s("Kelvaro/WebLogin/mein_profil/shop.de");
        QTest::newRow("blank profile") << s("  ") << s("shop.de") << QString();
        QTest::newRow("unusable host") << s("browser") << s("localhost") << QString();
    }
    void ziel() {
        QFETCH(QString, profil);
        QFETCH(QString, host);
        QFETCH(QString, ziel);
        if (ziel.isEmpty())
            QCOMPARE(eingabefehler([&] { _ziel(profil, host); }), ZIELFEHLER);
        else
            QCOMPARE(_ziel(profil, host), ziel);
    }

    void ziel_lesen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("profil");  // empty: nothing
        QTest::addColumn<QString>("host");
        QTest::newRow("made by _ziel") << _ziel(s("Mein Profil"), s("Shop.DE")) << s("Mein_Profil") << s("shop.de");
        // The prefix is compared with its case, so a name that differs there is not taken for one
        // of ours.
        QTest::newRow("prefix case") << s("kelvaro/weblogin/p/shop.de") << QString() << QString();
        QTest::newRow("no slash") << s("Kelvaro/WebLogin/p") << QString() << QString();
        QTest::newRow("empty profile") << s("Kelvaro/WebLogin//shop.de") << QString() << QString();
        // Exactly one slash may follow the prefix, between profile and host. With a second one the
        // name could not be split without doubt.
        QTest::newRow("further slash") << s("Kelvaro/WebLogin/p/shop.de/x") << QString() << QString();
        QTest::newRow("host normalised") << s("Kelvaro/WebLogin/p/Shop.DE:1") << s("p") << s("shop.de");
        // The profile is returned as stored while the host is normalised. Building the target
        // again from the two parts therefore need not give the stored name, which
        // unsauberer_eintrag relies on.
        QTest::newRow("profile kept as stored") << s("Kelvaro/WebLogin/Märkte Nord/shop.de") << s("Märkte Nord") << s("shop.de");
        QTest::newRow("other name") << s("git:https://github.com") << QString() << QString();
    }
    void ziel_lesen() {
        QFETCH(QString, name);
        QFETCH(QString, profil);
        QFETCH(QString, host);
        const auto teile = _ziel_lesen(name);
        if (profil.isEmpty()) {
            QVERIFY(!teile);
        } else {
            QVERIFY(teile);
            QCOMPARE(teile->first, profil);
            QCOMPARE(teile->second, host);
        }
    }

    // Without a usable store: value errors first, then the store error; the binding is one.
    void store_unusable() {
        QVERIFY(&_api() == &_api());
        speicher->erreichbar = false;
        QVERIFY(!verfuegbar());
        // The message is taken from _api once, and the four operations below must report exactly
        // the same one.
        const QString nicht = laufzeitfehler([] { _api(); });
        QVERIFY2(nicht.contains(plattform::geheimnisspeicher_name()), qPrintable(nicht));
        QCOMPARE(laufzeitfehler([] { auflisten(); }), nicht);
        QCOMPARE(laufzeitfehler([] { laden(s("b"), s("shop.de")); }), nicht);
        QCOMPARE(laufzeitfehler([] { loeschen(s("b"), s("shop.de")); }), nicht);
        QCOMPARE(laufzeitfehler([] { speichern(s("b"), s("shop.de"), s("u"), s("p")); }), nicht);
        // User name and password are empty as well, yet the target is reported: it is checked
        // before the login data.
        QCOMPARE(eingabefehler([] { speichern(s(" "), s("shop.de"), QString(), QString()); }), ZIELFEHLER);
        QCOMPARE(eingabefehler([] { laden(s("b"), s("nodot")); }), ZIELFEHLER);
        QCOMPARE(eingabefehler([] { speichern(s("b"), s("shop.de"), s(" "), s("p")); }), LEERFEHLER);
        // A lone surrogate is no valid character, so the password is refused before the store is
        // asked for.
        QCOMPARE(eingabefehler([] { speichern(s("b"), s("shop.de"), s("u"), QString(QChar(0xD800))); }),
                 s("Das Passwort enthält ungültige Zeichen."));
        // The fake logs its calls. Nothing but availability queries shows that no operation was
        // tried on a store that cannot be used.
        for (const auto& aufruf : speicher->protokoll) QCOMPARE(aufruf, s("verfuegbar"));
    }

    void speichern_schreibt() {
        // The user name is trimmed, but the blanks around the password belong to it and have to
        // survive.
        const QString ziel = speichern(s("browser_nord"), s("Login.Shop.DE:443"), s("  max@x.de \n"), s(" g3h€im "));
        QCOMPARE(ziel, s("Kelvaro/WebLogin/browser_nord/login.shop.de"));
        QCOMPARE(speicher->eintraege.size(), size_t(1));
        const auto& e = speicher->eintraege.front();
        QCOMPARE(e.first, ziel);
        QCOMPARE(e.second.benutzer, s("max@x.de"));
        QCOMPARE(e.second.passwort, utf16le(s(" g3h€im ")));
        QCOMPARE(e.second.kommentar, s("Kelvaro Web-Login; nicht exportieren"));

        // "browser nord" is cleaned to browser_nord, so this replaces the first entry and the
        // store still holds one.
        speichern(s("browser nord"), s("login.shop.de"), s("moritz"), s("neu"));
        QCOMPARE(speicher->eintraege.size(), size_t(1));
        const auto geladen = laden(s("browser_nord"), s("LOGIN.shop.de."));
        QVERIFY(geladen);
        QCOMPARE(geladen->benutzer, s("moritz"));
        QCOMPARE(geladen->passwort, s("neu"));
        QCOMPARE(geladen->profil_id, s("browser_nord"));
        QCOMPARE(geladen->host, s("login.shop.de"));
        QCOMPARE(auflisten().size(), size_t(1));
    }

    void passwortlaenge_data() {
        QTest::addColumn<QString>("passwort");
        QTest::addColumn<bool>("ok");
        const QString ausserhalb = s("\xF0\x9F\x98\x80");
        // The limit is 2560 bytes of UTF-16, whatever the characters: 1280 in the BMP at two bytes
        // each, or 640 outside it at four. One more of either kind gives 2562 or 2564 and is
        // refused.
        QTest::newRow("1280 BMP") << QString(1280, QChar(0xE4)) << true;
        QTest::newRow("1281 BMP") << QString(1281, u'a') << false;
        QTest::newRow("640 outside the BMP") << ausserhalb.repeated(640) << true;
        QTest::newRow("641 outside the BMP") << ausserhalb.repeated(641) << false;
    }
    void passwortlaenge() {
        QFETCH(QString, passwort);
        QFETCH(bool, ok);
        if (ok) {
            speichern(s("p"), s("shop.de"), s("u"), passwort);
            QCOMPARE(laden(s("p"), s("shop.de"))->passwort, passwort);
        } else {
            QCOMPARE(eingabefehler([&] { speichern(s("p"), s("shop.de"), s("u"), passwort); }),
                     s("Das Passwort ist für den ") + plattform::geheimnisspeicher_kurzname() + s(" zu lang."));
            // A password that is too long must not leave a cut-off or empty entry behind.
            QVERIFY(speicher->eintraege.empty());
        }
    }

    void laden_faelle() {
        // A login that was never stored is an empty result, not an error. Missing parts of an
        // existing entry, as in the next two cases, come back as empty strings.
        QVERIFY(!laden(s("p"), s("shop.de")));
        roh(_ziel(s("p"), s("ohne.de")), QString(), utf16le(s("x")));
        const auto ohne = laden(s("p"), s("ohne.de"));
        QVERIFY(ohne);
        QVERIFY(ohne->benutzer.isEmpty());
        roh(_ziel(s("p"), s("leer.de")), s("u"));
        QCOMPARE(laden(s("p"), s("leer.de"))->passwort, QString());

        const QString kaputt = s("Das gespeicherte Passwort ist beschädigt und kann nicht gelesen werden.");
        // Three bytes cannot be UTF-16, where each unit takes two.
        roh(_ziel(s("p"), s("ungerade.de")), s("u"), QByteArray("abc", 3));
        QCOMPARE(eingabefehler([] { laden(s("p"), s("ungerade.de")); }), kaputt);
        // The units are D800 and 0061: a high surrogate followed by an ordinary letter instead of
        // its second half. The length is given because the data begins with a zero byte.
        roh(_ziel(s("p"), s("surrogat.de")), s("u"), QByteArray("\x00\xD8" "a\x00", 4));
        QCOMPARE(eingabefehler([] { laden(s("p"), s("surrogat.de")); }), kaputt);
        // Damage reported by the store itself ends in the same message, although the entry for
        // ohne.de was read without trouble above.
        speicher->beschaedigt_lesen = true;
        QCOMPARE(eingabefehler([] { laden(s("p"), s("ohne.de")); }), kaputt);
    }

    void fehler_des_speichers_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("schreiben") << s("schreiben");
        QTest::newRow("lesen") << s("lesen");
        QTest::newRow("loeschen") << s("loeschen");
        QTest::newRow("auflisten") << s("auflisten");
    }
    void fehler_des_speichers() {
        QFETCH(QString, operation);
        // The entry exists beforehand, so reading and deleting fail because of the injected fault
        // and not because there is nothing to find.
        roh(_ziel(s("p"), s("shop.de")), s("u"), utf16le(s("geheim")));
        speicher->fehler.insert(operation, 5);
        // Zero stands for no exception, so an operation that swallows the fault fails the
        // comparison at the end.
        long code = 0;
        try {
            if (operation == s("schreiben")) speichern(s("p"), s("shop.de"), s("u"), s("geheim"));
            if (operation == s("lesen")) laden(s("p"), s("shop.de"));
            if (operation == s("loeschen")) loeschen(s("p"), s("shop.de"));
            if (operation == s("auflisten")) auflisten();
        } catch (const plattform::Geheimnisfehler& e) {
            code = e.code();
            // The message must not give away the password that was being stored or read.
            QVERIFY(!e.meldung().contains(s("geheim")));
        }
        QCOMPARE(code, 5L);
    }

    void loeschen_zweimal() {
        speichern(s("p"), s("shop.de"), s("u"), s("x"));
        QVERIFY(loeschen(s("p"), s("Shop.de")));
        // Deleting something that is not there returns false and does not throw.
        QVERIFY(!loeschen(s("p"), s("shop.de")));
    }

    void auflisten_filtert_und_sortiert() {
        QVERIFY(auflisten().empty());
        // Of these eight entries four are listed. The others drop out because they have no host,
        // an empty profile, a host without a dot or a foreign prefix.
        roh(s("Kelvaro/WebLogin/B/shop.de"), s("u"));
        roh(s("Kelvaro/WebLogin/a/Shop.DE"), s("Zora"));
        roh(s("Kelvaro/WebLogin/a/shop.de"), s("anna"));
        roh(s("Kelvaro/WebLogin/kaputt"), s("u"));
        roh(s("Kelvaro/WebLogin//shop.de"), s("u"));
        roh(s("Kelvaro/WebLogin/p/localhost"), s("u"));
        roh(s("Kelvaro/WebLogin/b/shop.de"), s("u"));
        roh(s("Fremd/x/shop.de"), s("u"));
        const auto liste = auflisten();
        QStringList gesehen;
        for (const auto& a : liste) {
            gesehen << a.profil_id + u'|' + a.host + u'|' + a.benutzer;
            // A listing hands out no passwords; they have to be fetched with laden.
            QVERIFY(a.passwort.isEmpty());
        }
        // Case-folded order; B and b fold alike and keep the store's order.
        QCOMPARE(gesehen, QStringList({s("a|shop.de|anna"), s("a|shop.de|Zora"), s("B|shop.de|u"), s("b|shop.de|u")}));
        // The prefix goes to the store along with the request, so the store can narrow the listing
        // down by itself.
        QCOMPARE(speicher->protokoll.last(), s("auflisten Kelvaro/WebLogin/"));
    }

    // A name that is not in cleaned form is listed as stored; only the stored key removes it.
    void unsauberer_eintrag() {
        roh(s("Kelvaro/WebLogin/Märkte Nord/Login.Shop.de"), s("u"));
        const auto liste = auflisten();
        QCOMPARE(liste.size(), size_t(1));
        QCOMPARE(liste.front().profil_id, s("Märkte Nord"));
        QCOMPARE(liste.front().host, s("login.shop.de"));
        // loeschen cleans the profile to M_rkte_Nord and so looks for a name that is not stored.
        // The entry stays and the result is false.
        QVERIFY(!loeschen(liste.front().profil_id, liste.front().host));
        QCOMPARE(speicher->eintraege.size(), size_t(1));
        // The listed login carries the stored key, which is used here without cleaning.
        QVERIFY(eintrag_loeschen(liste.front()));
        QVERIFY(speicher->eintraege.empty());
        QVERIFY(!eintrag_loeschen(liste.front()));

        Anmeldung fremd;
        fremd.schluessel.ziel = s("git:https://github.com");
        // The protocol is emptied first so that the check below proves that a foreign name is
        // refused without the store being called at all.
        speicher->protokoll.clear();
        QVERIFY(!eintrag_loeschen(fremd));
        QVERIFY(speicher->protokoll.isEmpty());
    }

    void status_data() {
        QTest::addColumn<QStringList>("gespeichert");  // "profile|host"
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("aktiv");
        QTest::addColumn<QString>("erwartet");
        QTest::addColumn<bool>("einstellungen");  // whether the settings can be opened
        // The permission's place is named only where the user can get there.
        const QString aus = s("Login-Daten: Speicherung und automatisches Einfüllen sind ausgeschaltet.");
        const QString aus_mit_weg = aus + s(" Freigabe unter Einstellungen → Erweitert.");
        const QString da = s("Login-Daten für dieses Profil und {domain} sind im ") +
                           plattform::geheimnisspeicher_kurzname() +
                           s(" gespeichert. Das Formular wird nicht automatisch abgesendet.");
        const QString fehlt = s("Für diese Domain sind in diesem Profil keine Login-Daten gespeichert. Auf der "
                                "tatsächlichen Anmeldeseite „Login-Daten speichern …“ verwenden; das Anmelden "
                                "allein reicht nicht.");
        const QString weitere = s(" In diesem Profil bereits gespeichert für: {domains}. Auf anderen Domains "
                                  "werden diese Daten nicht eingefüllt.");
        // Takes the text by value, so filling the placeholder leaves the shared pieces da and
        // weitere as they are for the next row.
        auto mit = [](QString text, const char* name, const char* wert) {
            return text.replace(s(name), s(wert));
        };
        // While filling in is off, the current host is listed with the others of the profile,
        // sorted by name. z.de belongs to profile q and is left out.
        QTest::newRow("off, host stored") << QStringList{s("p|b.de"), s("p|a.de"), s("q|z.de")} << s("b.de") << false
                                          << aus + mit(weitere, "{domains}", "a.de, b.de") << false;
        // Login.B.de and LOGIN.b.de:443 are normalised to the same host, which is named as stored
        // and therefore missing from the list of further ones. x.de is missing because profile P
        // is not p.
        QTest::newRow("on, host and two others")
            << QStringList{s("p|c.de"), s("p|Login.B.de"), s("p|a.de"), s("P|x.de")} << s("LOGIN.b.de:443") << true
            << mit(da, "{domain}", "login.b.de") + mit(weitere, "{domains}", "a.de, c.de") << false;
        // A host that cannot be normalised is treated like one without a login, and no error is
        // thrown.
        QTest::newRow("on, unusable host") << QStringList{s("p|a.de")} << s("localhost") << true
                                           << fehlt + mit(weitere, "{domains}", "a.de") << false;
        QTest::newRow("on, profile without logins") << QStringList{s("q|a.de")} << s("a.de") << true << fehlt << false;
        QTest::newRow("off, nothing") << QStringList{} << s("a.de") << false << aus << false;
        QTest::newRow("off, settings there") << QStringList{} << s("a.de") << false << aus_mit_weg << true;
    }
    void status() {
        QFETCH(QStringList, gespeichert);
        QFETCH(QString, host);
        QFETCH(bool, aktiv);
        QFETCH(QString, erwartet);
        QFETCH(bool, einstellungen);
        const testbib::Erreichbar weg(wege::Ziel::einstellungen, einstellungen);
        for (const auto& g : gespeichert) {
            const auto teile = g.split(u'|');
            // Written raw, so a row can hold host spellings that speichern would have normalised.
            roh(PRAEFIX + teile.at(0) + u'/' + teile.at(1), s("u"));
        }
        QCOMPARE(status_text(s("p"), host, aktiv), erwartet);
    }

    void status_ohne_speicher() {
        roh(_ziel(s("p"), s("a.de")), s("u"));
        // A failed listing has to end in a readable hint, since status_text is expected to return
        // text here and not to pass the error on.
        speicher->fehler.insert(s("auflisten"), 1312);
        const QString t2 = s("Login-Daten: ") + plattform::geheimnisspeicher_kurzname() + s(" derzeit nicht lesbar.");
        {
            const testbib::Erreichbar weg(wege::Ziel::einstellungen, false);
            QCOMPARE(status_text(s("p"), s("a.de"), true), t2);
            QCOMPARE(status_text(s("p"), s("a.de"), false), t2);
        }
        {
            const testbib::Erreichbar weg(wege::Ziel::einstellungen, true);
            QCOMPARE(status_text(s("p"), s("a.de"), true),
                     t2.chopped(1) + s(". Bitte unter Einstellungen → Erweitert die gespeicherten Zugänge prüfen."));
        }
        // The injected listing fault is still set, but the missing store is noticed first and
        // decides the text.
        speicher->erreichbar = false;
        QCOMPARE(status_text(s("p"), s("a.de"), true),
                 s("Der ") + plattform::geheimnisspeicher_name() + s(" ist nicht verfügbar."));
    }

    // The system's store with a session bus that does not answer: unusable, without waiting.
    void system_ohne_sitzungsbus() {
        // The address names a socket that does not exist. It is set before the store is used, so
        // that no running session bus of the machine can answer.
        const testbib::Umgebung bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvaro-bus");
        // Drops the fake, so the calls below go to the system's own store. speicher must not be
        // used from here on.
        plattform::geheimnisspeicher_setzen(nullptr);
        QElapsedTimer uhr;
        uhr.start();
        QVERIFY(!verfuegbar());
        QVERIFY(status_text(s("p"), s("a.de"), true).contains(plattform::geheimnisspeicher_name()));
        QVERIFY(laufzeitfehler([] { speichern(s("p"), s("a.de"), s("u"), s("x")); }).contains(plattform::geheimnisspeicher_name()));
        // A wide limit for slow machines; it is there to catch a call that blocks while waiting
        // for the bus.
        QVERIFY(uhr.elapsed() < 10000);
    }
};

QTEST_GUILESS_MAIN(TestAnmeldedaten)
#include "test_anmeldedaten.moc"
