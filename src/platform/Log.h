#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/LogText.h"

namespace mj {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

// The engine's log. Lines go to every attached sink; with no sink attached they go to
// standard error. Tests attach a LogCapture to read what was written.
//
// Text from outside (a reply, an address, a network's message) goes into a line only
// through Outside(), which cuts it, escapes what could break the line and hides the
// secrets; every line also has the secrets hidden once more as it is written.
class Log {
  public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    void Info(const std::string& line) { Write(LogLevel::Info, line); }
    void Warning(const std::string& line) { Write(LogLevel::Warning, line); }
    void Error(const std::string& line) { Write(LogLevel::Error, line); }
    void Write(LogLevel level, const std::string& line);

    // A text that must never appear in the log (a password, and each form it takes in an
    // address). Empty texts are ignored.
    void AddSecret(const std::string& secret);
    // Outside text made fit for a line of this log (see CleanLogText).
    std::string Outside(const std::string& text, size_t limit = kLogTextLimit) const {
        return CleanLogText(text, _secrets, limit);
    }

    // Returns an id for RemoveSink.
    int AddSink(Sink sink);
    void RemoveSink(int id);
    // When false (the default for tests that attach sinks), nothing is echoed to stderr.
    void SetEchoToStderr(bool echo) { _echo = echo; }

  private:
    struct Entry {
        int id;
        Sink sink;
    };
    std::vector<Entry> _sinks;
    // Longest first, so a secret that holds another one is hidden whole.
    std::vector<std::string> _secrets;
    int _nextId = 1;
    bool _echo = true;
};

// Collects the lines of a log while it lives.
class LogCapture {
  public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    explicit LogCapture(Log& log);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return _lines; }
    bool Contains(const std::string& text) const;
    int Count(const std::string& text) const;
    int CountLevel(LogLevel level) const;
    void Clear() { _lines.clear(); }

  private:
    Log& _log;
    int _id;
    std::vector<Line> _lines;
};

}  // namespace mj
