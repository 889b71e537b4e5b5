/*
 * Plays the game's sounds through the browser's Web Audio, and through an SDL device for the files
 * the browser cannot decode. Play turns a source into a voice number and hands it to the page
 * functions, which keep decoded buffers by path and voices by number in Module.mahjongAudio.
 * Loading is asynchronous: a voice waits, then plays, stands held or ends. When decoding fails,
 * the page calls back through g_device and the source moves to _onFallback, the set that decides
 * which side Stop, MuteChanged and IsPlaying address. The page functions need mj_webaudio_open to
 * have succeeded, which Create sees to.
 */
#include "platform/web/WebAudioDevice.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Log.h"
#include "platform/sdl/SdlAudio.h"

namespace mj {

namespace {

// The page's callback carries only a voice number, so it finds the device here; null while no
// device exists.
WebAudioDevice* g_device = nullptr;

// A sound file fetched from the site is refused above this (the game's own are some 200 KiB).
constexpr int kMaxFetchedBytes = 4 << 20;

// The browser's side: decoded buffers by file, and the voices (one per audio source) with
// the buffer source playing each. A voice waits while its buffer is on its way.
// clang-format off
EM_JS(int, mj_webaudio_open, (int maxBytes), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var context;
    try { context = new Context(); } catch (e) { return 0; }
    var audio = {context: context, buffers: new Map(), voices: new Map(), maxBytes: maxBytes};
    Module["mahjongAudio"] = audio;

    function bytesOf(path) {
        // readFile throws for a file that is not there, and the fetch below takes over. Leading
        // slashes are stripped first, so "/a/b" is fetched as "a/b", relative to the page.
        try { return Promise.resolve(FS.readFile(path)); } catch (e) {}
        // Not among the packed assets: the page fetches it after the first screens.
        var url = path;
        while (url.charAt(0) == "/") url = url.substring(1);
        var fetched = Module["fetchLate"] ? Module["fetchLate"](url) : fetch(url).then(function(reply) {
            // fetch resolves even for a 404, so a bad status has to be turned into a failure by
            // hand.
            if (!reply.ok) throw new Error("HTTP " + reply.status);
            return reply.arrayBuffer();
        });
        return fetched.then(function(body) {
            if (body.byteLength > audio.maxBytes) throw new Error("too large");
            var bytes = new Uint8Array(body);
            // Marks bytes that the file system does not hold yet, so that only these are written
            // there if decoding fails.
            bytes.fetched = true;
            return bytes;
        });
    }
    audio.load = function(path) {
        var entry = audio.buffers.get(path);
        if (entry) return entry;
        entry = {state: "loading", buffer: null};
        // Stored before the load begins: a second play of the same file meanwhile shares this
        // entry and its promise. Each outcome is kept in entry.state and ready then resolves, so
        // those who wait on it look at the state instead of catching errors.
        audio.buffers.set(path, entry);
        entry.ready = bytesOf(path).then(function(bytes) {
            return new Promise(function(done, failed) {
                // decodeAudioData takes its buffer away: it gets a copy.
                context.decodeAudioData(bytes.slice().buffer, done, failed);
            }).then(function(buffer) {
                entry.state = "ready";
                entry.buffer = buffer;
            }, function() {
                // The game's own decoder reads it from the file system.
                if (bytes.fetched) try { FS.writeFile(path, bytes); } catch (e) {}
                // Set after the file is written, since this state sends the game's decoder to that
                // path.
                entry.state = "undecodable";
            });
        }, function(error) {
            entry.state = "missing";
            console.warn("[warning] Cannot play " + path + ": " + error.message);
        });
        return entry;
    };
    audio.start = function(voice, buffer) {
        var source = context.createBufferSource();
        source.buffer = buffer;
        source.loop = voice.loop;
        var gain = context.createGain();
        gain.gain.value = voice.muted ? 0 : voice.gain;
        source.connect(gain);
        gain.connect(context.destination);
        // A looping voice's offset can span several rounds: 100 s into a 30 s buffer resumes at 10
        // s. A sound that does not loop is capped at its end.
        var offset = voice.loop ? voice.offset % buffer.duration : Math.min(voice.offset, buffer.duration);
        source.start(0, offset);
        // The moment the sound would have begun had it run without a break, so currentTime -
        // startedAt is the position. Resumed at offset 10 when the clock reads 200, it is 190; at
        // 205 the position is 15.
        voice.startedAt = context.currentTime - offset;
        voice.source = source;
        voice.gainNode = gain;
        voice.state = "playing";
        source.onended = function() {
            // A source that was halted or replaced also reports its end, and must not mark the
            // voice as ended.
            if (voice.source !== source) return;
            voice.source = null;
            voice.state = "ended";
        };
    };
    audio.halt = function(voice) {
        if (!voice.source) return;
        var source = voice.source;
        // Cleared before stop(), so that the onended handler sees the source is no longer the
        // voice's and leaves the state alone.
        voice.source = null;
        try { source.stop(); } catch (e) {}
        source.disconnect();
        voice.gainNode.disconnect();
    };
    // Muted music stands still; anything else plays (a muted effect silently).
    audio.begin = function(voice, buffer) {
        if (voice.music && voice.muted) voice.state = "held";
        else audio.start(voice, buffer);
    };
    return 1;
});

EM_JS(void, mj_webaudio_play, (int id, const char* file, int loop, double gain, int music, int muted), {
    var audio = Module["mahjongAudio"];
    var path = UTF8ToString(file);
    var old = audio.voices.get(id);
    if (old) audio.halt(old);
    var voice = {path: path, loop: !!loop, gain: gain, music: !!music, muted: !!muted, offset: 0,
                 state: "waiting", source: null};
    audio.voices.set(id, voice);
    var entry = audio.load(path);
    var go = function() {
        // While the file loaded, the source may have been stopped or played anew under the same
        // id; a voice that is no longer the current one stays silent.
        if (audio.voices.get(id) !== voice || voice.state !== "waiting") return;
        if (entry.state === "ready") audio.begin(voice, entry.buffer);
        else if (entry.state === "undecodable") { voice.state = "elsewhere"; Module["_mahjong_audio_fallback"](id); }
        else voice.state = "ended";
    };
    if (entry.state === "loading") entry.ready.then(go);
    else go();
});

EM_JS(int, mj_webaudio_undecodable, (const char* file), {
    var entry = Module["mahjongAudio"].buffers.get(UTF8ToString(file));
    return entry && entry.state === "undecodable" ? 1 : 0;
});

EM_JS(void, mj_webaudio_stop, (int id), {
    var audio = Module["mahjongAudio"];
    var voice = audio.voices.get(id);
    if (!voice) return;
    audio.halt(voice);
    audio.voices.delete(id);
});

EM_JS(void, mj_webaudio_level, (int id, double gain, int muted), {
    var audio = Module["mahjongAudio"];
    var voice = audio.voices.get(id);
    if (!voice) return;
    voice.gain = gain;
    voice.muted = !!muted;
    if (voice.music && voice.muted && voice.state === "playing") {
        // The position is taken before the halt and kept as the offset from which unmuting starts
        // a new buffer source, as one that was stopped cannot be started again.
        voice.offset = audio.context.currentTime - voice.startedAt;
        audio.halt(voice);
        voice.state = "held";
        return;
    }
    if (voice.music && !voice.muted && voice.state === "held") {
        // Music that was muted before it ever sounded is held at offset 0 and so starts from its
        // beginning.
        var entry = audio.buffers.get(voice.path);
        if (entry && entry.buffer) audio.start(voice, entry.buffer);
        return;
    }
    if (voice.gainNode) voice.gainNode.gain.value = voice.muted ? 0 : voice.gain;
});

EM_JS(int, mj_webaudio_playing, (int id), {
    var voice = Module["mahjongAudio"].voices.get(id);
    return voice && (voice.state === "waiting" || voice.state === "playing" || voice.state === "held") ? 1 : 0;
});

EM_JS(void, mj_webaudio_pause, (int paused), {
    var context = Module["mahjongAudio"].context;
    if (paused) context.suspend().catch(function() {});
    else if (document.visibilityState === "visible") context.resume().catch(function() {});
});
// clang-format on

// The game's mixer's level: the volume in 256ths, nothing when muted or not above 0.
double GainOf(const AudioSource& source) {
    // Written as a negation so that a NaN volume gives 0 too.
    if (!(source.volume > 0)) return 0;
    // 0.3 gives 76.8, rounded to 77, so the gain is 77/256, about 0.301; volumes above 1 count as
    // 1.
    return static_cast<double>(std::lround(std::min(source.volume, 1.0f) * 256.0f)) / 256.0;
}

// Null when the source has no clip or one of another kind. The pointer leads into the clip and is
// good only as long as the clip lives.
const std::string* PathOf(const AudioSource& source) {
    auto* clip = dynamic_cast<SdlAudioClip*>(source.clip.get());
    return clip ? &clip->Path() : nullptr;
}

}  // namespace

std::unique_ptr<WebAudioDevice> WebAudioDevice::Create(Log& log) {
    // One device at a time, since g_device and the page's state are shared.
    if (g_device || !mj_webaudio_open(kMaxFetchedBytes)) return nullptr;
    return std::unique_ptr<WebAudioDevice>(new WebAudioDevice(log));
}

WebAudioDevice::WebAudioDevice(Log& log) : _log(log) {
    g_device = this;
}

WebAudioDevice::~WebAudioDevice() {
    for (const auto& [source, voice] : _voices) mj_webaudio_stop(voice);
    // A decode that fails after this finds no device and is dropped.
    g_device = nullptr;
}

int WebAudioDevice::VoiceOf(const AudioSource& source) {
    // emplace leaves a known source's number as it is. Numbers are not reused, so a late callback
    // for a forgotten source cannot reach another one.
    auto [at, added] = _voices.emplace(&source, _nextVoice);
    if (added) ++_nextVoice;
    return at->second;
}

SdlAudioDevice& WebAudioDevice::Fallback() {
    if (!_fallback) {
        _fallback = std::make_unique<SdlAudioDevice>(_log);
        // The device is made on first need, perhaps during a pause, so it takes over the current
        // state.
        _fallback->SetPaused(_paused);
    }
    return *_fallback;
}

void WebAudioDevice::Play(AudioSource& source) {
    const std::string* path = PathOf(source);
    if (!path) return;
    if (mj_webaudio_undecodable(path->c_str())) {
        // The file is already known to be undecodable: whatever the source's voice was playing in
        // the browser ends before the fallback starts.
        mj_webaudio_stop(VoiceOf(source));
        _onFallback.insert(&source);
        Fallback().Play(source);
        return;
    }
    // The source may have last played an undecodable clip; without this both would sound at once.
    if (_onFallback.erase(&source)) Fallback().Stop(source);
    mj_webaudio_play(VoiceOf(source), path->c_str(), source.loop, GainOf(source), source.music,
                     source.mute());
}

void WebAudioDevice::DecodeFailed(int voice) {
    for (const auto& [source, id] : _voices) {
        if (id != voice) continue;
        // The keys come from the non-const sources given to Play, so casting const away is sound.
        auto* playing = const_cast<AudioSource*>(source);
        const std::string* path = PathOf(*playing);
        _log.Info("The browser cannot decode " + (path ? *path : std::string("a sound")) +
                  "; the game's own decoder plays it");
        _onFallback.insert(playing);
        Fallback().Play(*playing);
        return;
    }
}

void WebAudioDevice::Stop(AudioSource& source) {
    // The number stays in _voices for the source's next play; only the page's voice is deleted.
    auto at = _voices.find(&source);
    if (at != _voices.end()) mj_webaudio_stop(at->second);
    if (_onFallback.erase(&source)) Fallback().Stop(source);
}

void WebAudioDevice::MuteChanged(AudioSource& source) {
    if (_onFallback.count(&source)) {
        Fallback().MuteChanged(source);
        return;
    }
    auto at = _voices.find(&source);
    if (at != _voices.end()) mj_webaudio_level(at->second, GainOf(source), source.mute());
}

bool WebAudioDevice::IsPlaying(const AudioSource& source) const {
    // _fallback exists here, because each insertion into _onFallback is followed by a call to
    // Fallback().
    if (_onFallback.count(&source)) return _fallback->IsPlaying(source);
    auto at = _voices.find(&source);
    return at != _voices.end() && mj_webaudio_playing(at->second);
}

void WebAudioDevice::Forget(AudioSource& source) {
    Stop(source);
    // Sources are keyed by address: an entry left behind would pass to a new source created at the
    // same place.
    _voices.erase(&source);
}

void WebAudioDevice::SetPaused(bool paused) {
    _paused = paused;
    mj_webaudio_pause(paused);
    if (_fallback) _fallback->SetPaused(paused);
}

bool WebAudioDevice::HandleEvent(const SDL_Event& event) {
    return _fallback && _fallback->HandleEvent(event);
}

}  // namespace mj

// The browser could not decode a sound it was asked to play (WebAudioDevice's page side).
extern "C" EMSCRIPTEN_KEEPALIVE void mahjong_audio_fallback(int voice) {
    if (mj::g_device) mj::g_device->DecodeFailed(voice);
}
