/*
 * Shows one tile in the scene and moves it, while the state of play stays in the TableModel held
 * by TileController. Questions about place, freedom or neighbours look the model up by Id on each
 * call, so the tile keeps no copy that could go stale. What the tile does keep is its view:
 * ShowOnTable lays it down, Release starts a rise, Fall starts a drop, and Update carries the
 * movement on frame by frame until the tile is hidden. Place must have set RealPosition first,
 * since both the rise and the drop are measured from it.
 */
#include "board/Tile.h"

#include <cmath>
#include <stdexcept>

#include "board/Groups.h"
#include "board/TileController.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

namespace mj {

namespace {
constexpr float kCanvasHeight = 720;  // the reference canvas, y down
}  // namespace

// Null while there is no controller; the yes-or-no queries below then answer false and the tile
// has no position.
const TableModel* Tile::Model() {
    TileController* controller = TileController::Instance();
    return controller ? &controller->Table() : nullptr;
}

// Needs a live controller with its TileTemplate set, as neither is checked. Id is assigned before
// Set because Set builds the object's name from it.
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
    const TableModel* model = Model();
    return model && t1 && t2 && model->CanTake(t1->Id, t2->Id);
}

const TablePosition* Tile::TablePositionValue() const {
    const TableModel* model = Model();
    int32_t position = model ? model->PositionOf(Id) : kNone;
    return position == kNone ? nullptr : &model->Positions()[static_cast<size_t>(position)];
}

bool Tile::OnTable() const {
    const TableModel* model = Model();
    return model && model->OnTable(Id);
}

bool Tile::IsFree() const {
    const TableModel* model = Model();
    return model && model->IsFree(Id);
}

// Asks the model, not the view, so it stays true after the rise has ended and the tile is hidden.
bool Tile::Released() const {
    const TableModel* model = Model();
    return model && model->Taken(Id);
}

// Uses the model unchecked: callers come here only after TablePositionValue gave a position, which
// takes a model. Ids for which the controller has no tile are skipped.
std::vector<Tile*> Tile::TilesOn(const std::vector<int32_t>& positions) const {
    std::vector<Tile*> tiles;
    TileController* controller = TileController::Instance();
    for (int32_t id : Model()->TilesOn(positions))
        if (Tile* t = controller->TileWithId(id)) tiles.push_back(t);
    return tiles;
}

std::vector<Tile*> Tile::Left() const {
    const TablePosition* p = TablePositionValue();
    return p ? TilesOn(p->Left) : std::vector<Tile*>{};
}

std::vector<Tile*> Tile::Right() const {
    const TablePosition* p = TablePositionValue();
    return p ? TilesOn(p->Right) : std::vector<Tile*>{};
}

std::vector<Tile*> Tile::Top() const {
    const TablePosition* p = TablePositionValue();
    return p ? TilesOn(p->Top) : std::vector<Tile*>{};
}

std::vector<Tile*> Tile::Bottom() const {
    const TablePosition* p = TablePositionValue();
    return p ? TilesOn(p->Bottom) : std::vector<Tile*>{};
}

void Tile::Set(const TileType& type) {
    // Only the address is kept, so the type must outlive the tile.
    TyleType = &type;
    SetTile();
    gameObject().name = std::to_string(Id) + "_" + GroupText(type.Group) + "_" + type.Name;
}

// The group's enumerator name is part of the picture's path, e.g. "Tiles/Winds_1_East", so
// renaming one means renaming its pictures.
void Tile::SetTile() {
    std::string path = std::string("Tiles/") + GroupText(TyleType->Group) + "_" + TyleType->Name;
    engine().log().Info(path);
    auto* resources = engine().services().resources;
    if (auto* sprite = Sprite(); sprite && resources) sprite->sprite = resources->LoadTexture(path);
}

void Tile::Place() {
    const TablePosition* p = TablePositionValue();
    if (!p) return;
    Vector3 s = gameObject().localScale;
    // Layout units times the tile's scale: position (2, 1, 3) at scale (40, 10, 50) lands at (80,
    // 10, 150).
    RealPosition = {p->Position.x * s.x, p->Position.y * s.y, p->Position.z * s.z};
    gameObject().SetPosition(RealPosition);
}

AnimationPlayer* Tile::Animation() {
    if (!_animation) _animation = gameObject().GetComponent<AnimationPlayer>();
    return _animation;
}

void Tile::Select(bool on) {
    Selected = on;
    if (SpriteRenderer* sprite = Sprite()) sprite->selected = on;
    AnimationPlayer* a = Animation();
    if (!a) return;
    if (on) {
        a->Stop("Hover");
        a->Play("Selected");
        a->SetLoop("Selected", true);
    } else {
        // Deselecting ends only the looping; the clip is not stopped here.
        a->SetLoop("Selected", false);
    }
}

void Tile::Blink(BlinkTypes bt, ClipStyle style) {
    // Indexed by the value of BlinkTypes, so the order must match that enumeration.
    static const char* const kClips[] = {"Hover", "Selected", "Wrong"};
    auto index = static_cast<int32_t>(bt);
    if (index < 0 || index > 2) throw std::out_of_range("bt");
    if (AnimationPlayer* a = Animation()) a->Play(kClips[index], style);
}

void Tile::SetTouchable(bool on) {
    if (auto* collider = gameObject().GetComponent<BoxCollider>()) collider->enabled = on;
}

void Tile::Drop() {
    if (auto* body = gameObject().GetComponent<RigidBody>()) {
        body->SetKinematic(true);
        body->velocity = {};
        body->angularVelocity = 0;
    }
}

// Undoes whatever Release, Fall or Hide left behind, so a tile can be laid again from any view.
// Clearing _fell lets it drop once more.
void Tile::ShowOnTable() {
    _view = View::Lying;
    _fell = false;
    Drop();
    gameObject().SetActive(true);
    gameObject().localEulerAngles = {};
    if (SpriteRenderer* sprite = Sprite()) sprite->alpha = 1;
    Place();
    SetTouchable(true);
}

void Tile::Release() {
    _view = View::Rising;
    // Update rests while the tile is lying, so it has to be woken before the rise can run.
    Wake();
    SetTouchable(false);
}

void Tile::Fall() {
    // Only a tile the model counts as taken falls, and once per laying, even when its rise has
    // already hidden it.
    if (!Released() || _fell) return;
    _view = View::Falling;
    _fell = true;
    Wake();
    SetTouchable(false);
    gameObject().SetActive(true);
    if (SpriteRenderer* sprite = Sprite()) sprite->alpha = 1;
    if (auto* body = gameObject().GetComponent<RigidBody>()) {
        // A little drift and spin of its own, so that a heap of tiles comes apart as it drops.
        Random random = engine().NewRandom();
        body->SetKinematic(false);
        body->velocity = {static_cast<float>(random.Next(241) - 120), 0, 0};
        body->angularVelocity = static_cast<float>(random.Next(181) - 90);
    }
}

void Tile::Hide() {
    _view = View::Gone;
    SetTouchable(false);
    Drop();
    gameObject().SetActive(false);
}

void Tile::Start() {
    _animation = gameObject().GetComponent<AnimationPlayer>();
}

// At 60 frames a second each step covers 2/60 of the remaining way: with 300 left, the tile moves
// 10.
void Tile::Rise() {
    float target = RealPosition.y + static_cast<float>(ReleaseHeight);
    Vector3 pos = gameObject().Position();
    Vector3 goal{RealPosition.x, target, RealPosition.z};
    // Steps that shrink with the distance may never land exactly on the target, so being within
    // 0.1 counts as arrived.
    if (std::fabs(pos.y - target) <= 0.1f) {
        _view = View::Gone;
        gameObject().SetActive(false);
        return;
    }
    // Each frame the same share of the remaining way, straight up.
    Vector3 next = Vector3::Lerp(pos, goal, 2 * engine().time().motionDeltaTime);
    gameObject().SetPosition(next);
    // Once it has left the screen the rest of the way cannot be seen: it is hidden there,
    // so that an unseen rise keeps no frames coming.
    if (OutsideTheCanvas()) {
        _view = View::Gone;
        gameObject().SetActive(false);
    }
}

bool Tile::OutsideTheCanvas() const {
    const Camera* camera = engine().MainCamera();
    const SpriteRenderer* sprite = Sprite();
    // Without a camera or sprite the rise simply runs on to its full height.
    if (!camera || !sprite) return false;
    const Vector2 c = camera->WorldToCanvas(gameObject().Position());
    // The face and its edge, with room for the shadow and the frames around it.
    const Vector2 edge = camera->heightShift * gameObject().localScale.y;
    // With an edge of (3, 4) and a sprite 40 wide, pad is 3 + 4 + 20 = 27; at zoom 1 the tile is
    // out on the left once its centre is below -47.
    const float pad = std::fabs(edge.x) + std::fabs(edge.y) + 0.5f * sprite->size.x;
    const Vector2 half = sprite->size * 0.5f;
    const Vector2 canvas = engine().CanvasSize();
    const float zoom = camera->zoom;
    return c.x + (half.x + pad) * zoom < 0 || c.y + (half.y + pad) * zoom < 0 ||
           c.x - (half.x + pad) * zoom > canvas.x || c.y - (half.y + pad) * zoom > canvas.y;
}

void Tile::Update() {
    // A moving tile asks for the next frame at once; a still one asks for none.
    if (_view == View::Rising || _view == View::Falling) engine().WakeWithin(0);
    if (_view == View::Rising) {
        Rise();
        return;
    }
    if (_view != View::Falling) {
        Rest();  // until released or set falling
        return;
    }
    // Falling straight down the screen from its place: a screen's height and its own depth
    // further down, it is below the screen wherever it started.
    float depth = Sprite() ? Sprite()->size.y : 0;
    // Down the screen is falling z. A sprite 60 high is hidden after dropping more than 780.
    if (RealPosition.z - gameObject().Position().z > kCanvasHeight + depth) Hide();
}

void Tile::OnTouch(const PointerEvent&) {
    // What a touch does (a selection, a pair taken, a blocked tile, nothing) is the table's
    // to decide; the controller shows it.
    if (TileController* controller = TileController::Instance()) controller->SelectTile(this);
}

}  // namespace mj
