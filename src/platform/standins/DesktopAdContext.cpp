#include "platform/standins/DesktopAdContext.h"

#include <algorithm>

#include "platform/Engine.h"

namespace mj {

namespace {

using Context = DesktopAdServices::Context;

// The per-frame tick of the stand-ins: a hidden object that survives scene loads.
class AdServicePump : public ComponentBase<AdServicePump> {
  public:
    std::weak_ptr<Context> context;
    void Update() override {
        if (auto c = context.lock()) {
            c->Advance(engine().time().deltaTime);
            if (double due = c->SecondsUntilDue(); due >= 0) engine().WakeWithin(due);
        }
    }
    void OnDestroy() override {
        // Clears the pointer only if it still names this object, so that the next After() builds a
        // new pump.
        if (auto c = context.lock(); c && c->pump == &gameObject()) c->pump = nullptr;
    }
};

}  // namespace

std::string ConsentText(std::optional<bool> consent) {
    if (!consent) return "Non-personalised ad (no consent answer yet)";
    return *consent ? "Personalised ad (consent given)" : "Non-personalised ad (consent refused)";
}

void DesktopAdServices::Context::After(float seconds, std::function<void()> fn) {
    EnsurePump();
    _tasks.push_back({seconds, engine.time().frameCount, std::move(fn)});
}

double DesktopAdServices::Context::SecondsUntilDue() const {
    double due = -1;
    for (const auto& task : _tasks)
        if (task.fn) due = due < 0 ? task.left : std::min(due, static_cast<double>(task.left));
    return due < 0 ? -1 : std::max(0.0, due);
}

void DesktopAdServices::Context::Advance(float deltaTime) {
    int64_t frame = engine.time().frameCount;
    std::vector<std::function<void()>> due;
    for (auto& task : _tasks) {
        // After(1.5) asked for in frame 10 with frames of 0.5 s skips frame 10 and runs in frame
        // 13.
        if (task.frame == frame) continue;  // asked for in this frame: from the next one on
        task.left -= deltaTime;
        if (task.left <= 0) {
            due.push_back(std::move(task.fn));
            task.fn = nullptr;
        }
    }
    _tasks.erase(std::remove_if(_tasks.begin(), _tasks.end(), [](const Task& t) { return !t.fn; }),
                 _tasks.end());
    // Runs after the list is settled, because a callback may call After() and grow _tasks.
    for (auto& fn : due) fn();
}

void DesktopAdServices::Context::EnsurePump() {
    if (pump) return;
    pump = engine.CreateObject("AdServices");
    pump->dontDestroyOnLoad = true;
    pump->AddComponent<AdServicePump>()->context = weak_from_this();
}

}  // namespace mj
