#pragma once

#include <cstdint>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/sdl/FrameSignature.h"

namespace mj {

class SdlApp;

// A JSON file of what the screen shows, rewritten whenever what it describes changes: the
// game's snapshot (the same fields as the driver's state lines), and what only a window has
// (the window, the phase, the controls and the tiles on the table with their places in
// window points, the menu's and the result window's titles), whether the picture stands
// still and how many events the window has handled: a test waits for what it did to be
// seen and for the screen to settle, not for a fixed time. The window test reads it. It is
// written whole through a temporary file (AtomicFile), so a reader never sees half a file;
// a write that fails is logged once, and the game ends with an error.
class StateFile {
  public:
    StateFile(std::string path, SdlApp& app) : _file(std::move(path)), _app(app) {}
    // After each frame: what the file describes changes only in a drawn frame, with the
    // loop's still state, or with an event.
    void AfterFrame(bool drawn);
    // True once a write has failed.
    bool failed() const { return _failed; }

  private:
    void Update();

    AtomicFile _file;
    SdlApp& _app;
    std::string _last;
    bool _failed = false;
    bool _still = false;
    uint64_t _events = 0;
    FrameSignature _shown;  // the picture last described
    bool _described = false;
};

}  // namespace mj
