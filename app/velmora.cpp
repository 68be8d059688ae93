// SPDX-License-Identifier: MIT
// The application object and its start-up: prepare the framework, run the
// main dialog, and end when it ends.
#include "app/velmora.h"

#include "app/velmoradlg.h"
#include "res/resources.h"

const winsys::MessageEntry CMyVelmoraApp::messageEntries[] = {
    winsys::OnCommandRange<ID_HELP, ID_HELP, &CWinApp::OnHelp>,
};
const winsys::MessageMap CMyVelmoraApp::messageMap{&CWinApp::messageMap, messageEntries};

CMyVelmoraApp::CMyVelmoraApp() : CWinApp() {
    // Register with the restart manager for restarts only: the program has no
    // documents to recover or save.
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

CMyVelmoraApp theApp;

// The program's resources are in use from its static initialisation, before
// the framework's entry runs, to the end of the process.
const winsys::ResourcesInUse g_resources(res::ProgramResources());

BOOL CMyVelmoraApp::InitInstance() {
    INITCOMMONCONTROLSEX InitCtrls;
    InitCtrls.dwSize = sizeof(InitCtrls);
    InitCtrls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&InitCtrls);

    CWinApp::InitInstance();

    AfxEnableControlContainer();

    // Dialogs may use the shell's services, so the manager lives as long as
    // the main dialog runs.
    CShellManager* pShellManager = DEBUG_NEW CShellManager;

    CMFCVisualManager::SetDefaultManager<CMFCVisualManagerWindows>();

    SetRegistryKey(u"Local AppWizard-Generated Applications");

    CMyVelmoraDlg dlg;
    m_pMainWnd = &dlg;
    auto nResponse = dlg.DoModal();
    if (nResponse == IDOK) {
    } else if (nResponse == IDCANCEL) {
    } else if (nResponse == -1) {
        TRACE(traceAppMsg, 0,
              "Warning: dialog creation failed, so application is terminating unexpectedly.\n");
        TRACE(traceAppMsg, 0,
              "Warning: if you are using MFC controls on the dialog, you cannot #define "
              "_AFX_NO_MFC_CONTROLS_IN_DIALOGS.\n");
    }

    if (pShellManager != nullptr) {
        delete pShellManager;
    }

    // The dialog has ended, so the application ends too: no message loop of
    // its own is started.
    return FALSE;
}
