#include "board/Tile.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "board/Groups.h"
#include "board/TileController.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

namespace mj {

namespace {
void Remove(std::vector<Tile*>& list, Tile* t) {
    auto it = std::find(list.begin(), list.end(), t);
    if (it != list.end()) list.erase(it);
}

// A tile goes back into a neighbour's list only once, even when that neighbour already
// kept it (two side neighbours taken as one pair).
void AddOnce(std::vector<Tile*>& list, Tile* t) {
    if (std::find(list.begin(), list.end(), t) == list.end()) list.push_back(t);
}

std::vector<Tile*> TilesOn(const std::vector<TablePosition*>& positions) {
    std::vector<Tile*> tiles;
    for (TablePosition* p : positions)
        if (p->GameTile && !p->GameTile->Released) tiles.push_back(p->GameTile);
    return tiles;
}
}  // namespace

Tile* Tile::Create(const TileType& tileType, int32_t id) {
    Tile* templ = TileController::Instance()->TileTemplate;
    GameObject& original = templ->gameObject();
    GameObject* clone = original.engine().Instantiate(original, original.parent());
    Tile* tile = clone->GetComponent<Tile>();
    tile->Id = id;
    tile->Set(tileType);
    return tile;
}

bool Tile::Compare(const Tile* t1, const Tile* t2) {
    return t1 != t2 && t1->TyleType->CompareTag == t2->TyleType->CompareTag && t1->IsFree &&
           t2->IsFree;
}

void Tile::Set(const TileType& type) {
    TyleType = &type;
    SetTile();
    gameObject().name = std::to_string(Id) + "_" + GroupText(type.Group) + "_" + type.Name;
}

void Tile::SetTile() {
    std::string path = std::string("Tiles/") + GroupText(TyleType->Group) + "_" + TyleType->Name;
    engine().log().Info(path);
    auto* resources = engine().services().resources;
    if (auto* sprite = Sprite(); sprite && resources) sprite->sprite = resources->LoadTexture(path);
}

void Tile::Place() {
    Vector3 s = gameObject().localScale;
    RealPosition = {_tp->Position.x * s.x, _tp->Position.y * s.y, _tp->Position.z * s.z};
    gameObject().SetPosition(RealPosition);
}

void Tile::GetAround() {
    Left = TilesOn(_tp->Left);
    Right = TilesOn(_tp->Right);
    Top = TilesOn(_tp->Top);
    Bottom = TilesOn(_tp->Bottom);
}

void Tile::CheckFreedom() {
    IsFree = Top.empty() && (Left.empty() || Right.empty());
}

AnimationPlayer* Tile::Animation() {
    if (!_animation) _animation = gameObject().GetComponent<AnimationPlayer>();
    return _animation;
}

void Tile::Select(bool on) {
    Selected = on;
    AnimationPlayer* a = Animation();
    if (!a) return;
    if (on) {
        a->Stop("Hover");
        a->Play("Selected");
        a->SetLoop("Selected", true);
    } else {
        a->SetLoop("Selected", false);
    }
}

void Tile::Blink(BlinkTypes bt, ClipStyle style) {
    static const char* const kClips[] = {"Hover", "Selected", "Wrong"};
    auto index = static_cast<int32_t>(bt);
    if (index < 0 || index > 2) throw std::out_of_range("bt");
    if (AnimationPlayer* a = Animation()) a->Play(kClips[index], style);
}

void Tile::Release() {
    for (Tile* b : Bottom) {
        Remove(b->Top, this);
        b->CheckFreedom();
    }
    for (Tile* r : Right) {
        Remove(r->Left, this);
        r->CheckFreedom();
    }
    for (Tile* l : Left) {
        Remove(l->Right, this);
        l->CheckFreedom();
    }
    Released = true;
}

void Tile::Return() {
    gameObject().SetActive(true);
    Released = false;
    // A tile that fell stays where undo puts it.
    if (auto* body = gameObject().GetComponent<RigidBody>()) {
        body->isKinematic = true;
        body->velocity = {};
        body->angularVelocity = 0;
    }
    gameObject().localEulerAngles = {};
    if (SpriteRenderer* sprite = Sprite()) sprite->alpha = 1;
    Place();
    for (Tile* b : Bottom) {
        AddOnce(b->Top, this);
        b->CheckFreedom();
    }
    for (Tile* r : Right) {
        AddOnce(r->Left, this);
        r->CheckFreedom();
    }
    for (Tile* l : Left) {
        AddOnce(l->Right, this);
        l->CheckFreedom();
    }
}

void Tile::Start() {
    _animation = gameObject().GetComponent<AnimationPlayer>();
}

void Tile::Update() {
    if (!Released) return;
    float target = RealPosition.y + static_cast<float>(ReleaseHeight);
    Vector3 pos = gameObject().Position();
    float d = std::fabs(pos.y - target);
    if (d <= 0.1f) {
        gameObject().SetActive(false);
        return;
    }
    Vector3 goal{RealPosition.x, target, RealPosition.z};
    Vector3 next = Vector3::Lerp(pos, goal, 2 * engine().time().deltaTime);
    gameObject().SetPosition(next);
    // The tile fades as it rises, gone well before it reaches the top.
    if (SpriteRenderer* sprite = Sprite(); sprite && ReleaseHeight > 0)
        sprite->alpha =
            Clamp01(1.0f - 1.6f * (next.y - RealPosition.y) / static_cast<float>(ReleaseHeight));
}

void Tile::OnTouch(const PointerEvent&) {
    // A tile on its way off the table is no longer part of the game.
    if (Released) return;
    TileController* controller = TileController::Instance();
    if (IsFree) {
        Select(true);
        controller->PlayTileSound(TileController::TileSound::Select);
        controller->SelectTile(this);
    } else {
        Blink(BlinkTypes::Wrong);
        controller->PlayTileSound(TileController::TileSound::Wrong);
    }
}

}  // namespace mj
