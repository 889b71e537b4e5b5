/*
 * Describes the screen as JSON and writes it out when the text differs from the last one. Update
 * builds the whole description each time through Describe, which reads the window, the controls
 * and, in the game scene, the game and its tiles. Places go through RectJson, so controls and
 * tiles share the same window points.
 */
#include "app/desktop/StateFile.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/GameScene.h"
#include "app/GameSnapshot.h"
#include "app/desktop/GamePhase.h"
#include "platform/Animation.h"
#include "platform/Rendering.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlRenderer.h"
#include "play/Game.h"
#include "play/MenuWindow.h"
#include "play/TableSolver.h"
#include "play/UiResultWindow.h"

namespace mj {

namespace {

// Converts two opposite corners and rounds each figure by itself. Edges at 10.25 and 20.5 give x
// 10, w 10 and cx 15, so x + w can be a point away from the rounded right edge; cx and cy come
// from the unrounded corners.
nlohmann::ordered_json RectJson(SdlApp& app, Rect canvas) {
    const CanvasFit& box = app.renderer().canvasFit();
    Vector2 a = box.CanvasToPoint({canvas.x, canvas.y});
    Vector2 b = box.CanvasToPoint({canvas.x + canvas.w, canvas.y + canvas.h});
    return {{"x", std::lround(a.x)},
            {"y", std::lround(a.y)},
            {"w", std::lround(b.x - a.x)},
            {"h", std::lround(b.y - a.y)},
            {"cx", std::lround((a.x + b.x) / 2)},
            {"cy", std::lround((a.y + b.y) / 2)}};
}

// The largest text on a control (its caption), in window points.
float CaptionPoints(SdlApp& app, const GameObject& control) {
    const CanvasFit& box = app.renderer().canvasFit();
    // Subtracting the two converted points cancels any offset of the canvas in the window and
    // leaves the scale alone.
    float pointsPerUnit = box.CanvasToPoint({1, 0}).x - box.CanvasToPoint({0, 0}).x;
    float largest = 0;
    // The lambda receives itself as an argument in order to recurse. An inactive object ends the
    // walk for its whole subtree, so hidden captions do not count.
    auto visit = [&](const GameObject& o, auto& self) -> void {
        if (!o.activeSelf()) return;
        auto* label = o.GetComponent<Label>();
        auto* element = o.GetComponent<UiElement>();
        if (label && element && !label->text.empty())
            largest = std::max(largest, label->fontSize * element->CanvasScale() * pointsPerUnit);
        for (GameObject* c : o.children()) self(*c, self);
    };
    visit(control, visit);
    return largest;
}

nlohmann::ordered_json Describe(SdlApp& app) {
    Engine& engine = app.engine();
    nlohmann::ordered_json s;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(app.window(), &wx, &wy);
    SDL_GetWindowSize(app.window(), &ww, &wh);
    s["scene"] = engine.ActiveScene();
    s["window"] = {{"x", wx}, {"y", wy}, {"w", ww}, {"h", wh}};
    s["phase"] = GamePhase(engine);
    nlohmann::ordered_json controls = nlohmann::ordered_json::object();
    for (GameObject* o : engine.UiDrawOrder()) {
        auto* element = o->GetComponent<UiElement>();
        if (element && (o->GetComponent<Button>() || o->GetComponent<Toggle>())) {
            auto entry = RectJson(app, element->CanvasRect());
            if (auto* toggle = o->GetComponent<Toggle>()) entry["on"] = toggle->isOn();
            // A control without visible text has no "caption" key; otherwise the size is rounded
            // to tenths, 17.26 to 17.3.
            if (float caption = CaptionPoints(app, *o); caption > 0)
                entry["caption"] = std::round(caption * 10) / 10;
            // Keyed by object name, so of two controls with the same name the later in the draw
            // order remains.
            controls[o->name] = entry;
        }
    }
    s["controls"] = controls;
    Game* game = Game::Instance;
    // Outside the game scene the description ends here, and the keys below are absent, not empty.
    if (engine.ActiveScene() != kGameScene || !game) return s;
    // What the driver prints as its state, then what only a window has.
    s.update(GameSnapshot(*game));
    s["menuHeader"] = game->Menu && game->Menu->LabelHeader ? game->Menu->LabelHeader->text : "";
    bool resultShown = game->ResultWindow && game->ResultWindow->gameObject().ActiveInHierarchy();
    // Null while the window is hidden, which turns the three texts below into empty strings
    // instead of stale ones.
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
            {"free", t->IsFree()},
            {"floor", t->TablePositionValue() ? t->TablePositionValue()->Floor : 0}};
        // The highlight it shows, if any.
        if (auto* animation = o.GetComponent<AnimationPlayer>();
            animation && animation->IsPlaying()) {
            tile["clip"] = animation->CurrentClip();
            tile["style"] = animation->Style() == ClipStyle::Quiet ? "quiet" : "standard";
        }
        // The collider's size times the zoom gives canvas units, and half of it is taken off the
        // centre: 2 x 3 at zoom 40 is 80 x 120, so a centre of (400, 300) puts the corner at (360,
        // 240).
        Vector2 size = collider->size * camera->zoom;
        tile.update(RectJson(app, {c.x - size.x / 2, c.y - size.y / 2, size.x, size.y}));
        tiles.push_back(tile);
    }
    s["tilesOnScreen"] = tiles;
    return s;
}

}  // namespace

void StateFile::Update() {
    std::string text = Describe(_app).dump(1);
    if (text == _last) return;
    // Stored before the write, so a write that fails is tried again only when the description next
    // changes.
    _last = text;
    // Beside the target, so the rename stays within one folder and replaces the old file in one
    // step.
    std::string temporary = _path + ".tmp";
    bool written = false;
    {
        // The enclosing block closes the stream, and so flushes it, before the rename.
        std::ofstream out(temporary, std::ios::trunc);
        out << text << "\n";
        written = static_cast<bool>(out);
    }
    std::error_code failure;
    if (written) std::filesystem::rename(temporary, _path, failure);
    // Either step can fail. Only the rename fills in `failure`, so a failed write is logged
    // without a reason.
    if ((!written || failure) && !_reportedFailure) {
        _reportedFailure = true;  // once: the next change may well fail the same way
        _app.engine().log().Error("The state file " + _path + " cannot be written" +
                                  (failure ? " (" + failure.message() + ")" : std::string()));
    }
}

}  // namespace mj
