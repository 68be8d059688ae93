// Press and hold: a press on a button starts the timer of its action, each
// tick applies one step and redraws the frame, a release stops every action.
// The keyboard holds a button with Space as the mouse does with its left
// button, through the same two moves.
#include "view/velmoradlg_hold.h"

#include "app/velmoradlg.h"
#include "res/resource.h"
#include "scene/transforms.h"
#include "view/buttons.h"

float g_step = 0.0f;

// The controller's state is the set of running timers (kept by the window
// system, not here), g_step, and whether Space holds a button. Event by
// event, as (state, event) -> effect, next state:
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
//   any        Space down, not held  as a press on f, the button with the   as that press
//                                    keyboard focus; Space held
//   any        Space down, held or   none: the key's auto-repeat            unchanged
//              flagged as a repeat
//   any        Space up              as a release; Space not held           Idle
//   any        focus lost, Space     as Space up, since its release will    Idle
//              held                  not be seen
//   any        focus lost, Space     none: a hold of the mouse button ends  unchanged
//              not held              with the button's own release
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
// first key-down of a hold counts.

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

void CMyVelmoraDlg::PressButton(int index) {
    // The step is in place before the timer can tick.
    g_step = StepOfButton(index);
    SetTimer(ActionOfButton(index), 100, nullptr);
}

void CMyVelmoraDlg::ReleaseButtons() {
    // Stopping an id that does not run is harmless, so no record of the
    // running ones is needed.
    for (UINT_PTR id = 1; id <= 6; ++id)
        KillTimer(id);
}

void CMyVelmoraDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    int index = HitTestButton(point.x, point.y);
    // A mouse user sees no focus mark; a pressed button takes the focus.
    ShowFocusMark(false);
    if (index >= 0 && index <= 11) {
        FocusButton(index);
        PressButton(index);
    }
    CDialogEx::OnLButtonDown(nFlags, point);
}

void CMyVelmoraDlg::OnLButtonUp(UINT nFlags, CPoint point) {
    ReleaseButtons();
    CDialogEx::OnLButtonUp(nFlags, point);
}

void CMyVelmoraDlg::SpaceDown(UINT flags) {
    if ((flags & KF_REPEAT) != 0 || m_spaceHeld)
        return;
    m_spaceHeld = true;
    PressButton(m_focusButton);
}

void CMyVelmoraDlg::SpaceUp() {
    m_spaceHeld = false;
    ReleaseButtons();
}

void CMyVelmoraDlg::OnTimer(UINT_PTR nIDEvent) {
    Step(nIDEvent, static_cast<int>(g_step));
    // Drawn at once, within the tick, rather than waiting for a paint message.
    OnPaint();
    CDialogEx::OnTimer(nIDEvent);
}

void CMyVelmoraDlg::OnButtonCommand(UINT id) {
    // One step, as one tick of a hold on the button would make, without
    // touching the sign that running timers step with.
    const int index = int(id - IDC_BUTTON_FIRST);
    Step(UINT_PTR(ActionOfButton(index)), static_cast<int>(StepOfButton(index)));
    OnPaint();
}
