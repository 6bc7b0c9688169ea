/*
 * Builds an in-memory certificate authority and signs one leaf certificate per host name on
 * request, handing everything out as PEM text. A request is lower-cased and checked, then served
 * under one process-wide lock, which covers the CA, the shared leaf key and the cache of finished
 * leaves. Whichever public function is called first creates the CA, so callers need no set-up
 * order. CA and leaves start from the same basic certificate, then get an issuer, extensions and
 * lastly the signature. OpenSSL failures that are checked surface as std::runtime_error.
 */
#include "bib/testzertifikat.h"

#include <QHostAddress>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace testbib {

namespace {

// The free function is a template argument, so the deleter holds no state. It must return void,
// which is why Bio uses BIO_free_all: BIO_free returns int.
template <typename T, void (*Frei)(T*)>
struct Loescher {
    void operator()(T* p) const { Frei(p); }
};
using Schluessel = std::unique_ptr<EVP_PKEY, Loescher<EVP_PKEY, EVP_PKEY_free>>;
using Zert = std::unique_ptr<X509, Loescher<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Loescher<BIO, BIO_free_all>>;

// OpenSSL signals success differently per call (non-null, 1, or above 0), so each caller turns its
// result into a bool first.
void pruefen(bool ok, const char* was) {
    if (!ok)
        throw std::runtime_error(std::string("Testzertifikat: ") + was + " fehlgeschlagen");
}

Schluessel neuer_schluessel() {
    Schluessel k(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    pruefen(k != nullptr, "Schlüsselerzeugung");
    return k;
}

QByteArray bio_text(BIO* bio) {
    char* daten = nullptr;
    const long laenge = BIO_get_mem_data(bio, &daten);
    // The pointer leads into the BIO's own buffer, so the bytes are copied before the caller's Bio
    // frees it.
    return QByteArray(daten, static_cast<qsizetype>(laenge));
}

QByteArray zert_pem(X509* x) {
    Bio bio(BIO_new(BIO_s_mem()));
    pruefen(bio && PEM_write_bio_X509(bio.get(), x) == 1, "PEM-Ausgabe");
    return bio_text(bio.get());
}

QByteArray schluessel_pem(EVP_PKEY* k) {
    Bio bio(BIO_new(BIO_s_mem()));
    pruefen(bio && PEM_write_bio_PrivateKey(bio.get(), k, nullptr, nullptr, 0, nullptr, nullptr) == 1,
            "PEM-Ausgabe");
    return bio_text(bio.get());
}

void zufaellige_seriennummer(X509* x) {
    unsigned char bytes[12];
    pruefen(RAND_bytes(bytes, sizeof bytes) == 1, "Zufallszahl");
    // Example: a first byte of 0x80 becomes 0x00 here and 0x01 after the next step, so the serial
    // always keeps its 12 bytes and a clear sign bit.
    bytes[0] &= 0x7f;  // positive
    bytes[0] |= 0x01;  // and not shortened to fewer bytes
    BIGNUM* bn = BN_bin2bn(bytes, sizeof bytes, nullptr);
    pruefen(bn != nullptr, "Seriennummer");
    const bool ok = BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x)) != nullptr;
    BN_free(bn);
    pruefen(ok, "Seriennummer");
}

// Only a config value from our own code passes through the text form; host names never do.
void erweiterung(X509* x, X509* aussteller, int nid, const char* wert) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // "keyid:always" is answered from the issuer and "hash" from the subject's public key, so the
    // key must be set before. For the self-signed CA both are the same certificate.
    X509V3_set_ctx(&ctx, aussteller, x, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, wert);
    pruefen(ext != nullptr, "Zertifikatserweiterung");
    const bool ok = X509_add_ext(x, ext, -1) == 1;
    // X509_add_ext stores a copy, so ours is freed on success and failure alike, before the check
    // can throw.
    X509_EXTENSION_free(ext);
    pruefen(ok, "Zertifikatserweiterung");
}

void alternativer_name(X509* x, const QString& host) {
    GENERAL_NAMES* namen = sk_GENERAL_NAME_new_null();
    GENERAL_NAME* name = GENERAL_NAME_new();
    pruefen(namen && name, "subjectAltName");
    const QHostAddress adresse(host);
    if (!adresse.isNull()) {
        QByteArray roh;
        if (adresse.protocol() == QAbstractSocket::IPv4Protocol) {
            const quint32 v4 = adresse.toIPv4Address();
            const char bytes[4] = {char(v4 >> 24), char(v4 >> 16), char(v4 >> 8), char(v4)};
            roh = QByteArray(bytes, 4);
        } else {
            const Q_IPV6ADDR v6 = adresse.toIPv6Address();
            roh = QByteArray(reinterpret_cast<const char*>(v6.c), 16);
        }
        ASN1_OCTET_STRING* ip = ASN1_OCTET_STRING_new();
        ASN1_OCTET_STRING_set(ip, reinterpret_cast<const unsigned char*>(roh.constData()), int(roh.size()));
        GENERAL_NAME_set0_value(name, GEN_IPADD, ip);
    } else {
        // Lossless, because gueltiger_host has let only ASCII names through.
        const QByteArray dns = host.toLatin1();
        ASN1_IA5STRING* text = ASN1_IA5STRING_new();
        ASN1_STRING_set(text, dns.constData(), int(dns.size()));
        GENERAL_NAME_set0_value(name, GEN_DNS, text);
    }
    sk_GENERAL_NAME_push(namen, name);
    const bool ok = X509_add1_ext_i2d(x, NID_subject_alt_name, namen, 0, X509V3_ADD_DEFAULT) == 1;
    // The set0 calls and the push passed ownership along, so this one call frees list, name and
    // string. The certificate keeps only the encoded form.
    GENERAL_NAMES_free(namen);
    pruefen(ok, "subjectAltName");
}

// Returns an unsigned certificate without issuer; the caller adds issuer and extensions, then
// signs.
Zert neues_zertifikat(const QString& name, EVP_PKEY* schluessel) {
    Zert x(X509_new());
    pruefen(x != nullptr, "Zertifikat");
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(x.get(), 2);
    zufaellige_seriennummer(x.get());
    // Starting a day back tolerates a client clock that runs somewhat behind.
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), 30L * 24 * 3600);
    X509_set_pubkey(x.get(), schluessel);
    X509_NAME* subjekt = X509_get_subject_name(x.get());
    const QByteArray cn = name.toUtf8();
    X509_NAME_add_entry_by_txt(subjekt, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Kelvaro Testweb"), -1, -1, 0);
    pruefen(X509_NAME_add_entry_by_txt(subjekt, "CN", MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(cn.constData()),
                                       int(cn.size()), -1, 0) == 1,
            "Zertifikatsname");
    return x;
}

struct Zustand {
    std::mutex sperre;
    Schluessel ca_schluessel;
    Zert ca;
    QByteArray ca_text;
    Schluessel blatt_schluessel;
    QByteArray blatt_schluessel_text;
    std::map<QString, Zertifikat> blaetter;

    // Called with the lock held.
    void ca_sicherstellen() {
        if (ca)
            return;
        ca_schluessel = neuer_schluessel();
        Zert x = neues_zertifikat(QStringLiteral("Kelvaro Test-CA"), ca_schluessel.get());
        X509_set_issuer_name(x.get(), X509_get_subject_name(x.get()));
        // pathlen:0 allows no further CA below this one; it signs leaves directly.
        erweiterung(x.get(), x.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        erweiterung(x.get(), x.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
        erweiterung(x.get(), x.get(), NID_subject_key_identifier, "hash");
        // Must follow the subject key identifier: the CA is its own issuer here, and the value is
        // copied from that extension.
        erweiterung(x.get(), x.get(), NID_authority_key_identifier, "keyid:always");
        // The signature covers all fields and extensions, so nothing may change afterwards.
        // X509_sign returns the signature length, hence the test for above 0.
        pruefen(X509_sign(x.get(), ca_schluessel.get(), EVP_sha256()) > 0, "Signatur");
        ca_text = zert_pem(x.get());
        ca = std::move(x);
        blatt_schluessel = neuer_schluessel();
        blatt_schluessel_text = schluessel_pem(blatt_schluessel.get());
    }
};

Zustand& zustand() {
    static Zustand z;
    return z;
}

bool gueltiger_host(const QString& host) {
    if (host.isEmpty() || host.size() > 253)
        return false;
    // Lets IPv6 addresses such as ::1 through, whose colons the character check below would
    // refuse.
    if (!QHostAddress(host).isNull())
        return true;
    for (const QChar c : host)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'.')
            return false;
    return true;
}

}  // namespace

QByteArray test_ca_pem() {
    Zustand& z = zustand();
    std::lock_guard lock(z.sperre);
    z.ca_sicherstellen();
    return z.ca_text;
}

Zertifikat zertifikat_fuer(const QString& roh) {
    const QString host = roh.toLower();
    if (!gueltiger_host(host))
        throw std::runtime_error("Testzertifikat: ungültiger Hostname");
    Zustand& z = zustand();
    // Held until the leaf is cached, so two threads asking for the same new host cannot create two
    // different certificates.
    std::lock_guard lock(z.sperre);
    z.ca_sicherstellen();
    if (auto it = z.blaetter.find(host); it != z.blaetter.end())
        return it->second;

    Zert x = neues_zertifikat(host, z.blatt_schluessel.get());
    X509_set_issuer_name(x.get(), X509_get_subject_name(z.ca.get()));
    erweiterung(x.get(), z.ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    // Signing is enough for an EC key, since the TLS key exchange uses ephemeral keys.
    erweiterung(x.get(), z.ca.get(), NID_key_usage, "critical,digitalSignature");
    erweiterung(x.get(), z.ca.get(), NID_ext_key_usage, "serverAuth");
    erweiterung(x.get(), z.ca.get(), NID_subject_key_identifier, "hash");
    erweiterung(x.get(), z.ca.get(), NID_authority_key_identifier, "keyid:always");
    alternativer_name(x.get(), host);
    pruefen(X509_sign(x.get(), z.ca_schluessel.get(), EVP_sha256()) > 0, "Signatur");

    Zertifikat ergebnis{zert_pem(x.get()), z.blatt_schluessel_text, z.ca_text};
    // Reached only after signing succeeded; a failure before leaves no entry, and the next call
    // for this host tries again.
    z.blaetter.emplace(host, ergebnis);
    return ergebnis;
}

}  // namespace testbib
