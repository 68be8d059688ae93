// SPDX-License-Identifier: MIT
// Where the presses of a held key go, on a display whose server repeats a
// held key by itself. The server reports each press of a key apart from the
// event the toolkit gets (on X11 as XInput's raw events), at the same server
// time, and reports none of its repeats: a press the toolkit delivers at the
// time of such a report is fresh, any other one a repeat.
//
// A fresh press goes where the toolkit sends it, and makes that window the
// key's owner; a repeat goes only to the key's owner. A box that closes on a
// key's press so keeps the key's repeats from the window it blocked, whose
// next fresh press is its own again, even when the release of the held key
// reached none of the program's windows.
//
// A window that loses the focus lets go of its keys as one that closes: a
// key held down as the focus went is spent there until its next fresh press,
// and its repeats once the focus is back go nowhere. The server goes on
// repeating it whichever window has the focus, and Space held on a button
// would otherwise hold the button again, with no new press, as soon as the
// window has the focus back. On Wayland the toolkit repeats no key that was
// held as the focus came back, so the two agree.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace winsys {

class HeldKeys {
public:
    using Keycode = std::uint32_t;
    // The server's time in milliseconds, which wraps.
    using Time = std::uint32_t;
    // A window, only ever compared.
    using Window = const void*;

    // The server reports a press of the key at that time.
    void Reported(Keycode key, Time time);
    // The toolkit is about to deliver a press that another client sent, at
    // a time of that client's: fresh too, but of no use to the server's order.
    void Sent(Keycode key, Time time);
    // Whether the press at that time can be judged without more reports: a
    // report of it has come, or it has been judged already.
    bool Knows(Keycode key, Time time) const;
    // Whether the press the toolkit delivers to the window goes on to it. A
    // press is judged once: asked again for the same press, as its shortcut's
    // check and then the press itself are, the answer is the same.
    bool Deliver(Keycode key, Time time, Window window);
    // The window has closed, gone or lost the focus: the repeats of the keys
    // it took go nowhere.
    void Left(Window window);

private:
    struct Key {
        // Reported presses the toolkit has not delivered yet, oldest first.
        std::vector<Time> reported;
        // Presses other clients sent that the toolkit has not delivered yet.
        std::vector<Time> sent;
        Window owner = nullptr;
        bool judged = false;
        Time judgedTime = 0;
        bool delivered = false;
    };
    std::map<Keycode, Key> m_keys;
    // The latest time reported, of any key.
    bool m_anyReported = false;
    Time m_newest = 0;
};

} // namespace winsys
