// SPDX-License-Identifier: MIT
// The picture painted by the toolkit, as any other widget: the surface
// drawn in place with a painter in the view's paint event, each surface
// pixel one device pixel of the window: the surface is at the window's scale.
#pragma once

#include "view/winsys/qt/present/picture_output.h"

namespace winsys {

struct Surface;
class QtClientWidget;

class ToolkitPainting final : public PictureOutput {
public:
    ToolkitPainting(QtClientWidget& view, Surface& surface) : m_view(view), m_surface(surface) {}

    // Repaints the whole picture through the toolkit's backing store.
    void Present() override;
    void Expose() override;
    bool NeedsOwnWindow() const override { return false; }

private:
    QtClientWidget& m_view;
    Surface& m_surface;
};

} // namespace winsys
