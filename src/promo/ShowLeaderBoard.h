#pragma once

#include "platform/Component.h"

namespace mj {

// Signs the player in to the platform's social service; the outcome goes to the log.
class ShowLeaderBoard : public ComponentBase<ShowLeaderBoard> {
  public:
    void Clicked();
};

}  // namespace mj
