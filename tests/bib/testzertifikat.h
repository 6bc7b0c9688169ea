#pragma once
// Certificates for the test web, made at run time with OpenSSL.
//
// One test CA is generated per process (EC P-256, valid from yesterday for 30 days). Each host
// name gets a leaf certificate signed by that CA with subjectAltName DNS:<host> (or IP:<address>
// for a numeric host), serverAuth usage, and the proper key identifiers, so that a client that
// verifies strictly (libcurl with CURLOPT_CAINFO_BLOB = ca_pem()) accepts it. Leaves are cached
// per host; all leaves share one key, which keeps set-up cheap.
//
// Nothing here is ever written to disk, and nothing is trusted outside the test that asks.
// All functions are thread-safe (the test web calls them on its server thread).

#include <QByteArray>
#include <QString>

namespace testbib {

struct Zertifikat {
    QByteArray zertifikat_pem;  // the leaf certificate
    QByteArray schluessel_pem;  // its private key (PKCS#8 PEM, unencrypted)
    QByteArray ca_pem;          // the issuing test CA, for a chain
};

// The test CA certificate in PEM.
QByteArray test_ca_pem();

// The leaf certificate for `host` (case-insensitive, without port). Throws std::runtime_error
// when OpenSSL fails, or for an empty host.
Zertifikat zertifikat_fuer(const QString& host);

}  // namespace testbib
