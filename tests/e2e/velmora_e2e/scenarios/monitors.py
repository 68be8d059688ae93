"""The program on two monitors of one X screen at scales 1 and 2: the main
window moved from one to the other keeps its logical size, and its picture
is drawn at the new scale."""

from ..checks import check, deadline_loop
from ..frames import check_frame_at_scale
from ..pixels import device, find_picture


def scenario_monitors(s):
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    x, y, w, h = s.geometry(main)
    here = s.monitor_at(x, y)
    check_frame_at_scale(s.steady_picture(), s.SCALE)
    print("the main window at %s on %s, at scale %s" % ((x, y, w, h), here, s.SCALE))
    # To the other monitor, 100 pixels in from its corner.
    there = next(m for m in s.MONITORS if m != here)
    left, top, scale = s.MONITORS[there]
    s.xdotool("windowmove", main, str(left + 100), str(top + 100))
    s.SCALE = scale
    was = s.MONITORS[here][2]
    size = (device(w / was, scale), device(h / was, scale))
    deadline_loop(10, "the main window to take %dx%d device pixels on %s" % (size + (there,)),
                  lambda: s.geometry(main)[2:] == size)
    s.origin = deadline_loop(10, "the picture at scale %s on %s" % (scale, there),
                             lambda: find_picture(s.screen(), scale))
    check_frame_at_scale(s.steady_picture(), scale)
    print("moved to %s: the window %s, the picture at scale %s" % (there, s.geometry(main), scale))
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")
