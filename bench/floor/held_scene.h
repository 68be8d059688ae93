// SPDX-License-Identifier: MIT
// What both floors hold and draw, as the program does: the twelve buttons of
// its panel at the program's places, and the step a held button repeats on
// the scene's cube (moves of 10 along x, y, z; turns of 10 degrees in xy, xz,
// zy; minus on the left button of a row, plus on the right). The floors draw
// the scene each tick themselves; this only says where the buttons are and
// what a held one does, so that a floor held at a program's button makes the
// program's picture.
#pragma once

#include "scene/shape.h"
#include "scene/transforms.h"

struct FloorButton {
    int left, top, right, bottom; // right and bottom exclusive, as painted
};

inline constexpr FloorButton kFloorButtons[12] = {
    {10, 10, 30, 30},   {35, 10, 55, 30},   {10, 35, 30, 55},   {35, 35, 55, 55},
    {10, 60, 30, 80},   {35, 60, 55, 80},   {10, 90, 30, 110},  {35, 90, 55, 110},
    {10, 115, 30, 135}, {35, 115, 55, 135}, {10, 140, 30, 160}, {35, 140, 55, 160},
};

// The colours of the program's frame, as 0xRRGGBB.
inline constexpr unsigned kFloorWhite = 0xFFFFFF, kFloorBlack = 0x000000, kFloorOrange = 0xFF7F00,
                          kFloorBlue = 0x0000FF;

// The step a press at client (x, y) repeats: nothing off the buttons, where
// a floor still draws and shows its whole picture every tick.
class HeldStep {
public:
    void Press(int x, int y) {
        m_action = nullptr;
        for (int i = 0; i < 12; ++i) {
            const FloorButton& b = kFloorButtons[i];
            // The edges count, as in the program's own hit test.
            if (b.left <= x && x <= b.right && b.top <= y && y <= b.bottom) {
                static void (*const actions[6])(int) = {MoveX,    MoveY,    MoveZ,
                                                        RotateXY, RotateXZ, RotateZY};
                m_action = actions[i / 2];
                m_step = i % 2 == 0 ? -10 : 10;
                return;
            }
        }
    }

    void Apply() const {
        if (m_action != nullptr)
            m_action(m_step);
    }

private:
    void (*m_action)(int) = nullptr;
    int m_step = 0;
};
