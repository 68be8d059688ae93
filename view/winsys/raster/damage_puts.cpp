// SPDX-License-Identifier: MIT
#include "view/winsys/raster/damage_puts.h"

#include <algorithm>
#include <cstdint>

namespace winsys {
namespace {

// The sides are widened to 64 bits before the product, which could overflow 32.
std::int64_t Area(const PixelRect& r) {
    return std::int64_t(r.right - r.left) * std::int64_t(r.bottom - r.top);
}

PixelRect Around(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

} // namespace

SurfaceDamage CoalesceDamage(const SurfaceDamage& damage, long requestPixels) {
    SurfaceDamage out = damage;
    if (out.whole)
        return out;
    auto& r = out.rects;
    int n = 0;
    // Empty rectangles are dropped, since Around would stretch a box to reach them.
    for (const PixelRect& rect : damage.Rects())
        if (rect.left < rect.right && rect.top < rect.bottom)
            r[std::size_t(n++)] = rect;
    // Joined boxes may overlap others, whose shared pixels then count
    // against the waste: overlapping boxes join sooner, as they should.
    for (bool joined = true; joined;) {
        // A box grown in this pass may now suit one at a smaller index, so passes repeat until
        // none joins; each join lowers n, so this ends.
        joined = false;
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n;) {
                const PixelRect box = Around(r[std::size_t(i)], r[std::size_t(j)]);
                // Columns 0 to 10 and 20 to 30, both 10 rows high, waste 300 - 100 - 100 = 100.
                const std::int64_t waste =
                    Area(box) - Area(r[std::size_t(i)]) - Area(r[std::size_t(j)]);
                if (waste > requestPixels) {
                    ++j;
                    continue;
                }
                r[std::size_t(i)] = box;
                // The last box fills the freed slot, so order is not kept.
                r[std::size_t(j)] = r[std::size_t(--n)];
                joined = true;
                // Box i has grown: those it passed over are tried again.
                j = i + 1;
            }
        }
    }
    out.count = n;
    return out;
}

} // namespace winsys
