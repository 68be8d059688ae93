// The window-system layer on Qt 6 Widgets. Each CWnd gets one top-level
// widget: an optional menu bar for its system menu above a client widget that
// shows the CWnd's persistent surface and turns mouse input into messages.
// The widgets never close or delete themselves; the CWnd owns them through
// its NativeWindow.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "view/winsys/backend.h"
#include "view/winsys/surface.h"

class QEventLoop;
class QMenu;
class QMenuBar;
class QTimer;

namespace winsys {

class QtClientWidget;

// The top-level window of one CWnd.
class QtWindowWidget : public QDialog {
    Q_OBJECT

public:
    QtWindowWidget(CWnd& wnd, Qt::WindowFlags flags);

    // Sends a message to the CWnd, unless the window has been detached from it.
    void Send(UINT message, WPARAM wParam, LPARAM lParam);
    // Lets the CWnd paint, if it still needs to.
    void UpdateTarget();
    // The CWnd is letting go of its window: nothing may reach it any more.
    void Detach();
    bool IsDispatching() const { return m_dispatching > 0; }

    void SetClient(QtClientWidget* client) { m_client = client; }
    void SetDefaultButton(QPushButton* button) { m_defaultButton = button; }
    QPushButton* DefaultButton() const { return m_defaultButton; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CWnd* m_wnd;
    int m_dispatching = 0;
    QtClientWidget* m_client = nullptr;
    QPointer<QPushButton> m_defaultButton;
};

// The client area: shows the surface at an integer scale and reports the left
// button in client pixels.
class QtClientWidget : public QWidget {
    Q_OBJECT

public:
    QtClientWidget(QtWindowWidget& window, const Surface& surface, QSize size, bool showsSurface);

    // The client pixel under a position in this widget's logical coordinates.
    QPoint ToClient(QPointF position) const;
    // Device pixels per surface pixel: whole numbers only, so the picture stays crisp.
    int Scale() const;
    bool IsLeftHeld() const { return m_leftHeld; }
    // The button-up that will never come: the pointer grab is gone while the
    // left button is held, so the window ends the hold itself, once.
    void EndHold();
    void Detach() { m_surface = nullptr; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Where the picture starts, in device pixels from the widget's corner.
    QPoint DeviceOffset() const;

    QtWindowWidget& m_window;
    const Surface* m_surface;
    bool m_showsSurface;
    bool m_leftHeld = false;
    QPoint m_lastPoint;
};

// Dialog base units of a font: dialog units scale by these.
struct DialogUnits {
    int baseX = 1;
    int baseY = 1;
    int X(int dlu) const { return (dlu * baseX + 2) / 4; }
    int Y(int dlu) const { return (dlu * baseY + 4) / 8; }
};

class QtWindow : public NativeWindow {
public:
    QtWindow(CWnd& wnd, const DialogTemplate& tmpl, Surface& surface, QtWindow* owner,
             const DialogUnits& units);
    ~QtWindow() override;
    QtWindow(const QtWindow&) = delete;
    QtWindow& operator=(const QtWindow&) = delete;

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

    // For the backend and for tests.
    CWnd& Target() const { return m_wnd; }
    QtWindowWidget* Widget() const { return m_widget; }
    QtClientWidget* Client() const { return m_client; }
    QMenuBar* MenuBar() const { return m_menuBar; }
    QMenu* SystemMenu() const { return m_systemMenu; }

    // The modal run of this window, while one is going on.
    QEventLoop* modalLoop = nullptr;
    bool modalEndPending = false;

private:
    void AddControls(const DialogTemplate& tmpl, const DialogUnits& units);

    CWnd& m_wnd;
    QSize m_clientSize;
    QPointer<QtWindowWidget> m_widget;
    QtClientWidget* m_client = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_systemMenu = nullptr;
    HICON m_icons[2] = {nullptr, nullptr};
    bool m_appWindow = false;
};

// Window timers on the toolkit's precise timers, which keep their schedule
// rather than drifting by the time each tick takes.
class QtTimers : public TimerService {
public:
    QtTimers();
    ~QtTimers() override;

    void Start(CWnd& wnd, UINT_PTR id, UINT periodMs) override;
    bool Stop(CWnd& wnd, UINT_PTR id) override;
    void StopAll(CWnd& wnd) override;

    // The running timer, or null; for tests.
    QTimer* Find(const CWnd& wnd, UINT_PTR id) const;

private:
    void Retire(QTimer* timer);

    // Parent of every timer, so none outlives the service.
    std::unique_ptr<QObject> m_owner;
    std::map<std::pair<const CWnd*, UINT_PTR>, QTimer*> m_timers;
};

class QtBackend : public Backend {
public:
    // Needs a QApplication.
    QtBackend();
    ~QtBackend() override;

    std::unique_ptr<NativeWindow> CreateDialogWindow(CWnd& wnd, const DialogTemplate& tmpl,
                                                     Surface& surface,
                                                     NativeWindow* owner) override;
    void RunModal(CWnd& wnd) override;
    void EndModal(CWnd& wnd) override;
    void RequestPaint(CWnd& wnd) override;
    int MessageBox(NativeWindow* owner, std::u16string_view text, std::u16string_view caption,
                   UINT type) override;
    TimerService& Timers() override { return m_timers; }
    const Font& DefaultFont() override;
    bool DecodeIconImage(const IconImage& image, Bitmap& out) override;

    // The base units of the toolkit's default user-interface font.
    static DialogUnits DefaultDialogUnits();

private:
    QtTimers m_timers;
    std::optional<Font> m_font;
};

// Renders a font's glyphs for U+0020..U+00FF, and '?' for the rest, into masks.
Font RenderFont(const QFont& font);

} // namespace winsys
