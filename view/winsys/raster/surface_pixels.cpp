// SPDX-License-Identifier: MIT
#include "view/winsys/raster/surface_pixels.h"

#include <algorithm>
#include <utility>

namespace winsys {

// The members are initialised in the order they are declared, so m_heap is filled before m_data
// points into it. m_memory and m_accounted keep their defaults, and reading through the const
// source leaves its own flag alone.
SurfacePixels::SurfacePixels(const SurfacePixels& other)
    : m_heap(other.begin(), other.end()), m_data(m_heap.data()), m_size(m_heap.size()) {}

SurfacePixels::SurfacePixels(SurfacePixels&& other) noexcept
    : m_heap(std::move(other.m_heap)), m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)), m_memory(std::exchange(other.m_memory, nullptr)),
      m_accounted(std::exchange(other.m_accounted, false)) {
    // A moved-from vector's contents are unspecified; clearing it matches the null pointer and
    // zero size left in the source.
    other.m_heap.clear();
}

SurfacePixels& SurfacePixels::operator=(const SurfacePixels& other) {
    // Cleared ahead of the self-assignment test, so even assigning an object to itself drops the
    // record.
    m_accounted = false;
    if (this != &other)
        CopyFrom(other.data(), other.size());
    return *this;
}

SurfacePixels& SurfacePixels::operator=(SurfacePixels&& other) noexcept {
    if (this != &other) {
        // A vector that is moved keeps its buffer, so the pointer into it stays good.
        m_heap = std::move(other.m_heap);
        other.m_heap.clear();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_memory = std::exchange(other.m_memory, nullptr);
        m_accounted = std::exchange(other.m_accounted, false);
    }
    return *this;
}

void SurfacePixels::assign(std::size_t count, Pixel fill) {
    m_accounted = false;
    Pixel* to = nullptr;
    if (m_memory != nullptr) {
        // Allocate ends the old room's validity, so outside readers must be done before it is
        // called.
        m_memory->AwaitReaders();
        to = count > 0 ? m_memory->Allocate(count) : nullptr;
        // A count of 0 also lands here: the object lets go of its memory, and later sizes go on
        // the heap.
        if (to == nullptr)
            m_memory = nullptr;
    }
    if (to != nullptr) {
        // Swapping with an empty vector frees the buffer, where clear() would keep its capacity.
        std::vector<Pixel>().swap(m_heap);
        m_data = to;
        std::fill_n(m_data, count, fill);
    } else {
        m_heap.assign(count, fill);
        m_data = m_heap.data();
    }
    m_size = count;
}

bool SurfacePixels::UseMemory(SurfaceMemory* memory) {
    if (memory == m_memory)
        return true;
    // Even a failed move may have given the memory's old room away.
    m_accounted = false;
    if (memory == nullptr) {
        std::vector<Pixel> heap(begin(), end());
        m_heap.swap(heap);
        m_data = m_heap.data();
        m_memory = nullptr;
        return true;
    }
    if (m_size > 0) {
        Pixel* to = memory->Allocate(m_size);
        if (to == nullptr)
            return false;
        std::copy_n(m_data, m_size, to);
        m_data = to;
        // Only now may the heap go, since m_data pointed into it until the copy was done.
        std::vector<Pixel>().swap(m_heap);
    }
    // With no pixels yet, the memory is just remembered, and the next assign or CopyFrom asks it
    // for room.
    m_memory = memory;
    return true;
}

void SurfacePixels::CopyFrom(const Pixel* from, std::size_t count) {
    if (m_memory != nullptr) {
        m_memory->AwaitReaders();
        // An equal count reuses the room already held, without a call to Allocate.
        if (count != m_size) {
            // The memory's old room goes with this call, whatever it answers.
            Pixel* to = count > 0 ? m_memory->Allocate(count) : nullptr;
            if (to == nullptr)
                m_memory = nullptr;
            m_data = to;
            m_size = count;
        }
        if (m_memory != nullptr) {
            std::copy_n(from, count, m_data);
            return;
        }
    }
    std::vector<Pixel> heap(from, from + count);
    m_heap.swap(heap);
    m_data = m_heap.data();
    m_size = count;
}

bool operator==(const SurfacePixels& a, const SurfacePixels& b) {
    // Compares sizes and values only, so a heap copy equals its original in memory. The const
    // iterators leave both flags as they are.
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool operator==(const SurfacePixels& a, const std::vector<Pixel>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace winsys
