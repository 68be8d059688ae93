// SPDX-License-Identifier: MIT
// The default font's glyphs, rasterised by the toolkit into coverage masks
// that the layer's text drawing blends into a surface, each as it is first
// drawn.
#pragma once

#include "view/winsys/raster/surface.h"

class QFont;

namespace winsys {

// A font whose glyphs for U+0020..U+00FF, and '?' for the rest, render into
// masks as they are first asked for, at `scale` device pixels per logical pixel: the font's size is
// scaled so that its cell is as near round(scale * h) pixels high as the font's sizes come, h being
// its cell's height at scale 1.
Font RenderFont(const QFont& font, double scale = 1.0);

} // namespace winsys
