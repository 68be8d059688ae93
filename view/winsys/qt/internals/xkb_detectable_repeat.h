// SPDX-License-Identifier: MIT
// The keyboard's auto-repeat on X11. The server repeats a held key as a
// release and a press, which the toolkit marks as a repeat only when it finds
// the press already waiting behind the release; when the press comes a moment
// later the pair looks like a real release and a new press, and a hold on the
// key would stop. Asked for, the server sends the repeats as presses alone.
// The flag is set on the toolkit's own connection, which reads the keys.
#pragma once

#include "view/winsys/qt/internals/releases.h"

namespace winsys::internals {

#if VELMORA_QT_NEEDS_XKB_DETECTABLE_REPEAT
// Asks the X server to send a held key's repeats as presses without
// releases; nothing on other platforms.
void MakeKeyRepeatDetectable();
#else
inline void MakeKeyRepeatDetectable() {}
#endif

} // namespace winsys::internals
