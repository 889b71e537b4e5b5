#pragma once

#include <string>
#include <vector>

namespace mj {

// What the game asks of the Android side of the app. On the desktop a stand-in logs the
// calls and answers from settings.
class AndroidBridge {
  public:
    virtual ~AndroidBridge() = default;

    // The player class's static field "currentActivity" is there (the app runs on Android
    // or a stand-in of it).
    virtual bool HasCurrentActivity() = 0;
    // Creates the sound-pool plugin object of the given class with no constructor
    // arguments and calls its "initSound" with the current activity.
    virtual bool StartSoundPool(const std::string& pluginClass) = 0;
    // The current activity's getPackageManager().getInstalledPackages(0), as package names.
    virtual std::vector<std::string> InstalledPackages() = 0;

    // An android.content.Intent with ACTION_SEND, its type, EXTRA_TEXT and EXTRA_STREAM
    // (a Uri parsed from streamUri), started with the activity's startActivity.
    struct SendIntent {
        std::string type;
        std::string text;
        std::string streamUri;
    };
    virtual void StartSendIntent(const SendIntent& intent) = 0;
};

}  // namespace mj
