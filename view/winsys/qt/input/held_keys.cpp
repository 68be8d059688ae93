// SPDX-License-Identifier: MIT
#include "view/winsys/qt/input/held_keys.h"

#include <algorithm>
#include <cstddef>

namespace winsys {
namespace {

// Presses of a key that went to other clients are reported too and never
// delivered here; past this many the oldest go.
constexpr std::size_t kReportsKept = 16;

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
    if (reported.size() > kReportsKept)
        reported.erase(reported.begin());
}

bool HeldKeys::Knows(Keycode key, Time time) const {
    const auto found = m_keys.find(key);
    if (found == m_keys.end())
        return false;
    const Key& k = found->second;
    return (k.judged && k.judgedTime == time) ||
           std::find(k.reported.begin(), k.reported.end(), time) != k.reported.end();
}

bool HeldKeys::Deliver(Keycode key, Time time, Window window) {
    Key& k = m_keys[key];
    const auto report = std::find(k.reported.begin(), k.reported.end(), time);
    const bool fresh = report != k.reported.end();
    if (!fresh && k.judged && k.judgedTime == time)
        return k.delivered;
    // The toolkit delivers in the server's order: what was reported before
    // this press went elsewhere.
    std::erase_if(k.reported, [time](Time t) { return !Later(t, time); });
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
