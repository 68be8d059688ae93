// SPDX-License-Identifier: MIT
// The backend's own connection to the X server, on which windows present
// their surfaces from shared memory (shm_presenter.h). It is apart from
// the toolkit's connection, so a present never waits behind the toolkit's
// traffic nor hands control to the toolkit's reader thread, and its errors
// and events are this backend's alone. Only the main thread uses it.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace winsys {

// How a request's failure reads in a reason: the X error's code and the
// request's major and minor opcodes, or, for null, that no answer came.
std::string XErrorText(const xcb_generic_error_t* error);

class ShmDisplay {
public:
    // Connects to the display of the toolkit's Xlib display (null: the one
    // $DISPLAY names) and checks that it takes pictures from a shared-memory
    // file in the surface's own pixel format. Null, with the reason in
    // `whyNot`, when it does not.
    static std::unique_ptr<ShmDisplay> Open(void* xlibDisplay, std::string& whyNot);
    ~ShmDisplay();
    ShmDisplay(const ShmDisplay&) = delete;
    ShmDisplay& operator=(const ShmDisplay&) = delete;

    xcb_connection_t* Connection() const { return m_connection; }
    // A graphics context for windows of the screen's depth.
    std::uint32_t Context() const { return m_context; }
    std::uint8_t Depth() const { return m_depth; }
    std::uint32_t Visual() const { return m_visual; }
    // Once the connection has broken, nothing more is sent. The first call
    // that finds it broken calls the break's handler.
    bool Broken();
    // What is to be done once the connection breaks: the X server closed it
    // (a client killed it, XKillClient), while the toolkit's may live on.
    // Called once, from inside whichever call found the break, so it does
    // no more than arrange for what is to follow.
    void OnBreak(std::function<void()> broke) { m_broke = std::move(broke); }

    // Reads what the server has sent, without waiting.
    void Read();
    // Waits until the server has carried out the request of that sequence
    // number. False when the connection broke.
    bool WaitFor(std::uint32_t sequence);

private:
    explicit ShmDisplay(xcb_connection_t* connection);
    bool Answered(std::uint32_t sequence) const;

    xcb_connection_t* m_connection;
    std::uint32_t m_context = 0;
    std::uint8_t m_depth = 0;
    std::uint32_t m_visual = 0;
    // The sequence number of the latest request the server has answered for.
    std::uint32_t m_answered = 0;
    bool m_anyAnswered = false;
    std::function<void()> m_broke;
};

} // namespace winsys
