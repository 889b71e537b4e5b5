#pragma once

#include "platform/Component.h"

namespace mj {

// A timed hand-off: 2.0 s after its scene starts, the scene at build position 1 replaces it.
class LoadLevel : public ComponentBase<LoadLevel> {
  public:
    static constexpr float kDelaySeconds = 2.0f;
    void Start() override;
    void nextLevel();
};

}  // namespace mj
