/*
 * Verifies Ed25519 signatures through OpenSSL and decodes the text forms of a key and a signature
 * into raw bytes. The results of schluessel_aus_hex and base64url_lesen are what ed25519_gueltig
 * takes as key and signature. The functions share no state, and malformed input ends in nullopt or
 * false.
 */
#include "signatur/signatur.h"

#include <openssl/evp.h>

#include <memory>

namespace signatur {

bool ed25519_gueltig(QByteArrayView schluessel, QByteArrayView bytes, QByteArrayView signatur) {
    if (schluessel.size() != SCHLUESSEL_LAENGE || signatur.size() != SIGNATUR_LAENGE) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> schluessel_obj(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(schluessel.data()), size_t(schluessel.size())),
        &EVP_PKEY_free);
    if (!schluessel_obj) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> kontext(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!kontext) return false;
    // Ed25519 signs the message itself: no digest of its own, one-shot verification.
    if (EVP_DigestVerifyInit(kontext.get(), nullptr, nullptr, nullptr, schluessel_obj.get()) != 1) return false;
    // EVP_DigestVerify gives 1 for a match, 0 for a mismatch and possibly a negative value for
    // other errors; a plain conversion to bool would turn that negative value into success.
    return EVP_DigestVerify(kontext.get(), reinterpret_cast<const unsigned char*>(signatur.data()),
                            size_t(signatur.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
                            size_t(bytes.size())) == 1;
}

std::optional<QByteArray> schluessel_aus_hex(QStringView hex) {
    if (hex.size() != 2 * SCHLUESSEL_LAENGE) return std::nullopt;
    // fromHex skips characters that are no hex digits, so without this loop a 64-character text
    // holding one "g" would come back as a shorter key instead of nullopt.
    for (const QChar c : hex) {
        const char16_t u = c.unicode();
        const bool ziffer = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!ziffer) return std::nullopt;
    }
    return QByteArray::fromHex(hex.toLatin1());
}

std::optional<QByteArray> base64url_lesen(QStringView text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool erlaubt = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                             u == u'-' || u == u'_';
        if (!erlaubt) return std::nullopt;
    }
    // One character left over carries fewer than eight bits: no base64 ends like that.
    if (text.size() % 4 == 1) return std::nullopt;
    // A 64-byte signature has 86 characters in this form (86 % 4 = 2). An empty text gives an
    // empty array, which the length check in ed25519_gueltig turns down.
    const auto ergebnis = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                             QByteArray::AbortOnBase64DecodingErrors);
    if (!ergebnis) return std::nullopt;
    return *ergebnis;
}

}  // namespace signatur
