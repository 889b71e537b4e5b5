// prefs-crash-writer FOLDER (int|string KEY VALUE)...
//
// Opens the preference store in FOLDER, writes each value in order, prints "written" on its
// own line and then sleeps until it is killed (it gives up after a minute, so a test that
// dies before killing it leaves nothing behind for long). Log lines go to stderr.

#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <system_error>

#include "platform/Log.h"
#include "platform/desktop/SqlitePreferenceStore.h"

namespace {

constexpr int kExitUsage = 2;
constexpr unsigned kSleepSeconds = 60;

bool ParseInt(const std::string& text, int32_t& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

int Usage() {
    std::cerr << "usage: prefs-crash-writer FOLDER (int|string KEY VALUE)...\n";
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 2) % 3 != 0) return Usage();
    mj::Log log;  // with no sink attached it writes to stderr
    auto store = mj::SqlitePreferenceStore::Open(argv[1], log);
    for (int i = 2; i + 2 < argc; i += 3) {
        std::string kind = argv[i];
        std::string key = argv[i + 1];
        std::string value = argv[i + 2];
        int32_t number = 0;
        if (kind == "int" && ParseInt(value, number)) {
            store->SetInt(key, number);
        } else if (kind == "string") {
            store->SetString(key, value);
        } else {
            return Usage();
        }
    }
    std::cout << "written" << std::endl;
    sleep(kSleepSeconds);
    return 0;
}
