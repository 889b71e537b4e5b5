#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Ui.h"

namespace mj {

class Camera;
class FPSDisplay;
class Game;

// Lays the game screen out for the canvas's shape. On a canvas at least as wide as 16:9
// (the shape the game was designed for) the overlay is one bar along the top: the status
// line on the left, the controls on the right. On a narrower or upright canvas (a phone
// held upright, a browser window) the status stays at the top and the controls move to a
// bar along the bottom. In both, the table fills what is left between the bars, its tiles
// as large as the room allows (on the 16:9 canvas exactly as designed). Windows over the
// table centre themselves (UiFit::Centre); this lays out only what depends on the shape.
class ScreenArrangement : public ComponentBase<ScreenArrangement> {
  public:
    static constexpr float kBarHeight = 64;
    static constexpr float kBottomBarHeight = 76;
    // The height the table was designed for: the 720-unit canvas less the top bar.
    static constexpr float kTableHeight = 720 - kBarHeight;

    Game* game = nullptr;
    Camera* camera = nullptr;
    FPSDisplay* frameRate = nullptr;
    GameObject* topBar = nullptr;
    GameObject* bottomBar = nullptr;
    // The overlay's controls in the order they are shown, left to right.
    std::vector<GameObject*> controls;

    // Puts an overlay control at `index` of the row (clamped to its end).
    void AddControl(GameObject* control, size_t index);
    // Whether the controls sit in a bar of their own along the bottom.
    bool Stacked() const { return _stacked; }
    // The part of the canvas the table is shown in.
    Rect TableArea() const { return _tableArea; }

    void Start() override { Arrange(true); }
    void Update() override { Arrange(false); }
    // Lays everything out again when the canvas or the table changed (or always).
    void Arrange(bool always);

  private:
    void ArrangeBars(Vector2 canvas);
    void FrameTable();
    // What the tiles of the current table cover across the canvas at zoom 1, in canvas
    // units from the camera's origin (nothing before the first deal).
    struct Span {
        float left = 0, right = 0;
        bool operator==(const Span& o) const { return left == o.left && right == o.right; }
    };
    Span TableSpan() const;

    Vector2 _canvas{0, 0};
    size_t _controlCount = 0;
    Span _span{-1, -1};
    bool _stacked = false;
    Rect _tableArea;
};

}  // namespace mj
