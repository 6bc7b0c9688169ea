// Sorting the status texts of failed readings into classes by keyword.

#include "produktintelligenz/fehlerklasse.h"

#include <QtTest>

using produktintelligenz::fehlerklasse;

// Feeds status texts to fehlerklasse and compares the returned class label character for
// character. The _data slots fill a table with a text and its expected label, and Qt Test runs the
// slot of the same name once per row, so both names must change together. The rows fix three
// things: which keywords lead to which class, which class wins when a text holds keywords of two,
// and that letter case does not matter. No state passes from one row to the next.
class TestFehlerklasse : public QObject {
    Q_OBJECT

private slots:
    void klassen_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("klasse");
        const auto zeile = [](const char* name, const char* status, const char* klasse) {
            QTest::newRow(name) << QString::fromUtf8(status) << QString::fromUtf8(klasse);
        };
        zeile("leer", "", "Sonstige");
        zeile("unbekannt", "Preis 0 erkannt", "Sonstige");
        zeile("Anmeldung im Wort", "Anmeldung erforderlich", "Anmeldung/Zugriff");
        zeile("Sitzung", "Sitzung abgelaufen", "Anmeldung/Zugriff");
        // Both "Login" and "Timeout" occur here, and "TimeOut" alone gives "Laden/Netzwerk" below.
        // The login class must therefore be tested first, wherever the words stand in the text.
        zeile("Login vor Timeout", "Timeout nach Login-Seite", "Anmeldung/Zugriff");
        zeile("Zugriff", "Zugriff verweigert (403)", "Anmeldung/Zugriff");
        zeile("Supermarkt", "Supermarkt wählen", "Markt/Profil");
        zeile("Markt vor nicht verfügbar", "Markt: nicht verfügbar", "Markt/Profil");
        zeile("Belieferungsadresse", "Belieferungsadresse fehlt", "Markt/Profil");
        zeile("nicht verfügbar groß", "NICHT VERFÜGBAR", "Nicht verfügbar");
        zeile("ausverkauft", "Artikel ausverkauft", "Nicht verfügbar");
        // A product page the server no longer has; a field missing on a page that is there is
        // no such case.
        zeile("HTTP 404", "Produktseite nicht gefunden (HTTP 404)", "Nicht verfügbar");
        zeile("Seitenzustand", "Produktseite nicht gefunden", "Nicht verfügbar");
        zeile("Feld fehlt", "auf der Seite nicht gefunden", "Sonstige");
        zeile("nicht erreichbar", "Seite nicht erreichbar", "Laden/Netzwerk");
        // The phrase is matched literally with a single blank: a hyphen or a second blank in
        // between leaves the text in the fallback class.
        zeile("Bindestrich", "nicht-verfügbar", "Sonstige");
        zeile("zwei Blanks", "nicht  verfügbar", "Sonstige");
        zeile("Selektor", "Selektor leer", "Preisstelle/Layout");
        zeile("feld im Wort", "Preisfeld leer", "Preisstelle/Layout");
        zeile("Layout", "LAYOUT geändert", "Preisstelle/Layout");
        zeile("Netzwerk", "Netzwerkfehler", "Laden/Netzwerk");
        zeile("geladen", "Seite nicht geladen", "Laden/Netzwerk");
        zeile("Nachladen", "Fehler beim Nachladen", "Laden/Netzwerk");
        zeile("timeout groß", "TimeOut", "Laden/Netzwerk");
        zeile("Zeitüberschreitung groß", "ZEITÜBERSCHREITUNG", "Laden/Netzwerk");
    }
    void klassen() {
        QFETCH(QString, status);
        QFETCH(QString, klasse);
        QCOMPARE(fehlerklasse(status), klasse);
    }

    // Full folding, not lower-casing: "ẞ" and "ß" become "ss" and "ſ" becomes "s", so the
    // keyword "session" is found in spellings that lower-casing would leave apart.
    void volle_faltung_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("klasse");
        QTest::newRow("ẞ") << QStringLiteral("SEẞION ABGELAUFEN") << QStringLiteral("Anmeldung/Zugriff");
        // Folding turns "adreße" into "adresse", so the text matches like the row
        // "Belieferungsadresse" above.
        QTest::newRow("ß") << QStringLiteral("Belieferungsadreße fehlt") << QStringLiteral("Markt/Profil");
        QTest::newRow("ſ") << QStringLiteral("ſeſſion") << QStringLiteral("Anmeldung/Zugriff");
    }
    void volle_faltung() {
        QFETCH(QString, status);
        QFETCH(QString, klasse);
        QCOMPARE(fehlerklasse(status), klasse);
    }

    void kein_wert() { QCOMPARE(fehlerklasse(QStringView()), QStringLiteral("Sonstige")); }
};

// The Q_OBJECT class lives in a source file, so the moc output has to be included after its
// definition.
QTEST_GUILESS_MAIN(TestFehlerklasse)
#include "test_fehlerklasse.moc"
