#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/model/TableMove.h"
#include "board/model/TablePosition.h"

namespace mj {

// Two tile ids: a pair as it was taken, or a takeable pair (lower id first).
using TileIdPair = std::array<int32_t, 2>;

// One deal's table as a plain value: its positions and which tile lies on which, the pairs
// taken off it in order, the undone pairs that redo takes again, and the player's selection.
// Freedom, the takeable pairs and the outcome are always worked out from this state, never
// stored beside it.
//
// Tiles are numbered 0 to TileCount() - 1; two tiles may be taken together when their face
// keys are equal. A table is dealt first (Place, then FinishDeal); only then can tiles be
// taken. Every change that breaks a rule is refused and changes nothing.
class TableModel {
  public:
    enum class Outcome { Open, Victory, Defeat };

    // No table at all: no positions, no tiles.
    TableModel() = default;
    // An empty table of these positions (their tiles are ignored) for tiles with these keys.
    TableModel(TablePositionList positions, std::vector<int32_t> faceKeys);

    // Equal strings get equal keys: the keys of tiles matched by their tags.
    static std::vector<int32_t> KeysOf(const std::vector<std::string>& tags);

    // Dealing: puts a tile on an empty position, and the empty positions below and beside it
    // may become edges. False when either is out of range or in use, or the deal is finished.
    bool Place(int32_t position, int32_t tile);
    // The deal is complete: from now on tiles can be taken, and none placed.
    void FinishDeal() { _dealt = true; }
    bool Dealt() const { return _dealt; }

    const TablePositionList& Positions() const { return _positions; }
    int32_t TileCount() const { return static_cast<int32_t>(_faceKeys.size()); }
    int32_t FaceKey(int32_t tile) const { return Valid(tile) ? _faceKeys[Index(tile)] : kNone; }
    // The position the tile was dealt onto (it keeps it once taken), or kNone.
    int32_t PositionOf(int32_t tile) const {
        return Valid(tile) ? _positionOf[Index(tile)] : kNone;
    }
    bool Placed(int32_t tile) const { return PositionOf(tile) != kNone; }
    bool Taken(int32_t tile) const { return Valid(tile) && _taken[Index(tile)]; }
    // Lying on a dealt table: placed and not taken.
    bool OnTable(int32_t tile) const { return _dealt && Placed(tile) && !Taken(tile); }
    // On the table with no tile on it and at least one of its long sides open.
    bool IsFree(int32_t tile) const;
    // The tiles on the table that lie on the given positions, in the positions' order.
    std::vector<int32_t> TilesOn(const std::vector<int32_t>& positions) const;
    // Tiles placed and not taken (while dealing: the tiles dealt so far).
    int32_t TilesLeft() const;
    // Every unordered pair of free tiles with equal keys, ordered by the lower id, then the
    // higher one.
    std::vector<TileIdPair> TakeablePairs() const;
    Outcome State() const;

    // Two different free tiles with equal keys.
    bool CanTake(int32_t a, int32_t b) const;
    // Takes a legal pair off the table; what undo left to redo is forgotten. A selected tile
    // taken so is no longer selected.
    bool Take(int32_t a, int32_t b);

    // The tile the first touch of a pair chose, or kNone. It always lies on the table.
    int32_t Selected() const { return _selected; }
    // What a touch on the tile would do now; changes nothing.
    TableMove MoveFor(int32_t tile) const;
    // Decides what a touch on the tile does and does it: the selection changes, or the pair
    // is taken (the selected tile first on the undo stack). Returns the move as done.
    TableMove Touch(int32_t tile);
    void Deselect() { _selected = kNone; }

    // Puts the last taken pair back on the table; it becomes the next pair to redo.
    std::optional<TileIdPair> Undo();
    // Takes the last undone pair again.
    std::optional<TileIdPair> Redo();
    // Taken pairs, oldest first.
    const std::vector<TileIdPair>& TakenPairs() const { return _takenPairs; }
    // Undone pairs; the next one to redo is the last.
    const std::vector<TileIdPair>& RedoPairs() const { return _redoPairs; }

  private:
    bool Valid(int32_t tile) const { return tile >= 0 && tile < TileCount(); }
    static size_t Index(int32_t id) { return static_cast<size_t>(id); }
    bool AnyOnTable(const std::vector<int32_t>& positions) const;
    void SetTaken(const TileIdPair& pair, bool taken);
    void ApplyMove(const TableMove& move);

    TablePositionList _positions;
    std::vector<int32_t> _faceKeys;
    std::vector<int32_t> _positionOf;
    std::vector<bool> _taken;
    std::vector<TileIdPair> _takenPairs;
    std::vector<TileIdPair> _redoPairs;
    int32_t _selected = kNone;
    bool _dealt = false;
};

}  // namespace mj
