// SPDX-License-Identifier: MIT
// A display server that takes the connection and then never answers would
// hold the toolkit's connect, or a round trip of the program's own, for
// ever. An alarm bounds the wait: past it the program says that the display
// does not answer and ends with status 1.
#pragma once

namespace winsys {

// Sets the alarm for the display that the environment names: before the
// toolkit connects, and before a round trip of the program's own.
void StartDisplayWatch();

// Clears it, if it is set: once the application has started, or the round
// trip is done.
void EndDisplayWatch();

} // namespace winsys
