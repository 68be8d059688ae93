// SPDX-License-Identifier: MIT
// Whether the session bus answers, asked before the toolkit asks it anything.
// The toolkit's first call on the bus, which its accessibility bridge makes
// as the first window's text is set, waits for the bus's answer without a
// bound: a bus that takes the connection and never answers, a stopped one
// say, would hold the start for ever. The probe reads the address with the
// D-Bus library, reaches the bus as the library would, through the first
// alternative that takes a connection, and starts the authentication itself,
// with a bound the library's blocking connect lacks. A bus that takes the
// client is asked the Hello the library sends next, which the library waits
// 25 s for: its answer shows that the bus reads what it is sent (a REJECTED
// does too, the library then trying its other ways). The toolkit's bridge
// to screen readers goes on to the accessibility bus, whose address it asks
// the launcher on the session bus, and its connect to that bus waits for
// ever on one that does not answer: the launcher is asked on the same
// connection, and that bus is probed as the session bus is. No toolkit.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winsys {

// One alternative of a bus address, as the D-Bus library connects to it.
struct BusAlternative {
    enum class Kind {
        Unix,     // a unix socket: `path`, with a leading '\0' for an abstract one
        Tcp,      // `host` and `port`; `family` AF_INET, AF_INET6 or AF_UNSPEC
        Unusable, // the library fails it at once and goes on to the next
        Unprobed, // one it connects to in a way the probe does not follow
    };
    Kind kind = Kind::Unusable;
    std::string path;
    std::string host;
    std::string port;
    int family = 0;

    bool operator==(const BusAlternative&) const = default;
};

// The alternatives of a D-Bus address, as the library parses it. None when it
// refuses the address as a whole.
std::optional<std::vector<BusAlternative>> ParseBusAddress(std::string_view address);

// The address that names the socket at `path`, escaped as the format wants.
std::string UnixBusAddress(std::string_view path);

enum class BusAnswer {
    Answers,  // the bus answered the Hello, or turned the client down
    Silent,   // a connection was made or begun and no answer came within the wait
    Fails,    // no alternative took the connection, or it was closed: the library fails at once
    Unprobed, // the address is left to the library
};

// Connects as the library would and waits at most `wait` in all for an answer.
BusAnswer ProbeBus(std::string_view address, std::chrono::milliseconds wait);

// What the session bus and the accessibility bus's launcher on it answer.
struct BusProbe {
    BusAnswer bus = BusAnswer::Fails;
    // Answers with the address; Fails where no launcher runs, or it gives
    // none; Silent where it says nothing.
    BusAnswer launcher = BusAnswer::Fails;
    std::string accessibilityBus;
};

// ProbeBus, and once the bus has answered the Hello, the launcher's address
// of the accessibility bus, within the same wait.
BusProbe ProbeSessionBus(std::string_view address, std::chrono::milliseconds wait);

} // namespace winsys
