// SPDX-License-Identifier: MIT
// A small X client for the whole-program benchmark.
//
//   xwatch watch      prints "ready <t> mit-shm <yes|no>" once it watches,
//                     the last word saying whether the display offers the
//                     shared-memory extension, then one line per event on the
//                     display's top-level windows, each stamped with
//                     CLOCK_MONOTONIC seconds:
//                       map <t> <window> <pid> <name>
//                       unmap <t> <window>
//                       damage <t> <window> <x> <y> <width> <height>
//                     "damage" means something was drawn into the window, in
//                     that box; the damage is cleared after each report. A
//                     program's present shows as a burst of one or a few lines.
//   xwatch grab <id>  writes the window's picture to standard output as a
//                     binary PPM.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

namespace {

// The monotonic clock is shared by the processes of one machine, so these stamps can be set
// against times another process takes from it. 12 s and 345678900 ns give 12.3456789, printed as
// 12.345679.
double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Waits for the reply at once, so each call costs a round trip. The 0 lets the server create an
// atom nobody has named yet; otherwise a watch started before its first client would keep
// XCB_ATOM_NONE throughout.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply != nullptr)
        atom = reply->atom;
    std::free(reply);
    return atom;
}

// Returns the raw bytes, up to 1024 four-byte units (4096 bytes). A failed request, a missing
// property and one of another type all give an empty string.
std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr);
    std::string value;
    if (reply != nullptr) {
        value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     std::size_t(xcb_get_property_value_length(reply)));
        std::free(reply);
    }
    return value;
}

int Watch(xcb_connection_t* c, xcb_screen_t* screen) {
    // This reply is cached and owned by the connection, so unlike the others here it must not be
    // freed.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (ext == nullptr || !ext->present) {
        std::fprintf(stderr, "xwatch: the display has no DAMAGE extension\n");
        return 1;
    }
    // DAMAGE expects the version exchange before its other requests; the answer itself is not
    // used.
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));

    const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
    const xcb_atom_t nameAtom = Atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8Atom = Atom(c, "UTF8_STRING");

    // Selected on the root, this mask reports the creation, mapping, unmapping and destruction of
    // its direct children.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    // The server handles requests in order, so this reply also shows that the event selection
    // above has taken effect. A program started after the "ready" line cannot have its windows
    // missed.
    xcb_query_extension_reply_t* shm =
        xcb_query_extension_reply(c, xcb_query_extension(c, 7, "MIT-SHM"), nullptr);
    const bool hasShm = shm != nullptr && shm->present;
    std::free(shm);
    std::printf("ready %.6f mit-shm %s\n", Now(), hasShm ? "yes" : "no");
    std::fflush(stdout);

    // One damage object for each top-level window created during the watch. Windows that were
    // there before get no entry and no damage lines.
    std::map<xcb_window_t, xcb_damage_damage_t> damages;
    // Ends with a null event when the connection is lost.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        // Taken before the event is handled, so the property round trips below do not shift the
        // stamp.
        const double t = Now();
        // The top bit only marks events sent by another client. Errors arrive as type 0 and match
        // no branch, for instance when a window vanishes before its damage is created.
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_CREATE_NOTIFY) {
            auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
            // Attached at creation, not at mapping, so that the first drawing is already reported.
            if (e->parent == screen->root && damages.count(e->window) == 0) {
                xcb_damage_damage_t damage = xcb_generate_id(c);
                xcb_damage_create(c, damage, e->window, XCB_DAMAGE_REPORT_LEVEL_BOUNDING_BOX);
                damages[e->window] = damage;
            }
        } else if (type == XCB_MAP_NOTIFY) {
            auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
            // Read at mapping, by when clients have usually set them; a window already gone prints
            // pid 0 and an empty name.
            const std::string pid = Property(c, e->window, pidAtom, XCB_ATOM_CARDINAL);
            const std::string name = Property(c, e->window, nameAtom, utf8Atom);
            std::printf("map %.6f %u %u %s\n", t, e->window,
                        pid.size() == 4 ? *reinterpret_cast<const std::uint32_t*>(pid.data()) : 0u,
                        name.c_str());
        } else if (type == XCB_UNMAP_NOTIFY) {
            auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
            std::printf("unmap %.6f %u\n", t, e->window);
        } else if (type == XCB_DESTROY_NOTIFY) {
            auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
            damages.erase(e->window); // the server frees the damage with its window
        } else if (type == ext->first_event + XCB_DAMAGE_NOTIFY) {
            auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            // Clears the whole damage. At the bounding-box level a report comes only when the box
            // grows, so without this a repaint of the same area would stay silent.
            xcb_damage_subtract(c, e->damage, XCB_NONE, XCB_NONE);
            std::printf("damage %.6f %u %d %d %u %u\n", t, e->drawable, e->area.x, e->area.y,
                        e->area.width, e->area.height);
        }
        std::free(event);
        // Waiting for events does not send buffered requests, so the create or subtract above must
        // be pushed out here.
        xcb_flush(c);
        std::fflush(stdout);
    }
    return 0;
}

int Grab(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (geometry == nullptr) {
        std::fprintf(stderr, "xwatch: no window %u\n", w);
        return 1;
    }
    const int width = geometry->width, height = geometry->height;
    std::free(geometry);
    std::printf("P6\n%d %d\n255\n", width, height);
    // In bands, to stay below the request size limit.
    for (int y0 = 0; y0 < height; y0 += 64) {
        // A height of 400 takes six bands of 64 rows and a last one of 16.
        const int rows = std::min(64, height - y0);
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, std::int16_t(y0),
                                              std::uint16_t(width), std::uint16_t(rows), ~0u),
                                nullptr);
        // The length check keeps the four-byte pixel reads below inside the reply: 600 x 64 needs
        // 153600 bytes. The header is already out, so a failure here leaves a truncated picture
        // and status 1.
        if (image == nullptr || xcb_get_image_data_length(image) < width * rows * 4) {
            std::fprintf(stderr, "xwatch: cannot read window %u (not 32 bits per pixel?)\n", w);
            return 1;
        }
        const std::uint8_t* data = xcb_get_image_data(image);
        std::string row(std::size_t(width) * 3, '\0');
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = data + (std::size_t(y) * width + x) * 4; // B G R X
                row[std::size_t(x) * 3] = char(p[2]);
                row[std::size_t(x) * 3 + 1] = char(p[1]);
                row[std::size_t(x) * 3 + 2] = char(p[0]);
            }
            std::fwrite(row.data(), 1, row.size(), stdout);
        }
        std::free(image);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "watch" && !(mode == "grab" && argc > 2)) {
        std::fprintf(stderr, "usage: xwatch watch | xwatch grab <window>\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    // xcb_connect never returns null; a failure shows only here.
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "xwatch: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    // Base 0 accepts both the decimal ids that the watch prints and 0x hexadecimal.
    const int status = mode == "watch" ? Watch(c, it.data)
                                       : Grab(c, xcb_window_t(std::strtoul(argv[2], nullptr, 0)));
    xcb_disconnect(c);
    return status;
}
