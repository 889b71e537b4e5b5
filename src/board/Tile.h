#pragma once

#include <cstdint>
#include <vector>

#include "board/TablePosition.h"
#include "board/TileType.h"
#include "platform/Animation.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Rendering.h"

namespace mj {

enum class BlinkTypes : int32_t { Hover = 0, Selected = 1, Wrong = 2 };

// One of the 144 pieces: it shows a face, lies on a table position, knows the tiles
// touching it and decides whether it is free. A tile is free when no tile still lies on it
// and at least one of its long sides is open.
class Tile : public ComponentBase<Tile> {
  public:
    int32_t Id = 0;
    const TileType* TyleType = nullptr;
    Vector3 RealPosition;
    std::vector<Tile*> Right, Left, Top, Bottom;
    bool Selected = false;
    bool IsFree = false;
    bool Released = false;
    int32_t ReleaseHeight = 100;

    // Clones the controller's tile template and gives the clone its face and id.
    static Tile* Create(const TileType& tileType, int32_t id);
    // Two different free tiles with the same matching key.
    static bool Compare(const Tile* t1, const Tile* t2);

    TablePosition* TablePositionValue() const { return _tp; }
    void SetTablePositionValue(TablePosition* tp) {
        _tp = tp;
        Place();
    }

    void Set(const TileType& type);
    void SetTile();
    void Place();
    void GetAround();
    void CheckFreedom();
    void Select(bool on);
    // Plays the clip named after bt; a value outside the enumeration throws out_of_range.
    // The style picks its look: the quiet one where many tiles blink together.
    void Blink(BlinkTypes bt, ClipStyle style = ClipStyle::Standard);
    void Release();
    void Return();

    SpriteRenderer* Sprite() const { return gameObject().GetComponent<SpriteRenderer>(); }

    void Start() override;
    void Update() override;
    bool HandlesTouch() const override { return true; }
    void OnTouch(const PointerEvent&) override;

  private:
    AnimationPlayer* Animation();
    TablePosition* _tp = nullptr;
    AnimationPlayer* _animation = nullptr;
};

}  // namespace mj
