/*
 * A click asks the Android bridge which packages are installed, and the answer picks which of two
 * settings keys supplies the address handed to the system shell; without a shell the click does
 * nothing.
 */
#include "promo/FacebookPage.h"

#include "platform/AndroidBridge.h"
#include "platform/Engine.h"
#include "platform/SystemShell.h"

namespace mj {

void FacebookPage::ButtonClick() {
    SystemShell* shell = engine().services().shell;
    if (!shell) return;
    const char* key =
        checkPackageAppIsPresent(socialAppPackage) ? "socialPageAppLink" : "socialPageWebLink";
    shell->OpenURL(engine().settings().GetString(key));
}

bool FacebookPage::checkPackageAppIsPresent(const std::string& package) {
    AndroidBridge* bridge = engine().services().android;
    if (!bridge) return false;
    const std::vector<std::string> installed = bridge->InstalledPackages();
    for (const std::string& name : installed)
        if (name == package) return true;
    return false;
}

}  // namespace mj
