#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "platform/Settings.h"

namespace mj {

class Camera;
class Gui;
class UiElement;

struct FrameTime {
    float deltaTime = 0;  // game seconds of the current frame: what clocks and waits count
    // Game seconds that what moves (glides, rises, clips, particles) moves by this frame. The
    // same as deltaTime, except for the frame that ends a still table's sleep: the sleep is
    // time the clocks count, but no motion was under way in it, so a motion starting there
    // takes one frame's step, not the whole sleep at once.
    float motionDeltaTime = 0;
    double time = 0;                  // game seconds since start
    double realtimeSinceStartup = 0;  // real seconds since start
    int64_t frameCount = 0;
};

struct RoutineState {
    Routine routine;
    Component* owner = nullptr;
    Wait wait;
    float waited = 0;
    int64_t startFrame = 0;
    bool stopped = false;
    bool running = false;

    // Ends the routine; its coroutine frame goes at once unless it is running right now,
    // in which case it goes when the current step returns.
    void Stop() {
        stopped = true;
        if (!running) routine = Routine();
    }
};

// A background scene load: progress from 0 to 1, done once the new scene is in place.
struct SceneLoad {
    float progress = 0;
    bool isDone = false;
};

// The engine the game runs in: the objects of the loaded scene, the frame loop, routines,
// delayed calls, input routing, scene loading and the services of the backend.
// One thread: everything here runs on the thread that calls Frame().
// Engine.cpp holds the objects, scenes and the frame; EngineRoutines.cpp the routines and
// delayed calls; EngineInput.cpp input routing; EngineHitTest.cpp the draw orders and the
// hit test.
class Engine {
  public:
    explicit Engine(Services services = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Log& log() { return _log; }
    Settings& settings() { return _settings; }
    Input& input() { return _input; }
    const FrameTime& time() const { return _time; }
    Services& services() { return _services; }

    // The millisecond tick count every random generator is seeded from.
    int64_t TickMs() const;
    void SetTickSource(std::function<int64_t()> source) { _tickSource = std::move(source); }
    // The one rule of reproducible runs, whatever the backend: ticks start at `start` and
    // count milliseconds of game time.
    void UseGameTimeTicks(int64_t start);
    Random NewRandom() const { return Random(TickMs()); }

    Vector3 gravity{0, 0, -2400};

    // The canvas the UI and the table are laid out on, in canvas units: its shorter side is
    // 720 units and its shape the window's (1280x720 until the backend says otherwise).
    Vector2 CanvasSize() const { return _canvasSize; }
    void SetCanvasSize(Vector2 size) { _canvasSize = size; }

    // Objects.
    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    // Clones an object with all its components and children; Awake runs on the clone.
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Destroys at the end of the frame (children too).
    void Destroy(GameObject* object);
    std::vector<GameObject*> Objects() const;
    // Counts changes of what the scene holds and how it hangs together: objects made or
    // destroyed, parents, active flags, components added. Whatever is worked out from
    // those alone (draw orders, the camera) is kept until it moves.
    uint64_t HierarchyVersion() const { return _hierarchyVersion; }
    void HierarchyChanged() { ++_hierarchyVersion; }
    GameObject* Find(const std::string& name) const;
    template <class T>
    T* FindObjectOfType() const {
        for (auto& o : _objects)
            if (!o->destroyed())
                if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    Camera* MainCamera() const;

    // Scenes, by name or by build position (the order of registration).
    using SceneBuilder = std::function<void(Engine&)>;
    void RegisterScene(const std::string& name, SceneBuilder builder);
    void LoadScene(const std::string& name);  // at the end of the current frame
    void LoadScene(int buildIndex);
    std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name);
    // Replaces the scene at once (start-up and tests).
    void LoadSceneNow(const std::string& name);
    const std::string& ActiveScene() const { return _activeScene; }
    int SceneCount() const { return static_cast<int>(_scenes.size()); }

    // One frame: input, touches and drags, every-frame calls, routines, delayed calls,
    // render, end-of-frame waits, pending scene load. realDelta < 0 and motionDelta < 0 mean
    // "same as delta".
    void Frame(float delta, float realDelta = -1, float motionDelta = -1);
    void SetRenderHook(std::function<void(Engine&)> hook) { _render = std::move(hook); }

    // When the next frame is needed though no input arrives. A component whose Update
    // changes things with time, and not only on input, asks in every frame it needs one:
    // a frame within `seconds` of game time (0: the very next one).
    void WakeWithin(double seconds) { _wakeWithin = std::min(_wakeWithin, std::max(0.0, seconds)); }
    // Game seconds from the last frame until something is due: a routine's wait, a delayed
    // call, a scene load, a component not started yet, or what a component asked for in
    // that frame. Infinity when only input or a wake can change anything.
    double SecondsUntilDue() const;
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    // The frame loop's wake-up: a call to it from any thread ends the loop's sleep, so that
    // work finished off the main thread is seen at once. It must be safe to call from any
    // thread; set once, before the game starts.
    void SetWaker(std::function<void()> waker) { _waker = std::move(waker); }
    // A copy for another thread (empty when the backend has none).
    std::function<void()> Waker() const { return _waker; }
    void DrawGui(Gui& gui);

    // Routines and delayed calls (used through Component).
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void Invoke(Component* owner, std::function<void()> fn, float delaySeconds);
    int RunningRoutineCount() const;

    // Input routing. A press goes to the topmost UI element under it; when none takes it,
    // to the highest object with a collider.
    struct Hit {
        GameObject* object = nullptr;
        Component* handler = nullptr;  // the component that takes the press
        bool ui = false;
    };
    Hit HitTest(Vector2 canvasPoint) const;

    // Windows that cover the screen while shown (ScreenCover components register here).
    void AddScreenCover(const Component* cover) { _screenCovers.push_back(cover); }
    void RemoveScreenCover(const Component* cover) {
        _screenCovers.erase(std::remove(_screenCovers.begin(), _screenCovers.end(), cover),
                            _screenCovers.end());
    }
    // One of them is shown now.
    bool ScreenCovered() const {
        for (const Component* cover : _screenCovers)
            if (cover->gameObject().ActiveInHierarchy() && !cover->gameObject().destroyed())
                return true;
        return false;
    }
    // One of them stands in front of everything (an ad: ScreenCover::StandInFront) and holds
    // the keys; no other ad is shown over it.
    bool CoveredInFront() const { return _input.KeysHeld(); }
    // The UI's objects in draw order: each root element (one not under another element) by
    // its sort order, then its active subtree depth first. Kept until the hierarchy or a
    // root's sort order changes.
    const std::vector<GameObject*>& UiDrawOrder() const;
    std::vector<GameObject*> WorldDrawOrder() const;

  private:
    void RouteInput();
    // Marks the control under a resting mouse as hovered, and only it.
    void UpdateHover(bool pressedOrReleased);
    void SetHovered(Component* c, bool on);
    void PressAt(Vector2 p);
    void MoveTo(Vector2 p);
    void ReleaseAt(Vector2 p);
    void RunStartsAndUpdates();
    void LiveObjects(std::vector<GameObject*>& out) const;
    void RunRoutines(bool endOfFrame);
    void RunDelayedCalls();
    void DestroyPending();
    void DestroyNow(GameObject* object);
    void ForgetOwner(Component* c);
    void BuildScene(const std::string& name);
    void AwakePending();
    void Resume(RoutineState& state);
    int SceneIndex(const std::string& name) const;

    friend class Component;
    friend class GameObject;
    void OnComponentAdded(Component* c);
    // A component began or ended resting: its entry in the update walk says so at once.
    void NoteResting(const Component& c);

    Services _services;
    Log _log;
    Settings _settings;
    Input _input;
    FrameTime _time;
    Vector2 _canvasSize{1280, 720};
    std::function<int64_t()> _tickSource;
    std::function<void(Engine&)> _render;
    std::function<void()> _waker;
    double _wakeWithin = kNever;
    bool _startsPending = false;
    uint64_t _hierarchyVersion = 1;
    bool _destroyPending = false;  // an object was marked destroyed since DestroyPending
    // The hierarchy as the last start walk saw it: unchanged, nothing new can start.
    uint64_t _startsWalked = 0;
    // The components that update, with their objects, for the hierarchy of that version;
    // a resting one is passed by without reading it.
    struct Updating {
        GameObject* object;
        Component* component;
        bool resting;
    };
    uint64_t _updateWalkVersion = 0;
    std::vector<Updating> _updateWalk;
    // The objects with a component that draws an overlay, likewise.
    uint64_t _guiWalkVersion = 0;
    // The UI draw order and the camera, for the hierarchy of their version.
    mutable uint64_t _uiOrderVersion = 0;
    mutable std::vector<GameObject*> _uiOrder;
    mutable std::vector<std::pair<const UiElement*, int>> _uiRoots;  // with their sort orders
    mutable uint64_t _cameraVersion = 0;
    mutable Camera* _camera = nullptr;

    std::vector<std::unique_ptr<GameObject>> _objects;
    // The lists RunStartsAndUpdates and DrawGui walk, kept to spare allocations.
    std::vector<GameObject*> _walk;
    std::vector<GameObject*> _guiWalk;
    std::vector<Component*> _pendingAwake;
    std::vector<const Component*> _screenCovers;
    bool _building = false;

    std::vector<std::shared_ptr<RoutineState>> _routines;
    struct DelayedCall {
        Component* owner;
        std::function<void()> fn;
        float left;
        int64_t startFrame;
    };
    std::vector<DelayedCall> _delayed;

    struct Scene {
        std::string name;
        SceneBuilder builder;
    };
    std::vector<Scene> _scenes;
    std::string _activeScene;
    std::string _pendingScene;
    std::shared_ptr<SceneLoad> _asyncLoad;
    std::string _asyncScene;

    // The press being followed: where it went and whether it became a drag.
    struct Press {
        bool active = false;
        Vector2 start;
        Vector2 last;
        Component* handler = nullptr;
        GameObject* object = nullptr;
        bool dragging = false;
    } _press;
    Component* _hovered = nullptr;
    std::optional<Vector2> _lastHover;
};

}  // namespace mj
