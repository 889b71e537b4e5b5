#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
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
        for (int y = 0; y < 2; ++y)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, pixels + y * 12, 12);
        IMG_SavePNG(s, (dir / "Tiles/Good.png").c_str());
        SDL_FreeSurface(s);
        // A PNG header that promises a picture followed by rubbish.
        std::ifstream good(dir / "Tiles/Good.png", std::ios::binary);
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

TEST_F(ResourcesTest, PaintedPicturesArePaintedWhenDrawnAndKeepTheirPixelOrder) {
    LogCapture captured(log);
    SdlResources resources(dir.string(), log);
    int painted = 0;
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
    HeadlessEngine headless{MAHJONG_ASSET_DIR};
};

TEST_F(AudioTest, SoundsPlayAndMutingSilencesThemAtOnceWithoutStopping) {
    Log& log = headless.engine().log();
    log.SetEchoToStderr(false);
    SdlAudioDevice device(log);
    ASSERT_TRUE(device.IsOpen());
    SdlResources resources(MAHJONG_ASSET_DIR, log);
    headless.engine().services().audio = &device;

    auto* effect = headless.engine().CreateObject("effect")->AddComponent<AudioSource>();
    effect->clip = resources.LoadAudio("audio/win_1");
    effect->Play();
    EXPECT_TRUE(effect->isPlaying());
    effect->SetMute(true);
    EXPECT_TRUE(effect->isPlaying());
    int silent = 0;
    for (int channel = 0; channel < 16; ++channel)
        if (Mix_Playing(channel) && Mix_Volume(channel, -1) == 0) ++silent;
    EXPECT_EQ(silent, 1);

    auto* music = headless.engine().CreateObject("music")->AddComponent<AudioSource>();
    music->music = true;
    music->loop = true;
    music->volume = 0.5f;
    music->clip = resources.LoadAudio("audio/music_1");
    music->Play();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    music->SetMute(true);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    EXPECT_TRUE(music->isPlaying());
    music->SetMute(false);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    effect->Stop();
    EXPECT_FALSE(effect->isPlaying());
    headless.engine().services().audio = nullptr;
}

// Waits (a generous while, for loaded machines) until the music has played past `after`.
bool MusicPlaysPast(Mix_Music* music, double after) {
    for (int i = 0; i < 1000; ++i) {
        if (Mix_GetMusicPosition(music) > after) return true;
        SDL_Delay(10);
    }
    return false;
}

TEST_F(AudioTest, MutedMusicIsHeldWhereItWasNotDecodedAndGoesOnFromThereWhenUnmuted) {
    Log& log = headless.engine().log();
    log.SetEchoToStderr(false);
    SdlAudioDevice device(log);
    ASSERT_TRUE(device.IsOpen());
    SdlResources resources(MAHJONG_ASSET_DIR, log);
    headless.engine().services().audio = &device;
    auto* music = headless.engine().CreateObject("music")->AddComponent<AudioSource>();
    music->music = true;
    music->loop = true;
    auto clip = resources.LoadAudio("audio/music_1");
    music->clip = clip;
    music->Play();
    Mix_Music* stream = static_cast<SdlAudioClip&>(*clip).Music(log);
    ASSERT_TRUE(MusicPlaysPast(stream, 0.05));

    music->SetMute(true);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    EXPECT_TRUE(music->isPlaying());  // held, not ended: no new track starts
    double held = Mix_GetMusicPosition(stream);
    SDL_Delay(200);
    EXPECT_EQ(Mix_GetMusicPosition(stream), held);

    music->SetMute(false);
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_GE(Mix_GetMusicPosition(stream), held);  // from where it was, not restarted
    EXPECT_TRUE(MusicPlaysPast(stream, held));

    // Music started while muted does not run either.
    music->Stop();
    music->SetMute(true);
    music->Play();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    headless.engine().services().audio = nullptr;
}

TEST_F(AudioTest, WithNoAudioDeviceTheGamePlaysSilentlyAfterOneLogLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Log log;
    LogCapture captured(log);
    SdlAudioDevice device(log);
    EXPECT_FALSE(device.IsOpen());
    ASSERT_EQ(captured.Lines().size(), 1u);
    EXPECT_NE(captured.Lines()[0].text.find("plays silently"), std::string::npos);
    SdlResources resources(MAHJONG_ASSET_DIR, log);
    headless.engine().services().audio = &device;
    auto* source = headless.engine().CreateObject("s")->AddComponent<AudioSource>();
    source->clip = resources.LoadAudio("audio/match");
    source->Play();
    source->SetMute(true);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(captured.Lines().size(), 1u);
    headless.engine().services().audio = nullptr;
}

TEST_F(AudioTest, AMissingOrUnreadableSoundIsLoggedOnceAndStaysSilent) {
    Log log;
    LogCapture captured(log);
    SdlAudioDevice device(log);
    SdlResources resources("/nonexistent", log);
    headless.engine().services().audio = &device;
    auto* source = headless.engine().CreateObject("s")->AddComponent<AudioSource>();
    source->clip = resources.LoadAudio("audio/select");
    EXPECT_TRUE(captured.Contains("/nonexistent/audio/select.ogg"));
    source->Play();
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(captured.Count("Cannot play sound"), 1);
    headless.engine().services().audio = nullptr;
}

}  // namespace
}  // namespace mj
