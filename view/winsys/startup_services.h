// SPDX-License-Identifier: MIT
// The start-up services that do nothing here: the common controls, the
// hosting of controls in dialogs, the shell manager, the visual manager, and
// the restart flags and settings key that CWinApp takes. The program's
// start-up calls each of them, as a dialog application of its kind does, so
// they exist; on this desktop nothing stands behind them. The toolkit's
// widgets need no registering and already take the desktop's style, dialogs
// host no foreign controls, the shell offers dialogs nothing the toolkit does
// not, no session manager is asked to restart the program, and the program
// keeps no settings.
#pragma once

#include "view/winsys/object.h"
#include "view/winsys/types.h"

inline constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
struct INITCOMMONCONTROLSEX {
    DWORD dwSize = 0;
    DWORD dwICC = 0;
};

// Answers whether the request is well formed, and registers nothing.
inline BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    return init != nullptr && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

inline void AfxEnableControlContainer() {}

// The program makes one for the run of its main dialog and deletes it again.
class CShellManager : public CObject {};

class CMFCVisualManager : public CObject {
public:
    // Would make visual manager T the default for every window made afterwards.
    template <class T>
    static void SetDefaultManager() {}
};

// The native look, which every window has anyway.
class CMFCVisualManagerWindows : public CMFCVisualManager {};

// The one restart-manager flag the program sets: support for being restarted.
inline constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;
