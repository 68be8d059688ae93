// SPDX-License-Identifier: MIT
#include "view/hold_controller.h"

#include "scene/transforms.h"
#include "view/buttons.h"

float g_step = 0.0f;

namespace {

void Step(UINT_PTR action, int n) {
    switch (action) {
    case 1:
        MoveX(n);
        break;
    case 2:
        MoveY(n);
        break;
    case 3:
        MoveZ(n);
        break;
    case 4:
        RotateXY(n);
        break;
    case 5:
        RotateXZ(n);
        break;
    case 6:
        RotateZY(n);
        break;
    default:
        break;
    }
}

} // namespace

void HoldController::PressButton(int button) {
    // The step is in place before the timer can tick.
    g_step = StepOfButton(button);
    m_window.StartTimer(UINT_PTR(ActionOfButton(button)), 100);
}

void HoldController::ReleaseButtons() {
    // Stopping an id that does not run is harmless, so no record of the
    // running ones is needed.
    for (UINT_PTR id = 1; id <= 6; ++id)
        m_window.StopTimer(id);
}

void HoldController::MouseDown(int x, int y) {
    const int button = HitTestButton(x, y);
    m_focus.MousePress(button);
    if (button >= 0 && button <= 11)
        PressButton(button);
}

void HoldController::MouseUp() {
    ReleaseButtons();
}

void HoldController::KeyDown(UINT key, UINT flags, bool back) {
    const int focused = m_focus.Button();
    m_focus.KeyDown(key, back);
    if (key == VK_SPACE) {
        SpaceDown(flags);
    } else if (m_space == Space::Holding && m_focus.Button() != focused) {
        // The held button lost the focus: its release, though Space is still
        // down. Space's own release finds nothing running.
        m_space = Space::Spent;
        ReleaseButtons();
    }
}

void HoldController::KeyUp(UINT key) {
    if (key == VK_SPACE)
        SpaceUp();
}

void HoldController::SpaceDown(UINT flags) {
    if ((flags & KF_REPEAT) != 0 || m_space != Space::Up)
        return;
    m_space = Space::Holding;
    PressButton(m_focus.Button());
}

void HoldController::SpaceUp() {
    m_space = Space::Up;
    ReleaseButtons();
}

void HoldController::FocusLost() {
    m_focus.FocusLost();
    // Space's key-up will go elsewhere; a hold of the mouse button goes on
    // until the button's own release, also while the menu or a modal box has
    // the focus.
    if (m_space == Space::Holding)
        SpaceUp();
    m_space = Space::Up;
}

void HoldController::Tick(UINT_PTR id) {
    Step(id, static_cast<int>(g_step));
    // Drawn at once, within the tick, rather than waiting for a paint message.
    m_window.DrawFrame();
}

void HoldController::Press(int button) {
    // One step, as one tick of a hold on the button would make, without
    // touching the sign that running timers step with.
    Step(UINT_PTR(ActionOfButton(button)), static_cast<int>(StepOfButton(button)));
    m_window.DrawFrame();
}
