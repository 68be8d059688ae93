// SPDX-License-Identifier: MIT
// What a workaround of the toolkit's internals does when the toolkit lacks
// what it reaches for: it says so, once a run, in one line on standard error
// in every build, and takes the path the program would take without it. A
// toolkit release that changed its internals is then noticed in any run,
// not only in the debug trace.
#pragma once

#include <atomic>

namespace winsys::internals {

class Probe {
public:
    // `name` is the workaround's file in internals/; `without` what the
    // program does instead.
    constexpr Probe(const char* name, const char* without) : m_name(name), m_without(without) {}

    // Says "velmora: the toolkit has no WHAT (NAME); WITHOUT" the first
    // time, nothing later. Returns false, for a caller's early return.
    bool Missing(const char* what);

private:
    const char* m_name;
    const char* m_without;
    std::atomic<bool> m_said{false};
};

// The function of that (mangled) name in the toolkit's library, which the
// toolkit has loaded already; null, and said by the probe, when the library
// is not loaded or lacks the function. Asked only where the toolkit loads
// the library. `library` null looks past the program, at the definition the
// program's own replaces.
void* ToolkitFunction(const char* library, const char* symbol, Probe& probe);

} // namespace winsys::internals
