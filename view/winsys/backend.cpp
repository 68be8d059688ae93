// SPDX-License-Identifier: MIT
#include "view/winsys/backend.h"

#include <cstdio>
#include <cstdlib>

namespace winsys {
namespace {
Backend* g_backend = nullptr;
} // namespace

Backend& CurrentBackend() {
    if (g_backend == nullptr) {
        // A window service was asked for before any backend was set: a fault
        // of the build, not of anything the user did.
        std::fputs("velmora: no window-system backend\n", stderr);
        std::abort();
    }
    return *g_backend;
}

void SetBackend(Backend* backend) {
    g_backend = backend;
}

int Backend::SystemMetric(int index) {
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}

bool Backend::IsKeyDown(UINT) {
    return false;
}

} // namespace winsys
