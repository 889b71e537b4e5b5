// consent-crash FOLDER (accept|reject|launch)
//
// Runs the app's splash scene on the headless engine with the preference store in FOLDER.
// accept / reject: presses that control of the consent prompt as a player would, prints
// "answered" on its own line once the press has been handled and then goes on running
// frames until it is killed (it gives up after a minute).
// launch: prints "prompt shown" or "prompt hidden" and ends.
// Error lines of the log go to stderr.

#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>

#include "app/GameScene.h"
#include "platform/Log.h"
#include "platform/Ui.h"
#include "platform/desktop/SqlitePreferenceStore.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/standins/DesktopAds.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitNoPrompt = 3;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kFramesBeforeGivingUp = 60 * 60;

int Usage() {
    std::cerr << "usage: consent-crash FOLDER (accept|reject|launch)\n";
    return kExitUsage;
}

bool PromptShown(mj::Engine& engine) {
    mj::GameObject* prompt = engine.Find("AdsConsentPopup");
    return prompt && prompt->ActiveInHierarchy();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Usage();
    std::string mode = argv[2];
    if (mode != "accept" && mode != "reject" && mode != "launch") return Usage();

    mj::HeadlessEngine headless(MAHJONG_ASSET_DIR);
    mj::Engine& engine = headless.engine();
    engine.log().SetEchoToStderr(false);
    engine.log().AddSink([](mj::LogLevel level, const std::string& line) {
        if (level == mj::LogLevel::Error) std::cerr << line << "\n";
    });
    headless.resources().SetReportMissing(false);
    engine.settings().MergeFile(std::string(MAHJONG_ASSET_DIR) + "/settings.json", engine.log(),
                                true);
    auto prefs = mj::SqlitePreferenceStore::Open(argv[1], engine.log());
    headless.services().prefs = prefs.get();
    mj::DesktopAdServices ads(engine, mj::DesktopAdSettings::From(engine.settings()));
    ads.Install();

    mj::RegisterScenes(engine);
    engine.LoadSceneNow(mj::kSplashScene);
    headless.Step(kFrameSeconds);
    bool shown = PromptShown(engine);
    if (mode == "launch") {
        std::cout << (shown ? "prompt shown" : "prompt hidden") << std::endl;
        return 0;
    }
    if (!shown) return kExitNoPrompt;

    mj::GameObject* control = engine.Find(mode == "accept" ? "Accept" : "Reject");
    if (!control) return kExitNoPrompt;
    headless.Tap(control->GetComponent<mj::UiElement>()->CanvasRect().Center());
    headless.Step(kFrameSeconds);
    std::cout << "answered" << std::endl;
    for (int frame = 0; frame < kFramesBeforeGivingUp; ++frame) {
        headless.Step(kFrameSeconds);
        usleep(static_cast<useconds_t>(kFrameSeconds * 1e6f));
    }
    return 0;
}
