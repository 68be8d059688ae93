// The end of the toolkit's Wayland event thread. The toolkit reads the
// connection on a thread of its own, and that thread reads only once the
// main thread has prepared the read for it (the library's protocol for
// several readers). When the toolkit is torn down just after such a
// preparation, before the thread has taken it up, the thread stops without
// reading or cancelling, and the toolkit's other reader, the thread of its
// frame events, then waits for it for ever: the program does not end.
#pragma once

#include "view/winsys/qt/internals/releases.h"

namespace winsys::internals {

#if VELMORA_QT_NEEDS_WAYLAND_EXIT_READS
// Leaves the event thread with no read prepared for it, before the toolkit
// is torn down; nothing on other platforms.
void FinishWaylandReads();
#else
inline void FinishWaylandReads() {}
#endif

} // namespace winsys::internals
