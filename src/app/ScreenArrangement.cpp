#include "app/ScreenArrangement.h"

#include <algorithm>
#include <cmath>

#include "board/Tile.h"
#include "platform/Engine.h"
#include "platform/Rendering.h"
#include "play/Game.h"
#include "shell/FPSDisplay.h"

namespace mj {

namespace {
// The 16:9 canvas the game was designed on: anything narrower stacks its bars.
constexpr float kWideAspect = 16.0f / 9.0f - 0.001f;
constexpr float kControlWidth = 58;
constexpr float kControlHeight = 56;
constexpr float kControlPitch = 64;  // one control to the next in the top bar
constexpr float kMaxStackedPitch = 72;
constexpr float kTableMargin = 6;  // kept clear on either side of the tiles
// How far a highlight's frame reaches past a face, and a tile's shadow past its edge (more
// for each floor of height).
constexpr float kFrameReach = 5;
constexpr float kShadowReach = 8;
constexpr float kShadowGrowth = 3;

void Place(GameObject* o, Rect r) {
    if (auto* e = o ? o->GetComponent<UiElement>() : nullptr) e->rect = r;
}
}  // namespace

void ScreenArrangement::AddControl(GameObject* control, size_t index) {
    controls.insert(
        controls.begin() + static_cast<std::ptrdiff_t>(std::min(index, controls.size())), control);
}

void ScreenArrangement::Arrange(bool always) {
    Vector2 canvas = engine().CanvasSize();
    Span span = TableSpan();
    if (!always && canvas == _canvas && controls.size() == _controlCount && span == _span) return;
    _canvas = canvas;
    _controlCount = controls.size();
    _span = span;
    _stacked = canvas.x / canvas.y < kWideAspect;
    ArrangeBars(canvas);
    FrameTable();
    if (frameRate) frameRate->topInset = kBarHeight;
}

void ScreenArrangement::ArrangeBars(Vector2 canvas) {
    Place(topBar, {0, 0, canvas.x, kBarHeight});
    if (bottomBar) {
        bottomBar->SetActive(_stacked);
        Place(bottomBar, {0, canvas.y - kBottomBarHeight, canvas.x, kBottomBarHeight});
    }
    auto n = static_cast<float>(controls.size());
    if (_stacked) {
        // Spread evenly along the bottom, centred.
        float pitch =
            std::min(kMaxStackedPitch, (canvas.x - 16 - kControlWidth) / std::max(1.0f, n - 1));
        float row = pitch * (n - 1) + kControlWidth;
        float x = (canvas.x - row) / 2;
        float y = canvas.y - kBottomBarHeight + (kBottomBarHeight - kControlHeight) / 2;
        for (GameObject* c : controls) {
            Place(c, {x, y, kControlWidth, kControlHeight});
            x += pitch;
        }
        _tableArea = {0, kBarHeight, canvas.x, canvas.y - kBarHeight - kBottomBarHeight};
    } else {
        // Right-aligned in the top bar, beside the status line.
        float x = canvas.x - 12 - kControlPitch * n + (kControlPitch - kControlWidth);
        for (GameObject* c : controls) {
            Place(c, {x, 4, kControlWidth, kControlHeight});
            x += kControlPitch;
        }
        _tableArea = {0, kBarHeight, canvas.x, canvas.y - kBarHeight};
    }
}

ScreenArrangement::Span ScreenArrangement::TableSpan() const {
    if (!game || !game->TileTemplate || !camera) return {};
    const GameObject& templ = game->TileTemplate->gameObject();
    Vector3 unit = templ.localScale;
    auto* sprite = templ.GetComponent<SpriteRenderer>();
    float half = (sprite ? sprite->size.x : unit.x) / 2;
    float edge = -camera->heightShift.x * unit.y;
    Span span;
    for (const TablePosition& p : game->Tplist()) {
        // Where the tile's face lies across the table at zoom 1; its edge and its shadow,
        // which grows with the height, reach further to the right.
        float x = p.Position.x * unit.x + p.Position.y * unit.y * camera->heightShift.x;
        float right = x + half + edge + kShadowReach + kShadowGrowth * p.Position.y;
        if (span.left == span.right) {
            span = {x - half - kFrameReach, right};
        } else {
            span.left = std::min(span.left, x - half - kFrameReach);
            span.right = std::max(span.right, right);
        }
    }
    return span;
}

void ScreenArrangement::FrameTable() {
    if (!camera) return;
    Rect area = _tableArea;
    float zoom = area.h / kTableHeight;
    float width = _span.right - _span.left;
    if (width > 0) zoom = std::min(zoom, (area.w - 2 * kTableMargin) / width);
    camera->zoom = zoom;
    // The table's middle a little below the area's: the stacks lean up and to the left. On
    // a wide screen the table stands where it was designed to; on a narrow one its tiles
    // are centred, since every unit of width counts.
    float x = area.x + area.w / 2;
    if (_stacked && width > 0) x -= zoom * (_span.left + _span.right) / 2;
    camera->canvasOrigin = {x, area.y + area.h / 2 + 4 * zoom};
}

}  // namespace mj
