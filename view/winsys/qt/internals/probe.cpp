// SPDX-License-Identifier: MIT
#include "view/winsys/qt/internals/probe.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <string>

namespace winsys::internals {

// Reports a missing toolkit internal once for each probe, and finds toolkit functions by symbol,
// with both ways that search can fail ending in the probe's line. The atomic exchange lets one
// caller through even when threads race to report.
bool Probe::Missing(const char* what) {
    if (m_said.exchange(true))
        return false;
    const std::string line = std::string("velmora: the toolkit has no ") + what + " (" + m_name +
                             "); " + m_without + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return false;
}

void* ToolkitFunction(const char* library, const char* symbol, Probe& probe) {
    void* handle = RTLD_NEXT;
    if (library != nullptr) {
        // RTLD_NOLOAD takes a reference to a library already in the process and never loads one;
        // the dlclose below gives that reference back.
        handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
        if (handle == nullptr) {
            probe.Missing((std::string(library) + " loaded").c_str());
            return nullptr;
        }
    }
    void* found = dlsym(handle, symbol);
    // The toolkit keeps its libraries loaded for as long as the program runs.
    if (library != nullptr)
        dlclose(handle);
    if (found == nullptr) {
        // Said as the toolkit's source names it.
        int status = 0;
        char* readable = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
        probe.Missing(readable != nullptr ? readable : symbol);
        std::free(readable);
    }
    return found;
}

} // namespace winsys::internals
