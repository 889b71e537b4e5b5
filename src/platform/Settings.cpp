#include "platform/Settings.h"

#include <fstream>

#include "platform/Log.h"

namespace mj {

bool Settings::MergeFile(const std::string& path, Log& log, bool required) {
    std::ifstream in(path);
    if (!in) {
        if (required) log.Error("Settings file not found: " + path);
        return false;
    }
    nlohmann::json parsed = nlohmann::json::parse(in, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        log.Error("Settings file is not a JSON object, ignored: " + path);
        return false;
    }
    for (auto it = parsed.begin(); it != parsed.end(); ++it) _values[it.key()] = it.value();
    return true;
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
    auto it = _values.find(key);
    return (it != _values.end() && it->is_string()) ? it->get<std::string>() : fallback;
}

double Settings::GetNumber(const std::string& key, double fallback) const {
    auto it = _values.find(key);
    return (it != _values.end() && it->is_number()) ? it->get<double>() : fallback;
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
    auto it = _values.find(key);
    return (it != _values.end() && it->is_boolean()) ? it->get<bool>() : fallback;
}

std::vector<std::string> Settings::GetStringList(const std::string& key) const {
    std::vector<std::string> out;
    auto it = _values.find(key);
    if (it == _values.end() || !it->is_array()) return out;
    for (const auto& v : *it)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

}  // namespace mj
