// SPDX-License-Identifier: MIT
// The keyboard focus among the panel's twelve buttons: which button has it,
// whether its mark shows, and the screen reader's focus, which follows it.
// Plain C++: the window it lives in is reached through ButtonFocus::Window.
#pragma once

#include "view/winsys/types.h"

// The focus is always on one button, the first at the start. Its mark shows
// while the client area has the focus, once the keyboard has been used there
// and until the next mouse press, so a mouse user never sees it:
//
//   event                      effect
//   -------------------------  ------------------------------------------------
//   any key down               the mark is to show; Tab, Shift+Tab and the
//                              arrows move the focus (MoveButtonFocus), Space
//                              and other keys leave it
//   mouse press                the mark is to go; a press on button i moves the
//                              focus to i
//   the client area gains or   the mark shows or goes with it; the button and
//   loses the focus            whether the mark is to show are kept
//
// Ending a Space hold as the focus goes, from the window or off the held
// button, is the controller's row: the loss reaches the focus through
// HoldController::FocusLost, and the controller compares Button() before and
// after each key it hands on. A move gives the screen reader's focus to the
// new button. The frame is invalidated whenever the visible mark changes: it
// appears, goes, or moves while shown.
class ButtonFocus {
public:
    // What the focus asks of its window.
    class Window {
    public:
        // The frame is to be painted again, with or without the mark.
        virtual void InvalidateFrame() = 0;
        // The screen reader's focus goes to `button`.
        virtual void MoveAccessibleFocus(int button) = 0;

    protected:
        ~Window() = default;
    };

    explicit ButtonFocus(Window& window) : m_window(window) {}
    ButtonFocus(const ButtonFocus&) = delete;
    ButtonFocus& operator=(const ButtonFocus&) = delete;

    int Button() const { return m_button; }
    // The button whose mark the frame shows, or -1 when it shows none.
    int MarkedButton() const { return m_markShown && m_hasFocus ? m_button : -1; }

    // `back` is Shift held with the key.
    void KeyDown(UINT key, bool back);
    // `button` is the pressed button's index, or -1 for a press off the panel.
    void MousePress(int button);
    void FocusGained();
    void FocusLost();

private:
    void MoveTo(int button);
    void ShowMark(bool show);

    Window& m_window;
    int m_button = 0;
    bool m_hasFocus = false;
    bool m_markShown = false;
};
