#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SdlTestSupport.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlResources.h"
#include "platform/sdl/SdlTexture.h"

namespace mj {
namespace {

namespace fs = std::filesystem;

// Gives each test its own directory with one good and one broken picture. The process id in the
// name keeps test programs that run side by side apart.
class ResourcesTest : public ::testing::Test {
  protected:
    ResourcesTest() {
        log.SetEchoToStderr(false);
        dir = fs::temp_directory_path() / ("mj-res-" + std::to_string(getpid()));
        fs::create_directories(dir / "Tiles");
        // A real 3x2 picture: red, green, blue over white, black, half-transparent grey.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
        const uint8_t pixels[] = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                                  255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 128};
        // Copied row by row because the surface's pitch may be more than the 12 bytes that three
        // RGBA pixels take.
        for (int y = 0; y < 2; ++y)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, pixels + y * 12, 12);
        IMG_SavePNG(s, (dir / "Tiles/Good.png").c_str());
        SDL_FreeSurface(s);
        // A PNG header that promises a picture followed by rubbish.
        std::ifstream good(dir / "Tiles/Good.png", std::ios::binary);
        // 33 bytes are the 8-byte PNG signature and the whole IHDR chunk: 4 of length, 4 of type,
        // 13 of data, 4 of checksum. The size can therefore be read, and only decoding the pixels
        // fails.
        std::string head(33, '\0');
        good.read(head.data(), 33);
        std::ofstream(dir / "Tiles/Broken.png", std::ios::binary)
            << head << "this is not image data";
    }
    ~ResourcesTest() override { fs::remove_all(dir); }
    Log log;
    fs::path dir;
};

TEST_F(ResourcesTest, APictureLoadsByResourceNameAndDecodesOnFirstUse) {
    SdlResources resources(dir.string(), log);
    TexturePtr t = resources.LoadTexture("Tiles/Good");
    EXPECT_EQ(t->Width(), 3);
    EXPECT_EQ(t->Height(), 2);
    EXPECT_FALSE(t->IsPlaceholder());
    EXPECT_EQ(resources.LoadTexture("Tiles/Good"), t);  // cached
    const Raster& r = static_cast<SdlTexture&>(*t).Pixels();
    EXPECT_EQ(r.At(0, 0)[0], 255);
    EXPECT_EQ(r.At(2, 0)[2], 255);
    EXPECT_EQ(r.At(2, 1)[3], 128);
    EXPECT_TRUE(resources.TextureExists("Tiles/Good"));
    EXPECT_FALSE(resources.TextureExists("Tiles/Nothing"));
}

TEST_F(ResourcesTest, MissingAndBrokenPicturesAreLoggedWithTheirPathAndDrawnAsPlaceholders) {
    LogCapture captured(log);
    SdlResources resources(dir.string(), log);
    TexturePtr missing = resources.LoadTexture("Tiles/Numbers_Bamboo_7");
    EXPECT_TRUE(missing->IsPlaceholder());
    // A missing file is reported by LoadTexture itself, whereas a broken one, below, is noticed
    // only once its pixels are asked for.
    EXPECT_TRUE(captured.Contains((dir / "Tiles/Numbers_Bamboo_7.png").string()));
    const Raster& shown = static_cast<SdlTexture&>(*missing).Pixels();
    ASSERT_EQ(shown.width, 128);
    EXPECT_EQ(shown.At(20, 4)[0], 230);  // magenta and grey checker
    EXPECT_EQ(shown.At(20, 4)[1], 40);
    EXPECT_EQ(shown.At(28, 4)[1], 150);

    TexturePtr broken = resources.LoadTexture("Tiles/Broken");
    EXPECT_EQ(captured.Count("Broken.png"), 0);  // nothing decoded yet
    const Raster& stand_in = static_cast<SdlTexture&>(*broken).Pixels();
    EXPECT_EQ(captured.Count("Broken.png"), 1);
    EXPECT_EQ(stand_in.width, broken->Width());
    EXPECT_NE(stand_in.At(0, 0)[0], 255);  // not the red the header belongs to
}

// The web page hands the game pictures the browser decoded as files of pixels beside (or in
// place of) the PNGs: those are read as they are; one whose length does not match its header
// is not taken for one.
TEST_F(ResourcesTest, PixelsDecodedAlreadyAreTakenBeforeThePngAndCheckedAgainstTheirSize) {
    auto pixelFile = [&](const fs::path& path, uint32_t w, uint32_t h, size_t pixelBytes) {
        std::string bytes = "RGBA";
        for (uint32_t v : {w, h})
            for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(v >> shift);
        for (size_t i = 0; i < pixelBytes; ++i) bytes += static_cast<char>(i);
        std::ofstream(path, std::ios::binary) << bytes;
    };
    pixelFile(dir / "Tiles/Good.rgba", 2, 3, 24);
    pixelFile(dir / "Tiles/Short.rgba", 2, 3, 23);
    LogCapture captured(log);
    SdlResources resources(dir.string(), log);
    TexturePtr decoded = resources.LoadTexture("Tiles/Good");
    ASSERT_EQ(decoded->Width(), 2);
    ASSERT_EQ(decoded->Height(), 3);
    const Raster& r = static_cast<SdlTexture&>(*decoded).Pixels();
    EXPECT_EQ(r.At(1, 0)[0], 4);
    EXPECT_EQ(r.At(1, 2)[3], 23);
    // Reloadable as a PNG is: let go once uploaded, read again when asked for.
    static_cast<SdlTexture&>(*decoded).ReleasePixels();
    EXPECT_EQ(static_cast<SdlTexture&>(*decoded).Pixels().At(1, 2)[3], 23);

    EXPECT_FALSE(resources.TextureExists("Tiles/Short"));
    EXPECT_TRUE(resources.LoadTexture("Tiles/Short")->IsPlaceholder());
    EXPECT_TRUE(captured.Contains("Missing texture"));
}

TEST_F(ResourcesTest, PaintedPicturesArePaintedWhenDrawnAndKeepTheirPixelOrder) {
    LogCapture captured(log);
    SdlResources resources(dir.string(), log);
    int painted = 0;
    // The painter may run more than once, so it must give the same pixels every time, and what it
    // captures by reference must outlive the texture. Red is the highest byte of a pixel and alpha
    // the lowest: 0x11223344 becomes the bytes 11, 22, 33, 44.
    TexturePtr made = resources.CreateTexture("thumb", 2, 1, [&] {
        ++painted;
        return std::vector<uint32_t>{0x11223344u, 0xAABBCCDDu};
    });
    EXPECT_EQ(painted, 0);  // a picture never drawn costs nothing
    auto& texture = static_cast<SdlTexture&>(*made);
    const Raster& r = texture.Pixels();
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(r.At(0, 0)[0], 0x11);
    EXPECT_EQ(r.At(0, 0)[3], 0x44);
    EXPECT_EQ(r.At(1, 0)[2], 0xCC);
    // Handed to the renderer, the pixels are let go, and painted again when asked for.
    texture.ReleasePixels();
    // Asked for through Pixels() again, not read through r, whose pixels have just been released.
    EXPECT_EQ(texture.Pixels().At(1, 0)[2], 0xCC);
    EXPECT_EQ(painted, 2);

    // A painter that makes the wrong number of pixels gets the visible stand-in.
    TexturePtr wrong =
        resources.CreateTexture("short", 2, 2, [] { return std::vector<uint32_t>{1u}; });
    const Raster& stand_in = static_cast<SdlTexture&>(*wrong).Pixels();
    EXPECT_EQ(stand_in.width, 2);
    EXPECT_EQ(stand_in.rgba.size(), 2u * 2u * 4u);
    EXPECT_EQ(captured.Count("short"), 1);
}

class AudioTest : public ::testing::Test {
  protected:
    AudioTest() { testing::UseDummyDrivers(); }
    // The device is a local of the test and is gone by now, while the engine is destroyed after
    // this body; clearing the pointer keeps the engine from reaching a dead device.
    ~AudioTest() override { headless.engine().services().audio = nullptr; }
    AudioSource* Source(const char* name, const char* clip, SdlResources& resources) {
        auto* source = headless.engine().CreateObject(name)->AddComponent<AudioSource>();
        source->clip = resources.LoadAudio(clip);
        return source;
    }
    HeadlessEngine headless{MAHJONG_ASSET_DIR};
};

// Takes the device's events until it has closed (the dummy driver plays in real time, so
// this waits as long as the sound lasts; generously bounded for loaded machines).
bool ClosesByItself(SdlAudioDevice& device) {
    // With no events coming, 2000 waits of 10 ms give up after about 20 seconds.
    for (int i = 0; i < 2000 && device.IsOpen(); ++i) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 10)) device.HandleEvent(event);
    }
    return !device.IsOpen();
}

TEST_F(AudioTest, TheDeviceIsOpenOnlyWhileThereIsSomethingToPlay) {
    Log& log = headless.engine().log();
    log.SetEchoToStderr(false);
    // The test's own hold on SDL's event queue, which ClosesByItself waits on even after the
    // device has shut the audio subsystem down.
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    // No grace: the device may close as soon as the mixer has had nothing to play.
    SdlAudioDevice device(log, 0);
    ASSERT_TRUE(device.IsAvailable());
    SdlResources resources(MAHJONG_ASSET_DIR, log);
    headless.engine().services().audio = &device;
    auto* effect = Source("effect", "audio/select", resources);
    auto* music = Source("music", "audio/music_1", resources);
    music->music = true;
    // Looping music never ends by itself, so below only muting, pausing or stopping can let the
    // device close.
    music->loop = true;

    EXPECT_FALSE(device.IsOpen());  // nothing played yet
    effect->Play();
    EXPECT_TRUE(device.IsOpen());
    EXPECT_TRUE(effect->isPlaying());
    ASSERT_TRUE(ClosesByItself(device));
    EXPECT_FALSE(effect->isPlaying());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);  // no audio thread is left

    // Music keeps it open; muted, it is held where it is while the device is closed.
    music->Play();
    EXPECT_TRUE(device.IsOpen());
    device.CloseIfQuiet();
    EXPECT_TRUE(device.IsOpen());
    music->SetMute(true);
    ASSERT_TRUE(ClosesByItself(device));
    EXPECT_TRUE(music->isPlaying());
    // Read while the device is closed, so the position stands still. After unmuting it may move on
    // a little before the pause, hence "at least" in the later check: the music must not start
    // over.
    int64_t held = device.Mixer().MusicFrames();
    music->SetMute(false);
    EXPECT_TRUE(device.IsOpen());

    // In the background everything holds and the device closes at once; back, it goes on.
    device.SetPaused(true);
    EXPECT_FALSE(device.IsOpen());
    EXPECT_GE(device.Mixer().MusicFrames(), held);
    effect->Play();
    EXPECT_FALSE(device.IsOpen());
    device.SetPaused(false);
    EXPECT_TRUE(device.IsOpen());
    EXPECT_TRUE(music->isPlaying());
    music->Stop();
    // The effect was started during the pause and may still be sounding; both have to stop before
    // the device can close.
    effect->Stop();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(ClosesByItself(device));
}

TEST_F(AudioTest, WithNoAudioDeviceTheGamePlaysSilentlyAfterOneLogLine) {
    // Replaces the driver chosen by the fixture, and has to come before the device is built, which
    // looks for its driver then.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Log log;
    // Attached before the device exists, because the one expected line is written while it is
    // constructed.
    LogCapture captured(log);
    SdlAudioDevice device(log);
    EXPECT_FALSE(device.IsAvailable());
    ASSERT_EQ(captured.Lines().size(), 1u);
    EXPECT_NE(captured.Lines()[0].text.find("No audio device, the game plays silently: "),
              std::string::npos);
    SdlResources resources(MAHJONG_ASSET_DIR, log);
    headless.engine().services().audio = &device;
    auto* source = Source("s", "audio/match", resources);
    auto* music = Source("m", "audio/music_1", resources);
    music->music = true;
    // From here each call must be harmless without a device and add no line to the log.
    source->Play();
    music->Play();
    source->SetMute(true);
    device.SetPaused(true);
    device.SetPaused(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(captured.Lines().size(), 1u);
}

TEST_F(AudioTest, AMissingOrDamagedSoundIsLoggedOnceWithItsPathAndStaysSilent) {
    fs::path dir = fs::temp_directory_path() / ("mj-sounds-" + std::to_string(getpid()));
    fs::create_directories(dir / "audio");
    std::ifstream whole(std::string(MAHJONG_ASSET_DIR) + "/audio/win_1.ogg", std::ios::binary);
    // The extra parentheses keep this from being parsed as the declaration of a function.
    std::string good((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // Starts as a real Ogg file does and breaks off after 3000 bytes, unlike the next file, which
    // is wrong from its first byte.
    std::ofstream(dir / "audio/cut.ogg", std::ios::binary) << good.substr(0, 3000);
    std::ofstream(dir / "audio/text.ogg", std::ios::binary) << "not a sound at all";
    Log log;
    LogCapture captured(log);
    SdlAudioDevice device(log);
    SdlResources resources(dir.string(), log);
    headless.engine().services().audio = &device;
    for (const char* name : {"missing", "cut", "text"}) {
        // Each file is tried as an effect and as music, with a new source each time. Playing twice
        // must still leave one line per kind.
        for (bool music : {false, true}) {
            auto* source = Source(name, (std::string("audio/") + name).c_str(), resources);
            source->music = music;
            source->Play();
            source->Play();
            EXPECT_FALSE(source->isPlaying()) << name;
            // Only the start of the line is compared, for example "Cannot play music
            // <dir>/audio/cut.ogg: ", since the reason after it depends on the file.
            std::string line = std::string(music ? "Cannot play music " : "Cannot play sound ") +
                               (dir / "audio" / name).string() + ".ogg: ";
            EXPECT_EQ(captured.Count(line), 1) << line;
        }
    }
    EXPECT_FALSE(device.IsOpen());
    fs::remove_all(dir);
}
}  // namespace
}  // namespace mj
