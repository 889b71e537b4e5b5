#pragma once

#include "platform/standins/DesktopAndroidBridge.h"

namespace mj {

// The Android side of the app, as a browser page stands in for it: everything as the
// desktop stand-in does, except the share intent, which goes to the browser: the picture
// and the text through the Web Share API where the browser can share files, else the
// picture is downloaded.
class WebAndroidBridge : public DesktopAndroidBridge {
  public:
    WebAndroidBridge(Log& log, const Settings& settings)
        : DesktopAndroidBridge(log, settings), _log(log) {}

    void StartSendIntent(const SendIntent& intent) override;

  private:
    Log& _log;
};

}  // namespace mj
