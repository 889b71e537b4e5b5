// Decodes the largest picture of each kind the picture check lets through, the way the game
// decodes a downloaded one, and prints the process's peak resident memory around each
// decode. Pictures named on the command line are measured as they are.
//
//   picture-memory [FILE...]
#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HostilePictures.h"
#include "platform/PictureCheck.h"
#include "platform/sdl/DownloadedPictures.h"

namespace {

// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Starts the peak over from what is resident now.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Kind {
    const char* name;
    catalogue::JpegRecipe recipe;  // width and height are searched
};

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
    const long before = StatusKb("VmRSS");
    const bool ok = mj::DecodeDownloadedPicture(bytes, kept, error, {1600, 800});
    const long peak = StatusKb("VmHWM");
    std::printf(
        "%-28s %5ux%-5u %7zu bytes  rss before %4ld MB  peak %4ld MB  decode +%4ld MB  %s\n",
        name.c_str(), facts.width, facts.height, bytes.size(), before / 1024, peak / 1024,
        (peak - before) / 1024, ok ? "shown" : error.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    SDL_SetMainReady();
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            Measure(argv[i], bytes.str());
        }
        return 0;
    }
    const Kind kinds[] = {
        {"sequential 4:2:0", {0, 0, 3, 2, false, 1}},
        {"sequential 4:4:4", {0, 0, 3, 1, false, 1}},
        {"sequential grey", {0, 0, 1, 1, false, 1}},
        {"sequential CMYK", {0, 0, 4, 1, false, 1}},
        {"progressive 4:2:0", {0, 0, 3, 2, true, 10}},
        {"progressive 4:4:4", {0, 0, 3, 1, true, 10}},
        {"progressive grey", {0, 0, 1, 1, true, 6}},
        {"progressive CMYK", {0, 0, 4, 1, true, 18}},
        {"progressive 4:4:4 100 scans", {0, 0, 3, 1, true, 100}},
    };
    Measure("PNG RGB", catalogue::SolidPng(4096, 4096, 40, 120, 200));
    for (const Kind& kind : kinds) {
        catalogue::JpegRecipe recipe = kind.recipe;
        recipe.width = recipe.height = LargestSide(recipe);
        Measure(std::string("JPEG ") + kind.name, catalogue::CraftedJpeg(recipe));
    }
    return 0;
}
