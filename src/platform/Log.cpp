/*
 * Masks the registered secrets in each line and hands it to every sink, or to standard error when
 * there is none and echo is on. LogCapture is itself a sink: its callback holds its own address
 * and the destructor removes it, so the log must outlive the capture.
 */
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>

namespace mj {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, const std::string& text) {
    const std::string line = _secrets.empty() ? text : WithoutSecrets(text, _secrets);
    if (_sinks.empty() && _echo) {
        std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.c_str());
        return;
    }
    // A sink may remove itself while we iterate: work on a copy.
    auto sinks = _sinks;
    // With no sink and echo off this loop does nothing and the line is dropped. A sink removed by
    // an earlier one still gets the current line from the copy.
    for (auto& entry : sinks) entry.sink(level, line);
}

void Log::AddSecret(const std::string& secret) {
    if (secret.empty() || std::find(_secrets.begin(), _secrets.end(), secret) != _secrets.end())
        return;
    _secrets.push_back(secret);
    // Secrets are replaced in list order: were "pass" tried before "password", the line would keep
    // "***word".
    std::stable_sort(
        _secrets.begin(), _secrets.end(),
        [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

int Log::AddSink(Sink sink) {
    int id = _nextId++;
    _sinks.push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(int id) {
    _sinks.erase(
        std::remove_if(_sinks.begin(), _sinks.end(), [id](const Entry& e) { return e.id == id; }),
        _sinks.end());
}

LogCapture::LogCapture(Log& log) : _log(log) {
    _id = _log.AddSink([this](LogLevel level, const std::string& text) {
        _lines.push_back({level, text});
    });
}

LogCapture::~LogCapture() {
    _log.RemoveSink(_id);
}

bool LogCapture::Contains(const std::string& text) const {
    return Count(text) > 0;
}

// Counts lines, not occurrences: a line holding the text twice adds one, and an empty text matches
// every line.
int LogCapture::Count(const std::string& text) const {
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(), [&](const Line& l) {
        return l.text.find(text) != std::string::npos;
    }));
}

int LogCapture::CountLevel(LogLevel level) const {
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(),
                                          [&](const Line& l) { return l.level == level; }));
}

}  // namespace mj
