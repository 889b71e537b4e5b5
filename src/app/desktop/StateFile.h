#pragma once

#include <string>

namespace mj {

class SdlApp;

// A JSON file of what the screen shows (the tiles' places in window points, the status line,
// the menu and the result window), rewritten whenever what it describes changes. The window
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
    bool _reportedFailure = false;
};

}  // namespace mj
