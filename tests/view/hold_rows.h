// SPDX-License-Identifier: MIT
// The press-and-hold controller's table as scripts of events with the state
// they leave behind: run against the main dialog's real dispatch
// (hold_test.cpp) and against HoldController alone (hold_controller_test.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "scene/shape.h"
#include "scene/transforms.h"
#include "view/buttons.h"

namespace hold_rows {

using Scene = std::array<CPoint3D, 24>;

inline Scene Current() {
    Scene s;
    std::copy(std::begin(g_shape), std::end(g_shape), s.begin());
    return s;
}

inline bool SameScene(const Scene& a, const Scene& b) {
    return std::memcmp(a.data(), b.data(), sizeof(CPoint3D) * a.size()) == 0;
}

inline void ApplyAction(int action, int n) {
    void (*const transforms[])(int) = {MoveX, MoveY, MoveZ, RotateXY, RotateXZ, RotateZY};
    transforms[action - 1](n);
}

// `start` with the (action, step) pairs applied in order, worked out on the
// global array and then put back.
inline Scene Reference(const Scene& start, const std::vector<std::pair<int, int>>& applied) {
    const Scene saved = Current();
    std::copy(start.begin(), start.end(), std::begin(g_shape));
    for (const auto& [action, n] : applied)
        ApplyAction(action, n);
    const Scene result = Current();
    std::copy(saved.begin(), saved.end(), std::begin(g_shape));
    return result;
}

inline CPoint Centre(int button) {
    const CRect& r = g_buttons[button];
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

inline constexpr CPoint kOffPanel{300, 300};
inline constexpr CPoint kOutside{
    -40, 900}; // a release the window system delivers from beyond the window

// One event of a script: a press or a release (on a button, or at a point
// when `button` is -1), a key going down (flagged as a repeat or not, with
// Shift or without) or up, the keyboard focus going or coming, a screen
// reader's press of a button, or the clock moving on.
struct Event {
    enum Kind { Down, Up, Wait, Key, KeyUp, FocusOut, FocusIn, Command } kind;
    int button;
    CPoint point;
    int ms;
    UINT key = 0;
    UINT flags = 0;
    bool shift = false;

    // Where a press or a release happens.
    CPoint At() const { return button >= 0 ? Centre(button) : point; }
};
constexpr Event DownOn(int button) {
    return {Event::Down, button, {}, 0};
}
constexpr Event DownAt(CPoint p) {
    return {Event::Down, -1, p, 0};
}
constexpr Event UpOn(int button) {
    return {Event::Up, button, {}, 0};
}
constexpr Event UpAt(CPoint p) {
    return {Event::Up, -1, p, 0};
}
constexpr Event After(int ms) {
    return {Event::Wait, 0, {}, ms};
}
constexpr Event KeyDown(UINT key) {
    return {Event::Key, 0, {}, 0, key, 0};
}
constexpr Event ShiftKeyDown(UINT key) {
    return {Event::Key, 0, {}, 0, key, 0, true};
}
// What the keyboard's auto-repeat delivers while a key stays down.
constexpr Event KeyRepeat(UINT key) {
    return {Event::Key, 0, {}, 0, key, KF_REPEAT};
}
constexpr Event KeyUp(UINT key) {
    return {Event::KeyUp, 0, {}, 0, key, KF_REPEAT | KF_UP};
}
constexpr Event FocusOut() {
    return {Event::FocusOut, 0, {}, 0};
}
constexpr Event FocusIn() {
    return {Event::FocusIn, 0, {}, 0};
}
constexpr Event PressCommand(int button) {
    return {Event::Command, button, {}, 0};
}

// Space held for `ms` milliseconds, with the keyboard's auto-repeat
// starting half a second in, about 30 times a second.
inline std::vector<Event> HoldSpace(int ms) {
    std::vector<Event> events{KeyDown(VK_SPACE)};
    int t = 500;
    events.push_back(After(std::min(t, ms)));
    for (; t + 33 <= ms; t += 33) {
        events.push_back(KeyRepeat(VK_SPACE));
        events.push_back(After(33));
    }
    events.push_back(KeyRepeat(VK_SPACE));
    events.push_back(After(ms - t));
    events.push_back(KeyUp(VK_SPACE));
    return events;
}

inline std::vector<Event> Then(std::vector<Event> a, const std::vector<Event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A script sent to a fresh dialog, or controller, that has the keyboard
// focus, and what it leaves.
struct Row {
    const char* name;
    std::vector<Event> events;
    std::set<UINT_PTR> running; // afterwards
    float step;                 // g_step afterwards
    std::vector<std::pair<int, int>> applied;
};

// Each state and event of the mouse's holds.
inline std::vector<Row> MouseRows() {
    return {
        {"idle, press on a minus button", {DownOn(0)}, {1}, -10.0f, {}},
        {"idle, press on a plus button", {DownOn(9)}, {5}, 10.0f, {}},
        {"idle, press off all buttons", {DownAt(kOffPanel)}, {}, 0.0f, {}},
        {"idle, press in a gap of the panel", {DownAt({32, 20})}, {}, 0.0f, {}},
        {"idle, release", {UpAt(kOffPanel)}, {}, 0.0f, {}},
        {"running, tick", {DownOn(1), After(100)}, {1}, 10.0f, {{1, 10}}},
        {"running, release on the pressed button", {DownOn(3), UpOn(3), After(500)}, {}, 10.0f, {}},
        {"running, release on another button", {DownOn(3), UpOn(10), After(500)}, {}, 10.0f, {}},
        {"running, release off all buttons",
         {DownOn(2), After(100), UpAt(kOffPanel), After(500)},
         {},
         -10.0f,
         {{2, -10}}},
        {"running, release outside the window",
         {DownOn(2), After(100), UpAt(kOutside), After(500)},
         {},
         -10.0f,
         {{2, -10}}},
        {"running, press off all buttons",
         {DownOn(5), After(100), DownAt(kOffPanel), After(100)},
         {3},
         10.0f,
         {{3, 10}, {3, 10}}},
        {"running, press on a second action: both step with the latest sign",
         {DownOn(1), After(50), DownOn(6), After(100)},
         {1, 4},
         -10.0f,
         {{1, -10}, {4, -10}}},
        {"running, press on the other button of the action reverses it",
         {DownOn(1), After(100), DownOn(0), After(200)},
         {1},
         -10.0f,
         {{1, 10}, {1, -10}, {1, -10}}},
        {"running, press on the same button restarts its period",
         {DownOn(7), After(60), DownOn(7), After(99)},
         {4},
         10.0f,
         {}},
        {"two actions running, one release stops both",
         {DownOn(1), DownOn(11), UpAt(kOffPanel), After(500)},
         {},
         10.0f,
         {}},
    };
}

// Space, the focus and a screen reader's Press.
inline std::vector<Row> KeyboardRows() {
    return {
        {"Space held a second, the auto-repeat ignored: ten steps",
         HoldSpace(1000),
         {},
         -10.0f,
         std::vector(10, std::pair(1, -10))},
        {"Space on the button Tab moved the focus to",
         Then({KeyDown(VK_TAB), KeyUp(VK_TAB)}, HoldSpace(1000)),
         {},
         10.0f,
         std::vector(10, std::pair(1, 10))},
        {"the first step one period after Space goes down",
         {KeyDown(VK_SPACE), After(99)},
         {1},
         -10.0f,
         {}},
        {"Space released before the first tick moves nothing",
         {KeyDown(VK_SPACE), After(99), KeyUp(VK_SPACE), After(500)},
         {},
         -10.0f,
         {}},
        {"a second key-down without the repeat flag does not restart the period",
         {KeyDown(VK_SPACE), After(60), KeyDown(VK_SPACE), After(40)},
         {1},
         -10.0f,
         {{1, -10}}},
        {"moving the focus off the button Space holds ends the hold",
         {DownOn(3), UpOn(3), KeyDown(VK_SPACE), After(150), KeyDown(VK_DOWN), After(100),
          KeyUp(VK_SPACE), After(500)},
         {},
         10.0f,
         {{2, 10}}},
        {"losing the focus while Space is held is a release",
         {KeyDown(VK_SPACE), After(250), FocusOut(), After(1000)},
         {},
         -10.0f,
         {{1, -10}, {1, -10}}},
        {"losing the focus during a hold of the mouse button leaves it running",
         {DownOn(5), After(200), FocusOut(), After(300)},
         {3},
         10.0f,
         std::vector(5, std::pair(3, 10))},
        {"the key's auto-repeat after the focus came back starts nothing",
         {KeyDown(VK_SPACE), After(150), FocusOut(), FocusIn(), KeyRepeat(VK_SPACE), After(500),
          KeyUp(VK_SPACE)},
         {},
         -10.0f,
         {{1, -10}}},
        {"Space up stops a hold the mouse began, as any release does",
         {DownOn(5), After(200), KeyUp(VK_SPACE), After(500)},
         {},
         10.0f,
         {{3, 10}, {3, 10}}},
        {"a screen reader's press: one step, no timer",
         {PressCommand(7), After(500)},
         {},
         0.0f,
         {{4, 10}}},
        {"a press during a hold steps once and keeps the hold's sign",
         {DownOn(0), After(100), PressCommand(11), After(100)},
         {1},
         -10.0f,
         {{1, -10}, {6, 10}, {1, -10}}},
    };
}

// A key that moves the focus while Space holds a button: the held button's
// release, as a push button's comes as it loses the focus.
inline std::vector<Row> FocusMoveRows() {
    // Space held on minus z (given the focus by a click) with `key` 150 ms in,
    // the auto-repeat 300 ms later and the release 300 ms after that.
    const auto onMinusZ = [](Event key) {
        return std::vector<Event>{
            DownOn(4),  UpOn(4),         KeyDown(VK_SPACE), After(150),
            key,        KeyUp(key.key),  After(300),        KeyRepeat(VK_SPACE),
            After(300), KeyUp(VK_SPACE), After(500)};
    };
    const std::vector<std::pair<int, int>> oneStep{{3, -10}};
    return {
        {"Tab", onMinusZ(KeyDown(VK_TAB)), {}, -10.0f, oneStep},
        {"Shift+Tab", onMinusZ(ShiftKeyDown(VK_TAB)), {}, -10.0f, oneStep},
        {"Right", onMinusZ(KeyDown(VK_RIGHT)), {}, -10.0f, oneStep},
        {"Up", onMinusZ(KeyDown(VK_UP)), {}, -10.0f, oneStep},
        {"Down", onMinusZ(KeyDown(VK_DOWN)), {}, -10.0f, oneStep},
        {"Left at the panel's edge leaves the focus and the hold",
         onMinusZ(KeyDown(VK_LEFT)),
         {},
         -10.0f,
         std::vector(7, std::pair(3, -10))},
        {"the hold ends with the move, Space still down",
         {KeyDown(VK_SPACE), After(150), KeyDown(VK_TAB), After(500)},
         {},
         -10.0f,
         {{1, -10}}},
        {"a Space key-down without the repeat flag after the move starts nothing",
         {KeyDown(VK_SPACE), After(150), KeyDown(VK_TAB), KeyDown(VK_SPACE), After(500),
          KeyUp(VK_SPACE)},
         {},
         -10.0f,
         {{1, -10}}},
        {"a fresh Space press after the move holds the new button",
         {KeyDown(VK_SPACE), After(150), KeyDown(VK_TAB), After(100), KeyUp(VK_SPACE),
          KeyDown(VK_SPACE), After(200)},
         {1},
         10.0f,
         {{1, -10}, {1, 10}, {1, 10}}},
        {"the focus lost and given back after the move: a fresh Space holds again",
         {KeyDown(VK_SPACE), After(150), KeyDown(VK_TAB), FocusOut(), FocusIn(), KeyDown(VK_SPACE),
          After(200)},
         {1},
         10.0f,
         {{1, -10}, {1, 10}, {1, 10}}},
        {"a move during a hold of the mouse button leaves it running",
         {DownOn(5), After(200), KeyDown(VK_TAB), After(300)},
         {3},
         10.0f,
         std::vector(5, std::pair(3, 10))},
        {"a move off Space's button also stops the mouse's hold beside it, as a release does",
         {DownOn(5), After(50), KeyDown(VK_DOWN), KeyDown(VK_SPACE), After(150), KeyDown(VK_TAB),
          After(300)},
         {},
         10.0f,
         {{3, 10}, {4, 10}, {3, 10}}},
        {"losing the focus after the move leaves a mouse hold begun since running",
         {KeyDown(VK_SPACE), After(150), KeyDown(VK_TAB), DownOn(5), After(200), FocusOut(),
          After(300)},
         {3},
         10.0f,
         {{1, -10}, {3, 10}, {3, 10}, {3, 10}, {3, 10}, {3, 10}}},
    };
}

} // namespace hold_rows
