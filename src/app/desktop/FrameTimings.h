#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mj {

struct FrameReport;

// Seconds of the monotonic clock, the time base of every figure in the timing file.
double MonotonicSeconds();

// Per-frame timings of a run, written as JSON when the game ends: what each frame cost, in
// which phase of the game and when it started, and when the first frame and the first frame
// of the menu were drawn.
class FrameTimings {
  public:
    void Add(const FrameReport& report, const char* phase);
    // Writes the file whole (AtomicFile); false with `why` (words that follow the path) when
    // it could not be written.
    bool Write(const std::string& path, double mainEntered, std::string& why) const;

  private:
    struct Frame {
        int64_t frame;
        double ms;
        double renderMs;
        bool drawn;
        const char* phase;
        double start;  // seconds since the app was made
    };
    std::vector<Frame> _frames;
    double _firstFrame = -1, _firstMenuFrame = -1;
};

}  // namespace mj
