// SPDX-License-Identifier: MIT
// The application: starts the framework and runs the main dialog.
#pragma once

#include "view/winsys/framework.h"

class CMyVelmoraApp : public CWinApp {
public:
    CMyVelmoraApp();
    ~CMyVelmoraApp() override = default;

    const winsys::MessageMap* GetMessageMap() const override { return &messageMap; }
    static const winsys::MessageMap messageMap;
    static const winsys::MessageEntry messageEntries[];

    BOOL InitInstance() override;
};

extern CMyVelmoraApp theApp;
