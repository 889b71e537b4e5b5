#pragma once

#include <functional>
#include <vector>

#include "platform/Component.h"
#include "platform/Ui.h"

namespace mj {

class Camera;
class FPSDisplay;
class Game;

// Lays the game screen out for the canvas's shape and size (its unit is a point, see
// CanvasShape.h). The status line is a bar along the top; the overlay's controls go where
// they leave the table the most room: in that bar beside the status (a 16:9 window, as the
// game was designed), in one or two rows along the bottom (a phone held upright), or in
// columns down the right side (4:3, a phone on its side). Every control keeps its size in
// points and 8 points from the next. On an upright screen the table is shown turned a
// quarter, so that the layout's long side lies along the screen's long side. The tiles are
// as large as the room allows (on the 16:9 canvas exactly as designed). Windows over the
// table are laid out by the functions in `onCanvasChange`, called whenever the canvas's size
// changes.
class ScreenArrangement : public ComponentBase<ScreenArrangement> {
  public:
    // The top bar: the status line over the verdict line (with the way out beside it, when
    // the table cannot be cleared); on a narrow screen the status line takes two lines.
    static constexpr float kBarHeight = 80;
    static constexpr float kNarrowBarHeight = 100;
    static constexpr float kNarrowBar = 300;  // bars narrower than this are narrow
    static constexpr float kOfferWidth = 150;
    // An overlay control, and the room between two of them.
    static constexpr float kControlWidth = 58;
    static constexpr float kControlHeight = 56;
    static constexpr float kControlGap = 8;
    // The height the table was designed for: the 720-unit canvas less the top bar.
    static constexpr float kTableHeight = 656;

    // Top: the controls beside the status in the bar along the top; Bottom: in rows along
    // the bottom; Side: in columns down the right, the status along the top; Column: the
    // status and the controls together down the right, the table as high as the screen.
    enum class Bars { Top, Bottom, Side, Column };

    Game* game = nullptr;
    Camera* camera = nullptr;
    FPSDisplay* frameRate = nullptr;
    GameObject* topBar = nullptr;
    GameObject* bottomBar = nullptr;
    Label* status = nullptr;
    Label* verdict = nullptr;
    // The controls beside the verdict line (one shows at a time).
    std::vector<GameObject*> offers;
    // The overlay's controls in the order they are shown, left to right.
    std::vector<GameObject*> controls;
    // Called with the canvas size whenever it changes (and once at the start).
    std::vector<std::function<void(Vector2 canvas)>> onCanvasChange;

    // Puts an overlay control at `index` of the row (clamped to its end).
    void AddControl(GameObject* control, size_t index);
    Bars Where() const { return _bars; }
    // Whether the controls sit in a bar of their own (along the bottom or the side).
    bool Stacked() const { return _bars != Bars::Top; }
    // Whether the table is shown turned a quarter.
    bool Turned() const { return _turned; }
    // The part of the canvas the table is shown in.
    Rect TableArea() const { return _tableArea; }
    float TopBarHeight() const { return _topHeight; }

    void Start() override { Arrange(true); }
    void Update() override { Arrange(false); }
    // Lays everything out again when the canvas or the table changed (or always).
    void Arrange(bool always);

  private:
    // What the tiles of the current table cover at zoom 1, in canvas units from the
    // camera's origin, as the camera shows them now (nothing before the first deal).
    struct Span {
        float left = 0, top = 0, right = 0, bottom = 0;
        bool Empty() const { return right <= left; }
        bool operator==(const Span& o) const {
            return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
        }
    };
    Span TableSpan(bool turned) const;
    // The bars' arrangement and the table's area and zoom for one way of placing the controls.
    struct Plan {
        Bars bars = Bars::Top;
        bool turned = false;
        int lines = 1;    // rows (bottom) or columns (side) of controls
        Vector2 control;  // each control's size
        Rect table;
        float zoom = 0;
    };
    Plan PlanFor(Bars bars, bool turned, Vector2 canvas) const;
    Plan BottomPlan(bool turned, Vector2 canvas, Vector2 control) const;
    Plan Zoomed(Plan plan) const;
    // Whether the plan's tiles are at least as large as a finger can take.
    bool TakesAFinger(const Plan& plan) const;
    // A tile's face at zoom 1 (nothing before the game has its tile template).
    Vector2 FaceSize() const;
    static float ZoomFor(Rect area, const Span& span, bool turned, bool asDesigned);
    void ArrangeBars(const Plan& plan, Vector2 canvas);
    void FrameTable();

    Vector2 _canvas{0, 0};
    size_t _controlCount = 0;
    Span _span, _flat{-1, -1, -1, -1}, _turnedSpan{-1, -1, -1, -1};
    Bars _bars = Bars::Top;
    bool _turned = false;
    Rect _tableArea;
    float _topHeight = kBarHeight;
};

}  // namespace mj
