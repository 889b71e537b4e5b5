#pragma once

#include "platform/Component.h"

namespace mj {

class Engine;

// The game's advertising component. Instance looks it up among the loaded objects; it is
// never created on demand, so with none loaded callers get null and go on without ads.
class AddsManager : public ComponentBase<AddsManager> {
public:
    static AddsManager* Instance(Engine& engine);
    void ShowAdds();

private:
    static inline AddsManager* instance = nullptr;
};

}  // namespace mj
