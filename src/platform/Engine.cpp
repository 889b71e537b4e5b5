#include "platform/Engine.h"

#include <algorithm>
#include <chrono>

#include "platform/Audio.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"

namespace mj {

namespace {
int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
constexpr float kDragThreshold = 8.0f;  // canvas units a press moves before it is a drag
}  // namespace

Engine::Engine(Services services) : _services(services), _tickSource(SteadyMs) {}

Engine::~Engine() {
    _routines.clear();
    _delayed.clear();
    for (auto& o : _objects)
        for (auto& c : o->_components) c->OnDestroy();
    _objects.clear();
}

int64_t Engine::TickMs() const {
    return _tickSource();
}

// ---- objects ---------------------------------------------------------------------------

GameObject* Engine::CreateObject(const std::string& name, GameObject* parent) {
    _objects.push_back(std::make_unique<GameObject>(*this, name));
    GameObject* o = _objects.back().get();
    if (parent) o->SetParent(parent);
    return o;
}

GameObject* Engine::Instantiate(const GameObject& original, GameObject* parent) {
    GameObject* copy = CreateObject(original.name, parent);
    copy->localPosition = original.localPosition;
    copy->localEulerAngles = original.localEulerAngles;
    copy->localScale = original.localScale;
    copy->SetActive(original.activeSelf());
    bool wasBuilding = _building;
    _building = true;  // awake after the whole copy exists
    for (auto& c : original._components)
        if (auto clone = c->Clone()) copy->Attach(std::move(clone));
    for (GameObject* child : original._children) Instantiate(*child, copy);
    _building = wasBuilding;
    if (!_building) AwakePending();
    return copy;
}

void Engine::Destroy(GameObject* object) {
    if (!object || object->_destroyed) return;
    object->_destroyed = true;
    for (GameObject* child : object->_children) Destroy(child);
}

std::vector<GameObject*> Engine::Objects() const {
    std::vector<GameObject*> out;
    out.reserve(_objects.size());
    LiveObjects(out);
    return out;
}

GameObject* Engine::Find(const std::string& name) const {
    for (auto& o : _objects)
        if (!o->destroyed() && o->name == name) return o.get();
    return nullptr;
}

Camera* Engine::MainCamera() const {
    return FindObjectOfType<Camera>();
}

void Engine::OnComponentAdded(Component* c) {
    _pendingAwake.push_back(c);
    if (!_building) AwakePending();
}

void Engine::AwakePending() {
    // Awake may add components of its own: take the list first.
    while (!_pendingAwake.empty()) {
        auto pending = std::move(_pendingAwake);
        _pendingAwake.clear();
        for (Component* c : pending) {
            if (c->awoken) continue;
            c->awoken = true;
            c->Awake();
        }
    }
}

void Engine::ForgetOwner(Component* c) {
    for (auto& r : _routines)
        if (r->owner == c) r->Stop();
    for (auto& d : _delayed)
        if (d.owner == c) d.owner = nullptr, d.fn = nullptr;
    if (_press.handler == c) _press = {};
}

void Engine::DestroyNow(GameObject* object) {
    for (auto& c : object->_components) {
        c->OnDestroy();
        ForgetOwner(c.get());
    }
    if (_press.object == object) _press = {};
}

void Engine::DestroyPending() {
    bool any = false;
    for (auto& o : _objects)
        if (o->_destroyed) {
            DestroyNow(o.get());
            any = true;
        }
    if (!any) return;
    // Detach from surviving parents, then free.
    for (auto& o : _objects)
        if (o->_destroyed && o->_parent && !o->_parent->_destroyed) {
            auto& siblings = o->_parent->_children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), o.get()), siblings.end());
        }
    _routines.erase(std::remove_if(_routines.begin(), _routines.end(),
                                   [](const auto& r) { return r->stopped && !r->running; }),
                    _routines.end());
    _objects.erase(std::remove_if(_objects.begin(), _objects.end(),
                                  [](const auto& o) { return o->_destroyed; }),
                   _objects.end());
}

// ---- scenes ----------------------------------------------------------------------------

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    _scenes.push_back({name, std::move(builder)});
}

int Engine::SceneIndex(const std::string& name) const {
    for (size_t i = 0; i < _scenes.size(); ++i)
        if (_scenes[i].name == name) return static_cast<int>(i);
    return -1;
}

void Engine::LoadScene(const std::string& name) {
    if (SceneIndex(name) < 0) {
        _log.Error("Scene '" + name +
                   "' couldn't be loaded because it has not been added to the build");
        return;
    }
    _pendingScene = name;
}

void Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        _log.Error("Cannot load scene: build position " + std::to_string(buildIndex) +
                   " is out of range");
        return;
    }
    _pendingScene = _scenes[static_cast<size_t>(buildIndex)].name;
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(const std::string& name) {
    auto load = std::make_shared<SceneLoad>();
    if (SceneIndex(name) < 0) {
        _log.Error("Scene '" + name +
                   "' couldn't be loaded because it has not been added to the build");
        return load;
    }
    _asyncLoad = load;
    _asyncScene = name;
    return load;
}

void Engine::LoadSceneNow(const std::string& name) {
    if (SceneIndex(name) < 0) {
        _log.Error("Scene '" + name +
                   "' couldn't be loaded because it has not been added to the build");
        return;
    }
    BuildScene(name);
}

void Engine::BuildScene(const std::string& name) {
    // Everything not marked to survive goes; survivors keep their children.
    auto survives = [](const GameObject* o) {
        for (; o; o = o->parent())
            if (o->dontDestroyOnLoad) return true;
        return false;
    };
    for (auto& o : _objects)
        if (!survives(o.get())) o->_destroyed = true;
    DestroyPending();
    _activeScene = name;
    _building = true;
    _scenes[static_cast<size_t>(SceneIndex(name))].builder(*this);
    _building = false;
    AwakePending();
}

// ---- routines and delayed calls ----------------------------------------------------------

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
    auto state = std::make_shared<RoutineState>();
    state->routine = std::move(routine);
    state->owner = owner;
    state->startFrame = _time.frameCount;
    _routines.push_back(state);
    Resume(*state);  // the first step runs inside the starting call
    return RoutineHandle(state);
}

void Engine::Resume(RoutineState& state) {
    state.running = true;
    bool more = state.routine.Step();
    state.running = false;
    if (auto error = state.routine.Error()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            _log.Error("A routine failed: " + _log.Outside(e.what()));
        } catch (...) {
            _log.Error("A routine failed");
        }
        more = false;
    }
    if (!more || state.stopped) {
        state.Stop();
        return;
    }
    state.wait = state.routine.CurrentWait();
    state.waited = 0;
}

void Engine::RunRoutines(bool endOfFrame) {
    auto snapshot = _routines;
    for (auto& r : snapshot) {
        if (r->stopped) continue;
        bool due = false;
        if (endOfFrame) {
            due = r->wait.kind == WaitKind::EndOfFrame;
        } else if (r->startFrame != _time.frameCount) {
            // A routine started in this frame waits at least until the next one.
            if (r->wait.kind == WaitKind::NextFrame || r->wait.kind == WaitKind::None) {
                due = true;
            } else if (r->wait.kind == WaitKind::Seconds) {
                r->waited += _time.deltaTime;
                due = r->waited >= r->wait.seconds;
            }
        }
        if (due) {
            r->startFrame = -1;
            Resume(*r);
        }
    }
    _routines.erase(std::remove_if(_routines.begin(), _routines.end(),
                                   [](const auto& r) { return r->stopped && !r->running; }),
                    _routines.end());
}

void Engine::Invoke(Component* owner, std::function<void()> fn, float delaySeconds) {
    _delayed.push_back({owner, std::move(fn), delaySeconds, _time.frameCount});
}

void Engine::RunDelayedCalls() {
    std::vector<std::function<void()>> due;
    for (auto& d : _delayed) {
        if (!d.fn || d.startFrame == _time.frameCount) continue;
        d.left -= _time.deltaTime;
        if (d.left <= 0) {
            due.push_back(std::move(d.fn));
            d.fn = nullptr;
        }
    }
    _delayed.erase(std::remove_if(_delayed.begin(), _delayed.end(),
                                  [](const DelayedCall& d) { return !d.fn; }),
                   _delayed.end());
    for (auto& fn : due) fn();
}

int Engine::RunningRoutineCount() const {
    return static_cast<int>(std::count_if(_routines.begin(), _routines.end(),
                                          [](const auto& r) { return !r->stopped; }));
}

// ---- frame -------------------------------------------------------------------------------

void Engine::Frame(float delta, float realDelta) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    Clock::duration drawing{};
    _time.frameCount++;
    _time.deltaTime = delta;
    _time.time += delta;
    _time.realtimeSinceStartup += realDelta < 0 ? delta : realDelta;

    RouteInput();
    RunStartsAndUpdates();
    RunRoutines(false);
    RunDelayedCalls();
    if (_render) {
        const Clock::time_point drawStarted = Clock::now();
        _render(*this);
        drawing = Clock::now() - drawStarted;
    }
    RunRoutines(true);
    _input.EndFrame();
    DestroyPending();
    if (_asyncLoad && !_asyncLoad->isDone) {
        // Loading is quick here; the progress still moves over a few frames so a bar shows.
        _asyncLoad->progress = std::min(0.9f, _asyncLoad->progress + 0.3f);
        if (_asyncLoad->progress >= 0.9f) {
            auto load = _asyncLoad;
            _asyncLoad.reset();
            BuildScene(_asyncScene);
            load->progress = 1;
            load->isDone = true;
        }
    }
    if (!_pendingScene.empty()) {
        std::string name = std::move(_pendingScene);
        _pendingScene.clear();
        BuildScene(name);
    }
    const double workMs =
        std::chrono::duration<double, std::milli>(Clock::now() - started - drawing).count();
    _frameStats.lastWorkMs = workMs;
    if (workMs > _frameStats.longestWorkMs) {
        _frameStats.longestWorkMs = workMs;
        _frameStats.longestWorkFrame = _time.frameCount;
    }
}

void Engine::LiveObjects(std::vector<GameObject*>& out) const {
    out.clear();
    for (auto& o : _objects)
        if (!o->destroyed()) out.push_back(o.get());
}

void Engine::RunStartsAndUpdates() {
    // The walk list is kept between frames so that a frame allocates nothing; a scene
    // object created during the walk is not in it, as before.
    std::vector<GameObject*>& objects = _walk;
    LiveObjects(objects);
    for (GameObject* o : objects) {
        if (o->destroyed() || !o->ActiveInHierarchy()) continue;
        for (size_t i = 0; i < o->_components.size(); ++i) {
            Component* c = o->_components[i].get();
            if (!c->started) {
                c->started = true;
                c->Start();
            }
        }
    }
    LiveObjects(objects);
    for (GameObject* o : objects) {
        for (size_t i = 0; i < o->_components.size(); ++i) {
            if (o->destroyed() || !o->ActiveInHierarchy()) break;
            Component* c = o->_components[i].get();
            if (c->started) c->Update();
        }
    }
}

void Engine::DrawGui(Gui& gui) {
    LiveObjects(_guiWalk);
    for (GameObject* o : _guiWalk) {
        if (!o->ActiveInHierarchy()) continue;
        for (auto& c : o->_components)
            if (c->started) c->OnGUI(gui);
    }
}

// ---- input -------------------------------------------------------------------------------

void Engine::RouteInput() {
    auto& queue = _input.PendingPointer();
    while (!queue.empty()) {
        PointerInput p = queue.front();
        queue.pop_front();
        _input.lastPointer = p.position;
        switch (p.phase) {
            case PointerPhase::Down:
                PressAt(p.position);
                break;
            case PointerPhase::Move:
                MoveTo(p.position);
                break;
            case PointerPhase::Up:
                ReleaseAt(p.position);
                break;
        }
    }
}

void Engine::PressAt(Vector2 p) {
    Hit hit = HitTest(p);
    _press = {};
    _press.active = true;
    _press.start = _press.last = p;
    _press.object = hit.object;
    _press.handler = hit.handler;
    if (!hit.object) return;
    PointerEvent e{p, {0, 0}};
    if (hit.ui) {
        if (hit.handler && hit.handler->HandlesTouch()) hit.handler->OnTouch(e);
        return;
    }
    // A scene object: every component of it hears the press.
    for (size_t i = 0; i < hit.object->_components.size(); ++i)
        hit.object->_components[i]->OnTouch(e);
}

void Engine::MoveTo(Vector2 p) {
    if (!_press.active) return;
    PointerEvent e{p, p - _press.last};
    _press.last = p;
    Component* h = _press.handler;
    if (!h || !h->HandlesDrag()) return;
    if (!_press.dragging) {
        if ((p - _press.start).SqrMagnitude() < kDragThreshold * kDragThreshold) return;
        _press.dragging = true;
        h->OnDragBegin(e);
    }
    h->OnDrag(e);
}

void Engine::ReleaseAt(Vector2 p) {
    if (!_press.active) return;
    Press press = _press;
    _press = {};
    PointerEvent e{p, p - press.last};
    Component* h = press.handler;
    if (!h) return;
    if (press.dragging) {
        h->OnDragEnd(e);
        return;
    }
    // A click counts when the release is still over the element that was pressed.
    Hit hit = HitTest(p);
    if (hit.handler == h)
        h->OnPointerUp(e);
    else if (auto* b = dynamic_cast<Button*>(h))
        b->pressed = false;
}

std::vector<GameObject*> Engine::UiDrawOrder() const {
    std::vector<GameObject*> roots;
    for (auto& o : _objects) {
        if (o->destroyed() || !o->GetComponent<UiElement>()) continue;
        bool nested = false;
        for (GameObject* p = o->parent(); p; p = p->parent())
            if (p->GetComponent<UiElement>()) nested = true;
        if (!nested) roots.push_back(o.get());
    }
    std::stable_sort(roots.begin(), roots.end(), [](GameObject* a, GameObject* b) {
        return a->GetComponent<UiElement>()->sortOrder < b->GetComponent<UiElement>()->sortOrder;
    });
    std::vector<GameObject*> out;
    std::function<void(GameObject*)> visit = [&](GameObject* o) {
        if (o->destroyed() || !o->activeSelf()) return;
        out.push_back(o);
        for (GameObject* c : o->children()) visit(c);
    };
    for (GameObject* r : roots)
        if (r->ActiveInHierarchy()) visit(r);
    return out;
}

std::vector<GameObject*> Engine::WorldDrawOrder() const {
    std::vector<GameObject*> out;
    for (auto& o : _objects)
        if (!o->destroyed() && o->ActiveInHierarchy() && o->GetComponent<SpriteRenderer>())
            out.push_back(o.get());
    // Lower things first; within a height, rows far from the viewer (higher z) first and
    // each row from left to right, so a block's edge is covered by its neighbours.
    std::stable_sort(out.begin(), out.end(), [](GameObject* a, GameObject* b) {
        Vector3 pa = a->Position(), pb = b->Position();
        if (pa.y != pb.y) return pa.y < pb.y;
        if (pa.z != pb.z) return pa.z > pb.z;
        return pa.x < pb.x;
    });
    return out;
}

Engine::Hit Engine::HitTest(Vector2 p) const {
    auto ui = UiDrawOrder();
    for (auto it = ui.rbegin(); it != ui.rend(); ++it) {
        GameObject* o = *it;
        auto* element = o->GetComponent<UiElement>();
        if (!element->CanvasRect().Contains(p)) continue;
        Component* handler = nullptr;
        for (GameObject* h = o; h && h->GetComponent<UiElement>() && !handler; h = h->parent())
            for (auto& c : h->_components)
                if (c->HandlesTouch() || c->HandlesDrag()) {
                    handler = c.get();
                    break;
                }
        auto* image = o->GetComponent<Image>();
        bool blocks = (image && image->raycastTarget) || o->GetComponent<Button>() ||
                      o->GetComponent<Toggle>();
        if (blocks) return {o, handler, true};
    }
    Camera* camera = MainCamera();
    if (!camera) return {};
    auto world = WorldDrawOrder();
    for (auto it = world.rbegin(); it != world.rend(); ++it) {
        GameObject* o = *it;
        auto* collider = o->GetComponent<BoxCollider>();
        if (!collider) continue;
        Vector2 c = camera->WorldToCanvas(o->Position());
        Rect r{c.x - collider->size.x / 2, c.y - collider->size.y / 2, collider->size.x,
               collider->size.y};
        if (r.Contains(p)) return {o, nullptr, false};
    }
    return {};
}

}  // namespace mj
