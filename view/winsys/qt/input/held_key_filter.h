// SPDX-License-Identifier: MIT
// On X11, the presses of held keys as HeldKeys (held_keys.h) routes them.
// The server repeats a held key by itself, as presses alone
// (internals/xkb_detectable_repeat.h), to whichever window has the focus: a
// box that closes on a key's press would hand the key's repeats to the
// window it blocked, and Return held in the hint box would end the program;
// a window given the focus back would take the repeats of a key held as it
// lost the focus for a new press, and Space held on a button would hold it
// again.
// XInput 2.1 reports every press of a key to the clients that ask, whatever
// window has the focus, and none of the server's repeats; the reports come
// on a connection of the backend's own, so that the toolkit's selections
// on the root window stay as they are.
#pragma once

namespace winsys {

// Starts routing the application's key presses, once for the application.
// Nothing away from X11. Without XInput 2.1 the repeats go where the toolkit
// sends them, and the program says so.
void RouteHeldKeys();

} // namespace winsys
