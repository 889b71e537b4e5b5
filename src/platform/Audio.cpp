/*
 * Hands a source's requests to the engine's audio device and does nothing when there is none; the
 * source keeps just its settings.
 */
#include "platform/Audio.h"

#include "platform/Engine.h"

namespace mj {

namespace {
AudioDevice* Device(Component& c) {
    return c.engine().services().audio;
}
}  // namespace

void AudioSource::SetMute(bool mute) {
    if (mute == _mute) return;
    _mute = mute;
    if (auto* d = Device(*this)) d->MuteChanged(*this);
}

void AudioSource::Play() {
    if (!clip) return;
    if (auto* d = Device(*this)) d->Play(*this);
}

void AudioSource::PlayOneShot(AudioClipPtr c) {
    // The clip replaces the source's own, so a later Play repeats it.
    clip = std::move(c);
    Play();
}

void AudioSource::Stop() {
    if (auto* d = Device(*this)) d->Stop(*this);
}

bool AudioSource::isPlaying() const {
    auto* d = engine().services().audio;
    return d && d->IsPlaying(*this);
}

void AudioSource::OnDestroy() {
    if (auto* d = Device(*this)) d->Forget(*this);
}

}  // namespace mj
