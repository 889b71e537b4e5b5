#pragma once

#include <string>

#include "platform/Engine.h"
#include "platform/Ui.h"

namespace mj {

// Small helpers that put UI objects together in code: a rectangle, a panel, a label, a
// button with a caption or an icon, a toggle.
class UiBuilder {
  public:
    explicit UiBuilder(Engine& engine) : _engine(engine) {}

    static constexpr Color kPanel{0.98f, 0.96f, 0.90f, 1};
    static constexpr Color kDim{0.02f, 0.05f, 0.04f, 0.55f};
    static constexpr Color kAccent{0.16f, 0.47f, 0.36f, 1};
    static constexpr Color kAccentSoft{0.86f, 0.90f, 0.84f, 1};
    static constexpr Color kInk{0.12f, 0.13f, 0.12f, 1};
    static constexpr Color kLight{1, 1, 1, 1};

    GameObject* Element(const std::string& name, GameObject* parent, Rect rect);
    // An element covering the whole of its parent (the whole screen, for a root).
    GameObject* Screen(const std::string& name, GameObject* parent);
    // The dimmed backdrop of a window: the whole screen, taking every touch.
    GameObject* Dim(const std::string& name, GameObject* parent);
    // A panel of the given size centred in its parent, shrunk to fit when it is too large.
    GameObject* CentredPanel(const std::string& name, GameObject* parent, Vector2 size,
                             Color color = kPanel);
    Image* AddImage(GameObject* o, Color color, ImageStyle style, bool blocks = true);
    GameObject* Panel(const std::string& name, GameObject* parent, Rect rect, Color color,
                      ImageStyle style = ImageStyle::Panel);
    Label* Text(const std::string& name, GameObject* parent, Rect rect, const std::string& text,
                float size, Color color = kInk, TextAlign align = TextAlign::Center,
                bool bold = false);
    Button* TextButton(const std::string& name, GameObject* parent, Rect rect,
                       const std::string& caption, Color color = kAccent, Color ink = kLight);
    // A round control with a cross that closes the window it sits in.
    Button* CloseButton(const std::string& name, GameObject* parent, Rect rect);
    Button* IconButton(const std::string& name, GameObject* parent, Rect rect,
                       const std::string& icon, const std::string& caption);
    // Stacks the element's children one under the other (see UiElement::stackChildren), its
    // height following them with `bottom` to spare.
    void Stack(GameObject* o, float bottom);
    // A switch: the caption on the left, an on-off slider on the right.
    Toggle* Switch(const std::string& name, GameObject* parent, Rect rect,
                   const std::string& caption);
    Toggle* TextToggle(const std::string& name, GameObject* parent, Rect rect,
                       const std::string& caption, ToggleGroup* group);
    TexturePtr Texture(const std::string& name);

  private:
    Engine& _engine;
};

}  // namespace mj
