#pragma once

#include <vector>

#include "platform/Audio.h"
#include "platform/Component.h"

namespace mj {

// Background music: one track chosen at random when the scene starts.
class SystemPlayer : public ComponentBase<SystemPlayer> {
  public:
    std::vector<AudioClipPtr> TrackList;
    AudioSource* As = nullptr;

    void Play();
    void SetMute(bool mute);
};

}  // namespace mj
