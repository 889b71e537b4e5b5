/*
 * Turns a request for a named control or a tile into a tap on the screen, and sums up the screen's
 * state in one number. PressControl and TouchTile run the hit test a finger would meet, then queue
 * a pointer down and up at the target's middle; true means the tap was queued, not that it had an
 * effect. ScreenAccessKey hashes the controls, the camera and the game's state, for a caller to
 * compare with the last key.
 */
#include "app/ScreenActions.h"

#include <functional>

#include "app/GamePhase.h"
#include "board/Tile.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "play/Game.h"
#include "play/TableSolver.h"

namespace mj {

namespace {

bool IsControl(const GameObject& o) {
    return o.GetComponent<Button>() || o.GetComponent<Toggle>();
}

bool OnCanvas(const Engine& engine, Vector2 p) {
    Vector2 size = engine.CanvasSize();
    // The right and bottom edges are outside: on a canvas 800 wide, x = 799.5 counts and x = 800
    // does not.
    return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y;
}

Vector2 Middle(Rect r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

void Tap(Engine& engine, Vector2 p) {
    engine.input().PushPointer(PointerPhase::Down, p);
    engine.input().PushPointer(PointerPhase::Up, p);
}

// Where the tile of that id lies on the canvas, when it is on the table and shown.
bool TileMiddle(const Engine& engine, int32_t tileId, Tile*& tile, Vector2& middle) {
    Game* game = Game::Instance;
    Camera* camera = engine.MainCamera();
    if (!game || !camera) return false;
    for (Tile* t : game->TilesOnTable()) {
        if (t->Id != tileId || !t->gameObject().ActiveInHierarchy()) continue;
        tile = t;
        middle = camera->WorldToCanvas(t->gameObject().Position());
        return true;
    }
    return false;
}

// A small running hash (FNV-1a over the bytes of each value).
struct KeyHash {
    uint64_t value = 1469598103934665603ull;
    template <class T>
    void Add(const T& v) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&v);
        // Hashes the raw bytes of the value, so T must be a plain type that holds its content
        // itself; strings take the overload below.
        for (size_t i = 0; i < sizeof(T); ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    }
    void Add(const std::string& s) {
        for (unsigned char c : s) value = (value ^ c) * 1099511628211ull;
        // The length closes each string, so "ab" then "c" does not feed the same bytes as "a" then
        // "bc".
        Add(s.size());
    }
};

}  // namespace

bool ControlReachable(const Engine& engine, const GameObject& control) {
    auto* element = control.GetComponent<UiElement>();
    if (!element || !control.ActiveInHierarchy()) return false;
    Vector2 p = Middle(element->CanvasRect());
    if (!OnCanvas(engine, p)) return false;
    Engine::Hit hit = engine.HitTest(p);
    // The hit may be a part inside the control, such as its caption, so the search climbs through
    // the parents.
    for (const GameObject* o = hit.object; o; o = o->parent())
        if (o == &control) return true;
    return false;
}

bool PressControl(Engine& engine, const std::string& name) {
    for (GameObject* o : engine.UiDrawOrder()) {
        // A hidden or covered control does not end the search, so the first reachable one of that
        // name is pressed. The check also makes sure of the UiElement used next.
        if (o->name != name || !IsControl(*o) || !ControlReachable(engine, *o)) continue;
        Tap(engine, Middle(o->GetComponent<UiElement>()->CanvasRect()));
        return true;
    }
    return false;
}

bool TileReachable(const Engine& engine, int32_t tileId) {
    Tile* tile = nullptr;
    Vector2 middle;
    if (!TileMiddle(engine, tileId, tile, middle) || !OnCanvas(engine, middle)) return false;
    Engine::Hit hit = engine.HitTest(middle);
    // Unlike a control, a tile must be hit itself; a hit on one of its children does not count.
    return !hit.ui && hit.object == &tile->gameObject();
}

bool TouchTile(Engine& engine, int32_t tileId) {
    Tile* tile = nullptr;
    Vector2 middle;
    if (!TileReachable(engine, tileId) || !TileMiddle(engine, tileId, tile, middle)) return false;
    Tap(engine, middle);
    return true;
}

uint64_t ScreenAccessKey(Engine& engine) {
    KeyHash key;
    key.Add(engine.HierarchyVersion());
    key.Add(engine.CanvasSize());
    key.Add(std::string(GamePhase(engine)));
    for (GameObject* o : engine.UiDrawOrder()) {
        if (!IsControl(*o)) continue;
        key.Add(o->GetComponent<UiElement>()->CanvasRect());
        if (auto* toggle = o->GetComponent<Toggle>()) key.Add(toggle->isOn());
    }
    if (Camera* camera = engine.MainCamera()) {
        key.Add(camera->canvasOrigin);
        key.Add(camera->zoom);
        key.Add(camera->quarterTurn);
    }
    Game* game = Game::Instance;
    if (!game) return key.value;
    key.Add(game->RemovedStack().size());
    key.Add(game->RedoStack().size());
    // Ids start at 0, so -1 can stand for no selection.
    key.Add(game->SelectedTile() ? game->SelectedTile()->Id : -1);
    key.Add(game->CurrentDeal() ? game->CurrentDeal()->Text() : std::string());
    if (game->Clearability && game->Clearability->StatusLabel)
        key.Add(game->Clearability->StatusLabel->text);
    return key.value;
}

}  // namespace mj
