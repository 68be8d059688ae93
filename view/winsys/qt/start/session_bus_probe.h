// SPDX-License-Identifier: MIT
// Whether the session bus answers, asked before the toolkit asks it anything.
// The toolkit's first call on the bus, which its accessibility bridge makes
// as the first window's text is set, waits for the bus's answer without a
// bound: a bus that takes the connection and never answers, a stopped one
// say, would hold the start for ever. The probe reads the address with the
// D-Bus library, reaches the bus as the library would, through the first
// alternative that takes a connection, and starts the authentication itself,
// with a bound the library's blocking connect lacks. Any answer, OK or
// REJECTED, shows that the bus reads what it is sent. No toolkit.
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
    Answers,  // the bus answered the authentication's first line
    Silent,   // a connection was made or begun and no answer came within the wait
    Fails,    // no alternative took the connection, or it was closed: the library fails at once
    Unprobed, // the address is left to the library
};

// Connects as the library would and waits at most `wait` in all for an answer.
BusAnswer ProbeBus(std::string_view address, std::chrono::milliseconds wait);

} // namespace winsys
