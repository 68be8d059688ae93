// SPDX-License-Identifier: MIT
// The second floor of the whole-program figures: the least any X client can do
// to show the program's changing 600 x 400 picture, with no toolkit at all.
// One window whose picture lives in a MIT-SHM segment. Its picture is the
// program's scene without the labels: the border, the orange axes, the cube's
// twelve blue edges placed by the scene's own arithmetic (scene/), and the
// twelve orange buttons outlined in blue. A press on a button picks the step
// that button repeats in the program (bench/floor/held_scene.h); while the
// left button is held, every 100 ms on an absolute schedule, it takes the
// step, draws the whole scene into the segment, puts the whole picture with
// XShmPutImage and waits for the server's completion event before it touches
// the segment again; on the release the number of puts goes to standard
// error, one line. Esc ends it. It shows no hint box: the start-up and memory
// figures compare the program with the toolkit's floor alone.
//
// With --damage it is the floor of a client that presents only what changed:
// each tick it erases the old edges, restores the border, the axes and the
// buttons, draws the new edges, and puts only a few tight rectangles around
// the old and the new edges, asking for the completion of the last; a tick
// that changes nothing in the picture (the cube outside it) puts nothing. On
// the release it prints its tick count, "ticks N".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <vector>

#include "bench/floor/held_scene.h"
#include "scene/projection.h"
#include "scene/shape.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr long kPeriodNs = 100'000'000;
constexpr std::uint32_t kWhite = kFloorWhite;
constexpr std::uint32_t kBlack = kFloorBlack;
constexpr std::uint32_t kOrange = kFloorOrange;
constexpr std::uint32_t kBlue = kFloorBlue;

// Half-open: [left, right) x [top, bottom).
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
    long Area() const { return Empty() ? 0 : long(right - left) * (bottom - top); }
    Rect Union(const Rect& o) const {
        if (Empty())
            return o;
        if (o.Empty())
            return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
    Rect Clipped() const {
        return {std::max(left, 0), std::max(top, 0), std::min(right, kWidth),
                std::min(bottom, kHeight)};
    }
};

// What one more put request costs, in pixels it could have carried instead:
// two rectangles merge when their union is no larger than both plus this.
constexpr long kRequestPixels = 2048;

class Floor {
public:
    explicit Floor(bool damage) : m_damage(damage) {}

    bool Open() {
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr) {
            std::fprintf(stderr, "xfloor: cannot open the display\n");
            return false;
        }
        int major = 0, minor = 0;
        Bool pixmaps = False;
        if (!XShmQueryVersion(m_display, &major, &minor, &pixmaps)) {
            std::fprintf(stderr, "xfloor: the display has no MIT-SHM extension\n");
            return false;
        }
        m_completion = XShmGetEventBase(m_display) + ShmCompletion;

        const int screen = DefaultScreen(m_display);
        Visual* visual = DefaultVisual(m_display, screen);
        const int depth = DefaultDepth(m_display, screen);
        m_image = XShmCreateImage(m_display, visual, unsigned(depth), ZPixmap, nullptr, &m_shm,
                                  kWidth, kHeight);
        if (m_image == nullptr || m_image->bits_per_pixel != 32) {
            std::fprintf(stderr, "xfloor: needs a 32-bit-per-pixel visual\n");
            return false;
        }
        m_shm.shmid =
            shmget(IPC_PRIVATE, std::size_t(m_image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
        if (m_shm.shmid < 0) {
            std::perror("xfloor: shmget");
            return false;
        }
        m_shm.shmaddr = m_image->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        const bool attached = m_shm.shmaddr != reinterpret_cast<char*>(-1) &&
                              XShmAttach(m_display, &m_shm) != 0 && XSync(m_display, False) != 0;
        // Marked for removal now, so that the segment goes away with the last
        // of the two processes however this one ends.
        shmctl(m_shm.shmid, IPC_RMID, nullptr);
        if (!attached) {
            std::fprintf(stderr, "xfloor: cannot attach the shared memory\n");
            return false;
        }

        XSetWindowAttributes attributes{};
        attributes.background_pixmap = None;
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask;
        m_window =
            XCreateWindow(m_display, RootWindow(m_display, screen), 0, 0, kWidth, kHeight, 0, depth,
                          InputOutput, visual, CWBackPixmap | CWEventMask, &attributes);
        XStoreName(m_display, m_window, "Xlib floor");
        // The benchmark finds a program's windows by this property.
        const long pid = getpid();
        XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_PID", False),
                        XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = kWidth;
        hints->min_height = hints->max_height = kHeight;
        XSetWMNormalHints(m_display, m_window, hints);
        XFree(hints);
        m_gc = XCreateGC(m_display, m_window, 0, nullptr);

        InitShape();
        DrawScene();
        XMapWindow(m_display, m_window);

        m_timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
        if (m_timer < 0) {
            std::perror("xfloor: timerfd_create");
            return false;
        }
        return true;
    }

    void Close() {
        if (m_display == nullptr)
            return;
        if (m_image != nullptr) {
            XShmDetach(m_display, &m_shm);
            XDestroyImage(m_image); // frees the XImage only: data is the segment
            if (m_shm.shmaddr != nullptr && m_shm.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(m_shm.shmaddr);
        }
        XCloseDisplay(m_display);
        if (m_timer >= 0)
            close(m_timer);
    }

    // Runs until Esc or the loss of the display.
    int Run() {
        pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_timer, POLLIN, 0}};
        for (;;) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (!Handle(event))
                    return 0;
            }
            if (poll(fds, 2, -1) < 0 && errno != EINTR) {
                std::perror("xfloor: poll");
                return 1;
            }
            if ((fds[1].revents & POLLIN) != 0) {
                std::uint64_t expirations = 0;
                if (read(m_timer, &expirations, sizeof expirations) == sizeof expirations &&
                    m_held) {
                    ++m_puts;
                    if (m_damage) {
                        PutChanges();
                    } else {
                        m_step.Apply();
                        DrawScene();
                        Put();
                    }
                }
            }
            if ((fds[0].revents & (POLLERR | POLLHUP)) != 0)
                return 1;
        }
    }

private:
    // Returns false when the program should end.
    bool Handle(XEvent& event) {
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0)
                Put();
            break;
        case ButtonPress:
            if (event.xbutton.button == Button1 && !m_held) {
                m_step.Press(event.xbutton.x, event.xbutton.y);
                StartHolding();
            }
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1 && m_held) {
                m_held = false;
                const itimerspec off{};
                timerfd_settime(m_timer, 0, &off, nullptr);
                std::fprintf(stderr, m_damage ? "ticks %d\n" : "puts %d\n", m_puts);
                std::fflush(stderr);
            }
            break;
        case KeyPress:
            if (XLookupKeysym(&event.xkey, 0) == XK_Escape)
                return false;
            break;
        default:
            break;
        }
        return true;
    }

    // The first tick comes a whole period after the press, and every later
    // one on the same grid, however long a tick took.
    void StartHolding() {
        m_held = true;
        m_puts = 0;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        itimerspec schedule{};
        schedule.it_interval.tv_nsec = kPeriodNs;
        schedule.it_value = now;
        schedule.it_value.tv_nsec += kPeriodNs;
        if (schedule.it_value.tv_nsec >= 1'000'000'000) {
            schedule.it_value.tv_nsec -= 1'000'000'000;
            ++schedule.it_value.tv_sec;
        }
        timerfd_settime(m_timer, TFD_TIMER_ABSTIME, &schedule, nullptr);
    }

    std::uint32_t* Row(int y) {
        return reinterpret_cast<std::uint32_t*>(
            m_image->data + std::size_t(y) * std::size_t(m_image->bytes_per_line));
    }

    void Fill(std::uint32_t pixel) {
        for (int y = 0; y < kHeight; ++y)
            std::fill_n(Row(y), kWidth, pixel);
    }

    // Draws the line from `from` to `to`, without the end point, as the
    // program's pen does; pixels outside the picture are skipped.
    void Line(ScreenPoint from, ScreenPoint to, std::uint32_t pixel) {
        long x = from.x, y = from.y;
        const long dx = std::labs(long(to.x) - x), dy = -std::labs(long(to.y) - y);
        const long sx = x < to.x ? 1 : -1, sy = y < to.y ? 1 : -1;
        long error = dx + dy;
        while (x != to.x || y != to.y) {
            if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
                Row(int(y))[x] = pixel;
            const long twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x += sx;
            }
            if (twice <= dx) {
                error += dx;
                y += sy;
            }
        }
    }

    void Frame() {
        std::fill_n(Row(0), kWidth, kBlack);
        std::fill_n(Row(kHeight - 1), kWidth, kBlack);
        for (int y = 0; y < kHeight; ++y)
            Row(y)[0] = Row(y)[kWidth - 1] = kBlack;
        Line({300, 0}, {300, kHeight}, kOrange);
        Line({0, 200}, {kWidth, 200}, kOrange);
    }

    // Over the edges, as the program paints them: orange, outlined in blue.
    void Buttons() {
        for (const FloorButton& b : kFloorButtons) {
            std::fill_n(Row(b.top) + b.left, b.right - b.left, kBlue);
            std::fill_n(Row(b.bottom - 1) + b.left, b.right - b.left, kBlue);
            for (int y = b.top + 1; y < b.bottom - 1; ++y) {
                std::uint32_t* row = Row(y);
                row[b.left] = row[b.right - 1] = kBlue;
                std::fill_n(row + b.left + 1, b.right - b.left - 2, kOrange);
            }
        }
    }

    void Edges(std::uint32_t pixel) {
        for (int k = 0; k < 12; ++k)
            Line(ProjectPoint(g_shape[2 * k]), ProjectPoint(g_shape[2 * k + 1]), pixel);
    }

    static Rect Bounds(ScreenPoint a, ScreenPoint b) {
        return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1,
                    std::max(a.y, b.y) + 1}
            .Clipped();
    }

    void DrawScene() {
        Fill(kWhite);
        Frame();
        Edges(kBlue);
        Buttons();
    }

    // One tick: the cube takes its step, only its old and new edges are redrawn, and
    // only the rectangles around them are put.
    void PutChanges() {
        Rect changed[12];
        for (int k = 0; k < 12; ++k)
            changed[k] = Bounds(ProjectPoint(g_shape[2 * k]), ProjectPoint(g_shape[2 * k + 1]));
        Edges(kWhite);
        m_step.Apply();
        Frame();
        Edges(kBlue);
        Buttons();
        std::vector<Rect> rects;
        for (int k = 0; k < 12; ++k) {
            const Rect r = changed[k].Union(
                Bounds(ProjectPoint(g_shape[2 * k]), ProjectPoint(g_shape[2 * k + 1])));
            if (!r.Empty())
                rects.push_back(r);
        }
        for (bool merged = true; merged;) {
            merged = false;
            for (std::size_t i = 0; i < rects.size() && !merged; ++i)
                for (std::size_t j = i + 1; j < rects.size() && !merged; ++j) {
                    const Rect u = rects[i].Union(rects[j]);
                    if (u.Area() <= rects[i].Area() + rects[j].Area() + kRequestPixels) {
                        rects[i] = u;
                        rects.erase(rects.begin() + long(j));
                        merged = true;
                    }
                }
        }
        if (rects.empty())
            return;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const Rect& r = rects[i];
            XShmPutImage(m_display, m_window, m_gc, m_image, r.left, r.top, r.left, r.top,
                         unsigned(r.right - r.left), unsigned(r.bottom - r.top),
                         i + 1 == rects.size());
        }
        Wait();
    }

    // Puts the whole picture and waits until the server has read it, so that
    // the next fill can never show half drawn. Events that come meanwhile stay
    // queued for the loop.
    void Put() {
        XShmPutImage(m_display, m_window, m_gc, m_image, 0, 0, 0, 0, kWidth, kHeight, True);
        Wait();
    }

    void Wait() {
        XEvent event;
        XIfEvent(m_display, &event, IsCompletion, reinterpret_cast<XPointer>(this));
    }

    static Bool IsCompletion(Display*, XEvent* event, XPointer self) {
        return event->type == reinterpret_cast<Floor*>(self)->m_completion ? True : False;
    }

    Display* m_display = nullptr;
    XShmSegmentInfo m_shm{};
    XImage* m_image = nullptr;
    Window m_window = 0;
    GC m_gc = nullptr;
    int m_completion = 0;
    int m_timer = -1;
    bool m_held = false;
    int m_puts = 0;
    const bool m_damage;
    HeldStep m_step;
};

} // namespace

int main(int argc, char** argv) {
    Floor floor(argc > 1 && std::strcmp(argv[1], "--damage") == 0);
    const int status = floor.Open() ? floor.Run() : 1;
    floor.Close();
    return status;
}
