/*
 * Simulates bursts of sparks, one step per Update: it counts down to the next burst, has Burst
 * append the new sparks, then moves, fades and drops sparks in the same pass. The list and the
 * countdown carry over between frames, unless a gap in the frame numbers resets both.
 */
#include "platform/Particles.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace mj {

void Fireworks::Update() {
    // Bursts light up the element's area when there is one: the whole screen, as it is.
    if (auto* element = gameObject().GetComponent<UiElement>()) area = element->CanvasRect();
    float dt = engine().time().motionDeltaTime;
    // A frame without an Update before this one: the object was hidden, and is shown anew.
    int64_t frame = engine().time().frameCount;
    // The initial _lastFrame of -2 makes even frame 0 a fresh start; the zeroed countdown then
    // brings a burst in this same Update.
    if (frame != _lastFrame + 1) {
        _untilBurst = 0;
        _sparks.clear();
    }
    _lastFrame = frame;
    _untilBurst -= dt;
    if (_untilBurst <= 0) {
        Burst();
        // Set anew rather than added to, so a long frame gives one burst, not several.
        _untilBurst = burstInterval;
    }
    for (Spark& s : _sparks) {
        s.previous = s.position;
        s.velocity.y += 220.0f * dt;  // sparks sink as they burn out
        s.velocity = s.velocity * (1.0f - 0.9f * dt);
        s.position = s.position + s.velocity * dt;
        s.life -= dt;
        // Sparks start with at least 1.2 seconds, so they stay opaque until then; at 0.6 left,
        // alpha is 0.5.
        s.color.a = std::clamp(s.life / 1.2f, 0.0f, 1.0f);
    }
    _sparks.erase(
        std::remove_if(_sparks.begin(), _sparks.end(), [](const Spark& s) { return s.life <= 0; }),
        _sparks.end());
    engine().WakeWithin(0);
}

void Fireworks::Burst() {
    Random random = engine().NewRandom();
    static const Color kColors[] = {{1, 0.35f, 0.3f, 1},
                                    {1, 0.85f, 0.3f, 1},
                                    {0.4f, 0.9f, 1, 1},
                                    {0.6f, 1, 0.45f, 1},
                                    {1, 0.5f, 0.95f, 1}};
    // Draws of 0.5 in the default 1280 x 720 area give (640, 252), above the middle.
    Vector2 centre{area.x + area.w * (0.15f + 0.7f * random.NextFloat()),
                   area.y + area.h * (0.15f + 0.4f * random.NextFloat())};
    Color color = kColors[random.Next(5)];
    const int count = 48;
    for (int i = 0; i < count; ++i) {
        // 48 sparks stand 7.5 degrees apart.
        float angle = 6.2831853f * static_cast<float>(i) / count;
        float speed = 140.0f + 120.0f * random.NextFloat();
        _sparks.push_back({centre,
                           centre,
                           {std::cos(angle) * speed, std::sin(angle) * speed},
                           color,
                           1.2f + 0.4f * random.NextFloat(),
                           3.0f + 2.0f * random.NextFloat()});
    }
}

}  // namespace mj
