// The sealed mail password file, with the key in the credential store's recording fake.

#include "basis/fehler.h"
#include "benachrichtigungen/mail_passwort.h"
#include "bib/datenordner.h"
#include "plattform/geheimnisse_attrappe.h"
#include "plattform/mailschutz.h"

#include <QtTest>

namespace {
QString s(const char* text) { return QString::fromUtf8(text); }

// The marker keeps a file that can't be opened apart from an empty one, which gives an empty
// array.
QByteArray inhalt(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}
}  // namespace

// Passwords go through `passwort_speichern` and `passwort_laden`, while the tests look at both
// sides in between: the raw file bytes and the fake store's entries, log and error switches. A
// sealed file opens only together with the key entry it was sealed with, so most failure cases
// change just one of the two.
class TestMailPasswort : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Not owned: the fake belongs to the installed store, and this pointer is valid only between
    // `init` and `cleanup`.
    plattform::Geheimnisattrappe* speicher = nullptr;
    QString daten;

    QString datei() const { return benachrichtigungen::_geheimnis_pfad(daten); }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        auto attrappe = std::make_unique<plattform::Geheimnisattrappe>();
        // Taken before the move, after which `attrappe` is empty.
        speicher = attrappe.get();
        plattform::geheimnisspeicher_setzen(std::move(attrappe));
        // Only the path is set; the folder itself is left for the first save to create.
        daten = ordner->datei(s("roaming/Kelvaro"));
    }
    void cleanup() {
        plattform::geheimnisspeicher_setzen(nullptr);
        // Cleared along with the fake, so that no stale pointer outlives it.
        speicher = nullptr;
        ordner.reset();
    }

    void hin_und_zurueck_data() {
        QTest::addColumn<QString>("passwort");
        // The last character takes four bytes in UTF-8 and a surrogate pair in QString, so it
        // catches any loss in either conversion.
        QTest::newRow("umlaute") << s("Pässwörd ß € \xF0\x9F\x94\x91");
        // An empty password is saved as a real file too, though loading gives the same empty
        // string as having no file.
        QTest::newRow("leer") << QString();
        QTest::newRow("blanks-bleiben") << s("  a b  ");
    }
    void hin_und_zurueck() {
        QFETCH(QString, passwort);
        // The folder does not exist yet: saving makes it.
        QVERIFY(!QFileInfo::exists(daten));
        benachrichtigungen::passwort_speichern(daten, passwort);
        QVERIFY(QFileInfo(datei()).isFile());
        QCOMPARE(benachrichtigungen::passwort_laden(daten), passwort);
    }

    void datei_ist_versiegelt() {
        const QString passwort = s("klartext-geheim");
        benachrichtigungen::passwort_speichern(daten, passwort);
        // Kept for the nonce comparison at the end. The password has 15 ASCII characters, so the
        // file must have 1 + 12 + 15 + 16 = 44 bytes.
        const QByteArray roh = inhalt(datei());
        // Version, nonce (12), ciphertext (as long as the UTF-8 bytes), tag (16).
        QCOMPARE(roh.size(), 1 + 12 + passwort.toUtf8().size() + 16);
        QCOMPARE(roh.at(0), char(1));
        QVERIFY(!roh.contains(passwort.toUtf8()));
        // Only group and others are masked in; the owner's own bits may be anything.
        QCOMPARE(QFileInfo(datei()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                     QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        // No temporary file left beside it.
        QCOMPARE(QDir(daten).entryList(QDir::Files | QDir::Hidden), QStringList{s("mail_credentials.bin")});
        // One key item, written once and reused; the store's log never holds a secret.
        benachrichtigungen::passwort_speichern(daten, s("zweites"));
        QCOMPARE(speicher->eintraege.size(), std::size_t(1));
        QCOMPARE(speicher->eintraege.front().second.passwort.size(), 44 * 2);  // Base64 of 32 bytes, UTF-16-LE
        // Two saves, but one write to the store: the second save found the key and read it.
        QCOMPARE(speicher->protokoll.filter(s("schreiben")).size(), 1);
        QVERIFY(!speicher->protokoll.join(u' ').contains(s("zweites")));
        QVERIFY(speicher->protokoll.join(u' ').contains(speicher->eintraege.front().first));
        // The second save replaced the first, with a fresh nonce.
        QCOMPARE(benachrichtigungen::passwort_laden(daten), s("zweites"));
        // Bytes 1 to 12 hold the nonce. As the key stays the same, it has to change with each
        // save.
        QVERIFY(inhalt(datei()).mid(1, 12) != roh.mid(1, 12));
    }

    void kein_passwort() {
        QCOMPARE(benachrichtigungen::passwort_laden(daten), QString());
        // A folder under the file's name counts as no file.
        QVERIFY(QDir().mkpath(datei()));
        QCOMPARE(benachrichtigungen::passwort_laden(daten), QString());
        // Nothing was asked of the store.
        QVERIFY(speicher->protokoll.isEmpty());
    }

    void unlesbar_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("anderer-schluessel") << s("anderer-schluessel") << s("nicht entschlüsseln");
        QTest::newRow("byte-gekippt") << s("byte-gekippt") << s("nicht entschlüsseln");
        QTest::newRow("zu-kurz") << s("zu-kurz") << s("nicht entschlüsseln");
        QTest::newRow("andere-version") << s("andere-version") << s("nicht entschlüsseln");
        // A missing key has its own message, whereas a damaged key reads like a damaged file.
        QTest::newRow("schluessel-fehlt") << s("schluessel-fehlt") << s("Sein Schlüssel fehlt");
        QTest::newRow("schluessel-beschaedigt") << s("schluessel-beschaedigt") << s("nicht entschlüsseln");
        QTest::newRow("speicher-weg") << s("speicher-weg") << s("nicht erreichbar");
    }
    void unlesbar() {
        QFETCH(QString, fall);
        QFETCH(QString, meldung);
        const QString passwort = s("geheim-123");
        benachrichtigungen::passwort_speichern(daten, passwort);
        QByteArray roh = inhalt(datei());
        // QVERIFY returns only from this lambda on failure; the test function goes on after it.
        // The file is closed, and so flushed, when `f` goes out of scope.
        auto schreiben = [&](const QByteArray& b) {
            QFile f(datei());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(b);
        };
        if (fall == s("anderer-schluessel")) {
            // Another user's key: a file taken over from elsewhere.
            speicher->eintraege.clear();
            // Sealing with an empty store makes a new key; the sealed result isn't needed. Without
            // this call the case would be the same as "schluessel-fehlt".
            plattform::schuetzen("x");
        } else if (fall == s("byte-gekippt")) {
            // The ciphertext of the ten-byte password covers bytes 13 to 22, so this flips one bit
            // inside it and leaves version, nonce and tag alone.
            roh[20] = char(roh[20] ^ 1);
            schreiben(roh);
        } else if (fall == s("zu-kurz")) {
            // One byte less than the smallest possible file: 1 + 12 + 0 + 16 = 29 for an empty
            // password.
            schreiben(roh.left(28));
        } else if (fall == s("andere-version")) {
            roh[0] = 2;
            schreiben(roh);
        } else if (fall == s("schluessel-fehlt")) {
            speicher->eintraege.clear();
        } else if (fall == s("schluessel-beschaedigt")) {
            // The length is given because the literal contains zero bytes. It yields six UTF-16
            // characters, far from the 44 of a real key.
            speicher->eintraege.front().second.passwort = QByteArray("k\0a\0p\0u\0t\0t\0", 12);
        } else if (fall == s("speicher-weg")) {
            speicher->erreichbar = false;
        }
        try {
            benachrichtigungen::passwort_laden(daten);
            QFAIL("das Laden muss scheitern");
        } catch (const basis::Laufzeitfehler& e) {
            QVERIFY2(e.meldung().contains(meldung), qPrintable(e.meldung()));
            // An error text may be shown or logged, so it must not carry the password.
            QVERIFY(!e.meldung().contains(passwort));
        }
    }

    void ohne_speicher_nichts_im_klaren() {
        // No reachable key ring: saving fails naming the store, and no file appears.
        speicher->erreichbar = false;
        try {
            benachrichtigungen::passwort_speichern(daten, s("geheim"));
            QFAIL("ohne Schlüsselbund darf nichts gespeichert werden");
        } catch (const basis::Laufzeitfehler& e) {
            QVERIFY2(e.meldung().contains(plattform::geheimnisspeicher_name()), qPrintable(e.meldung()));
        }
        QVERIFY(!QFileInfo::exists(datei()));

        // A failing store write leaves the earlier file as it was.
        speicher->erreichbar = true;
        benachrichtigungen::passwort_speichern(daten, s("alt"));
        const QByteArray vorher = inhalt(datei());
        // With the key still there, saving would reuse it without writing, and the planned write
        // error would never occur.
        speicher->eintraege.clear();
        speicher->fehler.insert(s("schreiben"), 5);
        QVERIFY_THROWS_EXCEPTION(plattform::Geheimnisfehler, benachrichtigungen::passwort_speichern(daten, s("neu")));
        // Compares bytes only: the key that sealed "alt" was cleared above, so loading would fail
        // here.
        QCOMPARE(inhalt(datei()), vorher);
    }

    void kein_utf8() {
        // Sound sealing around bytes that are no UTF-8: a value error, not a garbled password.
        QVERIFY(QDir().mkpath(daten));
        QFile f(datei());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sealed with the real function, so decryption succeeds and only the step from bytes to
        // text can fail.
        f.write(plattform::schuetzen(QByteArray("\xff\xfe", 2)));
        f.close();
        // The error type differs from the `Laufzeitfehler` expected for files that can't be
        // decrypted.
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, benachrichtigungen::passwort_laden(daten));
    }
};

QTEST_GUILESS_MAIN(TestMailPasswort)
#include "test_mail_passwort.moc"
