// kelvaro-ersatzdekoder: a stand-in for the picture helper that speaks its exchange
// (bilder/dekoder_protokoll.h) and misbehaves on cue, for the tests of what the program makes
// of a helper's failures. It decodes nothing: a picture it hands back is plain grey.
//
// What it does is read from the environment, as the program starts it with the real helper's
// arguments:
//   KELVARO_ERSATZDEKODER   entries "WAS=WIE" separated by ';':
//       start=xcpu         ends by SIGXCPU before its greeting
//       leser=png bmp      the readers it names in its greeting (default: most of Qt's)
//       N=AKTION           what it does with its N-th picture (counted per process, from 1)
//       *=AKTION           with every picture no entry names (default: bild)
//       kennung:TEXT=AKTION  with every picture whose bytes hold TEXT, whichever process takes it
//     AKTION is one of
//       bild               a grey picture of 16 x 16 (less where the edge asked is less)
//       unlesbar           "no picture"
//       erschoepft         "no time left", without taking the picture
//       xcpu_vor           ends by SIGXCPU before it reads the request
//       xcpu               takes the picture, then ends by SIGXCPU
//       breiter            a picture one pixel wider than the edge asked
//       nachlauf           a picture with one byte more after its pixels
//       nachlauf_unlesbar  "no picture" with one byte more after it
//       ohne_ende          the header of a picture of the whole edge, then zeros without end
//       rechnen            takes the picture and computes in four threads without answering
//       schlafen           takes the picture and sleeps without answering
//       halten             takes the picture and answers once the file KELVARO_ERSATZDEKODER_FREI exists
//   KELVARO_ERSATZDEKODER_PROTOKOLL  a file it appends one line to for each request it takes:
//       "<pid> <N> <AKTION>"; and "<pid> 0 zweiter" when it starts while another of its kind
//       started with the same file still runs (one helper at a time)

#include "bilder/dekoder_protokoll.h"

#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace p = bilder::protokoll;

std::string umgebung(const char* name) {
    const char* wert = std::getenv(name);
    return wert ? std::string(wert) : std::string();
}

std::map<std::string, std::string> plan() {
    std::map<std::string, std::string> eintraege;
    const std::string text = umgebung("KELVARO_ERSATZDEKODER");
    size_t anfang = 0;
    while (anfang <= text.size()) {
        size_t ende = text.find(';', anfang);
        if (ende == std::string::npos) ende = text.size();
        const std::string eintrag = text.substr(anfang, ende - anfang);
        const size_t gleich = eintrag.find('=');
        if (gleich != std::string::npos) eintraege[eintrag.substr(0, gleich)] = eintrag.substr(gleich + 1);
        anfang = ende + 1;
    }
    return eintraege;
}

bool lesen(void* ziel, size_t n) { return n == 0 || std::fread(ziel, 1, n, stdin) == n; }
void schreiben(const void* daten, size_t n) { std::fwrite(daten, 1, n, stdout); }
void wort(quint32 w) {
    char b[4];
    qToLittleEndian(w, b);
    schreiben(b, 4);
}

void kopf(p::Status status, quint32 roh_b, quint32 roh_h, quint32 b, quint32 h) {
    schreiben(p::ANTWORT_MAGIE, 4);
    for (quint32 w : {quint32(status), roh_b, roh_h, b, h, 0u}) wort(w);
}

void bild(quint32 b, quint32 h) {
    kopf(p::Status::bild, 16, 16, b, h);
    const std::vector<char> zeile(size_t(b) * 4, char(0x80));
    for (quint32 y = 0; y < h; ++y) schreiben(zeile.data(), zeile.size());
}

void genommen() {
    schreiben(p::GENOMMEN_MAGIE, 4);
    std::fflush(stdout);
}

[[noreturn]] void xcpu() {
    std::signal(SIGXCPU, SIG_DFL);
    std::raise(SIGXCPU);
    std::_Exit(9);
}

}  // namespace

int main() {
    const std::map<std::string, std::string> eintraege = plan();
    const auto wert = [&](const std::string& schluessel, const std::string& sonst) {
        const auto it = eintraege.find(schluessel);
        return it == eintraege.end() ? sonst : it->second;
    };
    if (wert("start", "") == "xcpu") xcpu();
    const std::string leser = wert("leser", "jpeg png gif bmp webp tga ico tiff");
    schreiben(p::HALLO_MAGIE, 4);
    wort(quint32(leser.size()));
    schreiben(leser.data(), leser.size());
    std::fflush(stdout);

    const std::string protokoll = umgebung("KELVARO_ERSATZDEKODER_PROTOKOLL");
    const std::string frei = umgebung("KELVARO_ERSATZDEKODER_FREI");
    const auto vermerken = [&](int n, const std::string& aktion) {
        if (protokoll.empty()) return;
        if (std::FILE* f = std::fopen(protokoll.c_str(), "a")) {
            std::fprintf(f, "%ld %d %s\n", long(getpid()), n, aktion.c_str());
            std::fclose(f);
        }
    };
    // Held while the process lives, released by the system at its end however it ends.
    if (!protokoll.empty()) {
        const int sperre = open((protokoll + ".sperre").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        // Only a lock another helper holds tells of a second one; a lock file that cannot be
        // made says so in a word of its own.
        if (sperre < 0)
            vermerken(0, "sperre_fehlt");
        else if (flock(sperre, LOCK_EX | LOCK_NB) != 0)
            vermerken(0, errno == EWOULDBLOCK ? "zweiter" : "sperre_fehlt");
    }
    for (int n = 1;; ++n) {
        std::string aktion = wert(std::to_string(n), wert("*", "bild"));
        if (aktion == "xcpu_vor") xcpu();
        char auftrag[p::AUFTRAG_KOPF_BYTES];
        if (!lesen(auftrag, sizeof auftrag) || std::memcmp(auftrag, p::AUFTRAG_MAGIE, 4) != 0) return 0;
        const quint32 kante = qFromLittleEndian<quint32>(auftrag + 4);
        const quint32 format = qFromLittleEndian<quint32>(auftrag + 8);
        const quint32 laenge = qFromLittleEndian<quint32>(auftrag + 12);
        if (kante < 1 || kante > quint32(p::KANTE_MAX) || format > quint32(p::FORMAT_MAX) || laenge > p::EINGABE_MAX_BYTES) return 2;
        std::vector<char> daten(format + laenge);
        if (!lesen(daten.data(), daten.size())) return 0;
        const std::string inhalt(daten.begin(), daten.end());
        for (const auto& [schluessel, wie] : eintraege)
            if (schluessel.rfind("kennung:", 0) == 0 && inhalt.find(schluessel.substr(8)) != std::string::npos) aktion = wie;
        vermerken(n, aktion);
        const quint32 seite = std::min<quint32>(16, kante);
        if (aktion == "erschoepft") {
            kopf(p::Status::erschoepft, 0, 0, 0, 0);
            std::fflush(stdout);
            return 0;
        }
        genommen();
        if (aktion == "xcpu") xcpu();
        if (aktion == "unlesbar" || aktion == "nachlauf_unlesbar") {
            kopf(p::Status::unlesbar, 0, 0, 0, 0);
            if (aktion == "nachlauf_unlesbar") schreiben("x", 1);
        } else if (aktion == "breiter") {
            bild(kante + 1, 1);
        } else if (aktion == "nachlauf") {
            bild(seite, seite);
            schreiben("x", 1);
        } else if (aktion == "ohne_ende") {
            kopf(p::Status::bild, kante, kante, kante, kante);
            const std::vector<char> nullen(64 * 1024, 0);
            for (;;) schreiben(nullen.data(), nullen.size());
        } else if (aktion == "rechnen") {
            // Room to compute past the time the picture was granted.
            rlimit grenze{};
            getrlimit(RLIMIT_CPU, &grenze);
            grenze.rlim_cur = grenze.rlim_max;
            setrlimit(RLIMIT_CPU, &grenze);
            std::atomic<unsigned long> summe{0};
            std::vector<std::thread> faeden;
            for (int i = 0; i < 4; ++i)
                faeden.emplace_back([&summe] {
                    for (unsigned long x = 0;; ++x) summe.fetch_add(x, std::memory_order_relaxed);
                });
            for (std::thread& f : faeden) f.join();
        } else if (aktion == "schlafen") {
            for (;;) pause();
        } else if (aktion == "halten") {
            while (access(frei.c_str(), F_OK) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            bild(seite, seite);
        } else {
            bild(seite, seite);
        }
        std::fflush(stdout);
    }
}
