/*
 * Builds a scene's advertising objects: a manager filled from the engine's settings, a consent
 * prompt, and a separate object holding the prompt's layout function. The manager comes first
 * because the prompt's buttons capture its pointer. It then receives the prompt's root, so each
 * side can reach the other.
 */
#include "app/AdsSetup.h"

#include "ads/AddsManager.h"
#include "app/GameScene.h"
#include "app/UiBuilder.h"
#include "app/WindowLayout.h"

namespace mj {

namespace {

constexpr int kPromptSortOrder = 900;  // above the scene, below a shown ad

GameObject* BuildConsentPrompt(Engine& engine, GameObject* canvasRoot, AddsManager* manager) {
    UiBuilder ui(engine);
    GameObject* root = ui.Dim("AdsConsentPopup", canvasRoot);
    root->GetComponent<UiElement>()->sortOrder = kPromptSortOrder;
    GameObject* panel = ui.CentredPanel("ConsentPanel", root, {700, 400});
    ui.Text("ConsentTitle", panel, {0, 28, 700, 56}, "Ads and your data", 34, UiBuilder::kInk,
            TextAlign::Center, true);
    static const char* kQuestion[] = {
        "This game is free because it shows ads.",
        "May our ad partners use data about your device",
        "to show you ads that suit you?",
        "You can play either way.",
    };
    // Five lines, 38 apart, start at 104 and end at 256 + 34 = 290, just above the buttons at 296;
    // a sixth would run into them.
    float y = 104;
    for (const char* line : kQuestion) {
        ui.Text("ConsentText", panel, {40, y, 620, 34}, line, 22);
        y += 38;
    }
    // Two 260-wide buttons leave 60 at either side and between them in the 700-wide panel.
    Button* reject = ui.TextButton("Reject", panel, {60, 296, 260, 68}, "Reject",
                                   UiBuilder::kAccentSoft, UiBuilder::kInk);
    // The raw pointer is kept for later clicks, so the manager must outlive the prompt.
    reject->onClick.AddListener([manager] { manager->RejectConsent(); });
    Button* accept = ui.TextButton("Accept", panel, {380, 296, 260, 68}, "Accept");
    accept->onClick.AddListener([manager] { manager->AcceptConsent(); });
    return root;
}

}  // namespace

AddsManager* AddAdManager(Engine& engine, GameObject* canvasRoot) {
    const Settings& settings = engine.settings();
    GameObject* object = engine.CreateObject("AddsManager");
    auto* manager = object->AddComponent<AddsManager>();
    manager->AppID = settings.GetString("primaryAppId");
    manager->InterstitialID = settings.GetString("InterstitialID");
    manager->RewardedVideoID = settings.GetString("RewardedVideoID");
    manager->VideoServiceID = settings.GetString("VideoServiceID");
    manager->nextSceneName = kGameScene;
    // The field's own initial value, 3 seconds, is passed as the fallback.
    manager->timeToLoadNextScene =
        static_cast<float>(settings.GetNumber("timeToLoadNextScene", manager->timeToLoadNextScene));
    manager->adsConcentPopup = BuildConsentPrompt(engine, canvasRoot, manager);
    engine.CreateObject("ConsentLayout")->AddComponent<CanvasFollower>()->layOut =
        LayOutConsentPrompt;
    return manager;
}

}  // namespace mj
