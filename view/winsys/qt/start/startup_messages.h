// SPDX-License-Identifier: MIT
// What the program says about the display as it starts and while it runs.
// Until the toolkit has started, its messages are held back: a display that
// cannot be opened makes it talk at length and then abort, and the user gets
// one line instead.
#pragma once

#include <QByteArray>

namespace winsys {

// Whether the toolkit will take the Wayland platform, as it reads the
// environment.
bool UsesWayland();

// The Wayland display's name, or the library's own default when none is set.
QByteArray WaylandDisplayName();

// The display the toolkit connects to, as the messages name it: "display ':0'"
// or "Wayland display 'wayland-0'"; empty when no X display is set and the
// toolkit takes X11.
QByteArray DisplayName();

// Says "velmora: REASON" on standard error and ends the program with status 1.
// Only the first failure is said: the toolkit's threads may each find the
// display gone at the same moment, and a later caller waits for the end.
[[noreturn]] void Fail(const QByteArray& reason);

// True for the first of the program's failures alone, whichever thread or
// signal handler asks; its line is the one said. Safe in a signal handler.
bool FirstFailure();

// Takes the toolkit's messages from here on, holding them back until
// EndStartUp. The handler may run on any thread.
void HoldBackStartUpMessages();

// An exception that nothing catches, memory that cannot be had among them,
// says "velmora: REASON" in one line and ends the program with status 1,
// rather than aborting it with a core.
void SayUncaughtExceptions();

// Says "velmora: REASON" once the start-up has ended, with the messages held
// back; a start that fails says why in its one line instead.
void SayOnceStarted(const QByteArray& reason);

// The toolkit has started: what it said on the way is written out, and its
// messages go on to the handler that was there before.
void EndStartUp();

} // namespace winsys
