// SPDX-License-Identifier: MIT
// The platform objects that the toolkit's private platform interface names:
// the integration's own (its display, its seat) and a window's (its surface,
// its xdg-shell toplevel). Null where the interface or the name is missing:
// the caller's probe says so.
#pragma once

class QWindow;

namespace winsys::internals {

void* IntegrationResource(const char* name);
void* WindowResource(const char* name, QWindow* window);

} // namespace winsys::internals
