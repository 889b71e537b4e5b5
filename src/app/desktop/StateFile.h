#pragma once

#include <string>

#include "platform/sdl/FrameSignature.h"

namespace mj {

class SdlApp;

// A JSON file of what the screen shows, rewritten whenever what it describes changes: the
// game's snapshot (the same fields as the driver's state lines), and what only a window has
// (the window, the phase, the controls and the tiles on the table with their places in
// window points, the menu's and the result window's titles). The window
// test reads it. It is written to a temporary file first and moved into place, so a reader
// never sees half a file.
class StateFile {
  public:
    StateFile(std::string path, SdlApp& app) : _path(std::move(path)), _app(app) {}
    void Update();

  private:
    std::string _path;
    SdlApp& _app;
    std::string _last;
    FrameSignature _shown;  // the picture last described
    bool _described = false;
    bool _reportedFailure = false;
};

}  // namespace mj
