#include "platform/web/WebShell.h"

#include <emscripten.h>
#include <sys/stat.h>

#include "platform/Log.h"
#include "platform/WebAddress.h"

namespace mj {

namespace {

// "noopener" keeps the new tab from reaching back into the game's page; with it the
// browser does not say whether the tab opened.
// clang-format off
EM_JS(void, mj_open_tab, (const char* url),
      { window.open(UTF8ToString(url), "_blank", "noopener,noreferrer"); });

EM_JS(void, mj_keep_screen_on, (int on), {
    var page = Module["mahjongPage"] || (Module["mahjongPage"] = {});
    page.wantWakeLock = !!on;
    if (!page.requestWakeLock) {
        page.requestWakeLock = function() {
            if (!navigator.wakeLock || page.wakeLock || !page.wantWakeLock) return;
            navigator.wakeLock.request("screen")
                .then(function(lock) {
                    page.wakeLock = lock;
                    lock.addEventListener(
                        "release", function() { page.wakeLock = null; });
                })
                .catch(function(){});
        };
        // The browser drops the lock while the page is hidden: asked for again on return.
        document.addEventListener(
            "visibilitychange", function() {
                if (document.visibilityState == "visible") page.requestWakeLock();
            });
    }
    if (on) {
        page.requestWakeLock();
    } else if (page.wakeLock) {
        page.wakeLock.release().catch(function(){});
        page.wakeLock = null;
    }
});
// clang-format on

}  // namespace

WebShell::WebShell(Log& log, std::string appIdentifier)
    : _log(log), _appIdentifier(std::move(appIdentifier)) {
    mkdir(kDataFolder, 0755);
}

std::string WebShell::VersionName() const {
    return MAHJONG_VERSION;
}

void WebShell::OpenURL(const std::string& url) {
    if (!IsWebAddress(url)) {
        _log.Error("Not opened (only http and https addresses are): \"" + _log.Outside(url) + "\"");
        return;
    }
    _log.Info("Opening " + _log.Outside(url));
    mj_open_tab(url.c_str());
}

void WebShell::Quit() {
    _log.Info("A page cannot close itself; the game goes on");
}

void WebShell::KeepScreenOn(bool on) {
    mj_keep_screen_on(on ? 1 : 0);
}

}  // namespace mj
