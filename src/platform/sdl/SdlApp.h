#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/ScreenCapture.h"
#include "platform/Services.h"
#include "platform/sdl/DownloadedPictures.h"
#include "platform/sdl/FramePacer.h"

struct SDL_Renderer;
struct SDL_Window;
union SDL_Event;

namespace mj {

class AppAudio;
class Log;
class SdlInput;
class SdlRenderer;
class SdlResources;

struct SdlAppConfig {
    std::string title = "Mahjong";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::string assetDir;
    std::string iconResource = "icons/app";
    // Game seconds per frame; 0 runs game time with the clock.
    float fixedStep = 0;
    // Every frame at the full rate, even on a still table (a run that counts its frames).
    bool steadyFrames = false;
    // Real seconds after which the app ends; 0 for never. A sleeping loop wakes for it.
    double endAfterSeconds = 0;
    // The sound output; none given: the game's own mixer on an SDL audio device.
    std::function<std::unique_ptr<AppAudio>(Log&)> makeAudio;
    // Sounds (names as the game asks for them, e.g. "audio/music_1") that are not among the
    // assets at start but arrive later (a page fetches them after the first screens).
    std::vector<std::string> lateSounds;
    // Seconds since any fixed moment; empty for the machine's clock. A test drives the loop
    // by Step with a clock of its own, so that what it counts does not hang on the machine.
    std::function<double()> clock;
    // Makes the decoder of downloaded pictures; empty for the game's own (a worker thread).
    MakePictureDecoder pictureDecoder;
};

// What one frame cost, for measurements.
struct FrameReport {
    int64_t frame = 0;
    double startSeconds = 0;  // since the app was made
    double workMs = 0;        // the engine's frame, drawing included
    double renderMs = 0;      // the render hook: fingerprint, and drawing when drawn
    bool drawn = false;
};

// The game in a real window: SDL video, input, audio, textures and fonts behind
// the engine's services. The loop is one call per frame, so whoever owns the process drives
// it: main() calls Tick, which sleeps in the event wait between frames; a browser's frame
// callback calls Step, which never waits, and paces itself by SecondsUntilNextFrame. On a
// still table the loop sleeps until input, a wake from another thread (a web reply, the
// solver's verdict) or the engine's next due time: a still game costs nothing.
// While the app is in the background (SDL's background events: a phone's home key, a
// hidden browser tab) no frame runs, so the play clock stands still, and the sound pauses.
class SdlApp {
  public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    // Opens the window; null with `error` set when no window can be had. The given
    // services are kept; the app adds resources, audio and screen capture.
    static std::unique_ptr<SdlApp> Create(const SdlAppConfig& config, Services services,
                                          std::string& error);
    // The size of the first display's desktop; false where no display can be had. Starts
    // the video subsystem, which the app then goes on using.
    static bool DisplaySize(int& width, int& height);
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    Engine& engine() { return *_engine; }
    SdlRenderer& renderer() { return *_renderer; }
    SDL_Window* window() const { return _window; }

    // Waits for events until the next frame is due, then runs that frame. False once the
    // game is to end (window closed, or the game asked the shell to quit).
    bool Tick();
    // Handles the events that arrived and runs the frame if one is due (at once after
    // input), without waiting; false once the game is to end.
    bool Step();
    // How long the loop may sleep before its next frame is due; infinity while the table
    // is still and nothing is due (or the app is in the background): only input or a wake
    // brings the next frame. Any loop that drives the app (Tick, a browser's frame
    // callback) paces itself by this.
    double SecondsUntilNextFrame() const;
    bool InBackground() const { return _background; }
    // Whether the picture has stood still for a while (a lone change such as the clock's
    // next second aside), as the pacer judges it, also where frames come at a fixed rate.
    bool Still() const { return _stillness.Idle(); }
    // How many of SDL's events (input, window) the app has handled since it was made.
    uint64_t EventsHandled() const { return _eventsHandled; }
    // Makes a new renderer (in a new window when asked) and drops every picture the old
    // one held: a browser restores a lost graphics context empty.
    bool RecreateRenderer(bool newWindow, std::string& error);
    void RequestQuit() { _quit = true; }
    // Frames at the full rate again for something that came from outside SDL's events.
    void Wake();
    void ToggleFullscreen();
    double SecondsSinceStart() const;

    std::function<void(const FrameReport&)> onFrame;

  private:
    SdlApp() = default;
    bool Open(const SdlAppConfig& config, Services services, std::string& error);
    void RunFrame(double now);
    void HandleEvent(const SDL_Event& event);
    void SetBackground(bool background);
    bool KeepRunning() const;
    bool CreateRenderer(std::string& error);
    // Makes the window again at its size, without the given flags.
    bool ReopenWindow(uint32_t dropFlags, std::string& error);
    void SetWindowIcon();
    void EnterFullscreen();
    void LeaveFullscreen();
    // Until the window manager has told the window's new border (a frame or none).
    void AwaitBorders(bool framed);

    SDL_Window* _window = nullptr;
    SDL_Renderer* _sdlRenderer = nullptr;
    std::unique_ptr<SdlResources> _resources;
    std::unique_ptr<AppAudio> _audio;
    std::unique_ptr<ScreenCapture> _capture;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<SdlRenderer> _renderer;
    std::unique_ptr<SdlInput> _input;
    std::string _fontFolder;
    std::string _iconPath;  // set on the window after the first drawn frame
    uint64_t _startCounter = 0;
    std::function<double()> _clock;
    double _clockStart = 0;
    double _nextFrame = 0;
    double _lastFrame = -1;
    // While still: the planned sleep from the last frame to the next (0 otherwise).
    double _stillGap = 0;
    // The last frame left the loop still: the next one ends a sleep, however it is woken.
    bool _wasStill = false;
    bool _fullscreen = false;
    struct WindowPlace {
        int x = 0, y = 0, w = 0, h = 0;
    };
    WindowPlace _windowed;  // the window's place and size before fullscreen
    bool _framed = false;   // and whether a window manager framed it
    uint32_t _wakeEvent = 0;
    uint64_t _eventsHandled = 0;
    float _fixedStep = 0;
    double _endAfter = 0;
    FramePacer _pacer;
    FramePacer _stillness;
    bool _quit = false;
    bool _background = false;
    bool _drewThisFrame = false;
    double _renderMs = 0;
};

}  // namespace mj
