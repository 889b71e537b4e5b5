#include "shell/FPSDisplay.h"

#include <cstdio>

#include "platform/Engine.h"
#include "platform/Gui.h"

namespace mj {

void FPSDisplay::Update() {
    deltaTime += (engine().time().deltaTime - deltaTime) * 0.1f;
    if (engine().input().GetKeyDown(Key::F3)) overlayShown = !overlayShown;
    if (overlayShown) engine().WakeWithin(0);  // it shows the frame time: every frame
}

std::string FPSDisplay::Text() const {
    float msec = deltaTime * 1000.0f;
    float fps = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", static_cast<double>(msec),
                  static_cast<double>(fps));
    return text;
}

void FPSDisplay::OnGUI(Gui& gui) {
    if (!overlayShown) return;
    int w = gui.ScreenWidth(), h = gui.ScreenHeight();
    int s = h * 2 / 100;
    gui.DrawLabel({0, 0, static_cast<float>(w), static_cast<float>(s)}, Text(), s,
                  TextAlign::UpperLeft, {0, 0, 0.5f, 1});
}

}  // namespace mj
