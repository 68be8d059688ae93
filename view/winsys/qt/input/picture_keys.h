// SPDX-License-Identifier: MIT
// The keys that move about the picture and press in it, Tab, the arrows and
// Space, as the picture's own key messages. The others go on to the window.
#pragma once

#include <set>

#include "view/winsys/types.h"

class QKeyEvent;

namespace winsys {

class QtClientWidget;

class PictureKeys {
public:
    // Sends its messages through the view.
    explicit PictureKeys(QtClientWidget& view) : m_view(view) {}
    PictureKeys(const PictureKeys&) = delete;
    PictureKeys& operator=(const PictureKeys&) = delete;

    // Sends a press or release of one of the picture's keys as WM_KEYDOWN
    // or WM_KEYUP, and takes the event; false for any other key.
    bool Send(QKeyEvent& event);
    // The keys' releases go elsewhere from now on.
    void FocusLeft() { m_down.clear(); }

private:
    QtClientWidget& m_view;
    // The picture's keys that are down, as far as the view has seen.
    std::set<UINT> m_down;
};

} // namespace winsys
