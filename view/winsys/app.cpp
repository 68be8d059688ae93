#include "view/winsys/app.h"

#include "view/winsys/backend.h"
#include "view/winsys/icon.h"
#include "view/winsys/resources.h"

namespace {
CWinApp* g_app = nullptr;
bool g_controlContainer = false;
const char* g_visualManager = nullptr;
int g_shellManagers = 0;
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
    m_pszAppName = appName != nullptr ? m_appName.c_str() : nullptr;
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this)
        g_app = nullptr;
}

void CWinApp::SettleAppName() {
    if (m_pszAppName != nullptr)
        return;
    std::u16string_view file = winsys::FindVersionString(u"OriginalFilename");
    m_appName = file.substr(0, file.rfind(u'.'));
    m_pszAppName = m_appName.c_str();
}

BOOL CWinApp::InitInstance() {
    SettleAppName();
    return TRUE;
}

void CWinApp::SetRegistryKey(const char16_t* key) {
    m_registryKey = key != nullptr ? key : u"";
    m_pszRegistryKey = m_registryKey.c_str();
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
    app->SettleAppName();
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}

void AfxEnableControlContainer() {
    g_controlContainer = true;
}
bool AfxControlContainerEnabled() {
    return g_controlContainer;
}

namespace winsys {
namespace {
CommonControlsLog g_commonControls;
} // namespace
const CommonControlsLog& CommonControlsRequests() {
    return g_commonControls;
}
} // namespace winsys

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    ++winsys::g_commonControls.calls;
    if (init != nullptr)
        winsys::g_commonControls.last = *init;
    // The toolkit's widgets need no registration; the call only checks its request.
    return init != nullptr && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
    return winsys::CurrentBackend().SystemMetric(index);
}

CShellManager::CShellManager() {
    ++g_shellManagers;
}
CShellManager::~CShellManager() {
    --g_shellManagers;
}
int CShellManager::LiveCount() {
    return g_shellManagers;
}

const char* CMFCVisualManager::DefaultManagerName() {
    return g_visualManager;
}
void CMFCVisualManager::SetDefaultManagerName(const char* name) {
    g_visualManager = name;
}
