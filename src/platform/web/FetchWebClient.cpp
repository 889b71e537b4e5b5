/*
 * Runs web GETs through emscripten's fetch. Get makes either a request already settled with a
 * refusal or one that starts a transfer, whose callbacks fill a FetchState reached through
 * userData. The first outcome wins: once finished is set, later events are ignored. Poll then
 * moves the outcome into the base class and closes the fetch.
 */
#include "platform/web/FetchWebClient.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>

#include "platform/WebAddress.h"

namespace mj {

namespace {

// Stops the browser's transfer and silences it: emscripten's fetch would otherwise write
// the transfer's later events into a record that closing it has freed.
// clang-format off
EM_JS(void, mj_fetch_abort, (unsigned id), {
    var xhr = (typeof Fetch != "undefined" && Fetch.xhrs) ? Fetch.xhrs[id - 1] : null;
    if (!xhr) return;
    xhr.onload = xhr.onerror = xhr.ontimeout = xhr.onprogress = xhr.onreadystatechange = null;
    try {
        // The handlers are cleared first because abort() itself raises events.
        xhr.abort();
    } catch (e) {
    }
});
// clang-format on

// What the browser's callbacks fill in; the request copies it across in Poll().
struct FetchState {
    size_t maxBodyBytes = 0;
    double timeoutSeconds = 0;
    double startedMs = 0;
    bool finished = false;
    // Tells Close that the request finished before its transfer did, so the transfer still has to
    // be aborted.
    bool tooLarge = false;
    std::string error;
    std::string text;
    long status = 0;
    // Copied from the client when the request starts; replacing the client's onReply later does
    // not affect it.
    std::function<void()> onReply;
};

FetchState* StateOf(emscripten_fetch_t* fetch) {
    return static_cast<FetchState*>(fetch->userData);
}

// Callers fill in status, error and text first, since onReply announces that they are ready.
// OnProgress still uses the fetch afterwards, so onReply must not destroy the request.
void Finished(FetchState& state) {
    state.finished = true;
    if (state.onReply) state.onReply();
}

void OnSuccess(emscripten_fetch_t* fetch) {
    FetchState* state = StateOf(fetch);
    if (!state || state->finished) return;
    state->status = fetch->status;
    // Checks the cap again on the complete body, whatever the progress events showed. A body of
    // exactly maxBodyBytes is accepted.
    if (fetch->numBytes > state->maxBodyBytes)
        state->error = TooLargeError(state->maxBodyBytes);
    else
        state->text.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    Finished(*state);
}

void OnError(emscripten_fetch_t* fetch) {
    FetchState* state = StateOf(fetch);
    if (!state || state->finished) return;
    state->status = fetch->status;
    // Without an HTTP status, only the time tells a time-out from a network failure: with a limit
    // of 30 s, failing after 30.2 s reads "timed out after 30 s", failing after 2 s reads "no
    // reply". A 404 gives "HTTP 404" however long it took.
    double elapsedSeconds = (emscripten_get_now() - state->startedMs) / 1000.0;
    if (fetch->status >= 100 && fetch->status < 600)
        state->error = "HTTP " + std::to_string(fetch->status);
    else if (state->timeoutSeconds > 0 && elapsedSeconds >= state->timeoutSeconds)
        state->error = "timed out after " + std::to_string(static_cast<int>(elapsedSeconds)) + " s";
    else
        state->error = "no reply (network error, or the server does not allow this page)";
    if (state->status < 100) state->status = 0;
    Finished(*state);
}

void OnProgress(emscripten_fetch_t* fetch) {
    FetchState* state = StateOf(fetch);
    if (!state || state->finished) return;
    uint64_t received = fetch->dataOffset + fetch->numBytes;
    // The announced total stops a large reply early; the received count covers one that announces
    // no length.
    if (fetch->totalBytes > state->maxBodyBytes || received > state->maxBodyBytes) {
        state->tooLarge = true;
        state->status = fetch->status;
        state->error = TooLargeError(state->maxBodyBytes);
        Finished(*state);
        mj_fetch_abort(fetch->id);
    }
}

class FetchWebRequest : public SettledWebRequest {
  public:
    // _state and _fetch stay null here, so Poll depends on IsDone being true for a refused
    // request.
    explicit FetchWebRequest(std::string refusal) : SettledWebRequest(std::move(refusal)) {}

    FetchWebRequest(const std::string& url, const WebLimits& limits, std::function<void()> onReply)
        : _state(std::make_unique<FetchState>()) {
        _state->onReply = std::move(onReply);
        _state->maxBodyBytes = limits.maxBodyBytes;
        _state->timeoutSeconds = limits.totalTimeoutSeconds;
        _state->startedMs = emscripten_get_now();
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        if (limits.totalTimeoutSeconds > 0)
            attr.timeoutMSecs = static_cast<unsigned long>(limits.totalTimeoutSeconds * 1000.0);
        attr.onsuccess = OnSuccess;
        attr.onerror = OnError;
        attr.onprogress = OnProgress;
        // The state lives on the heap, so its address holds for the callbacks until Close detaches
        // it.
        attr.userData = _state.get();
        _fetch = emscripten_fetch(&attr, url.c_str());
        // No callback will come for a transfer that never started; without finished, Poll would
        // return false forever.
        if (!_fetch) {
            _state->finished = true;
            _state->error = "could not start the transfer";
        }
    }

    ~FetchWebRequest() override { Close(); }
    FetchWebRequest(const FetchWebRequest&) = delete;
    FetchWebRequest& operator=(const FetchWebRequest&) = delete;

    bool Poll() override {
        if (IsDone()) return true;
        if (!_state->finished) return false;
        Settle(std::move(_state->error), std::move(_state->text), _state->status);
        Close();
        return true;
    }

  private:
    void Close() {
        if (!_fetch) return;
        _fetch->userData = nullptr;  // closing calls the error callback of a running transfer
        // A transfer that ended by itself needs no abort, only closing.
        if (!_state->finished || _state->tooLarge) mj_fetch_abort(_fetch->id);
        emscripten_fetch_close(_fetch);
        _fetch = nullptr;
    }

    std::unique_ptr<FetchState> _state;
    emscripten_fetch_t* _fetch = nullptr;
};

}  // namespace

std::unique_ptr<WebRequest> FetchWebClient::Get(const std::string& url) {
    if (!IsWebAddress(url)) return std::make_unique<FetchWebRequest>(kNotWebAddressError);
    return std::make_unique<FetchWebRequest>(url, _limits, onReply);
}

}  // namespace mj
