// SPDX-License-Identifier: MIT
// How a client widget, the picture view, shows its CWnd's surface: the
// toolkit paints it as any other widget (toolkit_painting.h), the X
// server takes it straight from shared memory (shm_presenter.h), or a
// Wayland compositor from buffers of the program's own (wayland_presenter.h).
// The view holds one and never knows which; the choice is the factory's
// (picture_output_factory.h).
#pragma once

#include <string>

namespace winsys {

class PictureOutput {
public:
    // Whatever the output set up goes with it, before the view's window.
    virtual ~PictureOutput() = default;

    // Puts the surface on screen now.
    virtual void Present() = 0;
    // The view's paint event: it was exposed, or asked to be painted.
    virtual void Expose() = 0;
    // What the output needs of the view: a native window of its own, which
    // the toolkit never paints, with no paint engine behind its paint
    // events; or nothing but the toolkit's own painting.
    virtual bool NeedsOwnWindow() const = 0;
    // Whether it still shows the surface once the surface was made again at
    // a new size; false, with why, when the toolkit is to paint it instead.
    virtual bool Follows(std::string& whyNot) const {
        (void)whyNot;
        return true;
    }
};

} // namespace winsys
