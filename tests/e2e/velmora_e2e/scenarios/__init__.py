# SPDX-License-Identifier: MIT
"""The scenarios, by name, grouped in files by what they exercise."""

from .access import scenario_access
from .access_scaled import scenario_access_scaled
from .box_keys import scenario_about_focus, scenario_box_keys
from .close_key import scenario_close_key
from .damage import scenario_damage
from .environment import (scenario_compositor_killed, scenario_no_window_memory,
                          scenario_picture_connection_killed, scenario_small_files)
from .frame import scenario_doubleclick, scenario_frame, scenario_unmapped_picture
from .hints import scenario_hints
from .hold import (scenario_about_held, scenario_close_held, scenario_hold_about, scenario_hold_outside,
                   scenario_hold_under_menu)
from .hold_focus import scenario_hold_focus
from .keyboard import scenario_keys, scenario_keys_focus_lost, scenario_keys_space_tab, scenario_keys_while_stopped
from .locale import scenario_right_to_left
from .monitors import scenario_monitors, scenario_pointer_monitor
from .placement import scenario_placement
from .present import scenario_present, scenario_present_held
from .scale import scenario_scale, scenario_scale_change
from .start import (scenario_access_slow_bus, scenario_arguments, scenario_silent_accessibility_bus,
                    scenario_silent_bus)
from .shell import scenario_close, scenario_escape, scenario_shell, scenario_twins, scenario_typeahead


SCENARIOS = {"shell": scenario_shell, "frame": scenario_frame, "twins": scenario_twins,
             "about_held": scenario_about_held, "close": scenario_close, "escape": scenario_escape,
             "doubleclick": scenario_doubleclick,
             "unmapped_picture": scenario_unmapped_picture, "hold_about": scenario_hold_about,
             "hold_outside": scenario_hold_outside,
             "hold_under_menu": scenario_hold_under_menu, "hints": scenario_hints,
             "keys": scenario_keys, "keys_space_tab": scenario_keys_space_tab,
             "keys_focus_lost": scenario_keys_focus_lost,
             "keys_while_stopped": scenario_keys_while_stopped, "access": scenario_access,
             "typeahead": scenario_typeahead, "present": scenario_present,
             "present_held": scenario_present_held,
             "close_held": scenario_close_held, "silent_bus": scenario_silent_bus,
             "silent_accessibility_bus": scenario_silent_accessibility_bus,
             "access_slow_bus": scenario_access_slow_bus, "arguments": scenario_arguments,
             "scale": scenario_scale, "scale_change": scenario_scale_change, "box_keys": scenario_box_keys, "box_keys_wm": scenario_box_keys,
             "about_focus": scenario_about_focus, "about_focus_wm": scenario_about_focus,
             "placement": scenario_placement, "monitors": scenario_monitors,
             "pointer_monitor": scenario_pointer_monitor, "pointer_monitor_wm": scenario_pointer_monitor,
             "damage": scenario_damage, "right_to_left": scenario_right_to_left,
             "small_files": scenario_small_files, "no_window_memory": scenario_no_window_memory,
             "picture_connection_killed": scenario_picture_connection_killed,
             "compositor_killed": scenario_compositor_killed}
# Alt+F4 with no window manager, on weston, and where openbox takes the key.
SCENARIOS.update({"close_key": scenario_close_key, "close_key_wm": scenario_close_key})
# A screen reader's view at a scale above 1.
SCENARIOS["access_scaled"] = scenario_access_scaled
# A hold that another program's window or a minimise ends.
SCENARIOS.update({"hold_focus": scenario_hold_focus, "hold_focus_wm": scenario_hold_focus})
# Scenarios that need a window manager on X11: to minimise and restore a
# window, to say what it allows the windows, or to frame them; about_focus_wm
# and box_keys_wm are about_focus and box_keys where one hands the focus on;
# monitors moves the main window; keys_focus_lost hands the focus to another
# program's window and back, minimises and restores the main window, and
# drags it by its title bar.
NEED_WINDOW_MANAGER = {"escape", "hints", "present", "about_focus_wm", "box_keys_wm", "placement", "monitors",
                       "pointer_monitor_wm", "damage", "keys_focus_lost"}
NEED_WINDOW_MANAGER.update({"close_key_wm", "hold_focus_wm"})
