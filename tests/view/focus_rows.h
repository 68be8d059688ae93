// SPDX-License-Identifier: MIT
// The keyboard focus's tables: run against the main dialog (access_test.cpp)
// and against ButtonFocus alone (button_focus_test.cpp).
#pragma once

#include <vector>

#include "tests/view/hold_rows.h"

namespace focus_rows {

// From each button: where Tab, Shift+Tab, Left, Right, Up and Down take the
// focus. Tab goes round in reading order; the arrows stop at the edges.
struct MovesRow {
    int from;
    int tab, shiftTab, left, right, up, down;
};
inline constexpr MovesRow kMoves[] = {
    {0, 1, 11, 0, 1, 0, 2},  {1, 2, 0, 0, 1, 1, 3},      {2, 3, 1, 2, 3, 0, 4},
    {3, 4, 2, 2, 3, 1, 5},   {4, 5, 3, 4, 5, 2, 6},      {5, 6, 4, 4, 5, 3, 7},
    {6, 7, 5, 6, 7, 4, 8},   {7, 8, 6, 6, 7, 5, 9},      {8, 9, 7, 8, 9, 6, 10},
    {9, 10, 8, 8, 9, 7, 11}, {10, 11, 9, 10, 11, 8, 10}, {11, 0, 10, 10, 11, 9, 11},
};

struct Move {
    const char* name;
    UINT key;
    bool shift;
    int to;
};
inline std::vector<Move> MovesFrom(const MovesRow& row) {
    return {
        {"Tab", VK_TAB, false, row.tab},    {"Shift+Tab", VK_TAB, true, row.shiftTab},
        {"Left", VK_LEFT, false, row.left}, {"Right", VK_RIGHT, false, row.right},
        {"Up", VK_UP, false, row.up},       {"Down", VK_DOWN, false, row.down},
    };
}

// When the mark shows: a script sent to a fresh dialog, or focus, that has
// the keyboard focus, and the button whose mark the frame shows afterwards,
// -1 for none.
struct MarkRow {
    const char* name;
    std::vector<hold_rows::Event> events;
    int marked;
};

inline std::vector<MarkRow> MarkRows() {
    using namespace hold_rows;
    const std::vector<Event> tab{KeyDown(VK_TAB), KeyUp(VK_TAB)};
    const std::vector<Event> space{KeyDown(VK_SPACE), KeyUp(VK_SPACE)};
    const std::vector<Event> clickOff{DownAt(kOffPanel), UpAt(kOffPanel)};
    return {
        {"the focus alone shows none", {}, -1},
        {"a click on a button shows none", {DownOn(4), UpOn(4)}, -1},
        {"Tab shows it on the button it moves to", tab, 1},
        {"Space shows it where the focus is", space, 0},
        {"Space shows it as it goes down, before any other key", {KeyDown(VK_SPACE)}, 0},
        {"a move while Space holds a button takes it to the new button, and the repeat leaves it",
         {KeyDown(VK_SPACE), KeyDown(VK_TAB), KeyUp(VK_TAB), KeyRepeat(VK_SPACE), KeyUp(VK_SPACE)},
         1},
        {"Tab round the panel comes back to the first",
         [&] {
             std::vector<Event> events;
             for (int i = 0; i < 12; ++i)
                 events = Then(events, tab);
             return events;
         }(),
         0},
        {"an arrow moves a shown mark", Then(tab, {KeyDown(VK_DOWN), KeyUp(VK_DOWN)}), 3},
        {"a click on a button hides it and takes the focus",
         Then(Then(tab, {DownOn(6), UpOn(6)}), {KeyDown(VK_RIGHT)}), 7},
        {"a click off the panel hides it", Then(tab, clickOff), -1},
        {"after a click off the panel a key shows it where it was",
         Then(Then(tab, clickOff), space), 1},
        {"it goes with the focus", Then(tab, {FocusOut()}), -1},
        {"it comes back with the focus", Then(tab, {FocusOut(), FocusIn()}), 1},
        {"a key while the focus is away shows it once the focus is back",
         Then(Then({FocusOut()}, tab), {FocusIn()}), 1},
        {"a click while the focus is away keeps it hidden once the focus is back",
         Then(Then(tab, {FocusOut()}), Then(clickOff, {FocusIn()})), -1},
    };
}

} // namespace focus_rows
