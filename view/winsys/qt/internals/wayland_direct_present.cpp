// SPDX-License-Identifier: MIT
#include "view/winsys/qt/internals/wayland_direct_present.h"

#if VELMORA_QT_NEEDS_WAYLAND_DIRECT_PRESENT

#include <QMargins>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <wayland-client-protocol.h>

#include "view/winsys/qt/internals/native_resource.h"
#include "view/winsys/qt/internals/probe.h"
#include "view/winsys/qt/present/wayland/wayland_display.h"
#include "view/winsys/qt/present/x11/shared_memory.h"

namespace winsys::internals {
namespace {

// Shows a picture on a Wayland subsurface of its own over the toolkit's window, from shared memory
// the compositor reads. Open binds the globals on a private event queue, Attach makes the surface,
// Place sets its position and padding, Size lays out buffers for that padding, and Show commits
// one of them. Place therefore has to run before Size. Show marks a buffer busy, and the release
// event that Read dispatches frees it for FreeBuffer. Detach drops the surface and buffers but
// keeps the bound globals for a later Attach.
Probe g_probe{"wayland_direct_present", "the toolkit paints the window's picture"};

// Damage in buffer pixels came with version 4.
constexpr std::uint32_t kCompositorVersion = 4;

struct Globals {
    std::uint32_t compositor = 0, compositorVersion = 0;
    std::uint32_t subcompositor = 0;
    std::uint32_t shm = 0;
};

// Only notes the names; Open binds them after the roundtrip and takes a name still zero as a
// global that was not announced.
void Global(void* data, wl_registry*, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    auto& found = *static_cast<Globals*>(data);
    if (std::strcmp(interface, "wl_compositor") == 0) {
        found.compositor = name;
        found.compositorVersion = version;
    } else if (std::strcmp(interface, "wl_subcompositor") == 0) {
        found.subcompositor = name;
    } else if (std::strcmp(interface, "wl_shm") == 0) {
        found.shm = name;
    }
}

// Does nothing, but has to exist: libwayland aborts on an event whose listener entry is null.
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

// libwayland keeps the listener's address, not a copy, so it has to outlive the registry.
const wl_registry_listener kRegistryListener{&Global, &GlobalRemove};

// The buffer's busy flag, which the compositor's release clears.
void Release(void* data, wl_buffer*) {
    *static_cast<bool*>(data) = false;
}

const wl_buffer_listener kBufferListener{&Release};

// The window's own surface, which the toolkit's private platform interface
// names while the window is shown.
wl_surface* WindowSurface(QWindow* window) {
    return static_cast<wl_surface*>(WindowResource("surface", window));
}

} // namespace

struct WaylandPicture::Objects {
    // Borrowed from the toolkit: flushed here, never disconnected.
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    // Kept here, not on Open's stack, because the registry holds its address and a global
    // announced later still writes to it when Read dispatches.
    Globals found;
    // The picture's own surface, on the window's.
    wl_surface* surface = nullptr;
    wl_subsurface* subsurface = nullptr;
    wl_shm_pool* pool = nullptr;
    wl_buffer* buffers[kBuffers] = {};
    // Set while the compositor may read the buffer: from its commit to its release.
    bool busy[kBuffers] = {};
    // One mapping that holds all the buffers end to end; bytes is its whole length, as munmap
    // needs it.
    Pixel* pixels = nullptr;
    std::size_t bytes = 0;
};

WaylandPicture::WaylandPicture() : m_objects(std::make_unique<Objects>()) {}

// The subsurface stands for both objects: Attach clears the surface again when the subsurface
// fails.
bool WaylandPicture::Attached() const {
    return m_objects->subsurface != nullptr;
}

// Every early return destroys the half-filled picture, so the destructor tests each handle for
// null. whyNot has to come in empty, since text in it after the checks of the globals counts as a
// failure.
std::unique_ptr<WaylandPicture> WaylandPicture::Open(std::string& whyNot) {
    wl_display* display = WaylandDisplay();
    if (display == nullptr) {
        whyNot = "the toolkit's Wayland connection is not to be had";
        return nullptr;
    }
    std::unique_ptr<WaylandPicture> picture(new WaylandPicture);
    Objects& o = *picture->m_objects;
    o.display = display;
    o.queue = wl_display_create_queue(display);
    if (o.queue == nullptr) {
        whyNot = "no event queue of the program's own";
        return nullptr;
    }
    // The queue is set on a wrapper, not on the shared display, so the registry is on the private
    // queue from its creation and the toolkit's thread cannot dispatch its events first. What is
    // made from the registry inherits the queue, down to the buffers and their release events.
    auto* onQueue = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    if (onQueue == nullptr) {
        whyNot = "no event queue of the program's own";
        return nullptr;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(onQueue), o.queue);
    o.registry = wl_display_get_registry(onQueue);
    wl_proxy_wrapper_destroy(onQueue);
    if (o.registry == nullptr) {
        whyNot = "no registry of the program's own";
        return nullptr;
    }
    Globals& found = o.found;
    wl_registry_add_listener(o.registry, &kRegistryListener, &found);
    // The globals come at once, in answer to the registry's request.
    if (wl_display_roundtrip_queue(display, o.queue) < 0) {
        whyNot = "the compositor does not answer";
        return nullptr;
    }
    if (found.compositor == 0 || found.compositorVersion < kCompositorVersion)
        whyNot = "the compositor has no wl_compositor of version 4";
    else if (found.subcompositor == 0)
        whyNot = "the compositor has no wl_subcompositor";
    else if (found.shm == 0)
        whyNot = "the compositor has no wl_shm";
    if (!whyNot.empty())
        return nullptr;
    // Bound at the version the code needs, even where the compositor announces a later one; the
    // check above has ruled out an earlier one, which would be a protocol error.
    o.compositor = static_cast<wl_compositor*>(wl_registry_bind(
        o.registry, found.compositor, &wl_compositor_interface, kCompositorVersion));
    o.subcompositor = static_cast<wl_subcompositor*>(
        wl_registry_bind(o.registry, found.subcompositor, &wl_subcompositor_interface, 1));
    o.shm = static_cast<wl_shm*>(wl_registry_bind(o.registry, found.shm, &wl_shm_interface, 1));
    if (o.compositor == nullptr || o.subcompositor == nullptr || o.shm == nullptr) {
        whyNot = "the compositor's globals cannot be bound";
        return nullptr;
    }
    wl_display_flush(display);
    return picture;
}

// Goes from the dependent objects to what they rest on: buffers and surfaces first, then the
// globals and the registry, and the queue once no proxy is left on it.
WaylandPicture::~WaylandPicture() {
    Detach();
    Objects& o = *m_objects;
    if (o.display == nullptr)
        return;
    // wl_shm has a destructor request only from version 2, which is not bound.
    if (o.shm != nullptr)
        wl_shm_destroy(o.shm);
    if (o.subcompositor != nullptr)
        wl_subcompositor_destroy(o.subcompositor);
    if (o.compositor != nullptr)
        wl_compositor_destroy(o.compositor);
    if (o.registry != nullptr)
        wl_registry_destroy(o.registry);
    if (o.queue != nullptr)
        wl_event_queue_destroy(o.queue);
    wl_display_flush(o.display);
}

// False with whyNot untouched means not yet, as before the window is shown, and a later call may
// succeed; false with a reason is a real failure.
bool WaylandPicture::Attach(QWindow* window, std::string& whyNot) {
    if (Attached())
        return true;
    Objects& o = *m_objects;
    if (window == nullptr || window->handle() == nullptr)
        return false;
    wl_surface* parent = WindowSurface(window);
    if (parent == nullptr) {
        // Not yet made, as before the window is first shown, or not named.
        if (window->isExposed()) {
            g_probe.Missing("wl_surface for its window");
            whyNot = "the toolkit does not name the window's surface";
        }
        return false;
    }
    o.surface = wl_compositor_create_surface(o.compositor);
    if (o.surface == nullptr) {
        whyNot = "the compositor makes no surface";
        return false;
    }
    o.subsurface = wl_subcompositor_get_subsurface(o.subcompositor, o.surface, parent);
    if (o.subsurface == nullptr) {
        wl_surface_destroy(o.surface);
        o.surface = nullptr;
        whyNot = "the compositor makes no subsurface";
        return false;
    }
    // Its own commits show at once, between the toolkit's of the window.
    wl_subsurface_set_desync(o.subsurface);
    // Input goes through to the window's surface, where the toolkit expects it.
    if (wl_region* none = wl_compositor_create_region(o.compositor)) {
        wl_surface_set_input_region(o.surface, none);
        wl_region_destroy(none);
    }
    // A new subsurface starts at its parent's origin, so a position remembered from an earlier one
    // must not keep Place from sending it.
    m_placed = false;
    return true;
}

void WaylandPicture::Detach() {
    FreeBuffers();
    Objects& o = *m_objects;
    if (o.subsurface != nullptr) {
        wl_subsurface_destroy(o.subsurface);
        wl_surface_destroy(o.surface);
        o.subsurface = nullptr;
        o.surface = nullptr;
        wl_display_flush(o.display);
    }
    m_placed = false;
}

int WaylandPicture::BufferScale(const QWindow& window) {
    const QPlatformWindow* platform = window.handle();
    if (platform == nullptr)
        return 0;
    const qreal scale = platform->devicePixelRatio();
    const qreal whole = std::round(scale);
    return whole >= 1 && whole == scale ? int(whole) : 0;
}

// Splits an origin in buffer pixels into whole surface pixels and a remainder kept as padding:
// with scale 2, a left frame of 3 and originX 5, x is 5 and m_padX is 1.
bool WaylandPicture::Place(const QWindow& window, int originX, int originY, int scale,
                           bool& moved) {
    moved = false;
    const QPlatformWindow* platform = window.handle();
    if (!Attached() || scale <= 0 || platform == nullptr || originX < 0 || originY < 0)
        return false;
    // The window's surface holds the toolkit's own title bar around its
    // content; the platform window's geometry is in the surface's pixels.
    const QMargins frame = platform->frameMargins();
    const int x = frame.left() + originX / scale;
    const int y = frame.top() + originY / scale;
    m_padX = originX % scale;
    m_padY = originY % scale;
    // The padding is already updated here, since it can change while the position stays: at scale
    // 2, originX 4 and 5 share an x. Size notices the difference.
    if (m_placed && x == m_placeX && y == m_placeY)
        return true;
    // A subsurface's position takes effect with the parent surface's next commit, which is not
    // made here; moved tells the caller that one is due.
    moved = true;
    wl_subsurface_set_position(m_objects->subsurface, x, y);
    m_placeX = x;
    m_placeY = y;
    m_placed = true;
    return true;
}

// Also clears a half-built set, as Size calls it on its own failures. Pointers handed out by
// Pixels end here.
void WaylandPicture::FreeBuffers() {
    Objects& o = *m_objects;
    for (int i = 0; i < kBuffers; ++i) {
        if (o.buffers[i] != nullptr)
            wl_buffer_destroy(o.buffers[i]);
        o.buffers[i] = nullptr;
        o.busy[i] = false;
    }
    if (o.pool != nullptr)
        wl_shm_pool_destroy(o.pool);
    o.pool = nullptr;
    if (o.pixels != nullptr)
        munmap(o.pixels, o.bytes);
    o.pixels = nullptr;
    o.bytes = 0;
    m_width = m_height = m_scale = 0;
    m_pictureWidth = m_pictureHeight = 0;
    m_padded = false;
}

// True only when new buffers were made, whose pages are zero and need painting in full. False
// covers both unchanged buffers and failure, and only whyNot tells a reported failure apart.
bool WaylandPicture::Size(int pictureWidth, int pictureHeight, int scale, std::string& whyNot) {
    // A buffer is whole surface pixels: the compositor takes no other size.
    const auto whole = [scale](int n) { return scale > 0 ? (n + scale - 1) / scale * scale : n; };
    // With scale 2, padding 1 and a picture 100 wide, 101 rounds up to 102; that differs from 100,
    // so the buffers get an alpha channel.
    const int width = whole(m_padX + pictureWidth);
    const int height = whole(m_padY + pictureHeight);
    const bool padded = width != pictureWidth || height != pictureHeight;
    if (width == m_width && height == m_height && scale == m_scale &&
        pictureWidth == m_pictureWidth && pictureHeight == m_pictureHeight &&
        m_padX == m_sizedPadX && m_padY == m_sizedPadY && m_objects->pixels != nullptr)
        return false;
    // Comes before the size check, so an empty picture leaves no old buffer for Show to commit.
    FreeBuffers();
    Objects& o = *m_objects;
    if (!Attached() || pictureWidth <= 0 || pictureHeight <= 0 || scale <= 0)
        return false;
    const std::size_t one = std::size_t(width) * std::size_t(height) * sizeof(Pixel);
    // The protocol carries stride, offsets and pool size as signed 32-bit numbers: the first test
    // bounds a row, the second all buffers together.
    if (width > std::numeric_limits<std::int32_t>::max() / int(sizeof(Pixel)) ||
        one > std::size_t(std::numeric_limits<std::int32_t>::max()) / kBuffers) {
        whyNot = "the surface has no size a buffer can take";
        return false;
    }
    // One pool for all: a buffer's pages take memory only once written, so
    // the third costs nothing until the compositor holds both others.
    const std::size_t bytes = one * kBuffers;
    int fd = -1;
    void* mapped = MapSharedMemory("velmora-picture", bytes, fd, whyNot);
    if (mapped == nullptr)
        return false;
    // The library sends a copy of the descriptor with the request.
    o.pool = wl_shm_create_pool(o.shm, fd, std::int32_t(bytes));
    close(fd);
    // Stored before the pool is checked, so that FreeBuffers can unmap the memory if the pool
    // failed.
    o.pixels = static_cast<Pixel*>(mapped);
    o.bytes = bytes;
    if (o.pool == nullptr) {
        whyNot = "the compositor makes no shared-memory pool";
        FreeBuffers();
        return false;
    }
    const auto stride = std::int32_t(std::size_t(width) * sizeof(Pixel));
    for (int i = 0; i < kBuffers; ++i) {
        // 0xAARRGGBB in the machine's order is the protocol's XRGB8888, and
        // with its alpha ARGB8888, which the padding needs: its fresh pages
        // are zero, transparent, and show the window's surface below.
        o.buffers[i] = wl_shm_pool_create_buffer(
            o.pool, std::int32_t(one * std::size_t(i)), std::int32_t(width), std::int32_t(height),
            stride, padded ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888);
        if (o.buffers[i] == nullptr) {
            whyNot = "the compositor makes no buffer";
            FreeBuffers();
            return false;
        }
        wl_buffer_add_listener(o.buffers[i], &kBufferListener, &o.busy[i]);
    }
    // Scale and opaque region stay pending until Show commits, so they take effect together with
    // the first buffer of the new size.
    wl_surface_set_buffer_scale(o.surface, std::int32_t(scale));
    // The picture is opaque: the compositor need not draw what lies below
    // the surface pixels it covers whole.
    if (wl_region* opaque = wl_compositor_create_region(o.compositor)) {
        // The near edges round up and the far edges down, leaving out partly covered pixels:
        // padding 1, width 100 and scale 2 give left 1 and a width of 101 / 2 - 1 = 49.
        const int left = (m_padX + scale - 1) / scale;
        const int top = (m_padY + scale - 1) / scale;
        wl_region_add(opaque, left, top, (m_padX + pictureWidth) / scale - left,
                      (m_padY + pictureHeight) / scale - top);
        wl_surface_set_opaque_region(o.surface, opaque);
        wl_region_destroy(opaque);
    }
    // Recorded only on success; after a failure the sizes stay zero and the next call tries again.
    m_width = width;
    m_height = height;
    m_scale = scale;
    m_pictureWidth = pictureWidth;
    m_pictureHeight = pictureHeight;
    m_sizedPadX = m_padX;
    m_sizedPadY = m_padY;
    m_padded = padded;
    return true;
}

// Release events wait in the private queue until this runs, so a buffer comes free for FreeBuffer
// only after a Read.
void WaylandPicture::Read() {
    const Objects& o = *m_objects;
    // What the toolkit's event thread has read for the queue; no wait.
    if (o.queue != nullptr)
        wl_display_dispatch_queue_pending(o.display, o.queue);
}

// Gives -1 while the compositor holds every buffer, and also when none has been made.
int WaylandPicture::FreeBuffer() const {
    const Objects& o = *m_objects;
    for (int i = 0; i < kBuffers; ++i)
        if (o.buffers[i] != nullptr && !o.busy[i])
            return i;
    return -1;
}

// Points at the buffer's first pixel, padding included. Rows are m_width pixels apart, not the
// picture's width, and the picture itself begins m_padX across and m_padY down.
Pixel* WaylandPicture::Pixels(int buffer) const {
    const Objects& o = *m_objects;
    if (o.pixels == nullptr || buffer < 0 || buffer >= kBuffers)
        return nullptr;
    return o.pixels + std::size_t(buffer) * std::size_t(m_width) * std::size_t(m_height);
}

// Damage is in the picture's pixels, with right and bottom exclusive: at padding 1, a rectangle
// from 10 to 30 becomes x 11 and width 20.
void WaylandPicture::Show(int buffer, std::span<const PixelRect> damage) {
    Objects& o = *m_objects;
    if (!Attached() || buffer < 0 || buffer >= kBuffers || o.buffers[buffer] == nullptr)
        return;
    wl_surface_attach(o.surface, o.buffers[buffer], 0, 0);
    for (const PixelRect& r : damage)
        wl_surface_damage_buffer(o.surface, m_padX + r.left, m_padY + r.top, r.right - r.left,
                                 r.bottom - r.top);
    wl_surface_commit(o.surface);
    // From here the pixels are the compositor's to read and must not be written. Setting the flag
    // after the commit loses no release, as its handler runs only when the queue is dispatched.
    o.busy[buffer] = true;
    // Without the flush the requests could sit in the client's buffer until something else sends
    // them.
    wl_display_flush(o.display);
}

} // namespace winsys::internals

#endif
