// The mail password sealed with Windows data protection (crypt32): bound to the current user's
// logon, no extra entropy, never a prompt. Each output buffer Windows allocates is released
// exactly once with LocalFree, also when copying it fails.

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "plattform/mailschutz.h"

#include "basis/fehler.h"
#include "sprache/sprache.h"

#include <windows.h>
#include <dpapi.h>

using sprache::t;

namespace plattform {
namespace {

// The system's text for an error code, without the trailing line break.
QString systemtext(DWORD code) {
    wchar_t* puffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&puffer), 0, nullptr);
    QString text = n && puffer ? QString::fromWCharArray(puffer, static_cast<qsizetype>(n)).trimmed() : QString();
    if (puffer) LocalFree(puffer);
    return text;
}

[[noreturn]] void werfen(DWORD code) {
    throw basis::Laufzeitfehler(t("Fehler der Windows-Datenverschlüsselung ({zahl}): {meldung}",
                                  {{u"zahl", QString::number(code)}, {u"meldung", systemtext(code)}}));
}

// The input blob over a copy of the bytes with one zero byte after them (not counted).
struct Eingabe {
    QByteArray puffer;
    DATA_BLOB blob{};
    explicit Eingabe(const QByteArray& daten) : puffer(daten) {
        puffer.append('\0');
        blob.cbData = static_cast<DWORD>(daten.size());
        blob.pbData = reinterpret_cast<BYTE*>(puffer.data());
    }
    ~Eingabe() { puffer.fill('\0'); }
};

// Copies the output blob and releases it.
QByteArray uebernehmen(DATA_BLOB& aus) {
    struct Freigabe {
        DATA_BLOB& b;
        ~Freigabe() {
            if (b.pbData) LocalFree(b.pbData);
        }
    } freigabe{aus};
    return QByteArray(reinterpret_cast<const char*>(aus.pbData), static_cast<qsizetype>(aus.cbData));
}

}  // namespace

QByteArray schuetzen(const QByteArray& klartext) {
    Eingabe ein(klartext);
    DATA_BLOB aus{};
    if (!CryptProtectData(&ein.blob, L"Kelvaro E-Mail", nullptr, nullptr, nullptr, 0, &aus)) werfen(GetLastError());
    return uebernehmen(aus);
}

QByteArray entschuetzen(const QByteArray& geschuetzt) {
    Eingabe ein(geschuetzt);
    DATA_BLOB aus{};
    if (!CryptUnprotectData(&ein.blob, nullptr, nullptr, nullptr, nullptr, 0, &aus)) werfen(GetLastError());
    return uebernehmen(aus);
}

}  // namespace plattform

#endif
