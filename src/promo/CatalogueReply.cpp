#include "promo/CatalogueReply.h"

#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>

namespace mj {

namespace {

constexpr char kRefusedPassword[] = "\"Incorrect Password.\"";

// Collects rows while the parser walks the reply, without building a document: only the
// four known fields of each row are kept, and any shape other than an array of objects
// stops the walk.
class RowCollector {
  public:
    using json = nlohmann::ordered_json;

    std::vector<CatalogueRow> rows;
    bool sawArray = false;

    bool null() { return Scalar(std::nullopt); }
    bool boolean(bool) { return Scalar(std::nullopt); }
    bool number_integer(json::number_integer_t v) { return Scalar(std::to_string(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return Scalar(std::to_string(v)); }
    bool number_float(json::number_float_t, const json::string_t& text) { return Scalar(text); }
    bool string(json::string_t& v) { return Scalar(v); }
    bool binary(json::binary_t&) { return false; }

    bool start_object(std::size_t) {
        if (_depth == 0) return false;  // the reply is an object, not a list of rows
        if (_depth == 1) {
            rows.emplace_back();
            _field = nullptr;
        }
        if (_depth == 2) ClearField();  // a nested value is no text
        ++_depth;
        return true;
    }
    bool end_object() {
        --_depth;
        return true;
    }
    bool start_array(std::size_t) {
        if (_depth == 0)
            sawArray = true;
        else if (_depth == 1)
            return false;  // an element that is not an object
        else if (_depth == 2)
            ClearField();
        ++_depth;
        return true;
    }
    bool end_array() {
        --_depth;
        return true;
    }
    bool key(json::string_t& k) {
        if (_depth == 2) _field = FieldNamed(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

  private:
    std::optional<std::string>* FieldNamed(const std::string& k) {
        CatalogueRow& row = rows.back();
        if (k == "bundleIdentifier") return &row.bundleIdentifier;
        if (k == "MoreGamesLink") return &row.MoreGamesLink;
        if (k == "moreGamesImageLink") return &row.moreGamesImageLink;
        if (k == "Version") return &row.Version;
        return nullptr;
    }
    void ClearField() {
        if (_field) *_field = std::nullopt;
        _field = nullptr;
    }
    // A plain value: the top level must be an array, its elements objects; inside a row
    // it is the value of the last key; deeper down it is ignored.
    bool Scalar(std::optional<std::string> text) {
        if (_depth <= 1) return false;
        if (_depth == 2 && _field) *_field = std::move(text);
        if (_depth == 2) _field = nullptr;
        return true;
    }

    int64_t _depth = 0;
    std::optional<std::string>* _field = nullptr;
};

}  // namespace

CatalogueReply ParseCatalogueReply(const std::string& body) {
    CatalogueReply reply;
    if (body == kRefusedPassword) {
        reply.kind = CatalogueReplyKind::RefusedPassword;
        return reply;
    }
    try {
        RowCollector collector;
        const bool parsed = nlohmann::ordered_json::sax_parse(body, &collector);
        if (parsed && collector.sawArray) {
            reply.kind = CatalogueReplyKind::Rows;
            reply.rows = std::move(collector.rows);
        }
    } catch (const std::exception&) {
        // Out of memory or a parser fault: the reply is unusable like any other bad one.
    }
    return reply;
}

RowChoice ChooseRow(const std::vector<CatalogueRow>& rows, const std::string& appIdentifier) {
    for (const CatalogueRow& row : rows)
        if (row.bundleIdentifier && *row.bundleIdentifier == appIdentifier) return {&row, true};
    if (rows.empty()) return {};
    return {&rows.front(), false};
}

}  // namespace mj
