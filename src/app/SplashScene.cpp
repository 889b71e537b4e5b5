#include "app/SplashScene.h"

#include "app/AdsSetup.h"
#include "app/PromoScene.h"
#include "app/UiBuilder.h"
#include "platform/Rendering.h"
#include "shell/SoundPoolInit.h"
#include "shell/multiRez.h"

namespace mj {

SplashScene BuildSplashScene(Engine& engine) {
    SplashScene scene;
    GameObject* camera = engine.CreateObject("Main Camera");
    camera->AddComponent<Camera>();
    camera->AddComponent<multiRez>();

    UiBuilder ui(engine);
    scene.root = ui.Screen("Splash", nullptr);
    // The picture and the name, in the middle of a screen of any shape.
    GameObject* middle = ui.Element("SplashMiddle", scene.root, {0, 0, 640, 360});
    middle->GetComponent<UiElement>()->fit = UiFit::Centre;
    GameObject* icon = ui.Element("AppIcon", middle, {220, 0, 200, 200});
    ui.AddImage(icon, UiBuilder::kLight, ImageStyle::Plain, false)->sprite =
        ui.Texture("icons/app");
    ui.Text("Title", middle, {0, 222, 640, 80}, "Mahjong", 64, UiBuilder::kLight, TextAlign::Center,
            true);
    ui.Text("Subtitle", middle, {0, 302, 640, 40}, "Solitaire", 26, {0.86f, 0.93f, 0.88f, 0.85f});

    scene.flow = engine.CreateObject("SceneFlow");
    scene.flow->AddComponent<SoundPoolInit>();
    // The ad manager hands over to the game scene: after the consent prompt is answered,
    // or after its delay when an answer is stored from an earlier launch.
    AddAdManager(engine, scene.root);
    // The promotion catalogue is read from the first scene on and outlives it.
    AddPromotion(engine);
    return scene;
}

}  // namespace mj
