/*
 * Gathers what is on screen into one ordered JSON object: scene, phase and controls first, then,
 * in the game scene only, the snapshot, the window titles and the tiles. Controls and tiles reach
 * canvas coordinates by different routes, CanvasRect and the camera, and both then pass through
 * RectJson and the caller's mapping.
 */
#include "app/ScreenState.h"

#include <cmath>

#include "app/GamePhase.h"
#include "app/GameScene.h"
#include "app/GameSnapshot.h"
#include "board/Tile.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "play/Game.h"
#include "play/MenuWindow.h"
#include "play/UiResultWindow.h"

namespace mj {

namespace {
nlohmann::ordered_json RectJson(const std::function<Vector2(Vector2)>& toPoint, Rect canvas) {
    Vector2 a = toPoint({canvas.x, canvas.y});
    Vector2 b = toPoint({canvas.x + canvas.w, canvas.y + canvas.h});
    // The size is rounded from the unrounded corners, so x + w can miss the rounded right edge by
    // one: corners at 10.25 and 20.5 give x 10 and w 10, while 20.5 alone rounds to 21.
    return {{"x", std::lround(a.x)},
            {"y", std::lround(a.y)},
            {"w", std::lround(b.x - a.x)},
            {"h", std::lround(b.y - a.y)},
            {"cx", std::lround((a.x + b.x) / 2)},
            {"cy", std::lround((a.y + b.y) / 2)}};
}
}  // namespace

nlohmann::ordered_json DescribeScreen(Engine& engine,
                                      const std::function<Vector2(Vector2)>& canvasToPoint) {
    nlohmann::ordered_json s;
    s["scene"] = engine.ActiveScene();
    s["phase"] = GamePhase(engine);
    nlohmann::ordered_json controls = nlohmann::ordered_json::object();
    for (GameObject* o : engine.UiDrawOrder()) {
        auto* element = o->GetComponent<UiElement>();
        if (element && (o->GetComponent<Button>() || o->GetComponent<Toggle>())) {
            auto entry = RectJson(canvasToPoint, element->CanvasRect());
            if (auto* toggle = o->GetComponent<Toggle>()) entry["on"] = toggle->isOn();
            // Names are the keys, so of two controls with the same name the later in draw order
            // replaces the earlier.
            controls[o->name] = entry;
        }
    }
    s["controls"] = controls;
    Game* game = Game::Instance;
    if (engine.ActiveScene() != kGameScene || !game) return s;
    // What the driver prints as its state, then what only a screen has.
    s.update(GameSnapshot(*game));
    s["menuHeader"] = game->Menu && game->Menu->LabelHeader ? game->Menu->LabelHeader->text : "";
    bool resultShown = game->ResultWindow && game->ResultWindow->gameObject().ActiveInHierarchy();
    s["resultHeader"] =
        resultShown && game->ResultWindow->Header ? game->ResultWindow->Header->text : "";
    nlohmann::ordered_json tiles = nlohmann::ordered_json::array();
    Camera* camera = engine.MainCamera();
    for (Tile* t : game->TilesOnTable()) {
        GameObject& o = t->gameObject();
        auto* collider = o.GetComponent<BoxCollider>();
        // Without a main camera every tile is skipped and the array stays empty, but its key is
        // still written.
        if (!camera || !collider || !o.ActiveInHierarchy()) continue;
        Vector2 c = camera->WorldToCanvas(o.Position());
        nlohmann::ordered_json tile = {{"id", t->Id},
                                       {"name", o.name},
                                       {"key", t->TyleType->CompareTag},
                                       {"free", t->IsFree()},
                                       {"floor", t->TablePositionValue()->Floor}};
        // Merges the place into the tile's own fields. The rectangle is centred on c, with half
        // the collider's size to each side.
        tile.update(RectJson(canvasToPoint, {c.x - collider->size.x / 2, c.y - collider->size.y / 2,
                                             collider->size.x, collider->size.y}));
        tiles.push_back(tile);
    }
    s["tilesOnScreen"] = tiles;
    return s;
}

}  // namespace mj
