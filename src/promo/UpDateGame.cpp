/*
 * Compares the running version with the one in the preference store, shows the prompt at start if
 * they differ, and answers its two buttons.
 */
#include "promo/UpDateGame.h"

#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/SystemShell.h"
#include "promo/MoreGame.h"

namespace mj {

bool UpDateGame::isUpdateRequire() const {
    SystemShell* shell = engine().services().shell;
    PreferenceStore* prefs = engine().services().prefs;
    if (!shell || !prefs) return false;
    const std::string running = shell->VersionName();
    // The running version is the default, so a store without a published version compares equal
    // and no prompt appears.
    const std::string published = prefs->GetString(MoreGame::Version, running);
    return !published.empty() && published != running;
}

void UpDateGame::Start() {
    if (isUpdateRequire() && upgradePopUp) upgradePopUp->SetActive(true);
}

void UpDateGame::btnUpdate() {
    if (SystemShell* shell = engine().services().shell)
        shell->OpenURL(engine().settings().GetString("storeAppPageLink") + shell->AppIdentifier());
}

void UpDateGame::btnCancel() {
    if (!restrictUpdate && upgradePopUp) upgradePopUp->SetActive(false);
}

}  // namespace mj
