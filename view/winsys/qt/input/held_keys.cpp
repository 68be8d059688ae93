// SPDX-License-Identifier: MIT
#include "view/winsys/qt/input/held_keys.h"

#include <algorithm>
#include <cstddef>

namespace winsys {
namespace {

// Presses that went to other clients are reported too and never delivered
// here. Those before a key the toolkit delivers go as it is delivered; those
// that no key follows, as while another program has the focus, go once
// reported this long before the newest report: a press is lost only if the
// program read nothing for a minute while it was pressed, and however many
// times it was pressed before that minute.
constexpr HeldKeys::Time kReportsKeptFor = 60'000;
// Presses other clients sent, seen as the toolkit is about to deliver them.
constexpr std::size_t kSentKept = 16;

// Whether a is later than b, on the server's clock that wraps.
bool Later(HeldKeys::Time a, HeldKeys::Time b) {
    return static_cast<std::int32_t>(a - b) > 0;
}

} // namespace

void HeldKeys::Reported(Keycode key, Time time) {
    std::vector<Time>& reported = m_keys[key].reported;
    if (std::find(reported.begin(), reported.end(), time) != reported.end())
        return;
    reported.push_back(time);
    if (m_anyReported && !Later(time, m_newest))
        return;
    m_anyReported = true;
    m_newest = time;
    const Time oldest = time - kReportsKeptFor;
    for (auto& [code, k] : m_keys)
        std::erase_if(k.reported, [oldest](Time t) { return Later(oldest, t); });
}

void HeldKeys::Sent(Keycode key, Time time) {
    std::vector<Time>& sent = m_keys[key].sent;
    if (std::find(sent.begin(), sent.end(), time) != sent.end())
        return;
    sent.push_back(time);
    // The toolkit delivers each just after it is seen, unless an input
    // method takes it: what is left of past presses is of no use.
    if (sent.size() > kSentKept)
        sent.erase(sent.begin());
}

bool HeldKeys::Knows(Keycode key, Time time) const {
    const auto found = m_keys.find(key);
    if (found == m_keys.end())
        return false;
    const Key& k = found->second;
    return (k.judged && k.judgedTime == time) ||
           std::find(k.reported.begin(), k.reported.end(), time) != k.reported.end() ||
           std::find(k.sent.begin(), k.sent.end(), time) != k.sent.end();
}

bool HeldKeys::Deliver(Keycode key, Time time, Window window) {
    Key& k = m_keys[key];
    const auto report = std::find(k.reported.begin(), k.reported.end(), time);
    const auto sent = std::find(k.sent.begin(), k.sent.end(), time);
    const bool fresh = report != k.reported.end() || sent != k.sent.end();
    if (!fresh && k.judged && k.judgedTime == time)
        return k.delivered;
    if (sent != k.sent.end()) {
        // Another client's time, which says nothing of the server's order.
        k.sent.erase(sent);
    } else {
        // The toolkit delivers the server's presses and repeats in the
        // server's order: what was reported before this one went elsewhere,
        // of any key; of another key, a press at the same time may still come.
        for (auto& [code, other] : m_keys) {
            if (code == key)
                std::erase_if(other.reported, [time](Time t) { return !Later(t, time); });
            else
                std::erase_if(other.reported, [time](Time t) { return Later(time, t); });
        }
    }
    if (fresh)
        k.owner = window;
    k.judged = true;
    k.judgedTime = time;
    k.delivered = fresh || (k.owner != nullptr && k.owner == window);
    return k.delivered;
}

void HeldKeys::Left(Window window) {
    for (auto& [key, k] : m_keys)
        if (k.owner == window)
            k.owner = nullptr;
}

} // namespace winsys
