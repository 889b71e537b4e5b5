/*
 * Picks a random clip and plays it through one audio source, doing nothing without clips or a
 * source.
 */
#include "play/SystemPlayer.h"

#include "platform/Engine.h"

namespace mj {

void SystemPlayer::Play() {
    Random random = engine().NewRandom();
    if (TrackList.empty() || !As) return;
    As->clip = TrackList[static_cast<size_t>(random.Next(static_cast<int32_t>(TrackList.size())))];
    As->Play();
}

void SystemPlayer::SetMute(bool mute) {
    if (As) As->SetMute(mute);
}

}  // namespace mj
