// SPDX-License-Identifier: MIT
// How a surface's damage reaches the screen: each rectangle is a request of
// its own, which costs the display server about as much as copying some
// pixels, so rectangles close to each other go as one box around them,
// where the pixels it adds cost less than the request it saves. A region's
// union puts only the damaged pixels but bands them into three to nine times
// the puts (BM_DamageJoin in bench/frame_bench.cpp).
#pragma once

#include "view/winsys/raster/surface.h"

namespace winsys {

// The damage with rectangles joined while the box around two of them holds
// at most `requestPixels` pixels that neither does. Every damaged pixel stays
// covered; the result may overlap where boxes joined. Whole damage is kept.
SurfaceDamage CoalesceDamage(const SurfaceDamage& damage, long requestPixels);

// What one more put costs the X server, in pixels copied. Held on Xvfb, a
// put cost it about 4 µs beside the 100 µs of a whole 600 x 400 picture, so
// about 9,000 pixels; on the cube's damage a lower bound joins less than
// that pays, and a higher one joins it all into one box.
constexpr long kPutPixels = 4096;

} // namespace winsys
