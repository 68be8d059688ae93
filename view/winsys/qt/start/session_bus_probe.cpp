// SPDX-License-Identifier: MIT
#include "view/winsys/qt/start/session_bus_probe.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>

#include <dbus/dbus.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace winsys {
namespace {

using Clock = std::chrono::steady_clock;

// A value of the entry, unescaped by the library; null when it has none.
std::optional<std::string> Value(DBusAddressEntry* entry, const char* key) {
    const char* value = dbus_address_entry_get_value(entry, key);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

BusAlternative Only(BusAlternative::Kind kind) {
    BusAlternative alternative;
    alternative.kind = kind;
    return alternative;
}

BusAlternative UnixAlternative(DBusAddressEntry* entry) {
    const std::optional<std::string> path = Value(entry, "path");
    const std::optional<std::string> abstract = Value(entry, "abstract");
    // Only these two name a socket to connect to; dir, tmpdir and runtime are
    // for a server to listen on.
    if (path.has_value() == abstract.has_value())
        return Only(BusAlternative::Kind::Unusable);
    std::string name = path ? *path : '\0' + *abstract;
    if (name.size() >= sizeof(sockaddr_un::sun_path))
        return Only(BusAlternative::Kind::Unusable);
    BusAlternative unix = Only(BusAlternative::Kind::Unix);
    unix.path = std::move(name);
    return unix;
}

BusAlternative TcpAlternative(DBusAddressEntry* entry) {
    BusAlternative tcp = Only(BusAlternative::Kind::Tcp);
    const std::optional<std::string> port = Value(entry, "port");
    const std::optional<std::string> family = Value(entry, "family");
    if (!family)
        tcp.family = AF_UNSPEC;
    else if (*family == "ipv4")
        tcp.family = AF_INET;
    else if (*family == "ipv6")
        tcp.family = AF_INET6;
    if (!port || (family && tcp.family == AF_UNSPEC))
        return Only(BusAlternative::Kind::Unusable);
    tcp.host = Value(entry, "host").value_or("localhost");
    tcp.port = *port;
    return tcp;
}

// The time left before a deadline, for poll().
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60'000));
}

// Waits for the events on the socket until the deadline; false when it passed.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, MillisecondsLeft(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

class Socket {
public:
    explicit Socket(int family)
        : m_fd(socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (m_fd >= 0)
            close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

enum class Connected { Yes, No, Pending };

// A unix socket's connect is either done or refused at once; a full backlog
// holds the library's blocking connect, so it is tried again until the
// deadline.
Connected ConnectUnix(int fd, const std::string& path, Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const auto length =
        socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + (path.front() == '\0' ? 0 : 1));
    for (;;) {
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0)
            return Connected::Yes;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return Connected::No;
        if (MillisecondsLeft(deadline) == 0)
            return Connected::Pending;
        poll(nullptr, 0, std::min(10, MillisecondsLeft(deadline)));
    }
}

Connected ConnectInet(int fd, const addrinfo& to, Clock::time_point deadline) {
    if (connect(fd, to.ai_addr, to.ai_addrlen) == 0)
        return Connected::Yes;
    if (errno != EINPROGRESS && errno != EINTR)
        return Connected::No;
    if (!WaitFor(fd, POLLOUT, deadline))
        return Connected::Pending;
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
        return Connected::No;
    return Connected::Yes;
}

// The authentication's first line: the nul byte the protocol begins with,
// then the user id, in decimal, written in hex.
std::string AuthLine() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string line("\0AUTH EXTERNAL ", 15);
    for (const char digit : std::to_string(geteuid())) {
        line += kHex[(digit >> 4) & 0xf];
        line += kHex[digit & 0xf];
    }
    return line + "\r\n";
}

// Sends all the bytes, or says why not.
std::optional<BusAnswer> SendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN))
            return BusAnswer::Fails;
        if (errno == EAGAIN && !WaitFor(fd, POLLOUT, deadline))
            return BusAnswer::Silent;
    }
    return std::nullopt;
}

// Reads what has come, waiting for it until the deadline.
std::optional<BusAnswer> ReceiveMore(int fd, std::string& into, Clock::time_point deadline) {
    for (;;) {
        if (!WaitFor(fd, POLLIN, deadline))
            return BusAnswer::Silent;
        char bytes[4096];
        const ssize_t n = recv(fd, bytes, sizeof bytes, 0);
        if (n > 0) {
            into.append(bytes, std::size_t(n));
            return std::nullopt;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN))
            return BusAnswer::Fails;
    }
}

BusProbe Only(BusAnswer bus) {
    BusProbe probe;
    probe.bus = bus;
    return probe;
}

using Message = std::unique_ptr<DBusMessage, void (*)(DBusMessage*)>;

Message Owned(DBusMessage* message) {
    return Message(message, dbus_message_unref);
}

// The serials of the probe's calls: the bus's Hello, which every client sends
// first, and the launcher's GetAddress.
constexpr dbus_uint32_t kHello = 1;
constexpr dbus_uint32_t kGetAddress = 2;

// The bytes of a call, as the library writes them.
std::string Marshalled(DBusMessage* call, dbus_uint32_t serial) {
    dbus_message_set_serial(call, serial);
    char* bytes = nullptr;
    int length = 0;
    if (!dbus_message_marshal(call, &bytes, &length))
        return {};
    std::string marshalled(bytes, std::size_t(length));
    dbus_free(bytes);
    return marshalled;
}

// The end of the authentication and the calls that follow it: the Hello the
// library sends as it connects, which a bus must answer before any other
// call, and, where asked, the launcher's address of the accessibility bus.
// The launcher is not started for it: the toolkit asks only one that runs.
std::string Calls(bool askLauncher) {
    std::string calls = "BEGIN\r\n";
    const Message hello = Owned(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                             DBUS_INTERFACE_DBUS, "Hello"));
    if (!hello)
        return {};
    calls += Marshalled(hello.get(), kHello);
    if (askLauncher) {
        const Message address = Owned(dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                                                   "org.a11y.Bus", "GetAddress"));
        if (!address)
            return {};
        dbus_message_set_auto_start(address.get(), FALSE);
        calls += Marshalled(address.get(), kGetAddress);
    }
    return calls;
}

// The next whole message in the bytes, taken from them; null when it has
// not all come yet, and `broken` set when the bytes are no message.
Message NextMessage(std::string& bytes, bool& broken) {
    static constexpr int kHeader = 16; // what the library needs to read a message's length
    if (bytes.size() < std::size_t(kHeader))
        return Owned(nullptr);
    const int needed = dbus_message_demarshal_bytes_needed(bytes.data(), int(bytes.size()));
    if (needed <= 0) {
        broken = needed < 0;
        return Owned(nullptr);
    }
    if (bytes.size() < std::size_t(needed))
        return Owned(nullptr);
    DBusError error;
    dbus_error_init(&error);
    Message message = Owned(dbus_message_demarshal(bytes.data(), needed, &error));
    dbus_error_free(&error);
    broken = !message;
    bytes.erase(0, std::size_t(needed));
    return message;
}

// The launcher's answer to GetAddress: its address, or none where no
// launcher runs or it gives none.
void TakeLauncherAnswer(DBusMessage* reply, BusProbe& probe) {
    const char* address = nullptr;
    probe.launcher = BusAnswer::Fails;
    if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
        dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID) &&
        address != nullptr && *address != '\0') {
        probe.launcher = BusAnswer::Answers;
        probe.accessibilityBus = address;
    }
}

BusProbe Handshake(int fd, Clock::time_point deadline, bool askLauncher) {
    BusProbe probe;
    // All in one write, as a bus reads the lines and then the messages in
    // turn: one round trip, where waiting for the OK before the rest would
    // cost the start two.
    const std::string calls = Calls(askLauncher);
    if (const auto failed = SendAll(fd, AuthLine() + calls, deadline)) {
        probe.bus = *failed;
        return probe;
    }
    std::string received;
    std::size_t lineEnd = std::string::npos;
    while ((lineEnd = received.find("\r\n")) == std::string::npos) {
        if (const auto failed = ReceiveMore(fd, received, deadline)) {
            probe.bus = *failed;
            return probe;
        }
    }
    // Refused, the library tries its other ways to authenticate, on a bus
    // that reads what it is sent.
    probe.bus = BusAnswer::Answers;
    if (!received.starts_with("OK ") || calls.empty())
        return probe;
    received.erase(0, lineEnd + 2);
    bool hello = false;
    bool launcher = !askLauncher;
    while (!hello || !launcher) {
        bool broken = false;
        if (Message message = NextMessage(received, broken)) {
            const dbus_uint32_t to = dbus_message_get_reply_serial(message.get());
            hello = hello || to == kHello;
            if (to == kGetAddress) {
                TakeLauncherAnswer(message.get(), probe);
                launcher = true;
            }
            continue;
        }
        // What the library could not read either: left to it.
        if (broken)
            return probe;
        if (const auto failed = ReceiveMore(fd, received, deadline)) {
            if (!hello)
                probe.bus = *failed;
            else
                probe.launcher = *failed;
            return probe;
        }
    }
    return probe;
}

// Once connected, the library keeps to that alternative: the answer on it is
// the bus's. nullopt when this alternative took no connection.
std::optional<BusProbe> ProbeUnix(const BusAlternative& unix, Clock::time_point deadline,
                                  bool askLauncher) {
    const Socket socket(AF_UNIX);
    if (socket.fd() < 0)
        return std::nullopt;
    switch (ConnectUnix(socket.fd(), unix.path, deadline)) {
    case Connected::Yes:
        return Handshake(socket.fd(), deadline, askLauncher);
    case Connected::Pending:
        return Only(BusAnswer::Silent);
    case Connected::No:
        break;
    }
    return std::nullopt;
}

// Each of the host's addresses in turn, as the library tries them.
std::optional<BusProbe> ProbeTcp(const BusAlternative& tcp, Clock::time_point deadline,
                                 bool askLauncher) {
    addrinfo hints{};
    hints.ai_family = tcp.family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    if (getaddrinfo(tcp.host.c_str(), tcp.port.c_str(), &hints, &found) != 0)
        return std::nullopt;
    std::optional<BusProbe> answer;
    for (const addrinfo* to = found; to != nullptr && !answer; to = to->ai_next) {
        const Socket socket(to->ai_family);
        if (socket.fd() < 0)
            continue;
        switch (ConnectInet(socket.fd(), *to, deadline)) {
        case Connected::Yes:
            answer = Handshake(socket.fd(), deadline, askLauncher);
            break;
        case Connected::Pending:
            answer = Only(BusAnswer::Silent);
            break;
        case Connected::No:
            break;
        }
    }
    freeaddrinfo(found);
    return answer;
}

} // namespace

std::optional<std::vector<BusAlternative>> ParseBusAddress(std::string_view address) {
    DBusAddressEntry** entries = nullptr;
    int count = 0;
    DBusError error;
    dbus_error_init(&error);
    if (!dbus_parse_address(std::string(address).c_str(), &entries, &count, &error)) {
        dbus_error_free(&error);
        return std::nullopt;
    }
    const std::unique_ptr<DBusAddressEntry*, void (*)(DBusAddressEntry**)> owned(
        entries, dbus_address_entries_free);
    std::vector<BusAlternative> alternatives;
    for (DBusAddressEntry* entry : std::span(entries, std::size_t(count))) {
        const std::string_view method = dbus_address_entry_get_method(entry);
        if (method == "unix")
            alternatives.push_back(UnixAlternative(entry));
        else if (method == "tcp")
            alternatives.push_back(TcpAlternative(entry));
        else if (method == "autolaunch" || method == "nonce-tcp" || method == "unixexec" ||
                 method == "launchd" || method == "systemd")
            alternatives.push_back(Only(BusAlternative::Kind::Unprobed));
        else // an unknown method, which the library passes over
            alternatives.push_back(Only(BusAlternative::Kind::Unusable));
    }
    return alternatives;
}

std::string UnixBusAddress(std::string_view path) {
    const std::unique_ptr<char, void (*)(void*)> escaped(
        dbus_address_escape_value(std::string(path).c_str()), dbus_free);
    return "unix:path=" + std::string(escaped ? escaped.get() : "");
}

namespace {

BusProbe Probe(std::string_view address, std::chrono::milliseconds wait, bool askLauncher) {
    const std::optional<std::vector<BusAlternative>> alternatives = ParseBusAddress(address);
    if (!alternatives)
        return {};
    const Clock::time_point deadline = Clock::now() + wait;
    for (const BusAlternative& alternative : *alternatives) {
        std::optional<BusProbe> answer;
        switch (alternative.kind) {
        case BusAlternative::Kind::Unix:
            answer = ProbeUnix(alternative, deadline, askLauncher);
            break;
        case BusAlternative::Kind::Tcp:
            answer = ProbeTcp(alternative, deadline, askLauncher);
            break;
        case BusAlternative::Kind::Unusable:
            break;
        case BusAlternative::Kind::Unprobed:
            return Only(BusAnswer::Unprobed);
        }
        if (answer)
            return *answer;
    }
    return {};
}

} // namespace

BusAnswer ProbeBus(std::string_view address, std::chrono::milliseconds wait) {
    return Probe(address, wait, false).bus;
}

BusProbe ProbeSessionBus(std::string_view address, std::chrono::milliseconds wait) {
    return Probe(address, wait, true);
}

} // namespace winsys
