// SPDX-License-Identifier: MIT
#include "view/winsys/qt/windows/modal_run.h"

#include <QEventLoop>

#include <utility>

namespace winsys {

// Run lends the object pointers to a loop and a flag in its own frame, through which End and the
// destructor reach the run.
ModalRun::~ModalRun() {
    if (m_loop == nullptr)
        return;
    m_loop->exit();
    *m_gone = true;
}

void ModalRun::Run() {
    // Taking the pending end clears it, so it cancels one run only.
    if (std::exchange(m_endPending, false))
        return;
    QEventLoop loop;
    bool gone = false;
    m_loop = &loop;
    m_gone = &gone;
    loop.exec(QEventLoop::DialogExec);
    // With the object gone, only this frame's locals may be touched.
    if (gone)
        return;
    m_loop = nullptr;
    m_gone = nullptr;
}

void ModalRun::End() {
    if (m_loop != nullptr)
        m_loop->exit();
    else
        m_endPending = true;
}

} // namespace winsys
