/*
 * Smooths the frame time on each update, even while the overlay is hidden, so the figures are
 * already settled when it appears.
 */
#include "shell/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "platform/Engine.h"
#include "platform/Gui.h"

namespace mj {

void FPSDisplay::Update() {
    // Moves the average a tenth of the way to the new value: from 0.010 s, one frame of 0.020 s
    // gives 0.011 s.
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
    int h = gui.ScreenHeight();
    // Two percent of the height in whole pixels: 1080 gives 21.
    int s = h * 2 / 100;
    float size = static_cast<float>(s);
    float canvasHeight = engine().CanvasSize().y;
    // Canvas units become pixels: an inset of 40 on a canvas 720 high and a screen 1080 high gives
    // 60.
    float top = canvasHeight > 0 ? topInset * static_cast<float>(h) / canvasHeight : 0;
    std::string text = Text();
    // About the width of the text in the overlay's font (digits are some 0.6 em wide).
    float width = 0.62f * size * static_cast<float>(text.size());
    float pad = std::round(size * 0.35f);
    gui.DrawBox({pad, top + pad, width + 2 * pad, size + pad}, {0.98f, 0.96f, 0.90f, 0.88f});
    gui.DrawLabel({2 * pad, top + pad * 1.5f, width, size}, text, s, TextAlign::UpperLeft,
                  {0, 0, 0.5f, 1});
}

}  // namespace mj
