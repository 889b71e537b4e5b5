#pragma once

#include <mutex>
#include <string>

struct sqlite3;

namespace catalogue {

// The statistics sheet: one SQLite row (sheet, name, value, time) per accepted write.
class StatsStore {
  public:
    StatsStore() = default;
    ~StatsStore();
    StatsStore(const StatsStore&) = delete;
    StatsStore& operator=(const StatsStore&) = delete;

    // Opens or creates the file and its table; false with a reason in `error` on failure.
    bool Open(const std::string& path, std::string& error);
    // False when the row could not be written.
    bool Add(const std::string& sheet, const std::string& name, const std::string& value);

  private:
    std::mutex _mutex;
    sqlite3* _db = nullptr;
};

}  // namespace catalogue
