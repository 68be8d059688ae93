// SPDX-License-Identifier: MIT
// The session bus's probe: addresses, as the D-Bus library reads them, taken
// for the alternatives the probe connects to, and the probe against sockets
// of the test's own that answer, refuse, close or say nothing. No wait is
// timed: a bus that says nothing is asked with no time to answer, and one
// that answers is given all the time it needs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <dbus/dbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "view/winsys/qt/start/session_bus_probe.h"

namespace winsys {
// What a failed comparison shows of an alternative.
void PrintTo(const BusAlternative& a, std::ostream* out) {
    // The kind's numeric value is the index into this table, so the names must stand in the order
    // of the enumerators. A new kind needs its name here too, or printing it reads past the end.
    static constexpr const char* kKinds[] = {"Unix", "Tcp", "Unusable", "Unprobed"};
    *out << kKinds[int(a.kind)] << "{" << testing::PrintToString(a.path) << ", " << a.host << ", "
         << a.port << ", " << a.family << "}";
}
} // namespace winsys

namespace qttest {
namespace {

using winsys::BusAlternative;
using winsys::BusAnswer;
using Kind = BusAlternative::Kind;

// Sets only what a Unix address carries; the other fields keep the defaults of a fresh
// BusAlternative.
BusAlternative Unix(std::string path) {
    BusAlternative unix;
    unix.kind = Kind::Unix;
    unix.path = std::move(path);
    return unix;
}

// The port stays text, as it stands in the address, while the family is already the socket
// constant: AF_UNSPEC when the address names none.
BusAlternative Tcp(std::string host, std::string port, int family) {
    BusAlternative tcp;
    tcp.kind = Kind::Tcp;
    tcp.host = std::move(host);
    tcp.port = std::move(port);
    tcp.family = family;
    return tcp;
}

// For the kinds that are expected without any details, Unusable and Unprobed.
BusAlternative Only(Kind kind) {
    BusAlternative alternative;
    alternative.kind = kind;
    return alternative;
}

TEST(SessionBusProbeTest, AnAddressIsReadAsTheLibraryReadsIt) {
    using Alternatives = std::vector<BusAlternative>;
    const std::string tooLong = "unix:path=/" + std::string(sizeof(sockaddr_un::sun_path), 'x');
    struct Case {
        const char* label;
        std::string address;
        std::optional<Alternatives> read; // nullopt: refused as a whole
    };
    const Case cases[] = {
        {"a path", "unix:path=/run/user/1000/bus", Alternatives{Unix("/run/user/1000/bus")}},
        {"an abstract socket with its guid", "unix:abstract=/tmp/dbus-Ab1,guid=0123abcd",
         Alternatives{Unix(std::string("\0/tmp/dbus-Ab1", 14))}},
        {"escaped bytes", "unix:path=/tmp/a%20b%2cc%3Bd", Alternatives{Unix("/tmp/a b,c;d")}},
        {"the first of a key given twice", "unix:path=/a,path=/b", Alternatives{Unix("/a")}},
        {"keys the probe has no use for", "unix:path=/a,foo=bar", Alternatives{Unix("/a")}},
        {"tcp with a family", "tcp:host=127.0.0.1,port=4711,family=ipv4",
         Alternatives{Tcp("127.0.0.1", "4711", AF_INET)}},
        {"tcp on the local host", "tcp:port=4711,family=ipv6",
         Alternatives{Tcp("localhost", "4711", AF_INET6)}},
        {"alternatives in order, one ';' at the end",
         "unix:path=/gone;autolaunch:;tcp:host=h,port=1;",
         Alternatives{Unix("/gone"), Only(Kind::Unprobed), Tcp("h", "1", AF_UNSPEC)}},
        {"ways the probe does not follow",
         "nonce-tcp:host=h,port=1,noncefile=/n;unixexec:path=/bin/sh;autolaunch:scope=x",
         Alternatives{Only(Kind::Unprobed), Only(Kind::Unprobed), Only(Kind::Unprobed)}},
        {"what the library passes over: an unknown method, one cased wrongly, and addresses "
         "to listen on",
         "disabled:;UNIX:path=/a;unix:PATH=/a;unix:tmpdir=/tmp;unix:runtime=yes;unix:",
         Alternatives(6, Only(Kind::Unusable))},
        {"both a path and an abstract name", "unix:path=/a,abstract=b",
         Alternatives{Only(Kind::Unusable)}},
        {"a path longer than a socket's", tooLong, Alternatives{Only(Kind::Unusable)}},
        {"tcp without a port, or of an unknown family", "tcp:host=h;tcp:port=1,family=ipx",
         Alternatives(2, Only(Kind::Unusable))},
        {"nothing", "", std::nullopt},
        {"a space unescaped", "unix:path=/a b", std::nullopt},
        {"'%' without two hex digits", "unix:path=/a%2", std::nullopt},
        {"'%' before other bytes", "unix:path=/a%zz", std::nullopt},
        {"no colon", "unix", std::nullopt},
        {"an empty alternative first", ";unix:path=/a", std::nullopt},
        {"an empty alternative between", "unix:path=/a;;unix:path=/b", std::nullopt},
        {"a key without a value", "unix:path=", std::nullopt},
        {"a key without '='", "unix:path", std::nullopt},
        {"a value without a key", "unix:=/a", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(winsys::ParseBusAddress(c.address), c.read);
    }
}

TEST(SessionBusProbeTest, APathIsWrittenBackAsTheAddressThatNamesIt) {
    // The path holds bytes with a meaning in an address (';', ',', '=' and '%') next to a space
    // and '~', which must be escaped as well. Slashes, letters and digits are written as they are.
    const std::string path = "/run/user/1000/my bus;1,2=%~";
    const std::string address = winsys::UnixBusAddress(path);
    EXPECT_EQ(address, "unix:path=/run/user/1000/my%20bus%3b1%2c2%3d%25%7e");
    // Reading the address back must give a single alternative: an unescaped ';' or ',' in the path
    // would have split it.
    EXPECT_EQ(winsys::ParseBusAddress(address), std::vector<BusAlternative>{Unix(path)});
}

// Binds the socket to a free port of the loopback address and returns the
// address that names it.
std::string BindLoopback(int fd) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero from the initialisation, which makes the kernel pick a free one.
    bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    // Only the kernel knows which port it picked, so the bound address is read back. The port
    // comes in network byte order and has to be converted before it is printed.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return "tcp:host=127.0.0.1,port=" + std::to_string(ntohs(address.sin_port));
}

// How the test's bus goes on after its OK: it closes the connection once the
// Hello has come, answers the Hello alone, or the Hello and the launcher's
// GetAddress, with the address or with no launcher to ask.
enum class Then { Close, AnswerHello, AnswerAddress, NoLauncher };

// A listening socket, in the abstract namespace and named for the test or on
// the loopback address, that takes connections into its backlog and accepts
// none unless asked to.
class Listener {
public:
    explicit Listener(const std::string& tag, int family = AF_UNIX) {
        m_fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (family == AF_UNIX) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The process id keeps test runs side by side from taking each other's name, and the
            // tag does the same for listeners within one run.
            const std::string name = "velmora-probe-test-" + std::to_string(getpid()) + '-' + tag;
            // The copy starts at the second byte. The first stays zero, which is what puts the
            // name into the abstract namespace, where no file is left to remove.
            std::memcpy(address.sun_path + 1, name.data(), name.size());
            // The length ends with the name. In the abstract namespace every byte passed belongs
            // to the name, so passing the whole structure would add trailing zeros, and the
            // address given to the probe would no longer match.
            bind(m_fd, reinterpret_cast<const sockaddr*>(&address),
                 socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size()));
            m_address = "unix:abstract=" + name;
        } else {
            m_address = BindLoopback(m_fd);
        }
        // From here on the kernel completes connections by itself, so a client can connect
        // although accept is never called. The cases of a silent bus rest on this.
        EXPECT_EQ(listen(m_fd, 4), 0) << std::strerror(errno);
    }
    ~Listener() {
        // The join comes before the close because the thread still uses the descriptor, and
        // because destroying a thread that was not joined ends the program.
        if (m_server.joinable())
            m_server.join();
        close(m_fd);
    }

    const std::string& address() const { return m_address; }

    // Accepts one connection, reads the client's first line, answers it with
    // `reply` or, when that is empty, closes the connection, and keeps what
    // it read. After an OK it reads the calls that follow, answers them as
    // `then` says and keeps their names.
    void Serve(std::string reply, Then then = Then::Close, std::string accessibilityBus = {}) {
        m_server = std::thread([this, reply, then, accessibilityBus] {
            // Bounded only so that a fault in the probe ends the test.
            pollfd entry{m_fd, POLLIN, 0};
            if (poll(&entry, 1, 60'000) != 1)
                return;
            const int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            std::string bytes;
            while (bytes.find("\r\n") == std::string::npos && Read(client, bytes)) {
            }
            m_received = bytes.substr(0, bytes.find("\r\n") + 2);
            bytes.erase(0, m_received.size());
            // A client that has gone already leaves the test what it sent.
            if (!reply.empty()) {
                [[maybe_unused]] const ssize_t sent = write(client, reply.data(), reply.size());
            }
            if (reply.starts_with("OK"))
                Converse(client, bytes, then, accessibilityBus);
            close(client);
        });
    }

    // What the client sent; once the probe has returned.
    const std::string& Received() {
        // The join is what makes reading m_received here free of a race with the serving thread.
        // The destructor then finds nothing left to join.
        if (m_server.joinable())
            m_server.join();
        return m_received;
    }

    // The calls the client made after the authentication, by name.
    const std::vector<std::string>& Calls() {
        Received();
        return m_calls;
    }

private:
    static bool Read(int client, std::string& into) {
        char buffer[4096];
        const ssize_t n = read(client, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        into.append(buffer, std::size_t(n));
        return true;
    }

    static void Send(int client, DBusMessage* message) {
        static dbus_uint32_t serial = 100;
        dbus_message_set_serial(message, ++serial);
        char* bytes = nullptr;
        int length = 0;
        if (dbus_message_marshal(message, &bytes, &length)) {
            [[maybe_unused]] const ssize_t sent = write(client, bytes, std::size_t(length));
            dbus_free(bytes);
        }
        dbus_message_unref(message);
    }

    // Reads the client's BEGIN and its calls, each read by the library, and
    // answers them, until the client has made the calls `then` waits for or
    // has gone.
    void Converse(int client, std::string& bytes, Then then, const std::string& accessibilityBus) {
        const std::size_t expected = then == Then::Close ? 1 : 2;
        while (bytes.find("\r\n") == std::string::npos && Read(client, bytes)) {
        }
        if (!bytes.starts_with("BEGIN\r\n"))
            return;
        bytes.erase(0, 7);
        while (m_calls.size() < expected) {
            const int needed =
                bytes.size() < 16
                    ? 0
                    : dbus_message_demarshal_bytes_needed(bytes.data(), int(bytes.size()));
            if (needed <= 0 || bytes.size() < std::size_t(needed)) {
                if (needed < 0 || !Read(client, bytes))
                    return;
                continue;
            }
            DBusMessage* call = dbus_message_demarshal(bytes.data(), needed, nullptr);
            bytes.erase(0, std::size_t(needed));
            if (call == nullptr)
                return;
            m_calls.emplace_back(dbus_message_get_member(call));
            if (m_calls.back() == "Hello" && then != Then::Close) {
                DBusMessage* answer = dbus_message_new_method_return(call);
                const char* name = ":1.1";
                dbus_message_append_args(answer, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
                Send(client, answer);
            } else if (m_calls.back() == "GetAddress" && then == Then::AnswerAddress) {
                DBusMessage* answer = dbus_message_new_method_return(call);
                const char* address = accessibilityBus.c_str();
                dbus_message_append_args(answer, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID);
                Send(client, answer);
            } else if (m_calls.back() == "GetAddress" && then == Then::NoLauncher) {
                Send(client, dbus_message_new_error(call, DBUS_ERROR_SERVICE_UNKNOWN, "none"));
            }
            dbus_message_unref(call);
        }
    }

    int m_fd;
    std::string m_address;
    std::thread m_server;
    std::string m_received;
    std::vector<std::string> m_calls;
};

// A path and a port that nobody listens on.
std::string Gone() {
    return "unix:path=/nonexistent/velmora-probe-test/bus";
}

std::string RefusedPort() {
    // The socket is bound only to learn a port number and is closed without ever listening, so a
    // connection to that port is refused.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::string address = BindLoopback(fd);
    close(fd);
    return address;
}

constexpr std::chrono::milliseconds kNoTime{0};
constexpr std::chrono::milliseconds kAllTheTime{60'000};

TEST(SessionBusProbeTest, ABusThatAnswersIsToldApartFromOneThatSaysNothing) {
    const std::string authLine = std::string("\0AUTH EXTERNAL ", 15) + [] {
        std::string hex;
        for (const char digit : std::to_string(geteuid())) {
            static constexpr char kHex[] = "0123456789abcdef";
            hex += kHex[digit >> 4];
            hex += kHex[digit & 0xf];
        }
        return hex;
    }() + "\r\n";
    struct Case {
        const char* label;
        int family;
        const char* reply;  // what the bus answers; null: it accepts nothing
        std::string before; // the alternatives ahead of the bus's
        BusAnswer answer;
        Then then = Then::AnswerHello;
    };
    const std::string ok = "OK 0123456789abcdef0123456789abcdef\r\n";
    const Case cases[] = {
        {"a bus that agrees and answers the Hello", AF_UNIX, ok.c_str(), "", BusAnswer::Answers},
        {"a bus that turns the client down", AF_UNIX, "REJECTED EXTERNAL\r\n", "",
         BusAnswer::Answers},
        {"a bus on tcp", AF_INET, ok.c_str(), "", BusAnswer::Answers},
        {"a bus behind alternatives that take no connection", AF_UNIX, "OK 1\r\n",
         Gone() + ";" + RefusedPort() + ";unix:tmpdir=/tmp;bogus:;", BusAnswer::Answers},
        {"a bus that closes the connection", AF_UNIX, "", "", BusAnswer::Fails},
        {"a bus that agrees and closes the connection on the Hello", AF_UNIX, ok.c_str(), "",
         BusAnswer::Fails, Then::Close},
        {"a socket that takes the connection and says nothing", AF_UNIX, nullptr, "",
         BusAnswer::Silent},
        {"one on tcp", AF_INET, nullptr, "", BusAnswer::Silent},
        {"one behind a path that is gone", AF_UNIX, nullptr, Gone() + ";", BusAnswer::Silent},
        {"one behind an alternative the probe does not follow", AF_UNIX, nullptr, "autolaunch:;",
         BusAnswer::Unprobed},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Listener bus(std::to_string(n++), c.family);
        if (c.reply != nullptr)
            bus.Serve(c.reply, c.then);
        const BusAnswer answer =
            winsys::ProbeBus(c.before + bus.address(), c.reply != nullptr ? kAllTheTime : kNoTime);
        EXPECT_EQ(answer, c.answer);
        if (c.reply != nullptr) {
            EXPECT_EQ(bus.Received(), authLine);
            // The Hello follows an OK alone, and the launcher is not asked.
            const bool agreed = std::string_view(c.reply).starts_with("OK");
            EXPECT_EQ(bus.Calls(),
                      agreed ? std::vector<std::string>{"Hello"} : std::vector<std::string>{});
        }
    }
}

TEST(SessionBusProbeTest, TheLauncherOnTheSessionBusNamesTheAccessibilityBus) {
    struct Case {
        const char* label;
        Then then;
        BusAnswer launcher;
        std::string address;
    };
    const Case cases[] = {
        {"a launcher that answers", Then::AnswerAddress, BusAnswer::Answers,
         "unix:path=/run/user/1000/at-spi/bus,guid=0123"},
        {"one that gives no address", Then::AnswerAddress, BusAnswer::Fails, ""},
        {"no launcher on the bus", Then::NoLauncher, BusAnswer::Fails, ""},
        {"a bus that closes the connection before the launcher answers", Then::AnswerHello,
         BusAnswer::Fails, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Listener bus("launcher-" + std::to_string(n++));
        bus.Serve("OK 1\r\n", c.then, c.address);
        const winsys::BusProbe probe = winsys::ProbeSessionBus(bus.address(), kAllTheTime);
        EXPECT_EQ(probe.bus, BusAnswer::Answers);
        EXPECT_EQ(probe.launcher, c.launcher);
        EXPECT_EQ(probe.accessibilityBus, c.address);
        EXPECT_EQ(bus.Calls(), (std::vector<std::string>{"Hello", "GetAddress"}));
    }
}

TEST(SessionBusProbeTest, AnAddressWithNoBusToConnectToFailsAsTheLibraryWould) {
    // The list covers different ways to fail: a missing path, a refused port, an unknown method,
    // an address refused as a whole and one without alternatives.
    for (const std::string& address : {Gone(), RefusedPort(), std::string("disabled:"),
                                       std::string("unix:path=/a b"), std::string()}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(winsys::ProbeBus(address, kAllTheTime), BusAnswer::Fails);
    }
}

} // namespace
} // namespace qttest
