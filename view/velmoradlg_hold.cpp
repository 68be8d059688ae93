// Press and hold: a press on a button starts the timer of its action, each
// tick applies one step and redraws the frame, a release stops every action.
#include "view/velmoradlg_hold.h"

#include "app/velmoradlg.h"
#include "scene/transforms.h"
#include "view/buttons.h"

float g_step = 0.0f;

// The controller's state is the set of running timers (kept by the window
// system, not here) and g_step. Event by event, as (state, event) -> effect,
// next state:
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
//   any        window destroyed      its timers die with it                 Idle
//
// a(i) = i / 2 + 1 is the action of button i and the id of its timer; step(i)
// is -10 for an even i and +10 for an odd one. The latest press sets the sign
// of every running action. A release is not examined for its position:
// wherever it happens everything stops, so no release can be missed and leave
// the shape moving.

void CMyVelmoraDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    int index = HitTestButton(point.x, point.y);
    if (index >= 0 && index <= 11) {
        // The step is in place before the timer can tick.
        g_step = StepOfButton(index);
        SetTimer(ActionOfButton(index), 100, nullptr);
    }
    CDialogEx::OnLButtonDown(nFlags, point);
}

void CMyVelmoraDlg::OnLButtonUp(UINT nFlags, CPoint point) {
    // Stopping an id that does not run is harmless, so no record of the
    // running ones is needed.
    for (UINT_PTR id = 1; id <= 6; ++id)
        KillTimer(id);
    CDialogEx::OnLButtonUp(nFlags, point);
}

void CMyVelmoraDlg::OnTimer(UINT_PTR nIDEvent) {
    int n = static_cast<int>(g_step);
    switch (nIDEvent) {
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
    // Drawn at once, within the tick, rather than waiting for a paint message.
    OnPaint();
    CDialogEx::OnTimer(nIDEvent);
}
