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

// What one more put costs, in pixels copied. A request alone costs Xvfb
// about 4 µs beside the 100 µs of a whole 600 x 400 picture, about 9,000
// pixels, but each put also tells a compositor (or any client watching the
// window's damage) of its box, and on the whole program held turning the
// cube, one box around the cube's damage (about 140,000 pixels) cost the
// program and its server 5 % less a tick than the three to six boxes of a
// join at 4,096 (bench/README.md, "The damage's joins"). At this bound the
// turning cube goes in one or two puts, while two small figures far apart,
// say a button's focus mark and an edge, still go apart.
constexpr long kPutPixels = 32768;

} // namespace winsys
