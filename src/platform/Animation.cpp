/*
 * Keeps one current clip as an index into the clip list, with the time since it began. Play sets
 * both and wakes the component; each Update then adds the frame's motion time until the clip wraps
 * or stops. With no clip current, Update rests, so only a wake such as Play's gets the time moving
 * again.
 */
#include "platform/Animation.h"

#include "platform/Engine.h"

namespace mj {

void AnimationPlayer::AddClip(const std::string& name, float length, bool loop) {
    _clips.push_back({name, length, loop});
    _playCounts.push_back(0);
}

int AnimationPlayer::Find(const std::string& name) const {
    // The first clip added under a name wins; a later one of the same name is never found.
    for (size_t i = 0; i < _clips.size(); ++i)
        if (_clips[i].name == name) return static_cast<int>(i);
    return -1;
}

void AnimationPlayer::Play(const std::string& name, ClipStyle style) {
    int i = Find(name);
    if (i < 0) return;
    _current = i;
    _time = 0;
    _style = style;
    Wake();
    ++_playCounts[static_cast<size_t>(i)];
}

void AnimationPlayer::Stop(const std::string& name) {
    if (_current >= 0 && _clips[static_cast<size_t>(_current)].name == name) Stop();
}

void AnimationPlayer::Stop() {
    _current = -1;
    _time = 0;
}

void AnimationPlayer::SetLoop(const std::string& name, bool loop) {
    int i = Find(name);
    if (i >= 0) _clips[static_cast<size_t>(i)].loop = loop;
}

bool AnimationPlayer::IsPlaying(const std::string& name) const {
    return _current >= 0 && _clips[static_cast<size_t>(_current)].name == name;
}

std::string AnimationPlayer::CurrentClip() const {
    return _current >= 0 ? _clips[static_cast<size_t>(_current)].name : std::string();
}

float AnimationPlayer::Phase() const {
    if (_current < 0) return 0;
    float len = _clips[static_cast<size_t>(_current)].length;
    // A clip without length counts as fully played, which also avoids dividing by zero.
    return len > 0 ? _time / len : 1;
}

bool AnimationPlayer::IsLooping() const {
    return _current >= 0 && _clips[static_cast<size_t>(_current)].loop;
}

int AnimationPlayer::PlayCount(const std::string& name) const {
    int i = Find(name);
    return i < 0 ? 0 : _playCounts[static_cast<size_t>(i)];
}

void AnimationPlayer::Update() {
    if (_current < 0) {
        Rest();  // until the next Play
        return;
    }
    engine().WakeWithin(0);
    const Clip& clip = _clips[static_cast<size_t>(_current)];
    _time += engine().time().motionDeltaTime;
    if (_time < clip.length) return;
    // The length test keeps a zero-length loop from subtracting 0 forever. With length 0.3, a time
    // of 0.7 wraps to 0.1.
    if (clip.loop && clip.length > 0) {
        while (_time >= clip.length) _time -= clip.length;
    } else {
        Stop();
    }
}

}  // namespace mj
