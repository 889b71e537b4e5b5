// libFuzzer target: any bytes as a catalogue reply body. The reader must never crash or
// throw, and whatever rows it gives must be usable as stored text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/LogText.h"
#include "promo/CatalogueReply.h"
#include "promo/PromoText.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// A stored value must survive being written out as JSON (valid UTF-8) and split again.
void CheckText(const std::optional<std::string>& text) {
    if (!text) return;
    Check(!nlohmann::json(*text).dump().empty());
    Check(!mj::SplitAtCommas(*text).empty());
    (void)mj::IsOpenableLink(*text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const mj::CatalogueReply reply = mj::ParseCatalogueReply(body);
    if (reply.kind != mj::CatalogueReplyKind::Rows) Check(reply.rows.empty());
    for (const mj::CatalogueRow& row : reply.rows) {
        CheckText(row.bundleIdentifier);
        CheckText(row.MoreGamesLink);
        CheckText(row.moreGamesImageLink);
        CheckText(row.Version);
    }
    const mj::RowChoice choice = mj::ChooseRow(reply.rows, "com.example.mahjong");
    Check(reply.rows.empty() == (choice.row == nullptr));
    // The body as the log shows it: one line, no control characters, no secret.
    const std::string shown = mj::CleanLogText(body, {"secret"}, 64);
    for (char c : shown) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    Check(shown.find("secret") == std::string::npos);
    Check(mj::IsValidUtf8(shown));
    return 0;
}
