#include "CatalogueService.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "HostilePictures.h"
#include "Password.h"

namespace catalogue {
namespace {

// The inner quotes make this body a valid JSON string, matching the type it is sent with; the
// refusal of a write is plain text.
const char kRefusedRead[] = "\"Incorrect Password.\"";
const char kRefusedWrite[] = "Incorrect Password";
const char kWriteReceived[] = "RCVD OK";
const char kGarbage[] = "<html><body>Service temporarily unavailable</body></html>";
constexpr size_t kHugeBytes = 64u * 1024u * 1024u;
constexpr size_t kHugeChunk = 64u * 1024u;
// A silent reply is held until the client gives up or the service stops; this bounds it.
constexpr std::chrono::minutes kSilentHold(10);

void ReplyText(httplib::Response& response, int status, const std::string& body,
               const char* type = "text/plain") {
    response.status = status;
    response.set_content(body, type);
}

// The comparison is case-sensitive, so "a.PNG" goes out as application/octet-stream.
std::string ContentTypeOf(const std::string& name) {
    const std::string extension = std::filesystem::path(name).extension().string();
    if (extension == ".png") return "image/png";
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    if (extension == ".json") return "application/json";
    if (extension == ".txt") return "text/plain";
    return "application/octet-stream";
}

// Streams kHugeBytes in chunks without a length, so only a cap on the client stops it early.
void ReplyHuge(httplib::Response& response) {
    // The provider is called again with a growing offset until it reports done: 64 MiB in pieces
    // of 64 KiB makes 1024 full chunks.
    response.set_chunked_content_provider(
        "application/json", [](size_t offset, httplib::DataSink& sink) {
            static const std::string chunk(kHugeChunk, ' ');
            if (offset >= kHugeBytes) {
                sink.done();
                return true;
            }
            return sink.write(chunk.data(), std::min(kHugeChunk, kHugeBytes - offset));
        });
}

// The hostile rows point at this service's own pictures, by the address the client used.
std::string OwnBase(const httplib::Request& request) {
    return "http://" + request.get_header_value("Host");
}

// Joins without a trailing comma: "x" three times gives "x,x,x", and a count of 0 gives an empty
// string.
std::string Repeated(const std::string& item, int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i ? "," : "") + item;
    return list;
}

// Builds an array holding a single object. Both arguments are comma-separated lists, and dump
// escapes whatever they contain.
std::string OneRow(const std::string& links, const std::string& pictures) {
    return nlohmann::json::array({{{"bundleIdentifier", "com.example.mahjong"},
                                   {"MoreGamesLink", links},
                                   {"moreGamesImageLink", pictures}}})
        .dump();
}

// What a careless service does: repeats the request it got, password and all, as received
// (percent-encoded) and as read (decoded).
std::string EchoOf(const httplib::Request& request) {
    return "You asked for " + request.method + " " + request.target +
           " (pass=" + request.get_param_value("pass") + ")";
}

// A forged log line, terminal escape codes and raw binary, none of it a catalogue.
std::string ForgedBody() {
    std::string body =
        "[]\n[info] Data Successfully Retrieved!\r\n[error] \x1b[2J\x1b[31mred\x1b[0m\x07";
    body += "\xe2\x80\xa8 next line \xc2\x85 after NEL ";
    // 37 is odd, so each run of 256 steps yields every byte value once, starting 11, 48, 85; 2048
    // steps make eight such runs.
    for (int i = 0; i < 2048; ++i) body += static_cast<char>((i * 37 + 11) & 0xFF);
    return body;
}

// Pictures for rows that try every trick: bombs, a disguised drawing, a real large picture,
// one cut off by the client's time limit, and addresses that are no web addresses at all.
std::string BombRow(const std::string& base) {
    // Six pictures stand against six links in the same order, so adding or removing one means
    // changing both lists.
    const std::string at = base + "/hostile/";
    const std::string pictures = at + "gif-bomb.gif," + at + "svg-in-jpeg.jpg," + at +
                                 "large.png," + at + "gif-65535.gif," + at + "gif-30000.gif," + at +
                                 "gif-late-bomb.gif";
    const std::string links =
        "javascript:alert(document.cookie),file:///etc/passwd,https://store.example/large,"
        "https://store.example/65535,https://store.example/30000,https://store.example/late";
    return OneRow(links, pictures);
}

// Made once: deflating 48 MB of rows takes a moment.
const std::string& LargePng() {
    // The static lives until the program ends, so the slow picture's provider can keep a pointer
    // to it after its handler has returned.
    static const std::string picture = catalogue::SolidPng(4096, 4096, 40, 120, 200);
    return picture;
}

constexpr int kManyEntries = 500;
// As a picture list this many commas means 100001 empty entries; the link list gets 100 commas, so
// the two lengths also disagree.
constexpr size_t kCommaCount = 100000;

}  // namespace

// The explicit length of 3 puts the zero byte into the set of refused characters along with both
// slashes. The ".." test is broad: "a..b" is refused too.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name.front() != '.' &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
           name.find("..") == std::string::npos;
}

// The statistics store is kept by reference and must outlive this object; the other arguments are
// moved into constant members, so handlers can read them without a lock.
CatalogueService::CatalogueService(ServiceOptions options, std::string password,
                                   std::string rowsJson, StatsStore& stats)
    : _options(std::move(options)),
      _password(std::move(password)),
      _rowsJson(std::move(rowsJson)),
      _stats(stats) {}

void CatalogueService::Mount(httplib::Server& server) {
    server.Get("/exec",
               [this](const httplib::Request& q, httplib::Response& r) { HandleExec(q, r); });
    server.Get(R"(/files/(.+))",
               [this](const httplib::Request& q, httplib::Response& r) { HandleFile(q, r); });
    server.Get(R"(/redirect/(\d{1,3}))",
               [this](const httplib::Request& q, httplib::Response& r) { HandleRedirect(q, r); });
    server.Get("/redirect-file", [](const httplib::Request&, httplib::Response& r) {
        r.set_redirect("file:///etc/hostname");
    });
    // Anywhere the asker names: a stand-in for a catalogue host that sends its client on.
    server.Get("/redirect-to", [](const httplib::Request& q, httplib::Response& r) {
        r.set_redirect(q.get_param_value("address"));
    });
    server.Get(R"(/hostile/([a-z0-9.-]+))",
               [this](const httplib::Request& q, httplib::Response& r) { HandleHostile(q, r); });
}

void CatalogueService::Stop() {
    {
        // Setting the flag under the lock means a handler about to wait cannot miss it between its
        // check and its sleep. Nothing here clears the flag, so later waits end at once.
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _stopped.notify_all();
}

bool CatalogueService::WaitUnlessStopping(std::chrono::milliseconds duration) {
    std::unique_lock<std::mutex> lock(_mutex);
    // wait_for returns the predicate's value, true when stopping, hence the negation: true here
    // means the whole duration passed. The predicate also covers spurious wake-ups.
    return !_stopped.wait_for(lock, duration, [this] { return _stopping; });
}

// Logs each new most of slow replies held at once: how many requests a client had in
// flight side by side.
void CatalogueService::CountHeld(int change) {
    std::lock_guard<std::mutex> lock(_mutex);
    _held += change;
    if (_held <= _mostHeld) return;
    _mostHeld = _held;
    std::fprintf(stderr, "catalogue-service: %d replies held at once\n", _mostHeld);
}

bool CatalogueService::HoldReply() {
    switch (_options.mode) {
        case Mode::Slow: {
            CountHeld(+1);
            const bool held = WaitUnlessStopping(std::chrono::milliseconds(_options.delayMs));
            CountHeld(-1);
            return held;
        }
        case Mode::Silent:
            WaitUnlessStopping(kSilentHold);
            return false;
        default:
            return true;
    }
}

void CatalogueService::HandleExec(const httplib::Request& request, httplib::Response& response) {
    const std::string action = request.get_param_value("action");
    // Malformed requests are turned away before HoldReply, so they get their 400 promptly even in
    // the slow and silent modes.
    if (action != "GetData" && action != "SetData") {
        ReplyText(response, 400, "unknown action");
        return;
    }
    if (!request.has_param("ssid") || !request.has_param("sheet")) {
        ReplyText(response, 400, "missing ssid or sheet");
        return;
    }
    // The hold comes before the password check, so refusals are delayed just like good replies.
    if (!HoldReply()) {
        ReplyText(response, 503, "service stopping");
        return;
    }
    // Refuse mode turns down even the right password. Both refusals below carry status 200, so a
    // client has to read the body to notice them.
    const bool admitted =
        _options.mode != Mode::Refuse && SamePassword(request.get_param_value("pass"), _password);
    if (action == "GetData") {
        if (admitted) {
            ReplyRows(request, response);
        } else {
            ReplyText(response, 200, kRefusedRead, "application/json");
        }
    } else if (admitted) {
        StoreWrite(request, response);
    } else {
        ReplyText(response, 200, kRefusedWrite);
    }
}

// Called once the password has been accepted, so these modes change only admitted reads; writes go
// through StoreWrite and are stored as usual.
void CatalogueService::ReplyRows(const httplib::Request& request, httplib::Response& response) {
    switch (_options.mode) {
        case Mode::Echo:
            ReplyText(response, 200, EchoOf(request));
            return;
        case Mode::Forge:
            ReplyText(response, 200, ForgedBody());
            return;
        case Mode::Bombs:
            ReplyText(response, 200, BombRow(OwnBase(request)), "application/json");
            return;
        case Mode::Many:
            ReplyText(response, 200,
                      OneRow(Repeated("https://store.example/game", kManyEntries),
                             Repeated(OwnBase(request) + "/hostile/large.png", kManyEntries)),
                      "application/json");
            return;
        case Mode::Commas:
            ReplyText(response, 200,
                      OneRow(std::string(kCommaCount / 1000, ','), std::string(kCommaCount, ',')),
                      "application/json");
            return;
        case Mode::Garbage:
            ReplyText(response, 200, kGarbage, "text/html");
            return;
        case Mode::Huge:
            ReplyHuge(response);
            return;
        case Mode::Empty:
            ReplyText(response, 200, "[]", "application/json");
            return;
        // Modes without a reply of their own, such as Slow once its delay is over, get the
        // configured rows.
        default:
            ReplyText(response, 200, _rowsJson, "application/json");
            return;
    }
}

void CatalogueService::StoreWrite(const httplib::Request& request, httplib::Response& response) {
    // Only presence is checked, so an empty val1 or val2 is passed on to the store.
    if (!request.has_param("val1") || !request.has_param("val2")) {
        ReplyText(response, 400, "missing val1 or val2");
        return;
    }
    // The client sees the receipt only after Add has reported success.
    if (!_stats.Add(request.get_param_value("sheet"), request.get_param_value("val1"),
                    request.get_param_value("val2"))) {
        ReplyText(response, 500, "write not stored");
        return;
    }
    ReplyText(response, 200, kWriteReceived);
}

void CatalogueService::HandleFile(const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches[1];
    if (_options.filesDir.empty()) {
        ReplyText(response, 404, "no files served");
        return;
    }
    // This must come before the path is joined: a name starting with a slash would replace
    // filesDir altogether instead of extending it.
    if (!IsPlainFileName(name)) {
        ReplyText(response, 403, "refused file name");
        return;
    }
    const std::filesystem::path path = std::filesystem::path(_options.filesDir) / name;
    std::error_code failure;
    // With an error code this overload does not throw; a missing file, a folder or a failed lookup
    // all end as 404.
    if (!std::filesystem::is_regular_file(path, failure)) {
        ReplyText(response, 404, "no such file");
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ReplyText(response, 500, "file not readable");
        return;
    }
    std::ostringstream content;
    content << in.rdbuf();
    ReplyText(response, 200, content.str(), ContentTypeOf(name).c_str());
}

void CatalogueService::HandleHostile(const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches[1];
    if (name == "slow.png") {
        // The large picture a few bytes at a time, spread over the delay: a client with a
        // shorter time limit cuts it off.
        const std::string* picture = &LargePng();
        const auto pause = std::chrono::milliseconds(std::max(1, _options.delayMs / 100));
        response.set_content_provider(
            picture->size(), "image/png",
            [this, picture, pause](size_t offset, size_t length, httplib::DataSink& sink) {
                if (!WaitUnlessStopping(pause)) return false;
                const size_t step = std::min(length, picture->size() / 100 + 1);
                return sink.write(picture->data() + offset, step);
            });
        return;
    }
    static const std::map<std::string, std::pair<std::string, const char*>> kPictures = {
        {"gif-bomb.gif", {GifBomb(16000, 16000), "image/gif"}},
        {"gif-65535.gif", {GifBomb(65535, 65535), "image/gif"}},
        {"gif-30000.gif", {GifBomb(30000, 30000), "image/gif"}},
        {"gif-late-bomb.gif", {GifWithLateBigFrame(21, 16000, 16000), "image/gif"}},
        {"svg-in-jpeg.jpg", {SvgInJpegClothing(), "image/jpeg"}},
        {"large.png", {LargePng(), "image/png"}},
        {"jpeg-scans.jpg", {CraftedJpeg({4096, 4096, 1, 1, true, 20000}), "image/jpeg"}},
        {"jpeg-cmyk.jpg", {CraftedJpeg({4096, 4096, 4, 1, true, 18}), "image/jpeg"}},
        // Honest pictures of the largest sizes the game takes of each kind.
        {"large-cmyk.jpg", {CraftedJpeg({3128, 3128, 4, 1, false, 1}), "image/jpeg"}},
        {"large-420.jpg", {CraftedJpeg({3712, 3712, 3, 2, false, 1}), "image/jpeg"}},
        {"large-progressive-444.jpg", {CraftedJpeg({2704, 2704, 3, 1, true, 100}), "image/jpeg"}},
        {"large-progressive-cmyk.jpg", {CraftedJpeg({2416, 2416, 4, 1, true, 18}), "image/jpeg"}},
    };
    auto found = kPictures.find(name);
    if (found == kPictures.end()) {
        ReplyText(response, 404, "no such hostile picture");
        return;
    }
    ReplyText(response, 200, found->second.first, found->second.second);
}

void CatalogueService::HandleRedirect(const httplib::Request& request,
                                      httplib::Response& response) {
    // The route admits at most three digits, so stoi gets no more than 999 and cannot overflow.
    // /redirect/3 leads through 2 and 1 to 0: three redirects, then "arrived".
    const int left = std::stoi(request.matches[1]);
    if (left == 0) {
        ReplyText(response, 200, "arrived");
    } else {
        response.set_redirect("/redirect/" + std::to_string(left - 1));
    }
}

}  // namespace catalogue
