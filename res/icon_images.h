// SPDX-License-Identifier: MIT
// The icon's PNG images, embedded in the library by the build from
// res/icons/velmora-<size>.png (see embed-icons.cmake).
#pragma once

#include <span>

namespace res {

// The PNG file of the image of that size in pixels, or an empty span.
std::span<const unsigned char> IconPng(int size);

} // namespace res
