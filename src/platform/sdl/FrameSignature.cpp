/*
 * Turns what a frame shows into hashes that can be compared with those of another frame, and finds
 * the canvas area in which two frames' items differ. Compute first has Classify rebuild the flat
 * lists of shown objects and their parts if the engine or its hierarchy version changed, then
 * walks those lists and reads the current field values. Each object gets a hash of its own, which
 * is folded into the totals and stored with the area it can reach. Classify sorts by object
 * address, so the item lists come out in the order ChangedItemsArea needs for its merge. The item
 * lists are members that the next Compute overwrites, so a caller comparing two frames must keep
 * the earlier ones itself.
 */
#include "platform/sdl/FrameSignature.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Particles.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "platform/sdl/TilePainter.h"

namespace mj {

namespace {
// Folds the values fed in, a machine word at a time: each step (xor, then a multiply by an
// odd number) is one-to-one, so two inputs that differ in one value always end apart.
class Hasher {
  public:
    // Copies with memcpy because the data need not be aligned for a 64-bit read. A tail of 1 to 7
    // bytes is padded with zeros and marked with its length in the top byte, so a 3-byte tail and
    // the same bytes followed by a zero byte give different words.
    void Bytes(const void* data, size_t size) {
        auto* p = static_cast<const unsigned char*>(data);
        for (; size >= 8; p += 8, size -= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            Step(w);
        }
        if (size > 0) {
            uint64_t w = 0;
            std::memcpy(&w, p, size);
            Step(w ^ (uint64_t{size} << 56));
        }
    }
    template <class T>
    void Value(const T& v) {
        // At most 8 bytes fit the one word fed in, and the word starts at zero so that the bytes a
        // smaller type leaves unused are the same each time. Values count by their bits: 0.0f and
        // -0.0f differ, which can cost a redraw but hides no change.
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 8);
        uint64_t w = 0;
        std::memcpy(&w, &v, sizeof v);
        Step(w);
    }
    void Float(float f) { Value(f); }
    void Text(const std::string& s) {
        // The length goes in first to mark where one text ends: without it, "12345678" followed by
        // "x" would feed the same words as "12345678x". An empty text still adds its length.
        Value(s.size());
        Bytes(s.data(), s.size());
    }
    void Colour(const Color& c) { Float(c.r), Float(c.g), Float(c.b), Float(c.a); }
    void Box(const Rect& r) { Float(r.x), Float(r.y), Float(r.w), Float(r.h); }
    uint64_t Result() const { return _h; }

  private:
    // Unsigned arithmetic wraps, so overflow is well defined here. The result depends on the order
    // of the steps, so fields must be fed in the same order each frame or an unchanged picture
    // would look changed.
    void Step(uint64_t w) { _h = (_h ^ w) * 0x9E3779B97F4A7C15ull; }
    uint64_t _h = 1469598103934665603ull;
};

// A panel's soft shadow reaches this far (canvas units) past its rectangle.
constexpr float kShadowReach = 34;
// Runs from -100000 to 100000 both ways and stands for "may draw anywhere", used for sparks and
// for screen parts without a UiElement to bound them.
constexpr Rect kWholeCanvas{-1e5f, -1e5f, 2e5f, 2e5f};

// A spark's disc where it is and at `from`.
Rect SparkReach(const Fireworks::Spark& spark, Vector2 from) {
    // The box covers both discs and the way between them. For size 10 the disc is 22 wide, so a
    // spark that went from x 100 to 130 gives 89 to 141, a width of 52. With `from` equal to the
    // position it is just the disc.
    const float d = SignatureComputer::SparkDiameter(spark.size);
    const float x0 = std::min(spark.position.x, from.x) - d / 2;
    const float y0 = std::min(spark.position.y, from.y) - d / 2;
    const float x1 = std::max(spark.position.x, from.x) + d / 2;
    const float y1 = std::max(spark.position.y, from.y) + d / 2;
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Grow(const Rect& r, float dx, float dy) {
    return {r.x - dx, r.y - dy, r.w + 2 * dx, r.h + 2 * dy};
}

// The comparisons are strict, so boxes that merely touch do not overlap: 0 to 10 and 10 to 20
// share no area.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Hashes what decides how a sprite object looks; false when it is drawn wholly outside
// the bounds and so does not count.
bool HashWorldObject(Hasher& h, const GameObject& o, const SpriteRenderer& sprite,
                     const AnimationPlayer* animation, const Camera& camera, Rect bounds,
                     Rect& reach) {
    // Every part of a sprite (shadow, block, highlight) is drawn with its alpha: faded out,
    // it shows nothing however it still moves (a taken tile rises on for a while).
    if (!(sprite.alpha > 0)) return false;
    Vector3 p = o.Position();
    Vector2 c = camera.WorldToCanvas(p);
    float zoom = camera.zoom;
    Vector2 edge = camera.heightShift * (-o.localScale.y * zoom);
    Vector2 size = sprite.block ? camera.FootprintOnCanvas(sprite.size) : sprite.size * zoom;
    // Shadow, glow and shake.
    float height = o.localScale.y != 0 ? p.y / o.localScale.y : 0;
    // Reach takes the height as a multiple of the object's own vertical scale: y 3 at scale 1.5 is
    // 2. A scale of zero counts as height 0 instead of dividing by zero.
    float pad = TilePainter::Reach(height) * zoom;
    if (std::fabs(o.localEulerAngles.z) > 0.01f) {
        // A turned sprite gets a square around its centre that holds it at any angle, from half
        // its diagonal: a size of 60 by 80 gives 50, before edge and padding are added.
        float r = 0.5f * std::sqrt(size.x * size.x + size.y * size.y) + std::fabs(edge.x) +
                  std::fabs(edge.y) + pad;
        reach = {c.x - r, c.y - r, 2 * r, 2 * r};
    } else if (sprite.block) {
        TilePainter::Margins m = TilePainter::ReachAround(
            height, sprite.selected || (animation && animation->IsPlaying()));
        reach = {c.x - size.x / 2 - m.left * zoom, c.y - size.y / 2 - m.top * zoom,
                 size.x + std::fabs(edge.x) + (m.left + m.right) * zoom,
                 size.y + std::fabs(edge.y) + (m.top + m.bottom) * zoom};
    } else {
        reach = {c.x - size.x / 2 - pad, c.y - size.y / 2 - pad,
                 size.x + std::fabs(edge.x) + 2 * pad, size.y + std::fabs(edge.y) + 2 * pad};
    }
    // Nothing has been hashed yet at this point. An object leaving the bounds drops out of the
    // world list, which changes the fingerprint once; its further movement outside then changes
    // nothing.
    if (!Overlaps(reach, bounds)) return false;
    h.Value(&o);
    // Compute hashes the camera for the whole table as well, but it has to be in each object's
    // hash too: otherwise a camera move would leave the items equal and ChangedItemsArea would
    // miss them.
    h.Float(camera.canvasOrigin.x), h.Float(camera.canvasOrigin.y);
    h.Float(camera.heightShift.x), h.Float(camera.heightShift.y);
    h.Value(camera.quarterTurn);
    h.Float(zoom);
    h.Float(p.x), h.Float(p.y), h.Float(p.z);
    h.Float(o.localEulerAngles.z);
    h.Float(o.localScale.y);
    h.Value(sprite.sprite.get());
    h.Float(sprite.size.x), h.Float(sprite.size.y);
    h.Value(sprite.block);
    h.Colour(sprite.tint);
    h.Float(sprite.alpha);
    h.Value(sprite.selected);
    // A player that is not playing adds nothing, so changes to its clip or phase do not count
    // until it plays.
    if (animation && animation->IsPlaying()) {
        h.Text(animation->CurrentClip());
        h.Float(animation->Phase());
        h.Value(animation->IsLooping());
        h.Value(animation->Style());
    }
    return true;
}
}  // namespace

// typeid on the reference gives the object's actual class, so a derived class gets its own entry
// and goes through the casts once. The first cast that fits wins, and types that fit none are
// remembered as Other.
SignatureComputer::Kind SignatureComputer::KindOf(const Component& c) {
    const std::type_info* type = &typeid(c);
    if (auto known = _kinds.find(type); known != _kinds.end()) return known->second;
    Kind kind = Kind::Other;
    if (dynamic_cast<const UiElement*>(&c))
        kind = Kind::Element;
    else if (dynamic_cast<const Image*>(&c))
        kind = Kind::Image;
    else if (dynamic_cast<const Label*>(&c))
        kind = Kind::Label;
    else if (dynamic_cast<const Button*>(&c))
        kind = Kind::Button;
    else if (dynamic_cast<const Toggle*>(&c))
        kind = Kind::Toggle;
    else if (dynamic_cast<const Fireworks*>(&c))
        kind = Kind::Fireworks;
    else if (dynamic_cast<const SpriteRenderer*>(&c))
        kind = Kind::Sprite;
    else if (dynamic_cast<const AnimationPlayer*>(&c))
        kind = Kind::Animation;
    _kinds.emplace(type, kind);
    return kind;
}

void SignatureComputer::Classify(const Engine& engine) {
    // What each shown object holds that counts, found once for each state of the hierarchy
    // (objects, active flags and components only change with it): a frame then reads the
    // fields and looks up no component.
    _engine = &engine;
    _version = engine.HierarchyVersion();
    _shown.clear();
    _parts.clear();
    for (GameObject* o : engine.Objects()) {
        if (!o->ActiveInHierarchy()) continue;
        // Each object owns a range of _parts instead of a list of its own: if the first has two
        // parts and the second one, their ranges are 0 to 2 and 2 to 3. The pointers stored here
        // are good only while the hierarchy version stays the same.
        Shown shown{o, nullptr, nullptr, _parts.size(), _parts.size()};
        for (const auto& component : o->components()) {
            const Component* c = component.get();
            switch (Kind kind = KindOf(*c)) {
                case Kind::Sprite:
                    shown.sprite = static_cast<const SpriteRenderer*>(c);
                    break;
                case Kind::Animation:
                    shown.animation = static_cast<const AnimationPlayer*>(c);
                    break;
                case Kind::Other:
                    break;
                default:
                    _parts.push_back({kind, c});
                    break;
            }
        }
        shown.partsEnd = _parts.size();
        // An animation alone does not make an object count, since it is read only when its sprite
        // is hashed.
        if (shown.sprite || shown.partsEnd > shown.partsBegin) _shown.push_back(shown);
    }
    // In the order the item lists are kept in, so that a frame makes them sorted.
    std::sort(_shown.begin(), _shown.end(),
              [](const Shown& a, const Shown& b) { return a.object < b.object; });
}

FrameSignature SignatureComputer::Compute(const Engine& engine, const RecordingGui& gui,
                                          Rect bounds) {
    // The engine is compared as well as the version, because two engines may have the same version
    // number.
    if (_engine != &engine || _version != engine.HierarchyVersion()) Classify(engine);
    Hasher world, layer, steady;
    _world.clear();
    const Camera* camera = engine.MainCamera();
    if (camera) {
        world.Float(camera->canvasOrigin.x), world.Float(camera->canvasOrigin.y);
        world.Float(camera->heightShift.x), world.Float(camera->heightShift.y);
        world.Float(camera->zoom);
        world.Value(camera->blur);
        world.Value(camera->quarterTurn);
    }
    _screen.clear();
    _sparkReaches.clear();
    _sparkDiscs.clear();
    size_t labels = 0;
    for (const Shown& shown : _shown) {
        const GameObject* o = shown.object;
        const SpriteRenderer* sprite = shown.sprite;
        const AnimationPlayer* animation = shown.animation;
        // What this object shows on the screen layer, and where.
        Hasher screen;
        Hasher look;  // the same without a label's text
        const UiElement* element = nullptr;
        Rect elementRect;
        float elementScale = 1;
        const Label* shownLabel = nullptr;
        bool onScreen = false;
        Rect reach = kWholeCanvas;
        float labelSize = 0;
        bool sparks = false;
        bool stretched = false;
        for (size_t part = shown.partsBegin; part < shown.partsEnd; ++part) {
            const Component* c = _parts[part].component;
            switch (_parts[part].kind) {
                // Classify puts none of these kinds into _parts; they are named so that the switch
                // covers each Kind.
                case Kind::Sprite:
                case Kind::Animation:
                case Kind::Other:
                    break;
                case Kind::Element: {
                    auto* e = static_cast<const UiElement*>(c);
                    element = e;
                    elementRect = e->CanvasRect();
                    elementScale = e->CanvasScale();
                    for (Hasher* h : {&screen, &look}) {
                        h->Value(o);
                        h->Box(elementRect);
                        h->Float(elementScale);
                        h->Value(e->sortOrder);
                    }
                    onScreen = true;
                    // A 100 by 40 element at (50, 50) reaches from (16, 16) with a size of 168 by
                    // 108.
                    reach = Grow(elementRect, kShadowReach, kShadowReach);
                    break;
                }
                case Kind::Image: {
                    auto* image = static_cast<const Image*>(c);
                    onScreen = true;
                    stretched = stretched || image->sprite != nullptr;
                    for (Hasher* h : {&screen, &look}) {
                        h->Value(image->sprite.get());
                        h->Colour(image->color);
                        h->Value(image->style);
                        h->Float(image->fillAmount);
                        h->Value(image->preserveAspect);
                    }
                    break;
                }
                case Kind::Label: {
                    auto* label = static_cast<const Label*>(c);
                    onScreen = true;
                    labelSize = std::max(labelSize, label->fontSize);
                    // A second label on one object: its text counts in the look too.
                    if (shownLabel) look.Text(label->text);
                    // The first label becomes the LabelItem. Its text goes into `screen` alone, so
                    // when `look` is equal and `screen` is not, that text is what changed.
                    shownLabel = shownLabel ? shownLabel : label;
                    screen.Text(label->text);
                    for (Hasher* h : {&screen, &look}) {
                        h->Float(label->fontSize);
                        h->Colour(label->color);
                        h->Value(label->align);
                        h->Value(label->bold);
                    }
                    break;
                }
                case Kind::Button: {
                    auto* button = static_cast<const Button*>(c);
                    onScreen = true;
                    for (Hasher* h : {&screen, &look}) {
                        h->Value(button->pressed);
                        h->Value(button->hovered);
                        h->Value(button->interactable);
                    }
                    break;
                }
                case Kind::Toggle: {
                    auto* toggle = static_cast<const Toggle*>(c);
                    onScreen = true;
                    for (Hasher* h : {&screen, &look}) {
                        h->Value(toggle->isOn());
                        h->Value(toggle->hovered);
                        h->Value(toggle->interactable);
                    }
                    break;
                }
                case Kind::Fireworks: {
                    auto* fireworks = static_cast<const Fireworks*>(c);
                    onScreen = sparks = true;  // sparks fly anywhere
                    screen.Value(fireworks->Sparks().size());
                    for (const auto& spark : fireworks->Sparks()) {
                        screen.Float(spark.position.x), screen.Float(spark.position.y);
                        screen.Colour(spark.color);
                        _sparkReaches.push_back(SparkReach(spark, spark.previous));
                        _sparkDiscs.push_back(SparkReach(spark, spark.position));
                    }
                    // Folding in the result so far brings the sparks' count, places and colours
                    // into the look in one step.
                    look.Value(screen.Result());
                    break;
                }
            }
        }
        if (onScreen) {
            // Text taller than its box overflows it, centred.
            if (labelSize > 0) reach = Grow(reach, 0, labelSize);
            // Must come after the other reach steps, since an element on the same object would
            // otherwise confine the sparks to its box.
            if (sparks) reach = kWholeCanvas;
            layer.Value(screen.Result());
            // An object with sparks puts a fixed 0 here, so `steady` stays equal while they fly.
            // Its other parts are left out of `steady` too.
            steady.Value(sparks ? uint64_t{0} : screen.Result());
            _screen.push_back({o, screen.Result(), reach, stretched});
            if (shownLabel && element) {
                // Entries of the last frame are overwritten in place, and the resize at the end
                // drops the surplus: with five labels before and three now, two go. Clearing the
                // list first would throw away the strings' memory.
                if (labels == _labels.size()) _labels.emplace_back();
                LabelItem& l = _labels[labels++];  // its text's room is kept between frames
                l.object = o;
                l.look = look.Result();
                l.text = shownLabel->text;
                l.box = elementRect;
                l.pixelsPerUnit = elementScale;
                l.fontSize = shownLabel->fontSize;
                l.bold = shownLabel->bold;
                l.align = shownLabel->align;
            }
        }
        if (sprite && camera) {
            Hasher own;
            Rect spriteReach;
            if (HashWorldObject(own, *o, *sprite, animation, *camera, bounds, spriteReach)) {
                world.Value(own.Result());
                _world.push_back({o, own.Result(), spriteReach, !sprite->block});
            }
        }
    }
    Hasher overlay;
    overlay.Value(gui.width), overlay.Value(gui.height);
    for (const auto& b : gui.boxes) {
        overlay.Box(b.rect);
        overlay.Colour(b.color);
    }
    for (const auto& l : gui.labels) {
        overlay.Box(l.rect);
        overlay.Text(l.text);
        overlay.Value(l.fontSize);
        overlay.Value(l.align);
        overlay.Colour(l.color);
    }
    // The overlay is part of both totals, so a changed overlay text also changes `screen` and
    // `steady`.
    layer.Value(overlay.Result());
    steady.Value(overlay.Result());
    _labels.resize(labels);  // the lists came sorted, by object, from the walk
    return {world.Result(), layer.Result(), overlay.Result(), steady.Result()};
}

std::optional<Rect> ChangedItemsArea(const std::vector<SignatureComputer::WorldItem>& before,
                                     const std::vector<SignatureComputer::WorldItem>& now) {
    bool any = false;
    // The limits start inside out, so the first rectangle added replaces all four.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    auto add = [&](const Rect& r) {
        any = true;
        x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
    };
    size_t i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
        // Walks both lists in step, always taking the smaller address, so each must be sorted and
        // hold an object once. With A, B before and B, C now, A is gone, B is compared by hash and
        // C is new.
        if (j == now.size() || (i < before.size() && before[i].object < now[j].object)) {
            add(before[i++].bounds);  // gone
        } else if (i == before.size() || now[j].object < before[i].object) {
            add(now[j++].bounds);  // new
        } else {
            // Both places are added, since the old one must be wiped and the new one drawn. An
            // item moving from x 10 to x 50 with width 20 gives 10 to 70, the gap included.
            if (before[i].hash != now[j].hash) add(before[i].bounds), add(now[j].bounds);
            ++i, ++j;
        }
    }
    if (!any) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace mj
