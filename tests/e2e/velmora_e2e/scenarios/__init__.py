# SPDX-License-Identifier: MIT
"""The scenarios, by name, grouped in files by what they exercise."""

from .access import scenario_access
from .box_keys import scenario_about_focus, scenario_box_keys
from .damage import scenario_damage
from .frame import scenario_doubleclick, scenario_frame
from .hints import scenario_hints
from .hold import scenario_about_held, scenario_close_held, scenario_hold_about, scenario_hold_outside
from .keyboard import scenario_keys, scenario_keys_space_tab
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
             "doubleclick": scenario_doubleclick, "hold_about": scenario_hold_about,
             "hold_outside": scenario_hold_outside, "hints": scenario_hints,
             "keys": scenario_keys, "keys_space_tab": scenario_keys_space_tab, "access": scenario_access,
             "typeahead": scenario_typeahead, "present": scenario_present,
             "present_held": scenario_present_held,
             "close_held": scenario_close_held, "silent_bus": scenario_silent_bus,
             "silent_accessibility_bus": scenario_silent_accessibility_bus,
             "access_slow_bus": scenario_access_slow_bus, "arguments": scenario_arguments,
             "scale": scenario_scale, "scale_change": scenario_scale_change, "box_keys": scenario_box_keys, "box_keys_wm": scenario_box_keys,
             "about_focus": scenario_about_focus, "about_focus_wm": scenario_about_focus,
             "placement": scenario_placement, "monitors": scenario_monitors,
             "pointer_monitor": scenario_pointer_monitor, "pointer_monitor_wm": scenario_pointer_monitor,
             "damage": scenario_damage, "right_to_left": scenario_right_to_left}
# Scenarios that need a window manager on X11: to minimise and restore a
# window, to say what it allows the windows, or to frame them; about_focus_wm
# and box_keys_wm are about_focus and box_keys where one hands the focus on;
# monitors moves the main window.
NEED_WINDOW_MANAGER = {"escape", "hints", "present", "about_focus_wm", "box_keys_wm", "placement", "monitors",
                       "pointer_monitor_wm", "damage"}
