/*
 * Decides after each frame whether the screen must be described again, and rewrites the file only
 * if the description differs from the last. AfterFrame filters out idle frames, Update those in
 * which only sparks moved, and the comparison with _last the rest.
 */
#include "app/desktop/StateFile.h"

#include <SDL.h>

#include <nlohmann/json.hpp>

#include "app/ScreenState.h"
#include "platform/Log.h"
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
    s["still"] = app.Still();
    s["events"] = app.EventsHandled();
    return s;
}

}  // namespace

void StateFile::AfterFrame(bool drawn) {
    if (drawn || _app.Still() != _still || _app.EventsHandled() != _events) Update();
}

void StateFile::Update() {
    // Compared before the next two lines overwrite the remembered values.
    const bool loopAsBefore = _still == _app.Still() && _events == _app.EventsHandled();
    _still = _app.Still();
    _events = _app.EventsHandled();
    // Sparks flying change no word of it: a frame in which they alone moved is not
    // described (that would cost more than drawing them).
    const FrameSignature shown = _app.renderer().LastSignature();
    // The first pass is never skipped, as nothing has been described yet.
    const bool sparksAlone = _described && shown.world == _shown.world &&
                             shown.steady == _shown.steady && shown.screen != _shown.screen;
    _described = true;
    _shown = shown;
    if (sparksAlone && loopAsBefore) return;
    std::string text = Describe(_app).dump(1);
    if (text == _last) return;
    // Stored before the write, so a failed write is tried again only when the text next changes.
    _last = text;
    std::string why;
    // Write runs first, so later changes are still written after a failure; _failed only silences
    // repeated log entries.
    if (_file.Write(text + "\n", why) || _failed) return;
    _failed = true;
    Log& log = _app.engine().log();
    log.Error("The state file " + log.Outside(_file.path()) + " " + why);
}

}  // namespace mj
