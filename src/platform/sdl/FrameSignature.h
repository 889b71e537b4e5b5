#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Gui.h"
#include "platform/Math.h"

namespace mj {

class AnimationPlayer;
class Component;
class Engine;
class GameObject;
class SpriteRenderer;

// The immediate-mode overlay of one frame, kept so that it can be compared with the last
// frame's and drawn afterwards.
class RecordingGui : public Gui {
  public:
    struct DrawnLabel {
        Rect rect;
        std::string text;
        int fontSize;
        TextAlign align;
        Color color;
    };
    int ScreenWidth() const override { return width; }
    int ScreenHeight() const override { return height; }
    void DrawLabel(Rect rect, const std::string& text, int fontSize, TextAlign align,
                   Color color) override {
        labels.push_back({rect, text, fontSize, align, color});
    }
    void DrawBox(Rect rect, Color color) override { boxes.push_back({rect, color}); }
    struct DrawnBox {
        Rect rect;
        Color color;
    };
    std::vector<DrawnBox> boxes;
    int width = 1280;
    int height = 720;
    std::vector<DrawnLabel> labels;
};

// A fingerprint of everything a frame shows: the table (scene objects with sprites, their
// place, turn, alpha and animation phase, the camera and its blur; a sprite faded out
// wholly shows nothing and does not count) and, separately, the
// screen layer (UI elements, texts, pressed and toggled states, sparks, overlay labels).
// Equal fingerprints mean an equal picture, so a frame whose fingerprint did not change
// is not drawn again.
struct FrameSignature {
    uint64_t world = 0;
    uint64_t screen = 0;
    uint64_t overlay = 0;  // the immediate-mode labels, also part of `screen`
    uint64_t steady = 0;   // the screen layer without the sparks' flight
    bool operator==(const FrameSignature& o) const {
        return world == o.world && screen == o.screen;
    }
    bool operator!=(const FrameSignature& o) const { return !(*this == o); }
};

// Computes fingerprints. It runs every frame, so it tells component kinds apart by their
// exact type, remembered per type after one dynamic_cast, and sorts the shown objects'
// components by kind only when the engine's hierarchy changed: a frame reads the fields
// that decide the picture and nothing else.
class SignatureComputer {
  public:
    // canvasBounds: scene objects drawn wholly outside it (a fallen tile far below) do not
    // count.
    FrameSignature Compute(const Engine& engine, const RecordingGui& gui, Rect canvasBounds);

    // One scene object with a sprite as the last Compute saw it: its own fingerprint and
    // the canvas area its drawing can reach (face, edge, shadow, glow, shake).
    struct WorldItem {
        const GameObject* object;
        uint64_t hash;
        Rect bounds;
        // Drawn as a picture stretched to another size: SDL samples a stretched copy cut by
        // a clip a little differently from a whole one, so a patch must hold all of it.
        bool stretched = false;
        bool operator<(const WorldItem& o) const { return object < o.object; }
    };
    // Sorted by object.
    const std::vector<WorldItem>& WorldItems() const { return _world; }

    // One object of the screen layer as the last Compute saw it: its own fingerprint and
    // the canvas area its drawing can reach (shadows and overflowing text included).
    using ScreenItem = WorldItem;
    // Sorted by object.
    const std::vector<ScreenItem>& ScreenItems() const { return _screen; }

    // A label of the screen layer as the last Compute saw it: the fingerprint of its
    // object without the label's text, and what is needed to work out where the text
    // lies. A frame in which only a text changed (the clock's seconds) then redraws just
    // the part of the text that changed.
    struct LabelItem {
        const GameObject* object;
        uint64_t look;
        std::string text;
        Rect box;             // the element's canvas rectangle
        float pixelsPerUnit;  // the element's scale on the canvas
        float fontSize;
        bool bold;
        TextAlign align;
        bool operator<(const LabelItem& o) const { return object < o.object; }
    };
    // Sorted by object.
    const std::vector<LabelItem>& LabelItems() const { return _labels; }

    // What each spark of the fireworks reaches, in canvas units, where it is drawn now and
    // where it was the frame before: the patches a frame of fireworks has to draw again.
    const std::vector<Rect>& SparkReaches() const { return _sparkReaches; }
    // Each spark's disc where it is now: what the next frame has to wipe of a spark gone.
    const std::vector<Rect>& SparkDiscs() const { return _sparkDiscs; }
    // The size of a spark's disc on the canvas, for a spark of `size`.
    static float SparkDiameter(float size) { return size * 2.2f; }

    enum class Kind : uint8_t {
        Other,
        Element,
        Image,
        Label,
        Button,
        Toggle,
        Fireworks,
        Sprite,
        Animation
    };
    Kind KindOf(const Component& c);

  private:
    void Classify(const Engine& engine);

    std::unordered_map<const std::type_info*, Kind> _kinds;
    // The shown objects and their parts that count, for the engine's hierarchy of
    // `_version`.
    struct Part {
        Kind kind;
        const Component* component;
    };
    struct Shown {
        const GameObject* object;
        const SpriteRenderer* sprite;
        const AnimationPlayer* animation;
        size_t partsBegin, partsEnd;  // in _parts
    };
    const Engine* _engine = nullptr;
    uint64_t _version = 0;
    std::vector<Shown> _shown;
    std::vector<Part> _parts;
    std::vector<WorldItem> _world;
    std::vector<ScreenItem> _screen;
    std::vector<LabelItem> _labels;
    std::vector<Rect> _sparkReaches;
    std::vector<Rect> _sparkDiscs;
};

// The canvas area in which two lists of items (sorted by object) differ: the old and new
// reach of every item that changed, came or went. None when nothing differs.
std::optional<Rect> ChangedItemsArea(const std::vector<SignatureComputer::WorldItem>& before,
                                     const std::vector<SignatureComputer::WorldItem>& now);

}  // namespace mj
