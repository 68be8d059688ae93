// The application object, the program's entry, and the shell's start-up services.
#pragma once

#include <string>

#include "view/winsys/cstring.h"
#include "view/winsys/object.h"
#include "view/winsys/types.h"

class CWnd;

class CWinThread : public CCmdTarget {
public:
    CWnd* m_pMainWnd = nullptr;

    virtual BOOL InitInstance() { return FALSE; }
    // Exit processing; its result is the process's exit status.
    virtual int ExitInstance() { return 0; }
    // The message loop of its own, for applications whose InitInstance asks for it.
    virtual int Run();
};

// Restart-manager support flags.
inline constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;
inline constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RECOVERY = 0x02;
inline constexpr DWORD AFX_RESTART_MANAGER_AUTOSAVE_AT_RESTART = 0x04;
inline constexpr DWORD AFX_RESTART_MANAGER_AUTOSAVE_AT_INTERVAL = 0x08;
inline constexpr DWORD AFX_RESTART_MANAGER_REOPEN_PREVIOUS_FILES = 0x10;
inline constexpr DWORD AFX_RESTART_MANAGER_RESTORE_AUTOSAVED_FILES = 0x20;

class CWinApp : public CWinThread {
public:
    // Without a name the application takes its executable's original file
    // name without the extension, from the version block.
    explicit CWinApp(const char16_t* appName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override;
    // Settings would live under this key; nothing is ever read or written.
    void SetRegistryKey(const char16_t* key);
    HICON LoadIcon(UINT id) const;

    // The help command: the program has no help content.
    void OnHelp();

    const char16_t* m_pszAppName = nullptr;
    const char16_t* m_pszRegistryKey = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;

    const winsys::MessageMap* GetMessageMap() const override { return &messageMap; }
    static const winsys::MessageMap messageMap;

    // The resources are readable only once the program runs, so the default
    // name is settled at start-up rather than in the constructor.
    void SettleAppName();

private:
    std::u16string m_appName;
    std::u16string m_registryKey;
};

CWinApp* AfxGetApp();

// The framework's main routine: initialises the application object and runs
// it; returns the exit status. The backend's main calls it.
int AfxWinMain();

// Hosting of controls in dialogs.
void AfxEnableControlContainer();
bool AfxControlContainerEnabled();

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

namespace winsys {
// What start-up asked of the common controls: how many calls, and the last request.
struct CommonControlsLog {
    int calls = 0;
    INITCOMMONCONTROLSEX last;
};
const CommonControlsLog& CommonControlsRequests();
} // namespace winsys

int GetSystemMetrics(int index);

// The shell manager: the shell's services to dialogs. The program only makes
// one and deletes it again.
class CShellManager : public CObject {
public:
    CShellManager();
    ~CShellManager() override;
    static int LiveCount();
};

class CMFCVisualManager : public CObject {
public:
    // Makes visual manager T the default for every window made afterwards.
    template <class T>
    static void SetDefaultManager() {
        SetDefaultManagerName(T::kName);
    }
    static const char* DefaultManagerName();

private:
    static void SetDefaultManagerName(const char* name);
};

// The native look: the desktop's own widget style.
class CMFCVisualManagerWindows : public CMFCVisualManager {
public:
    static constexpr const char* kName = "CMFCVisualManagerWindows";
};
