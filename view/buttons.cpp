// SPDX-License-Identifier: MIT
#include "view/buttons.h"

CRect g_buttons[12];

// One line per row, at the row's top; the texts are exact to the space.
const ButtonLabel g_labels[6] = {
    {10, 10, u"  -     +  X"},              // action 1
    {10, 35, u"  -     +  Y   Move"},       // action 2, names the move group
    {10, 60, u"  -     +  Z"},              // action 3
    {10, 90, u"  -     +  XY"},             // action 4
    {10, 115, u"  -     +  XZ   Rotation"}, // action 5, names the rotation group
    {10, 140, u"  -     +  ZY"},            // action 6
};

const char16_t* const g_buttonNames[12] = {
    u"Move along x, minus", u"Move along x, plus", u"Move along y, minus", u"Move along y, plus",
    u"Move along z, minus", u"Move along z, plus", u"Rotate in xy, minus", u"Rotate in xy, plus",
    u"Rotate in xz, minus", u"Rotate in xz, plus", u"Rotate in zy, minus", u"Rotate in zy, plus",
};

void InitButtons() {
    // Moves.
    g_buttons[0] = CRect(10, 10, 30, 30);
    g_buttons[1] = CRect(35, 10, 55, 30);
    g_buttons[2] = CRect(10, 35, 30, 55);
    g_buttons[3] = CRect(35, 35, 55, 55);
    g_buttons[4] = CRect(10, 60, 30, 80);
    g_buttons[5] = CRect(35, 60, 55, 80);
    // Rotations, set 10 pixels further down than the rows within a group.
    g_buttons[6] = CRect(10, 90, 30, 110);
    g_buttons[7] = CRect(35, 90, 55, 110);
    g_buttons[8] = CRect(10, 115, 30, 135);
    g_buttons[9] = CRect(35, 115, 55, 135);
    g_buttons[10] = CRect(10, 140, 30, 160);
    g_buttons[11] = CRect(35, 140, 55, 160);
}

signed char HitTestButton(int x, int y) {
    // Our own test, not the window system's: the right and bottom edges count.
    for (signed char i = 0; i < 12; ++i) {
        const CRect& r = g_buttons[i];
        if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom) {
            return i;
        }
    }
    return -1;
}

int MoveButtonFocus(int from, UINT key, bool back) {
    // Index order is reading order: an even index is the minus column, and
    // each row holds two.
    const int row = from / 2;
    switch (key) {
    case VK_TAB:
        return back ? (from + 11) % 12 : (from + 1) % 12;
    case VK_LEFT:
        return row * 2;
    case VK_RIGHT:
        return row * 2 + 1;
    case VK_UP:
        return row > 0 ? from - 2 : from;
    case VK_DOWN:
        return row < 5 ? from + 2 : from;
    default:
        return from;
    }
}
