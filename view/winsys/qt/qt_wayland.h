// The toolkit's own Wayland objects, for the few requests the program must
// make itself, at a moment the toolkit would not make them.
#pragma once

class QByteArray;
class QWindow;

namespace winsys {

// The toolkit's Wayland object of that name ("wl_display"), or the window's
// ("xdg_toplevel") when a window is given; null on any other platform.
void* WaylandObject(const QByteArray& name, QWindow* window = nullptr);

} // namespace winsys
