#pragma once

#include <string>

namespace mj {

// Reads the screen as drawn in the last frame.
class ScreenCapture {
  public:
    virtual ~ScreenCapture() = default;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // The whole screen as PNG bytes (24-bit RGB); empty when it cannot be read.
    virtual std::string CapturePng() = 0;
};

}  // namespace mj
