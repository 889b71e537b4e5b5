#pragma once

#include <functional>

#include "platform/Component.h"
#include "platform/Math.h"

namespace mj {

class Engine;

// The windows over the table laid out for the canvas's size, their controls never smaller
// than a finger needs: as designed on a canvas with room for them; on a narrow one (a phone
// held upright) in one column as wide as the screen allows; on a low one (a phone on its
// side, a small window) in two columns side by side.
enum class WindowForm { Designed, Narrow, Low };
WindowForm FormFor(Vector2 canvas, Vector2 designed);

// Calls layOut with the canvas's size when the scene is built and whenever the size changes.
// Laid out before the first frame: what the scene describes, and where a touch given
// before that frame lands, is where that frame draws it.
class CanvasFollower : public ComponentBase<CanvasFollower> {
  public:
    std::function<void(Engine&, Vector2)> layOut;
    // In a scene's build, layOut is set before Awake; added later, it comes before Start.
    void Awake() override { Follow(true); }
    void Start() override { Follow(true); }
    void Update() override { Follow(false); }

  private:
    void Follow(bool always);
    Vector2 _canvas{0, 0};
};

void LayOutMenu(Engine& engine, Vector2 canvas);
void LayOutResultWindow(Engine& engine, Vector2 canvas);
void LayOutConsentPrompt(Engine& engine, Vector2 canvas);
// The more-games pager: its pages scaled as a whole into the room there is, its controls at
// their own size around them.
void LayOutMoreGames(Engine& engine, Vector2 canvas);
// The update prompt and the rate popup.
void LayOutDialogs(Engine& engine, Vector2 canvas);

}  // namespace mj
