#include "ads/AddsManager.h"

#include "platform/Engine.h"

namespace mj {

AddsManager* AddsManager::Instance(Engine& engine) {
    if (instance) {
        for (GameObject* o : engine.Objects())
            if (o->GetComponent<AddsManager>() == instance) return instance;
    }
    instance = engine.FindObjectOfType<AddsManager>();
    return instance;
}

void AddsManager::ShowAdds() {}

}  // namespace mj
