/*
 * Mixes effects and one music stream into 16-bit stereo. The main thread fills voices and the
 * music slot; Mix then pulls from them on the audio thread. Effects are read straight from their
 * clips, while music passes through a buffer that DecodeAhead refills whenever MusicRun has used
 * it up. Music playing alone is written directly to the output; anything else is summed in 32
 * bits, chunk by chunk, and clamped. Mix also counts the quiet frames that lead to the notice.
 */
#include "platform/sdl/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mj {

namespace {
// Frames mixed at a time, so the sums fit on the stack.
constexpr int kChunk = 256;
}  // namespace

int AudioMixer::Gain(float volume, bool muted) {
    // Written as a negated comparison so that a NaN volume also gives 0.
    if (muted || !(volume > 0)) return 0;
    // Fixed point with 256 as full volume: 0.5 gives 128, and anything above 1 is held at 256.
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * 256.0f));
}

bool AudioMixer::PlayEffect(Owner owner, std::shared_ptr<const PcmClip> clip, float volume,
                            bool muted, bool loop) {
    // An empty clip must not get in: looped in MixVoices it would take 0 frames each round and
    // never finish. After this refusal the owner's earlier sound plays on.
    if (!clip || clip->Frames() == 0) return false;
    Voice* voice = nullptr;
    // The owner's own voice comes first, even one that has ended, which keeps an owner to one
    // voice; only then is a free one looked for.
    for (Voice& v : _voices)
        if (v.owner == owner) voice = &v;
    if (!voice)
        for (Voice& v : _voices)
            if (!v.active) {
                voice = &v;
                break;
            }
    if (!voice) return false;
    voice->owner = owner;
    voice->clip = std::move(clip);
    voice->at = 0;
    voice->gain = Gain(volume, muted);
    voice->muted = muted;
    voice->loop = loop;
    voice->active = true;
    return true;
}

void AudioMixer::PlayMusic(Owner owner, std::shared_ptr<VorbisStream> stream, float volume,
                           bool muted, bool loop) {
    // Cleared before the checks, so a null stream or a failed rewind leaves no music. The buffer
    // counters go back to 0 as well, or frames of the old stream would be heard first.
    _music = MusicSlot{};
    _aheadAt = _aheadCount = 0;
    if (!stream || !stream->Rewind()) return;
    // A loop goes round inside the stream, so its seam is as smooth as the rest.
    stream->SetLooping(loop);
    _music.owner = owner;
    _music.stream = std::move(stream);
    _music.gain = Gain(volume, muted);
    _music.muted = muted;
    _music.loop = loop;
    _music.active = true;
}

void AudioMixer::Stop(Owner owner) {
    // Resetting the slot also lets go of the stream and sets the count of played frames back to 0.
    if (_music.owner == owner) _music = MusicSlot{};
    for (Voice& v : _voices)
        if (v.owner == owner) v = Voice{};
}

void AudioMixer::SetLevel(Owner owner, float volume, bool muted) {
    if (_music.owner == owner) {
        // The gain is applied when frames are mixed, not when they are decoded, so a new level
        // also reaches music already waiting in the buffer.
        _music.gain = Gain(volume, muted);
        _music.muted = muted;
    }
    for (Voice& v : _voices)
        if (v.owner == owner) {
            v.gain = Gain(volume, muted);
            v.muted = muted;
        }
}

bool AudioMixer::IsPlaying(Owner owner) const {
    if (_music.owner == owner && _music.active) return true;
    for (const Voice& v : _voices)
        if (v.owner == owner && v.active) return true;
    return false;
}

bool AudioMixer::Busy() const {
    if (_paused) return false;
    if (_music.active && !_music.muted) return true;
    // Muted effects count because MixVoices still moves them on; muted music does not, since it
    // stands still.
    for (const Voice& v : _voices)
        if (v.active) return true;
    return false;
}

bool AudioMixer::TakeMusicDamage() {
    bool damaged = _music.damaged;
    _music.damaged = false;
    return damaged;
}

void AudioMixer::DecodeAhead() {
    _aheadAt = 0;
    _aheadCount = 0;
    // Set after a rewind and cleared by the next frames read. A stream that yields nothing even
    // from its start therefore ends the music instead of rewinding forever.
    bool rewound = false;
    while (_aheadCount < kMusicAhead) {
        int got = _music.stream->Read(_ahead.data() + _aheadCount * kMixChannels,
                                      kMusicAhead - _aheadCount);
        if (got > 0) {
            _aheadCount += got;
            rewound = false;
            continue;
        }
        // The end: a loop starts over, unless the stream gave nothing since it did.
        if (!_music.stream->Damaged() && _music.loop && !rewound && _music.stream->Rewind()) {
            rewound = true;
            continue;
        }
        // The music stays active here, because frames already in the buffer have yet to be heard.
        // MusicRun ends it once they are used up.
        _music.ending = true;
        _music.endsDamaged = _music.stream->Damaged();
        break;
    }
}

template <typename Add>
int AudioMixer::MusicRun(int frames, Add add) {
    // Muted music stands where it is: nothing is decoded.
    if (!_music.active || _music.muted) return 0;
    int done = 0;
    while (done < frames) {
        if (_aheadAt == _aheadCount) {
            // Nothing is left to decode, so the emptied counters lead into the branch below that
            // ends the music. Damage is reported only then, after the last good frames. The stream
            // stays in the slot, so it is not freed on the audio thread.
            if (_music.ending)
                _aheadAt = _aheadCount = 0;
            else
                DecodeAhead();
            if (_aheadCount == 0) {
                _music.active = false;
                _music.damaged = _music.endsDamaged;
                break;
            }
        }
        // With 1000 frames asked for and 300 left in the buffer, the first run is 300 at place 0;
        // after a refill the second is 700 at place 300.
        int take = std::min(frames - done, _aheadCount - _aheadAt);
        add(_ahead.data() + _aheadAt * kMixChannels, done, take, _music.gain);
        _aheadAt += take;
        done += take;
        _music.played += take;
    }
    return done;
}

void AudioMixer::MixMusic(int32_t* sum, int frames) {
    MusicRun(frames, [sum](const int16_t* from, int at, int count, int gain) {
        int32_t* to = sum + at * kMixChannels;
        // The product is made before the shift: a sample of 1000 at gain 128 adds 500.
        for (int i = 0; i < count * kMixChannels; ++i) to[i] += from[i] * gain >> 8;
    });
}

int AudioMixer::MixMusicAlone(int16_t* out, int frames) {
    // At a gain of at most 256 a sample stays within its range: nothing to sum or clip.
    return MusicRun(frames, [out](const int16_t* from, int at, int count, int gain) {
        int16_t* to = out + at * kMixChannels;
        if (gain == 256) {  // at full volume the samples are the output
            std::memcpy(to, from, static_cast<size_t>(count) * kMixChannels * sizeof(int16_t));
            return;
        }
        for (int i = 0; i < count * kMixChannels; ++i)
            to[i] = static_cast<int16_t>(from[i] * gain >> 8);
    });
}

void AudioMixer::MixVoices(int32_t* sum, int frames) {
    for (Voice& v : _voices) {
        if (!v.active) continue;
        const int16_t* data = v.clip->samples.data();
        const size_t length = v.clip->Frames();
        int done = 0;
        while (done < frames) {
            if (v.at >= length) {
                if (!v.loop) break;
                // A loop wraps within the same call: with 100 frames in the clip, at 90, a request
                // for 256 takes 10, 100, 100 and 46.
                v.at = 0;
            }
            size_t take = std::min(static_cast<size_t>(frames - done), length - v.at);
            // Silent voices skip the sum but still advance below, so an unmuted effect is heard
            // from where it would have been.
            if (const int gain = v.gain; gain > 0) {
                const int16_t* from = data + v.at * kMixChannels;
                int32_t* to = sum + done * kMixChannels;
                for (size_t i = 0; i < take * kMixChannels; ++i) to[i] += from[i] * gain >> 8;
            }
            v.at += take;
            done += static_cast<int>(take);
        }
        // A one-shot that reached its end frees its voice (its clip stays until reused).
        if (!v.loop && v.at >= length) v.active = false;
    }
}

void AudioMixer::Mix(int16_t* out, int frames) {
    // The common case, music and nothing else: straight into the output, in one pass.
    if (!_paused && _music.active && !_music.muted &&
        std::none_of(_voices.begin(), _voices.end(), [](const Voice& v) { return v.active; })) {
        int done = MixMusicAlone(out, frames);
        if (done > 0) {
            _quietRun = 0;
            _noticed = false;
        }
        // If the music ended early, the loop below fills the rest of the output; otherwise no
        // frames remain for it.
        out += done * kMixChannels;
        frames -= done;
    }
    int32_t sum[kChunk * kMixChannels];
    while (frames > 0) {
        int n = std::min(frames, kChunk);
        std::fill(sum, sum + n * kMixChannels, 0);
        // A sound that ends within the chunk still counts: the quiet starts after it.
        bool busy = Busy();
        if (!_paused) {
            MixMusic(sum, n);
            MixVoices(sum, n);
        }
        // Seventeen full-scale sources fit easily in 32 bits, so clipping can wait until here:
        // 30000 + 10000 becomes 32767.
        for (int i = 0; i < n * kMixChannels; ++i)
            out[i] = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
        out += n * kMixChannels;
        frames -= n;
        if (busy || Busy()) {
            _quietRun = 0;
            _noticed = false;
        } else {
            _quietRun += n;
            // The count moves by whole chunks, so the notice may come slightly late: a limit of
            // 1000 is passed at 1024. `_noticed` holds back repeats until something plays or
            // ResetQuiet is called.
            if (_quietRun >= _quietLimit && !_noticed) {
                _noticed = true;
                if (_notice) _notice(_noticeData);
            }
        }
    }
}

}  // namespace mj
