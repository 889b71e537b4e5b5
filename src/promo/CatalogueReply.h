#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mj {

// One row of the remote catalogue: the fields the game reads, each as text. A field the
// row lacks, or whose value is not text, a number, or is null, a truth value, an object or
// an array, is absent. Numbers keep the exact text they were sent as ("1.10" stays "1.10").
struct CatalogueRow {
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> MoreGamesLink;
    std::optional<std::string> moreGamesImageLink;
    std::optional<std::string> Version;
};

enum class CatalogueReplyKind {
    Rows,             // a JSON array of objects (possibly empty)
    RefusedPassword,  // exactly the JSON string "Incorrect Password."
    NotRows,          // anything else: not JSON, not an array, an element not an object
};

struct CatalogueReply {
    CatalogueReplyKind kind = CatalogueReplyKind::NotRows;
    std::vector<CatalogueRow> rows;
};

// Reads a reply body of the catalogue service. Any text at all is accepted without a crash
// or an exception: invalid JSON or UTF-8 gives NotRows. Only the exact body of a refused
// password counts as one; a body that merely contains those words is parsed as data.
CatalogueReply ParseCatalogueReply(const std::string& body);

// The row this app keeps: the first whose bundleIdentifier equals the app's identifier,
// else the first row; null when there are no rows.
struct RowChoice {
    const CatalogueRow* row = nullptr;
    bool matched = false;
};
RowChoice ChooseRow(const std::vector<CatalogueRow>& rows, const std::string& appIdentifier);

}  // namespace mj
