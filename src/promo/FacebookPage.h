#pragma once

#include <string>

#include "platform/Component.h"

namespace mj {

// Opens the maker's social page: in the social network's app when it is installed, else
// on the web.
class FacebookPage : public ComponentBase<FacebookPage> {
  public:
    static inline const std::string socialAppPackage = "com.facebook.katana";

    void ButtonClick();
    // Whether the package is among the installed ones, asked through the Android bridge;
    // false where there is no bridge.
    bool checkPackageAppIsPresent(const std::string& package);
};

}  // namespace mj
