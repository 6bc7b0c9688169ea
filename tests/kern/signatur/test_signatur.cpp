// The signed-document check against signatures made here with a key pair of the test's own:
// a valid signature holds only for exactly the signed bytes and the right key; keys and
// signatures of any other length or form are refused; the key and signature texts are read
// strictly.
#include "signatur/dokument.h"
#include "signatur/signatur.h"

#include "kern/signatur/dokumentweb.h"

#include <QTest>

#include <openssl/evp.h>

#include <memory>

namespace {

// Decodes the literal as UTF-8, so that umlauts in texts and row names arrive as one character
// each.
QString s(const char* t) { return QString::fromUtf8(t); }

// A fresh Ed25519 key pair: (public key, private key object).
struct Schluesselpaar {
    // The 32 raw bytes of the key, without any wrapping, as the check takes them.
    QByteArray oeffentlich;
    // Copies of the pair share one key object; the last of them frees it.
    std::shared_ptr<EVP_PKEY> privat;
};

// Generates the key through OpenSSL and then reads its public half back as raw bytes, so each call
// gives a pair unrelated to any other.
Schluesselpaar neues_paar() {
    EVP_PKEY* roh = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ktx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                    &EVP_PKEY_CTX_free);
    // The context has to be initialised for key generation before EVP_PKEY_keygen may use it.
    EVP_PKEY_keygen_init(ktx.get());
    // With `roh` still null, OpenSSL allocates the key object itself and leaves it to the caller
    // to free.
    EVP_PKEY_keygen(ktx.get(), &roh);
    // The shared pointer takes over `roh` here; the plain pointer stays usable below because
    // `paar` keeps the key alive.
    Schluesselpaar paar{QByteArray(32, '\0'), std::shared_ptr<EVP_PKEY>(roh, &EVP_PKEY_free)};
    // Goes in as the size of the buffer and comes out as the number of bytes written.
    size_t laenge = 32;
    EVP_PKEY_get_raw_public_key(roh, reinterpret_cast<unsigned char*>(paar.oeffentlich.data()), &laenge);
    return paar;
}

// Signs the bytes as they stand, in one call. An empty array works as well, which the last check
// of pruefen() relies on.
QByteArray signieren(const Schluesselpaar& paar, const QByteArray& bytes) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ktx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument stays null: Ed25519 does its own hashing, and OpenSSL accepts no
    // separate digest for it.
    EVP_DigestSignInit(ktx.get(), nullptr, nullptr, nullptr, paar.privat.get());
    QByteArray signatur(64, '\0');
    size_t laenge = 64;
    // The one-shot call is needed because OpenSSL offers no piecewise update for Ed25519
    // signatures.
    EVP_DigestSign(ktx.get(), reinterpret_cast<unsigned char*>(signatur.data()), &laenge,
                   reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
    return signatur;
}

}  // namespace

class TestSignatur : public QObject {
    Q_OBJECT

private slots:
    // A document steers the program, so it travels over https only: a plain http address is
    // refused before anything is fetched, even where it would answer with the same valid
    // document that https gives.
    void abruf_nur_ueber_https_data() {
        // `ergebnis` has the form that fehlerart() returns: the kind of error and its message, or
        // "<kein Fehler>".
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("ergebnis");
        QTest::newRow("https") << s("https://dienste.test/v1/dok") << s("<kein Fehler>");
        QTest::newRow("http") << s("http://dienste.test/v1/dok") << s("Laufzeit: weg");
        // The scheme of an address is case-insensitive, so the refusal has to hold for capitals
        // too.
        QTest::newRow("HTTP groß") << s("HTTP://dienste.test/v1/dok") << s("Laufzeit: weg");
    }
    void abruf_nur_ueber_https() {
        QFETCH(QString, url);
        QFETCH(QString, ergebnis);
        testdokumente::Dokumentweb web(s("/v1/dok"));
        const basis::Json dokument = basis::Json{{"text", "gültig"}, {"version", 1}};
        web.antworten(dokument);
        // With the same document on offer over http, a fetch that went there would succeed and the
        // row would fail.
        web.ueber_http_anbieten(dokument);
        signatur::Abruf abruf;
        abruf.url = url;
        abruf.max_bytes = 4096;
        abruf.zeitlimit_ms = 1000;
        signatur::Abrufmeldungen meldungen;
        meldungen.status_anfang = s("Status ");
        // The refusal of plain http is reported with this text, which gives "Laufzeit: weg" in the
        // table.
        meldungen.unerreichbar = s("weg");
        meldungen.zu_gross = s("zu groß");
        // Stays empty when abrufen() throws, so the body is compared only in the row without an
        // error.
        std::optional<QByteArray> koerper;
        QCOMPARE(testdokumente::fehlerart([&] { koerper = signatur::abrufen(abruf, meldungen); }), ergebnis);
        if (ergebnis == s("<kein Fehler>")) QCOMPARE(koerper, std::optional<QByteArray>(QByteArray::fromStdString(dokument.dump())));
        // Holds for all rows: for https nothing may fall back to http, and for http the refusal
        // has to come before any request.
        QCOMPARE(web.http_abrufe(), 0);
    }

    void pruefen() {
        const Schluesselpaar paar = neues_paar();
        const Schluesselpaar fremd = neues_paar();
        const QByteArray text = QByteArray(R"({"domain":"shop.de","version":2})");
        const QByteArray signatur = signieren(paar, text);
        QVERIFY(signatur::ed25519_gueltig(paar.oeffentlich, text, signatur));
        // Any other byte, key or signature fails.
        QByteArray anders = text;
        // Index 3 is the "o" of "domain", so the signed text now starts with {"dDmain" at
        // unchanged length.
        anders[3] = 'D';
        QVERIFY(!signatur::ed25519_gueltig(paar.oeffentlich, anders, signatur));
        // A trailing blank leaves the JSON's meaning as it was, yet the signature covers bytes and
        // not meaning.
        QVERIFY(!signatur::ed25519_gueltig(paar.oeffentlich, text + ' ', signatur));
        QVERIFY(!signatur::ed25519_gueltig(fremd.oeffentlich, text, signatur));
        QByteArray kaputt = signatur;
        // Flipping one bit changes the byte whatever its value; a fixed value could by chance
        // equal the random one.
        kaputt[10] = char(kaputt[10] ^ 1);
        QVERIFY(!signatur::ed25519_gueltig(paar.oeffentlich, text, kaputt));
        // Lengths other than 32 and 64 bytes are refused before the library sees them.
        QVERIFY(!signatur::ed25519_gueltig(paar.oeffentlich.left(31), text, signatur));
        // Adding a char appends a real zero byte, which makes the key 33 bytes long.
        QVERIFY(!signatur::ed25519_gueltig(paar.oeffentlich + '\0', text, signatur));
        QVERIFY(!signatur::ed25519_gueltig(paar.oeffentlich, text, signatur.left(63)));
        QVERIFY(!signatur::ed25519_gueltig(paar.oeffentlich, text, signatur + '\0'));
        QVERIFY(!signatur::ed25519_gueltig(QByteArray(), text, signatur));
        // The empty document can be signed too.
        QVERIFY(signatur::ed25519_gueltig(paar.oeffentlich, QByteArray(), signieren(paar, QByteArray())));
    }

    void schluessel_aus_hex_data() {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<bool>("gueltig");
        // 32 digits taken twice make 64, the text of a 32-byte key.
        const QString gut = QString(s("00112233445566778899aabbccddeeff")).repeated(2);
        QTest::newRow("klein") << gut << true;
        QTest::newRow("gross") << gut.toUpper() << true;
        QTest::newRow("zu kurz") << gut.left(63) << false;
        QTest::newRow("zu lang") << gut + s("0") << false;
        // This row and the next two keep to 64 characters (63 + 1, 1 + 63, 2 + 62), so only the
        // form can be the reason for refusal.
        QTest::newRow("fremdes Zeichen") << gut.left(63) + s("g") << false;
        QTest::newRow("Leerzeichen") << s(" ") + gut.left(63) << false;
        QTest::newRow("Präfix 0x") << s("0x") + gut.left(62) << false;
        QTest::newRow("leer") << QString() << false;
    }
    void schluessel_aus_hex() {
        QFETCH(QString, hex);
        QFETCH(bool, gueltig);
        const auto schluessel = signatur::schluessel_aus_hex(hex);
        QCOMPARE(schluessel.has_value(), gueltig);
        // toHex() writes small letters, so the input is lowered first; otherwise the row in
        // capitals would fail.
        if (gueltig) QCOMPARE(schluessel->toHex(), hex.toLower().toLatin1());
    }

    void base64url_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("gueltig");
        // The length is given because the first byte is zero and would end a plain C string at
        // once.
        QTest::newRow("ohne Rest") << s("AAEC") << QByteArray("\x00\x01\x02", 3) << true;
        // The values 62, 63 and 60 give the bits 111110 111111 111100: the bytes fb and ff, with
        // two zero bits left over.
        QTest::newRow("zwei Zeichen Rest") << s("-_8") << QByteArray("\xfb\xff", 2) << true;
        QTest::newRow("leer") << QString() << QByteArray() << true;
        QTest::newRow("mit Auffüllung") << s("AA==") << QByteArray() << false;
        // The same values as "-_8", written with the signs of the standard alphabet.
        QTest::newRow("Standard-Alphabet") << s("+/8") << QByteArray() << false;
        // A fifth character carries only 6 bits, too few for another byte.
        QTest::newRow("ein Zeichen Rest") << s("AAECA") << QByteArray() << false;
        QTest::newRow("Leerzeichen") << s("AA EC") << QByteArray() << false;
    }
    void base64url() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, gueltig);
        const auto gelesen = signatur::base64url_lesen(text);
        QCOMPARE(gelesen.has_value(), gueltig);
        if (gueltig) QCOMPARE(*gelesen, bytes);
    }

    // A signature as the document service writes it, read and checked end to end.
    void signatur_aus_text() {
        const Schluesselpaar paar = neues_paar();
        const QByteArray text("Katalog");
        // 64 bytes make 86 characters without padding, so this also reads a text whose length is
        // no multiple of four.
        const QString geschrieben =
            QString::fromLatin1(signieren(paar, text).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        // The variable may share the namespace's name: before "::" the compiler looks only for
        // namespaces and types.
        const auto signatur = signatur::base64url_lesen(geschrieben);
        QVERIFY(signatur);
        QCOMPARE(signatur->size(), signatur::SIGNATUR_LAENGE);
        const auto schluessel = signatur::schluessel_aus_hex(QString::fromLatin1(paar.oeffentlich.toHex()));
        QVERIFY(schluessel);
        QVERIFY(signatur::ed25519_gueltig(*schluessel, text, *signatur));
    }
};

QTEST_GUILESS_MAIN(TestSignatur)
#include "test_signatur.moc"
