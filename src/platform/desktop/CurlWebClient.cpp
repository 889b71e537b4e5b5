#include "platform/desktop/CurlWebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/WebAddress.h"

#ifndef MAHJONG_VERSION
#define MAHJONG_VERSION "dev"
#endif

namespace mj {
namespace {

constexpr long kMaxRedirects = 5;
// How long the worker sleeps when nothing happens; any submit, abandon or stop wakes it early.
constexpr int kIdleWaitMs = 1000;
const char kAllowedProtocols[] = "http,https";
const char kShutDown[] = "web client shut down";
const char kNoWorker[] = "web client has no worker thread";
const char kCannotStart[] = "could not start the transfer";

// The part of a transfer both threads see. Every field but the address is guarded by the mutex.
struct TransferState {
    explicit TransferState(std::string address) : url(std::move(address)) {}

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
    if (!(seconds > 0.0)) {
        return 0;
    }
    return std::max(1L, static_cast<long>(std::lround(seconds * 1000.0)));
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// The worker thread and the curl multi handle it drives.
class CurlTransferQueue {
  public:
    explicit CurlTransferQueue(WebLimits limits);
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
    };

    static size_t OnBody(char* data, size_t size, size_t count, void* user);

    void Run();
    bool AdoptSubmitted();
    void Start(std::shared_ptr<TransferState> transfer);
    void Configure(Active& active);
    void DropAbandoned();
    void CollectFinished();
    void Complete(Active& active, CURLcode code);
    void Release(CURL* easy);
    void CancelAll();

    const WebLimits _limits;
    CURLM* _multi = nullptr;
    std::map<CURL*, std::unique_ptr<Active>> _active;

    std::mutex _mutex;
    std::deque<std::shared_ptr<TransferState>> _submitted;
    bool _stopping = false;
    bool _running = false;
    std::thread _thread;
};

CurlTransferQueue::CurlTransferQueue(WebLimits limits) : _limits(limits) {
    InitCurlOnce();
    _multi = curl_multi_init();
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
    Stop();
    if (_multi != nullptr) {
        curl_multi_cleanup(_multi);
    }
}

void CurlTransferQueue::Submit(std::shared_ptr<TransferState> transfer) {
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_running && !_stopping) {
            _submitted.push_back(transfer);
            queued = true;
        }
    }
    if (!queued) {
        transfer->Finish(_running ? kShutDown : kNoWorker, {}, 0);
        return;
    }
    Wake();
}

void CurlTransferQueue::Wake() {
    if (_multi != nullptr) {
        curl_multi_wakeup(_multi);
    }
}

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
        curl_multi_perform(_multi, &running);
        CollectFinished();
        curl_multi_poll(_multi, nullptr, 0, kIdleWaitMs, nullptr);
    }
    CancelAll();
}

// Starts the transfers submitted since the last round; false once the queue is stopping.
bool CurlTransferQueue::AdoptSubmitted() {
    std::deque<std::shared_ptr<TransferState>> adopted;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) {
            return false;
        }
        adopted.swap(_submitted);
    }
    for (auto& transfer : adopted) {
        if (!transfer->IsAbandoned()) {
            Start(std::move(transfer));
        }
    }
    return true;
}

void CurlTransferQueue::Start(std::shared_ptr<TransferState> transfer) {
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        transfer->Finish(kCannotStart, {}, 0);
        return;
    }
    auto active = std::make_unique<Active>();
    active->state = std::move(transfer);
    active->easy = easy;
    active->maxBodyBytes = _limits.maxBodyBytes;
    Configure(*active);
    if (curl_multi_add_handle(_multi, easy) != CURLM_OK) {
        active->state->Finish(kCannotStart, {}, 0);
        curl_easy_cleanup(easy);
        return;
    }
    _active.emplace(easy, std::move(active));
}

void CurlTransferQueue::Configure(Active& active) {
    CURL* easy = active.easy;
    curl_easy_setopt(easy, CURLOPT_URL, active.state->url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS,
                     static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     ToMilliseconds(_limits.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ToMilliseconds(_limits.totalTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Refuses at once a reply that announces a length over the cap; OnBody catches the rest.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(active.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransferQueue::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &active);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, active.errorText);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "mahjong/" MAHJONG_VERSION);
}

// Returning less than was handed in makes curl abort the transfer.
size_t CurlTransferQueue::OnBody(char* data, size_t size, size_t count, void* user) {
    auto& active = *static_cast<Active*>(user);
    const size_t length = size * count;
    if (length > active.maxBodyBytes - active.body.size()) {
        active.tooLarge = true;
        return 0;
    }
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
        ++it;
        if (abandoned) {
            Release(easy);
        }
    }
}

void CurlTransferQueue::CollectFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        auto found = _active.find(message->easy_handle);
        if (found == _active.end()) {
            continue;
        }
        const CURLcode code = message->data.result;
        Complete(*found->second, code);
        Release(found->first);
    }
}

void CurlTransferQueue::Complete(Active& active, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(active.easy, CURLINFO_RESPONSE_CODE, &status);
    std::string error;
    if (active.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        error = TooLargeError(active.maxBodyBytes);
        active.body.clear();
    } else if (code != CURLE_OK) {
        error = active.errorText[0] != '\0' ? active.errorText : curl_easy_strerror(code);
    } else if (status < 200 || status > 299) {
        error = "HTTP " + std::to_string(status);
    }
    active.state->Finish(std::move(error), std::move(active.body), status);
}

void CurlTransferQueue::Release(CURL* easy) {
    curl_multi_remove_handle(_multi, easy);
    curl_easy_cleanup(easy);
    _active.erase(easy);
}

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
class CurlWebRequest : public WebRequest {
  public:
    CurlWebRequest(std::shared_ptr<TransferState> state, std::weak_ptr<CurlTransferQueue> queue)
        : _state(std::move(state)), _queue(std::move(queue)) {}

    // A request refused before any transfer: done from the start.
    explicit CurlWebRequest(std::string error) : _done(true), _error(std::move(error)) {}

    ~CurlWebRequest() override {
        if (!_state) {
            return;
        }
        {
            std::lock_guard<std::mutex> lock(_state->mutex);
            _state->abandoned = true;
        }
        if (auto queue = _queue.lock()) {
            queue->Wake();
        }
    }

    CurlWebRequest(const CurlWebRequest&) = delete;
    CurlWebRequest& operator=(const CurlWebRequest&) = delete;

    bool Poll() override {
        if (_done) {
            return true;
        }
        {
            std::lock_guard<std::mutex> lock(_state->mutex);
            if (!_state->finished) {
                return false;
            }
            _error = std::move(_state->error);
            _text = std::move(_state->text);
            _status = _state->status;
        }
        _done = true;
        _state.reset();
        return true;
    }

    bool IsDone() const override { return _done; }
    const std::string& Error() const override { return _error; }
    const std::string& Text() const override { return _text; }
    long Status() const override { return _status; }

  private:
    std::shared_ptr<TransferState> _state;
    std::weak_ptr<CurlTransferQueue> _queue;
    bool _done = false;
    std::string _error;
    std::string _text;
    long _status = 0;
};

}  // namespace

CurlWebClient::CurlWebClient(WebLimits limits)
    : _queue(std::make_shared<CurlTransferQueue>(limits)) {}

CurlWebClient::~CurlWebClient() {
    _queue->Stop();
}

std::unique_ptr<WebRequest> CurlWebClient::Get(const std::string& url) {
    if (!IsWebAddress(url)) {
        return std::make_unique<CurlWebRequest>(kNotWebAddressError);
    }
    auto state = std::make_shared<TransferState>(url);
    _queue->Submit(state);
    return std::make_unique<CurlWebRequest>(std::move(state), _queue);
}

}  // namespace mj
