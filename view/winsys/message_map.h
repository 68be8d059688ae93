// SPDX-License-Identifier: MIT
// Message tables: one static table of entries per class, each naming its base
// class's table. Dispatch walks from an object's own table through its bases;
// a message that no table names gets the window's default handling.
//
// A table reads one line per handler:
//
//     const winsys::MessageEntry CMyDlg::messageEntries[] = {
//         winsys::OnWmPaint<&CMyDlg::OnPaint>,
//         winsys::OnWmTimer<&CMyDlg::OnTimer>,
//     };
//     const winsys::MessageMap CMyDlg::messageMap{&CDialogEx::messageMap, messageEntries};
//
// Each entry binds the message to a thunk made for that one member function,
// so a handler with the wrong signature fails to compile.
#pragma once

#include <iterator>
#include <type_traits>

#include "view/winsys/types.h"

class CCmdTarget;
class CWnd;

namespace winsys {

using Thunk = LRESULT (*)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);

struct MessageEntry {
    UINT message = 0;
    UINT code = 0;    // notification code, for WM_COMMAND
    UINT idFirst = 0; // command id range, for WM_COMMAND
    UINT idLast = 0;
    Thunk thunk = nullptr;
};

struct MessageMap {
    const MessageMap* base = nullptr; // the base class's table; null ends the chain
    const MessageEntry* first = nullptr;
    const MessageEntry* last = nullptr;

    constexpr MessageMap() = default;
    template <std::size_t N>
    constexpr MessageMap(const MessageMap* baseMap, const MessageEntry (&entries)[N])
        : base(baseMap), first(entries), last(entries + N) {}
    constexpr explicit MessageMap(const MessageMap* baseMap) : base(baseMap) {}
};

// WM_COMMAND carries the command id in its low 16 bits and the notification
// code in the next 16.
constexpr WPARAM MakeCommandWParam(UINT id, UINT code = 0) {
    return WPARAM((id & 0xFFFF) | ((code & 0xFFFF) << 16));
}
constexpr UINT CommandIdOf(WPARAM w) {
    return UINT(w & 0xFFFF);
}
constexpr UINT CommandCodeOf(WPARAM w) {
    return UINT((w >> 16) & 0xFFFF);
}

namespace detail {

template <class>
struct MemberOf;
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
    using Class = C;
};

template <auto F>
using ClassOf = typename MemberOf<decltype(F)>::Class;

template <auto F>
ClassOf<F>& Target(CCmdTarget& t) {
    return static_cast<ClassOf<F>&>(t);
}

template <auto F>
LRESULT NoArgs(CCmdTarget& t, WPARAM, LPARAM) {
    (Target<F>(t).*F)();
    return 0;
}
template <auto F>
LRESULT Timer(CCmdTarget& t, WPARAM w, LPARAM) {
    (Target<F>(t).*F)(UINT_PTR(w));
    return 0;
}
template <auto F>
LRESULT Mouse(CCmdTarget& t, WPARAM w, LPARAM l) {
    (Target<F>(t).*F)(UINT(w), PointFromLParam(l));
    return 0;
}
template <auto F>
LRESULT Key(CCmdTarget& t, WPARAM w, LPARAM l) {
    (Target<F>(t).*F)(UINT(w), UINT(l & 0xFFFF), UINT((l >> 16) & 0xFFFF));
    return 0;
}
// The other window of a focus change travels in the WPARAM; none when null.
template <auto F>
LRESULT Focus(CCmdTarget& t, WPARAM w, LPARAM) {
    (Target<F>(t).*F)(reinterpret_cast<CWnd*>(w));
    return 0;
}
// A handler of a range of commands may take the id it was sent.
template <auto F>
LRESULT Command(CCmdTarget& t, WPARAM w, LPARAM) {
    if constexpr (std::is_invocable_v<decltype(F), ClassOf<F>&, UINT>)
        (Target<F>(t).*F)(CommandIdOf(w));
    else
        (Target<F>(t).*F)();
    return 0;
}
template <auto F>
LRESULT SysCommand(CCmdTarget& t, WPARAM w, LPARAM l) {
    (Target<F>(t).*F)(UINT(w), l);
    return 0;
}
template <auto F>
LRESULT ReturnsHandle(CCmdTarget& t, WPARAM, LPARAM) {
    return LRESULT((Target<F>(t).*F)());
}
template <auto F>
LRESULT ReturnsBool(CCmdTarget& t, WPARAM, LPARAM) {
    return LRESULT((Target<F>(t).*F)());
}

} // namespace detail

template <auto F>
inline constexpr MessageEntry OnWmPaint{WM_PAINT, 0, 0, 0, &detail::NoArgs<F>};
template <auto F>
inline constexpr MessageEntry OnWmTimer{WM_TIMER, 0, 0, 0, &detail::Timer<F>};
template <auto F>
inline constexpr MessageEntry OnWmLButtonDown{WM_LBUTTONDOWN, 0, 0, 0, &detail::Mouse<F>};
template <auto F>
inline constexpr MessageEntry OnWmLButtonUp{WM_LBUTTONUP, 0, 0, 0, &detail::Mouse<F>};
template <auto F>
inline constexpr MessageEntry OnWmKeyDown{WM_KEYDOWN, 0, 0, 0, &detail::Key<F>};
template <auto F>
inline constexpr MessageEntry OnWmKeyUp{WM_KEYUP, 0, 0, 0, &detail::Key<F>};
template <auto F>
inline constexpr MessageEntry OnWmSetFocus{WM_SETFOCUS, 0, 0, 0, &detail::Focus<F>};
template <auto F>
inline constexpr MessageEntry OnWmKillFocus{WM_KILLFOCUS, 0, 0, 0, &detail::Focus<F>};
template <auto F>
inline constexpr MessageEntry OnWmSysCommand{WM_SYSCOMMAND, 0, 0, 0, &detail::SysCommand<F>};
template <auto F>
inline constexpr MessageEntry OnWmQueryDragIcon{WM_QUERYDRAGICON, 0, 0, 0,
                                                &detail::ReturnsHandle<F>};
template <auto F>
inline constexpr MessageEntry OnWmInitDialog{WM_INITDIALOG, 0, 0, 0, &detail::ReturnsBool<F>};
// A plain command (notification code 0) with an id in [first, last]; the
// handler takes the id, or nothing.
template <UINT first, UINT last, auto F>
inline constexpr MessageEntry OnCommandRange{WM_COMMAND, 0, first, last, &detail::Command<F>};
template <UINT id, auto F>
inline constexpr MessageEntry OnCommand{WM_COMMAND, 0, id, id, &detail::NoArgs<F>};

// Finds the entry for a message along the chain of tables, or null.
const MessageEntry* FindEntry(const MessageMap* map, UINT message, WPARAM wParam);

} // namespace winsys
