// SPDX-License-Identifier: MIT
// The workarounds of the toolkit's internals: a missing piece is said once in
// one line and the program goes on without the workaround, and on a platform
// the workaround is not for, it does and says nothing. Also the start-up's
// message handler, which the toolkit calls from any thread.
#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "view/winsys/qt/internals/probe.h"
#include "view/winsys/qt/internals/wayland_dropped_release.h"
#include "view/winsys/qt/internals/wayland_frame_sync.h"
#include "view/winsys/qt/internals/wayland_unset_maximized.h"
#include "view/winsys/qt/internals/xkb_detectable_repeat.h"
#include "view/winsys/qt/present/wayland/wayland_display.h"
#include "view/winsys/qt/start/startup_messages.h"

namespace qttest {
namespace {

using winsys::internals::Probe;
using winsys::internals::ToolkitFunction;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    if (begin < text.size())
        lines.push_back(text.substr(begin));
    return lines;
}

TEST(QtInternalsTest, AProbeSaysWhatIsMissingOnceAndWhatTheProgramDoesInstead) {
    Probe probe{"frame_thing", "windows hide at once"};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(probe.Missing("QtThing::wait"));
    EXPECT_FALSE(probe.Missing("QtThing::other"));
    EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()),
              std::vector<std::string>{
                  "velmora: the toolkit has no QtThing::wait (frame_thing); windows hide at once"});
}

TEST(QtInternalsTest, AToolkitFunctionIsFoundOrSaidMissingInOneLine) {
    struct Case {
        const char* label;
        const char* library;
        const char* symbol;
        bool found;
        const char* line; // what the probe says, when anything
    };
    const Case cases[] = {
        {"a function the library has", "libQt6Core.so.6", "qVersion", true, nullptr},
        {"a function it lacks, said as the source names it", "libQt6Core.so.6",
         "_ZN14QStandardPaths12noSuchLookupEv", false,
         "velmora: the toolkit has no QStandardPaths::noSuchLookup() (test); safe path"},
        {"a library the toolkit has not loaded", "libQt6NoSuchPart.so.6", "qVersion", false,
         "velmora: the toolkit has no libQt6NoSuchPart.so.6 loaded (test); safe path"},
        {"past the program, a function the toolkit has", nullptr, "qVersion", true, nullptr},
        {"past the program, one it lacks", nullptr, "velmora_no_such_function", false,
         "velmora: the toolkit has no velmora_no_such_function (test); safe path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Probe probe{"test", "safe path"};
        testing::internal::CaptureStderr();
        void* found = ToolkitFunction(c.library, c.symbol, probe);
        // Asked again, as a second caller would: found the same, said no more.
        EXPECT_EQ(ToolkitFunction(c.library, c.symbol, probe), found);
        const std::vector<std::string> said = Lines(testing::internal::GetCapturedStderr());
        EXPECT_EQ(found != nullptr, c.found);
        EXPECT_EQ(said, c.line != nullptr ? std::vector<std::string>{c.line}
                                          : std::vector<std::string>{});
    }
}

// Away from the platform a workaround is for, it does nothing and says
// nothing: on the offscreen platform neither the Wayland nor the X11 ones.
TEST(QtInternalsTest, OnAnotherPlatformTheWorkaroundsDoAndSayNothing) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    QWidget widget;
    widget.winId();
    testing::internal::CaptureStderr();
    EXPECT_EQ(winsys::WaylandDisplay(), nullptr);
    winsys::internals::MakeKeyRepeatDetectable();
    winsys::internals::SyncFramesBeforeHiding();
    winsys::internals::UnsetMaximizedNow(widget.windowHandle());
    winsys::internals::WatchLeftRelease();
    EXPECT_FALSE(winsys::internals::LeftReleaseSeen());
    EXPECT_FALSE(winsys::internals::PointerTaken());
    winsys::internals::EndReleaseWatch();
    widget.show();
    widget.hide();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The toolkit's messages come from whichever thread has something to say,
// also while the main thread ends the start-up: each is written exactly
// once, either with those held back or as the toolkit's own handler would.
TEST(QtInternalsTest, MessagesFromOtherThreadsAsTheStartUpEndsAreEachWrittenOnce) {
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    testing::internal::CaptureStderr();
    const QtMessageHandler before = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(before);
    winsys::HoldBackStartUpMessages();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                qInfo("message %d.%d", t, i);
        });
    winsys::EndStartUp();
    for (std::thread& thread : threads)
        thread.join();
    qInstallMessageHandler(before);
    const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i) {
            const std::string line = "message " + std::to_string(t) + '.' + std::to_string(i);
            EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
        }
    EXPECT_EQ(lines.size(), std::size_t(kThreads * kEach));
}

// What the start cannot get past is said in one line, with status 1: a
// thread the toolkit could not start, memory an allocation could not have,
// and a platform plugin that was found but not loaded, told apart from one
// that loaded and could not connect.
TEST(QtInternalsTest, AStartThatCannotGoOnIsSaidInOneLine) {
    // The toolkit runs threads of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* label;
        std::function<void()> fail;
        const char* line; // a regular expression: the last line on standard error
    };
    const auto toolkitFails = [](std::vector<const char*> said) {
        return [said] {
            setenv("DISPLAY", ":9", 1);
            winsys::HoldBackStartUpMessages();
            for (const char* text : said)
                qWarning("%s", text);
            qFatal("This application failed to start because no Qt platform plugin could be "
                   "initialized.\n\nAvailable platform plugins are: offscreen, xcb.");
        };
    };
    const Case cases[] = {
        {"a thread not started",
         [] {
             winsys::HoldBackStartUpMessages();
             qWarning("QThread::start: Thread creation error (Resource temporarily unavailable)");
         },
         "(^|\n)velmora: cannot start a thread \\(Resource temporarily unavailable\\)\n$"},
        {"memory not had",
         [] {
             // Out of the test's reach, as out of the toolkit's event handlers.
             winsys::SayUncaughtExceptions();
             std::thread([] { throw std::bad_alloc(); }).join();
         },
         "(^|\n)velmora: out of memory\n$"},
        {"a plugin not loaded",
         toolkitFails(
             {"Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found."}),
         "(^|\n)velmora: cannot load the toolkit's platform plugin 'xcb'\n$"},
        {"a plugin loaded that could not connect",
         toolkitFails(
             {"could not connect to display :9",
              "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found."}),
         "(^|\n)velmora: cannot open display ':9'\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EXIT(c.fail(), testing::ExitedWithCode(1), c.line);
    }
}

} // namespace
} // namespace qttest
