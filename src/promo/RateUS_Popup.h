#pragma once

#include <string>

#include "platform/Component.h"

namespace mj {

// The rate-the-app popup. The first one created in a run is the only one that lives.
class RateUS_Popup : public ComponentBase<RateUS_Popup> {
  public:
    static inline RateUS_Popup* instance = nullptr;
    static inline const std::string isRated = "isRated";

    int displayPopupAfter = 3;
    GameObject* popUp = nullptr;
    int rateUScount = 0;

    void Awake() override;
    ~RateUS_Popup() override;
    void OnDestroy() override;
    void CheckRateUS();
    void SetGameAsRated();
    void btnRateClick();
    void btnNoClick();
};

}  // namespace mj
