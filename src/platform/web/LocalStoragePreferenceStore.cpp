/*
 * Keeps preferences in the browser's localStorage as text marked with its type, "i:" for a whole
 * number and "s:" for a string. Setters store in _written first and then in the browser, and
 * getters ask _written first, so what was set during this visit stays readable even when the
 * browser refuses it. _readable is decided once in the constructor, while _persistent is cleared
 * at the first refusal and not set again here.
 */
#include "platform/web/LocalStoragePreferenceStore.h"

#include <emscripten.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/Log.h"

namespace mj {

namespace {

// 1 when localStorage can be written and read back, else 0 (private modes throw here).
// clang-format off
EM_JS(int, mj_storage_usable, (), {
    try {
        var probe = "mahjong.__probe";
        window.localStorage.setItem(probe, "1");
        var back = window.localStorage.getItem(probe);
        window.localStorage.removeItem(probe);
        return back == "1" ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// The value as a string the caller frees, or null when absent or unreadable.
// clang-format off
EM_JS(char*, mj_storage_get, (const char* key), {
    try {
        var value = window.localStorage.getItem(UTF8ToString(key));
        if (value == null) return 0;
        // Counts UTF-8 bytes, not characters, plus the terminator: "é" needs 3.
        var size = lengthBytesUTF8(value) + 1;
        var text = _malloc(size);
        stringToUTF8(value, text, size);
        return text;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// 1 when written, 0 when the browser refused it (quota, storage switched off).
// clang-format off
EM_JS(int, mj_storage_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

bool ParseInt(const std::string& text, int32_t& out) {
    // strtoll would read empty text as 0 without an error.
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // "12x" stops at the x, and 3000000000 fits a long long but not an int32_t; both are refused.
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int32_t>(value);
    return true;
}

}  // namespace

LocalStoragePreferenceStore::LocalStoragePreferenceStore(Log& log) : _log(log) {
    _readable = mj_storage_usable() != 0;
    if (!_readable)
        FallBackToMemory("the browser does not let this page keep data (private mode?)");
}

// Only the first reason is logged; later calls return at once.
void LocalStoragePreferenceStore::FallBackToMemory(const std::string& reason) {
    if (!_persistent) return;
    _persistent = false;
    _log.Error("Preferences are kept for this visit only: " + reason);
}

bool LocalStoragePreferenceStore::Read(const std::string& key, std::string& stored) {
    if (!_readable) return false;
    char* text = mj_storage_get((kKeyPrefix + key).c_str());
    if (!text) return false;
    // Copied before the buffer from mj_storage_get is freed; that buffer belongs to the caller.
    stored = text;
    std::free(text);
    // rfind from position 0 tests only the start of the text, so a mark further in does not count.
    if (stored.rfind("i:", 0) == 0 || stored.rfind("s:", 0) == 0) return true;
    _log.Error("Preference \"" + key + "\" holds an unreadable value; it is read as absent");
    return false;
}

void LocalStoragePreferenceStore::Write(const std::string& key, const std::string& stored) {
    // After a refusal nothing more is sent. The browser keeps the key's older value, which
    // _written hides during this visit.
    if (!_persistent) return;
    if (mj_storage_set((kKeyPrefix + key).c_str(), stored.c_str())) return;
    FallBackToMemory("the browser refused to store \"" + key + "\"");
}

bool LocalStoragePreferenceStore::HasKey(const std::string& key) {
    std::string stored;
    return _written.HasKey(key) || Read(key, stored);
}

int32_t LocalStoragePreferenceStore::GetInt(const std::string& key, int32_t defaultValue) {
    if (_written.HasKey(key)) return _written.GetInt(key, defaultValue);
    std::string stored;
    int32_t value = 0;
    if (!Read(key, stored)) return defaultValue;
    // A stored "s:12" counts as text and gives the default, although its content looks like a
    // number.
    if (stored.rfind("i:", 0) != 0) {
        _log.Error("Preference \"" + key +
                   "\" holds text, not a whole number; its default is used");
        return defaultValue;
    }
    // Drops the two-character mark: "i:42" is parsed as "42".
    if (!ParseInt(stored.substr(2), value)) {
        _log.Error("Preference \"" + key + "\" is not a whole number; its default is used");
        return defaultValue;
    }
    return value;
}

std::string LocalStoragePreferenceStore::GetString(const std::string& key,
                                                   const std::string& defaultValue) {
    if (_written.HasKey(key)) return _written.GetString(key, defaultValue);
    std::string stored;
    // A value stored as a number gives the default too, without the log line GetInt writes for the
    // opposite case.
    if (!Read(key, stored) || stored.rfind("s:", 0) != 0) return defaultValue;
    return stored.substr(2);
}

void LocalStoragePreferenceStore::SetInt(const std::string& key, int32_t value) {
    _written.SetInt(key, value);
    Write(key, "i:" + std::to_string(value));
}

void LocalStoragePreferenceStore::SetString(const std::string& key, const std::string& value) {
    _written.SetString(key, value);
    Write(key, "s:" + value);
}

}  // namespace mj
