#pragma once

// What the parts of the desktop ad stand-ins share: the context, the state of a load, and the
// three networks built on it (each in a file of its own).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/standins/DesktopAds.h"

namespace mj {

class GameObject;

// What the stand-ins share: the engine, the settings, the calls waiting for their time,
// and the objects they put into the engine.
struct DesktopAdServices::Context : std::enable_shared_from_this<Context> {
    Context(Engine& e, DesktopAdSettings s) : engine(e), settings(std::move(s)) {}

    Engine& engine;
    DesktopAdSettings settings;
    GameObject* pump = nullptr;
    std::vector<GameObject*> overlays;

    // Runs fn from the frame loop once the seconds of game time have passed (at the
    // earliest in the next frame).
    void After(float seconds, std::function<void()> fn);
    void Advance(float deltaTime);
    // Seconds until the next task is due; negative when none waits.
    double SecondsUntilDue() const;

  private:
    struct Task {
        float left;
        int64_t frame;
        std::function<void()> fn;
    };
    void EnsurePump();
    std::vector<Task> _tasks;
};

enum class LoadState { Idle, Loading, Ready, Shown };

inline constexpr const char* kNoFill = "No fill";

// How a network describes the personalisation of the ad it shows.
std::string ConsentText(std::optional<bool> consent);

std::unique_ptr<PrimaryAdNetwork> MakeDesktopPrimaryAdNetwork(
    std::shared_ptr<DesktopAdServices::Context> context);
std::unique_ptr<SecondaryAdNetwork> MakeDesktopSecondaryAdNetwork(
    DesktopAdServices::Context& context);
std::unique_ptr<VideoAdService> MakeDesktopVideoAdService(DesktopAdServices::Context& context);

}  // namespace mj
