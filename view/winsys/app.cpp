// SPDX-License-Identifier: MIT
#include "view/winsys/app.h"

#include "view/winsys/backend.h"
#include "view/winsys/icon.h"
#include "view/winsys/resources.h"

namespace {
// The application object constructed last, until its destructor clears it.
CWinApp* g_app = nullptr;
} // namespace

int CWinThread::Run() {
    // This layer's applications run their windows modally from InitInstance;
    // there is no loop of the application's own to run.
    return ExitInstance();
}

const winsys::MessageMap CWinApp::messageMap{&CCmdTarget::messageMap};

CWinApp::CWinApp(const char16_t* appName) {
    if (appName != nullptr)
        m_appName = appName;
    // Without a name the pointer stays null, which SettleAppName takes as the sign to fetch the
    // resource table's name.
    m_pszAppName = appName != nullptr ? m_appName.c_str() : nullptr;
    g_app = this;
}

CWinApp::~CWinApp() {
    // An older object's end leaves a newer one registered.
    if (g_app == this)
        g_app = nullptr;
}

void CWinApp::SettleAppName() {
    if (m_pszAppName != nullptr)
        return;
    m_appName = winsys::Resources().appName;
    m_pszAppName = m_appName.c_str();
}

BOOL CWinApp::InitInstance() {
    SettleAppName();
    return TRUE;
}

HICON CWinApp::LoadIcon(UINT id) const {
    return winsys::LoadIconResource(id);
}

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() {
    return g_app;
}

int AfxWinMain() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    // Comes before InitInstance, since an override may read the name before calling the base,
    // whose own call then returns early.
    app->SettleAppName();
    // A failed start skips Run but still takes its status from ExitInstance.
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}

int GetSystemMetrics(int index) {
    return winsys::CurrentBackend().SystemMetric(index);
}
