// The Windows Credential Manager as the store of web logins: generic credentials of the current
// user, persistence local machine, named by their target name. advapi32 is bound once per
// process at run time; the last-error code is taken right after each call.

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "plattform/geheimnisse.h"

#include "sprache/sprache.h"

#include <windows.h>

namespace plattform {
namespace {

// The values of CRED_TYPE_GENERIC, CRED_PERSIST_LOCAL_MACHINE and ERROR_NOT_FOUND.
constexpr DWORD TYP_GENERISCH = 1;
constexpr DWORD DAUER_LOKALER_RECHNER = 2;
constexpr DWORD FEHLER_NICHT_GEFUNDEN = 1168;

// FILETIME and CREDENTIALW, field by field, as advapi32 reads and writes them.
struct Dateizeit {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
// advapi32 works on this memory directly, so order, types and sizes of the fields must not change,
// not even for fields unused here.
struct Anmeldeinfo {
    DWORD Flags;
    DWORD Type;
    LPWSTR TargetName;
    LPWSTR Comment;
    Dateizeit LastWritten;
    // Counted in bytes, not characters.
    DWORD CredentialBlobSize;
    LPBYTE CredentialBlob;
    DWORD Persist;
    DWORD AttributeCount;
    void* Attributes;
    LPWSTR TargetAlias;
    LPWSTR UserName;
};
using PAnmeldeinfo = Anmeldeinfo*;

// The calling convention and parameters must match the library's exports, as binden() casts
// without any check.
struct Advapi {
    BOOL(WINAPI* CredWriteW)(Anmeldeinfo*, DWORD) = nullptr;
    BOOL(WINAPI* CredReadW)(LPCWSTR, DWORD, DWORD, PAnmeldeinfo*) = nullptr;
    BOOL(WINAPI* CredDeleteW)(LPCWSTR, DWORD, DWORD) = nullptr;
    BOOL(WINAPI* CredEnumerateW)(LPCWSTR, DWORD, DWORD*, PAnmeldeinfo**) = nullptr;
    VOID(WINAPI* CredFree)(PVOID) = nullptr;
};

// The system allocates the buffer and stores its address in puffer, hence the odd cast and the
// LocalFree. trimmed() drops the line break that system messages end with. An unknown code gives
// an empty text.
QString systemtext(DWORD code) {
    wchar_t* puffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<LPWSTR>(&puffer), 0, nullptr);
    QString text = n ? QString::fromWCharArray(puffer, static_cast<qsizetype>(n)).trimmed() : QString();
    if (puffer) LocalFree(puffer);
    return text;
}

// The code comes as a parameter because the calls made while building the text may change the
// thread's last error.
[[noreturn]] void windowsfehler(DWORD code) {
    throw Geheimnisfehler(sprache::t("Windows-Fehler {zahl}: {meldung}",
                                     {{u"zahl", QString::number(code)}, {u"meldung", systemtext(code)}}),
                          static_cast<long>(code));
}

template <typename F>
void binden(HMODULE modul, const char* name, F& ziel) {
    // F is deduced from the member passed in, so the address takes exactly that member's pointer
    // type.
    auto* f = GetProcAddress(modul, name);
    if (!f) windowsfehler(GetLastError());
    ziel = reinterpret_cast<F>(reinterpret_cast<void*>(f));
}

// Made at the first call and kept until the process ends; a failed load is tried again.
const Advapi& advapi() {
    static Advapi api;
    static bool gebunden = false;
    if (gebunden) return api;
    HMODULE modul = LoadLibraryW(L"advapi32.dll");
    if (!modul) windowsfehler(GetLastError());
    // Bound into a local table first: if one function is missing, the exception leaves api and
    // gebunden as they were, and no half-filled table is ever handed out.
    Advapi neu;
    binden(modul, "CredWriteW", neu.CredWriteW);
    binden(modul, "CredReadW", neu.CredReadW);
    binden(modul, "CredDeleteW", neu.CredDeleteW);
    binden(modul, "CredEnumerateW", neu.CredEnumerateW);
    binden(modul, "CredFree", neu.CredFree);
    api = neu;
    gebunden = true;
    return api;
}

// Releases what the store handed out, on every path.
struct Freigabe {
    // May be a reference because advapi() returns a static object.
    const Advapi& api;
    void* zeiger;
    ~Freigabe() {
        if (zeiger) api.CredFree(zeiger);
    }
};

std::wstring breit(const QString& text) { return text.toStdWString(); }

// Copies up to the terminating zero; a null pointer, such as an entry without a user name, gives
// an empty text.
QString text_von(LPCWSTR w) { return w ? QString::fromWCharArray(w) : QString(); }

class Anmeldeinformationsverwaltung final : public Geheimnisspeicher {
public:
    // Answers without loading advapi32, so a failed load shows only at the first real operation.
    bool verfuegbar() override { return true; }

    void schreiben(const Geheimnisschluessel& schluessel, const QString& benutzer,
                   const QByteArray& passwort_utf16le, const QString& kommentar) override {
        const auto& api = advapi();
        // The structure wants writable pointers, so the texts need local copies that live until
        // CredWriteW has returned.
        std::wstring ziel = breit(schluessel.ziel);
        std::wstring name = breit(benutzer);
        std::wstring notiz = breit(kommentar);
        QByteArray blob = passwort_utf16le;  // lives until the write has returned
        Anmeldeinfo info{};
        info.Flags = 0;
        info.Type = TYP_GENERISCH;
        info.TargetName = ziel.data();
        info.Comment = notiz.data();
        info.CredentialBlobSize = static_cast<DWORD>(blob.size());
        // The non-const data() separates blob from the caller's array, so the later fill wipes
        // only this copy.
        info.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
        info.Persist = DAUER_LOKALER_RECHNER;
        info.UserName = name.data();
        const BOOL ok = api.CredWriteW(&info, 0);
        // Saved before the wipe and before any destructor runs, since those could change the last
        // error.
        const DWORD code = GetLastError();
        blob.fill('\0');
        if (!ok) windowsfehler(code);
    }

    std::optional<Geheimnisinhalt> lesen(const Geheimnisschluessel& schluessel) override {
        const auto& api = advapi();
        const std::wstring ziel = breit(schluessel.ziel);
        PAnmeldeinfo info = nullptr;
        const BOOL ok = api.CredReadW(ziel.c_str(), TYP_GENERISCH, 0, &info);
        const DWORD code = GetLastError();
        if (!ok) {
            if (code == FEHLER_NICHT_GEFUNDEN) return std::nullopt;
            windowsfehler(code);
        }
        // Guards only a successful read, where info is set. The contents are copied into inhalt
        // before the guard frees them on return.
        const Freigabe freigabe{api, info};
        Geheimnisinhalt inhalt;
        inhalt.benutzer = text_von(info->UserName);
        // An entry without a blob is a login with an empty password, not an error. The bytes are
        // passed on unchecked, so beschaedigt stays false here.
        if (info->CredentialBlob && info->CredentialBlobSize)
            inhalt.passwort = QByteArray(reinterpret_cast<const char*>(info->CredentialBlob),
                                         static_cast<qsizetype>(info->CredentialBlobSize));
        return inhalt;
    }

    bool loeschen(const Geheimnisschluessel& schluessel) override {
        const auto& api = advapi();
        const std::wstring ziel = breit(schluessel.ziel);
        const BOOL ok = api.CredDeleteW(ziel.c_str(), TYP_GENERISCH, 0);
        const DWORD code = GetLastError();
        if (ok) return true;
        if (code == FEHLER_NICHT_GEFUNDEN) return false;
        // Does not return, so the function needs no value at its end.
        windowsfehler(code);
    }

    std::vector<Geheimniseintrag> auflisten(const QString& praefix) override {
        const auto& api = advapi();
        // The trailing asterisk makes it a prefix search: "abc" becomes "abc*".
        const std::wstring filter = breit(praefix + u'*');
        DWORD anzahl = 0;
        PAnmeldeinfo* feld = nullptr;
        const BOOL ok = api.CredEnumerateW(filter.c_str(), 0, &anzahl, &feld);
        const DWORD code = GetLastError();
        if (!ok) {
            // Windows reports "no match" as an error; for the caller it is an empty list.
            if (code == FEHLER_NICHT_GEFUNDEN) return {};
            windowsfehler(code);
        }
        // One CredFree releases the array together with all its entries, so the entries must not
        // be freed singly.
        const Freigabe freigabe{api, feld};
        std::vector<Geheimniseintrag> liste;
        for (DWORD i = 0; i < anzahl; ++i) {
            Geheimniseintrag e;
            // The target name is taken as stored; profil and host stay empty because Windows does
            // not keep them separately.
            e.schluessel.ziel = text_von(feld[i]->TargetName);
            e.benutzer = text_von(feld[i]->UserName);
            liste.push_back(std::move(e));
        }
        return liste;
    }
};

}  // namespace

std::unique_ptr<Geheimnisspeicher> system_geheimnisspeicher() {
    return std::make_unique<Anmeldeinformationsverwaltung>();
}

}  // namespace plattform

#endif
