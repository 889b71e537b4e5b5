#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "board/TileType.h"
#include "board/model/TablePosition.h"
#include "platform/Animation.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Rendering.h"

namespace mj {

class TableModel;

enum class BlinkTypes : int32_t { Hover = 0, Selected = 1, Wrong = 2 };

// One of the 144 pieces as the player sees and touches it: it shows a face where the table
// model puts it, plays its highlights, passes touches on, rises and fades when taken and
// falls off the screen when asked. Whether it lies on the table, is free or touches other
// tiles is the model's; the tile only shows it.
class Tile : public ComponentBase<Tile> {
  public:
    int32_t Id = 0;
    const TileType* TyleType = nullptr;
    // The scene position of its table position, set by Place.
    Vector3 RealPosition;
    bool Selected = false;
    int32_t ReleaseHeight = 100;

    // Clones the controller's tile template and gives the clone its face and id.
    static Tile* Create(const TileType& tileType, int32_t id);
    // Two different free tiles with the same matching key.
    static bool Compare(const Tile* t1, const Tile* t2);

    // What the current table says of this tile.
    const TablePosition* TablePositionValue() const;
    bool OnTable() const;
    bool IsFree() const;
    // Taken off the table in this deal (until undo puts it back).
    bool Released() const;
    // The tiles on the table touching this one.
    std::vector<Tile*> Left() const;
    std::vector<Tile*> Right() const;
    std::vector<Tile*> Top() const;
    std::vector<Tile*> Bottom() const;

    void Set(const TileType& type);
    void SetTile();
    // Moves the tile to the point of its table position.
    void Place();
    void Select(bool on);
    // Plays the clip named after bt; a value outside the enumeration throws out_of_range.
    // The style picks its look: the quiet one where many tiles blink together.
    void Blink(BlinkTypes bt, ClipStyle style = ClipStyle::Standard);

    // What the tile shows, following the table: lying on its place, upright and touchable.
    void ShowOnTable();
    // Taken: it rises straight up, covering each frame a share of the remaining way, and
    // takes no touch from now on; it is hidden at the top, or once it has left the screen.
    void Release();
    // Put back by undo: at once on its place again.
    void Return() { ShowOnTable(); }
    // A taken tile drops off the screen, opaque, and is hidden once it has left it.
    void Fall();
    // Not on the table in this deal.
    void Hide();
    bool Falling() const { return _view == View::Falling; }

    SpriteRenderer* Sprite() const { return gameObject().GetComponent<SpriteRenderer>(); }

    void Start() override;
    void Update() override;
    bool HandlesTouch() const override { return true; }
    void OnTouch(const PointerEvent&) override;

  private:
    enum class View { Lying, Rising, Falling, Gone };
    static const TableModel* Model();
    std::vector<Tile*> TilesOn(const std::vector<int32_t>& positions) const;
    void SetTouchable(bool on);
    void Rise();
    bool OutsideTheCanvas() const;
    void Drop();
    AnimationPlayer* Animation();
    AnimationPlayer* _animation = nullptr;
    View _view = View::Lying;
    // Whether the tile already fell in this deal: it has left the screen for good.
    bool _fell = false;
};

// Two tiles: a takeable pair, or a pair as it was taken.
using TilePair = std::array<Tile*, 2>;

}  // namespace mj
