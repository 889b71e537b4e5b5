#pragma once

#include <memory>
#include <string>

#include "platform/AdServices.h"

namespace mj {

class Engine;
class Settings;

// How the local ad stand-ins behave, read from the settings file.
struct DesktopAdSettings {
    float loadDelaySeconds = 1.5f;  // "adsLoadDelaySeconds": a load answers after this long
    bool failLoads = false;         // "adsFailLoads": every load fails ("No fill")
    float videoSeconds = 5.0f;      // "adsVideoSeconds": length of a video
    float skipAfterSeconds = 2.0f;  // "adsVideoSkipAfterSeconds": a skippable video's skip control
    std::string rewardType = "coins";  // "adsRewardType"
    double rewardAmount = 1;           // "adsRewardAmount"

    static DesktopAdSettings From(const Settings& settings);
};

// Local stand-ins for the three ad networks, behaving as real ones do: a load answers
// after a short delay, or fails, as the settings say; a shown ad covers the game with an
// "Advertisement" panel in the engine's UI, raises the network's events and gives control
// back when it is closed (a video only after its countdown). Events come from the frame
// loop, never inside the call that caused them. The panel survives scene loads while shown.
//
// Create it after the engine and install it; it must go before the engine does.
class DesktopAdServices {
  public:
    DesktopAdServices(Engine& engine, DesktopAdSettings settings);
    ~DesktopAdServices();
    DesktopAdServices(const DesktopAdServices&) = delete;
    DesktopAdServices& operator=(const DesktopAdServices&) = delete;

    // Puts the three services into the engine's services.
    void Install();

    PrimaryAdNetwork& primary();
    SecondaryAdNetwork& secondary();
    VideoAdService& video();

    struct Context;

  private:
    std::shared_ptr<Context> _context;
    std::unique_ptr<PrimaryAdNetwork> _primary;
    std::unique_ptr<SecondaryAdNetwork> _secondary;
    std::unique_ptr<VideoAdService> _video;
};

}  // namespace mj
