#pragma once

#include <functional>
#include <vector>

namespace mj {

// A list of listeners called in the order they were added.
template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;
    void AddListener(Listener l) { _listeners.push_back(std::move(l)); }
    void RemoveAllListeners() { _listeners.clear(); }
    void Invoke(Args... args) const {
        auto copy = _listeners;  // a listener may add listeners
        for (auto& l : copy) l(args...);
    }

  private:
    std::vector<Listener> _listeners;
};

}  // namespace mj
