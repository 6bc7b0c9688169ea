// Retailer web logins in the real Secret Service: a private D-Bus session with an unlocked
// gnome-keyring under a temporary HOME (tests/bib/geheimdienst.sh starts it). Without that
// session every case is skipped with the reason.

// First: GLib's headers use "signals" as a field name.
#include "plattform/geheimnisse_linux.h"

#include "anmeldedaten/anmeldedaten.h"
#include "basis/fehler.h"
#include "benachrichtigungen/mail_passwort.h"
#include "plattform/geheimnisse.h"

#include <QtTest>

using namespace anmeldedaten;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const SecretSchema* schema() { return plattform::schluesselbund_schema(); }

// Writes an item as another program might have, bypassing the unit's cleaning.
void direkt_schreiben(const char* profil, const char* host, const char* benutzer, const QByteArray& geheimnis) {
    GError* fehler = nullptr;
    SecretValue* wert = secret_value_new(geheimnis.constData(), geheimnis.size(), "text/plain");
    GHashTable* a = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(a, const_cast<char*>("profil"), const_cast<char*>(profil));
    g_hash_table_insert(a, const_cast<char*>("host"), const_cast<char*>(host));
    g_hash_table_insert(a, const_cast<char*>("benutzer"), const_cast<char*>(benutzer));
    secret_password_storev_binary_sync(schema(), a, SECRET_COLLECTION_DEFAULT, "fremd", wert, nullptr, &fehler);
    g_hash_table_unref(a);
    secret_value_unref(wert);
    QVERIFY2(!fehler, fehler ? fehler->message : "");
}

// Number of items of the schema, whatever their attributes.
int anzahl_items() {
    GError* fehler = nullptr;
    GHashTable* a = g_hash_table_new(g_str_hash, g_str_equal);
    GList* liste = secret_password_searchv_sync(schema(), a, SECRET_SEARCH_ALL, nullptr, &fehler);
    g_hash_table_unref(a);
    const int n = static_cast<int>(g_list_length(liste));
    g_list_free_full(liste, g_object_unref);
    if (fehler) g_error_free(fehler);
    return n;
}

// Removes every item without a profile (the mail password's key has none).
void profillose_loeschen() {
    GError* fehler = nullptr;
    GHashTable* a = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(a, const_cast<char*>("profil"), const_cast<char*>(""));
    secret_password_clearv_sync(schema(), a, nullptr, &fehler);
    g_hash_table_unref(a);
    QVERIFY2(!fehler, fehler ? fehler->message : "");
}

}  // namespace

class TestGeheimdienst : public QObject {
    Q_OBJECT

    void alles_loeschen() {
        for (const auto& a : auflisten()) eintrag_loeschen(a);
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsSet("KELVARO_GEHEIMDIENST_FEHLT"))
            QSKIP(qPrintable(s("Secret Service nicht gestartet: ") + qEnvironmentVariable("KELVARO_GEHEIMDIENST_FEHLT")));
        // Only inside the private session: never the key ring of the user who runs the tests.
        if (!qEnvironmentVariable("HOME").contains(s("kelvaro-geheimdienst.")))
            QSKIP("nur über tests/bib/geheimdienst.sh (eigene D-Bus-Sitzung, temporäres HOME)");
        plattform::geheimnisspeicher_setzen(nullptr);
        if (!verfuegbar()) QSKIP("Der Secret Service antwortet in der Testsitzung nicht.");
    }
    void init() { alles_loeschen(); }

    void hin_und_zurueck() {
        const QString passwort = s(" Pä$$ \xF0\x9F\x98\x80 wort ");
        QCOMPARE(speichern(s("browser_nord"), s("Login.Shop.DE:443"), s("  max@x.de "), passwort),
                 s("Kelvaro/WebLogin/browser_nord/login.shop.de"));
        const auto geladen = laden(s("browser_nord"), s("login.shop.de."));
        QVERIFY(geladen);
        QCOMPARE(geladen->benutzer, s("max@x.de"));
        QCOMPARE(geladen->passwort, passwort);
        QVERIFY(!laden(s("browser_nord"), s("shop.de")));
        QVERIFY(!laden(s("browser_sued"), s("login.shop.de")));

        const auto liste = auflisten();
        QCOMPARE(liste.size(), size_t(1));
        QCOMPARE(liste.front().profil_id, s("browser_nord"));
        QCOMPARE(liste.front().host, s("login.shop.de"));
        QCOMPARE(liste.front().benutzer, s("max@x.de"));
        QVERIFY(liste.front().passwort.isEmpty());
        QVERIFY(status_text(s("browser_nord"), s("login.shop.de"), true).contains(s("login.shop.de")));
    }

    // A second save with another user name replaces the item instead of adding one.
    void zweites_speichern_ersetzt() {
        direkt_schreiben("p", "shop.de", "von frueher", "alt");
        speichern(s("p"), s("shop.de"), s("erster"), s("eins"));
        QCOMPARE(anzahl_items(), 1);
        speichern(s("p"), s("shop.de"), s("zweiter"), s("zwei"));
        speichern(s("p"), s("andere.de"), s("erster"), s("drei"));
        QCOMPARE(anzahl_items(), 2);
        const auto geladen = laden(s("p"), s("shop.de"));
        QCOMPARE(geladen->benutzer, s("zweiter"));
        QCOMPARE(geladen->passwort, s("zwei"));
        QCOMPARE(laden(s("p"), s("andere.de"))->passwort, s("drei"));
        speichern(s("p"), s("shop.de"), s("zweiter"), s("vier"));
        QCOMPARE(anzahl_items(), 2);
        QCOMPARE(laden(s("p"), s("shop.de"))->passwort, s("vier"));
    }

    void loeschen_zweimal() {
        speichern(s("p"), s("shop.de"), s("u"), s("x"));
        QVERIFY(loeschen(s("p"), s("SHOP.de")));
        QVERIFY(!loeschen(s("p"), s("shop.de")));
        QVERIFY(!laden(s("p"), s("shop.de")));
        QCOMPARE(anzahl_items(), 0);
    }

    // Written by another program: listed as stored, removable only by its stored key.
    void fremde_eintraege() {
        direkt_schreiben("Märkte Nord", "Login.Shop.de", "u", "x");
        direkt_schreiben("q", "localhost", "u", "x");
        direkt_schreiben("q", "kaputt.de", "u", QByteArray("\xFF\xFE", 2));
        const auto liste = auflisten();
        QCOMPARE(liste.size(), size_t(2));
        QCOMPARE(liste.front().profil_id, s("Märkte Nord"));
        QCOMPARE(liste.front().host, s("login.shop.de"));
        QVERIFY(!loeschen(liste.front().profil_id, liste.front().host));
        QVERIFY(eintrag_loeschen(liste.front()));
        QVERIFY(!eintrag_loeschen(liste.front()));
        try {
            laden(s("q"), s("kaputt.de"));
            QFAIL("a secret that is no text must not load");
        } catch (const basis::Eingabefehler&) {
        }
        QCOMPARE(anzahl_items(), 2);
    }

    // The mail password's key is one item of the real store: the sealed file opens again, the
    // item never shows among the web logins, and without it the file no longer opens.
    void mail_passwort() {
        const QTemporaryDir ordner;
        const QString passwort = s("Mäil-Geheimnis \xF0\x9F\x93\xA7");
        const int vorher = anzahl_items();
        benachrichtigungen::passwort_speichern(ordner.path(), passwort);
        benachrichtigungen::passwort_speichern(ordner.path(), passwort);
        QCOMPARE(anzahl_items(), vorher + 1);
        QVERIFY(auflisten().empty());
        QCOMPARE(benachrichtigungen::passwort_laden(ordner.path()), passwort);

        profillose_loeschen();
        QCOMPARE(anzahl_items(), vorher);
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, benachrichtigungen::passwort_laden(ordner.path()));
    }

    // Last: it leaves the key ring locked. Listing and the availability test neither unlock nor
    // prompt.
    void gesperrt_ohne_entsperren() {
        speichern(s("p"), s("shop.de"), s("u"), s("x"));
        GError* fehler = nullptr;
        SecretService* dienst = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &fehler);
        QVERIFY2(dienst, fehler ? fehler->message : "");
        SecretCollection* sammlung =
            secret_collection_for_alias_sync(dienst, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &fehler);
        QVERIFY2(sammlung, fehler ? fehler->message : "");
        GList* objekte = g_list_append(nullptr, sammlung);
        secret_service_lock_sync(dienst, objekte, nullptr, nullptr, &fehler);
        g_list_free(objekte);
        QVERIFY2(!fehler, fehler ? fehler->message : "");
        QVERIFY(secret_collection_get_locked(sammlung));

        QVERIFY(verfuegbar());
        // The attributes stay readable while locked, so the hint still knows the login.
        const auto liste = auflisten();
        QCOMPARE(liste.size(), size_t(1));
        QCOMPARE(liste.front().host, s("shop.de"));
        QVERIFY(status_text(s("p"), s("shop.de"), true).startsWith(s("Login-Daten für dieses Profil und shop.de")));
        secret_collection_refresh(sammlung);
        QVERIFY(secret_collection_get_locked(sammlung));
        g_object_unref(sammlung);
        g_object_unref(dienst);
    }
};

QTEST_GUILESS_MAIN(TestGeheimdienst)
#include "test_geheimdienst.moc"
