#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"

namespace mj {

// How a clip is drawn: its usual look, or a quieter one for a clip that many objects play
// at once (every free tile shown together would drown in the look of a single hint).
enum class ClipStyle : uint8_t { Standard, Quiet };

// Plays named clips one at a time ("Hover", "Selected", "Wrong"). Playing a clip stops the
// one that played before. A looping clip turned to play once finishes its current cycle.
class AnimationPlayer : public ComponentBase<AnimationPlayer> {
  public:
    struct Clip {
        std::string name;
        float length = 0.3f;
        bool loop = false;
    };

    void AddClip(const std::string& name, float length, bool loop = false);
    void Play(const std::string& name, ClipStyle style = ClipStyle::Standard);
    void Stop(const std::string& name);
    void Stop();
    void SetLoop(const std::string& name, bool loop);
    bool IsPlaying(const std::string& name) const;
    bool IsPlaying() const { return _current >= 0; }

    // For drawing: the clip now playing (empty when none) and how far into it (0..1).
    std::string CurrentClip() const;
    float Phase() const;
    // Whether the clip now playing repeats (a deselected tile's "Selected" plays out once).
    bool IsLooping() const;
    ClipStyle Style() const { return _style; }
    // Times Play was called per clip name, since creation (for tests and the driver).
    int PlayCount(const std::string& name) const;

    void Update() override;

  private:
    int Find(const std::string& name) const;
    std::vector<Clip> _clips;
    std::vector<int> _playCounts;
    int _current = -1;
    float _time = 0;
    ClipStyle _style = ClipStyle::Standard;
};

}  // namespace mj
