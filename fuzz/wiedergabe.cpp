// Replays saved inputs through the fuzz entry without the fuzzing engine: each argument is a
// file or a folder of files, each file one input. Built with any compiler, so the entry is
// compiled and run by every build and cannot go stale unseen.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse);

namespace {

bool abspielen(const std::filesystem::path& datei, int& gespielt) {
    std::ifstream ein(datei, std::ios::binary);
    if (!ein) {
        std::fprintf(stderr, "Nicht lesbar: %s\n", datei.string().c_str());
        return false;
    }
    ++gespielt;
    const std::vector<char> inhalt{std::istreambuf_iterator<char>(ein), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(inhalt.data()), inhalt.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int gespielt = 0;
    bool gut = argc > 1;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path ort(argv[i]);
        if (std::filesystem::is_directory(ort)) {
            for (const auto& eintrag : std::filesystem::directory_iterator(ort)) {
                if (!eintrag.is_regular_file()) continue;
                gut = abspielen(eintrag.path(), gespielt) && gut;
            }
        } else {
            gut = abspielen(ort, gespielt) && gut;
        }
    }
    std::printf("%d Eingaben abgespielt\n", gespielt);
    // An empty corpus replays nothing: that is a broken set-up, not a pass.
    return gut && gespielt > 0 ? 0 : 1;
}
