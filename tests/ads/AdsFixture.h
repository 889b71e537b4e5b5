#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ads/AddsManager.h"
#include "app/AdsSetup.h"
#include "app/GameScene.h"
#include "platform/Engine.h"
#include "platform/Ui.h"
#include "platform/headless/FakeAds.h"
#include "platform/headless/HeadlessEngine.h"

namespace mj::testing {

// A frame length that is exact in binary, so that delays add up without rounding.
constexpr float kStep = 0.125f;

// The splash scene's ad manager and consent prompt on the headless engine with fake ad
// services; the next scene is a plain stand-in for the game scene unless the test
// registers the app's own scenes.
class AdsFixture : public ::testing::Test {
  protected:
    explicit AdsFixture(bool ownScenes = true) {
        engine().log().SetEchoToStderr(false);
        ads.InstallInto(headless.services());
        Settings& settings = engine().settings();
        settings.Set("primaryAppId", "app-id");
        settings.Set("InterstitialID", "interstitial-unit");
        settings.Set("RewardedVideoID", "rewarded-unit");
        settings.Set("VideoServiceID", "video-game");
        if (!ownScenes) return;
        engine().RegisterScene(kSplashScene, [](Engine& e) { AddAdManager(e, nullptr); });
        engine().RegisterScene(kGameScene, [](Engine& e) { e.CreateObject("GameSceneContent"); });
    }

    Engine& engine() { return headless.engine(); }
    AddsManager* manager() { return AddsManager::Instance(engine()); }
    GameObject* popup() { return engine().Find("AdsConsentPopup"); }

    void Launch() { engine().LoadSceneNow(kSplashScene); }
    // Launches and runs the first frame, in which the manager starts the services.
    void LaunchAndStart() {
        Launch();
        headless.Step(kStep);
    }

    // A press and release on the named control, handled in the next frame.
    void TapControl(const std::string& name) {
        GameObject* control = engine().Find(name);
        ASSERT_NE(control, nullptr) << name;
        headless.Tap(control->GetComponent<UiElement>()->CanvasRect().Center());
    }

    // Steps until the game scene is in place; the seconds it took, or -1 past the limit.
    double SecondsUntilGameScene(double limitSeconds = 20) {
        double elapsed = 0;
        while (engine().ActiveScene() != kGameScene) {
            if (elapsed >= limitSeconds) return -1;
            headless.Step(kStep);
            elapsed += kStep;
        }
        return elapsed;
    }

    int Errors() const { return log.CountLevel(LogLevel::Error); }

    HeadlessEngine headless{MAHJONG_ASSET_DIR};
    FakeAds ads;
    LogCapture log{headless.engine().log()};
};

}  // namespace mj::testing
