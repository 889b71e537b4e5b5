/*
 * Gathers one record per frame in memory and turns them into a single JSON document at the end of
 * the run. Add also notes the clock at the first drawn frame and the first drawn menu frame, each
 * once; -1 in the file means it never came.
 */
#include "app/desktop/FrameTimings.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/AtomicFile.h"
#include "platform/sdl/SdlApp.h"

namespace mj {

double MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void FrameTimings::Add(const FrameReport& r, const char* phase) {
    // Past 200000 frames no more records are kept, which bounds memory; the two first-frame marks
    // below still work.
    if (_frames.size() < 200000)
        _frames.push_back({r.frame, r.workMs, r.renderMs, r.drawn, phase, r.startSeconds});
    if (r.drawn && _firstFrame < 0) _firstFrame = MonotonicSeconds();
    if (r.drawn && _firstMenuFrame < 0 && std::strcmp(phase, "menu") == 0)
        _firstMenuFrame = MonotonicSeconds();
}

bool FrameTimings::Write(const std::string& path, double mainEntered, std::string& why) const {
    nlohmann::ordered_json frames = nlohmann::ordered_json::array();
    // Three decimals are kept: 16.66667 ms becomes 16.667.
    for (const auto& f : _frames)
        frames.push_back({f.frame, std::round(f.ms * 1000) / 1000, f.drawn, f.phase,
                          std::round(f.renderMs * 1000) / 1000, std::round(f.start * 1000) / 1000});
    nlohmann::ordered_json out = {{"mainEntered", mainEntered},
                                  {"firstFrame", _firstFrame},
                                  {"firstMenuFrame", _firstMenuFrame},
                                  {"frames", frames}};
    return AtomicFile(path).Write(out.dump() + "\n", why);
}

}  // namespace mj
