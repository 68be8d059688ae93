// The default font's glyphs, rasterised once by the toolkit into coverage
// masks that the layer's text drawing blends into a surface.
#pragma once

#include "view/winsys/surface.h"

class QFont;

namespace winsys {

// Renders a font's glyphs for U+0020..U+00FF, and '?' for the rest, into masks.
Font RenderFont(const QFont& font);

} // namespace winsys
