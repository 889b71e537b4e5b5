#include "ServiceOptions.h"

#include <cstdlib>
#include <map>

namespace catalogue {
namespace {

// The match is exact and case-sensitive: "slow" is found, "Slow" is not.
std::optional<Mode> ModeNamed(const std::string& name) {
    static const std::map<std::string, Mode> kModes = {
        {"normal", Mode::Normal},   {"slow", Mode::Slow}, {"silent", Mode::Silent},
        {"garbage", Mode::Garbage}, {"huge", Mode::Huge}, {"refuse", Mode::Refuse},
        {"empty", Mode::Empty},     {"echo", Mode::Echo}, {"forge", Mode::Forge},
        {"bombs", Mode::Bombs},     {"many", Mode::Many}, {"commas", Mode::Commas},
    };
    auto found = kModes.find(name);
    if (found == kModes.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Takes ASCII digits only, so "-1", "+5" and " 5" give nothing, while "007" gives 7. Both bounds
// are inclusive.
std::optional<int> NumberIn(const std::string& text, int low, int high) {
    // Nine digits at most keep atoi inside a 32-bit int: 999999999 fits under 2147483647, while
    // ten digits could overflow, which atoi does not report.
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    const int value = std::atoi(text.c_str());
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Applies one option with its value; false when the value does not fit.
bool Apply(ServiceOptions& options, const std::string& name, const std::string& value,
           std::string& error) {
    if (name == "--port" || name == "--delay-ms") {
        // Port 0 is valid and asks for any free port; the delay may be at most 3600000 ms, one
        // hour.
        auto number = name == "--port" ? NumberIn(value, 0, 65535) : NumberIn(value, 0, 3600000);
        if (!number) {
            error = name + " needs a whole number in range, not '" + value + "'";
            return false;
        }
        (name == "--port" ? options.port : options.delayMs) = *number;
        return true;
    }
    if (name == "--mode") {
        auto mode = ModeNamed(value);
        if (!mode) {
            error = "unknown mode '" + value + "'";
            return false;
        }
        options.mode = *mode;
        return true;
    }
    // Maps each text option to the field it fills. The pointers lead into the caller's `options`,
    // so the map is built on each call and cannot be static like the mode table.
    std::map<std::string, std::string*> texts = {
        {"--bind", &options.bind},
        {"--rows", &options.rowsFile},
        {"--password-file", &options.passwordFile},
        {"--password-env", &options.passwordEnv},
        {"--stats-db", &options.statsDb},
        {"--files", &options.filesDir},
    };
    auto found = texts.find(name);
    if (found == texts.end()) {
        error = "unknown option " + name;
        return false;
    }
    *found->second = value;
    return true;
}

}  // namespace

std::optional<ServiceOptions> ParseOptions(int argc, char** argv, std::string& error) {
    ServiceOptions options;
    // Index 0 is the program name, so pairs start at 1. With "--port 80 --mode" argc is 4, and at
    // i = 3 there is no argv[4], which gives the "needs a value" error.
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            error = name + " needs a value";
            return std::nullopt;
        }
        if (!Apply(options, name, argv[i + 1], error)) {
            return std::nullopt;
        }
    }
    // The two are equally empty when both or neither were given, and either case is an error. An
    // option given with an empty value counts as not given.
    if (options.passwordFile.empty() == options.passwordEnv.empty()) {
        error = "give exactly one of --password-file and --password-env";
        return std::nullopt;
    }
    return options;
}

const char* UsageText() {
    return "usage: catalogue-service (--password-file FILE | --password-env VAR) [options]\n"
           "  --port N           port to listen on; 0 picks a free one (default 0)\n"
           "  --bind ADDRESS     address to listen on (default 127.0.0.1)\n"
           "  --rows FILE        JSON array of catalogue rows answered to GetData\n"
           "  --stats-db FILE    SQLite file that SetData rows go to (default: in memory)\n"
           "  --files DIR        serve the files of DIR at /files/<name>\n"
           "  --mode MODE        normal|slow|silent|garbage|huge|refuse|empty, or hostile:\n"
           "                     echo (the body repeats the request, password and all),\n"
           "                     forge (escape codes, line breaks, a forged log line, binary),\n"
           "                     bombs (pictures that are decompression bombs or disguised),\n"
           "                     many (500 pictures and links), commas (a picture list of\n"
           "                     100 000 commas, a link list of 100)\n"
           "  --delay-ms N       reply delay in slow mode (default 2000)\n"
           "The first line on stdout is \"listening on ADDRESS:PORT\".\n"
           "Also answered: /redirect/<n> (n redirects, then \"arrived\"), /redirect-file\n"
           "(a redirect to a file: address), /redirect-to?address=A (a redirect to A) and\n"
           "the hostile pictures /hostile/gif-bomb.gif\n"
           "(35 bytes, one 16000x16000 image), /hostile/gif-65535.gif, /hostile/gif-30000.gif,\n"
           "/hostile/gif-late-bomb.gif (a big image after 20 small ones),\n"
           "/hostile/svg-in-jpeg.jpg, /hostile/jpeg-scans.jpg (a progressive 4096x4096 JPEG\n"
           "of 20 000 scans), /hostile/jpeg-cmyk.jpg (a progressive 4096x4096 CMYK one),\n"
           "/hostile/large.png (an honest 4096x4096 PNG), the largest JPEGs the game takes:\n"
           "/hostile/large-cmyk.jpg (3128x3128), large-420.jpg (3712x3712),\n"
           "large-progressive-444.jpg (2704x2704, 100 scans), large-progressive-cmyk.jpg\n"
           "(2416x2416), and\n"
           "/hostile/slow.png (the same, trickled out over --delay-ms).\n";
}

}  // namespace catalogue
