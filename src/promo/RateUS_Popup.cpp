/*
 * Counts the calls of CheckRateUS and shows the popup when the count passes a limit, until a
 * stored flag says the app was rated. A second popup object destroys itself in Awake, so the
 * counter lives in one place.
 */
#include "promo/RateUS_Popup.h"

#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/SystemShell.h"

namespace mj {

void RateUS_Popup::Awake() {
    if (!instance) {
        instance = this;
        gameObject().dontDestroyOnLoad = true;
    } else if (instance != this) {
        engine().Destroy(&gameObject());
    }
}

RateUS_Popup::~RateUS_Popup() {
    // A duplicate on its way out must not clear the pointer to the popup that stays.
    if (instance == this) instance = nullptr;
}

void RateUS_Popup::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void RateUS_Popup::CheckRateUS() {
    auto* prefs = engine().services().prefs;
    if (prefs && prefs->GetInt(isRated, 0) != 0) return;
    // With the default of 3 the popup appears on the fourth call and, as the count restarts, every
    // fourth call after it.
    if (++rateUScount > displayPopupAfter) {
        rateUScount = 0;
        if (popUp) popUp->SetActive(true);
    }
}

void RateUS_Popup::SetGameAsRated() {
    if (auto* prefs = engine().services().prefs) prefs->SetInt(isRated, 1);
}

void RateUS_Popup::btnRateClick() {
    if (popUp) popUp->SetActive(false);
    if (auto* shell = engine().services().shell)
        shell->OpenURL(engine().settings().GetString("storeAppPageLink") + shell->AppIdentifier());
    SetGameAsRated();
}

void RateUS_Popup::btnNoClick() {
    if (popUp) popUp->SetActive(false);
}

}  // namespace mj
