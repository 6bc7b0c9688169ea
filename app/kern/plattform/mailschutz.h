#pragma once
// Protection of the mail password at rest: bytes sealed so that only the current user of this
// computer can open them again.
//
// Windows: data protection (DPAPI, crypt32) bound to the user's logon; the sealed bytes are
// Windows' own blob. Linux: AES-256-GCM under a random key of the user kept as one item of the
// credential store (plattform::geheimnisspeicher(), the Secret Service); the sealed bytes are
// version (1 byte), nonce (12), ciphertext and tag (16). Without a reachable store nothing is
// sealed or opened: there is no fallback to an unprotected form. Sealed bytes of one platform
// do not open on the other.
//
// Every failure throws basis::Laufzeitfehler with a German text (the store's own errors pass
// up as they are); no text ever holds the protected bytes or the key.

#include <QByteArray>

namespace plattform {

QByteArray schuetzen(const QByteArray& klartext);
QByteArray entschuetzen(const QByteArray& geschuetzt);

}  // namespace plattform
