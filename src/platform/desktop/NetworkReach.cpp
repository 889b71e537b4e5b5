/*
 * Works out how near a network address is, either from its numeric text or from the host in a web
 * address. The text is turned into raw bytes and matched against fixed ranges, and an exception
 * for chosen ports of this machine is then applied. A web address is first split into host and
 * port; a numeric host is judged at once, and a name goes through the system resolver, where its
 * nearest result counts. Nothing is kept between calls: callers pass the set of excepted ports in.
 */
#include "platform/desktop/NetworkReach.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/StrictNumber.h"

namespace mj {

namespace {

// Reads four bytes in network order, so a[0] is the leftmost number of the dotted form.
NetworkReach ReachOfIpv4(const unsigned char* a) {
    if (a[0] == 127 || a[0] == 0) return NetworkReach::ThisMachine;
    // The mask keeps the top four bits of the second byte: 172.31.x.x gives 31 & 0xF0 = 16 and is
    // private, while 172.32.x.x gives 32 and is public.
    if (a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0) == 16) || (a[0] == 192 && a[1] == 168) ||
        (a[0] == 169 && a[1] == 254))
        return NetworkReach::Private;
    return NetworkReach::Public;
}

NetworkReach ReachOfIpv6(const unsigned char* a) {
    static const unsigned char kMappedIpv4[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    static const unsigned char kZeros[15] = {};
    if (std::memcmp(a, kMappedIpv4, 12) == 0) return ReachOfIpv4(a + 12);
    if (std::memcmp(a, kZeros, 15) == 0 && a[15] <= 1) return NetworkReach::ThisMachine;
    if ((a[0] & 0xFE) == 0xFC || (a[0] == 0xFE && (a[1] & 0xC0) == 0x80))
        return NetworkReach::Private;
    return NetworkReach::Public;
}

int DefaultPort(const std::string& url) {
    return url.compare(0, 6, "https:") == 0 || url.compare(0, 6, "HTTPS:") == 0 ? 443 : 80;
}

// The host and port of a web address's authority; false when it has none.
bool HostAndPort(const std::string& url, std::string& host, int& port) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    const size_t start = scheme + 3;
    // With no path, query or fragment the search gives npos, and substr then simply takes the
    // rest.
    std::string authority = url.substr(start, url.find_first_of("/?#", start) - start);
    // User information goes first, since a colon in it would otherwise be taken for the start of
    // the port.
    if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    std::string portText;
    if (!authority.empty() && authority.front() == '[') {
        // Brackets keep the colons of an IPv6 host apart from the port's: "[::1]:8080" gives host
        // "::1" and port text "8080".
        const size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(1, close - 1);
        if (authority.size() > close + 1 && authority[close + 1] == ':')
            portText = authority.substr(close + 2);
    } else {
        const size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
    }
    port = DefaultPort(url);
    long long number = 0;
    if (!portText.empty()) {
        if (!ParseWholeNumber(portText, 1, 65535, number)) return false;
        port = static_cast<int>(number);
    }
    return !host.empty();
}

}  // namespace

const char* NetworkReachName(NetworkReach reach) {
    switch (reach) {
        case NetworkReach::Public:
            return "the public internet";
        case NetworkReach::Private:
            return "a private network";
        case NetworkReach::ThisMachine:
            return "this machine";
    }
    return "?";
}

std::optional<NetworkReach> ReachOfAddress(const std::string& address) {
    unsigned char bytes[16];
    if (inet_pton(AF_INET, address.c_str(), bytes) == 1) return ReachOfIpv4(bytes);
    // A scope ("fe80::1%eth0") names the interface, not the address.
    if (inet_pton(AF_INET6, address.substr(0, address.find('%')).c_str(), bytes) == 1)
        return ReachOfIpv6(bytes);
    return std::nullopt;
}

std::set<int> PortsCountedAsPublic() {
    std::set<int> ports;
    const char* list = std::getenv("MAHJONG_TEST_PUBLIC_PORTS");
    if (!list) return ports;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        long long port = 0;
        if (ParseWholeNumber(item, 1, 65535, port)) ports.insert(static_cast<int>(port));
    }
    return ports;
}

NetworkReach ReachOfConnection(const std::string& address, int port, const std::set<int>& public_) {
    const std::optional<NetworkReach> reach = ReachOfAddress(address);
    if (!reach) return NetworkReach::ThisMachine;  // what cannot be read counts as nearest
    if (*reach == NetworkReach::ThisMachine && public_.count(port)) return NetworkReach::Public;
    return *reach;
}

std::optional<NetworkReach> ReachOfHostWithoutResolving(const std::string& url,
                                                        const std::set<int>& public_) {
    std::string host;
    int port = 0;
    if (!HostAndPort(url, host, port)) return NetworkReach::Public;
    if (ReachOfAddress(host)) return ReachOfConnection(host, port, public_);
    return std::nullopt;
}

NetworkReach ReachOfHost(const std::string& url, const std::set<int>& public_) {
    if (std::optional<NetworkReach> known = ReachOfHostWithoutResolving(url, public_))
        return *known;
    // This second parse cannot fail, because an empty result above means the same parse has
    // already found a host.
    std::string host;
    int port = 0;
    HostAndPort(url, host, port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return NetworkReach::Public;
    // Starts at the farthest value; std::max relies on the enum growing as addresses get nearer,
    // so one private address among public ones makes the whole name private.
    NetworkReach nearest = NetworkReach::Public;
    for (addrinfo* a = found; a; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw = nullptr;
        if (a->ai_family == AF_INET)
            raw = &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
        else if (a->ai_family == AF_INET6)
            raw = &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
        if (raw && inet_ntop(a->ai_family, raw, text, sizeof text))
            nearest = std::max(nearest, ReachOfConnection(text, port, public_));
    }
    freeaddrinfo(found);
    return nearest;
}

}  // namespace mj
