/*
 * Makes UI objects from a few building blocks: each starts in Element, which creates the object
 * under its parent with a UiElement, and may then gain an image, a label or a control component.
 * Buttons and toggles keep background and control on one object and put the caption, and an icon
 * where there is one, in child objects placed relative to it. Callers use the returned pointers to
 * set what the arguments leave out, such as a sprite or a listener.
 */
#include "app/UiBuilder.h"

namespace mj {

GameObject* UiBuilder::Element(const std::string& name, GameObject* parent, Rect rect) {
    GameObject* o = _engine.CreateObject(name, parent);
    o->AddComponent<UiElement>(rect);
    return o;
}

GameObject* UiBuilder::Screen(const std::string& name, GameObject* parent) {
    GameObject* o = Element(name, parent, {0, 0, 1280, 720});
    o->GetComponent<UiElement>()->fit = UiFit::Fill;
    return o;
}

GameObject* UiBuilder::Dim(const std::string& name, GameObject* parent) {
    GameObject* o = Screen(name, parent);
    AddImage(o, kDim, ImageStyle::Plain);
    return o;
}

GameObject* UiBuilder::CentredPanel(const std::string& name, GameObject* parent, Vector2 size,
                                    Color color) {
    // The position is 0, 0 because the Centre fit places the panel; only its size comes from the
    // caller.
    GameObject* o = Panel(name, parent, {0, 0, size.x, size.y}, color);
    o->GetComponent<UiElement>()->fit = UiFit::Centre;
    return o;
}

Image* UiBuilder::AddImage(GameObject* o, Color color, ImageStyle style, bool blocks) {
    auto* image = o->AddComponent<Image>();
    image->color = color;
    image->style = style;
    // Turned off for pictures laid over a control, so that they do not take the pointer from it.
    image->raycastTarget = blocks;
    return image;
}

GameObject* UiBuilder::Panel(const std::string& name, GameObject* parent, Rect rect, Color color,
                             ImageStyle style) {
    GameObject* o = Element(name, parent, rect);
    AddImage(o, color, style);
    return o;
}

Label* UiBuilder::Text(const std::string& name, GameObject* parent, Rect rect,
                       const std::string& text, float size, Color color, TextAlign align,
                       bool bold) {
    GameObject* o = Element(name, parent, rect);
    auto* label = o->AddComponent<Label>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    label->align = align;
    label->bold = bold;
    return label;
}

Button* UiBuilder::TextButton(const std::string& name, GameObject* parent, Rect rect,
                              const std::string& caption, Color color, Color ink) {
    GameObject* o = Element(name, parent, rect);
    AddImage(o, color, ImageStyle::Rounded);
    auto* button = o->AddComponent<Button>();
    Text(name + "Caption", o, {0, 0, rect.w, rect.h}, caption, rect.h * 0.42f, ink,
         TextAlign::Center, true);
    return button;
}

Button* UiBuilder::CloseButton(const std::string& name, GameObject* parent, Rect rect) {
    GameObject* o = Element(name, parent, rect);
    AddImage(o, kAccentSoft, ImageStyle::Circle);
    auto* button = o->AddComponent<Button>();
    // Taken from the width for both axes, so a square button keeps a square icon: 44 x 44 gives an
    // inset of 7.92 and an icon of 28.16.
    float inset = rect.w * 0.18f;
    GameObject* icon =
        Element(name + "Icon", o, {inset, inset, rect.w - 2 * inset, rect.h - 2 * inset});
    // The white glyph drawn in ink.
    AddImage(icon, kInk, ImageStyle::Plain, false)->sprite = Texture("icons/close");
    return button;
}

Button* UiBuilder::IconButton(const std::string& name, GameObject* parent, Rect rect,
                              const std::string& icon, const std::string& caption) {
    GameObject* o = Element(name, parent, rect);
    AddImage(o, {1, 1, 1, 0.14f}, ImageStyle::Rounded);
    auto* button = o->AddComponent<Button>();
    // Leaves 18 units for the caption: at a height of 56 the icon is 38 high, from y 2 to 40, and
    // the caption's box starts at 39.
    float iconSize = rect.h - 18;
    GameObject* iconObject =
        Element(name + "Icon", o, {(rect.w - iconSize) / 2, 2, iconSize, iconSize});
    Image* image = AddImage(iconObject, kLight, ImageStyle::Plain, false);
    image->sprite = Texture(icon);
    Text(name + "Caption", o, {0, rect.h - 17, rect.w, 15}, caption, 12, {1, 1, 1, 0.9f});
    return button;
}

void UiBuilder::Stack(GameObject* o, float bottom) {
    auto* e = o->GetComponent<UiElement>();
    e->stackChildren = true;
    e->fitHeight = true;
    e->stackBottom = bottom;
}

Toggle* UiBuilder::Switch(const std::string& name, GameObject* parent, Rect rect,
                          const std::string& caption) {
    GameObject* o = Element(name, parent, rect);
    AddImage(o, kAccent, ImageStyle::Switch);
    auto* toggle = o->AddComponent<Toggle>();
    // Width kept free for the slider at the right end. A height of 40 reserves 72, and 12 more as
    // a gap, so the right-aligned caption stops 84 short of the edge.
    float slider = rect.h * 1.8f;
    Text(name + "Caption", o, {0, 0, rect.w - slider - 12, rect.h}, caption, rect.h * 0.48f, kInk,
         TextAlign::Right, true);
    return toggle;
}

Toggle* UiBuilder::TextToggle(const std::string& name, GameObject* parent, Rect rect,
                              const std::string& caption, ToggleGroup* group) {
    GameObject* o = Element(name, parent, rect);
    AddImage(o, kAccentSoft, ImageStyle::Rounded);
    auto* toggle = o->AddComponent<Toggle>();
    // The group may be null, which leaves the toggle on its own.
    if (group) group->Register(toggle);
    Text(name + "Caption", o, {0, 0, rect.w, rect.h}, caption, rect.h * 0.42f, kInk,
         TextAlign::Center, true);
    return toggle;
}

TexturePtr UiBuilder::Texture(const std::string& name) {
    auto* resources = _engine.services().resources;
    // CloseButton and IconButton pass a null result on as the sprite, so without a resource loader
    // the controls are still built, with no picture set.
    return resources ? resources->LoadTexture(name) : nullptr;
}

}  // namespace mj
