// The keyboard's auto-repeat on X11. The server repeats a held key as a
// release and a press, which the toolkit marks as a repeat only when it finds
// the press already waiting behind the release; when the press comes a moment
// later the pair looks like a real release and a new press, and a hold on the
// key would stop. Asked for, the server sends the repeats as presses alone.
#pragma once

namespace winsys {

// Asks the X server to send a held key's repeats as presses without
// releases; nothing on other platforms.
void MakeKeyRepeatDetectable();

} // namespace winsys
