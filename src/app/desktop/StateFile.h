#pragma once

#include <string>

#include "platform/AtomicFile.h"

namespace mj {

class SdlApp;

// A JSON file of what the screen shows, rewritten whenever what it describes changes: the
// game's snapshot (the same fields as the driver's state lines), and what only a window has
// (the window, the phase, the controls and the tiles on the table with their places in
// window points, the menu's and the result window's titles). The window
// test reads it. It is written whole through a temporary file (AtomicFile), so a reader never
// sees half a file; a write that fails is logged once, and the game ends with an error.
class StateFile {
  public:
    StateFile(std::string path, SdlApp& app) : _file(std::move(path)), _app(app) {}
    void Update();
    // True once a write has failed.
    bool failed() const { return _failed; }

  private:
    AtomicFile _file;
    SdlApp& _app;
    std::string _last;
    bool _failed = false;
};

}  // namespace mj
