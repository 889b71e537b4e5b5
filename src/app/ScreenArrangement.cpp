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
constexpr float kGap = ScreenArrangement::kControlGap;
// The controls' size in each bar: as designed beside the status line; a little smaller (but
// still more than a finger's 44 points) where they are many to a row or column.
constexpr Vector2 kTopControl{ScreenArrangement::kControlWidth, ScreenArrangement::kControlHeight};
constexpr Vector2 kBottomControl{46, 48};
// Rows along the bottom at a finger's least height, where the taller ones would leave the
// tiles smaller than a finger can take.
constexpr Vector2 kLowBottomControl{46, 44};
constexpr float kLeastTileSide = 34;
constexpr float kLeastTileLength = 44;
constexpr Vector2 kSideControl{58, 48};
constexpr float kBarPadding = 8;  // around the controls in a bar of their own
constexpr float kEdge = 12;       // from the controls to the canvas's edge
constexpr float kStatusWidth = 520;
// The status in a bar down the side: the status line (in two lines), the verdict line and
// the way out under it, over the controls.
constexpr float kColumnStatusHeight = 142;
constexpr float kColumnStatusWidth = 256;

float ColumnWidth(int columns) {
    return std::max(kColumnStatusWidth,
                    static_cast<float>(columns) * (kSideControl.x + kGap) - kGap);
}
constexpr float kTableMargin = 6;  // kept clear on either side of the tiles
constexpr float kTurnedMargin = 1;
// Each unit of height shifts a thing this far on the canvas (in scene units). Turned, the
// floors lean less to the side: across an upright screen every unit of width counts.
constexpr Vector2 kHeightShift{-0.55f, -0.65f};
constexpr Vector2 kTurnedHeightShift{-0.08f, -0.7f};
// How far a highlight's frame reaches past a face, and a tile's shadow past its edge (more
// for each floor of height).
constexpr float kFrameReach = 5;
constexpr float kShadowReach = 8;
constexpr float kShadowGrowth = 3;
// Another way of placing the controls must give the table this much more room to be taken.
constexpr float kBetterBy = 1.01f;

void Place(GameObject* o, Rect r) {
    if (auto* e = o ? o->GetComponent<UiElement>() : nullptr) e->rect = r;
}

Vector2 ControlSize(ScreenArrangement::Bars bars) {
    switch (bars) {
        case ScreenArrangement::Bars::Bottom:
            return kBottomControl;
        case ScreenArrangement::Bars::Side:
        case ScreenArrangement::Bars::Column:
            return kSideControl;
        default:
            return kTopControl;
    }
}

// An overlay control at a new size: its picture above its caption.
void PlaceControl(GameObject* c, Rect r) {
    Place(c, r);
    for (GameObject* part : c->children()) {
        if (part->GetComponent<Label>())
            Place(part, {0, r.h - 17, r.w, 15});
        else if (part->GetComponent<Image>()) {
            float icon = r.h - 18;
            Place(part, {(r.w - icon) / 2, 2, icon, icon});
        }
    }
}

float TopHeightFor(float barWidth) {
    return barWidth < ScreenArrangement::kNarrowBar ? ScreenArrangement::kNarrowBarHeight
                                                    : ScreenArrangement::kBarHeight;
}

// How many controls a line of that length holds.
int PerLine(float length, float pitch) {
    return std::max(1, static_cast<int>(std::floor((length + kGap) / pitch)));
}
}  // namespace

void ScreenArrangement::AddControl(GameObject* control, size_t index) {
    controls.insert(
        controls.begin() + static_cast<std::ptrdiff_t>(std::min(index, controls.size())), control);
}

void ScreenArrangement::Arrange(bool always) {
    Vector2 canvas = engine().CanvasSize();
    Span flat = TableSpan(false), turned = TableSpan(true);
    bool canvasChanged = canvas != _canvas;
    if (!always && !canvasChanged && controls.size() == _controlCount && flat == _flat &&
        turned == _turnedSpan)
        return;
    _canvas = canvas;
    _controlCount = controls.size();
    _flat = flat;
    _turnedSpan = turned;
    // The controls beside the status in the top bar wherever they fit (the look the game
    // was designed with); else where the table comes out largest. An upright screen shows
    // the table turned, unless the table is one that shows larger as it lies.
    Plan best = PlanFor(Bars::Top, false, canvas);
    const bool designed = best.zoom > 0;
    for (bool turn : {false, true}) {
        if (designed || (turn && canvas.x >= canvas.y)) continue;
        for (Bars bars : {Bars::Bottom, Bars::Side, Bars::Column}) {
            Plan plan = PlanFor(bars, turn, canvas);
            if (plan.zoom > best.zoom * kBetterBy) best = plan;
        }
    }
    _turned = best.turned;
    _span = _turned ? turned : flat;
    if (camera) {
        camera->quarterTurn = _turned;
        camera->heightShift = _turned ? kTurnedHeightShift : kHeightShift;
    }
    ArrangeBars(best, canvas);
    FrameTable();
    if (frameRate) frameRate->topInset = _topHeight;
    if (always || canvasChanged)
        for (auto& f : onCanvasChange) f(canvas);
}

ScreenArrangement::Plan ScreenArrangement::PlanFor(Bars bars, bool turned, Vector2 canvas) const {
    auto n = static_cast<int>(controls.size());
    Vector2 size = ControlSize(bars);
    Plan plan;
    plan.bars = bars;
    plan.turned = turned;
    plan.control = size;
    switch (bars) {
        case Bars::Top: {
            // Beside the status line, if both fit in one bar.
            float row = static_cast<float>(n) * (size.x + kGap) - kGap;
            if (20 + kStatusWidth + row + kEdge > canvas.x) return plan;
            plan.table = {0, kBarHeight, canvas.x, canvas.y - kBarHeight};
            break;
        }
        case Bars::Bottom: {
            Plan tall = BottomPlan(turned, canvas, kBottomControl);
            if (TakesAFinger(tall)) return tall;
            Plan low = BottomPlan(turned, canvas, kLowBottomControl);
            return low.zoom > tall.zoom ? low : tall;
        }
        case Bars::Side: {
            int per = PerLine(canvas.y - 2 * kBarPadding, size.y + kGap);
            plan.lines = (n + per - 1) / per;
            float bar = static_cast<float>(plan.lines) * (size.x + kGap) - kGap + 2 * kBarPadding;
            float top = TopHeightFor(canvas.x - bar);
            plan.table = {0, top, canvas.x - bar, canvas.y - top};
            break;
        }
        case Bars::Column: {
            // Under the status, in as many columns as the height leaves room for.
            int per = PerLine(canvas.y - kColumnStatusHeight - kBarPadding, size.y + kGap);
            plan.lines = (n + per - 1) / per;
            float bar = ColumnWidth(plan.lines) + 2 * kBarPadding;
            plan.table = {0, 0, canvas.x - bar, canvas.y};
            break;
        }
    }
    return Zoomed(plan);
}

ScreenArrangement::Plan ScreenArrangement::BottomPlan(bool turned, Vector2 canvas,
                                                      Vector2 control) const {
    Plan plan;
    plan.bars = Bars::Bottom;
    plan.turned = turned;
    plan.control = control;
    auto n = static_cast<int>(controls.size());
    int per = PerLine(canvas.x - 2 * kBarPadding, control.x + kGap);
    plan.lines = (n + per - 1) / per;
    float top = TopHeightFor(canvas.x);
    float bar = static_cast<float>(plan.lines) * (control.y + kGap) - kGap + 2 * kBarPadding;
    plan.table = {0, top, canvas.x, canvas.y - top - bar};
    return Zoomed(plan);
}

ScreenArrangement::Plan ScreenArrangement::Zoomed(Plan plan) const {
    if (plan.table.w <= 0 || plan.table.h <= 0) return plan;
    plan.zoom = ZoomFor(plan.table, plan.turned ? _turnedSpan : _flat, plan.turned, false);
    return plan;
}

bool ScreenArrangement::TakesAFinger(const Plan& plan) const {
    Vector2 face = FaceSize() * plan.zoom;
    return std::min(face.x, face.y) >= kLeastTileSide &&
           std::max(face.x, face.y) >= kLeastTileLength;
}

Vector2 ScreenArrangement::FaceSize() const {
    if (!game || !game->TileTemplate) return {};
    const GameObject& templ = game->TileTemplate->gameObject();
    auto* sprite = templ.GetComponent<SpriteRenderer>();
    return sprite ? sprite->size : Vector2{templ.localScale.x, templ.localScale.z};
}

void ScreenArrangement::ArrangeBars(const Plan& plan, Vector2 canvas) {
    _bars = plan.bars;
    _tableArea = plan.table;
    auto n = static_cast<int>(controls.size());
    Vector2 size = plan.control;
    float barWidth = canvas.x;
    if (bottomBar) bottomBar->SetActive(_bars != Bars::Top);
    if (_bars == Bars::Top) {
        // Right-aligned in the top bar, beside the status line.
        _topHeight = kBarHeight;
        float x = canvas.x - kEdge - (static_cast<float>(n) * (size.x + kGap) - kGap);
        float y = (kBarHeight - size.y) / 2;
        for (GameObject* c : controls) {
            PlaceControl(c, {x, y, size.x, size.y});
            x += size.x + kGap;
        }
    } else if (_bars == Bars::Bottom) {
        // Rows along the bottom, each centred; the last may hold fewer.
        _topHeight = TopHeightFor(canvas.x);
        float bar = canvas.y - plan.table.y - plan.table.h;
        Place(bottomBar, {0, canvas.y - bar, canvas.x, bar});
        int per = (n + plan.lines - 1) / std::max(1, plan.lines);
        for (int i = 0; i < n; ++i) {
            int line = i / per, inLine = std::min(per, n - line * per);
            float rowWidth = static_cast<float>(inLine) * (size.x + kGap) - kGap;
            float x = (canvas.x - rowWidth) / 2 + static_cast<float>(i % per) * (size.x + kGap);
            float y = canvas.y - bar + kBarPadding + static_cast<float>(line) * (size.y + kGap);
            PlaceControl(controls[static_cast<size_t>(i)], {x, y, size.x, size.y});
        }
    } else {
        // Columns down the right side, from the top.
        float bar = canvas.x - plan.table.w;
        barWidth = plan.table.w;
        _topHeight = TopHeightFor(barWidth);
        Place(bottomBar, {canvas.x - bar, 0, bar, canvas.y});
        int per = (n + plan.lines - 1) / std::max(1, plan.lines);
        for (int i = 0; i < n; ++i) {
            float x = canvas.x - bar + kBarPadding + static_cast<float>(i / per) * (size.x + kGap);
            float y = kBarPadding + static_cast<float>(i % per) * (size.y + kGap);
            PlaceControl(controls[static_cast<size_t>(i)], {x, y, size.x, size.y});
        }
    }
    if (_bars == Bars::Column) {
        // The status over the controls, in one bar down the right side.
        float bar = canvas.x - plan.table.w;
        float inner = bar - 2 * kBarPadding;
        _topHeight = 0;
        Place(topBar, {canvas.x - bar, 0, bar, kColumnStatusHeight});
        Place(bottomBar,
              {canvas.x - bar, kColumnStatusHeight, bar, canvas.y - kColumnStatusHeight});
        if (status) Place(&status->gameObject(), {kBarPadding, 6, inner, 50});
        if (verdict) Place(&verdict->gameObject(), {kBarPadding, 58, inner, 28});
        for (GameObject* offer : offers) Place(offer, {kBarPadding, 90, kOfferWidth, 44});
        int columns = std::max(1, plan.lines);
        float used = static_cast<float>(columns) * (size.x + kGap) - kGap;
        float left = canvas.x - bar + kBarPadding + (inner - used) / 2;
        for (int i = 0; i < n; ++i) {
            float x = left + static_cast<float>(i % columns) * (size.x + kGap);
            float y = kColumnStatusHeight + static_cast<float>(i / columns) * (size.y + kGap);
            PlaceControl(controls[static_cast<size_t>(i)], {x, y, size.x, size.y});
        }
        return;
    }
    Place(topBar, {0, 0, barWidth, _topHeight});
    // The status line over the verdict line; the way out, when there is one, beside the
    // verdict.
    float textWidth = _bars == Bars::Top ? kStatusWidth : barWidth - 40;
    bool narrow = _topHeight > kBarHeight;
    float statusHeight = narrow ? 50 : 30;
    if (status) Place(&status->gameObject(), {20, 2, textWidth, statusHeight});
    float lineY = statusHeight + 2;
    float verdictWidth = std::min(textWidth - kOfferWidth, 280.0f);
    if (verdict) Place(&verdict->gameObject(), {20, lineY, verdictWidth - 12, 44});
    for (GameObject* offer : offers) Place(offer, {20 + verdictWidth, lineY, kOfferWidth, 44});
}

ScreenArrangement::Span ScreenArrangement::TableSpan(bool turned) const {
    if (!game || !game->TileTemplate || !camera) return {};
    const GameObject& templ = game->TileTemplate->gameObject();
    Vector3 unit = templ.localScale;
    Vector2 shift = turned ? kTurnedHeightShift : kHeightShift;
    Vector2 face = FaceSize();
    Vector2 half = (turned ? Vector2{face.y, face.x} : face) * 0.5f;
    Vector2 edge = shift * -unit.y;
    Span span;
    bool first = true;
    for (const TablePosition& p : game->Tplist()) {
        Vector2 c = Camera::PlaneOffset(
            {p.Position.x * unit.x, p.Position.y * unit.y, p.Position.z * unit.z}, turned, shift);
        // The face with the frame a highlight puts around it; the block's edge and its
        // shadow, which grows with the height, reach further to the right and down.
        // Turned, a shadow may fall past the screen's long edge.
        float shadow = kShadowReach + kShadowGrowth * p.Position.y;
        Span tile{c.x - half.x - kFrameReach, c.y - half.y - kFrameReach,
                  c.x + half.x + edge.x + (turned ? 0 : shadow), c.y + half.y + edge.y + shadow};
        if (first) {
            span = tile;
            first = false;
            continue;
        }
        span.left = std::min(span.left, tile.left);
        span.top = std::min(span.top, tile.top);
        span.right = std::max(span.right, tile.right);
        span.bottom = std::max(span.bottom, tile.bottom);
    }
    return span;
}

float ScreenArrangement::ZoomFor(Rect area, const Span& span, bool turned, bool asDesigned) {
    if (span.Empty()) return std::min(area.w, area.h) / kTableHeight;
    // Turned, the table may come closer to the screen's long edges: every unit counts.
    float margin = turned ? kTurnedMargin : kTableMargin;
    float across = (area.w - 2 * margin) / (span.right - span.left);
    // In the bar along the top of a wide screen the table is as high as it was designed
    // (so a 16:9 screen shows it as designed); elsewhere as high as its tiles reach.
    float down =
        asDesigned ? area.h / kTableHeight : (area.h - 2 * margin) / (span.bottom - span.top);
    return std::max(0.01f, std::min(across, down));
}

void ScreenArrangement::FrameTable() {
    if (!camera) return;
    Rect area = _tableArea;
    float zoom = ZoomFor(area, _span, _turned, !_turned && _bars == Bars::Top);
    camera->zoom = zoom;
    Vector2 middle = area.Center();
    if (_span.Empty() || (!camera->quarterTurn && _bars == Bars::Top)) {
        // The table's middle a little below the area's: the stacks lean up and to the left.
        // On a wide screen the table stands where it was designed to.
        camera->canvasOrigin = {middle.x, middle.y + 4 * zoom};
        return;
    }
    // Elsewhere its tiles are centred, since every unit counts.
    float x = middle.x - zoom * (_span.left + _span.right) / 2;
    float y = camera->quarterTurn ? middle.y - zoom * (_span.top + _span.bottom) / 2
                                  : middle.y + 4 * zoom;
    camera->canvasOrigin = {x, y};
}

}  // namespace mj
