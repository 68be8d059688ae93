// SPDX-License-Identifier: MIT
#include "view/winsys/headless/headless_backend.h"

#include <algorithm>

#include "view/winsys/dialog.h"
#include "view/winsys/raster/device_scale.h"
#include "view/winsys/wnd.h"

namespace winsys {
namespace {

// Dialog base units of the headless font: 6 by 13 pixels.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;
// The block font's cell at scale 1.
constexpr int kCellWidth = 7;
constexpr int kCellHeight = 13;

// The backend that windows report to when they are destroyed. It is null once that backend has
// gone, so a window that outlives it skips the call.
HeadlessBackend* g_headless = nullptr;

} // namespace

HeadlessWindow::HeadlessWindow(CWnd& wnd, const DialogTemplate& tmpl, Surface& surface,
                               NativeWindow* owner)
    : m_wnd(wnd), m_template(tmpl), m_surface(surface), m_owner(owner) {
    // An explicit client size wins. Otherwise dialog units are converted, 4 to a base unit across
    // and 8 down: cx 200 gives 200 * 6 / 4 = 300 pixels, cy 80 gives 80 * 13 / 8 = 130.
    int width = tmpl.clientWidth > 0 ? tmpl.clientWidth : tmpl.cx * kBaseUnitX / 4;
    int height = tmpl.clientHeight > 0 ? tmpl.clientHeight : tmpl.cy * kBaseUnitY / 8;
    SetClientSize(width, height);
}

HeadlessWindow::~HeadlessWindow() {
    if (g_headless != nullptr)
        g_headless->Forget(this);
}

void HeadlessWindow::SetClientSize(int width, int height) {
    m_clientWidth = width;
    m_clientHeight = height;
    // The surface is remade only when its device size would change.
    if (m_surface.width != DeviceOf(width, m_surface.scale) ||
        m_surface.height != DeviceOf(height, m_surface.scale))
        m_surface.ResizeLogical(width, height, m_surface.scale);
}

void HeadlessWindow::SetScale(double scale) {
    // The logical client size stays the same; only the device size of the surface follows the
    // scale.
    m_surface.ResizeLogical(m_clientWidth, m_clientHeight, scale);
}

HeadlessBackend::HeadlessBackend() {
    g_headless = this;
}

const Font& HeadlessBackend::DefaultFont(double scale) {
    // Clamped before the lookup, so all scales beyond a limit share one cached font. Map nodes do
    // not move, so returned references survive later insertions.
    scale = ClampScale(scale);
    auto it = m_fonts.find(scale);
    if (it == m_fonts.end())
        it = m_fonts.emplace(scale, MakeBlockFont(kCellWidth, kCellHeight, scale)).first;
    return it->second;
}

HeadlessBackend::~HeadlessBackend() {
    // A backend made later may have taken the place, and must keep it.
    if (g_headless == this)
        g_headless = nullptr;
}

std::unique_ptr<NativeWindow> HeadlessBackend::CreateDialogWindow(CWnd& wnd,
                                                                  const DialogTemplate& tmpl,
                                                                  Surface& surface,
                                                                  NativeWindow* owner) {
    if (m_failNextCreate) {
        // The failure is used up here, so the creation after it succeeds.
        m_failNextCreate = false;
        return nullptr;
    }
    // Must precede the window's constructor, which sizes the surface by this scale.
    surface.scale = ClampScale(m_windowScale);
    auto window = std::make_unique<HeadlessWindow>(wnd, tmpl, surface, owner);
    // The list does not own the window. The caller does, and the window's destructor takes the
    // entry out through Forget.
    m_windows.push_back(window.get());
    return window;
}

void HeadlessBackend::Forget(HeadlessWindow* window) {
    std::erase(m_windows, window);
    // A paint still waiting is dropped too, or PumpPaints would call a window that is gone.
    std::erase(m_paintRequests, &window->Target());
}

HeadlessWindow* HeadlessBackend::WindowOf(const CWnd& wnd) const {
    for (HeadlessWindow* w : m_windows)
        if (&w->Target() == &wnd)
            return w;
    return nullptr;
}

void HeadlessBackend::RunModal(CWnd& wnd) {
    ++m_depth;
    // Waiting paints are sent first, so the script finds the windows drawn.
    PumpPaints();
    if (!m_scripts.empty()) {
        // Taken off the queue before it runs, so a modal run that the script itself starts gets
        // the next script and not this one again.
        ModalScript script = std::move(m_scripts.front());
        m_scripts.pop_front();
        script(wnd);
    }
    auto* dialog = dynamic_cast<CDialog*>(&wnd);
    // Only a dialog still open and running is cancelled; one that the script has ended keeps its
    // result.
    if (dialog != nullptr && wnd.HasWindow() && dialog->IsModalRunning())
        dialog->EndDialog(IDCANCEL);
    --m_depth;
}

// There is no loop to stop: RunModal returns once its script does.
void HeadlessBackend::EndModal(CWnd&) {}

void HeadlessBackend::RequestPaint(CWnd& wnd) {
    // Each window waits at most once, however often it asks.
    if (std::find(m_paintRequests.begin(), m_paintRequests.end(), &wnd) == m_paintRequests.end())
        m_paintRequests.push_back(&wnd);
}

void HeadlessBackend::PumpPaints() {
    while (!m_paintRequests.empty()) {
        CWnd* wnd = m_paintRequests.front();
        // Removed before painting, so a request made by the paint handler is queued anew and
        // served by this same loop.
        m_paintRequests.erase(m_paintRequests.begin());
        wnd->UpdateWindow();
    }
}

int HeadlessBackend::MessageBox(NativeWindow* owner, std::u16string_view text,
                                std::u16string_view caption, UINT type) {
    // The callback gets this local copy, so a box opened from within it may grow the list without
    // invalidating the reference.
    MessageBoxCall call{std::u16string(text), std::u16string(caption), type, owner};
    m_boxes.push_back(call);
    if (onMessageBox)
        onMessageBox(call);
    return IDOK;
}

void HeadlessBackend::SetKeyDown(UINT virtualKey, bool down) {
    if (down)
        m_keysDown.insert(virtualKey);
    else
        m_keysDown.erase(virtualKey);
}

bool HeadlessBackend::DecodeIconImage(const IconImage& image, Bitmap& out) {
    // No image decoder here: each image becomes an opaque square of its size.
    out.width = image.size;
    out.height = image.size;
    out.pixels.assign(std::size_t(image.size) * std::size_t(image.size), 0xFF2E7D32u);
    // An image of size 0 yields an empty bitmap and counts as not decoded.
    return image.size > 0;
}

Font MakeBlockFont(int cellWidth, int height, double scale) {
    scale = ClampScale(scale);
    const auto D = [scale](int logical) { return int(DeviceOf(logical, scale)); };
    Font font;
    font.height = D(height);
    font.ascent = D(height - 3);
    // One glyph for each code from kFirst to kLast inclusive, and one more after them.
    int count = Font::kLast - Font::kFirst + 2;
    int w = std::max(D(std::max(cellWidth - 1, 1)), 1);
    // The height is the device position of the bottom edge less that of the top, so it agrees with
    // the glyph's top when scaled. A 7 by 13 cell at scale 1 gives a block 6 wide and 12 - 1 = 11
    // high; the floor of 1 keeps tiny scales from producing an empty mask.
    int h = std::max(D(height - 1) - D(1), 1);
    font.coverage.assign(std::size_t(w) * std::size_t(h), 0xFF);
    for (int i = 0; i < count; ++i) {
        Glyph g;
        g.advance = std::int16_t(D(cellWidth));
        g.left = 0;
        g.top = std::int16_t(D(1));
        // The space is blank; everything else shares one block mask.
        bool blank = Font::kFirst + i == u' ';
        g.width = std::int16_t(blank ? 0 : w);
        g.height = std::int16_t(blank ? 0 : h);
        // Each glyph points at the same mask, the only one in the coverage data.
        g.offset = 0;
        font.glyphs.push_back(g);
    }
    return font;
}

} // namespace winsys
