#pragma once

#include <string>

#include "platform/Ui.h"

namespace mj {

// The immediate-mode overlay: components draw into it from OnGUI, in screen pixels.
class Gui {
  public:
    virtual ~Gui() = default;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    virtual void DrawLabel(Rect rect, const std::string& text, int fontSize, TextAlign align,
                           Color color) = 0;
    // A filled rounded box, drawn before every label of the frame (a label's backing).
    virtual void DrawBox(Rect rect, Color color) = 0;
};

}  // namespace mj
