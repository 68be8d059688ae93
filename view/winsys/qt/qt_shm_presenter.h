// A window's surface in a shared-memory segment that the X server reads
// straight from: drawing needs no copy, and presenting is one request on the
// backend's own connection (qt_shm_display.h). The server says when it has
// read the picture; the next drawing waits for that (AwaitReaders), so it
// never reads a picture half drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "view/winsys/surface_pixels.h"

struct xcb_connection_t;

namespace winsys {

class ShmDisplay;

class ShmPresenter final : public SurfaceMemory {
public:
    explicit ShmPresenter(ShmDisplay& display) : m_display(display) {}
    // Waits for the last present, then lets go of the segment. Before the
    // window goes: a present still on its way to a window already destroyed
    // would be refused.
    ~ShmPresenter();
    ShmPresenter(const ShmPresenter&) = delete;
    ShmPresenter& operator=(const ShmPresenter&) = delete;

    Pixel* Allocate(std::size_t count) override;
    void AwaitReaders() override;

    // Why the last Allocate or Fits failed.
    const std::string& WhyNot() const { return m_whyNot; }
    // Whether the window takes the segment's pictures: one of the screen's
    // own depth and visual. Asked on the connection that made the window,
    // so that the server has made it before the first present.
    bool Fits(xcb_connection_t* owner, std::uint32_t window);
    // Puts the picture of width x height pixels at the window's top left,
    // unless the connection is gone.
    void Put(std::uint32_t window, int width, int height);

private:
    void Free();

    ShmDisplay& m_display;
    Pixel* m_pixels = nullptr;
    std::size_t m_count = 0;
    std::uint32_t m_segment = 0;
    bool m_pending = false;
    std::uint32_t m_sequence = 0;
    std::string m_whyNot;
};

} // namespace winsys
