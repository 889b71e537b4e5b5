// The engine's core: objects and their components, scenes, and the frame loop.
#include "platform/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/Rendering.h"

namespace mj {

namespace {
int64_t WallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

Engine::Engine(Services services) : _services(services), _tickSource(WallClockMs) {}

Engine::~Engine() {
    _routines.clear();
    _delayed.clear();
    // Every OnDestroy runs while all objects still exist; they are freed only afterwards.
    for (auto& o : _objects)
        for (auto& c : o->_components) c->OnDestroy();
    _objects.clear();
}

int64_t Engine::TickMs() const {
    return _tickSource();
}

void Engine::UseGameTimeTicks(int64_t start) {
    // Ticks follow game time from here on, rounded to the nearest millisecond: with start 1000 and
    // a game time of 0.25 s the tick is 1250.
    _tickSource = [this, start] {
        return start + static_cast<int64_t>(std::llround(_time.time * 1000.0));
    };
}

// ---- objects ---------------------------------------------------------------------------

GameObject* Engine::CreateObject(const std::string& name, GameObject* parent) {
    _objects.push_back(std::make_unique<GameObject>(*this, name));
    HierarchyChanged();
    GameObject* o = _objects.back().get();
    if (parent) o->SetParent(parent);
    return o;
}

// Copies the object, its components and, by calling itself, its whole subtree. Components whose
// Clone gives null are left out of the copy.
GameObject* Engine::Instantiate(const GameObject& original, GameObject* parent) {
    GameObject* copy = CreateObject(original.name, parent);
    copy->localPosition = original.localPosition;
    copy->localEulerAngles = original.localEulerAngles;
    copy->localScale = original.localScale;
    copy->SetActive(original.activeSelf());
    // The flag's earlier value is put back, so in nested calls, or inside a scene builder, nothing
    // awakes until the outermost build is finished.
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
    // Only marks the object and its subtree. The memory stays valid until DestroyPending frees it,
    // normally at the end of the frame; until then Find and the walks pass it over.
    object->_destroyed = true;
    _destroyPending = true;
    HierarchyChanged();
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
    // The search is repeated only after the hierarchy version has moved; a null result is cached
    // in the same way.
    if (_cameraVersion != _hierarchyVersion) {
        _camera = FindObjectOfType<Camera>();
        _cameraVersion = _hierarchyVersion;
    }
    return _camera;
}

void Engine::OnComponentAdded(Component* c) {
    HierarchyChanged();
    _pendingAwake.push_back(c);
    _startsPending = true;
    if (!_building) AwakePending();
}

void Engine::AwakePending() {
    // Awake may add components of its own: take the list first.
    while (!_pendingAwake.empty()) {
        // Components added by an Awake land in the emptied member list and are taken by the next
        // turn of the outer loop, so the list being walked never changes.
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
    // Stopped routines stay in the list here; DestroyPending erases them later. Delayed calls lose
    // their function, and with it whatever it captured.
    for (auto& r : _routines)
        if (r->owner == c) r->Stop();
    for (auto& d : _delayed)
        if (d.owner == c) d.owner = nullptr, d.fn = nullptr;
    if (_press.handler == c) _press = {};
    if (_hovered == c) _hovered = nullptr;
}

void Engine::DestroyNow(GameObject* object) {
    for (auto& c : object->_components) {
        // OnDestroy comes before ForgetOwner, so a routine or delayed call that the handler itself
        // starts for this component is dropped as well.
        c->OnDestroy();
        ForgetOwner(c.get());
    }
    if (_press.object == object) _press = {};
}

void Engine::DestroyPending() {
    // Nothing was destroyed since the last time: no object needs looking at.
    if (!_destroyPending) return;
    _destroyPending = false;
    bool any = false;
    for (auto& o : _objects)
        if (o->_destroyed) {
            DestroyNow(o.get());
            any = true;
        }
    if (!any) return;
    HierarchyChanged();
    // Detach from surviving parents, then free.
    for (auto& o : _objects)
        if (o->_destroyed && o->_parent && !o->_parent->_destroyed) {
            // Only a surviving parent needs its child list mended; a parent that is going too
            // takes its list with it.
            auto& siblings = o->_parent->_children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), o.get()), siblings.end());
        }
    // A routine may be stopped from inside its own step. Its state must outlive that step, so it
    // is kept while it is running and erased on a later pass.
    _routines.erase(std::remove_if(_routines.begin(), _routines.end(),
                                   [](const auto& r) { return r->stopped && !r->running; }),
                    _routines.end());
    _objects.erase(std::remove_if(_objects.begin(), _objects.end(),
                                  [](const auto& o) { return o->_destroyed; }),
                   _objects.end());
}

// ---- scenes ----------------------------------------------------------------------------

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    // The order of registration gives each scene its build index.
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
    // Only the name is noted; Frame builds the scene at its very end, so the caller's objects live
    // on until then. A second request in the same frame replaces the first.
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
        // This load is not stored, so no frame advances it.
        return load;
    }
    // There is one slot: a new request replaces one under way, whose handle then stops advancing.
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
    // Unlike LoadScene, this builds inside the call: objects that do not survive are freed before
    // it returns, and pointers to them are dead.
    BuildScene(name);
}

void Engine::BuildScene(const std::string& name) {
    // Everything not marked to survive goes; survivors keep their children.
    auto survives = [](const GameObject* o) {
        // A mark on any ancestor is enough, so the walk goes up to the root.
        for (; o; o = o->parent())
            if (o->dontDestroyOnLoad) return true;
        return false;
    };
    for (auto& o : _objects)
        if (!survives(o.get())) o->_destroyed = true;
    // The marks above bypass Destroy, so the flag is raised by hand; without it DestroyPending
    // would return at once and the old objects would stay.
    _destroyPending = true;
    HierarchyChanged();
    DestroyPending();
    _activeScene = name;
    // Awake waits until the builder is done, so it can find every object the builder made.
    _building = true;
    _scenes[static_cast<size_t>(SceneIndex(name))].builder(*this);
    _building = false;
    AwakePending();
}

// ---- frame -------------------------------------------------------------------------------

void Engine::Frame(float delta, float realDelta, float motionDelta) {
    _time.frameCount++;
    _time.deltaTime = delta;
    // A negative motion delta means the same as delta, and a larger one is cut to it: delta 0.1
    // with motion 0.5 gives 0.1.
    _time.motionDeltaTime = motionDelta < 0 ? delta : std::min(motionDelta, delta);
    _time.time += delta;
    _time.realtimeSinceStartup += realDelta < 0 ? delta : realDelta;
    _wakeWithin = kNever;

    // The order matters: input comes before the updates that react to it, and drawing sees the
    // results of updates, routines and delayed calls. Destroying and scene changes wait for the
    // end, when no walk over the objects is under way.
    RouteInput();
    RunStartsAndUpdates();
    RunRoutines(false);
    RunDelayedCalls();
    if (_render) _render(*this);
    RunRoutines(true);
    _input.EndFrame();
    DestroyPending();
    if (_asyncLoad && !_asyncLoad->isDone) {
        // Loading is quick here; the progress still moves over a few frames so a bar shows.
        _asyncLoad->progress = std::min(0.9f, _asyncLoad->progress + 0.3f);
        // From a progress of 0 the steps are 0.3, 0.6 and 0.9, so the scene is built on the third
        // frame.
        if (_asyncLoad->progress >= 0.9f) {
            // The slot is emptied before building, so a new asynchronous load requested by the
            // builder or an Awake is not lost. The local pointer keeps this one alive to be marked
            // done.
            auto load = _asyncLoad;
            _asyncLoad.reset();
            BuildScene(_asyncScene);
            load->progress = 1;
            load->isDone = true;
        }
    }
    if (!_pendingScene.empty()) {
        // Cleared before the build, so a LoadScene called during it stands and is carried out at
        // the end of the next frame.
        std::string name = std::move(_pendingScene);
        _pendingScene.clear();
        BuildScene(name);
    }
}

void Engine::LiveObjects(std::vector<GameObject*>& out) const {
    out.clear();
    for (auto& o : _objects)
        if (!o->destroyed()) out.push_back(o.get());
}

void Engine::RunStartsAndUpdates() {
    // The walk lists are kept between frames so that a frame allocates nothing; a scene
    // object created during the walk is not in them, as before (nothing but this walk
    // rebuilds them).
    std::vector<GameObject*>& objects = _walk;
    // Only a new component, or one whose object became active, can start: while the
    // hierarchy stays as the last walk saw it, none can.
    if (_startsPending || _startsWalked != _hierarchyVersion) {
        _startsPending = false;
        // Noted before the walk: if a Start changes the hierarchy, the versions differ again and
        // the next frame looks once more.
        _startsWalked = _hierarchyVersion;
        LiveObjects(objects);
        for (GameObject* o : objects) {
            if (o->destroyed() || !o->ActiveInHierarchy()) continue;
            // Walked by index with the size read anew, as a Start may add components to its own
            // object and move the array. Those are then started in this same walk.
            for (size_t i = 0; i < o->_components.size(); ++i) {
                Component* c = o->_components[i].get();
                if (!c->started) {
                    c->started = true;
                    c->Start();
                }
            }
        }
    }
    // Only the components whose kind has an Update of its own, in the order of their
    // objects and, within one, of their components.
    if (_updateWalkVersion != _hierarchyVersion) {
        _updateWalkVersion = _hierarchyVersion;
        _updateWalk.clear();
        for (auto& o : _objects)
            if (!o->destroyed())
                for (auto& c : o->_components)
                    if (c->_updates) {
                        // The index lets NoteResting reach this entry directly instead of
                        // searching the list.
                        c->_walkIndex = static_cast<int32_t>(_updateWalk.size());
                        _updateWalk.push_back({o.get(), c.get(), c->_resting});
                    }
    }
    // While an object is active it is checked again before each component; once it is found
    // inactive or destroyed, the rest of its entries are passed over. If the second of three
    // components deactivates the object, the third gets no Update.
    GameObject* seen = nullptr;
    bool skip = false;
    for (size_t i = 0; i < _updateWalk.size(); ++i) {
        const Updating& u = _updateWalk[i];
        if (u.resting) continue;
        // An update may deactivate or destroy its own object: the rest of it then waits.
        if (u.object != seen || !skip) {
            seen = u.object;
            skip = seen->destroyed() || !seen->ActiveInHierarchy();
        }
        // A component can be in this list before its Start has run, for instance when another
        // object's Start added it; its updates wait until then.
        if (!skip && u.component->started) u.component->Update();
    }
}

void Engine::NoteResting(const Component& c) {
    // The index may be -1, left from an older list, or copied from the original by Clone, so the
    // entry must also name this very component. When it does not, nothing is lost: the next
    // rebuild reads the component's own flag.
    auto i = static_cast<size_t>(c._walkIndex);
    if (c._walkIndex >= 0 && i < _updateWalk.size() && _updateWalk[i].component == &c)
        _updateWalk[i].resting = c._resting;
}

void Engine::DrawGui(Gui& gui) {
    // Only the objects with a component whose kind draws an overlay of its own.
    if (_guiWalkVersion != _hierarchyVersion) {
        _guiWalkVersion = _hierarchyVersion;
        _guiWalk.clear();
        for (auto& o : _objects) {
            if (o->destroyed()) continue;
            for (auto& c : o->_components)
                if (c->_draws) {
                    // One entry per object is enough, since the loop below goes through all its
                    // components.
                    _guiWalk.push_back(o.get());
                    break;
                }
        }
    }
    for (GameObject* o : _guiWalk) {
        // The list is rebuilt only when the hierarchy version moves, so the object's state is
        // tested again at drawing time, which also covers one destroyed by an earlier OnGUI.
        if (o->destroyed() || !o->ActiveInHierarchy()) continue;
        for (auto& c : o->_components)
            if (c->started && c->_draws) c->OnGUI(gui);
    }
}

}  // namespace mj
