// The moment the toolkit has connected its platform, which it announces in no
// way of its own: the start-up routines (qAddPreRoutine) run as the
// application is made, and this release runs them once the platform is
// connected, before the rest of the application's start. Their order is not
// documented.
#pragma once

#include "view/winsys/qt/internals/releases.h"

namespace winsys::internals {

#if VELMORA_QT_NEEDS_PLATFORM_START_ROUTINE
// Has `routine` called once the toolkit has connected its platform, before
// the application has started; if the toolkit has no platform yet when its
// start-up routines run, `routine` is not called, and the caller's own call
// once the application has started is the first. Call before the
// application is made.
void CallOncePlatformIsConnected(void (*routine)());
#else
inline void CallOncePlatformIsConnected(void (*)()) {}
#endif

} // namespace winsys::internals
