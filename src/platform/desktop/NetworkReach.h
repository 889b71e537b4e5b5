#pragma once

#include <optional>
#include <set>
#include <string>

namespace mj {

// How near an address is, from far to near. A request made for a catalogue may reach no
// nearer than the catalogue itself: a public catalogue cannot send the game to a private
// network or to this machine.
enum class NetworkReach { Public = 0, Private = 1, ThisMachine = 2 };
const char* NetworkReachName(NetworkReach reach);

// The reach of a numeric IPv4 or IPv6 address: this machine for 127/8, 0/8, ::1 and ::; a
// private network for 10/8, 172.16/12, 192.168/16, the link-local 169.254/16, fc00::/7 and
// fe80::/10; public otherwise. An IPv6 form of an IPv4 address counts as that address.
// Nothing when the text is no numeric address.
std::optional<NetworkReach> ReachOfAddress(const std::string& address);

// Ports of this machine that count as public, so that tests can play a public catalogue
// with the local stand-in: MAHJONG_TEST_PUBLIC_PORTS, a comma-separated list. Only tests
// set it.
std::set<int> PortsCountedAsPublic();

// The reach of a connection to address:port, with the ports above.
NetworkReach ReachOfConnection(const std::string& address, int port, const std::set<int>& public_);

// The reach of the host a web address names, with the ports above: a numeric one's own, a
// name's the nearest of the addresses it resolves to (this blocks while it resolves).
// Public when the address names no host or the name does not resolve.
NetworkReach ReachOfHost(const std::string& url, const std::set<int>& public_);

// The same when it needs no resolving; nothing when the host is a name.
std::optional<NetworkReach> ReachOfHostWithoutResolving(const std::string& url,
                                                        const std::set<int>& public_);

}  // namespace mj
