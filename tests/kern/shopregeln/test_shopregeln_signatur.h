#pragma once
// A key pair of the test's own and catalogues signed with it, as the document service signs
// them: Ed25519 over the canonical bytes without "signatur", URL-safe base64 without padding.
#include "basis/json.h"
#include "shopregeln/shopregeln.h"

#include <QByteArray>
#include <QString>

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace testregeln {

class Schluesselpaar {
public:
    Schluesselpaar() {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (!ctx || EVP_PKEY_keygen_init(ctx) <= 0 || EVP_PKEY_keygen(ctx, &schluessel_) <= 0)
            throw std::runtime_error("no Ed25519 key");
        EVP_PKEY_CTX_free(ctx);
    }
    ~Schluesselpaar() { EVP_PKEY_free(schluessel_); }
    Schluesselpaar(const Schluesselpaar&) = delete;
    Schluesselpaar& operator=(const Schluesselpaar&) = delete;

    QString oeffentlich_hex() const {
        QByteArray roh(32, '\0');
        size_t laenge = 32;
        EVP_PKEY_get_raw_public_key(schluessel_, reinterpret_cast<unsigned char*>(roh.data()), &laenge);
        return QString::fromLatin1(roh.toHex());
    }

    QByteArray signieren(const QByteArray& bytes) const {
        EVP_MD_CTX* md = EVP_MD_CTX_new();
        QByteArray sig(64, '\0');
        size_t laenge = 64;
        if (EVP_DigestSignInit(md, nullptr, nullptr, nullptr, schluessel_) <= 0 ||
            EVP_DigestSign(md, reinterpret_cast<unsigned char*>(sig.data()), &laenge,
                           reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size())) <= 0)
            throw std::runtime_error("signing failed");
        EVP_MD_CTX_free(md);
        return sig;
    }

    static QString base64url(const QByteArray& bytes) {
        return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    }

    // `katalog` with "signatur" set over its canonical bytes (an old "signatur" is left out).
    basis::Json signiert(basis::Json katalog) const {
        katalog.erase("signatur");
        const QString sig = base64url(signieren(shopregeln::_kanonisch(katalog)));
        katalog["signatur"] = sig.toStdString();
        return katalog;
    }

private:
    EVP_PKEY* schluessel_ = nullptr;
};

inline basis::Json regel(const char* domain, const char* name, bool gross = false,
                         const char* such_url = nullptr) {
    const std::string url = such_url ? std::string(such_url) : "https://www." + std::string(domain) + "/s?q={suche}";
    return basis::Json{{"domain", domain}, {"name", name}, {"such_url", url}, {"gross", gross}, {"hinweis", ""}};
}

// An unsigned catalogue in the order the service writes it.
inline basis::Json katalog(qint64 version, basis::Json regeln = basis::Json::array()) {
    return basis::Json{{"schema", 1},
                       {"produkt", "Kelvaro"},
                       {"erstellt", "2026-01-10T08:00:00Z"},
                       {"katalog", version},
                       {"regeln", std::move(regeln)},
                       {"signatur", ""}};
}

}  // namespace testregeln
