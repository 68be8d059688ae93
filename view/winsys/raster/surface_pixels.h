// SPDX-License-Identifier: MIT
// Where a surface's pixels live: on the heap, or in memory that the backend
// gives a window, such as a segment that the display server reads straight
// from. Readers see the same vector of pixels either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace winsys {

// Pixels are 32-bit 0xAARRGGBB; the client surface is opaque (alpha 0xFF).
using Pixel = std::uint32_t;

// Memory for one surface's pixels, provided by a backend. Something outside
// the program may read it, so nothing draws into it before AwaitReaders.
class SurfaceMemory {
public:
    // Room for `count` pixels, valid until the next call or until this object
    // goes; null when there is none to give, and the pixels stay on the heap.
    virtual Pixel* Allocate(std::size_t count) = 0;
    // Returns once nothing outside the program reads the memory any more.
    virtual void AwaitReaders() = 0;

protected:
    ~SurfaceMemory() = default;
};

// A surface's pixels, row-major. A copy is always on the heap: it is a
// picture, not the window's memory.
//
// Non-const access is a write that the surface's record of its figures
// cannot account for, and so is any change of size or memory: each one
// clears Accounted(), and the surface's next fill of the whole picture is a
// full one. A pointer so obtained is good for writing until the next figure.
class SurfacePixels {
public:
    using value_type = Pixel;
    using size_type = std::size_t;
    using reference = Pixel&;
    using const_reference = const Pixel&;
    using iterator = Pixel*;
    using const_iterator = const Pixel*;

    SurfacePixels() = default;
    SurfacePixels(const SurfacePixels& other);
    SurfacePixels(SurfacePixels&& other) noexcept;
    // Assigned pixels go where this object keeps its own.
    SurfacePixels& operator=(const SurfacePixels& other);
    SurfacePixels& operator=(SurfacePixels&& other) noexcept;
    ~SurfacePixels() = default;

    Pixel* data() { return Outside(); }
    const Pixel* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Pixel& operator[](std::size_t i) { return Outside()[i]; }
    const Pixel& operator[](std::size_t i) const { return m_data[i]; }
    Pixel* begin() { return Outside(); }
    Pixel* end() { return Outside() + m_size; }
    const Pixel* begin() const { return m_data; }
    const Pixel* end() const { return m_data + m_size; }

    // `count` pixels of one colour, in the memory when one is in use and it
    // has room, else on the heap.
    void assign(std::size_t count, Pixel fill);
    // Moves the pixels into the memory, or back onto the heap for null.
    // False when the memory has no room for them: they stay where they were.
    bool UseMemory(SurfaceMemory* memory);
    SurfaceMemory* Memory() const { return m_memory; }
    // Before drawing: waits until nothing outside the program reads the pixels.
    void AwaitReaders() const {
        if (m_memory != nullptr)
            m_memory->AwaitReaders();
    }

    // True while every write since the surface last took its record came
    // from its figures.
    bool Accounted() const { return m_accounted; }

    friend bool operator==(const SurfacePixels& a, const SurfacePixels& b);
    friend bool operator==(const SurfacePixels& a, const std::vector<Pixel>& b);

private:
    // The figures' own access, which the surface records (surface.cpp).
    friend class SurfaceDrawing;

    Pixel* Outside() {
        m_accounted = false;
        return m_data;
    }
    void CopyFrom(const Pixel* from, std::size_t count);

    std::vector<Pixel> m_heap;
    Pixel* m_data = nullptr;
    std::size_t m_size = 0;
    SurfaceMemory* m_memory = nullptr;
    bool m_accounted = false;
};

} // namespace winsys
