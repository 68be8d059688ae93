// SPDX-License-Identifier: MIT
// Where the presses of a held key go: each case a run of the server's
// reports and the toolkit's presses, as a key held in a box meets them.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "view/winsys/qt/input/held_keys.h"

namespace winsys {
namespace {

using Keycode = HeldKeys::Keycode;
using Time = HeldKeys::Time;

constexpr Keycode kReturn = 36, kSpace = 65;
// The X server's repeats of a held key: after its delay, then at its rate.
constexpr Time kDelay = 660, kPeriod = 40;

const int box = 0, mainWindow = 0, menu = 0;
constexpr HeldKeys::Window kBox = &box, kMain = &mainWindow, kMenu = &menu;

enum class Op {
    Report, // the server reports a press: no answer
    Sent,   // the toolkit is about to deliver a press another client sent: no answer
    Press,  // the toolkit delivers a press: whether it goes on
    Knows,  // whether the press can be judged without another report
    Close,  // the window closes, or loses the focus: no answer
};

struct Step {
    Op op;
    Keycode key = kReturn;
    Time time = 0;
    HeldKeys::Window window = nullptr;
    bool answer = false;
};

Step Report(Time time, Keycode key = kReturn) {
    return {Op::Report, key, time};
}
Step Sent(Time time, Keycode key = kReturn) {
    return {Op::Sent, key, time};
}
Step Press(HeldKeys::Window window, Time time, bool goesOn, Keycode key = kReturn) {
    return {Op::Press, key, time, window, goesOn};
}
Step Knows(Time time, bool known, Keycode key = kReturn) {
    return {Op::Knows, key, time, nullptr, known};
}
Step Close(HeldKeys::Window window) {
    return {Op::Close, 0, 0, window};
}

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// A key pressed `count` times, 5 ms apart, all reported before the toolkit
// delivers the first: as while the program was stopped.
std::vector<Step> ReportedBeforeDelivered(int count) {
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back(Report(Time(100 + 5 * i), kSpace));
    for (int i = 0; i < count; ++i)
        steps.push_back(Press(kMain, Time(100 + 5 * i), true, kSpace));
    return steps;
}

const Case kCases[] = {
    {"a reported press goes where the toolkit sends it", {Report(100), Press(kMain, 100, true)}},
    {"a press the server did not report is a repeat, and with no owner goes nowhere",
     {Press(kMain, 100, false), Press(kMain, 100 + kPeriod, false)}},
    {"a held key's repeats go to the window that took its press",
     {Report(100), Press(kMain, 100, true), Press(kMain, 100 + kDelay, true),
      Press(kMain, 100 + kDelay + kPeriod, true)}},
    {"the repeats of a key held in a box go to the box while it is open, and never behind it",
     {Report(100), Press(kBox, 100, true), Press(kMain, 100 + kDelay, false),
      Press(kBox, 100 + kDelay + kPeriod, true)}},
    {"once the box the key went down in has closed, its repeats go nowhere",
     {Report(100), Press(kBox, 100, true), Close(kBox), Press(kMain, 100 + kDelay, false),
      Press(kMain, 100 + kDelay + kPeriod, false)}},
    // As a box shown again, or a new one where the closed one was.
    {"a box that closed takes none of the repeats of the key held as it closed, open again",
     {Report(100), Press(kBox, 100, true), Close(kBox), Press(kBox, 100 + kDelay, false)}},
    {"after a release that reached no window, the next press is the window's own, with its "
     "repeats",
     {Report(100), Press(kBox, 100, true), Close(kBox), Press(kMain, 100 + kDelay, false),
      Report(2000), Press(kMain, 2000, true), Press(kMain, 2000 + kDelay, true)}},
    {"the box that opened on a press takes none of its repeats",
     {Report(100), Press(kMenu, 100, true), Close(kMenu), Press(kBox, 100 + kDelay, false)}},
    {"another window's closing leaves a key's owner",
     {Report(100), Press(kBox, 100, true), Close(kMain), Press(kBox, 100 + kDelay, true)}},
    {"a press's shortcut check and the press itself get the same answer",
     {Report(100), Press(kBox, 100, true), Press(kBox, 100, true), Close(kBox),
      Press(kMain, 100 + kDelay, false), Press(kMain, 100 + kDelay, false)}},
    {"presses reported before the toolkit delivers the first are all fresh",
     {Report(100), Report(130), Report(160), Press(kMain, 100, true), Press(kBox, 130, true),
      Press(kMain, 160, true)}},
    // Counted rather than matched by time, the earlier report would make the
    // repeat fresh.
    {"a press that went to another client makes no later repeat fresh",
     {Report(50), Report(100), Press(kBox, 100, true), Close(kBox),
      Press(kMain, 100 + kDelay, false)}},
    {"a press that went to another client stays fresh until the toolkit delivers one later",
     {Report(50), Report(100), Knows(50, true), Press(kMain, 100, true), Knows(50, false)}},
    {"keys are apart: a report of one makes no press of another fresh, and each has its owner",
     {Report(100, kSpace), Press(kMain, 100, false), Press(kMain, 100, true, kSpace), Report(200),
      Press(kBox, 200, true), Close(kBox), Press(kMain, 200 + kDelay, false),
      Press(kMain, 100 + kDelay, true, kSpace)}},
    {"the server's clock wraps",
     {Report(0xFFFFFF00u), Press(kBox, 0xFFFFFF00u, true), Press(kBox, 0xFFFFFF00u + kDelay, true),
      Report(0xFFFFFFF0u), Report(0x10), Press(kMain, 0x10, true), Knows(0xFFFFFFF0u, false)}},
    {"a key no window owns keeps every press reported before the toolkit delivers them",
     ReportedBeforeDelivered(40)},
    {"a press the toolkit delivers shows that another key's earlier reports went elsewhere",
     {Report(50, kSpace), Report(100, kSpace), Report(100), Press(kMain, 100, true),
      Knows(50, false, kSpace), Knows(100, true, kSpace), Press(kMain, 100, true, kSpace)}},
    {"a report a minute older than the newest of any key is forgotten",
     {Report(100), Report(100 + 60'000, kSpace), Knows(100, true), Report(100 + 60'001, kSpace),
      Knows(100, false), Press(kMain, 100, false)}},
    {"a press another client sent is fresh, and its time forgets none of the server's",
     {Report(5000, kSpace), Sent(9000), Knows(9000, true), Press(kBox, 9000, true),
      Knows(5000, true, kSpace), Press(kMain, 5000, true, kSpace),
      Press(kBox, 9000 + kDelay, true)}},
    {"a press is known once reported, or once judged",
     {Knows(100, false), Report(100), Knows(100, true), Knows(101, false), Press(kMain, 100, true),
      Knows(100, true), Knows(100 + kDelay, false), Press(kMain, 100 + kDelay, true),
      Knows(100 + kDelay, true), Knows(100, false)}},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class HeldKeysTest : public testing::TestWithParam<Case> {};

TEST_P(HeldKeysTest, PressesGoWhereTheKeyWentDown) {
    HeldKeys keys;
    int index = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(index++) + ", time " + std::to_string(step.time));
        switch (step.op) {
        case Op::Report:
            keys.Reported(step.key, step.time);
            break;
        case Op::Sent:
            keys.Sent(step.key, step.time);
            break;
        case Op::Press:
            EXPECT_EQ(keys.Deliver(step.key, step.time, step.window), step.answer);
            break;
        case Op::Knows:
            EXPECT_EQ(keys.Knows(step.key, step.time), step.answer);
            break;
        case Op::Close:
            keys.Left(step.window);
            break;
        }
    }
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* c = info.param.name; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldKeysTest, testing::ValuesIn(kCases), CaseName);

} // namespace
} // namespace winsys
