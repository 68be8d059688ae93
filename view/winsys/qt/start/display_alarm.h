// SPDX-License-Identifier: MIT
// A display server that takes the connection and then never answers would
// hold the toolkit's connect, or a round trip of the program's own, for
// ever. An alarm bounds the wait: past it the program says that the display
// does not answer and ends with status 1. The rest of the start, to the
// first window on screen, is bounded the same way: where a limit of the
// process's leaves the toolkit waiting for what cannot come (a file
// descriptor the X server sends, a thread that never started), the program
// says that the start did not finish.
#pragma once

namespace winsys {

// Sets the alarm for the display that the environment names: before the
// toolkit connects, and before a round trip of the program's own.
void StartDisplayWatch();

// Sets the alarm again, once the toolkit has started, until the first window
// has been painted and flushed.
void WatchTheFirstWindow();

// Clears it, if it is set: once the application has started, or the round
// trip is done.
void EndDisplayWatch();

} // namespace winsys
