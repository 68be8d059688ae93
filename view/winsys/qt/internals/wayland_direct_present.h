// SPDX-License-Identifier: MIT
// A window's picture shown on Wayland from shared-memory buffers of the
// program's own, rather than through the toolkit's painter and backing store,
// which copy the picture, flush and commit the whole window and wake the
// toolkit's threads with three compositor events a frame. The buffers go on a
// subsurface of the window's own surface, which the toolkit names only
// through its private platform interface; the toolkit keeps drawing its title
// bar and menu bar on that surface, below the subsurface. The program's
// objects are on an event queue of its own, which only the main thread
// dispatches, so the toolkit's threads never call their listeners.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "view/winsys/qt/internals/releases.h"
#include "view/winsys/raster/surface.h"

class QWindow;

namespace winsys::internals {

class WaylandPicture {
public:
    // Two in turn; the third only while the compositor holds both.
    static constexpr int kBuffers = 3;

    // The compositor's globals bound on a queue of the program's own; null,
    // with the reason, where the platform is not Wayland or the compositor
    // lacks what the picture needs (a compositor of version 4, for the
    // damage in buffer pixels, a subcompositor, shared memory).
    static std::unique_ptr<WaylandPicture> Open(std::string& whyNot);
    // Every object of the program's own goes, and the queue: before the
    // window's surface does, and before the toolkit's display.
    ~WaylandPicture();
    WaylandPicture(const WaylandPicture&) = delete;
    WaylandPicture& operator=(const WaylandPicture&) = delete;

    // The subsurface on `window`'s surface, made the first time the toolkit
    // has one: false while it has none yet, or with `whyNot` set when the
    // toolkit does not name it.
    bool Attach(QWindow* window, std::string& whyNot);
    // The window's surface goes, or went: the subsurface and the buffers go
    // with it, and the next Attach makes them anew.
    void Detach();
    bool Attached() const;

    // The window's buffer pixels per pixel of its surface: the compositor's
    // scale, without the toolkit's own scaling of what it draws; 0 where it
    // is not a whole number. The surface's device pixels are buffer pixels.
    static int BufferScale(const QWindow& window);
    // Puts the picture's top-left at `origin`, in device pixels of the
    // window's content, at the window's whole buffer scale. The subsurface
    // goes at the surface pixel that holds the origin, and where the origin
    // falls inside one, as at a ratio of the toolkit's own that is not
    // whole, the picture starts that many buffer pixels into the buffers
    // (PadX, PadY), with the pixels before it transparent. Takes effect as
    // the toolkit next commits the window's surface; `moved` says it moved.
    bool Place(const QWindow& window, int originX, int originY, int scale, bool& moved);
    // The buffers, for a picture of width x height pixels shown at `scale`
    // from the place's padding, made anew when any of these changes: true
    // then, and their pixels are unknown but for the padding's. Each is
    // whole surface pixels, the padding and the picture's end rounded up.
    bool Size(int width, int height, int scale, std::string& whyNot);
    // Where the picture starts in the buffers; whether anything else of them
    // shows, transparent, around it.
    int PadX() const { return m_padX; }
    int PadY() const { return m_padY; }
    bool Padded() const { return m_padded; }

    // Reads what the compositor has sent since: which buffers it released.
    void Read();
    // The first buffer the compositor does not read, or -1.
    int FreeBuffer() const;
    Pixel* Pixels(int buffer) const;
    // The buffers' size, in their pixels: the picture's and its padding.
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Shows the buffer, with the rectangles that changed since the last
    // buffer shown, in the picture's pixels.
    void Show(int buffer, std::span<const PixelRect> damage);

private:
    struct Objects;
    WaylandPicture();
    void FreeBuffers();

    std::unique_ptr<Objects> m_objects;
    int m_width = 0;
    int m_height = 0;
    int m_scale = 0;
    int m_placeX = 0;
    int m_placeY = 0;
    bool m_placed = false;
    int m_padX = 0;
    int m_padY = 0;
    bool m_padded = false;
    // The picture's own size and padding, within the buffers' Width x Height.
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    int m_sizedPadX = 0;
    int m_sizedPadY = 0;
};

} // namespace winsys::internals
