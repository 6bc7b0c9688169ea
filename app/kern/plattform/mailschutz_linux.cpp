// The mail password sealed with AES-256-GCM under a per-user key in the credential store. The key
// item has an empty profile, so the listing of web logins never shows it, and no web login (whose
// profile is never empty) shares its attributes.

#include <QtGlobal>

#ifndef Q_OS_WIN

#include "plattform/mailschutz.h"

#include "basis/fehler.h"
#include "plattform/geheimnisse.h"
#include "sprache/sprache.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <optional>

using sprache::t;

namespace plattform {
namespace {

// First byte of the sealed bytes. entschuetzen refuses any other value, so a changed layout needs
// a new number here.
constexpr char VERSION = 1;
constexpr int SCHLUESSEL_BYTES = 32;
constexpr int NONCE_BYTES = 12;
constexpr int TAG_BYTES = 16;

// Reading and writing both name the item through this function. If one of these strings changes,
// the stored key is no longer found: the next schuetzen makes a new one, and bytes sealed before
// no longer open.
Geheimnisschluessel schluessel_eintrag() {
    return {QStringLiteral("Kelvaro/Mailpasswort/Schluessel"), QString(), QStringLiteral("kelvaro-mailpasswort")};
}

QString speicher() { return t(geheimnisspeicher_name()); }

[[noreturn]] void nicht_erreichbar() {
    throw basis::Laufzeitfehler(
        t("Das Mail-Passwort kann nicht geschützt gespeichert oder gelesen werden: Der {speicher} ist "
          "nicht erreichbar. Bitte entsperren Sie ihn und versuchen Sie es erneut.",
          {{u"speicher", speicher()}}));
}

// One text for bytes of the wrong shape, a damaged key item and a failed tag check: GCM cannot
// tell a wrong key from altered bytes.
[[noreturn]] void unlesbar() {
    throw basis::Laufzeitfehler(
        t("Das gespeicherte Mail-Passwort lässt sich nicht entschlüsseln (beschädigt oder von einem anderen "
          "Benutzer oder Computer). Bitte geben Sie das Passwort in den Einstellungen neu ein."));
}

// The key as the store keeps it: its Base64 text in UTF-16-LE.
QByteArray als_eintrag(const QByteArray& schluessel) {
    // A key of 32 bytes becomes 44 Base64 characters and so 88 bytes in the store.
    const QByteArray text = schluessel.toBase64();
    QByteArray aus;
    aus.reserve(text.size() * 2);
    for (char c : text) {
        aus.append(c);
        aus.append('\0');
    }
    return aus;
}

// Strict inverse of als_eintrag. An item of any other form gives nullopt, which the callers treat
// as a damaged key.
std::optional<QByteArray> aus_eintrag(const QByteArray& utf16le) {
    if (utf16le.size() % 2 != 0) return std::nullopt;
    QByteArray text;
    // The size is even here, so i + 1 stays within the array.
    for (qsizetype i = 0; i < utf16le.size(); i += 2) {
        // Base64 is pure ASCII, so a high byte other than zero cannot come from als_eintrag.
        if (utf16le.at(i + 1) != '\0') return std::nullopt;
        text.append(utf16le.at(i));
    }
    auto ergebnis = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // The cipher takes the key as a bare pointer and reads 32 bytes from it, so a shorter key must
    // not get past this point.
    if (!ergebnis || ergebnis.decoded.size() != SCHLUESSEL_BYTES) return std::nullopt;
    return ergebnis.decoded;
}

Geheimnisspeicher& erreichbarer_speicher() {
    auto& s = geheimnisspeicher();
    if (!s.verfuegbar()) nicht_erreichbar();
    return s;
}

// Tells three cases apart: no item, an item without a usable key, and a sound key. schuetzen makes
// a new key in the first two; entschuetzen reports each with its own text.
struct Gelesen {
    bool vorhanden = false;              // the store holds a key item
    std::optional<QByteArray> schluessel; // its key, when the item is sound
};

Gelesen gespeicherter_schluessel(Geheimnisspeicher& s) {
    const auto inhalt = s.lesen(schluessel_eintrag());
    if (!inhalt) return {};
    return {true, inhalt->beschaedigt ? std::nullopt : aus_eintrag(inhalt->passwort)};
}

// A new key, stored before it seals anything. It replaces a damaged item: what that one sealed
// cannot be opened anyway.
QByteArray neuer_schluessel(Geheimnisspeicher& s) {
    QByteArray neu(SCHLUESSEL_BYTES, '\0');
    // The buffer starts as zeros, so going on after a failure could seal under a predictable key.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(neu.data()), SCHLUESSEL_BYTES) != 1)
        throw basis::Laufzeitfehler(t("Für das Mail-Passwort konnte kein Schlüssel erzeugt werden."));
    s.schreiben(schluessel_eintrag(), QStringLiteral("kelvaro"), als_eintrag(neu),
                QStringLiteral("Schlüssel des Kelvaro-Mailpassworts"));
    return neu;
}

// Frees the cipher context on every way out, also when unlesbar or kryptofehler throws. p may be
// null after a failed allocation; the callers test it first in their chain.
struct Kontext {
    EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
    ~Kontext() { EVP_CIPHER_CTX_free(p); }
};

const unsigned char* u(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
// data() detaches a shared array, so what is written through this pointer reaches this array
// alone; the const overload leaves the sharing as it is.
unsigned char* u(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

[[noreturn]] void kryptofehler() {
    throw basis::Laufzeitfehler(t("Die Verschlüsselung des Mail-Passworts ist fehlgeschlagen."));
}

}  // namespace

// Takes the stored key or makes one, then seals under a fresh nonce. The result is 29 bytes longer
// than the input: 10 bytes of text give 1 + 12 + 10 + 16 = 39.
QByteArray schuetzen(const QByteArray& klartext) {
    auto& s = erreichbarer_speicher();
    QByteArray k = gespeicherter_schluessel(s).schluessel.value_or(QByteArray());
    if (k.isEmpty()) k = neuer_schluessel(s);
    QByteArray nonce(NONCE_BYTES, '\0');
    // The key stays the same from call to call, so the nonce has to be new each time: GCM loses
    // both secrecy and authenticity when a nonce repeats under one key.
    if (RAND_bytes(u(nonce), NONCE_BYTES) != 1) kryptofehler();
    const QByteArray kopf(1, VERSION);
    // GCM output is as long as its input; the 16 spare bytes are cut off again by truncate.
    QByteArray chiffrat(klartext.size() + 16, '\0');
    QByteArray tag(TAG_BYTES, '\0');
    Kontext kx;
    // The call for the version byte sets n as well, but the next update overwrites it with the
    // ciphertext length, which the final step uses as its offset.
    int n = 0, ende = 0;
    // The version byte is authenticated too, so a later format cannot be passed off as this one.
    const bool gut = kx.p && EVP_EncryptInit_ex(kx.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                     EVP_CIPHER_CTX_ctrl(kx.p, EVP_CTRL_GCM_SET_IVLEN, NONCE_BYTES, nullptr) == 1 &&
                     EVP_EncryptInit_ex(kx.p, nullptr, nullptr, u(k), u(nonce)) == 1 &&
                     EVP_EncryptUpdate(kx.p, nullptr, &n, u(kopf), 1) == 1 &&
                     EVP_EncryptUpdate(kx.p, u(chiffrat), &n, u(klartext), static_cast<int>(klartext.size())) == 1 &&
                     EVP_EncryptFinal_ex(kx.p, u(chiffrat) + n, &ende) == 1 &&
                     EVP_CIPHER_CTX_ctrl(kx.p, EVP_CTRL_GCM_GET_TAG, TAG_BYTES, u(tag)) == 1;
    // Wiped before the result is tested, so the failure path clears this copy too.
    k.fill('\0');
    if (!gut) kryptofehler();
    chiffrat.truncate(n + ende);
    // entschuetzen cuts the parts out by position, so this order and the lengths must match there.
    return kopf + nonce + chiffrat + tag;
}

QByteArray entschuetzen(const QByteArray& geschuetzt) {
    // The shortest valid input is 29 bytes, an empty text sealed. The size is tested first so that
    // at(0) exists, and both tests come before the store is asked for anything.
    if (geschuetzt.size() < 1 + NONCE_BYTES + TAG_BYTES || geschuetzt.at(0) != VERSION) unlesbar();
    const Gelesen g = gespeicherter_schluessel(erreichbarer_speicher());
    if (!g.vorhanden)
        throw basis::Laufzeitfehler(
            t("Das gespeicherte Mail-Passwort lässt sich nicht entschlüsseln: Sein Schlüssel fehlt im {speicher}. "
              "Bitte geben Sie das Passwort in den Einstellungen neu ein.",
              {{u"speicher", speicher()}}));
    if (!g.schluessel) unlesbar();
    QByteArray k = *g.schluessel;
    const QByteArray kopf = geschuetzt.left(1);
    const QByteArray nonce = geschuetzt.mid(1, NONCE_BYTES);
    // What remains between nonce and tag: 39 sealed bytes leave 39 - 1 - 12 - 16 = 10.
    const QByteArray chiffrat = geschuetzt.mid(1 + NONCE_BYTES, geschuetzt.size() - 1 - NONCE_BYTES - TAG_BYTES);
    QByteArray tag = geschuetzt.right(TAG_BYTES);
    QByteArray klar(chiffrat.size() + 16, '\0');
    Kontext kx;
    int n = 0, ende = 0;
    // The update already writes plaintext, but only the final step compares the tag, which must be
    // set before it. Until the whole chain has succeeded, klar holds unverified bytes.
    const bool gut = kx.p && EVP_DecryptInit_ex(kx.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                     EVP_CIPHER_CTX_ctrl(kx.p, EVP_CTRL_GCM_SET_IVLEN, NONCE_BYTES, nullptr) == 1 &&
                     EVP_DecryptInit_ex(kx.p, nullptr, nullptr, u(k), u(nonce)) == 1 &&
                     EVP_DecryptUpdate(kx.p, nullptr, &n, u(kopf), 1) == 1 &&
                     EVP_DecryptUpdate(kx.p, u(klar), &n, u(chiffrat), static_cast<int>(chiffrat.size())) == 1 &&
                     EVP_CIPHER_CTX_ctrl(kx.p, EVP_CTRL_GCM_SET_TAG, TAG_BYTES, u(tag)) == 1 &&
                     EVP_DecryptFinal_ex(kx.p, u(klar) + n, &ende) == 1;
    k.fill('\0');
    if (!gut) {
        // Must come before unlesbar, which throws: unverified plaintext is cleared, not handed
        // out.
        klar.fill('\0');
        unlesbar();
    }
    klar.truncate(n + ende);
    return klar;
}

}  // namespace plattform

#endif
