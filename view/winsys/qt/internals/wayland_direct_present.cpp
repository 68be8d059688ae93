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

// The core protocol's request numbers and its listeners' layouts. Its request
// functions would call the client library, which the program does not link
// (wayland.h).
#include <wayland-client-protocol.h>

#include "view/winsys/qt/internals/native_resource.h"
#include "view/winsys/qt/internals/probe.h"
#include "view/winsys/qt/present/wayland/wayland.h"
#include "view/winsys/qt/present/x11/shared_memory.h"

namespace winsys::internals {
namespace {

Probe g_probe{"wayland_direct_present", "the toolkit paints the window's picture"};

// Damage in buffer pixels came with version 4.
constexpr std::uint32_t kCompositorVersion = 4;

struct Globals {
    std::uint32_t compositor = 0, compositorVersion = 0;
    std::uint32_t subcompositor = 0;
    std::uint32_t shm = 0;
};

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

void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{&Global, &GlobalRemove};

// The buffer's busy flag, which the compositor's release clears.
void Release(void* data, wl_buffer*) {
    *static_cast<bool*>(data) = false;
}

const wl_buffer_listener kBufferListener{&Release};

template <typename Listener>
void (**Table(const Listener& listener))(void) {
    // The listener's layout is the table of functions the library calls.
    return reinterpret_cast<void (**)(void)>(const_cast<Listener*>(&listener));
}

// The window's own surface, which the toolkit's private platform interface
// names while the window is shown.
wl_proxy* WindowSurface(QWindow* window) {
    return static_cast<wl_proxy*>(WindowResource("surface", window));
}

} // namespace

struct WaylandPicture::Objects {
    const WaylandCalls* wayland = nullptr;
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_proxy* registry = nullptr;
    wl_proxy* compositor = nullptr;
    wl_proxy* subcompositor = nullptr;
    wl_proxy* shm = nullptr;
    Globals found;
    // The picture's own surface, on the window's.
    wl_proxy* surface = nullptr;
    wl_proxy* subsurface = nullptr;
    wl_proxy* pool = nullptr;
    wl_proxy* buffers[kBuffers] = {};
    // Set while the compositor may read the buffer: from its commit to its release.
    bool busy[kBuffers] = {};
    Pixel* pixels = nullptr;
    std::size_t bytes = 0;

    // A request that makes no object.
    template <typename... Arguments>
    void Send(wl_proxy* proxy, std::uint32_t opcode, Arguments... arguments) const {
        wayland->proxyMarshalFlags(proxy, opcode, nullptr, wayland->proxyGetVersion(proxy), 0,
                                   arguments...);
    }
    template <typename... Arguments>
    wl_proxy* Make(wl_proxy* proxy, std::uint32_t opcode, const wl_interface* interface,
                   Arguments... arguments) const {
        return wayland->proxyMarshalFlags(proxy, opcode, interface, wayland->proxyGetVersion(proxy),
                                          0, nullptr, arguments...);
    }
    // A destructor request, or the proxy alone for an object that has none.
    void Destroy(wl_proxy*& proxy, std::uint32_t opcode) const {
        if (proxy != nullptr)
            wayland->proxyMarshalFlags(proxy, opcode, nullptr, wayland->proxyGetVersion(proxy),
                                       WL_MARSHAL_FLAG_DESTROY);
        proxy = nullptr;
    }
    void Forget(wl_proxy*& proxy) const {
        if (proxy != nullptr)
            wayland->proxyDestroy(proxy);
        proxy = nullptr;
    }
    wl_proxy* Bind(std::uint32_t name, const wl_interface* interface, std::uint32_t version) const {
        return wayland->proxyMarshalFlags(registry, WL_REGISTRY_BIND, interface, version, 0, name,
                                          interface->name, version, nullptr);
    }
};

WaylandPicture::WaylandPicture() : m_objects(std::make_unique<Objects>()) {}

bool WaylandPicture::Attached() const {
    return m_objects->subsurface != nullptr;
}

std::unique_ptr<WaylandPicture> WaylandPicture::Open(std::string& whyNot) {
    wl_display* display = WaylandDisplay();
    const WaylandCalls* wayland = Wayland();
    if (display == nullptr || wayland == nullptr) {
        whyNot = "the toolkit's Wayland connection is not to be had";
        return nullptr;
    }
    std::unique_ptr<WaylandPicture> picture(new WaylandPicture);
    Objects& o = *picture->m_objects;
    o.wayland = wayland;
    o.display = display;
    o.queue = wayland->displayCreateQueue(display);
    if (o.queue == nullptr) {
        whyNot = "no event queue of the program's own";
        return nullptr;
    }
    auto* onQueue = static_cast<wl_proxy*>(wayland->proxyCreateWrapper(display));
    if (onQueue == nullptr) {
        whyNot = "no event queue of the program's own";
        return nullptr;
    }
    wayland->proxySetQueue(onQueue, o.queue);
    o.registry = o.Make(onQueue, WL_DISPLAY_GET_REGISTRY, wayland->registryInterface);
    wayland->proxyWrapperDestroy(onQueue);
    if (o.registry == nullptr) {
        whyNot = "no registry of the program's own";
        return nullptr;
    }
    Globals& found = o.found;
    wayland->proxyAddListener(o.registry, Table(kRegistryListener), &found);
    // The globals come at once, in answer to the registry's request.
    if (wayland->displayRoundtripQueue(display, o.queue) < 0) {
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
    o.compositor = o.Bind(found.compositor, wayland->compositorInterface, kCompositorVersion);
    o.subcompositor = o.Bind(found.subcompositor, wayland->subcompositorInterface, 1);
    o.shm = o.Bind(found.shm, wayland->shmInterface, 1);
    if (o.compositor == nullptr || o.subcompositor == nullptr || o.shm == nullptr) {
        whyNot = "the compositor's globals cannot be bound";
        return nullptr;
    }
    wayland->displayFlush(display);
    return picture;
}

WaylandPicture::~WaylandPicture() {
    Detach();
    Objects& o = *m_objects;
    if (o.wayland == nullptr)
        return;
    // wl_shm has a destructor request only from version 2, which is not bound.
    o.Forget(o.shm);
    o.Destroy(o.subcompositor, WL_SUBCOMPOSITOR_DESTROY);
    o.Forget(o.compositor);
    o.Forget(o.registry);
    if (o.queue != nullptr)
        o.wayland->eventQueueDestroy(o.queue);
    o.queue = nullptr;
    o.wayland->displayFlush(o.display);
}

bool WaylandPicture::Attach(QWindow* window, std::string& whyNot) {
    if (Attached())
        return true;
    Objects& o = *m_objects;
    if (window == nullptr || window->handle() == nullptr)
        return false;
    wl_proxy* parent = WindowSurface(window);
    if (parent == nullptr) {
        // Not yet made, as before the window is first shown, or not named.
        if (window->isExposed()) {
            g_probe.Missing("wl_surface for its window");
            whyNot = "the toolkit does not name the window's surface";
        }
        return false;
    }
    o.surface = o.Make(o.compositor, WL_COMPOSITOR_CREATE_SURFACE, o.wayland->surfaceInterface);
    if (o.surface == nullptr) {
        whyNot = "the compositor makes no surface";
        return false;
    }
    auto* subsurface = o.Make(o.subcompositor, WL_SUBCOMPOSITOR_GET_SUBSURFACE,
                              o.wayland->subsurfaceInterface, o.surface, parent);
    if (subsurface == nullptr) {
        o.Destroy(o.surface, WL_SURFACE_DESTROY);
        whyNot = "the compositor makes no subsurface";
        return false;
    }
    o.subsurface = subsurface;
    // Its own commits show at once, between the toolkit's of the window.
    o.Send(subsurface, WL_SUBSURFACE_SET_DESYNC);
    // Input goes through to the window's surface, where the toolkit expects it.
    wl_proxy* none = o.Make(o.compositor, WL_COMPOSITOR_CREATE_REGION, o.wayland->regionInterface);
    if (none != nullptr) {
        o.Send(o.surface, WL_SURFACE_SET_INPUT_REGION, none);
        o.Destroy(none, WL_REGION_DESTROY);
    }
    m_placed = false;
    return true;
}

void WaylandPicture::Detach() {
    FreeBuffers();
    Objects& o = *m_objects;
    if (o.subsurface != nullptr) {
        o.Destroy(o.subsurface, WL_SUBSURFACE_DESTROY);
        o.Destroy(o.surface, WL_SURFACE_DESTROY);
        o.wayland->displayFlush(o.display);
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

bool WaylandPicture::Place(const QWindow& window, int originX, int originY, int scale,
                           bool& moved) {
    moved = false;
    const QPlatformWindow* platform = window.handle();
    if (!Attached() || scale <= 0 || platform == nullptr || originX % scale != 0 ||
        originY % scale != 0)
        return false;
    // The window's surface holds the toolkit's own title bar around its
    // content; the platform window's geometry is in the surface's pixels.
    const QMargins frame = platform->frameMargins();
    const int x = frame.left() + originX / scale;
    const int y = frame.top() + originY / scale;
    if (m_placed && x == m_placeX && y == m_placeY)
        return true;
    moved = true;
    Objects& o = *m_objects;
    o.Send(o.subsurface, WL_SUBSURFACE_SET_POSITION, x, y);
    m_placeX = x;
    m_placeY = y;
    m_placed = true;
    return true;
}

void WaylandPicture::FreeBuffers() {
    Objects& o = *m_objects;
    for (int i = 0; i < kBuffers; ++i) {
        o.Destroy(o.buffers[i], WL_BUFFER_DESTROY);
        o.busy[i] = false;
    }
    o.Destroy(o.pool, WL_SHM_POOL_DESTROY);
    if (o.pixels != nullptr)
        munmap(o.pixels, o.bytes);
    o.pixels = nullptr;
    o.bytes = 0;
    m_width = m_height = m_scale = 0;
}

bool WaylandPicture::Size(int width, int height, int scale, std::string& whyNot) {
    if (width == m_width && height == m_height && scale == m_scale && m_objects->pixels != nullptr)
        return false;
    FreeBuffers();
    Objects& o = *m_objects;
    if (!Attached() || width <= 0 || height <= 0 || scale <= 0)
        return false;
    const std::size_t one = std::size_t(width) * std::size_t(height) * sizeof(Pixel);
    if (width > std::numeric_limits<std::int32_t>::max() / int(sizeof(Pixel)) ||
        one > std::size_t(std::numeric_limits<std::int32_t>::max()) / kBuffers) {
        whyNot = "the surface has no size a buffer can take";
        return false;
    }
    const std::size_t bytes = one * kBuffers;
    int fd = -1;
    void* mapped = MapSharedMemory("velmora-picture", bytes, fd, whyNot);
    if (mapped == nullptr)
        return false;
    // The library sends a copy of the descriptor with the request.
    o.pool =
        o.Make(o.shm, WL_SHM_CREATE_POOL, o.wayland->shmPoolInterface, fd, std::int32_t(bytes));
    close(fd);
    o.pixels = static_cast<Pixel*>(mapped);
    o.bytes = bytes;
    if (o.pool == nullptr) {
        whyNot = "the compositor makes no shared-memory pool";
        FreeBuffers();
        return false;
    }
    const auto stride = std::int32_t(std::size_t(width) * sizeof(Pixel));
    for (int i = 0; i < kBuffers; ++i) {
        // 0xAARRGGBB in the machine's order is the protocol's XRGB8888.
        o.buffers[i] = o.Make(o.pool, WL_SHM_POOL_CREATE_BUFFER, o.wayland->bufferInterface,
                              std::int32_t(one * std::size_t(i)), std::int32_t(width),
                              std::int32_t(height), stride, std::uint32_t(WL_SHM_FORMAT_XRGB8888));
        if (o.buffers[i] == nullptr) {
            whyNot = "the compositor makes no buffer";
            FreeBuffers();
            return false;
        }
        o.wayland->proxyAddListener(o.buffers[i], Table(kBufferListener), &o.busy[i]);
    }
    o.Send(o.surface, WL_SURFACE_SET_BUFFER_SCALE, std::int32_t(scale));
    // The picture is opaque: the compositor need not draw what lies below.
    wl_proxy* whole = o.Make(o.compositor, WL_COMPOSITOR_CREATE_REGION, o.wayland->regionInterface);
    if (whole != nullptr) {
        o.Send(whole, WL_REGION_ADD, 0, 0, std::int32_t(width / scale),
               std::int32_t(height / scale));
        o.Send(o.surface, WL_SURFACE_SET_OPAQUE_REGION, whole);
        o.Destroy(whole, WL_REGION_DESTROY);
    }
    m_width = width;
    m_height = height;
    m_scale = scale;
    return true;
}

void WaylandPicture::Read() {
    const Objects& o = *m_objects;
    // What the toolkit's event thread has read for the queue; no wait.
    if (o.queue != nullptr)
        o.wayland->displayDispatchQueuePending(o.display, o.queue);
}

int WaylandPicture::FreeBuffer() const {
    const Objects& o = *m_objects;
    for (int i = 0; i < kBuffers; ++i)
        if (o.buffers[i] != nullptr && !o.busy[i])
            return i;
    return -1;
}

Pixel* WaylandPicture::Pixels(int buffer) const {
    const Objects& o = *m_objects;
    if (o.pixels == nullptr || buffer < 0 || buffer >= kBuffers)
        return nullptr;
    return o.pixels + std::size_t(buffer) * std::size_t(m_width) * std::size_t(m_height);
}

void WaylandPicture::Show(int buffer, std::span<const PixelRect> damage) {
    Objects& o = *m_objects;
    if (!Attached() || buffer < 0 || buffer >= kBuffers || o.buffers[buffer] == nullptr)
        return;
    o.Send(o.surface, WL_SURFACE_ATTACH, o.buffers[buffer], 0, 0);
    for (const PixelRect& r : damage)
        o.Send(o.surface, WL_SURFACE_DAMAGE_BUFFER, std::int32_t(r.left), std::int32_t(r.top),
               std::int32_t(r.right - r.left), std::int32_t(r.bottom - r.top));
    o.Send(o.surface, WL_SURFACE_COMMIT);
    o.busy[buffer] = true;
    o.wayland->displayFlush(o.display);
}

} // namespace winsys::internals

#endif
