// SPDX-License-Identifier: MIT
#include "view/winsys/icon.h"

#include <map>
#include <memory>

#include "view/winsys/backend.h"
#include "view/winsys/resources.h"

// Chooses the image of an icon that suits a wanted pixel size, and hands out shared icons by
// resource id. LoadIconResource only ties an icon to its resource; the first call to Images
// decodes through the current backend, and both choosers go through it.
const std::vector<winsys::Bitmap>& Icon::Images() const {
    if (Undecoded()) {
        // Set before decoding, so an image that fails is left out and not tried again.
        decoded = true;
        for (const winsys::IconImage& image : resource->images) {
            winsys::Bitmap bitmap;
            if (winsys::CurrentBackend().DecodeIconImage(image, bitmap))
                images.push_back(std::move(bitmap));
        }
    }
    return images;
}

const winsys::Bitmap* Icon::Best(int size) const {
    const winsys::Bitmap* best = nullptr;
    for (const winsys::Bitmap& image : Images()) {
        if (image.width == size)
            return &image;
        bool larger = image.width > size;
        // With widths 16, 32 and 48, size 20 gives 32, the nearest larger, and size 64 gives 48,
        // the largest there is.
        if (best == nullptr || (larger && (best->width < size || image.width < best->width)) ||
            (!larger && best->width < size && image.width > best->width))
            best = &image;
    }
    return best;
}

const winsys::Bitmap* Icon::Sharpest(int size) const {
    const winsys::Bitmap* divisor = nullptr;
    for (const winsys::Bitmap& image : Images()) {
        if (image.width == size)
            return &image;
        // The width test guards the remainder against division by zero. For size 96, widths 16, 32
        // and 48 all divide it, and 48 wins.
        if (image.width > 0 && size % image.width == 0 &&
            (divisor == nullptr || image.width > divisor->width))
            divisor = &image;
    }
    return divisor != nullptr ? divisor : Best(size);
}

namespace winsys {

HICON LoadIconResource(UINT id) {
    // Made once and kept: icons loaded from the program are shared.
    static std::map<UINT, std::unique_ptr<Icon>> loaded;
    if (auto it = loaded.find(id); it != loaded.end())
        return it->second.get();
    const IconResource* resource = FindIcon(id);
    // A missing icon is not remembered, so the next call searches again.
    if (resource == nullptr)
        return nullptr;
    auto icon = std::make_unique<Icon>();
    icon->resource = resource;
    // Taken before the move; the icon stays at the same address when the map takes ownership.
    HICON handle = icon.get();
    loaded.emplace(id, std::move(icon));
    return handle;
}

} // namespace winsys
