// SPDX-License-Identifier: MIT
// The application object and the program's entry.
#pragma once

#include <string>

#include "view/winsys/cstring.h"
#include "view/winsys/object.h"
#include "view/winsys/startup_services.h"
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

class CWinApp : public CWinThread {
public:
    // Without a name the application takes the one that the program's
    // resource table gives.
    explicit CWinApp(const char16_t* appName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override;
    HICON LoadIcon(UINT id) const;

    // The help command: the program has no help content.
    void OnHelp();

    // Taken and never read (startup_services.h).
    void SetRegistryKey(const char16_t*) {}
    DWORD m_dwRestartManagerSupportFlags = 0;

    const char16_t* m_pszAppName = nullptr;

    const winsys::MessageMap* GetMessageMap() const override { return &messageMap; }
    static const winsys::MessageMap messageMap;

    // The program hands its resources over while it starts, so the default
    // name is settled at start-up rather than in the constructor.
    void SettleAppName();

private:
    std::u16string m_appName;
};

CWinApp* AfxGetApp();

// The framework's main routine: initialises the application object and runs
// it; returns the exit status. The backend's main calls it.
int AfxWinMain();

int GetSystemMetrics(int index);
