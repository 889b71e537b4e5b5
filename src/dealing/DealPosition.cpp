/*
 * Converts a deal, its taken and undone pairs and its playing time to one line of text and back,
 * and replays the pairs on a table. Pairs are kept as table positions: Of translates them from
 * tile ids, and ApplyTo finds the tiles again through GameTile. The reading helpers return a
 * reason in words, where an empty string means success. Read checks form and ranges; whether the
 * pairs can really be taken shows only when ApplyTo plays them, which CheckAgainstDeal does on a
 * scratch table drawn from the deal's seed.
 */
#include "dealing/DealPosition.h"

#include "board/TileCollection.h"
#include "dealing/Maper.h"

namespace mj {

namespace {

// A pair's two positions are written as one number below kSetSize², in three base-36 digits.
constexpr int32_t kSetSize = 144;
// Three digits reach 46656 values, enough for the 20736 codes of 144 times 144; two would reach
// only 1296.
constexpr size_t kPairDigits = 3;
constexpr size_t kMaxPairs = kSetSize / 2;
constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
// An id is at most "5-N-999999": where its end is looked for in a text too long to read.
constexpr size_t kMaxIdText = 16;

// Both positions must lie in 0 to 143, or the digit lookup leaves its table. The pair (1, 2) gives
// code 1 * 144 + 2 = 146, which is 4 * 36 + 2 and is written "042".
void WritePairs(std::string& out, const std::vector<PositionPair>& pairs) {
    for (const PositionPair& p : pairs) {
        int32_t code = p[0] * kSetSize + p[1];
        char digits[kPairDigits];
        for (size_t i = kPairDigits; i-- > 0; code /= 36) digits[i] = kDigits[code % 36];
        out.append(digits, kPairDigits);
    }
}

// The pairs of one part of the moves; the reason when it does not read.
std::string ReadPairs(std::string_view text, std::vector<PositionPair>& pairs) {
    if (text.size() % kPairDigits != 0) return "a pair with missing digits";
    for (size_t at = 0; at < text.size(); at += kPairDigits) {
        int32_t code = 0;
        for (size_t i = at; i < at + kPairDigits; ++i) {
            size_t digit = kDigits.find(text[i]);
            if (digit == std::string_view::npos) return "a character that is no base-36 digit";
            code = code * 36 + static_cast<int32_t>(digit);
        }
        // Three digits can exceed the largest code: "zzz" is 46655 and gives position 323, which
        // is refused. The second position needs no such test, being a remainder of 144.
        PositionPair pair{code / kSetSize, code % kSetSize};
        if (pair[0] >= kSetSize) return "a position past the table";
        if (pair[0] == pair[1]) return "a pair of one position twice";
        pairs.push_back(pair);
    }
    return {};
}

std::string ReadMoves(std::string_view text, DealPosition& position) {
    size_t dot = text.find('.');
    if (dot == std::string_view::npos) return "moves without a version";
    if (text.substr(0, dot) != std::to_string(DealPosition::kVersion))
        return "moves of an unknown version";
    text.remove_prefix(dot + 1);
    // Without a second dot, substr takes the whole rest as taken pairs. With one, what follows is
    // the undone pairs, and any further dot is refused there.
    dot = text.find('.');
    if (std::string error = ReadPairs(text.substr(0, dot), position.taken); !error.empty())
        return error;
    if (dot != std::string_view::npos) {
        if (std::string error = ReadPairs(text.substr(dot + 1), position.undone); !error.empty())
            return error;
    }
    // This only bounds the number of pairs. A position used by two pairs passes here and is
    // refused when ApplyTo plays the second one.
    if (position.taken.size() + position.undone.size() > kMaxPairs)
        return "more pairs than a table holds";
    return {};
}

std::string ReadSeconds(std::string_view text, int64_t& seconds) {
    // The length limit also keeps the sum below from overflowing. Leading zeros count towards the
    // seven digits.
    if (text.empty() || text.size() > 7) return "a time that is not 0 to 9999999 seconds";
    seconds = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return "a time that is not 0 to 9999999 seconds";
        seconds = seconds * 10 + (c - '0');
    }
    return {};
}

// Reads the "&key=value" parts after the id: moves, then time, each at most once.
std::string ReadParts(std::string_view rest, DealPosition& position) {
    bool movesRead = false;
    bool timeRead = false;
    while (!rest.empty()) {
        if (rest.front() != '&') return "text after the deal id that is no part";
        rest.remove_prefix(1);
        const std::string_view part = rest.substr(0, rest.find('&'));
        rest.remove_prefix(part.size());
        const size_t equals = part.find('=');
        const std::string_view key = part.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view{} : part.substr(equals + 1);
        std::string error;
        // Moves are refused once a time was read, so the order of the parts is fixed. A key
        // without '=' arrives with an empty value, which both readers refuse.
        if (key == "moves" && !movesRead && !timeRead) {
            movesRead = true;
            error = ReadMoves(value, position);
        } else if (key == "time" && !timeRead) {
            timeRead = true;
            error = ReadSeconds(value, position.seconds);
        } else {
            error = "an unknown or repeated part";
        }
        if (!error.empty()) return error;
    }
    return {};
}

}  // namespace

std::string DealPosition::Text() const {
    std::string out = deal.Text();
    if (!taken.empty() || !undone.empty()) {
        out += "&moves=" + std::to_string(kVersion) + ".";
        WritePairs(out, taken);
        // With undone pairs but none taken, the two dots stand side by side, so the reader still
        // finds an empty taken part.
        if (!undone.empty()) {
            out += ".";
            WritePairs(out, undone);
        }
    }
    if (seconds > 0) out += "&time=" + std::to_string(seconds);
    return out;
}

PositionReading DealPosition::Read(std::string_view text) {
    PositionReading reading;
    const bool tooLong = text.size() > kMaxText;
    const std::string_view idText = text.substr(0, std::min(text.find('&'), kMaxIdText + 1));
    // The deal is stored before the length and the parts are checked, so a caller still gets it
    // when the rest does not read.
    reading.deal = DealId::Parse(idText);
    if (!reading.deal) {
        reading.error = "no deal id";
        return reading;
    }
    if (tooLong) {
        reading.error = "longer than " + std::to_string(kMaxText) + " characters";
        return reading;
    }
    DealPosition position;
    position.deal = *reading.deal;
    reading.error = ReadParts(text.substr(idText.size()), position);
    // A half-read position stays in the local variable and is dropped on an error.
    if (reading.error.empty()) reading.position = std::move(position);
    return reading;
}

DealPosition DealPosition::Of(const DealId& deal, const TableModel& table, int64_t seconds) {
    // This works for taken tiles because the table keeps a tile's position after it is taken.
    auto positions = [&table](const std::vector<TileIdPair>& pairs) {
        std::vector<PositionPair> out;
        out.reserve(pairs.size());
        for (const TileIdPair& p : pairs)
            out.push_back({table.PositionOf(p[0]), table.PositionOf(p[1])});
        return out;
    };
    return {deal, positions(table.TakenPairs()), positions(table.RedoPairs()),
            std::max<int64_t>(0, std::min(seconds, kMaxSeconds))};
}

std::string DealPosition::ApplyTo(TableModel& table) const {
    if (!table.Dealt()) return "the table is not dealt";
    // The moves are played on a copy, so a refusal halfway leaves the caller's table as it was.
    // Pairs already taken on that table stay taken, and the new ones follow them.
    TableModel played = table;
    const TablePositionList& places = played.Positions();
    int turn = 0;
    auto take = [&](const PositionPair& pair) {
        ++turn;
        for (int32_t p : pair)
            if (p < 0 || static_cast<size_t>(p) >= places.size()) return false;
        // An empty position yields kNone and a cleared one yields its taken tile; Take refuses
        // both.
        return played.Take(places[static_cast<size_t>(pair[0])].GameTile,
                           places[static_cast<size_t>(pair[1])].GameTile);
    };
    for (const PositionPair& pair : taken)
        if (!take(pair)) return "pair " + std::to_string(turn) + " cannot be taken in its turn";
    // The next pair to redo is the last undone: it was taken first and undone last.
    for (auto pair = undone.rbegin(); pair != undone.rend(); ++pair)
        if (!take(*pair)) return "pair " + std::to_string(turn) + " cannot be taken in its turn";
    // The undos must wait until every pair is taken, because each Take clears the redo stack. For
    // undone pairs A, B the loop above takes B, then A; undoing returns A, then B, which rebuilds
    // the stack as A, B with B next to redo.
    for (size_t i = 0; i < undone.size(); ++i) played.Undo();
    table = std::move(played);
    return {};
}

std::string DealPosition::CheckAgainstDeal() const {
    const auto& layouts = TileCollection::Layouts();
    if (deal.layout < 0 || static_cast<size_t>(deal.layout) >= layouts.size())
        return "a layout that does not exist";
    TableModel table = Maper::EmptyTable(layouts[static_cast<size_t>(deal.layout)]);
    Maper::GetMaper(deal.hard)->DrawAll(table, deal.seed);
    return ApplyTo(table);
}

}  // namespace mj
