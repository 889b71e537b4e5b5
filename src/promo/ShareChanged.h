#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Event.h"

namespace mj {

// Shares a screenshot: once the current frame is drawn it writes the screen as a PNG named
// after the local date and time into the app's data folder and hands it, with the share
// text, to the phone's share menu. Presses while a share is under way are ignored.
class ShareChanged : public ComponentBase<ShareChanged> {
  public:
    // The type the picture goes out with.
    static inline const std::string shareType = "image/png";

    bool isProcessing = false;
    // Once a share is done: the picture's full path, or empty when it could not be saved.
    Event<std::string> onShared;
    // The local date and time; a test fixes it.
    std::function<std::tm()> localTime = LocalTimeNow;

    void Clicked();
    Routine ShareScreenshot();

    // "yyyy-MM-dd-HHmmss.png"
    static std::string ScreenshotName(const std::tm& when);
    static std::tm LocalTimeNow();

  private:
    // Writes the picture; the full path, or empty when it could not be written.
    std::string WriteScreenshot(const std::string& png);
};

}  // namespace mj
