// The libcurl web client against the catalogue service on 127.0.0.1 in its various moods.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "platform/desktop/CurlWebClient.h"
#include "web/WebTestSupport.h"

namespace mj::test {
namespace {

using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

// The tests drive the curl client against a local service that answers normally, slowly, endlessly
// or not at all, and check what each request reports. Get hands the transfer to the client's own
// thread, and the outcome shows in the request only once it is polled, which the tests do through
// WaitDone or Fetch. Elapsed time on a steady clock and the peak memory of the process serve as
// bounds where the reply alone cannot show how the client behaved.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// On Linux the figure is in kilobytes. It is a high-water mark that does not fall when memory is
// freed, so only its rise between two calls means something.
long PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class CurlWebClientTest : public ::testing::Test, public ServiceFixture {};

TEST_F(CurlWebClientTest, OutcomeShowsOnlyThroughPoll) {
    auto service = Start("normal");
    ASSERT_TRUE(service->Started());
    CurlWebClient client;

    auto request = client.Get(ReadUrl(*service, kPassword));
    // The pause gives the local reply time to arrive. Without it the request could look unfinished
    // merely because the transfer was still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->Text(), "");
    EXPECT_EQ(request->Status(), 0);
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Status(), 200);
    EXPECT_FALSE(request->Text().empty());
}

// A sleeping frame loop learns of a reply from the client's thread, once per transfer,
// failed ones too.
TEST_F(CurlWebClientTest, EachFinishedTransferCallsBackFromTheClientsThread) {
    auto service = Start("normal");
    ASSERT_TRUE(service->Started());
    // The mutex and the list are declared before the client and so destroyed after it, which keeps
    // them alive for as long as its thread may call back. The lock is needed because that thread
    // writes while the test reads.
    std::mutex mutex;
    std::vector<std::thread::id> callers;
    CurlWebClient client(WebLimits{}, [&] {
        std::lock_guard<std::mutex> lock(mutex);
        callers.push_back(std::this_thread::get_id());
    });
    auto ok = client.Get(ReadUrl(*service, kPassword));
    // Nothing is expected to listen on port 1, so this transfer fails and stands for the failed
    // kind.
    auto refused = client.Get("http://127.0.0.1:1/");
    ASSERT_TRUE(WaitDone(*ok));
    ASSERT_TRUE(WaitDone(*refused));
    // The call comes just after the outcome is in place.
    auto called = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return callers.size();
    };
    // Waits at most about 10 s, 5000 rounds of 2 ms, because a request can be done slightly before
    // its callback has run.
    for (int i = 0; i < 5000 && called() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(callers.size(), 2u);
    for (auto id : callers) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(CurlWebClientTest, SlowReplyArrivesWithinTheLimitAndTimesOutBeyondIt) {
    auto service = Start("slow", {"--delay-ms", "600"});
    ASSERT_TRUE(service->Started());
    // The service answers after 0.6 s, which fits the 3 s limit of the first client and exceeds
    // the 0.25 s limit of the second.
    CurlWebClient patient(WebLimits{1.0, 3.0, 1024 * 1024});
    CurlWebClient hasty(WebLimits{1.0, 0.25, 1024 * 1024});

    auto arrives = patient.Get(ReadUrl(*service, kPassword));
    auto timesOut = hasty.Get(ReadUrl(*service, kPassword));
    ASSERT_TRUE(WaitDone(*arrives));
    ASSERT_TRUE(WaitDone(*timesOut));

    EXPECT_EQ(arrives->Error(), "");
    EXPECT_EQ(arrives->Status(), 200);
    EXPECT_THAT(timesOut->Error(), HasSubstr("timed out"));
    // A timed-out request has no status and no partial body, so callers have to look at the error.
    EXPECT_EQ(timesOut->Status(), 0);
    EXPECT_EQ(timesOut->Text(), "");
}

TEST_F(CurlWebClientTest, SilentServiceEndsInATimeOut) {
    auto service = Start("silent");
    ASSERT_TRUE(service->Started());
    CurlWebClient client(WebLimits{1.0, 1.0, 1024 * 1024});
    const auto start = Clock::now();

    auto request = client.Get(ReadUrl(*service, kPassword));
    ASSERT_TRUE(WaitDone(*request));

    // The lower bound shows that the client really waited and did not fail at once. It sits a
    // little under the 1 s limit to allow for timer rounding.
    EXPECT_GE(SecondsSince(start), 0.9);
    EXPECT_THAT(request->Error(), HasSubstr("timed out"));
    EXPECT_EQ(request->Status(), 0);
}

TEST_F(CurlWebClientTest, UnreachableServiceIsAnError) {
    auto service = Start("normal");
    ASSERT_TRUE(service->Started());
    // The address is taken while the service is running, so that after the stop it points at a
    // port that was in use a moment ago.
    const std::string url = ReadUrl(*service, kPassword);
    service->Stop();
    CurlWebClient client(WebLimits{1.0, 2.0, 1024 * 1024});

    auto request = Fetch(client, url);

    ASSERT_TRUE(request->IsDone());
    EXPECT_NE(request->Error(), "");
    EXPECT_EQ(request->Status(), 0);
}

TEST_F(CurlWebClientTest, HugeStreamIsCutOffAtTheCapWithoutBufferingIt) {
    auto service = Start("huge");
    ASSERT_TRUE(service->Started());
    CurlWebClient client(WebLimits{1.0, 10.0, 1024 * 1024});
    // Measured once the service is up, so the difference below covers just the client and its
    // transfer.
    const long peakBefore = PeakResidentKilobytes();

    auto request = Fetch(client, ReadUrl(*service, kPassword));

    ASSERT_TRUE(request->IsDone());
    EXPECT_THAT(request->Error(), HasSubstr("reply too large"));
    // What arrived before the cut-off is discarded; the caller does not get a truncated body.
    EXPECT_EQ(request->Text(), "");
    // The service streams 64 MB; holding it all would lift the peak far above this.
    EXPECT_LT(PeakResidentKilobytes() - peakBefore, 24 * 1024);
}

TEST_F(CurlWebClientTest, BodyCapHoldsExactlyForRepliesOfKnownLength) {
    const std::string body(4096, 'x');
    scratch.Write("files/body.txt", body);
    auto service = Start("normal", {"--files", scratch.Path() + "/files"});
    ASSERT_TRUE(service->Started());
    const std::string url = service->Base() + "/files/body.txt";

    // The cap is inclusive: 4096 bytes pass a cap of 4096 and fail one of 4095.
    CurlWebClient exact(WebLimits{1.0, 2.0, body.size()});
    CurlWebClient tooSmall(WebLimits{1.0, 2.0, body.size() - 1});
    auto fits = Fetch(exact, url);
    auto overflows = Fetch(tooSmall, url);

    EXPECT_EQ(fits->Error(), "");
    EXPECT_EQ(fits->Text(), body);
    EXPECT_THAT(overflows->Error(), HasSubstr("reply too large"));
    EXPECT_EQ(overflows->Text(), "");
}

TEST_F(CurlWebClientTest, NonWebAddressesAreRefusedWithoutARequest) {
    CurlWebClient client;
    // The list covers other schemes, no scheme, no host, a leading space, and a scheme that merely
    // begins with http.
    const char* addresses[] = {
        "file:///etc/hostname",
        "ftp://127.0.0.1/",
        "gopher://127.0.0.1/",
        "",
        "http://",
        "127.0.0.1:80/exec",
        "javascript:alert(1)",
        " http://127.0.0.1/",
        "httpx://127.0.0.1/",
    };
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        auto request = client.Get(address);
        // A refused address is done as soon as Get returns, with no poll needed, unlike a request
        // that goes out.
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->Error(), "not an http or https address");
        EXPECT_EQ(request->Status(), 0);
        EXPECT_TRUE(request->Poll());
    }
}

TEST_F(CurlWebClientTest, RedirectsAreFollowedFiveTimesAndOnlyToTheWeb) {
    auto service = Start("normal");
    ASSERT_TRUE(service->Started());
    CurlWebClient client(WebLimits{1.0, 2.0, 1024 * 1024});
    std::string upperCase = service->Base() + "/redirect/5";
    // Schemes are case-insensitive, so an upper-case one must pass the address check too. Both
    // spellings have four letters, so the rest of the address stays in place.
    upperCase.replace(0, 4, "HTTP");

    // The number in the path is the count of redirects before the final page: five are still
    // followed, the sixth is one too many.
    auto fiveHops = Fetch(client, upperCase);
    auto sixHops = Fetch(client, service->Base() + "/redirect/6");
    auto toFile = Fetch(client, service->Base() + "/redirect-file");

    EXPECT_EQ(fiveHops->Error(), "");
    EXPECT_EQ(fiveHops->Text(), "arrived");
    EXPECT_NE(sixHops->Error(), "");
    EXPECT_NE(sixHops->Text(), "arrived");
    EXPECT_NE(toFile->Error(), "");
    // The status stays that of the redirect itself, the last reply received, because the file
    // address was not followed.
    EXPECT_EQ(toFile->Status(), 302);
}

TEST_F(CurlWebClientTest, RequestsRunSideBySide) {
    auto service = Start("slow", {"--delay-ms", "800"});
    ASSERT_TRUE(service->Started());
    CurlWebClient client(WebLimits{1.0, 5.0, 1024 * 1024});
    const auto start = Clock::now();

    // Keeping the requests here holds all four transfers open together; waiting inside the first
    // loop would run them one by one.
    std::vector<std::unique_ptr<WebRequest>> requests;
    for (int i = 0; i < 4; ++i) {
        requests.push_back(client.Get(ReadUrl(*service, kPassword)));
    }
    for (auto& request : requests) {
        ASSERT_TRUE(WaitDone(*request));
        EXPECT_EQ(request->Error(), "");
    }

    // One after another they would need at least 3.2 s.
    EXPECT_LT(SecondsSince(start), 3.0);
}

TEST_F(CurlWebClientTest, DroppingRequestsAndTheClientMidTransferIsClean) {
    auto service = Start("silent");
    ASSERT_TRUE(service->Started());
    auto client = std::make_unique<CurlWebClient>(WebLimits{1.0, 30.0, 1024 * 1024});
    const std::string url = ReadUrl(*service, kPassword);

    for (int i = 0; i < 20; ++i) {
        // The returned request is destroyed at the end of this statement, as nothing keeps it.
        client->Get(url);  // dropped before the worker may even have picked it up
    }
    auto dropped = client->Get(url);
    auto outlivesClient = client->Get(url);
    auto droppedAfterClient = client->Get(url);
    // Gives the client's thread time to start the remaining transfers, so the resets below hit
    // them while they wait on the silent service.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    dropped.reset();
    const auto start = Clock::now();
    // Destroying the client has to break off the transfers still open and not wait for them to run
    // out.
    client.reset();

    EXPECT_LT(SecondsSince(start), 5.0);  // far below the 30 s transfer limit
    // A request may outlive its client: it then finishes with an error, so a caller still polling
    // is not left waiting.
    ASSERT_TRUE(outlivesClient->Poll());
    EXPECT_EQ(outlivesClient->Error(), "web client shut down");
    // Destroying a request after its client is the last order tested, so its clean-up must not
    // rely on the client still existing.
    droppedAfterClient.reset();
}

}  // namespace
}  // namespace mj::test
