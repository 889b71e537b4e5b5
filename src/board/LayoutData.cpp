/*
 * Turns compact text into the point lists of the board's layouts. BuildLayouts hands the built-in
 * table to LayoutsFromText, which calls ParseFloor for each floor; that splits the text into rows
 * at ';', AppendRow reads a row's y and splits the rest at ',', and AppendItem adds the points.
 * Nothing is sorted, so the table itself has to list rows with the highest y first and x rising. A
 * malformed piece is logged and skipped while the rest is still read, so a typo costs some tiles,
 * not the whole layout.
 */
#include "board/LayoutData.h"

#include <cmath>
#include <optional>
#include <string>

#include "platform/Log.h"

namespace mj {

namespace {

// Longest run "a..b" accepted; every real row is far shorter.
constexpr long kMaxRunLength = 1000;

// Removes spaces and tabs only. The result is a view into the same characters, so it is valid no
// longer than they are.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // Blank text has to leave here, since substr with npos as its start would throw.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Splits at every separator; the pieces are trimmed, empty ones are kept.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    // There is one piece more than there are separators: "a;b;" gives "a", "b" and an empty piece.
    // Callers decide what an empty piece means: ParseFloor skips it, while in an x-list it is
    // logged as a malformed value.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        pieces.push_back(
            Trim(text.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

// Unlike std::isdigit, this depends on no locale and accepts negative char values.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A plain decimal number such as "-5.5" or "7" (no exponent, independent of the locale).
std::optional<float> ParseNumber(std::string_view text) {
    // For "-5.5" the sign is noted, the whole part gives 5, the fraction adds 5 * 0.1, and the
    // sign is applied at the end.
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    double value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) value = value * 10 + (text[i] - '0');
    // At least one digit is required before the point, so ".5" is refused. At most six keep the
    // whole part within what a float holds exactly.
    if (digits == 0 || digits > 6) return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        ++i;
        double scale = 0.1;
        std::size_t fractionDigits = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i, ++fractionDigits, scale /= 10) {
            value += (text[i] - '0') * scale;
        }
        // A point needs digits after it, so "7." is refused.
        if (fractionDigits == 0) return std::nullopt;
    }
    // Leftover characters make the whole number invalid, which is how "1e3" is refused.
    if (i != text.size()) return std::nullopt;
    return static_cast<float>(negative ? -value : value);
}

void LogMalformed(Log& log, const char* what, std::string_view text) {
    log.Error("Layout data: malformed " + std::string(what) + " \"" + std::string(text) +
              "\" left out");
}

// Appends the points of one x-list item, a single value "a" or a run "a..b".
void AppendItem(std::string_view item, float y, Floor& floor, Log& log) {
    // A decimal point is a single dot, so looking for two finds the run mark even in "-5.5..5.5".
    const auto dots = item.find("..");
    if (dots == std::string_view::npos) {
        if (const auto x = ParseNumber(item)) {
            floor.push_back({*x, y});
        } else {
            LogMalformed(log, "value", item);
        }
        return;
    }
    const auto from = ParseNumber(Trim(item.substr(0, dots)));
    const auto to = ParseNumber(Trim(item.substr(dots + 2)));
    // For "-5.5..5.5" this gives 11 steps and so 12 points. -1 marks an end that could not be
    // read, and the test below then stops before it dereferences either end.
    const long steps = from && to ? std::lround(*to - *from) : -1;
    // Refuses runs that go backwards, such as "3..1" with -2 steps, and ends that are not a whole
    // number apart: "1..2.5" rounds to 2 steps, but 1 + 2 is not 2.5.
    if (steps < 0 || steps > kMaxRunLength || *from + static_cast<float>(steps) != *to) {
        LogMalformed(log, "run", item);
        return;
    }
    // Both ends are included, so "3..3" gives one point.
    for (long i = 0; i <= steps; ++i) floor.push_back({*from + static_cast<float>(i), y});
}

void AppendRow(std::string_view row, Floor& floor, Log& log) {
    const auto colon = row.find(':');
    const auto y =
        colon == std::string_view::npos ? std::nullopt : ParseNumber(Trim(row.substr(0, colon)));
    // Without a readable y none of the row's points can be placed, so the row is dropped whole.
    // Past this test a colon is known to exist, which the substr below relies on.
    if (!y) {
        LogMalformed(log, "row", row);
        return;
    }
    for (const auto item : Split(row.substr(colon + 1), ',')) AppendItem(item, *y, floor, log);
}

std::vector<Layout> LayoutsFromText(const std::vector<std::vector<std::string_view>>& layouts,
                                    Log& log) {
    std::vector<Layout> result;
    result.reserve(layouts.size());
    for (const auto& floors : layouts) {
        // A floor is added for every string, even one that yields no points, so layout and floor
        // indices match the table.
        Layout& layout = result.emplace_back();
        for (const auto floorText : floors) layout.push_back(ParseFloor(floorText, log));
    }
    return result;
}

// clang-format off
// Layout 2 stacks two identical floors at the bottom.
constexpr std::string_view kLayout2Floor0 =
    "3.5: -5..-3, 3..5; 2.5: -5, -3, 3, 5; 2: -2..2; 1.5: -5..-3, 3..5; 1: -2, 2; 0: -2, 2; -1: -2, 2; "
    "-1.5: -5..-3, 3..5; -2: -2..2; -2.5: -5, -3, 3, 5; -3.5: -5..-3, 3..5";

// Every layout, floor 0 first; each floor one string of rows "y: x-list", highest y first.
const std::vector<std::vector<std::string_view>> kLayoutText = {
    // Layout 0
    {
        "3.5: -5.5..5.5; 2.5: -3.5..3.5; 1.5: -4.5..4.5; 0.5: -5.5..5.5; 0: -6.5, 6.5, 7.5; -0.5: -5.5..5.5; -1.5: -4.5..4.5; -2.5: -3.5..3.5; -3.5: -5.5..5.5",  // Floor 0 (87)
        "2.5: -2.5..2.5; 1.5: -2.5..2.5; 0.5: -2.5..2.5; -0.5: -2.5..2.5; -1.5: -2.5..2.5; -2.5: -2.5..2.5",  // Floor 1 (36)
        "1.5: -1.5..1.5; 0.5: -1.5..1.5; -0.5: -1.5..1.5; -1.5: -1.5..1.5",  // Floor 2 (16)
        "0.5: -0.5, 0.5; -0.5: -0.5, 0.5",  // Floor 3 (4)
        "0: 0",  // Floor 4 (1)
    },
    // Layout 1
    {
        "3.5: -6..-4, 4..6; 3: -7, -3, 3, 7; 2.5: -2..2; 2: -7, -4.5, 4.5, 7; 1.5: -2, 2; 1: -7, 7; 0.5: -6..-2, 0, 2..6; -0.5: -4, -2, 2, 4; -1.5: -5..5; -2.5: -5, 5; -3: -3, -1, 1, 3; -3.5: -5, -4, -2, 0, 2, 4, 5",  // Floor 0 (62)
        "3.5: -6..-4, 4..6; 3: -7, -3, 3, 7; 2.5: -1..1; 2: -7, -4.5, 4.5, 7; 1.5: -2, 2; 1: -7, 7; 0.5: -6..-4, -2, 0, 2, 4..6; -0.5: -4, -2, 2, 4; -1.5: -5, -2..2, 5; -2.5: -5, 5; -3: -3, -1, 1, 3; -3.5: -5, 5",  // Floor 1 (49)
        "3.5: -5, 5; 3: -3, 3; 2.5: 0; 2: -7, 7; 0.5: -5, 5; -1.5: -5, 5; -2.5: -5, 5; -3: -3, -1, 1, 3; -3.5: -5, 5",  // Floor 2 (19)
        "3.5: -5, 5; 2: -7, 7; 0.5: -5, 5; -1.5: -5, 5; -2.5: -5, 5; -3: -3, -1, 1, 3",  // Floor 3 (14)
    },
    // Layout 2
    {
        kLayout2Floor0,  // Floor 0 (48)
        kLayout2Floor0,  // Floor 1 (48): the same points as floor 0
        "3.5: -5..-3, 3..5; 2.5: -5, -3, 3, 5; 2: -2, 0, 2; 1.5: -5..-3, 3..5; 0: -2, 2; -1.5: -5..-3, 3..5; -2: -2, 0, 2; -2.5: -5, -3, 3, 5; -3.5: -5..-3, 3..5",  // Floor 2 (40)
        "3.5: -5, 5; 1.5: -3, 3; -1.5: -5, 5; -3.5: -3, 3",  // Floor 3 (8)
    },
    // Layout 3
    {
        "3.5: 6; 3: 7; 2.5: 8; 1.5: 0..6, 9; 1: -1; 0.5: -7..-4, 0..7, 9; 0: -2, -1; -0.5: -8..-4, 0..8; -1: -2, -1; -1.5: -8..-4, 0..8; -2: -2, -1; -2.5: -8..-4, 0..8; -3: -3, -1; -3.5: -7..-4, 0..7",  // Floor 0 (87)
        "3.5: 6; 3: 7; 2.5: 8; 0.5: 1..6; -0.5: -6, -5, 0..7; -1: -1; -1.5: -7..-4, 0..7; -2.5: -6, -5, 1..6",  // Floor 1 (40)
        "-0.5: 1..5; -1: -6, -5; -1.5: 1..5; -2: -6, -5",  // Floor 2 (14)
        "-1: 2..4",  // Floor 3 (3)
    },
    // Layout 4
    {
        "3.5: -6..-3, 3..6; 2.5: -6..-3, -0.5, 0.5, 3..6; 1.5: -4..4; 0.5: -6.5, -5.5, -2..2, 5.5, 6.5; -0.5: -6.5, -2.5..2.5, 6.5; -1.5: -4.5..4.5; -2.5: -6.5..-3.5, -1.5..1.5, 3.5..6.5; -3.5: -6.5..-3.5, -1..1, 3.5..6.5",  // Floor 0 (77)
        "3.5: -5..-3, 3..5; 2.5: -5..-3, -0.5, 0.5, 3..5; 1.5: -3, 3; 0.5: -6.5, -5.5, -1..1, 5.5, 6.5; -0.5: -6.5, -1.5..1.5, 6.5; -1.5: -2.5..2.5; -2.5: -5.5..-3.5, 3.5..5.5; -3.5: -5.5..-3.5, -1..1, 3.5..5.5",  // Floor 1 (50)
        "3: -4.5, -3.5, 3.5, 4.5; 2.5: 0; 0.5: 0; -0.5: -0.5, 0.5; -1.5: -0.5, 0.5; -3: -5, -4, 4, 5; -3.5: 0",  // Floor 2 (15)
        "-0.5: 0; -1.5: 0",  // Floor 3 (2)
    },
    // Layout 5
    {
        "3.5: -4.5, -3.5, -1, 1, 3.5, 4.5; 2.5: -3.5, -0.5, 0.5, 3.5; 2: -6.5, -2.5, 2.5, 6.5; 1.5: -5.5, -1.5..1.5, 5.5; 1: -4.5, -3.5, 3.5, 4.5; 0.5: -2.5..2.5; -0.5: -3..3; -1: -7..-4, 4..7; -1.5: -2.5..2.5; -2.5: -3.5, -1.5..1.5, 3.5; -3: -4.5, 4.5; -3.5: -6.5, -5.5, -0.5, 0.5, 5.5, 6.5",  // Floor 0 (65)
        "3.5: -4.5, -3.5, -1, 1, 3.5, 4.5; 2.5: -3.5, 3.5; 2: -6.5, -2.5, 2.5, 6.5; 1.5: -5.5, -0.5, 0.5, 5.5; 1: -4.5, -3.5, 3.5, 4.5; 0.5: -1.5..1.5; -0.5: -2..2; -1: -7..-4, 4..7; -1.5: -1.5..1.5; -2.5: -3.5, -0.5, 0.5, 3.5; -3: -4.5, 4.5; -3.5: -6.5, -5.5, -0.5, 0.5, 5.5, 6.5",  // Floor 1 (53)
        "3.5: -3.5, 3.5; 2: -6.5, -2.5, 2.5, 6.5; 1: -4.5, 4.5; 0.5: -0.5, 0.5; -0.5: -1..1; -1: -7, -5, 5, 7; -1.5: -0.5, 0.5; -2.5: -0.5, 0.5; -3: -4.5, 4.5; -3.5: -6.5, 6.5",  // Floor 2 (25)
        "-1: 0",  // Floor 3 (1)
    },
};
// clang-format on

}  // namespace

// Blank rows are skipped without a log entry, so a closing ';' does no harm and empty text gives
// an empty floor.
Floor ParseFloor(std::string_view text, Log& log) {
    Floor floor;
    for (const auto row : Split(text, ';')) {
        if (!row.empty()) AppendRow(row, floor, log);
    }
    return floor;
}

// Every call parses the table afresh and returns a new copy with the table's indices: [0][4] is
// the single point (0, 0) on top of layout 0.
std::vector<Layout> BuildLayouts() {
    // The catalogue is built before any engine exists; its own log writes to standard error.
    Log log;
    return LayoutsFromText(kLayoutText, log);
}

}  // namespace mj
