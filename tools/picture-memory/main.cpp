// Decodes the largest picture of each kind the picture check lets through, the way the game
// decodes a downloaded one, and prints the memory it took: on the desktop the process's peak
// resident memory around each decode, in the web build the size of the WebAssembly memory
// (which never shrinks: measure one kind per run there). Pictures named on the command line
// are measured as they are.
//
//   picture-memory [--hold MB] [--kind N | FILE...]
//
// --hold keeps MB of memory in use first, as the game's own data is while it decodes.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CraftedJpeg.h"
#include "platform/PictureCheck.h"
#include "platform/sdl/DownloadedPictures.h"
#ifdef MAHJONG_MEASURE_PNG
#include "HostilePictures.h"
#endif

namespace {

#ifdef __EMSCRIPTEN__
const char kMemoryName[] = "wasm memory";

long MemoryNowKb() {
    return static_cast<long>(__builtin_wasm_memory_size(0) * 64);
}
long PeakKb() {
    return MemoryNowKb();
}
void ResetPeak() {}
#else
const char kMemoryName[] = "resident";

// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}
long MemoryNowKb() {
    return StatusKb("VmRSS");
}
long PeakKb() {
    return StatusKb("VmHWM");
}
// Starts the peak over from what is resident now.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
#endif

struct Kind {
    const char* name;
    catalogue::JpegRecipe recipe;  // width and height are searched
};

const Kind kKinds[] = {
    {"sequential 4:2:0", {0, 0, 3, 2, false, 1}},
    {"sequential 4:4:4", {0, 0, 3, 1, false, 1}},
    {"sequential grey", {0, 0, 1, 1, false, 1}},
    {"sequential CMYK", {0, 0, 4, 1, false, 1}},
    {"progressive 4:2:0", {0, 0, 3, 2, true, 10}},
    {"progressive 4:4:4", {0, 0, 3, 1, true, 10}},
    {"progressive grey", {0, 0, 1, 1, true, 6}},
    {"progressive CMYK", {0, 0, 4, 1, true, 18}},
    {"progressive 4:4:4, 100 scans", {0, 0, 3, 1, true, 100}},
};
constexpr int kKindCount = sizeof kKinds / sizeof kKinds[0];

// The largest square side the check lets through for this kind (to 8 pixels).
uint16_t LargestSide(catalogue::JpegRecipe recipe) {
    uint16_t side = 4096;
    while (side > 8) {
        recipe.width = recipe.height = side;
        if (mj::CheckPicture(catalogue::CraftedJpeg(recipe)).ok) return side;
        side = static_cast<uint16_t>(side - 8);
    }
    return side;
}

void Measure(const std::string& name, const std::string& bytes) {
    const mj::PictureFacts facts = mj::CheckPicture(bytes);
    mj::Raster kept;
    std::string error;
    ResetPeak();
    const long before = MemoryNowKb();
    const bool ok = mj::DecodeDownloadedPicture(bytes, kept, error, {1600, 800});
    const long peak = PeakKb();
    std::printf("%-30s %5ux%-5u %7zu bytes  %s before %4ld MB, peak %4ld MB: +%4ld MB  %s\n",
                name.c_str(), facts.width, facts.height, bytes.size(), kMemoryName, before / 1024,
                peak / 1024, (peak - before) / 1024, ok ? "shown" : error.c_str());
}

void MeasureKind(int index) {
#ifdef MAHJONG_MEASURE_PNG
    if (index == kKindCount) {
        Measure("PNG RGB", catalogue::SolidPng(4096, 4096, 40, 120, 200));
        return;
    }
#endif
    catalogue::JpegRecipe recipe = kKinds[index].recipe;
    recipe.width = recipe.height = LargestSide(recipe);
    Measure(std::string("JPEG ") + kKinds[index].name, catalogue::CraftedJpeg(recipe));
}

}  // namespace

int main(int argc, char** argv) {
    SDL_SetMainReady();
    std::vector<char> held;
    if (argc >= 3 && std::strcmp(argv[1], "--hold") == 0) {
        held.assign(static_cast<size_t>(std::atol(argv[2])) << 20, '\1');
        argv += 2;
        argc -= 2;
    }
    if (argc == 3 && std::strcmp(argv[1], "--kind") == 0) {
        const int index = std::atoi(argv[2]);
        if (index < 0 || index > kKindCount) return 2;
        MeasureKind(index);
        return 0;
    }
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            Measure(argv[i], bytes.str());
        }
        return 0;
    }
    for (int i = 0; i <= kKindCount; ++i) MeasureKind(i);
    return 0;
}
