/*
 * Walks the UI objects in the engine's draw order, then the tiles on the table, and gathers what
 * it finds into one ordered JSON object. The same canvas-to-point function is used for every
 * measurement, so places and caption sizes come out in one unit. Outside the game scene, or while
 * no Game exists, the object ends after the controls, so a reader has to cope with the later
 * fields being absent.
 */
#include "app/ScreenState.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/GamePhase.h"
#include "app/GameScene.h"
#include "app/GameSnapshot.h"
#include "app/ScreenActions.h"
#include "board/SpokenName.h"
#include "board/Tile.h"
#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "play/Game.h"
#include "play/MenuWindow.h"
#include "play/TableSolver.h"
#include "play/UiResultWindow.h"

namespace mj {

namespace {

using ToPoint = std::function<Vector2(Vector2)>;

// Two opposite corners are mapped, not a position and a size, so an offset in the mapping cannot
// leak into the size. Each value is rounded on its own: corners at 10.4 and 20.8 give x 10 and w
// 10, although the right edge itself would round to 21.
nlohmann::ordered_json RectJson(const ToPoint& toPoint, Rect canvas) {
    Vector2 a = toPoint({canvas.x, canvas.y});
    Vector2 b = toPoint({canvas.x + canvas.w, canvas.y + canvas.h});
    return {{"x", std::lround(a.x)},
            {"y", std::lround(a.y)},
            {"w", std::lround(b.x - a.x)},
            {"h", std::lround(b.y - a.y)},
            {"cx", std::lround((a.x + b.x) / 2)},
            {"cy", std::lround((a.y + b.y) / 2)}};
}

struct Caption {
    float points = 0;
    std::string text;
};

// The largest text on a control (its caption), and its size in the asker's points.
Caption CaptionOf(const ToPoint& toPoint, const GameObject& control) {
    // Subtracting two mapped points cancels any offset: a mapping of 1.5x + 40 gives 41.5 - 40 =
    // 1.5. Only x is measured, so the scale is taken to be the same both ways.
    float pointsPerUnit = toPoint({1, 0}).x - toPoint({0, 0}).x;
    Caption largest;
    // The lambda receives itself as `self` because it cannot call itself by name while its type is
    // still being deduced.
    auto visit = [&](const GameObject& o, auto& self) -> void {
        // An inactive object ends the walk for its whole subtree, so a hidden caption is not
        // counted.
        if (!o.activeSelf()) return;
        auto* label = o.GetComponent<Label>();
        auto* element = o.GetComponent<UiElement>();
        if (label && element && !label->text.empty()) {
            float points = label->fontSize * element->CanvasScale() * pointsPerUnit;
            // The comparison is strict, so of two equally large texts the first one visited stays.
            if (points > largest.points) largest = {points, label->text};
        }
        for (GameObject* c : o.children()) self(*c, self);
    };
    visit(control, visit);
    return largest;
}

}  // namespace

nlohmann::ordered_json DescribeScreen(Engine& engine, const ToPoint& canvasToPoint) {
    nlohmann::ordered_json s;
    s["scene"] = engine.ActiveScene();
    s["phase"] = GamePhase(engine);
    nlohmann::ordered_json controls = nlohmann::ordered_json::object();
    for (GameObject* o : engine.UiDrawOrder()) {
        auto* element = o->GetComponent<UiElement>();
        if (element && (o->GetComponent<Button>() || o->GetComponent<Toggle>())) {
            auto entry = RectJson(canvasToPoint, element->CanvasRect());
            if (auto* toggle = o->GetComponent<Toggle>()) entry["on"] = toggle->isOn();
            // Listed even when a window or an ad in front of it takes the touch instead.
            entry["reachable"] = ControlReachable(engine, *o);
            if (Caption caption = CaptionOf(canvasToPoint, *o); caption.points > 0) {
                entry["caption"] = std::round(caption.points * 10) / 10;
                entry["text"] = caption.text;
            }
            // Entries are keyed by object name, so of two controls with one name the later in the
            // draw order is kept.
            controls[o->name] = entry;
        }
    }
    s["controls"] = controls;
    Game* game = Game::Instance;
    if (engine.ActiveScene() != kGameScene || !game) return s;
    // What the driver prints as its state, then what only a screen has.
    s.update(GameSnapshot(*game));
    s["menuHeader"] = game->Menu && game->Menu->LabelHeader ? game->Menu->LabelHeader->text : "";
    // The window may be hidden through a parent, hence the check of the whole hierarchy. While it
    // is hidden `result` is null and its three texts are written as empty strings, not left out.
    bool resultShown = game->ResultWindow && game->ResultWindow->gameObject().ActiveInHierarchy();
    UiResultWindow* result = resultShown ? game->ResultWindow : nullptr;
    auto shownText = [](const Label* label) { return label ? label->text : std::string(); };
    s["resultHeader"] = shownText(result ? result->Header : nullptr);
    s["resultDetails"] = shownText(result ? result->DetailsText : nullptr);
    s["resultDeal"] = shownText(result ? result->DealText : nullptr);
    // The overlay's line on whether the table can be cleared, and whether a search for it
    // still runs (none that gave up: the line stays empty).
    s["solverSearching"] = game->Clearability && game->Clearability->Searching();
    // The line itself.
    s["clearableText"] = game->Clearability && game->Clearability->StatusLabel
                             ? game->Clearability->StatusLabel->text
                             : "";
    nlohmann::ordered_json tiles = nlohmann::ordered_json::array();
    Camera* camera = engine.MainCamera();
    for (Tile* t : game->TilesOnTable()) {
        GameObject& o = t->gameObject();
        auto* collider = o.GetComponent<BoxCollider>();
        if (!camera || !collider || !o.ActiveInHierarchy()) continue;
        Vector2 c = camera->WorldToCanvas(o.Position());
        nlohmann::ordered_json tile = {
            {"id", t->Id},
            {"name", o.name},
            {"key", t->TyleType->CompareTag},
            {"face", SpokenName(*t->TyleType)},
            {"free", t->IsFree()},
            // Only a free tile can be taken: whether a touch reaches it is asked of those.
            {"reachable", t->IsFree() && TileReachable(engine, t->Id)},
            {"floor", t->TablePositionValue() ? t->TablePositionValue()->Floor : 0}};
        // The highlight it shows, if any.
        if (auto* animation = o.GetComponent<AnimationPlayer>();
            animation && animation->IsPlaying()) {
            // These three fields exist only while a clip plays; a reader tells an unmarked tile by
            // their absence.
            tile["clip"] = animation->CurrentClip();
            tile["style"] = animation->Style() == ClipStyle::Quiet ? "quiet" : "standard";
            tile["phase"] = std::round(animation->Phase() * 100) / 100;
        }
        // WorldToCanvas gave the tile's centre, so half the footprint is taken off: centre 400,
        // 300 with a 60 by 80 footprint starts at 370, 260.
        Vector2 size = camera->FootprintOnCanvas(collider->size);
        tile.update(RectJson(canvasToPoint, {c.x - size.x / 2, c.y - size.y / 2, size.x, size.y}));
        tiles.push_back(tile);
    }
    s["tilesOnScreen"] = tiles;
    return s;
}

}  // namespace mj
