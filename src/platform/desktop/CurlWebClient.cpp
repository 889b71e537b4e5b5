#include "platform/desktop/CurlWebClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/WebAddress.h"
#include "platform/desktop/NetworkReach.h"

#ifndef MAHJONG_VERSION
// Has to be a string literal: it is joined to the user agent text at compile time.
#define MAHJONG_VERSION "dev"
#endif

namespace mj {
namespace {

constexpr long kMaxRedirects = 5;
// How long the worker sleeps at most, with transfers and without (curl's own timers wake it
// sooner); any submit, abandon or stop wakes it early. The resolver of the home's name wakes
// nothing: transfers held for it are looked at again every few milliseconds.
constexpr int kBusyWaitMs = 1000;
constexpr int kIdleWaitMs = 600000;
constexpr int kHomeWaitMs = 20;  // while the home's name is being resolved
const char kAllowedProtocols[] = "http,https";
const char kShutDown[] = "web client shut down";
const char kNoWorker[] = "web client has no worker thread";
const char kCannotStart[] = "could not start the transfer";

// The part of a transfer both threads see. Every field but the address is guarded by the mutex.
struct TransferState {
    explicit TransferState(std::string address) : url(std::move(address)) {}

    // Sets the whole outcome under one lock, so a poll sees either nothing or all of it. Runs on
    // the worker, or on the submitting thread when the queue refuses the transfer.
    void Finish(std::string errorText, std::string body, long statusCode) {
        std::lock_guard<std::mutex> lock(mutex);
        error = std::move(errorText);
        text = std::move(body);
        status = statusCode;
        finished = true;
    }

    bool IsAbandoned() {
        std::lock_guard<std::mutex> lock(mutex);
        return abandoned;
    }

    // Const, so the worker can read it without the lock.
    const std::string url;
    std::mutex mutex;
    bool finished = false;
    bool abandoned = false;
    std::string error;
    std::string text;
    long status = 0;
};

// Seconds to curl milliseconds; zero or less means no limit.
long ToMilliseconds(double seconds) {
    // Written as a negated comparison so that NaN also ends up here.
    if (!(seconds > 0.0)) {
        return 0;
    }
    // 2.5 seconds become 2500. A tiny limit such as 0.0001 would round to 0, which curl doesn't
    // take as a short limit, so at least 1 is passed.
    return std::max(1L, static_cast<long>(std::lround(seconds * 1000.0)));
}

// libcurl, and the TLS, HTTP/2, LDAP, SSH and Kerberos libraries it brings with it, are
// loaded when the first client is made, not when the program starts: a start that fetches
// nothing maps none of them, and starts sooner.
struct CurlApi {
    // Each pointer type has to match the library's real signature: Bind casts whatever address it
    // finds, and the compiler cannot check it.
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd*, unsigned int, int, int*) = nullptr;
    CURLMcode (*multi_wakeup)(CURLM*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    std::string error;  // why it could not be loaded; empty once every entry is set
};

// Looks up one entry and keeps only the first failure's text, so the error names the first missing
// function even when later ones are missing too.
template <class F>
bool Bind(void* library, const char* name, F& entry, std::string& error) {
    entry = reinterpret_cast<F>(dlsym(library, name));
    if (!entry && error.empty()) error = std::string("libcurl has no ") + name;
    return entry != nullptr;
}

CurlApi LoadCurl() {
    CurlApi api;
    // Kept loaded for the rest of the process: transfers may run until its very end.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        api.error = std::string("libcurl could not be loaded: ") + (why ? why : "not found");
        return api;
    }
    std::string& e = api.error;
    Bind(library, "curl_global_init", api.global_init, e);
    Bind(library, "curl_easy_init", api.easy_init, e);
    Bind(library, "curl_easy_setopt", api.easy_setopt, e);
    Bind(library, "curl_easy_getinfo", api.easy_getinfo, e);
    Bind(library, "curl_easy_cleanup", api.easy_cleanup, e);
    Bind(library, "curl_easy_strerror", api.easy_strerror, e);
    Bind(library, "curl_multi_init", api.multi_init, e);
    Bind(library, "curl_multi_add_handle", api.multi_add_handle, e);
    Bind(library, "curl_multi_remove_handle", api.multi_remove_handle, e);
    Bind(library, "curl_multi_perform", api.multi_perform, e);
    Bind(library, "curl_multi_poll", api.multi_poll, e);
    Bind(library, "curl_multi_wakeup", api.multi_wakeup, e);
    Bind(library, "curl_multi_info_read", api.multi_info_read, e);
    Bind(library, "curl_multi_cleanup", api.multi_cleanup, e);
    // Called only when every entry was found, since global_init itself might be null otherwise.
    if (e.empty() && api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        e = "libcurl could not be started";
    return api;
}

// Loaded and started once, by the first caller; thread-safe.
const CurlApi& Curl() {
    static const CurlApi api = LoadCurl();
    return api;
}

// The reach of a client's home, found once: at once for an address, on a thread of its own
// for a name, since a resolver may take seconds and nothing else, a quit least of all,
// should wait for it. No home reaches only the public internet.
class HomeReach {
  public:
    HomeReach(const std::string& home, const std::set<int>& publicPorts)
        : _found(std::make_shared<Found>()) {
        _found->reach =
            home.empty() ? NetworkReach::Public : ReachOfHostWithoutResolving(home, publicPorts);
        if (_found->reach) return;
        try {
            std::thread([found = _found, home, publicPorts] {
                const NetworkReach reach = ReachOfHost(home, publicPorts);
                std::lock_guard<std::mutex> lock(found->mutex);
                found->reach = reach;
            }).detach();
        } catch (const std::system_error&) {
            _found->reach = ReachOfHost(home, publicPorts);
        }
    }

    // Nothing while the name is still being resolved.
    std::optional<NetworkReach> Get() const {
        std::lock_guard<std::mutex> lock(_found->mutex);
        return _found->reach;
    }

  private:
    struct Found {
        std::mutex mutex;
        std::optional<NetworkReach> reach;
    };
    std::shared_ptr<Found> _found;
};

}  // namespace

// The worker thread and the curl multi handle it drives.
class CurlTransferQueue {
  public:
    CurlTransferQueue(WebLimits limits, std::function<void()> onFinished, std::string home);
    ~CurlTransferQueue();
    CurlTransferQueue(const CurlTransferQueue&) = delete;
    CurlTransferQueue& operator=(const CurlTransferQueue&) = delete;

    void Submit(std::shared_ptr<TransferState> transfer);
    void Wake();
    void Stop();

  private:
    // One running transfer; owned and touched by the worker thread only.
    struct Active {
        std::shared_ptr<TransferState> state;
        CURL* easy = nullptr;
        std::string body;
        size_t maxBodyBytes = 0;
        bool tooLarge = false;
        char errorText[CURL_ERROR_SIZE] = {};
        NetworkReach ceiling = NetworkReach::Public;  // the nearest a connection may reach
        const std::set<int>* publicPorts = nullptr;
        std::string refusal;  // why a connection was refused before anything was sent
    };

    static size_t OnBody(char* data, size_t size, size_t count, void* user);
    static int OnConnected(void* user, char* address, char* localAddress, int port, int localPort);

    void Run();
    bool AdoptSubmitted();
    void Start(std::shared_ptr<TransferState> transfer, NetworkReach ceiling);
    bool Configure(Active& active);
    void DropAbandoned();
    void CollectFinished();
    void Complete(Active& active, CURLcode code);
    void Release(CURL* easy);
    void CancelAll();

    const WebLimits _limits;
    const std::function<void()> _onFinished;  // called on the worker thread
    const std::set<int> _publicPorts;
    const HomeReach _homeReach;
    bool _waitingForHome = false;  // transfers are held until the home's reach is known
    std::string _unavailable;      // why there is no worker: libcurl is missing
    CURLM* _multi = nullptr;
    std::map<CURL*, std::unique_ptr<Active>> _active;

    // Guards _submitted and _stopping, which the submitting side and the worker both touch.
    // _running is settled in the constructor and the worker doesn't read it.
    std::mutex _mutex;
    std::deque<std::shared_ptr<TransferState>> _submitted;
    bool _stopping = false;
    bool _running = false;
    std::thread _thread;
};

CurlTransferQueue::CurlTransferQueue(WebLimits limits, std::function<void()> onFinished,
                                     std::string home)
    : _limits(limits),
      _onFinished(std::move(onFinished)),
      _publicPorts(PortsCountedAsPublic()),
      _homeReach(home, _publicPorts) {
    if (!Curl().error.empty()) {
        _unavailable = Curl().error;
        return;
    }
    _multi = Curl().multi_init();
    if (_multi == nullptr) {
        return;
    }
    try {
        _thread = std::thread([this] { Run(); });
        _running = true;
    } catch (const std::system_error&) {
        _running = false;
    }
}

CurlTransferQueue::~CurlTransferQueue() {
    // The worker must have ended, and released its easy handles, before the multi handle is
    // cleaned up.
    Stop();
    if (_multi != nullptr) {
        Curl().multi_cleanup(_multi);
    }
}

void CurlTransferQueue::Submit(std::shared_ptr<TransferState> transfer) {
    bool queued = false;
    {
        // The check and the push share one lock with Stop's flag: a transfer is either refused
        // here or in the list before the worker sees the stop, where CancelAll finishes it. None
        // is left waiting forever.
        std::lock_guard<std::mutex> lock(_mutex);
        if (_running && !_stopping) {
            _submitted.push_back(transfer);
            queued = true;
        }
    }
    if (!queued) {
        // With a worker the only reason for refusal is stopping; without one, the libcurl error is
        // preferred to the general text.
        transfer->Finish(_running               ? kShutDown
                         : _unavailable.empty() ? kNoWorker
                                                : _unavailable,
                         {}, 0);
        return;
    }
    Wake();
}

void CurlTransferQueue::Wake() {
    if (_multi != nullptr) {
        Curl().multi_wakeup(_multi);
    }
}

// Can be called again: the client's destructor calls it and so does the queue's, and the second
// time there is no thread left to join.
void CurlTransferQueue::Stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    Wake();
    if (_thread.joinable()) {
        _thread.join();
    }
}

void CurlTransferQueue::Run() {
    while (AdoptSubmitted()) {
        DropAbandoned();
        int running = 0;
        Curl().multi_perform(_multi, &running);
        CollectFinished();
        const int waitMs = _waitingForHome   ? kHomeWaitMs
                           : _active.empty() ? kIdleWaitMs
                                             : kBusyWaitMs;
        Curl().multi_poll(_multi, nullptr, 0, waitMs, nullptr);
    }
    CancelAll();
}

// Starts the transfers submitted since the last round, once the home's reach is known;
// false once the queue is stopping.
bool CurlTransferQueue::AdoptSubmitted() {
    const std::optional<NetworkReach> ceiling = _homeReach.Get();
    std::deque<std::shared_ptr<TransferState>> adopted;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) {
            return false;
        }
        _waitingForHome = !ceiling && !_submitted.empty();
        if (ceiling) adopted.swap(_submitted);
    }
    for (auto& transfer : adopted) {
        if (!transfer->IsAbandoned()) {
            Start(std::move(transfer), *ceiling);
        }
    }
    return true;
}

void CurlTransferQueue::Start(std::shared_ptr<TransferState> transfer, NetworkReach ceiling) {
    CURL* easy = Curl().easy_init();
    if (easy == nullptr) {
        transfer->Finish(kCannotStart, {}, 0);
        return;
    }
    auto active = std::make_unique<Active>();
    active->state = std::move(transfer);
    active->easy = easy;
    active->maxBodyBytes = _limits.maxBodyBytes;
    active->ceiling = ceiling;
    active->publicPorts = &_publicPorts;
    if (!Configure(*active)) {
        active->state->Finish("this libcurl cannot check where a request goes", {}, 0);
        Curl().easy_cleanup(easy);
        return;
    }
    if (Curl().multi_add_handle(_multi, easy) != CURLM_OK) {
        active->state->Finish(kCannotStart, {}, 0);
        Curl().easy_cleanup(easy);
        return;
    }
    _active.emplace(easy, std::move(active));
}

bool CurlTransferQueue::Configure(Active& active) {
    CURL* easy = active.easy;
    Curl().easy_setopt(easy, CURLOPT_URL, active.state->url.c_str());
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
#else
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS,
                       static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS,
                       static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                       ToMilliseconds(_limits.connectTimeoutSeconds));
    Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, ToMilliseconds(_limits.totalTimeoutSeconds));
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Refuses at once a reply that announces a length over the cap; OnBody catches the rest.
    Curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                       static_cast<curl_off_t>(active.maxBodyBytes));
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransferQueue::OnBody);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, &active);
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, active.errorText);
    Curl().easy_setopt(easy, CURLOPT_USERAGENT, "mahjong/" MAHJONG_VERSION);
    // Called on every connection made or reused, redirects' too, before the request is sent.
    Curl().easy_setopt(easy, CURLOPT_PREREQDATA, &active);
    return Curl().easy_setopt(easy, CURLOPT_PREREQFUNCTION, &CurlTransferQueue::OnConnected) ==
           CURLE_OK;
}

int CurlTransferQueue::OnConnected(void* user, char* address, char*, int port, int) {
    auto& active = *static_cast<Active*>(user);
    const NetworkReach reach = ReachOfConnection(address, port, *active.publicPorts);
    if (reach <= active.ceiling) return CURL_PREREQFUNC_OK;
    active.refusal = std::string("refused to reach ") + address + " port " + std::to_string(port) +
                     " (" + NetworkReachName(reach) + "): nearer than the catalogue (" +
                     NetworkReachName(active.ceiling) + ")";
    return CURL_PREREQFUNC_ABORT;
}

// Returning less than was handed in makes curl abort the transfer.
size_t CurlTransferQueue::OnBody(char* data, size_t size, size_t count, void* user) {
    auto& active = *static_cast<Active*>(user);
    const size_t length = size * count;
    // Comparing with the room left avoids overflow in a sum, and the body never exceeds the cap,
    // so the subtraction cannot wrap. With a cap of 100 and 90 bytes held, 10 more fit and 11
    // abort.
    if (length > active.maxBodyBytes - active.body.size()) {
        active.tooLarge = true;
        return 0;
    }
    // An exception must not pass through curl's C code. Running out of memory aborts the transfer
    // instead, with tooLarge still false, so curl's own error is reported.
    try {
        active.body.append(data, length);
    } catch (...) {
        return 0;
    }
    return length;
}

void CurlTransferQueue::DropAbandoned() {
    for (auto it = _active.begin(); it != _active.end();) {
        CURL* easy = it->first;
        const bool abandoned = it->second->state->IsAbandoned();
        // Advanced first, because Release erases the entry the iterator stood on.
        ++it;
        if (abandoned) {
            Release(easy);
        }
    }
}

void CurlTransferQueue::CollectFinished() {
    int left = 0;
    while (CURLMsg* message = Curl().multi_info_read(_multi, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        auto found = _active.find(message->easy_handle);
        if (found == _active.end()) {
            continue;
        }
        // Copied out before Release, since removing the handle invalidates the message.
        const CURLcode code = message->data.result;
        Complete(*found->second, code);
        Release(found->first);
    }
}

void CurlTransferQueue::Complete(Active& active, CURLcode code) {
    long status = 0;
    Curl().easy_getinfo(active.easy, CURLINFO_RESPONSE_CODE, &status);
    std::string error;
    if (!active.refusal.empty()) {
        error = active.refusal;
        active.body.clear();
    } else if (active.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        error = TooLargeError(active.maxBodyBytes);
        active.body.clear();
    } else if (code != CURLE_OK) {
        error = active.errorText[0] != '\0' ? active.errorText : Curl().easy_strerror(code);
    } else if (status < 200 || status > 299) {
        error = "HTTP " + std::to_string(status);
    }
    active.state->Finish(std::move(error), std::move(active.body), status);
    if (_onFinished) _onFinished();
}

// The order matters: the handle leaves the multi handle, then is cleaned up, and only then is the
// Active freed, whose buffers curl may use until that point.
void CurlTransferQueue::Release(CURL* easy) {
    Curl().multi_remove_handle(_multi, easy);
    Curl().easy_cleanup(easy);
    _active.erase(easy);
}

// Runs on the worker once the loop has ended. Covers both the running transfers and those
// submitted but never adopted, so each open request learns of the shutdown at its next poll.
void CurlTransferQueue::CancelAll() {
    while (!_active.empty()) {
        auto first = _active.begin();
        first->second->state->Finish(kShutDown, {}, 0);
        Release(first->first);
    }
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto& transfer : _submitted) {
        transfer->Finish(kShutDown, {}, 0);
    }
    _submitted.clear();
}

namespace {

// The main thread's view of one transfer. It copies the outcome across in Poll() and, when
// destroyed before that, tells the worker to drop the transfer.
class CurlWebRequest : public SettledWebRequest {
  public:
    CurlWebRequest(std::shared_ptr<TransferState> state, std::weak_ptr<CurlTransferQueue> queue)
        : _state(std::move(state)), _queue(std::move(queue)) {}

    explicit CurlWebRequest(std::string refusal) : SettledWebRequest(std::move(refusal)) {}

    ~CurlWebRequest() override {
        // No state means the address was refused or the outcome was already taken, so there is
        // nothing to abandon.
        if (!_state) {
            return;
        }
        {
            std::lock_guard<std::mutex> lock(_state->mutex);
            _state->abandoned = true;
        }
        // The request may outlive the client; the queue is then gone and needs no waking.
        if (auto queue = _queue.lock()) {
            queue->Wake();
        }
    }

    CurlWebRequest(const CurlWebRequest&) = delete;
    CurlWebRequest& operator=(const CurlWebRequest&) = delete;

    bool Poll() override {
        if (IsDone()) {
            return true;
        }
        {
            std::lock_guard<std::mutex> lock(_state->mutex);
            if (!_state->finished) {
                return false;
            }
            Settle(std::move(_state->error), std::move(_state->text), _state->status);
        }
        _state.reset();
        return true;
    }

  private:
    std::shared_ptr<TransferState> _state;
    std::weak_ptr<CurlTransferQueue> _queue;
};

}  // namespace

CurlWebClient::CurlWebClient(WebLimits limits, std::function<void()> onFinished, std::string home)
    : _queue(std::make_shared<CurlTransferQueue>(limits, std::move(onFinished), std::move(home))) {}

CurlWebClient::~CurlWebClient() {
    // Joins the worker here, so onFinished is not called once the client is gone.
    _queue->Stop();
}

// Always returns a request. A bad address gives one that is already done; a transfer the queue
// refuses shows its error at the first Poll.
std::unique_ptr<WebRequest> CurlWebClient::Get(const std::string& url) {
    if (!IsWebAddress(url)) {
        return std::make_unique<CurlWebRequest>(kNotWebAddressError);
    }
    auto state = std::make_shared<TransferState>(url);
    _queue->Submit(state);
    return std::make_unique<CurlWebRequest>(std::move(state), _queue);
}

}  // namespace mj
