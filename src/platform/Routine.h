#pragma once

#include <exception>
#include <memory>
#include <utility>

#include "platform/Coroutine.h"

namespace mj {

class WebRequest;

// What a routine waits for at the end of a step.
enum class WaitKind { None, NextFrame, Seconds, EndOfFrame, Reply };

struct Wait {
    WaitKind kind = WaitKind::None;
    float seconds = 0;
    WebRequest* request = nullptr;  // for Reply
};

// A multi-frame operation written as a coroutine. Each step ends with `co_await` of one
// wait (NextFrame{}, WaitForSeconds{s}, WaitForReply{request, s}, EndOfFrame{}); the engine's
// routine runner resumes it when the wait is over. A Routine does nothing until it is started on a
// component (Component::StartRoutine), and that call runs its first step at once.
class Routine {
  public:
    struct promise_type {
        Wait wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _h(h) {}
    Routine(Routine&& other) noexcept : _h(std::exchange(other._h, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _h = std::exchange(other._h, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(_h); }
    bool Done() const { return !_h || _h.done(); }
    // Runs one step; returns false once the routine has no further step.
    bool Step() {
        if (Done()) return false;
        _h.promise().wait = {};
        _h.resume();
        return !_h.done();
    }
    const Wait& CurrentWait() const { return _h.promise().wait; }
    std::exception_ptr Error() const { return _h ? _h.promise().error : nullptr; }

  private:
    void Reset() {
        if (_h) _h.destroy();
        _h = {};
    }
    Handle _h;
};

// Awaiters. They are trivial on purpose: g++ 12 miscompiles awaiters with non-trivial
// members in a co_await statement.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {WaitKind::NextFrame, 0};
    }
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {WaitKind::Seconds, seconds};
    }
    void await_resume() const noexcept {}
};

// Until a web request is done, or `seconds` of game time have passed, whichever comes
// first. The engine polls the request each frame; a frame loop may sleep meanwhile, since
// the web client wakes it when the reply arrives.
struct WaitForReply {
    WebRequest* request;
    float seconds;
    WaitForReply(WebRequest* r, float s) : request(r), seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {WaitKind::Reply, seconds, request};
    }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {WaitKind::EndOfFrame, 0};
    }
    void await_resume() const noexcept {}
};

}  // namespace mj
