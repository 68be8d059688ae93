// SPDX-License-Identifier: MIT
// The button panel: twelve rectangles painted into the top-left corner of the
// main window, six rows of a minus and a plus button, one row per action.
#pragma once

#include "view/winsys/types.h"

// All zero until InitButtons runs. Even indices are the minus buttons.
extern CRect g_buttons[12];

// Stores the twelve rectangles of the panel in index order.
void InitButtons();

// The index of the first button, scanning from 0 up, whose rectangle holds
// (x, y) with all four edges included, or -1 when none does. The inclusive
// right and bottom edges make each hit area one pixel wider and taller than
// the painted button.
signed char HitTestButton(int x, int y);

// The action of a button, 1 to 6 (move along x, y, z; rotate in xy, xz, zy),
// which is also the id of the timer that repeats it.
constexpr int ActionOfButton(int index) {
    return index / 2 + 1;
}

// The step a button applies on each repeat: -10 on the left, +10 on the right.
constexpr float StepOfButton(int index) {
    return index % 2 == 0 ? -10.0f : 10.0f;
}

// One label line of the panel, drawn with its top-left corner at (x, y).
struct ButtonLabel {
    int x;
    int y;
    const char16_t* text;
};

extern const ButtonLabel g_labels[6];

// What each button does, in words, for screen readers: "Move along x, minus".
extern const char16_t* const g_buttonNames[12];

// The button that takes the keyboard focus from button `from` on a key: Tab
// goes on in reading order (row by row, minus then plus) and round, Tab with
// `back` the other way; Left and Right move between minus and plus, Up and
// Down between rows, stopping at the panel's edges. Other keys leave it.
int MoveButtonFocus(int from, UINT key, bool back);
