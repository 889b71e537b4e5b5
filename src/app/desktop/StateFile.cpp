#include "app/desktop/StateFile.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/ScreenState.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlRenderer.h"

namespace mj {

namespace {

nlohmann::ordered_json Describe(SdlApp& app) {
    const CanvasFit& box = app.renderer().canvasFit();
    nlohmann::ordered_json s =
        DescribeScreen(app.engine(), [&box](Vector2 p) { return box.CanvasToPoint(p); });
    int wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(app.window(), &wx, &wy);
    SDL_GetWindowSize(app.window(), &ww, &wh);
    s["window"] = {{"x", wx}, {"y", wy}, {"w", ww}, {"h", wh}};
    return s;
}

}  // namespace

void StateFile::Update() {
    // Sparks flying change no word of it: a frame in which they alone moved is not
    // described (that would cost more than drawing them).
    const FrameSignature shown = _app.renderer().LastSignature();
    const bool sparksAlone = _described && shown.world == _shown.world &&
                             shown.steady == _shown.steady && shown.screen != _shown.screen;
    _described = true;
    _shown = shown;
    if (sparksAlone) return;
    std::string text = Describe(_app).dump(1);
    if (text == _last) return;
    _last = text;
    std::string temporary = _path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << text << "\n";
        if (!out) return;
    }
    std::error_code ignored;
    std::filesystem::rename(temporary, _path, ignored);
}

}  // namespace mj
