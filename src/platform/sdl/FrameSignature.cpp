#include "platform/sdl/FrameSignature.h"

#include <cstring>

#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Particles.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"

namespace mj {

namespace {
// FNV-1a over the bytes of the values fed in.
class Hasher {
public:
    void Bytes(const void* data, size_t size) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) _h = (_h ^ p[i]) * 1099511628211ull;
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Float(float f) { Value(f); }
    void Text(const std::string& s) {
        Value(s.size());
        Bytes(s.data(), s.size());
    }
    void Colour(const Color& c) { Float(c.r), Float(c.g), Float(c.b), Float(c.a); }
    void Box(const Rect& r) { Float(r.x), Float(r.y), Float(r.w), Float(r.h); }
    uint64_t Result() const { return _h; }

private:
    uint64_t _h = 1469598103934665603ull;
};

bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void HashWorldObject(Hasher& h, const GameObject& o, const SpriteRenderer& sprite,
                     const Camera& camera, Rect bounds) {
    Vector3 p = o.Position();
    Vector2 c = camera.WorldToCanvas(p);
    // Generous: the block's edge, shadow, glow and shake reach past the face.
    float reach = sprite.size.x + sprite.size.y;
    if (!Overlaps({c.x - reach, c.y - reach, 2 * reach, 2 * reach}, bounds)) return;
    h.Value(&o);
    h.Float(p.x), h.Float(p.y), h.Float(p.z);
    h.Float(o.localEulerAngles.z);
    h.Float(o.localScale.y);
    h.Value(sprite.sprite.get());
    h.Float(sprite.size.x), h.Float(sprite.size.y);
    h.Value(sprite.block);
    h.Colour(sprite.tint);
    h.Float(sprite.alpha);
    if (auto* animation = o.GetComponent<AnimationPlayer>(); animation && animation->IsPlaying()) {
        h.Text(animation->CurrentClip());
        h.Float(animation->Phase());
        h.Value(animation->IsLooping());
    }
}

void HashUiObject(Hasher& h, const GameObject& o) {
    h.Value(&o);
    for (const auto& component : o.components()) {
        const Component* c = component.get();
        if (auto* e = dynamic_cast<const UiElement*>(c)) {
            h.Box(e->CanvasRect());
            h.Value(e->sortOrder);
        } else if (auto* image = dynamic_cast<const Image*>(c)) {
            h.Value(image->sprite.get());
            h.Colour(image->color);
            h.Value(image->style);
            h.Float(image->fillAmount);
            h.Value(image->preserveAspect);
        } else if (auto* label = dynamic_cast<const Label*>(c)) {
            h.Text(label->text);
            h.Float(label->fontSize);
            h.Colour(label->color);
            h.Value(label->align);
            h.Value(label->bold);
        } else if (auto* button = dynamic_cast<const Button*>(c)) {
            h.Value(button->pressed);
            h.Value(button->interactable);
        } else if (auto* toggle = dynamic_cast<const Toggle*>(c)) {
            h.Value(toggle->isOn());
            h.Value(toggle->interactable);
        } else if (auto* fireworks = dynamic_cast<const Fireworks*>(c)) {
            h.Value(fireworks->Sparks().size());
            for (const auto& s : fireworks->Sparks()) {
                h.Float(s.position.x), h.Float(s.position.y);
                h.Colour(s.color);
            }
        }
    }
}
}  // namespace

FrameSignature ComputeSignature(const Engine& engine, const RecordingGui& gui, Rect bounds) {
    Hasher world;
    if (const Camera* camera = engine.MainCamera()) {
        world.Float(camera->canvasOrigin.x), world.Float(camera->canvasOrigin.y);
        world.Float(camera->heightShift.x), world.Float(camera->heightShift.y);
        world.Value(camera->blur);
        for (GameObject* o : engine.Objects()) {
            if (!o->ActiveInHierarchy()) continue;
            if (auto* sprite = o->GetComponent<SpriteRenderer>())
                HashWorldObject(world, *o, *sprite, *camera, bounds);
        }
    }
    Hasher screen;
    for (GameObject* o : engine.UiDrawOrder()) HashUiObject(screen, *o);
    screen.Value(gui.width), screen.Value(gui.height);
    for (const auto& l : gui.labels) {
        screen.Box(l.rect);
        screen.Text(l.text);
        screen.Value(l.fontSize);
        screen.Value(l.align);
        screen.Colour(l.color);
    }
    return {world.Result(), screen.Result()};
}

}  // namespace mj
