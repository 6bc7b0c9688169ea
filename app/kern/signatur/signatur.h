#pragma once
// The one check of signed documents from the maker's document service: the exact signed
// bytes, an Ed25519 signature, and the public key fixed at build time. Callers build the
// signed bytes themselves (for JSON documents the canonical JSON style) and never hand over
// anything re-encoded.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <optional>

namespace signatur {

inline constexpr qsizetype SCHLUESSEL_LAENGE = 32;
inline constexpr qsizetype SIGNATUR_LAENGE = 64;

// True only when `signatur` is a valid Ed25519 signature of exactly `bytes` under the public
// key `schluessel`. A key or signature of another length, or a failing library call, gives
// false.
bool ed25519_gueltig(QByteArrayView schluessel, QByteArrayView bytes, QByteArrayView signatur);

// A public key written as 64 hexadecimal characters (either case); nullopt for anything else.
std::optional<QByteArray> schluessel_aus_hex(QStringView hex);

// URL-safe base64 without "=" padding, as signatures are written; nullopt for other
// characters, padding, or a length that is no base64.
std::optional<QByteArray> base64url_lesen(QStringView text);

}  // namespace signatur
