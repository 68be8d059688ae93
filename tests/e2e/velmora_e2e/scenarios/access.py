# SPDX-License-Identifier: MIT
"""A screen reader's view, through AT-SPI: the windows' text, the buttons in
the picture, where they are and what pressing them does."""

from ..checks import check, deadline_loop
from ..frames import with_focus_mark
from ..layout import BUTTON_NAMES, BUTTONS
from ..scene import move_x, only, steps_matching, steps_shown


def subtree(tree, index):
    """The objects below tree[index]."""
    depth = tree[index]["depth"]
    below = []
    for node in tree[index + 1:]:
        if node["depth"] <= depth:
            break
        below.append(node)
    return below


def window_named(tree, role, name):
    """The objects of the top-level window with that role and name, or None."""
    for i, node in enumerate(tree):
        if node["depth"] == 0 and node["role"] == role and node["name"] == name:
            return subtree(tree, i)
    return None


def has(objects, role, name, action=None):
    return any(o["role"] == role and o["name"] == name and (action is None or action in o["actions"])
               for o in objects)


def picture_buttons(tree):
    """The push buttons in the main window's picture, the canvas named
    "Velmora picture", or None before it shows."""
    main = window_named(tree, "dialog", "Velmora")
    if main is None:
        return None
    for i, node in enumerate(main):
        if node["role"] == "canvas" and node["name"] == "Velmora picture":
            buttons = [o for o in subtree(main, i)
                       if o["role"] == "push button" and o["depth"] == node["depth"] + 1]
            return buttons if len(buttons) == 12 else None
    return None


def takes_input(button):
    return {"sensitive", "enabled"} <= set(button["states"]) and button["actions"] == ["Press"]


def scenario_access(s):
    s.start_accessibility()
    s.start_app()
    hint = s.hint_box()

    # The hint box: its text, and its OK button, which a screen reader can press.
    box = deadline_loop(30, "the hint box in the accessible tree",
                        lambda: window_named(s.accessible_tree(), "alert", "Velmora"))
    check(has(box, "label", "To use the buttons keep those down."), "the hint's text is not readable")
    check(has(box, "push button", "OK", "Press"), "the hint box's OK button cannot be pressed")
    print("hint box read: \"To use the buttons keep those down.\" and OK")
    s.accessible_press("OK")
    deadline_loop(10, "the hint box to close", lambda: hint not in s.windows("^Velmora$"))
    main = s.main_window()
    first = s.steady_picture()

    # The twelve buttons in panel order, each where it is painted.
    buttons = deadline_loop(15, "the twelve buttons in the accessible tree",
                            lambda: picture_buttons(s.accessible_tree()))
    ox, oy = s.origin
    for i, (b, name, (left, top, right, bottom)) in enumerate(zip(buttons, BUTTON_NAMES, BUTTONS)):
        check(b["name"] == name, "button %d is named %r, not %r" % (i, b["name"], name))
        want = [ox + left, oy + top, right - left, bottom - top]
        check(b["extents"] == want, "%s lies at %s on screen, painted at %s" % (name, b["extents"], want))
        check(b["actions"] == ["Press"], "%s offers the actions %s" % (name, b["actions"]))
        check(takes_input(b), "%s takes no input: %s" % (name, b["states"]))
        check("focusable" in b["states"], "%s cannot take the focus" % name)
        check(("focused" in b["states"]) == (i == 0), "%s: focused is %s" % (name, "focused" in b["states"]))
        print("%-20s at %s" % (name, b["extents"]))

    # Press, twice: two steps, and nothing goes on moving.
    for _ in range(2):
        s.accessible_press("Move along x, plus")
    s.picture_until("the cube two steps along x", lambda pic: 2 in steps_matching(pic, [], move_x, 10),
                    lambda pic: "shows %s steps" % steps_matching(pic, [], move_x, 10))
    moved = s.after_release()
    check(moved != first, "pressing Move along x, plus changed nothing")
    n = only(steps_shown(moved, [], move_x, 10), "two presses of plus x")
    check(n == 2, "two presses of Move along x, plus moved the cube %d steps" % n)
    print("Press on \"Move along x, plus\" twice: 2 steps")

    # The focused state follows the keyboard.
    s.key(main, "Tab")
    buttons = deadline_loop(10, "the focus to reach the second button", lambda: (
        lambda b: b if b and "focused" in b[1]["states"] else None)(picture_buttons(s.accessible_tree())))
    check("focused" not in buttons[0]["states"], "the first button keeps the focused state after Tab")

    # The About box: its text, and its OK button.
    s.open_menu(main)
    s.key(main, "a")
    deadline_loop(10, "the About box", lambda: s.windows("^About Velmora$"))
    about = deadline_loop(15, "the About box in the accessible tree",
                          lambda: window_named(s.accessible_tree(), "dialog", "About Velmora"))
    check(has(about, "label", "Velmora, Version 1.0"), "the About box's text is not readable")
    check(has(about, "push button", "OK", "Press"), "the About box's OK button cannot be pressed")
    check(has(about, "image", "Velmora icon"), "the About box's icon is not named \"Velmora icon\": %s"
          % [o["name"] for o in about if o["role"] == "image"])
    # While it is up, the picture's buttons take no input, as the window
    # takes none: neither sensitive nor enabled, with no action, and Press,
    # asked for all the same, answers false and moves nothing.
    for b in picture_buttons(s.accessible_tree()):
        check(not ({"sensitive", "enabled"} & set(b["states"])),
              "%s is sensitive under the About box: %s" % (b["name"], b["states"]))
        check(b["actions"] == [], "%s offers %s under the About box" % (b["name"], b["actions"]))
    check(not s.accessible_press_answer("Move along x, plus"),
          "Press on Move along x, plus answers true under the About box")
    s.accessible_press("OK")
    deadline_loop(10, "the About box to close", lambda: not s.windows("^About Velmora$"))
    # The closed box gives the main window the focus back, and with it the
    # mark that Tab put on the second button.
    check(s.after_release() == with_focus_mark(moved, 1), "Press under the About box moved the cube")
    buttons = deadline_loop(10, "the buttons to take input again", lambda: (
        lambda b: b if b and all(takes_input(x) for x in b) else None)(picture_buttons(s.accessible_tree())))
    print("About box read: \"Velmora icon\", \"Velmora, Version 1.0\" and OK, closed with Press; the buttons took no "
          "input under it")

    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")
