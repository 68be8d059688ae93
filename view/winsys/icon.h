// Icons: a resource decoded once on first load and shared for the life of the
// process, so a handle never needs releasing.
#pragma once

#include <vector>

#include "view/winsys/surface.h"
#include "view/winsys/types.h"

struct Icon {
    UINT id = 0;
    std::vector<winsys::Bitmap> images; // as the resource lists them

    // The image of exactly `size` pixels, else the nearest larger, else the largest.
    const winsys::Bitmap* Best(int size) const;
};

namespace winsys {
// Null when the program has no such icon.
HICON LoadIconResource(UINT id);
} // namespace winsys
