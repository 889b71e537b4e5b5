/*
 * Clicked starts a coroutine that goes from screen capture through a file to the send intent.
 * isProcessing is set for its whole length. The path carries the outcome: a failed capture or
 * write leaves it empty, which skips the intent, yet onShared still fires.
 */
#include "promo/ShareChanged.h"

#include <cstdio>

#include "platform/AndroidBridge.h"
#include "platform/Engine.h"
#include "platform/ScreenCapture.h"
#include "platform/SystemShell.h"

namespace mj {

std::tm ShareChanged::LocalTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string ShareChanged::ScreenshotName(const std::tm& when) {
    char text[64];
    // strftime returns 0 when the result does not fit and leaves the buffer's contents
    // unspecified, so a fixed name stands in.
    if (std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &when) == 0) return "screenshot.png";
    return std::string(text) + ".png";
}

void ShareChanged::Clicked() {
    if (isProcessing) return;
    StartRoutine(ShareScreenshot());
}

std::string ShareChanged::WriteScreenshot(const std::string& png) {
    SystemShell* shell = engine().services().shell;
    if (!shell) return {};
    const std::string path = shell->DataFolder() + "/" + ScreenshotName(localTime());
    std::FILE* out = std::fopen(path.c_str(), "wb");
    bool written = out && std::fwrite(png.data(), 1, png.size(), out) == png.size();
    // Buffered bytes may reach the file only at fclose, so a failed close counts as a failed
    // write.
    if (out && std::fclose(out) != 0) written = false;
    if (!written) {
        engine().log().Error("Screenshot could not be written to " + path);
        return {};
    }
    return path;
}

Routine ShareChanged::ShareScreenshot() {
    isProcessing = true;
    engine().log().Info("shareCall");
    co_await EndOfFrame{};
    ScreenCapture* capture = engine().services().capture;
    const std::string png = capture ? capture->CapturePng() : std::string();
    std::string path;
    if (png.empty())
        engine().log().Error("The screen could not be read for the screenshot");
    else
        path = WriteScreenshot(png);
    SystemShell* shell = engine().services().shell;
    AndroidBridge* bridge = engine().services().android;
    if (!path.empty() && bridge && shell && !shell->IsEditor()) {
        AndroidBridge::SendIntent intent;
        intent.type = shareType;
        intent.text = engine().settings().GetString("shareText");
        intent.streamUri = "file://" + path;
        bridge->StartSendIntent(intent);
    }
    // Cleared before the event, so a listener that calls Clicked again is not turned away.
    // Listeners get the path even when no intent was started, as in the editor.
    isProcessing = false;
    onShared.Invoke(path);
}

}  // namespace mj
