#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/sdl/AudioMixer.h"
#include "platform/sdl/VorbisDecoder.h"

namespace mj {
namespace {

// A clip of the given stereo frames, left and right alike.
std::shared_ptr<const PcmClip> Clip(std::vector<int16_t> frames) {
    auto clip = std::make_shared<PcmClip>();
    for (int16_t v : frames) clip->samples.insert(clip->samples.end(), {v, v});
    return clip;
}

std::shared_ptr<const PcmClip> Steady(int16_t value, size_t frames) {
    return Clip(std::vector<int16_t>(frames, value));
}

// The left samples of `frames` mixed frames.
std::vector<int16_t> Mixed(AudioMixer& mixer, int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * kMixChannels, 12345);
    mixer.Mix(out.data(), frames);
    std::vector<int16_t> left;
    for (int i = 0; i < frames; ++i) left.push_back(out[static_cast<size_t>(i) * kMixChannels]);
    return left;
}

std::string Asset(const std::string& name) {
    std::ifstream in(std::string(MAHJONG_ASSET_DIR) + "/audio/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::shared_ptr<VorbisStream> Music() {
    std::string error;
    std::shared_ptr<VorbisStream> stream = VorbisStream::Open(Asset("music_1.ogg"), error);
    EXPECT_TRUE(stream) << error;
    return stream;
}

const int kOwners[20] = {};
AudioMixer::Owner Owner(int i) {
    return &kOwners[i];
}

TEST(AudioMixerTest, SoundsAreSummedAtTheirVolumeAndClippedToTheSampleRange) {
    struct Case {
        int16_t a, b;
        float volumeA;
        int16_t expected;
    } cases[] = {
        {1000, 2000, 1.0f, 3000},     {20000, 20000, 1.0f, 32767}, {-20000, -20000, 1.0f, -32768},
        {8000, 0, 0.5f, 4000},        {8000, 100, 0.0f, 100},      {-300, 300, 1.0f, 0},
        {20000, 20000, 0.25f, 25000},
    };
    for (const Case& c : cases) {
        AudioMixer mixer(1000);
        mixer.PlayEffect(Owner(0), Steady(c.a, 64), c.volumeA, false, false);
        mixer.PlayEffect(Owner(1), Steady(c.b, 64), 1.0f, false, false);
        EXPECT_EQ(Mixed(mixer, 1)[0], c.expected) << c.a << " + " << c.b << " at " << c.volumeA;
    }
    // A muted sound runs on, silently, to its end.
    AudioMixer mixer(1000);
    mixer.PlayEffect(Owner(0), Steady(500, 10), 1.0f, true, false);
    EXPECT_EQ(Mixed(mixer, 5), std::vector<int16_t>(5, 0));
    mixer.SetLevel(Owner(0), 1.0f, false);
    EXPECT_EQ(Mixed(mixer, 6), (std::vector<int16_t>{500, 500, 500, 500, 500, 0}));
    EXPECT_FALSE(mixer.IsPlaying(Owner(0)));
}

TEST(AudioMixerTest, ALoopWrapsAndAOneShotEndsAndFreesItsVoice) {
    AudioMixer mixer(1000);
    mixer.PlayEffect(Owner(0), Clip({1, 2, 3}), 1.0f, false, true);
    EXPECT_EQ(Mixed(mixer, 7), (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_TRUE(mixer.IsPlaying(Owner(0)));
    mixer.Stop(Owner(0));
    EXPECT_FALSE(mixer.IsPlaying(Owner(0)));

    // Every voice taken, one of them by a short sound: once it ends, its voice takes another.
    mixer.PlayEffect(Owner(0), Clip({9, 9}), 1.0f, false, false);
    for (int i = 1; i < AudioMixer::kVoices; ++i)
        EXPECT_TRUE(mixer.PlayEffect(Owner(i), Steady(0, 1000), 1.0f, false, false));
    EXPECT_FALSE(mixer.PlayEffect(Owner(16), Steady(7, 100), 1.0f, false, false));
    EXPECT_EQ(Mixed(mixer, 3), (std::vector<int16_t>{9, 9, 0}));
    EXPECT_FALSE(mixer.IsPlaying(Owner(0)));
    EXPECT_TRUE(mixer.PlayEffect(Owner(16), Steady(7, 100), 1.0f, false, false));
    EXPECT_EQ(Mixed(mixer, 1)[0], 7);
}

TEST(AudioMixerTest, ANewSoundOnASourceReplacesItsOldOne) {
    AudioMixer mixer(1000);
    mixer.PlayEffect(Owner(0), Steady(100, 50), 1.0f, false, false);
    Mixed(mixer, 10);
    mixer.PlayEffect(Owner(0), Clip({7, 8}), 1.0f, false, false);
    EXPECT_EQ(Mixed(mixer, 3), (std::vector<int16_t>{7, 8, 0}));
    EXPECT_FALSE(mixer.IsPlaying(Owner(0)));
    // Another music replaces the music, whoever plays it.
    mixer.PlayMusic(Owner(1), Music(), 1.0f, false, true);
    mixer.PlayMusic(Owner(2), Music(), 1.0f, false, true);
    EXPECT_FALSE(mixer.IsPlaying(Owner(1)));
    EXPECT_TRUE(mixer.IsPlaying(Owner(2)));
}

TEST(AudioMixerTest, MutedOrPausedMusicIsHeldWhereItIsAndGoesOnFromThere) {
    AudioMixer mixer(1000);
    mixer.PlayMusic(Owner(0), Music(), 1.0f, false, true);
    Mixed(mixer, 5000);
    ASSERT_EQ(mixer.MusicFrames(), 5000);
    int64_t decoded = mixer.Music()->Position();

    mixer.SetLevel(Owner(0), 1.0f, true);
    EXPECT_EQ(Mixed(mixer, 3000), std::vector<int16_t>(3000, 0));
    EXPECT_EQ(mixer.MusicFrames(), 5000);
    EXPECT_EQ(mixer.Music()->Position(), decoded);  // nothing decoded while muted
    EXPECT_TRUE(mixer.IsPlaying(Owner(0)));         // held, not ended
    mixer.SetLevel(Owner(0), 1.0f, false);
    Mixed(mixer, 1000);
    EXPECT_EQ(mixer.MusicFrames(), 6000);

    mixer.PlayEffect(Owner(1), Steady(100, 5000), 1.0f, false, false);
    mixer.SetPaused(true);
    EXPECT_EQ(Mixed(mixer, 2000), std::vector<int16_t>(2000, 0));
    EXPECT_EQ(mixer.MusicFrames(), 6000);
    EXPECT_TRUE(mixer.IsPlaying(Owner(1)));
    mixer.SetPaused(false);
    Mixed(mixer, 1000);
    EXPECT_EQ(mixer.MusicFrames(), 7000);

    // The stream goes round: its decoded length, then its start again. (Only the first few
    // frames differ: from a fresh start the rate filter reaches back into silence, going round
    // into the music's end.)
    std::shared_ptr<VorbisStream> once = Music();
    std::vector<int16_t> first(2000 * kMixChannels), all(4096 * kMixChannels);
    once->Read(first.data(), 2000);
    int64_t length = 2000;
    while (int got = once->Read(all.data(), 4096)) length += got;
    EXPECT_NEAR(static_cast<double>(length) / kMixRate, 53.33, 0.05);
    mixer.PlayMusic(Owner(0), Music(), 1.0f, false, true);
    std::vector<int16_t> played(static_cast<size_t>(length + 2000) * kMixChannels);
    mixer.Mix(played.data(), static_cast<int>(length + 2000));
    constexpr int kSkip = UpsampleFilter::kTaps * kMixChannels;
    EXPECT_TRUE(
        std::equal(first.begin() + kSkip, first.end(), played.end() - 2000 * kMixChannels + kSkip));
}

// The seam of a looping stream: the end, then the start, frame for frame as the stream plays
// them once, with nothing lost or doubled between; only within the filter's reach of the seam
// do they differ (there the filter runs on across it), and no more than the music moves.
TEST(AudioMixerTest, AConvertedLoopGoesRoundWithoutASeam) {
    std::vector<int16_t> once;
    {
        std::shared_ptr<VorbisStream> stream = Music();
        std::vector<int16_t> buffer(4096 * kMixChannels);
        while (int got = stream->Read(buffer.data(), 4096))
            for (int i = 0; i < got; ++i) once.push_back(buffer[static_cast<size_t>(i) * 2]);
    }
    const int64_t length = static_cast<int64_t>(once.size());
    std::shared_ptr<VorbisStream> looping = Music();
    looping->SetLooping(true);
    std::vector<int16_t> buffer(4096 * kMixChannels), seam;  // 3000 frames either side
    for (int64_t read = 0; read < length + 3000;) {
        int want = static_cast<int>(std::min<int64_t>(4096, length + 3000 - read));
        ASSERT_EQ(looping->Read(buffer.data(), want), want);
        for (int i = 0; i < want; ++i)
            if (read + i >= length - 3000) seam.push_back(buffer[static_cast<size_t>(i) * 2]);
        read += want;
    }
    EXPECT_LT(looping->Position(), 4000);  // counted again from where it went round
    constexpr int kReach = UpsampleFilter::kTaps;
    int largest = 0, elsewhere = 0;
    for (int i = 0; i < 6000; ++i) {
        bool near = std::abs(i - 3000) <= kReach;
        int16_t alone = i < 3000 ? once[static_cast<size_t>(length - 3000 + i)]
                                 : once[static_cast<size_t>(i - 3000)];
        if (!near) {
            EXPECT_EQ(seam[static_cast<size_t>(i)], alone) << "frame " << i - 3000;
        }
        if (i == 0) continue;
        int step = std::abs(seam[static_cast<size_t>(i)] - seam[static_cast<size_t>(i) - 1]);
        int& most = near ? largest : elsewhere;
        most = std::max(most, step);
    }
    EXPECT_LE(largest, elsewhere);
}

TEST(AudioMixerTest, TheQuietNoticeComesOnceAfterTheGraceWithNothingToPlay) {
    int notices = 0;
    AudioMixer mixer(1000);
    mixer.SetQuietNotice([](void* n) { ++*static_cast<int*>(n); }, &notices);
    mixer.PlayMusic(Owner(0), Music(), 1.0f, false, true);
    mixer.PlayEffect(Owner(1), Steady(5, 5000), 1.0f, false, false);
    Mixed(mixer, 3000);
    EXPECT_TRUE(mixer.Busy());
    mixer.SetLevel(Owner(0), 1.0f, true);  // muted music, an effect still running
    EXPECT_TRUE(mixer.Busy());
    mixer.Stop(Owner(1));
    EXPECT_FALSE(mixer.Busy());
    Mixed(mixer, 999);
    EXPECT_EQ(notices, 0);
    EXPECT_FALSE(mixer.QuietLongEnough());
    Mixed(mixer, 1);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(mixer.QuietLongEnough());
    Mixed(mixer, 5000);
    EXPECT_EQ(notices, 1);

    // A click starts the count again; a run of clicks closer than the grace sends nothing.
    for (int i = 0; i < 5; ++i) {
        mixer.PlayEffect(Owner(1), Steady(5, 100), 1.0f, false, false);
        EXPECT_FALSE(mixer.QuietLongEnough());
        Mixed(mixer, 800);
    }
    EXPECT_EQ(notices, 1);
    Mixed(mixer, 500);  // the count runs from the end of the mixed chunk the click ended in
    EXPECT_EQ(notices, 2);
    mixer.SetLevel(Owner(0), 1.0f, false);
    EXPECT_FALSE(mixer.QuietLongEnough());
    mixer.SetPaused(true);
    EXPECT_FALSE(mixer.Busy());
}

// The first `keep` bytes of a file.
// A steady tone at `hz`, `frames` frames at `rate`, amplitude 0.3 of full scale.
std::vector<float> Tone(double hz, double rate, int frames) {
    std::vector<float> tone(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        tone[static_cast<size_t>(i)] = static_cast<float>(0.3 * std::sin(2 * M_PI * hz * i / rate));
    return tone;
}

TEST(UpsampleFilterTest, RaisesTheRateByASmallRatioAndKeepsTheSignal) {
    struct Ratio {
        long from, to;
        bool fits;
        int up, down;
    } ratios[] = {{14700, 22050, true, 3, 2},
                  {11025, 22050, true, 2, 1},
                  {16000, 22050, false, 0, 0},
                  {44100, 22050, false, 0, 0},
                  {22050, 22050, false, 0, 0}};
    for (const Ratio& r : ratios) {
        int up = 0, down = 0;
        EXPECT_EQ(UpsampleFilter::Fits(r.from, r.to, up, down), r.fits) << r.from;
        if (r.fits) {
            EXPECT_EQ(up, r.up) << r.from;
            EXPECT_EQ(down, r.down) << r.from;
        }
    }

    // Tones through the band come out as the same tones at the new rate: within 60 dB (on
    // 0.3 of full scale, 10 steps of a 16-bit sample) below 5 kHz, a little dimmer near the
    // input's Nyquist frequency; every up-th output is an input sample as it was.
    struct Case {
        int up, down;
        double hz;
        int tolerance;
    } cases[] = {{3, 2, 440, 10},    {3, 2, 3000, 10}, {3, 2, 5000, 12},
                 {3, 2, 6300, 1200}, {2, 1, 1000, 10}, {2, 1, 4000, 20}};
    constexpr int kFrames = 6000;
    for (const Case& c : cases) {
        const double to = kMixRate, from = to * c.down / c.up;  // 14.7 or 11.025 kHz
        std::vector<float> left = Tone(c.hz, from, kFrames), right(left.size());
        for (size_t i = 0; i < left.size(); ++i) right[i] = -left[i] / 2;
        UpsampleFilter filter(2, c.up, c.down);
        std::vector<int16_t> out;
        // Fed in uneven pieces and drained as it goes, as a stream does.
        int at = 0;
        for (int piece = 1; at < kFrames; piece = piece % 700 + 37) {
            int n = std::min({piece, kFrames - at, filter.Room()});
            const float* in[2] = {left.data() + at, right.data() + at};
            filter.Put(in, n);
            at += n;
            int16_t chunk[2 * 500];
            while (int got = filter.Take(chunk, 500)) out.insert(out.end(), chunk, chunk + 2 * got);
        }
        filter.Finish();
        int16_t chunk[2 * 500];
        while (int got = filter.Take(chunk, 500)) out.insert(out.end(), chunk, chunk + 2 * got);

        const size_t expected = (static_cast<size_t>(kFrames) * c.up + c.down - 1) / c.down;
        ASSERT_EQ(out.size(), expected * 2) << c.hz;
        int worst = 0;
        // Away from the ends, where silence stands in for what is not there.
        for (size_t n = 40; n + 40 < expected; ++n) {
            double ideal = 0.3 * std::sin(2 * M_PI * c.hz * static_cast<double>(n) / to) * 32768;
            worst = std::max(worst, static_cast<int>(std::abs(out[2 * n] - ideal)));
            EXPECT_NEAR(out[2 * n + 1], -out[2 * n] / 2.0, 1.5) << c.hz << " at " << n;
            if (n % c.up == 0) {
                float sample = left[n / c.up * c.down] * 32768.0f;
                EXPECT_NEAR(out[2 * n], sample, 0.51) << c.hz << " at " << n;
            }
        }
        EXPECT_LE(worst, c.tolerance) << c.up << "/" << c.down << " at " << c.hz << " Hz";
    }

    // A mono input sounds on both sides; Reset starts from silence again.
    UpsampleFilter mono(1, 3, 2);
    std::vector<float> tone = Tone(1000, 14700, 600);
    const float* in[1] = {tone.data()};
    int16_t first[2 * 800], again[2 * 800];
    mono.Put(in, 600);
    int got = mono.Take(first, 800);
    mono.Reset();
    mono.Put(in, 600);
    ASSERT_EQ(mono.Take(again, 800), got);
    EXPECT_TRUE(std::equal(first, first + 2 * got, again));
    for (int i = 0; i < got; ++i) EXPECT_EQ(first[2 * i], first[2 * i + 1]);
}

std::string Cut(const std::string& bytes, size_t keep) {
    return bytes.substr(0, std::min(keep, bytes.size()));
}

TEST(AudioMixerTest, DamagedOrUnfitFilesAreRefusedWithTheirReason) {
    std::string music = Asset("music_1.ogg");
    std::string flipped = Asset("win_1.ogg");
    for (size_t i = flipped.size() / 2; i < flipped.size() / 2 + 64; ++i) flipped[i] ^= 0x5A;
    SoundLimits mono;
    mono.maxChannels = 1;
    struct Case {
        const char* what;
        std::string bytes;
        SoundLimits limits;
        const char* reason;
    } cases[] = {
        {"empty", "", {}, "not an Ogg Vorbis file"},
        {"text", std::string(5000, 'x'), {}, "not an Ogg Vorbis file"},
        {"cut in its headers", Cut(Asset("win_1.ogg"), 3000), {}, ""},
        {"garbled in its audio", flipped, {}, "damaged"},
        {"too long to decode whole", music, {}, "longer than the 30 s"},
        {"stereo where mono is the most", Asset("win_1.ogg"), mono, "2 channels"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(DecodeWhole(c.bytes, error, c.limits)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    EXPECT_FALSE(VorbisStream::Open(Cut(music, 2000), error)) << "music cut in its headers";

    // Effects at other rates and channel counts come out in the mixer's format.
    for (const char* name : {"match.ogg", "win_1.ogg"}) {
        auto clip = DecodeWhole(Asset(name), error);
        ASSERT_TRUE(clip) << name << ": " << error;
        EXPECT_EQ(clip->samples.size() % kMixChannels, 0u);
    }
    EXPECT_NEAR(static_cast<double>(DecodeWhole(Asset("win_1.ogg"), error)->Frames()) / kMixRate,
                3.0, 0.02);
}

TEST(AudioMixerTest, MusicCutOrGarbledStopsOrEndsWithoutHangingTheMixer) {
    std::string music = Asset("music_1.ogg");
    std::string error;
    // Cut in the middle: the part there is plays, and a loop goes round it.
    AudioMixer mixer(1000);
    std::shared_ptr<VorbisStream> cut = VorbisStream::Open(Cut(music, music.size() / 3), error);
    ASSERT_TRUE(cut) << error;
    mixer.PlayMusic(Owner(0), cut, 1.0f, false, true);
    for (int i = 0; i < 60; ++i) Mixed(mixer, kMixRate);  // a minute: round more than once
    EXPECT_TRUE(mixer.IsPlaying(Owner(0)));
    EXPECT_LT(cut->Position(), static_cast<int64_t>(25 * kMixRate));
    EXPECT_FALSE(mixer.TakeMusicDamage());
    // Not looping, it ends there.
    mixer.PlayMusic(Owner(0), cut, 1.0f, false, false);
    for (int i = 0; i < 30; ++i) Mixed(mixer, kMixRate);
    EXPECT_FALSE(mixer.IsPlaying(Owner(0)));
    EXPECT_FALSE(mixer.TakeMusicDamage());

    // Garbled pages: the music stops there, and the mixer says so once.
    std::string garbled = music;
    for (size_t i = garbled.size() / 2; i < garbled.size() / 2 + 256; ++i) garbled[i] ^= 0x33;
    mixer.PlayMusic(Owner(0), VorbisStream::Open(garbled, error), 1.0f, false, true);
    for (int i = 0; i < 60 && mixer.IsPlaying(Owner(0)); ++i) Mixed(mixer, kMixRate);
    EXPECT_FALSE(mixer.IsPlaying(Owner(0)));
    EXPECT_TRUE(mixer.TakeMusicDamage());
    EXPECT_FALSE(mixer.TakeMusicDamage());
}

}  // namespace
}  // namespace mj
