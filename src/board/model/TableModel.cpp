/*
 * Decides what may happen to the tiles of one deal and keeps the record needed to reverse it.
 * Touch gets a verdict from MoveFor and hands it to ApplyMove, which takes pairs through Take, so
 * a touched pair passes the same CanTake test as a direct call. Take, Undo and Redo shift pairs
 * between two stacks and flip flags through SetTaken, while each position keeps the tile dealt
 * onto it. Dealing must end with FinishDeal, since no tile counts as free before it.
 */
#include "board/model/TableModel.h"

#include <algorithm>

namespace mj {

// The vectors sized by _faceKeys rely on it being declared before them in the class, because
// members are initialised in declaration order.
TableModel::TableModel(TablePositionList positions, std::vector<int32_t> faceKeys)
    : _positions(std::move(positions)),
      _faceKeys(std::move(faceKeys)),
      _positionOf(_faceKeys.size(), kNone),
      _taken(_faceKeys.size(), false) {
    for (TablePosition& p : _positions) p.GameTile = kNone;
}

// A tag's key is the index of its first occurrence, so keys can have gaps: tags A, A, B give 0, 0,
// 2.
std::vector<int32_t> TableModel::KeysOf(const std::vector<std::string>& tags) {
    std::vector<int32_t> keys;
    keys.reserve(tags.size());
    for (size_t i = 0; i < tags.size(); ++i) {
        auto first = std::find(tags.begin(), tags.end(), tags[i]);
        keys.push_back(static_cast<int32_t>(first - tags.begin()));
    }
    return keys;
}

bool TableModel::Place(int32_t position, int32_t tile) {
    if (_dealt || !Valid(tile) || Placed(tile) || position < 0 ||
        position >= static_cast<int32_t>(_positions.size()) ||
        _positions[Index(position)].GameTile != kNone)
        return false;
    SetTile(_positions, position, tile);
    _positionOf[Index(tile)] = position;
    return true;
}

// Ids are not range-checked here, so callers must pass neighbour lists of this table. A taken tile
// still stands in GameTile, which is why the flag is tested too.
bool TableModel::AnyOnTable(const std::vector<int32_t>& positions) const {
    for (int32_t id : positions) {
        int32_t tile = _positions[Index(id)].GameTile;
        if (tile != kNone && !_taken[Index(tile)]) return true;
    }
    return false;
}

bool TableModel::IsFree(int32_t tile) const {
    if (!OnTable(tile)) return false;
    const TablePosition& p = _positions[Index(PositionOf(tile))];
    return !AnyOnTable(p.Top) && (!AnyOnTable(p.Left) || !AnyOnTable(p.Right));
}

std::vector<int32_t> TableModel::TilesOn(const std::vector<int32_t>& positions) const {
    std::vector<int32_t> tiles;
    for (int32_t id : positions) {
        if (id < 0 || id >= static_cast<int32_t>(_positions.size())) continue;
        int32_t tile = _positions[Index(id)].GameTile;
        if (tile != kNone && OnTable(tile)) tiles.push_back(tile);
    }
    return tiles;
}

int32_t TableModel::TilesLeft() const {
    int32_t left = 0;
    // Placed is used instead of OnTable because OnTable stays false while dealing.
    for (int32_t tile = 0; tile < TileCount(); ++tile) left += Placed(tile) && !Taken(tile);
    return left;
}

std::vector<TileIdPair> TableModel::TakeablePairs() const {
    std::vector<int32_t> free;
    for (int32_t tile = 0; tile < TileCount(); ++tile)
        if (IsFree(tile)) free.push_back(tile);
    std::vector<TileIdPair> pairs;
    for (size_t i = 0; i < free.size(); ++i)
        for (size_t j = i + 1; j < free.size(); ++j)
            if (_faceKeys[Index(free[i])] == _faceKeys[Index(free[j])])
                pairs.push_back({free[i], free[j]});
    return pairs;
}

// The count comes before the pairs: a cleared table has no takeable pair either and would
// otherwise read as a defeat.
TableModel::Outcome TableModel::State() const {
    if (!_dealt) return Outcome::Open;
    if (TilesLeft() == 0) return Outcome::Victory;
    return TakeablePairs().empty() ? Outcome::Defeat : Outcome::Open;
}

bool TableModel::CanTake(int32_t a, int32_t b) const {
    // IsFree also rejects invalid ids, so it must precede the key lookups.
    return a != b && IsFree(a) && IsFree(b) && _faceKeys[Index(a)] == _faceKeys[Index(b)];
}

void TableModel::SetTaken(const TileIdPair& pair, bool taken) {
    _taken[Index(pair[0])] = taken;
    _taken[Index(pair[1])] = taken;
    if (taken && (_selected == pair[0] || _selected == pair[1])) _selected = kNone;
}

bool TableModel::Take(int32_t a, int32_t b) {
    if (!CanTake(a, b)) return false;
    _takenPairs.push_back({a, b});
    SetTaken(_takenPairs.back(), true);
    _redoPairs.clear();
    return true;
}

// CanTake tests the selected tile's freedom again, since an undo may have covered it after it was
// selected; a touch on another free tile then deselects.
TableMove TableModel::MoveFor(int32_t tile) const {
    using Kind = TableMove::Kind;
    TableMove move{Kind::Ignored, tile, _selected};
    if (!OnTable(tile))
        move.kind = Kind::Ignored;
    else if (!IsFree(tile))
        move.kind = Kind::Blocked;
    else if (_selected == kNone)
        move.kind = Kind::Select;
    else if (CanTake(_selected, tile))
        move.kind = Kind::Take;
    else
        move.kind = Kind::Deselect;
    return move;
}

TableMove TableModel::Touch(int32_t tile) {
    const TableMove move = MoveFor(tile);
    ApplyMove(move);
    return move;
}

void TableModel::ApplyMove(const TableMove& move) {
    switch (move.kind) {
        case TableMove::Kind::Select:
            _selected = move.touched;
            break;
        case TableMove::Kind::Take:
            Take(move.selected, move.touched);
            break;
        case TableMove::Kind::Deselect:
            _selected = kNone;
            break;
        case TableMove::Kind::Ignored:
        case TableMove::Kind::Blocked:
            break;
    }
}

std::optional<TileIdPair> TableModel::Undo() {
    if (_takenPairs.empty()) return std::nullopt;
    TileIdPair pair = _takenPairs.back();
    _takenPairs.pop_back();
    SetTaken(pair, false);
    _redoPairs.push_back(pair);
    return pair;
}

std::optional<TileIdPair> TableModel::Redo() {
    if (_redoPairs.empty()) return std::nullopt;
    TileIdPair pair = _redoPairs.back();
    if (!CanTake(pair[0], pair[1])) {
        // Cannot happen while every change goes through this class; refuse rather than break.
        _redoPairs.clear();
        return std::nullopt;
    }
    // Take is not called here because it would clear the pairs still waiting to be redone.
    _redoPairs.pop_back();
    _takenPairs.push_back(pair);
    SetTaken(pair, true);
    return pair;
}

}  // namespace mj
