#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Texture.h"

namespace mj {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Vector2 Center() const { return {x + w / 2, y + h / 2}; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

// How an element follows the size of its parent (of the canvas, for a root).
enum class UiFit {
    Fixed,   // where its rectangle says
    Fill,    // the whole of the parent
    Centre,  // centred in the parent, at its own size or smaller when it does not fit
};

// Places a UI object: a rectangle in canvas units (y down), relative to the rectangle of
// the nearest parent that has one. The canvas is as large as the window's shape makes it
// (its shorter side 720 units). Roots are ordered by sortOrder.
class UiElement : public ComponentBase<UiElement> {
  public:
    UiElement() = default;
    explicit UiElement(Rect r) : rect(r) {}
    Rect rect;  // as designed, in the parent's units
    int sortOrder = 0;
    bool clipChildren = false;  // children are drawn only inside this rectangle
    UiFit fit = UiFit::Fixed;
    // The element and everything in it drawn at this size, about its centre.
    float scale = 1;
    float fitMargin = 12;  // Centre: room kept to the parent's edges
    // The children that are shown stand one under the other, each child's rect.y being its
    // gap to the one above (to the top, for the first); hidden ones take no room, so the
    // others close ranks. With fitHeight this element's height follows them, plus
    // stackBottom.
    bool stackChildren = false;
    bool fitHeight = false;
    float stackBottom = 0;
    // In a stack: takes no room when none of its children is shown (a row of controls).
    bool collapseWhenEmpty = false;
    // A stack in columns: a child marked newColumn (when shown) starts the next column,
    // columnWidth to the right of the one before, at the top; the stack is as tall as its
    // tallest column.
    float columnWidth = 0;
    bool newColumn = false;

    // The rectangle in the parent's units after fitting; its scale (with the fit's) below.
    Rect LayoutRect() const;
    float OwnScale() const;
    // Canvas units per unit of this element's own content.
    float CanvasScale() const;
    Rect CanvasRect() const;

  private:
    const UiElement* ParentElement() const;
    Vector2 ParentSize() const;
    // Whether it takes room in its parent's stack.
    bool TakesRoom() const;
    float Height() const;
    // Where a child stands in this element's stack, and how tall the stack is.
    float StackedY(const UiElement* child) const;
    Vector2 StackedAt(const UiElement* child) const;
};

// Switch: an on-off slider at the right end of the rectangle (a toggle's own look).
enum class ImageStyle { Plain, Panel, Rounded, Circle, Switch };

// A coloured rectangle, optionally with a picture; it blocks touches when raycastTarget.
class Image : public ComponentBase<Image> {
  public:
    TexturePtr sprite;
    Color color;
    ImageStyle style = ImageStyle::Plain;
    float fillAmount = 1;  // share of the width shown, for progress bars
    bool raycastTarget = true;
    bool preserveAspect = true;
    // Resizes the element to the sprite's pixel size.
    void SetNativeSize();
};

enum class TextAlign { UpperLeft, Left, Center, Right };

class Label : public ComponentBase<Label> {
  public:
    std::string text;
    float fontSize = 24;
    Color color{0.1f, 0.1f, 0.1f, 1};
    TextAlign align = TextAlign::Center;
    bool bold = false;
};

class Button : public ComponentBase<Button> {
  public:
    bool interactable = true;
    Event<> onClick;
    bool pressed = false;  // held down right now (for drawing)
    bool hovered = false;  // a mouse rests on it (for drawing)

    bool HandlesTouch() const override { return interactable; }
    void OnTouch(const PointerEvent&) override { pressed = true; }
    void OnPointerUp(const PointerEvent&) override;
    void Click() { onClick.Invoke(); }
};

class ToggleGroup;

class Toggle : public ComponentBase<Toggle> {
  public:
    bool interactable = true;
    ToggleGroup* group = nullptr;
    Event<bool> onValueChanged;
    bool hovered = false;  // a mouse rests on it (for drawing)

    bool isOn() const { return _isOn; }
    // Sets the value; listeners hear of it only when it changes.
    void SetIsOn(bool on);
    // What a press does: switch it, within the rules of its group.
    void Click();

    bool HandlesTouch() const override { return interactable; }
    void OnPointerUp(const PointerEvent&) override { Click(); }

  private:
    bool _isOn = false;
};

// Keeps exactly one of its toggles on (unless switching off is allowed).
class ToggleGroup : public ComponentBase<ToggleGroup> {
  public:
    bool allowSwitchOff = false;
    std::vector<Toggle*> toggles;
    void Register(Toggle* t);
    void NotifyOn(Toggle* t);
};

// Marks a window that covers the screen under it while its object is shown: a menu, a
// dialog, an ad. The game asks the engine whether any is up (Engine::ScreenCovered) and
// stops its clock and waits meanwhile. A cover that stands in front of everything (an ad)
// also holds the keys from then until it steps back or goes (see Input), and no other ad
// is shown over it (Engine::CoveredInFront).
class ScreenCover : public ComponentBase<ScreenCover> {
  public:
    void Awake() override;
    void OnDestroy() override;
    void StandInFront();
    // Lets go of the keys at once, before the object is gone at the end of the frame.
    void StepBack();

  private:
    bool _inFront = false;
};

}  // namespace mj
