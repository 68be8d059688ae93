// Boxes of a surface waiting to get its background back, kept in 64 slots
// and found by the bands of rows they cross, so that a figure asks only
// after those near its own rows.
#pragma once

#include <bit>
#include <cstdint>

#include "view/winsys/raster/pixel_box.h"

namespace winsys {

class PendingBoxes {
public:
    // Empty, the bands spread over `height` rows.
    void Reset(int height) {
        Clear();
        m_shift = 0;
        while (height > 0 && ((height - 1) >> m_shift) >= kBands)
            ++m_shift;
    }
    void Clear() {
        m_used = 0;
        for (std::uint64_t& band : m_bands)
            band = 0;
    }
    bool Empty() const { return m_used == 0; }

    // False, and nothing kept, when every slot is taken.
    bool Add(const PixelBox& b) {
        if (~m_used == 0)
            return false;
        const int slot = std::countr_zero(~m_used);
        const std::uint64_t bit = std::uint64_t(1) << slot;
        m_boxes[slot] = b;
        m_used |= bit;
        for (int band = Band(b.y0); band <= Band(b.y1 - 1); ++band)
            m_bands[band] |= bit;
        return true;
    }
    void Remove(int slot) {
        const std::uint64_t bit = std::uint64_t(1) << slot;
        const PixelBox& b = m_boxes[slot];
        for (int band = Band(b.y0); band <= Band(b.y1 - 1); ++band)
            m_bands[band] &= ~bit;
        m_used &= ~bit;
    }
    const PixelBox& operator[](int slot) const { return m_boxes[slot]; }

    // The slots whose boxes share a band with rows [y0, y1), y0 < y1.
    std::uint64_t Near(int y0, int y1) const {
        std::uint64_t near = 0;
        for (int band = Band(y0); band <= Band(y1 - 1); ++band)
            near |= m_bands[band];
        return near;
    }
    std::uint64_t Used() const { return m_used; }

private:
    static constexpr int kBands = 16;
    int Band(int y) const { return y >> m_shift; }

    PixelBox m_boxes[64];
    std::uint64_t m_used = 0;
    std::uint64_t m_bands[kBands] = {};
    int m_shift = 0;
};

} // namespace winsys
