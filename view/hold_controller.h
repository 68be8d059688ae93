// SPDX-License-Identifier: MIT
// Press and hold: a press on a button starts the timer of its action, each
// tick applies one step and draws the frame, a release stops every action.
// The keyboard holds the focused button with Space as the mouse does with its
// left button. Plain C++: the window is reached through
// HoldController::Window, the focus through ButtonFocus.
#pragma once

#include "view/button_focus.h"
#include "view/winsys/types.h"

// The signed step of the most recent press on a button, -10 or +10; one value
// for every running timer, so the latest press decides the sign of them all.
// 0 until the first press, which always sets it before a timer starts.
extern float g_step;

// The controller's state is the set of running timers (kept by the window,
// not here), g_step, and Space: up, holding f (the button it went down on),
// or spent (down, holding nothing). Event by event, as
// (state, event) -> effect, next state:
//
//   state      event                 effect                                 next
//   ---------  --------------------  -------------------------------------  -------------
//   Idle       press on button i     g_step = step(i); timer a(i) started   Running {a(i)}
//   Idle       press off the panel   none                                   Idle
//   Idle       release anywhere      six stop requests find nothing         Idle
//   Running A  tick of t in A        transform t by (int)g_step; redraw     Running A
//   Running A  tick of id not 1..6   no transform; redraw                   Running A
//   Running A  press off the panel   none, g_step kept                      Running A
//   Running A  press on button j     g_step = step(j); timer a(j) started,  Running A+a(j)
//                                    restarted if in A
//   Running A  release in client     timers 1 to 6 stopped                  Idle
//   Running A  release outside       as above: the window system delivers   Idle
//                                    it to the window that got the press
//   Running A  pointer grab lost     the layer sends a release: as above    Idle
//   any        Space down, the key   as a press on f, the button with the   as that press
//              up before             keyboard focus; Space holds f
//   any        Space down, the key   none: the key's auto-repeat, which     unchanged
//              down already, or      starts no hold; only a fresh press
//              flagged as a repeat   does
//   any        Space up              as a release; Space up                 Idle
//   any        a key moves the       as a release, as a push button's       Idle
//              focus off f while     comes as it loses the focus; Space
//              Space holds f         spent: down, holding nothing
//   any        a key moves the       none: a hold of the mouse button ends  unchanged
//              focus, Space not      with the button's own release
//              holding
//   any        focus lost, Space     as Space up, since its release will    Idle
//              holding               not be seen
//   any        focus lost, Space     none but Space up: a hold of the       unchanged
//              not holding           mouse button ends with the button's
//                                    own release
//   any        Press on button i     one step of a(i) by step(i), with      unchanged
//              (a screen reader)     g_step kept; redraw
//   any        window destroyed      its timers die with it                 Idle
//
// a(i) = i / 2 + 1 is the action of button i and the id of its timer; step(i)
// is -10 for an even i and +10 for an odd one. The latest press sets the sign
// of every running action. A release is not examined for its position:
// wherever it happens everything stops, so no release can be missed and leave
// the shape moving. The keyboard's auto-repeat arrives as more key-downs, each
// of which would restart the timer and so put off its tick for ever; only the
// first key-down of a hold counts. A key that leaves the focus where it is,
// an arrow at the panel's edge, leaves a Space hold running.
//
// Every mouse press, key-down and focus loss goes to the ButtonFocus first,
// for the focus and its mark; the rows above are what follows.
class HoldController {
public:
    // What the controller asks of its window.
    class Window {
    public:
        // Starts timer `id`, or restarts it when it runs, with its first tick
        // one period from now.
        virtual void StartTimer(UINT_PTR id, UINT periodMs) = 0;
        // Stopping an id that does not run does nothing.
        virtual void StopTimer(UINT_PTR id) = 0;
        // Draws the whole frame at once, within the event.
        virtual void DrawFrame() = 0;

    protected:
        ~Window() = default;
    };

    HoldController(Window& window, ButtonFocus& focus) : m_window(window), m_focus(focus) {}
    HoldController(const HoldController&) = delete;
    HoldController& operator=(const HoldController&) = delete;

    // The left mouse button at (x, y) in client pixels.
    void MouseDown(int x, int y);
    void MouseUp();
    // `back` is Shift held with the key; `flags` are the key message's.
    void KeyDown(UINT key, UINT flags, bool back);
    void KeyUp(UINT key);
    void FocusLost();
    void Tick(UINT_PTR id);
    // A screen reader's Press of a button.
    void Press(int button);

private:
    void PressButton(int button);
    void ReleaseButtons();
    void SpaceDown(UINT flags);
    void SpaceUp();

    // Space as this window has seen it: up, down and holding the button it
    // went down on, or down after the focus left that button, holding nothing
    // until it is pressed again.
    enum class Space { Up, Holding, Spent };

    Window& m_window;
    ButtonFocus& m_focus;
    Space m_space = Space::Up;
};
