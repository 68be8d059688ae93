// SPDX-License-Identifier: MIT
// The layer's native window on the toolkit: built from a dialog template into
// a top-level widget with, for the application's window, the system menu as a
// menu bar, the client widget below it and the template's controls on it.
// The CWnd owns it; it owns the widgets.
#pragma once

#include <QPointer>
#include <QSize>

#include <vector>

#include "view/winsys/backend.h"
#include "view/winsys/menu.h"
#include "view/winsys/qt/windows/modal_run.h"
#include "view/winsys/qt/windows/top_level_widget.h"

class QLabel;
class QMenu;
class QMenuBar;
class QWidget;

namespace winsys {

struct Surface;
class PictureOutputFactory;
class QtClientWidget;

// Dialog base units of a font: dialog units scale by these.
struct DialogUnits {
    int baseX = 1;
    int baseY = 1;
    int X(int dlu) const { return (dlu * baseX + 2) / 4; }
    int Y(int dlu) const { return (dlu * baseY + 4) / 8; }
};

class QtNativeWindow : public NativeWindow {
public:
    QtNativeWindow(PictureOutputFactory& outputs, CWnd& wnd, const DialogTemplate& tmpl,
                   Surface& surface, QtNativeWindow* owner, const DialogUnits& units);
    ~QtNativeWindow() override;
    QtNativeWindow(const QtNativeWindow&) = delete;
    QtNativeWindow& operator=(const QtNativeWindow&) = delete;

    void Show() override;
    bool IsVisible() const override;
    bool IsMinimized() const override;
    void Minimize() override;
    void SetEnabled(bool enabled) override;
    int ClientWidth() const override { return m_clientSize.width(); }
    int ClientHeight() const override { return m_clientSize.height(); }
    void Present() override;
    void SetIcon(HICON icon, bool big) override;
    void SystemMenuChanged(const CMenu& menu) override;
    void AccessiblePartsChanged() override;
    void AccessibleFocusChanged() override;

    // For the backend and for tests.
    CWnd& Target() const { return m_wnd; }
    QtTopLevelWidget* Widget() const { return m_widget; }
    QtClientWidget* Client() const { return m_client; }
    // Made as the window is first shown; the menu's entries as it opens.
    QMenuBar* MenuBar() const { return m_menuBar; }
    QMenu* SystemMenu() const { return m_systemMenu; }

    // The window's modal run; it ends as the window goes.
    ModalRun& Modal() { return m_modal; }

private:
    void AddControls(const DialogTemplate& tmpl, const DialogUnits& units);
    // The system menu as a menu bar, for the application's window.
    void MakeMenuBar();
    // The menu's entries from the system menu as it last changed, once
    // after each change, as the menu opens.
    void MakeMenuEntries();
    // Has the backend choose how the client widget shows the surface; once,
    // as the window is first shown.
    void ChoosePicture();
    // Places the window as it is first shown, minimised or not.
    void PlaceOnce();
    // The toolkit's window, with what follows it: its scale, its owner and
    // its state.
    void MakeWindow();
    // What the window needs as it is shown: the window, the menu bar and the
    // three above.
    void BeforeShowing();
    // The window went to a screen of another scale, or its screen's scale
    // changed: the window keeps its logical size, and the surface is made
    // again at the new scale and drawn anew.
    void FollowScale();
    // An icon control, and the scale its image was chosen for.
    struct IconControl {
        QLabel* label;
        HICON icon;
        qreal scale = 0;
    };
    void ShowIcon(IconControl& control);

    PictureOutputFactory& m_outputs;
    CWnd& m_wnd;
    Surface& m_surface;
    QSize m_clientSize;
    QPointer<QtTopLevelWidget> m_widget;
    // The window this one stands over, which takes the focus back as it hides.
    QPointer<QtTopLevelWidget> m_owner;
    QtClientWidget* m_client = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_systemMenu = nullptr;
    std::vector<CMenu::Item> m_menuItems;
    bool m_wantsMenuBar = false;
    bool m_menuEntriesMade = false;
    bool m_appWindow = false;
    bool m_showsSurface = false;
    bool m_pictureChosen = false;
    bool m_placed = false;
    std::vector<IconControl> m_icons;
    // Whether the window has been on screen: before, its size is the toolkit's to keep.
    bool m_exposed = false;
    ModalRun m_modal;
};

} // namespace winsys
