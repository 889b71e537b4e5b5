// The libcurl web client against the catalogue service on 127.0.0.1 in its various moods.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "platform/UrlEncode.h"
#include "platform/desktop/CurlWebClient.h"
#include "platform/desktop/NetworkReach.h"
#include "web/WebTestSupport.h"

namespace mj::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;

// Measured on the steady clock, which setting the system time does not move.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ru_maxrss is a high-water mark, in kilobytes on Linux, and never falls, so the difference of two
// readings is growth of the peak and not current use. RUSAGE_SELF leaves out child processes, so
// what the service itself holds does not count.
long PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Holds no client, unlike the fixture of the service's tests: each test builds its own with the
// limits, callback and home it is about.
class CurlWebClientTest : public ::testing::Test, public ServiceFixture {};

// A request keeps its initial state, not done, empty text and status 0, until its owner polls.
// Game code can therefore read it between polls without the outcome changing under it.
TEST_F(CurlWebClientTest, OutcomeShowsOnlyThroughPoll) {
    auto service = Start("normal");
    ASSERT_TRUE(service->Started());
    CurlWebClient client{WebLimits{}, {}, kStandInHome};

    auto request = client.Get(ReadUrl(*service, kPassword));
    // Time enough for the local transfer to finish in the background, so the checks below look at
    // a reply that has arrived but has not been polled for.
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
    // The callback writes callers from another thread, hence the lock. Both variables are declared
    // before the client and so outlive it, which the captures by reference need.
    std::mutex mutex;
    std::vector<std::thread::id> callers;
    CurlWebClient client(
        WebLimits{},
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            callers.push_back(std::this_thread::get_id());
        },
        kStandInHome);
    auto ok = client.Get(ReadUrl(*service, kPassword));
    // Port 1 normally has no listener, so this transfer fails; it must call back just like the
    // good one.
    auto refused = client.Get("http://127.0.0.1:1/");
    ASSERT_TRUE(WaitDone(*ok));
    ASSERT_TRUE(WaitDone(*refused));
    // The call comes just after the outcome is in place.
    auto called = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return callers.size();
    };
    // Waits at most 5000 times 2 ms, about 10 s, and leaves as soon as both calls are counted.
    for (int i = 0; i < 5000 && called() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Declared after the client, so it is released before the client is destroyed; a callback
    // still running then is not left waiting for this lock.
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(callers.size(), 2u);
    for (auto id : callers) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(CurlWebClientTest, SlowReplyArrivesWithinTheLimitAndTimesOutBeyondIt) {
    // The 600 ms delay lies between the two limits: well under 3 s for the patient client, well
    // over 0.25 s for the hasty one.
    auto service = Start("slow", {"--delay-ms", "600"});
    ASSERT_TRUE(service->Started());
    CurlWebClient patient(WebLimits{1.0, 3.0, 1024 * 1024}, {}, kStandInHome);
    CurlWebClient hasty(WebLimits{1.0, 0.25, 1024 * 1024}, {}, kStandInHome);

    auto arrives = patient.Get(ReadUrl(*service, kPassword));
    auto timesOut = hasty.Get(ReadUrl(*service, kPassword));
    ASSERT_TRUE(WaitDone(*arrives));
    ASSERT_TRUE(WaitDone(*timesOut));

    EXPECT_EQ(arrives->Error(), "");
    EXPECT_EQ(arrives->Status(), 200);
    EXPECT_THAT(timesOut->Error(), HasSubstr("timed out"));
    // A timed-out request shows no half result: status and text stay as they were at the start.
    EXPECT_EQ(timesOut->Status(), 0);
    EXPECT_EQ(timesOut->Text(), "");
}

TEST_F(CurlWebClientTest, SilentServiceEndsInATimeOut) {
    auto service = Start("silent");
    ASSERT_TRUE(service->Started());
    CurlWebClient client(WebLimits{1.0, 1.0, 1024 * 1024}, {}, kStandInHome);
    const auto start = Clock::now();

    auto request = client.Get(ReadUrl(*service, kPassword));
    ASSERT_TRUE(WaitDone(*request));

    // Shows that the client really waited for its 1 s limit and did not fail early; 0.9 leaves
    // room for timer rounding.
    EXPECT_GE(SecondsSince(start), 0.9);
    EXPECT_THAT(request->Error(), HasSubstr("timed out"));
    EXPECT_EQ(request->Status(), 0);
}

TEST_F(CurlWebClientTest, UnreachableServiceIsAnError) {
    auto service = Start("normal");
    ASSERT_TRUE(service->Started());
    // Built while the service runs, since the address contains its port. After Stop nothing
    // listens there.
    const std::string url = ReadUrl(*service, kPassword);
    service->Stop();
    CurlWebClient client(WebLimits{1.0, 2.0, 1024 * 1024}, {}, kStandInHome);

    auto request = Fetch(client, url);

    ASSERT_TRUE(request->IsDone());
    EXPECT_NE(request->Error(), "");
    // Status 0 means that no HTTP answer came; the error text depends on how the connection failed
    // and is only required not to be empty.
    EXPECT_EQ(request->Status(), 0);
}

TEST_F(CurlWebClientTest, HugeStreamIsCutOffAtTheCapWithoutBufferingIt) {
    auto service = Start("huge");
    ASSERT_TRUE(service->Started());
    CurlWebClient client(WebLimits{1.0, 10.0, 1024 * 1024}, {}, kStandInHome);
    // Taken after the service and the client are set up, so their memory is not counted as growth.
    const long peakBefore = PeakResidentKilobytes();

    auto request = Fetch(client, ReadUrl(*service, kPassword));

    ASSERT_TRUE(request->IsDone());
    EXPECT_THAT(request->Error(), HasSubstr("reply too large"));
    // The part received before the cap is dropped, not handed over as a truncated reply.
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

    // The cap is inclusive: 4096 bytes pass under a cap of 4096 and fail under 4095.
    CurlWebClient exact(WebLimits{1.0, 2.0, body.size()}, {}, kStandInHome);
    CurlWebClient tooSmall(WebLimits{1.0, 2.0, body.size() - 1}, {}, kStandInHome);
    auto fits = Fetch(exact, url);
    auto overflows = Fetch(tooSmall, url);

    EXPECT_EQ(fits->Error(), "");
    EXPECT_EQ(fits->Text(), body);
    EXPECT_THAT(overflows->Error(), HasSubstr("reply too large"));
    EXPECT_EQ(overflows->Text(), "");
}

// These are settled inside Get: the request is done before the first poll, unlike one that goes to
// the network, and a later poll still answers true.
TEST_F(CurlWebClientTest, NonWebAddressesAreRefusedWithoutARequest) {
    CurlWebClient client{WebLimits{}, {}, kStandInHome};
    // Besides other schemes the list has an empty address, one without a host, one without a
    // scheme, a leading space, and httpx, which a bare check for the prefix "http" would let
    // through.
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
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->Error(), "not an http or https address");
        EXPECT_EQ(request->Status(), 0);
        EXPECT_TRUE(request->Poll());
    }
}

TEST_F(CurlWebClientTest, RedirectsAreFollowedFiveTimesAndOnlyToTheWeb) {
    auto service = Start("normal");
    ASSERT_TRUE(service->Started());
    CurlWebClient client(WebLimits{1.0, 2.0, 1024 * 1024}, {}, kStandInHome);
    // Only the four letters of the scheme are raised. Schemes ignore case, so the address must
    // pass the http check and still be fetched.
    std::string upperCase = service->Base() + "/redirect/5";
    upperCase.replace(0, 4, "HTTP");

    auto fiveHops = Fetch(client, upperCase);
    // The number counts the redirects before "arrived": five are followed, the sixth is one too
    // many.
    auto sixHops = Fetch(client, service->Base() + "/redirect/6");
    auto toFile = Fetch(client, service->Base() + "/redirect-file");

    EXPECT_EQ(fiveHops->Error(), "");
    EXPECT_EQ(fiveHops->Text(), "arrived");
    EXPECT_NE(sixHops->Error(), "");
    EXPECT_NE(sixHops->Text(), "arrived");
    EXPECT_NE(toFile->Error(), "");
    // 302 is the status of the last answer received; the step to the file address was refused, so
    // no later status replaced it.
    EXPECT_EQ(toFile->Status(), 302);
}

TEST_F(CurlWebClientTest, RequestsRunSideBySide) {
    auto service = Start("slow", {"--delay-ms", "800"});
    ASSERT_TRUE(service->Started());
    // One after another the replies would take 4 times 0.8 s, or 3.2 s, still under the 5 s limit.
    // Time alone would not show the difference, so the service's log is asked.
    CurlWebClient client(WebLimits{1.0, 5.0, 1024 * 1024}, {}, kStandInHome);

    std::vector<std::unique_ptr<WebRequest>> requests;
    // All requests are sent before the first wait; waiting inside this loop would put them in
    // sequence.
    for (int i = 0; i < 4; ++i) {
        requests.push_back(client.Get(ReadUrl(*service, kPassword)));
    }
    for (auto& request : requests) {
        ASSERT_TRUE(WaitDone(*request));
        EXPECT_EQ(request->Error(), "");
    }

    // All four were waiting at the service at one moment: none waited for another's reply.
    EXPECT_THAT(service->Log(), HasSubstr("4 replies held at once"));
}

TEST_F(CurlWebClientTest, DroppingRequestsAndTheClientMidTransferIsClean) {
    auto service = Start("silent");
    ASSERT_TRUE(service->Started());
    auto client =
        std::make_unique<CurlWebClient>(WebLimits{1.0, 30.0, 1024 * 1024}, nullptr, kStandInHome);
    const std::string url = ReadUrl(*service, kPassword);

    for (int i = 0; i < 20; ++i) {
        client->Get(url);  // dropped before the worker may even have picked it up
    }
    // Three lifetimes: one request dropped while the client lives, one polled after the client is
    // gone, and one dropped after the client without being polled.
    auto dropped = client->Get(url);
    auto outlivesClient = client->Get(url);
    auto droppedAfterClient = client->Get(url);
    // Gives the worker time to start the transfers, so that they are under way when the request
    // and then the client are dropped.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    dropped.reset();
    client.reset();

    // The client went without waiting for the silent transfer's 30 s limit: the request it
    // left behind ends as shut down, not as timed out.
    ASSERT_TRUE(outlivesClient->Poll());
    EXPECT_EQ(outlivesClient->Error(), "web client shut down");
    droppedAfterClient.reset();
}

// A catalogue on the public internet (played by a stand-in whose port is marked public)
// cannot send the game nearer: neither by a redirect to another port of this machine nor by
// naming one. What it sends on at its own level is followed, and a home on this machine
// reaches every port of it. The nearer stand-in is never sent a request.
TEST_F(CurlWebClientTest, NoRequestReachesNearerThanItsHome) {
    auto catalogue = Start("normal");
    ServiceFixture otherFixture;
    auto local = otherFixture.Start("normal");
    ASSERT_TRUE(catalogue->Started());
    ASSERT_TRUE(local->Started());
    // Makes the catalogue count as public although it runs on 127.0.0.1. The other service's port
    // is not listed, so it stays on this machine, nearer than the catalogue.
    ScopedEnvironment marked("MAHJONG_TEST_PUBLIC_PORTS", "1," + std::to_string(catalogue->Port()));
    CurlWebClient client(WebLimits{1.0, 5.0, 1024 * 1024}, {}, catalogue->Base() + "/exec");
    // Answers "arrived" when reached, so a request that got through would show in the reply as
    // well as in the log.
    const std::string localAddress = local->Base() + "/redirect/0";

    auto sameLevel = Fetch(client, catalogue->Base() + "/redirect/2");
    auto redirected =
        Fetch(client, catalogue->Base() + "/redirect-to?address=" + PercentEncode(localAddress));
    auto named = Fetch(client, localAddress);

    EXPECT_EQ(sameLevel->Error(), "");
    EXPECT_EQ(sameLevel->Text(), "arrived");
    // The same text is expected for both ways in, which shows that a redirect target and an
    // address given directly meet the same rule.
    const std::string refusal = "refused to reach 127.0.0.1 port " + std::to_string(local->Port()) +
                                " (this machine): nearer than the catalogue (the public internet)";
    for (auto* request : {redirected.get(), named.get()}) {
        EXPECT_EQ(request->Error(), refusal);
        EXPECT_EQ(request->Text(), "");
    }
    // The catalogue did receive the first request, so the refusal fell on the redirect's target
    // and not on the way to the catalogue.
    EXPECT_THAT(catalogue->LogOnceItHas("GET /redirect-to"), HasSubstr("GET /redirect-to"));
    EXPECT_THAT(local->Log(), Not(HasSubstr("GET /redirect")));

    // A home named, not numeric, is resolved first (off the client's thread) to the same end.
    const std::string namedHome = "http://localhost:" + std::to_string(catalogue->Port()) + "/exec";
    CurlWebClient byName(WebLimits{1.0, 5.0, 1024 * 1024}, {}, namedHome);
    EXPECT_EQ(Fetch(byName, localAddress)->Error(), refusal);
    EXPECT_EQ(Fetch(byName, catalogue->Base() + "/redirect/0")->Text(), "arrived");

    // With a home on an unlisted port of this machine nothing is nearer than home, so both
    // services are reachable, the public one too.
    CurlWebClient atHome(WebLimits{1.0, 5.0, 1024 * 1024}, {}, local->Base());
    EXPECT_EQ(Fetch(atHome, localAddress)->Text(), "arrived");
    EXPECT_EQ(Fetch(atHome, catalogue->Base() + "/redirect/0")->Text(), "arrived");
    EXPECT_THAT(local->LogOnceItHas("GET /redirect/0"), HasSubstr("GET /redirect/0"));
}

TEST(NetworkReachTest, AddressesFromFarToNear) {
    struct Case {
        const char* address;
        NetworkReach reach;
    };
    const Case cases[] = {
        {"93.184.216.34", NetworkReach::Public},
        {"172.32.0.1", NetworkReach::Public},
        {"172.15.255.255", NetworkReach::Public},
        {"2606:2800:220:1::1", NetworkReach::Public},
        {"fec0::1", NetworkReach::Public},
        {"10.1.2.3", NetworkReach::Private},
        {"172.16.0.1", NetworkReach::Private},
        {"172.31.255.255", NetworkReach::Private},
        {"192.168.1.1", NetworkReach::Private},
        {"169.254.169.254", NetworkReach::Private},
        {"fd12:3456::1", NetworkReach::Private},
        {"fc00::1", NetworkReach::Private},
        {"fe80::1%lo", NetworkReach::Private},
        {"febf::1", NetworkReach::Private},
        {"::ffff:192.168.0.1", NetworkReach::Private},
        {"127.0.0.1", NetworkReach::ThisMachine},
        {"127.255.0.9", NetworkReach::ThisMachine},
        {"0.0.0.0", NetworkReach::ThisMachine},
        {"::1", NetworkReach::ThisMachine},
        {"::", NetworkReach::ThisMachine},
        {"::ffff:127.0.0.1", NetworkReach::ThisMachine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // An ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(ReachOfAddress(c.address).has_value());
        EXPECT_EQ(*ReachOfAddress(c.address), c.reach);
    }
    EXPECT_FALSE(ReachOfAddress("localhost").has_value());
    EXPECT_FALSE(ReachOfAddress("127.1").has_value());  // no short forms: a name to resolve

    // A home's host, numeric or a name, with the ports tests count as public.
    EXPECT_EQ(ReachOfHost("http://[::1]:8080/exec", {}), NetworkReach::ThisMachine);
    EXPECT_EQ(ReachOfHost("http://localhost/exec", {}), NetworkReach::ThisMachine);
    // The host is what follows the @, so a user name in front does not hide a private address.
    EXPECT_EQ(ReachOfHost("https://user@10.0.0.8/x?y", {}), NetworkReach::Private);
    // A listed port outranks the loopback address. The next address names no port, so http's
    // default 80 applies, which is not listed, and the host counts as this machine.
    EXPECT_EQ(ReachOfHost("http://127.0.0.1:8080/", {8080}), NetworkReach::Public);
    EXPECT_EQ(ReachOfHost("http://127.0.0.1/", {8080}), NetworkReach::ThisMachine);
    // What cannot be read falls on the strict side: an unreadable home counts as farthest, so it
    // opens nothing nearer, and an unreadable peer counts as nearest, even with its port listed.
    EXPECT_EQ(ReachOfHost("no address", {}), NetworkReach::Public);
    EXPECT_EQ(ReachOfConnection("not an address", 80, {80}), NetworkReach::ThisMachine);
    ScopedEnvironment marked("MAHJONG_TEST_PUBLIC_PORTS", "80,x,70000,8080");
    // "x" is no number and 70000 exceeds the highest port, 65535; both are skipped without
    // spoiling the entries around them.
    EXPECT_EQ(PortsCountedAsPublic(), (std::set<int>{80, 8080}));
}

}  // namespace
}  // namespace mj::test
