// Icons: a resource decoded once on first load and shared for the life of the
// process, so a handle never needs releasing.
#pragma once

#include <vector>

#include "view/winsys/surface.h"
#include "view/winsys/types.h"

struct Icon {
    std::vector<winsys::Bitmap> images; // as the resource lists them

    // The image of exactly `size` pixels, else the nearest larger, else the largest.
    const winsys::Bitmap* Best(int size) const;
    // The image to enlarge to `size` pixels without blurring it: the one of
    // exactly that size, else the largest whose size divides `size` a whole
    // number of times; where there is neither, Best.
    const winsys::Bitmap* Sharpest(int size) const;
};

namespace winsys {
// Null when the program has no such icon.
HICON LoadIconResource(UINT id);
} // namespace winsys
