#include "promo/ShowLeaderBoard.h"

#include "platform/Engine.h"
#include "platform/SocialService.h"

namespace mj {

void ShowLeaderBoard::Clicked() {
    SocialService* social = engine().services().social;
    if (!social || social->IsSignedIn()) return;
    // The answer may come after this button is gone: it only needs the log.
    Log* log = &engine().log();
    social->Authenticate([log](bool success) {
        log->Info(std::string("Authenticated ") + (success ? "True" : "False"));
    });
}

}  // namespace mj
