#include "platform/sdl/SdlApp.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/SystemShell.h"
#include "platform/sdl/RendererChoice.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlResources.h"
#include "platform/sdl/SdlTexture.h"

namespace mj {

namespace {
// Drivers that show nothing on screen. SDL falls back to them when it finds no display;
// the game only runs on them when the user asked for one by name.
bool IsInvisibleDriver(const char* name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
                    std::strcmp(name, "evdev") == 0);
}

// The game reads keys, never typed text, so X's table of compose sequences (dead keys to
// accented letters), which Xlib parses when SDL opens its input method, would cost some
// 7 ms and 0.7 MiB at start for nothing. A table the player chose is read as usual, and
// the variable is gone again before anything the game starts could inherit it.
bool InitVideoWithoutComposeTable() {
#ifndef __EMSCRIPTEN__
    if (std::getenv("XCOMPOSEFILE") == nullptr) {
        setenv("XCOMPOSEFILE", "/dev/null", 0);
        bool ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        unsetenv("XCOMPOSEFILE");
        return ok;
    }
#endif
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

// Reads through the app, so that it follows a renderer made anew.
class SdlScreenCapture : public ScreenCapture {
  public:
    SdlScreenCapture(SdlApp& app, Engine& engine) : _app(app), _engine(engine) {}
    int ScreenWidth() const override { return _app.renderer().canvasFit().PixelWidth(); }
    int ScreenHeight() const override { return _app.renderer().canvasFit().PixelHeight(); }
    std::string CapturePng() override { return _app.renderer().CapturePng(_engine); }

  private:
    SdlApp& _app;
    Engine& _engine;
};
}  // namespace

bool SdlApp::CreateRenderer(std::string& error) {
    _sdlRenderer = CreateWindowRenderer(_window, _engine->log(), error);
#ifdef __EMSCRIPTEN__
    // Without WebGL a page gets SDL's software renderer, whose picture is one pixel per
    // point, put at the canvas's top left: a canvas at device pixels would show it in a
    // corner while touches are placed for the whole screen. The window is made again at one
    // pixel per point; the page's style then stretches the canvas over the screen.
    SDL_RendererInfo info{};
    if (_sdlRenderer && SDL_GetRendererInfo(_sdlRenderer, &info) == 0 &&
        (info.flags & SDL_RENDERER_SOFTWARE) &&
        (SDL_GetWindowFlags(_window) & SDL_WINDOW_ALLOW_HIGHDPI)) {
        SDL_DestroyRenderer(_sdlRenderer);
        _sdlRenderer = nullptr;
        if (!ReopenWindow(SDL_WINDOW_ALLOW_HIGHDPI, error)) return false;
        _sdlRenderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    }
#endif
    if (!_sdlRenderer && error.empty())
        error = std::string("Cannot draw into the window: ") + SDL_GetError();
    return _sdlRenderer != nullptr;
}

bool SdlApp::ReopenWindow(uint32_t dropFlags, std::string& error) {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    Uint32 flags =
        SDL_GetWindowFlags(_window) &
        (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_FULLSCREEN_DESKTOP) &
        ~dropFlags;
    std::string title = SDL_GetWindowTitle(_window);
    SDL_DestroyWindow(_window);
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(160, w), std::max(90, h), flags);
    if (!_window) {
        error = std::string("Cannot open a window: ") + SDL_GetError();
        return false;
    }
    return true;
}

bool SdlApp::RecreateRenderer(bool newWindow, std::string& error) {
    // Every renderer texture goes with the old renderer: pictures forget theirs first, so
    // that none is freed twice, and upload again when next drawn.
    _renderer.reset();
    SdlTexture::ForgetRendererCopies();
    if (_sdlRenderer) SDL_DestroyRenderer(_sdlRenderer);
    _sdlRenderer = nullptr;
    if (newWindow && !ReopenWindow(0, error)) return false;
    if (!CreateRenderer(error)) return false;
    _renderer = std::make_unique<SdlRenderer>(_window, _sdlRenderer, _fontFolder, _engine->log());
    _engine->SetCanvasSize(_renderer->canvasFit().CanvasSize());
    _engine->log().Info("The window has a new renderer; every picture is uploaded again");
    return true;
}

std::unique_ptr<SdlApp> SdlApp::Create(const SdlAppConfig& config, Services services,
                                       std::string& error) {
    std::unique_ptr<SdlApp> app(new SdlApp());
    if (!app->Open(config, services, error)) return nullptr;
    return app;
}

bool SdlApp::DisplaySize(int& width, int& height) {
    width = height = 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    return width > 0 && height > 0;
}

bool SdlApp::Open(const SdlAppConfig& config, Services services, std::string& error) {
    _startCounter = SDL_GetPerformanceCounter();
    _clock = config.clock;
    if (_clock) _clockStart = _clock();
    _fixedStep = config.fixedStep;
    // With a fixed game step, game time goes with the number of frames: fewer frames
    // would slow the game down, so the rate stays full.
    _pacer = FramePacer(config.fixedStep <= 0 && !config.steadyFrames);
    _endAfter = config.endAfterSeconds;
    // The software renderer starts several times faster on X11 when the window's pixels
    // are not routed through OpenGL; a user setting of the variable still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if (!InitVideoWithoutComposeTable()) {
        error = std::string("Cannot open a window: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (IsInvisibleDriver(driver) && !(requested && *requested)) {
        error = std::string("No display found (SDL picked its invisible '") + driver +
                "' driver). Run inside a desktop session, or set SDL_VIDEODRIVER (for example "
                "SDL_VIDEODRIVER=x11 with DISPLAY set, or SDL_VIDEODRIVER=dummy to run without a "
                "window).";
        SDL_Quit();
        return false;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    _window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(160, config.width), std::max(90, config.height), flags);
    if (!_window) {
        error = std::string("Cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    SDL_SetWindowMinimumSize(_window, 320, 180);
    _engine = std::make_unique<Engine>(services);
    if (!CreateRenderer(error)) return false;

    // Work finished on another thread ends the loop's sleep with an event of its own.
    _wakeEvent = SDL_RegisterEvents(1);
    if (_wakeEvent != static_cast<uint32_t>(-1))
        _engine->SetWaker([type = _wakeEvent] {
            SDL_Event wake{};
            wake.type = type;
            SDL_PushEvent(&wake);
        });
    Log& log = _engine->log();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(_sdlRenderer, &info);
    log.Info(std::string("Window on video driver ") + driver + ", renderer " +
             (info.name ? info.name : "?"));
    _resources = std::make_unique<SdlResources>(config.assetDir, log, config.lateSounds,
                                                config.pictureDecoder);
    if (config.makeAudio) _audio = config.makeAudio(log);
    if (!_audio) _audio = std::make_unique<SdlAudioDevice>(log);
    _fontFolder = config.assetDir + "/fonts";
    _renderer = std::make_unique<SdlRenderer>(_window, _sdlRenderer, _fontFolder, log);
    // Scenes built before the first frame are laid out for the window's shape already.
    _engine->SetCanvasSize(_renderer->canvasFit().CanvasSize());
    _capture = std::make_unique<SdlScreenCapture>(*this, *_engine);
    _input = std::make_unique<SdlInput>(_engine->input());
    Services& s = _engine->services();
    s.resources = _resources.get();
    s.audio = _audio.get();
    s.capture = _capture.get();
    _engine->SetRenderHook([this](Engine& e) {
        double start = SecondsSinceStart();
        _drewThisFrame = _renderer->RenderIfChanged(e);
        _renderMs = (SecondsSinceStart() - start) * 1000.0;
    });

    _iconPath = config.assetDir + "/" + config.iconResource + ".png";
    SDL_ShowWindow(_window);
    if (config.fullscreen) ToggleFullscreen();
    return true;
}

SdlApp::~SdlApp() {
    // Pictures and sounds held by scene objects go while the renderer and mixer still exist.
    _input.reset();
    _engine.reset();
    _capture.reset();
    _renderer.reset();
    if (_resources) _resources->ReleaseGpuTextures();
    _resources.reset();
    _audio.reset();
    if (_sdlRenderer) SDL_DestroyRenderer(_sdlRenderer);
    if (_window) SDL_DestroyWindow(_window);
    SDL_Quit();
}

double SdlApp::SecondsSinceStart() const {
    if (_clock) return _clock() - _clockStart;
    return static_cast<double>(SDL_GetPerformanceCounter() - _startCounter) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlApp::ToggleFullscreen() {
#ifdef __EMSCRIPTEN__
    const bool full = (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
#else
    if (_fullscreen)
        LeaveFullscreen();
    else
        EnterFullscreen();
#endif
    _renderer->Invalidate();
}

// A window manager draws the frame round a window and tells its size later; SDL places a
// window by its frame, from the frame size it last heard of. A move made before the new
// border is known would put a borderless window off the screen by the old frame's size:
// the border's news is waited for (briefly: a manager that never tells is not waited on).
void SdlApp::AwaitBorders(bool framed) {
    constexpr int kMostWaitMs = 300, kStepMs = 5;
    for (int waited = 0; waited <= kMostWaitMs; waited += kStepMs) {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(_window, &top, &left, &bottom, &right) != 0) return;
        if ((top + left + bottom + right > 0) == framed) return;
        SDL_PumpEvents();
        SDL_Delay(kStepMs);
    }
}

// Fullscreen is a borderless window over the whole display. SDL's own fullscreen request
// goes to the window manager, and where none answers it SDL takes the screen's size for
// the window's and lays out for it while the window keeps its own. A move and a resize
// are carried out by the display server itself when no manager stands between, and the
// size SDL reports afterwards is the one the window really has; a window manager takes a
// borderless window the size of its screen for a fullscreen one.
void SdlApp::EnterFullscreen() {
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(_window)), &display) != 0 ||
        display.w <= 0 || display.h <= 0) {
        _engine->log().Warning(std::string("Fullscreen is not available: ") + SDL_GetError());
        return;
    }
    SDL_GetWindowPosition(_window, &_windowed.x, &_windowed.y);
    SDL_GetWindowSize(_window, &_windowed.w, &_windowed.h);
    int top = 0, left = 0, bottom = 0, right = 0;
    _framed = SDL_GetWindowBordersSize(_window, &top, &left, &bottom, &right) == 0 &&
              top + left + bottom + right > 0;
    SDL_SetWindowBordered(_window, SDL_FALSE);
    AwaitBorders(false);
    SDL_SetWindowPosition(_window, display.x, display.y);
    SDL_SetWindowSize(_window, display.w, display.h);
    _fullscreen = true;
}

void SdlApp::LeaveFullscreen() {
    SDL_SetWindowBordered(_window, SDL_TRUE);
    if (_framed) AwaitBorders(true);
    if (_windowed.w > 0 && _windowed.h > 0) {
        SDL_SetWindowSize(_window, _windowed.w, _windowed.h);
        SDL_SetWindowPosition(_window, _windowed.x, _windowed.y);
    }
    _fullscreen = false;
}

void SdlApp::HandleEvent(const SDL_Event& event) {
    ++_eventsHandled;
    if (_audio->HandleEvent(event)) return;
    switch (_input->Handle(event, _renderer->canvasFit())) {
        case SdlInput::Action::Quit:
            _quit = true;
            break;
        case SdlInput::Action::ToggleFullscreen:
            ToggleFullscreen();
            break;
        case SdlInput::Action::Redraw:
            _renderer->Invalidate();
            break;
        case SdlInput::Action::Background:
            SetBackground(true);
            break;
        case SdlInput::Action::Foreground:
            SetBackground(false);
            break;
        case SdlInput::Action::None:
            break;
    }
}

void SdlApp::SetBackground(bool background) {
    if (background == _background) return;
    _background = background;
    _audio->SetPaused(background);
    _engine->log().Info(background ? "In the background: play and sound pause"
                                   : "Back in the foreground: play and sound go on");
    if (background) return;
    // The time spent away is no game time: the next frame is one frame after this moment.
    double now = SecondsSinceStart();
    if (_lastFrame >= 0) _lastFrame = now - kFrameSeconds;
    _nextFrame = now;
    _stillGap = 0;
    _pacer.Woken();
    _renderer->Invalidate();
}

bool SdlApp::KeepRunning() const {
    SystemShell* shell = _engine->services().shell;
    return !_quit && !(shell && shell->QuitRequested());
}

void SdlApp::Wake() {
    _pacer.Woken();
    _stillGap = 0;
    if (_lastFrame >= 0) _nextFrame = std::min(_nextFrame, SecondsSinceStart());
}

bool SdlApp::Step() {
    SDL_Event event;
    bool any = false;
    while (SDL_PollEvent(&event)) {
        HandleEvent(event);
        any = true;
    }
    if (any) {
        // Input is answered at once, at the full rate.
        _pacer.Woken();
        _stillGap = 0;
        _nextFrame = _lastFrame < 0 ? 0 : std::min(_nextFrame, SecondsSinceStart());
    }
    double now = SecondsSinceStart();
    if (!_quit && !_background && (_lastFrame < 0 || now + FramePacer::kEarlySeconds >= _nextFrame))
        RunFrame(now);
    return KeepRunning();
}

double SdlApp::SecondsUntilNextFrame() const {
    if (_background) return Engine::kNever;
    if (_lastFrame < 0) return 0;
    double now = SecondsSinceStart();
    double next = _endAfter > 0 ? std::min(_nextFrame, _endAfter) : _nextFrame;
    return std::max(0.0, next - now);
}

bool SdlApp::Tick() {
    if (_background) {
        // Nothing runs until the app comes back; the wait wakes for its event.
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 250)) {
            HandleEvent(event);
            while (SDL_PollEvent(&event)) HandleEvent(event);
        }
        return KeepRunning();
    }
    double wait = SecondsUntilNextFrame();
    SDL_Event event;
    bool woken;
    if (std::isinf(wait)) {
        woken = SDL_WaitEvent(&event) != 0;
    } else {
        // Rounded up: waking a little late is harmless, waking early would spin.
        woken = SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(wait * 1000.0))) != 0;
    }
    if (woken) {
        // The time the still table stood is a frame of its own, before the input is seen:
        // what the input starts begins from now, not from when the loop fell asleep.
        bool caughtUp = false;
        if (_pacer.Idle() && _stillGap > 0 && SecondsSinceStart() - _lastFrame > kFrameSeconds) {
            RunFrame(SecondsSinceStart());
            caughtUp = true;
        }
        HandleEvent(event);
        while (SDL_PollEvent(&event)) HandleEvent(event);
        // Input is answered at the full rate, at once.
        _pacer.Woken();
        _stillGap = 0;
        if (caughtUp)
            _nextFrame = _lastFrame;
        else if (_lastFrame >= 0)
            _nextFrame = std::min(_nextFrame, _lastFrame + FramePacer::kActivePeriod);
    }
    double now = SecondsSinceStart();
    if (!_quit && !_background && (_lastFrame < 0 || now + FramePacer::kEarlySeconds >= _nextFrame))
        RunFrame(now);
    if (_endAfter > 0 && SecondsSinceStart() >= _endAfter) _quit = true;
    return KeepRunning();
}

void SdlApp::RunFrame(double now) {
    double real = _lastFrame < 0 ? kFrameSeconds : now - _lastFrame;
    double scheduled = _lastFrame < 0 ? now : _nextFrame;
    _lastFrame = now;
    // A long frame is a hitch (the machine was busy): the game does not jump ahead by it.
    // A still table's planned sleep is time that passed, and the clock counts it; nothing
    // moved in it, so a motion that starts now moves by one frame, not by the whole sleep.
    double longest = 0.1 + _stillGap;
    float delta = _fixedStep > 0 ? _fixedStep : static_cast<float>(std::clamp(real, 0.0, longest));
    float motion =
        _wasStill ? std::min(delta, static_cast<float>(FramePacer::kActivePeriod)) : delta;
    _drewThisFrame = false;
    // The frame lays itself out on the canvas of the window's present shape.
    _renderer->Fit();
    _engine->SetCanvasSize(_renderer->canvasFit().CanvasSize());
    _engine->Frame(delta, static_cast<float>(real), motion);
    _input->AfterFrame();
    double done = SecondsSinceStart();
    _pacer.FrameRan(_renderer->ChangedLastFrame(), real);
    _stillness.FrameRan(_renderer->ChangedLastFrame(), real);
    _nextFrame = _pacer.NextFrameAt(scheduled, now, done, _engine->SecondsUntilDue());
    _stillGap = _pacer.Idle() && !std::isinf(_nextFrame) ? _nextFrame - now : 0;
    _wasStill = _pacer.Idle();
    if (onFrame)
        onFrame(
            {_engine->time().frameCount, now, (done - now) * 1000.0, _renderMs, _drewThisFrame});
    if (_drewThisFrame && !_iconPath.empty()) SetWindowIcon();
}

void SdlApp::SetWindowIcon() {
    // The icon waits for the first frame: decoding it first would hold that frame back.
    Raster pixels;
    std::string error;
    if (DecodePictureFile(_iconPath, pixels, error)) {
        if (SDL_Surface* icon =
                SDL_CreateRGBSurfaceWithFormatFrom(pixels.rgba.data(), pixels.width, pixels.height,
                                                   32, pixels.width * 4, SDL_PIXELFORMAT_RGBA32)) {
            SDL_SetWindowIcon(_window, icon);
            SDL_FreeSurface(icon);
        }
    } else {
        Log& log = _engine->log();
        log.Info("No window icon: " + log.Outside(_iconPath) + ": " + log.Outside(error));
    }
    _iconPath.clear();
}

}  // namespace mj
