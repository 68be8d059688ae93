// A display server that takes the connection and then never answers would
// hold the toolkit's connect, or a round trip of the program's own, for
// ever. An alarm bounds the wait: past it the program says that the display
// does not answer and ends with status 1.
#pragma once

namespace winsys {

// Sets the alarm for the display that the environment names.
void StartDisplayWatch();

// Clears it, if it is set.
void EndDisplayWatch();

// Sets the alarm before the toolkit connects, and has it cleared as soon as
// the toolkit has its platform, so a live server is asked nothing more for
// it. Call EndDisplayWatch once the application has started too: on a
// release that gives no earlier moment, that is when it ends.
void WatchDisplay();

} // namespace winsys
