// SPDX-License-Identifier: MIT
// Icons: a resource loaded once and shared for the life of the process, so a
// handle never needs releasing; its images are decoded as they are first
// asked for.
#pragma once

#include <vector>

#include "view/winsys/raster/surface.h"
#include "view/winsys/types.h"

namespace winsys {
struct IconResource;
}

struct Icon {
    // A made icon's images; an icon of the program's resources decodes its
    // own into it, as the resource lists them, the first time Images() is
    // called. A backend that shows the resource's images itself, as a window
    // icon, may leave them undecoded.
    mutable std::vector<winsys::Bitmap> images;
    const winsys::IconResource* resource = nullptr;
    mutable bool decoded = false;

    const std::vector<winsys::Bitmap>& Images() const;
    // Whether Images() would decode: the images are the resource's still.
    bool Undecoded() const { return resource != nullptr && !decoded; }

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
