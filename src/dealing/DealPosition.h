#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/model/TableModel.h"
#include "dealing/DealId.h"

namespace mj {

struct PositionReading;

// Two table positions of a layout whose tiles were taken together, in the order taken.
using PositionPair = std::array<int32_t, 2>;

// A game in progress as one line of text: the deal, the pairs taken off it in order, the
// undone pairs that redo would take again, and the whole seconds of play. Written
//
//     2-N-83611&moves=1.<taken>[.<undone>]&time=95
//
// "moves" is left out while nothing has been taken or undone, "time" while it is 0. The
// moves start with their format's version (1); each pair is then three base-36 digits
// (0-9, a-z) of first * 144 + second, the two table positions of the layout. The undone
// pairs are listed as the table keeps them: the next one redo takes is the last. A pair is
// named by the places its tiles lay on, which the layout fixes (the driver's "positions"
// lists them), and a whole game fits an address or a bug report.
struct DealPosition {
    static constexpr int kVersion = 1;
    // The longest text read at all: a whole game's line is at most 250 characters.
    static constexpr size_t kMaxText = 1024;
    // The most seconds of play a position may name (about 115 days).
    static constexpr int64_t kMaxSeconds = 9999999;

    DealId deal;
    std::vector<PositionPair> taken;
    std::vector<PositionPair> undone;
    int64_t seconds = 0;

    std::string Text() const;

    // What a text says (see PositionReading); never more than kMaxText characters are read.
    static PositionReading Read(std::string_view text);

    // The position of a dealt table of this deal after seconds of play.
    static DealPosition Of(const DealId& deal, const TableModel& table, int64_t seconds);
    // Takes the pairs on the dealt table of this deal, then undoes the undone ones so that
    // redo takes them again. When a pair cannot be taken in its turn, the table is left as
    // it was and the reason is returned; empty when the position fits.
    std::string ApplyTo(TableModel& table) const;
    // Whether the position fits its deal as the dealer deals it; the reason when not.
    std::string CheckAgainstDeal() const;

    friend bool operator==(const DealPosition& a, const DealPosition& b) {
        return a.deal == b.deal && a.taken == b.taken && a.undone == b.undone &&
               a.seconds == b.seconds;
    }
};

// What a text says: the position, when all of it reads; else the deal its id names, if that
// much reads, and why the rest does not.
struct PositionReading {
    std::optional<DealPosition> position;
    std::optional<DealId> deal;
    std::string error;
};

}  // namespace mj
